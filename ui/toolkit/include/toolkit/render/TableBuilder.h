// The table builder: turns the cells of a parsed table into graphical renderers, assembling
// each cell's text from its content and its elements, inserting objects for elements that stand
// for objects and styling the text from the table's, the cell's and each element's attributes,
// with virtual hooks and events for subclasses and owners. TStyleObject reads the font and
// colour attributes into a canvas state. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/render/GraphicalRenderer.h"
#include "toolkit/viewbase/ZemTable.h"
#include "vcl/Persistent.h"

namespace toolkit {

class TZemTableBuilder;

class TStyleObject {
public:
    TStyleObject();
    void Assign(const TStyleObject& source);
    void Reset();
    void ApplyAttributes(const std::string& prefix);

    TAttributeLines attributes;
    TCanvasStateFlags flags = 0;
    std::unique_ptr<TCanvasState> state;
};

// A colour value: one colour (a name of the colour table or a number) or a bracketed,
// comma-separated list whose red, green and blue are the integer averages of the entries'.
bool StringToColorValue(const std::string& text, gui::TColor& color);
// Sets the bits of the set's elements named in a bracketed, comma-separated text.
void StringToSetValue(const std::string& text, const vcl::TEnumInfo& setType, std::uint32_t& value);
// The element names of TFontStyles.
const vcl::TEnumInfo& FontStylesInfo();

class TBuilderCallbackObject {
public:
    TZemTableBuilder* builder = nullptr;
    TZemTableCell* cell = nullptr;
    TZemTableCellContentObject* contentObject = nullptr;
    TGraphicalRenderer* renderer = nullptr;
    std::int32_t position = -1;
};

using TZemTableBuilderContinueEvent =
    std::function<void(TZemTableBuilder&, TBuilderCallbackObject&, bool&)>;
using TZemTableBuilderTextEvent =
    std::function<void(TZemTableBuilder&, TBuilderCallbackObject&, std::string&)>;
using TZemTableBuilderEvent = std::function<void(TZemTableBuilder&, TBuilderCallbackObject&)>;
using TZemTableBuilderStyleEvent =
    std::function<void(TZemTableBuilder&, TBuilderCallbackObject&, TStyleObject&)>;

class TZemTableBuilder {
public:
    explicit TZemTableBuilder(TZemTable* table);
    TZemTableBuilder(const TZemTableBuilder&) = delete;
    TZemTableBuilder& operator=(const TZemTableBuilder&) = delete;
    virtual ~TZemTableBuilder();

    virtual bool SetupCellRenderer(TBuilderCallbackObject& callback);
    virtual bool AcceptElement(TBuilderCallbackObject& callback);
    virtual void GetElementText(TBuilderCallbackObject& callback, std::string& text);
    virtual void SetupContentObject(TBuilderCallbackObject& callback);
    virtual void GetCellStyle(TBuilderCallbackObject& callback, TStyleObject& style);
    virtual void GetTagStyle(TBuilderCallbackObject& callback, TStyleObject& style);
    virtual void FinishCell(TBuilderCallbackObject& callback);
    virtual void GetBaseText(std::string& text);
    virtual void Build();

    TZemTable* Table() const { return m_table; }
    void SetTable(TZemTable* table);
    void ClearCells();
    std::int32_t GetCellCount() const { return static_cast<std::int32_t>(m_records.size()); }
    TGraphicalRenderer* GetCellRenderer(const TZemTableCell* cell) const;
    // The element ranges of a built cell (range 0 the cell's own text, then one per element).
    const TRangeList* GetCellRanges(const TZemTableCell* cell) const;
    TGraphicalObject* GetBuilderGraphicalObject(TBuilderCallbackObject& callback,
                                                const TGraphicalObjectClass& objectClass);
    template <typename T>
    T* GetBuilderGraphicalObject(TBuilderCallbackObject& callback) {
        return static_cast<T*>(GetBuilderGraphicalObject(callback, GraphicalObjectClass<T>()));
    }
    const TStyleObject& Style() const { return m_style; }

    TZemTableBuilderContinueEvent onCellPrepare;
    TZemTableBuilderContinueEvent onTagPrepare;
    TZemTableBuilderTextEvent onGetTagText;
    TZemTableBuilderEvent onGetTagObject;
    TZemTableBuilderEvent onCellReady;
    TZemTableBuilderStyleEvent onGetCellStyle;
    TZemTableBuilderStyleEvent onGetTagStyle;

protected:
    // Each hook with its event, as Build runs them.
    bool DoSetupCellRenderer(TBuilderCallbackObject& callback);
    bool DoAcceptElement(TBuilderCallbackObject& callback);

private:
    struct CellRecord {
        std::unique_ptr<TGraphicalRenderer> renderer;
        std::unique_ptr<TRangeList> ranges;
    };
    void BuildCell(TZemTableCell& cell);

    TZemTable* m_table;
    std::unordered_map<const TZemTableCell*, CellRecord> m_records;
    TStyleObject m_style;
};

}  // namespace toolkit
