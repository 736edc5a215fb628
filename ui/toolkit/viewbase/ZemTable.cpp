/*
 * Builds a table of columns, rows and cells from mark-up, lays it out in pixels, and answers hit
 * tests and divider drags. TrySetTableDefinition parses and checks first, then Build creates the
 * objects and Layout sizes and places them; SetBounds runs Layout again. Layout must size and
 * place columns before rows, since the height of a cell depends on its width. Content is measured
 * through the onGetCellWidth and onGetCellHeight handlers, and PlaceItems reports the rectangles
 * through onSetCellBounds. A drag runs BeginResize, ResizeTo and EndResize on one column or row.
 */
#include "toolkit/viewbase/ZemTable.h"

#include <algorithm>
#include <climits>

namespace toolkit {

const char* const kDefaultTableDefinition = "<table><col><tr><td></table>";

namespace {

// Bounds that keep a hostile definition's layout in proportion to its size.
constexpr std::int32_t kMaxColumns = 1024;
constexpr std::int64_t kMaxGridSlots = 1 << 22;
constexpr std::int32_t kMaxSpan = 1024;
// Sizes near this limit can still add up past 32 bits, 1024 * 2^24 being 2^34, so the layout keeps
// its running sums in 64 bits.
constexpr std::int32_t kMaxPixels = 1 << 24;

std::int32_t ClampPixels(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMaxPixels));
}

// Reads a size in one of four forms: "*" or "3*" is a weight, "25%" a percentage, "120" pixels. A
// missing attribute, or one that fits none of them such as "0*" or "-5", leaves the item sized by
// its content.
void ParseSize(const TAttributeLines& lines, const char* name, TZemTableSizedItem& item) {
    item.sizeType = TZemTableSizeType::stAuto;
    item.sizeValue = 0;
    std::string value;
    if (!FindAttribute(lines, name, value)) {
        return;
    }
    // Trailing spaces go first, because the tests below look at the last character for "*" or "%".
    while (!value.empty() && value.back() == ' ') {
        value.pop_back();
    }
    std::int32_t n = 0;
    if (value == "*") {
        item.sizeType = TZemTableSizeType::stProportional;
        item.sizeValue = 1;
    } else if (!value.empty() && value.back() == '*' &&
               TryParseInt(value.substr(0, value.size() - 1), n) && n > 0) {
        item.sizeType = TZemTableSizeType::stProportional;
        // The cap keeps the products in SizeItems small: 2^24 pixels times 2^20 is 2^44, well
        // inside 64 bits.
        item.sizeValue = std::min(n, 1 << 20);
    } else if (!value.empty() && value.back() == '%' &&
               TryParseInt(value.substr(0, value.size() - 1), n) && n >= 0) {
        item.sizeType = TZemTableSizeType::stPercentage;
        item.sizeValue = std::min(n, 100);
    } else if (TryParseInt(value, n) && n >= 0) {
        item.sizeType = TZemTableSizeType::stFixed;
        // "scaled": a size given at 96 pixels per inch, scaled to the screen's (96 here).
        item.sizeValue = ClampPixels(n);
    }
}

// The fallback also stands in for a value that is no integer, so a bad attribute acts like a
// missing one.
std::int32_t IntAttribute(const TAttributeLines& lines, const char* name, std::int32_t fallback) {
    std::int32_t n = 0;
    std::string value;
    if (FindAttribute(lines, name, value) && TryParseInt(value, n)) {
        return n;
    }
    return fallback;
}

// The minimum is applied last and so wins over a smaller maximum: with a minimum of 50 and a
// maximum of 30, size 40 becomes 30, then 50. A maxSize of 0 means no upper limit.
std::int32_t Constrain(const TZemTableSizedItem& item, std::int32_t size, bool& constrained) {
    constrained = false;
    if (item.maxSize > 0 && size > item.maxSize) {
        constrained = true;
        size = item.maxSize;
    }
    if (size < item.minSize) {
        constrained = true;
        size = item.minSize;
    }
    return std::max(0, size);
}

}  // namespace

// Unknown or empty text gives haNone, which Build reads as "not set" and replaces with the
// alignment of the row.
TZemTableHorizontalAlign ParseHorizontalAlign(const std::string& text) {
    if (EqualsIgnoreCase(text, "left")) {
        return TZemTableHorizontalAlign::haLeft;
    }
    if (EqualsIgnoreCase(text, "center")) {
        return TZemTableHorizontalAlign::haCenter;
    }
    if (EqualsIgnoreCase(text, "right")) {
        return TZemTableHorizontalAlign::haRight;
    }
    if (EqualsIgnoreCase(text, "justify")) {
        return TZemTableHorizontalAlign::haJustify;
    }
    return TZemTableHorizontalAlign::haNone;
}

// "center" is taken as another word for "middle". As above, vaNone lets Build fall back to the row
// and then the table.
TZemTableVerticalAlign ParseVerticalAlign(const std::string& text) {
    if (EqualsIgnoreCase(text, "top")) {
        return TZemTableVerticalAlign::vaTop;
    }
    if (EqualsIgnoreCase(text, "middle") || EqualsIgnoreCase(text, "center")) {
        return TZemTableVerticalAlign::vaMiddle;
    }
    if (EqualsIgnoreCase(text, "bottom")) {
        return TZemTableVerticalAlign::vaBottom;
    }
    if (EqualsIgnoreCase(text, "baseline")) {
        return TZemTableVerticalAlign::vaBaseLine;
    }
    return TZemTableVerticalAlign::vaNone;
}

TZemTable::TZemTable() {
    std::string error;
    TrySetTableDefinition(kDefaultTableDefinition, error);
}

// The throwing form of TrySetTableDefinition. After the exception the table still has its former
// definition and layout.
void TZemTable::SetTableDefinition(const std::string& definition) {
    std::string error;
    if (!TrySetTableDefinition(definition, error)) {
        throw EZemTableError("Invalid table definition: " + error);
    }
}

bool TZemTable::TrySetTableDefinition(const std::string& definition, std::string& error) {
    // Setting the same definition again does nothing, so sizes changed by dragging survive it.
    if (definition == m_definition && !m_columns.empty()) {
        return true;
    }
    TMarkupTable markup;
    if (!ParseTableMarkup(definition, markup, error)) {
        return false;
    }
    // Check the grid's size before anything is replaced.
    std::int64_t widest = static_cast<std::int64_t>(markup.columns.size());
    for (const TMarkupRow& row : markup.rows) {
        std::int64_t cols = 0;
        for (const TMarkupCell& cell : row.cells) {
            // The span is clamped as in Build, so a negative or huge value cannot distort the sum.
            // Three cells, one with colspan 5, count as 7 columns.
            cols += std::clamp(IntAttribute(cell.attributes, "colspan", 1), 1, kMaxSpan);
        }
        widest = std::max(widest, cols);
    }
    // At 1024 columns the slot limit allows 4096 rows. A table without rows is counted as having
    // one.
    if (widest > kMaxColumns ||
        widest * static_cast<std::int64_t>(std::max<std::size_t>(1, markup.rows.size())) >
            kMaxGridSlots) {
        error = "the table has too many cells";
        return false;
    }
    // From here on the old content is replaced; the failures above leave it untouched.
    m_definition = definition;
    Build(markup);
    Layout();
    return true;
}

// Creates the objects from the parsed mark-up and moves strings out of it, so the mark-up is used
// up afterwards. Sizes are just recorded here; pixels come from Layout.
void TZemTable::Build(TMarkupTable& markup) {
    m_columns.clear();
    m_rows.clear();
    m_attributeStrings = markup.attributes;
    // With the lines sorted, a repeated attribute is found in sorted order and not in the order it
    // was written.
    std::sort(m_attributeStrings.begin(), m_attributeStrings.end());
    m_border = std::clamp(IntAttribute(m_attributeStrings, "border", 0), 0, 1000);
    m_cellSpacing = std::clamp(IntAttribute(m_attributeStrings, "cellspacing", 0), 0, 1000);
    m_valign = ParseVerticalAlign(AttributeValue(m_attributeStrings, "valign"));

    // Adds a column at the end, from a col tag or, with nullptr, one without attributes for a cell
    // that needs more columns than were declared.
    auto addColumn = [this](const TAttributeLines* lines) {
        auto column = std::make_unique<TZemTableColumn>();
        if (lines != nullptr) {
            column->attributeStrings = *lines;
            ParseSize(*lines, "width", *column);
            column->minSize = ClampPixels(IntAttribute(*lines, "minwidth", 0));
            column->maxSize = ClampPixels(IntAttribute(*lines, "maxwidth", 0));
            column->noResize = HasBareWord(*lines, "noresize");
        }
        column->m_table = this;
        column->m_isColumn = true;
        // The index must equal the place in m_columns, as ResizeTo starts its search for a
        // neighbour from it.
        column->m_index = static_cast<std::int32_t>(m_columns.size());
        m_columns.push_back(std::move(column));
    };
    for (const TAttributeLines& lines : markup.columns) {
        addColumn(&lines);
    }

    const auto rowCount = static_cast<std::int32_t>(markup.rows.size());
    // Runs parallel to m_columns and has to grow with it.
    std::vector<std::int32_t> busyUntil(m_columns.size(), -1);  // last row a row span holds
    for (std::int32_t r = 0; r < rowCount; ++r) {
        TMarkupRow& source = markup.rows[static_cast<std::size_t>(r)];
        auto row = std::make_unique<TZemTableRow>();
        row->attributeStrings = source.attributes;
        ParseSize(source.attributes, "height", *row);
        row->minSize = ClampPixels(IntAttribute(source.attributes, "minheight", 0));
        row->maxSize = ClampPixels(IntAttribute(source.attributes, "maxheight", 0));
        row->noResize = HasBareWord(source.attributes, "noresize");
        row->m_table = this;
        row->m_isColumn = false;
        row->m_index = r;
        const TZemTableVerticalAlign rowVAlign =
            ParseVerticalAlign(AttributeValue(source.attributes, "valign"));
        const TZemTableHorizontalAlign rowAlign =
            ParseHorizontalAlign(AttributeValue(source.attributes, "align"));
        std::int32_t col = 0;
        for (TMarkupCell& sourceCell : source.cells) {
            // Skips columns still held by a cell from a row above. A cell with rowspan 2 in row 0,
            // column 0 sets busyUntil[0] to 1, so the first cell of row 1 lands in column 1.
            while (col < static_cast<std::int32_t>(busyUntil.size()) &&
                   busyUntil[static_cast<std::size_t>(col)] >= r) {
                ++col;
            }
            auto cell = std::make_unique<TZemTableCell>();
            cell->attributeStrings = std::move(sourceCell.attributes);
            const TAttributeLines& a = cell->attributeStrings;
            cell->colSpan = std::clamp(IntAttribute(a, "colspan", 1), 1, kMaxSpan);
            // A span is cut at the last row, so Layout can index the rows of a cell without a
            // check. The upper bound is at least 1 because r is below rowCount.
            cell->rowSpan = std::clamp(IntAttribute(a, "rowspan", 1), 1, rowCount - r);
            cell->align = ParseHorizontalAlign(AttributeValue(a, "align"));
            // The cell's own value comes first, then the row's. Vertical alignment has a third
            // step, the table's.
            if (cell->align == TZemTableHorizontalAlign::haNone) {
                cell->align = rowAlign;
            }
            cell->valign = ParseVerticalAlign(AttributeValue(a, "valign"));
            if (cell->valign == TZemTableVerticalAlign::vaNone) {
                cell->valign = rowVAlign != TZemTableVerticalAlign::vaNone ? rowVAlign : m_valign;
            }
            std::int32_t maxLines = 0;
            // A valid maxlines takes precedence over nowrap, which stands for a single line.
            if (TryParseInt(AttributeValue(a, "maxlines"), maxLines) && maxLines > 0) {
                cell->maxLines = maxLines;
            } else if (HasBareWord(a, "nowrap")) {
                cell->maxLines = 1;
            }
            const std::string ellipsis = AttributeValue(a, "ellipsis");
            // A missing or unknown value means the end.
            cell->ellipsisPos = EqualsIgnoreCase(ellipsis, "begin")    ? TEllipsisPos::epBegin
                                : EqualsIgnoreCase(ellipsis, "middle") ? TEllipsisPos::epMiddle
                                                                       : TEllipsisPos::epEnd;
            cell->content = std::move(sourceCell.content);
            for (TMarkupElement& element : sourceCell.elements) {
                cell->contentObjects.push_back(TZemTableCellContentObject{
                    std::move(element.tag), std::move(element.attributes),
                    std::move(element.content)});
            }
            cell->column = col;
            cell->row = r;
            cell->owner = row.get();
            // Afterwards the columns of the cell exist, which the indexing just below and in
            // Layout needs.
            while (static_cast<std::int32_t>(m_columns.size()) < col + cell->colSpan) {
                addColumn(nullptr);
                busyUntil.push_back(-1);
            }
            for (std::int32_t c = col; c < col + cell->colSpan; ++c) {
                // The last row held, counting this one: a cell in row 2 with rowspan 3 gives 4.
                busyUntil[static_cast<std::size_t>(c)] = r + cell->rowSpan - 1;
            }
            col += cell->colSpan;
            row->cells.push_back(std::move(cell));
        }
        m_rows.push_back(std::move(row));
    }
}

void TZemTable::SetBounds(std::int32_t left, std::int32_t top, std::int32_t height,
                          std::int32_t width) {
    // Height comes before width in the parameters but after it in gui::Bounds; swapping them would
    // compile without a word.
    const gui::TRect next = gui::Bounds(left, top, width, height);
    // Unchanged bounds skip the layout and with it the calls to the measuring handlers.
    if (next == m_bounds) {
        return;
    }
    m_bounds = next;
    Layout();
}

void TZemTable::SetBoundsRect(const gui::TRect& rect) {
    SetBounds(rect.left, rect.top, rect.Height(), rect.Width());
}

// Sizes the columns or the rows in two passes. The first settles fixed, content and percentage
// sizes and adds them up; the second shares what is left among the proportional items by weight.
// Without a known available size, percentages and weights are treated as content sizes.
void TZemTable::SizeItems(bool columns, std::int32_t available, bool availableKnown) {
    std::vector<TZemTableSizedItem*> items;
    if (columns) {
        for (auto& c : m_columns) {
            items.push_back(c.get());
        }
    } else {
        for (auto& r : m_rows) {
            items.push_back(r.get());
        }
    }
    // The largest size the handler reports for cells that lie in this one item. Cells with a span
    // are left out, as their size cannot be put down to a single column or row. With no handler
    // the result is 0.
    auto autoSize = [&](std::size_t index) {
        std::int32_t best = 0;
        for (auto& row : m_rows) {
            for (auto& cell : row->cells) {
                const bool inItem =
                    columns
                        ? (cell->column == static_cast<std::int32_t>(index) && cell->colSpan == 1)
                        : (cell->row == static_cast<std::int32_t>(index) && cell->rowSpan == 1);
                if (!inItem) {
                    continue;
                }
                std::int32_t v = 0;
                if (columns && onGetCellWidth) {
                    onGetCellWidth(*this, *cell, v);
                } else if (!columns && onGetCellHeight) {
                    std::int32_t width = 0;
                    const std::int32_t last = cell->column + cell->colSpan - 1;
                    if (last < ColumnCount()) {
                        // Reads origins and End(), so columns must be placed before rows are
                        // sized. The width of a spanning cell includes the spacing between its
                        // columns.
                        width = m_columns[static_cast<std::size_t>(last)]->End() -
                                m_columns[static_cast<std::size_t>(cell->column)]->origin;
                    }
                    onGetCellHeight(*this, *cell, v, width);
                }
                best = std::max(best, ClampPixels(v));
            }
        }
        return best;
    };
    std::int64_t used = 0;
    std::int64_t weights = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TZemTableSizedItem& item = *items[i];
        TZemTableSizeType type = item.sizeType;
        if (!availableKnown && (type == TZemTableSizeType::stPercentage ||
                                type == TZemTableSizeType::stProportional)) {
            type = TZemTableSizeType::stAuto;
        }
        std::int32_t size = 0;
        if (type == TZemTableSizeType::stFixed) {
            size = item.sizeValue;
        } else if (type == TZemTableSizeType::stAuto) {
            size = autoSize(i);
        } else if (type == TZemTableSizeType::stPercentage) {
            // A percentage is taken of the whole available size, not of what other items leave.
            // The product is formed in 64 bits.
            size = ClampPixels(static_cast<std::int64_t>(std::max(0, available)) * item.sizeValue /
                               100);
        } else {
            // Its size has to wait until the other kinds are added up.
            weights += item.sizeValue;
            continue;
        }
        item.size = Constrain(item, size, item.constrained);
        used += item.size;
    }
    if (weights > 0) {
        // When the other items already fill the space, nothing is left to share and proportional
        // items fall to their minimum.
        std::int64_t remainder = std::max<std::int64_t>(0, available - used);
        std::int64_t weightLeft = weights;
        for (TZemTableSizedItem* item : items) {
            if (item->sizeType != TZemTableSizeType::stProportional) {
                continue;
            }
            // Dividing what remains by the weight that remains leaves no pixel over: 100 pixels
            // for three "*" columns give 33, then 67 / 2 = 33, then 34.
            const std::int64_t share =
                weightLeft > 0 ? remainder * item->sizeValue / weightLeft : 0;
            // The share before limits is taken off, so what a maximum cuts from one item is not
            // handed to the others.
            remainder -= share;
            weightLeft -= item->sizeValue;
            item->size = Constrain(*item, ClampPixels(share), item->constrained);
        }
    }
}

// Turns sizes into positions and cell rectangles; it changes no size. With left 0, border 1,
// spacing 2 and columns of 50 and 30, the origins are 3 and 3 + 50 + 2 = 55.
void TZemTable::PlaceItems() {
    std::int64_t x = static_cast<std::int64_t>(m_bounds.left) + m_border + m_cellSpacing;
    for (auto& column : m_columns) {
        column->origin = ClampPixels(x) == x ? static_cast<std::int32_t>(x) : ClampPixels(x);
        x = static_cast<std::int64_t>(column->origin) + column->size + m_cellSpacing;
    }
    std::int64_t y = static_cast<std::int64_t>(m_bounds.top) + m_border + m_cellSpacing;
    for (auto& row : m_rows) {
        // Rows may start above zero, so the lower bound is negative. Half the int range leaves
        // room to add a row's size without overflow.
        row->origin =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT_MIN / 2, INT_MAX / 2));
        y = static_cast<std::int64_t>(row->origin) + row->size + m_cellSpacing;
    }
    for (auto& row : m_rows) {
        for (auto& cell : row->cells) {
            const std::int32_t lastCol = std::min(cell->column + cell->colSpan, ColumnCount()) - 1;
            const std::int32_t lastRow = std::min(cell->row + cell->rowSpan, RowCount()) - 1;
            gui::TRect r;
            if (lastCol >= cell->column && lastRow >= cell->row) {
                // The rectangle runs from the first to the last spanned item, so it covers the
                // spacing between them.
                r.left = m_columns[static_cast<std::size_t>(cell->column)]->origin;
                r.right = m_columns[static_cast<std::size_t>(lastCol)]->End();
                r.top = m_rows[static_cast<std::size_t>(cell->row)]->origin;
                r.bottom = m_rows[static_cast<std::size_t>(lastRow)]->End();
            }
            // Called before the rectangle is stored; during the call cell->rect still has its
            // earlier value.
            if (onSetCellBounds) {
                onSetCellBounds(*this, *cell, r);
            }
            cell->rect = r;
        }
    }
}

// Computes everything afresh from the bounds and the size types. The order is fixed: column sizes,
// column positions, row heights, extra height for row spans, final positions.
void TZemTable::Layout() {
    const auto n = static_cast<std::int64_t>(m_columns.size());
    const auto m = static_cast<std::int64_t>(m_rows.size());
    // There is spacing on both outer sides, hence n + 1 gaps. Width 200 with border 1, spacing 2
    // and three columns leaves 200 - 2 - 8 = 190.
    const std::int64_t availableWidth = m_bounds.Width() - 2LL * m_border - m_cellSpacing * (n + 1);
    const std::int64_t availableHeight =
        m_bounds.Height() - 2LL * m_border - m_cellSpacing * (m + 1);
    SizeItems(true, ClampPixels(availableWidth), true);
    // Cells spanning columns widen the last of them when their content needs more room.
    PlaceItems();
    // A height of 0 means the height is not known, and rows then follow their content.
    SizeItems(false, ClampPixels(availableHeight), m_bounds.Height() > 0);
    for (auto& row : m_rows) {
        for (auto& cell : row->cells) {
            // Cells in a single row were already measured by SizeItems.
            if (cell->rowSpan <= 1 || !onGetCellHeight) {
                continue;
            }
            const std::int32_t lastCol = std::min(cell->column + cell->colSpan, ColumnCount()) - 1;
            std::int32_t width = m_columns[static_cast<std::size_t>(lastCol)]->End() -
                                 m_columns[static_cast<std::size_t>(cell->column)]->origin;
            std::int32_t need = 0;
            onGetCellHeight(*this, *cell, need, width);
            const std::int32_t lastRow = cell->row + cell->rowSpan - 1;
            // What the spanned rows offer now, including the spacing between them and any growth
            // from an earlier cell.
            std::int64_t have = m_cellSpacing * static_cast<std::int64_t>(cell->rowSpan - 1);
            for (std::int32_t r = cell->row; r <= lastRow; ++r) {
                have += m_rows[static_cast<std::size_t>(r)]->size;
            }
            if (need > have) {
                TZemTableRow& last = *m_rows[static_cast<std::size_t>(lastRow)];
                // The last spanned row takes the whole shortfall: two rows of 20 with spacing 2
                // offer 42, so a need of 60 makes the last one 38. This step does not apply the
                // row's maximum.
                last.size = ClampPixels(last.size + (need - have));
            }
        }
    }
    PlaceItems();
    // Comes last, so the handler sees final positions. ResizeTo calls PlaceItems directly and does
    // not trigger it.
    if (onLayoutChanged) {
        onLayoutChanged(*this);
    }
}

// Spans from the first origin to the last End(), widened by the border. A table without columns or
// without rows gives a default rectangle.
void TZemTable::GetExtent(gui::TRect& rect) const {
    if (m_columns.empty() || m_rows.empty()) {
        rect = gui::TRect{};
        return;
    }
    rect.left = m_columns.front()->origin - m_border;
    rect.right = m_columns.back()->End() + m_border;
    rect.top = m_rows.front()->origin - m_border;
    rect.bottom = m_rows.back()->End() + m_border;
}

// The caller sets hit.point; the rest is reset here. The result is 2 for a cell, 1 for a divider
// and 0 for neither.
void TZemTable::HitTest(TZemTableHitRecord& hit) {
    hit.result = 0;
    hit.cell = nullptr;
    hit.column = nullptr;
    hit.row = nullptr;
    hit.columnDivider = false;
    hit.rowDivider = false;
    for (auto& row : m_rows) {
        for (auto& cell : row->cells) {
            if (cell->rect.Contains(hit.point)) {
                hit.result = 2;
                hit.cell = cell.get();
                return;
            }
        }
    }
    gui::TRect extent;
    GetExtent(extent);
    if (!extent.Contains(hit.point)) {
        return;
    }
    // A divider: the spacing after a column or row (at least one pixel) when both sides may be
    // resized; cells come first.
    const std::int32_t grip = std::max(m_cellSpacing, 1);
    // The last column has no divider, as a divider needs a resizable neighbour on its far side.
    for (std::size_t i = 0; i + 1 < m_columns.size(); ++i) {
        const TZemTableColumn& c = *m_columns[i];
        if (!c.noResize && !m_columns[i + 1]->noResize && hit.point.x >= c.End() &&
            hit.point.x < c.End() + grip) {
            hit.result = 1;
            hit.columnDivider = true;
            hit.column = m_columns[i].get();
            break;
        }
    }
    // Runs even after a column divider was found, so where the two cross both flags are set and
    // both items can be dragged together.
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i) {
        const TZemTableRow& r = *m_rows[i];
        if (!r.noResize && !m_rows[i + 1]->noResize && hit.point.y >= r.End() &&
            hit.point.y < r.End() + grip) {
            hit.result = 1;
            hit.rowDivider = true;
            hit.row = m_rows[i].get();
            break;
        }
    }
}

// Must come before ResizeTo. The grab offset is the distance from the edge to the pointer, and it
// keeps the edge from jumping to the pointer on the first move. The saved values serve EndResize.
void TZemTableSizedItem::BeginResize(std::int32_t position) {
    m_grabOffset = position - End();
    m_sizeBeforeResize = size;
    m_typeBeforeResize = sizeType;
    m_valueBeforeResize = sizeValue;
}

// Moves the trailing edge to follow the pointer and returns whether a size changed. With origin 10
// and a grab offset of 2, position 72 asks for 72 - 2 - 10 = 60, which is then held to the limits.
bool TZemTableSizedItem::ResizeTo(std::int32_t position) {
    std::int32_t next = std::max(minSize, position - m_grabOffset - origin);
    if (maxSize > 0) {
        next = std::min(next, maxSize);
    }
    next = std::max(0, next);
    std::int32_t delta = next - size;
    if (delta == 0) {
        return false;
    }
    // The room comes from the next percentage or proportional item, not below its minimum.
    TZemTableSizedItem* donor = nullptr;
    // Just the items after this one are searched. If none is flexible, there is no donor and the
    // table itself grows or shrinks.
    const std::int32_t count = m_isColumn ? m_table->ColumnCount() : m_table->RowCount();
    for (std::int32_t i = m_index + 1; i < count && donor == nullptr; ++i) {
        TZemTableSizedItem* item = m_isColumn
                                       ? static_cast<TZemTableSizedItem*>(
                                             m_table->Columns()[static_cast<std::size_t>(i)].get())
                                       : m_table->Rows()[static_cast<std::size_t>(i)].get();
        if (item->sizeType == TZemTableSizeType::stPercentage ||
            item->sizeType == TZemTableSizeType::stProportional) {
            donor = item;
        }
    }
    if (donor != nullptr) {
        // Growth is limited to what the donor can spare: for a delta of 30, a donor of 100 with
        // minimum 80 gives 20. When this item shrinks, delta is negative and the donor grows by
        // the same amount, so their total stays equal.
        const std::int32_t give = std::min(delta, donor->size - donor->minSize);
        delta = give;
        donor->size -= give;
    }
    if (delta == 0) {
        return false;
    }
    size += delta;
    // Becomes a fixed size, so that the next Layout keeps what the user dragged and does not work
    // it out again.
    sizeType = TZemTableSizeType::stFixed;
    sizeValue = size;
    // Moves things without measuring again; a full Layout would recompute the donor's size from
    // its percentage or weight.
    m_table->PlaceItems();
    return true;
}

// Pass true to cancel the drag; false keeps the sizes as they are and runs no layout.
void TZemTableSizedItem::EndResize(bool restore) {
    if (!restore) {
        return;
    }
    size = m_sizeBeforeResize;
    sizeType = m_typeBeforeResize;
    sizeValue = m_valueBeforeResize;
    // The donor's size was not saved. Its size type never changed, so the layout works its size
    // out again.
    m_table->Layout();
}

}  // namespace toolkit
