// The table laid out from table mark-up: columns and rows with fixed, percentage, proportional
// and automatic sizes (the automatic ones asked from the owner cell by cell), cells with spans,
// alignment, line limits and ellipsis, their rectangles, hit testing and divider resizing.
// Not thread-safe: the UI thread's. Needs only value types of the platform (fuzzed alone).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Graphics.h"
#include "toolkit/viewbase/TableMarkup.h"
#include "vcl/Exception.h"

namespace vcl {
class TStream;
}

namespace toolkit {

class EZemTableError : public vcl::ExceptionT<EZemTableError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZemTableError";
    using ExceptionT::ExceptionT;
};

enum class TEllipsisPos : std::uint8_t { epEnd = 0, epBegin = 1, epMiddle = 2 };
enum class TZemTableHorizontalAlign : std::uint8_t { haNone, haLeft, haCenter, haRight, haJustify };
enum class TZemTableVerticalAlign : std::uint8_t { vaNone, vaTop, vaMiddle, vaBottom, vaBaseLine };
enum class TZemTableSizeType : std::uint8_t { stAuto, stFixed, stPercentage, stProportional };

extern const char* const kDefaultTableDefinition;

class TZemTable;
class TZemTableRow;

class TZemTableCellContentObject {
public:
    std::string tag;
    TAttributeLines attributes;
    std::string content;
};

class TZemTableCell {
public:
    TAttributeLines attributeStrings;
    TZemTableHorizontalAlign align = TZemTableHorizontalAlign::haNone;
    TZemTableVerticalAlign valign = TZemTableVerticalAlign::vaNone;
    std::string content;
    std::vector<TZemTableCellContentObject> contentObjects;
    std::int32_t maxLines = 0;
    TEllipsisPos ellipsisPos = TEllipsisPos::epEnd;
    std::int32_t colSpan = 1;
    std::int32_t rowSpan = 1;
    std::int32_t column = 0;  // grid column of its first slot
    std::int32_t row = 0;
    gui::TRect rect;  // after layout
    TZemTableRow* owner = nullptr;
};

// A column or a row.
class TZemTableSizedItem {
public:
    std::int32_t origin = 0;
    std::int32_t size = 0;
    bool noResize = false;
    bool constrained = false;  // the size was limited by a constraint in the last layout
    TZemTableSizeType sizeType = TZemTableSizeType::stAuto;
    std::int32_t sizeValue = 0;  // pixels, percent or weight
    std::int32_t minSize = 0;
    std::int32_t maxSize = 0;  // 0: none
    TAttributeLines attributeStrings;

    std::int32_t End() const { return origin + size; }
    void BeginResize(std::int32_t position);
    // False when nothing changed.
    bool ResizeTo(std::int32_t position);
    void EndResize(bool restore);

private:
    friend class TZemTable;
    TZemTable* m_table = nullptr;
    std::int32_t m_index = 0;
    bool m_isColumn = true;
    std::int32_t m_grabOffset = 0;
    std::int32_t m_sizeBeforeResize = 0;
    TZemTableSizeType m_typeBeforeResize = TZemTableSizeType::stAuto;
    std::int32_t m_valueBeforeResize = 0;
};

class TZemTableColumn : public TZemTableSizedItem {};

class TZemTableRow : public TZemTableSizedItem {
public:
    std::vector<std::unique_ptr<TZemTableCell>> cells;
};

struct TZemTableHitRecord {
    gui::TPoint point;
    std::int32_t result = 0;  // 0 nothing, 1 a divider, 2 a cell
    TZemTableCell* cell = nullptr;
    bool columnDivider = false;
    bool rowDivider = false;
    TZemTableColumn* column = nullptr;
    TZemTableRow* row = nullptr;
};

class TZemTable {
public:
    TZemTable();
    TZemTable(const TZemTable&) = delete;
    TZemTable& operator=(const TZemTable&) = delete;

    const std::string& TableDefinition() const { return m_definition; }
    // Parses and lays out a different definition; a malformed one raises EZemTableError and
    // leaves the table as it was.
    void SetTableDefinition(const std::string& definition);
    // The same without raising; false with the message.
    bool TrySetTableDefinition(const std::string& definition, std::string& error);

    // The table through the component streaming of its published properties: its definition
    // (the columns, rows and attributes follow from it). Loading replaces the table only once the
    // whole stream was read; a damaged stream raises the filer's error and changes nothing.
    void SaveToStream(vcl::TStream& stream);
    void LoadFromStream(vcl::TStream& stream);

    const TAttributeLines& AttributeStrings() const { return m_attributeStrings; }
    std::int32_t Border() const { return m_border; }
    std::int32_t CellSpacing() const { return m_cellSpacing; }
    TZemTableVerticalAlign VAlign() const { return m_valign; }
    std::vector<std::unique_ptr<TZemTableColumn>>& Columns() { return m_columns; }
    std::vector<std::unique_ptr<TZemTableRow>>& Rows() { return m_rows; }
    const std::vector<std::unique_ptr<TZemTableRow>>& Rows() const { return m_rows; }
    std::int32_t ColumnCount() const { return static_cast<std::int32_t>(m_columns.size()); }
    std::int32_t RowCount() const { return static_cast<std::int32_t>(m_rows.size()); }

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t height, std::int32_t width);
    void SetBoundsRect(const gui::TRect& rect);
    const gui::TRect& Bounds() const { return m_bounds; }
    void GetExtent(gui::TRect& rect) const;
    void HitTest(TZemTableHitRecord& hit);
    void Layout();
    // Lays out the cells again after a divider moved (sizes kept).
    void PlaceItems();

    std::function<void(TZemTable&, TZemTableCell&, std::int32_t& width)> onGetCellWidth;
    std::function<void(TZemTable&, TZemTableCell&, std::int32_t& height, std::int32_t width)>
        onGetCellHeight;
    std::function<void(TZemTable&, TZemTableCell&, gui::TRect& rect)> onSetCellBounds;
    std::function<void(TZemTable&)> onLayoutChanged;

private:
    void Build(TMarkupTable& markup);
    void SizeItems(bool columns, std::int32_t available, bool availableKnown);

    std::string m_definition;
    TAttributeLines m_attributeStrings;
    std::int32_t m_border = 0;
    std::int32_t m_cellSpacing = 0;
    TZemTableVerticalAlign m_valign = TZemTableVerticalAlign::vaNone;
    std::vector<std::unique_ptr<TZemTableColumn>> m_columns;
    std::vector<std::unique_ptr<TZemTableRow>> m_rows;
    gui::TRect m_bounds;
};

TZemTableHorizontalAlign ParseHorizontalAlign(const std::string& text);
TZemTableVerticalAlign ParseVerticalAlign(const std::string& text);

}  // namespace toolkit
