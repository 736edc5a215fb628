// The item side of the custom-view table renderer: table items with their row and tip builders,
// the cache of built rows, the measuring of the row heights, the tip layout and the row metrics.
#include <algorithm>
#include <climits>

#include "toolkit/render/CustomViewTable.h"

namespace toolkit {

// Builder ---------------------------------------------------------------------------------

TZemCustomViewTableBuilder::TZemCustomViewTableBuilder(TZemCustomViewTableItem* owner, bool tip,
                                                       TZemTable* table)
    : TZemTableBuilder(table), item(owner), isTip(tip) {}

// Returns null for a builder without an item or whose item has no owner, so callers have to check.
TZemCustomViewTableRenderer* TZemCustomViewTableBuilder::GetRenderer() const {
    if (item == nullptr || item->TableItems() == nullptr) {
        return nullptr;
    }
    return item->TableItems()->TableRenderer();
}

bool TZemCustomViewTableBuilder::SetupCellRenderer(TBuilderCallbackObject& callback) {
    if (!TZemTableBuilder::SetupCellRenderer(callback)) {
        return false;
    }
    TGraphicalRenderer& r = *callback.renderer;
    // A row cell gets at least one line even if its definition says 0, while a tip cell keeps its
    // value unchanged. A maxLines of 0 thus becomes 1 in a row and stays 0 in a tip.
    r.SetMaxLines(isTip ? callback.cell->maxLines : std::max(callback.cell->maxLines, 1));
    // Row cells take the rectangle from the table layout. While measuring, that layout is still
    // being worked out, and MeasureCellWidth and MeasureCellHeight supply trial bounds instead.
    if (!measuring && !isTip) {
        r.SetBounds(callback.cell->rect);
    }
    // Reads the limit back from the renderer, so it covers row cells raised to 1 just above as
    // well as those defined with one line.
    if (r.MaxLines() == 1) {
        r.breakMode = TBreakMode::bmCharacters;
    }
    return true;
}

// Item ------------------------------------------------------------------------------------

TZemCustomViewTableItem::TZemCustomViewTableItem(TZemCustomViewTableItems* owner, bool measuring)
    : TCustomViewItem(owner) {
    TZemCustomViewTableRenderer* renderer = owner != nullptr ? owner->TableRenderer() : nullptr;
    // The row builder starts without a table because SetIsGroup chooses it later, whereas the tip
    // table is known now. Without a custom builder class the plain builder is used.
    if (renderer != nullptr && renderer->BuilderClass()) {
        m_builder = renderer->BuilderClass()(this, false, nullptr);
        m_tipBuilder = renderer->BuilderClass()(this, true, &owner->tipTable);
    } else {
        m_builder = std::make_unique<TZemCustomViewTableBuilder>(this, false, nullptr);
        m_tipBuilder = std::make_unique<TZemCustomViewTableBuilder>(
            this, true, owner != nullptr ? &owner->tipTable : nullptr);
    }
    // Only the row builder is flagged, since tips are measured with the hot item's own tip
    // builder.
    m_builder->measuring = measuring;
    if (renderer != nullptr) {
        // The item has not been given its index yet, so nothing that runs from here may depend on
        // which row it is.
        renderer->InitializeBuilder(*m_builder);
        renderer->InitializeBuilder(*m_tipBuilder);
    }
}

TZemCustomViewTableItems* TZemCustomViewTableItem::TableItems() const {
    return static_cast<TZemCustomViewTableItems*>(Owner());
}

// Clearing the tip cells matters as well: LayoutTip rebuilds a tip only when its cell count is 0,
// so leftover cells would show old content. Selection and focus are left alone, as FetchItem
// maintains them.
void TZemCustomViewTableItem::Reset() {
    m_isGroup = false;
    alternate = false;
    m_builder->ClearCells();
    m_tipBuilder->ClearCells();
}

void TZemCustomViewTableItem::SetIsGroup(bool value) {
    m_isGroup = value;
    if (TableItems() != nullptr) {
        m_builder->SetTable(value ? &TableItems()->groupTable : &TableItems()->itemTable);
    }
}

// Cache -----------------------------------------------------------------------------------

std::int32_t TTableItemsCache::IndexOfItemIndex(std::int32_t index) {
    // Fast path for repeated lookups of one row. The position is range-checked and the item's own
    // index compared before it is trusted, so a leftover position cannot return the wrong row.
    if (index == m_lastIndex && m_lastPosition >= 0 && m_lastPosition < Count() &&
        Get(m_lastPosition)->index == index) {
        return m_lastPosition;
    }
    auto it = std::lower_bound(m_items.begin(), m_items.end(), index,
                               [](const std::unique_ptr<TZemCustomViewTableItem>& item,
                                  std::int32_t i) { return item->index < i; });
    // lower_bound stops at the first index not below the one sought. With rows 3, 5, 9 cached,
    // looking for 6 lands on 9, which is a miss; misses are not remembered.
    if (it == m_items.end() || (*it)->index != index) {
        return -1;
    }
    m_lastIndex = index;
    m_lastPosition = static_cast<std::int32_t>(it - m_items.begin());
    return m_lastPosition;
}

void TTableItemsCache::Insert(std::unique_ptr<TZemCustomViewTableItem> item) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), item->index,
                               [](const std::unique_ptr<TZemCustomViewTableItem>& a,
                                  std::int32_t i) { return a->index < i; });
    m_items.insert(it, std::move(item));
    m_lastIndex = -1;
    ++m_changeCount;
}

void TTableItemsCache::Delete(std::int32_t position) {
    m_items.erase(m_items.begin() + position);
    m_lastIndex = -1;
    ++m_changeCount;
}

void TTableItemsCache::Clear() {
    // Clearing an empty cache removes nothing, so it does not count as a change for a fetch in
    // progress.
    if (!m_items.empty()) {
        ++m_changeCount;
    }
    m_items.clear();
    m_lastIndex = -1;
}

// Items -----------------------------------------------------------------------------------

TZemCustomViewTableItems::TZemCustomViewTableItems(TZemCustomViewTableRenderer* renderer)
    : TCustomViewItems(renderer) {
    for (TZemTable* table : {&itemTable, &groupTable, &tipTable}) {
        // The table pointer is captured by value, so each of the three callbacks keeps its own
        // table and can pick the matching event.
        table->onLayoutChanged = [renderer, table, this](TZemTable&) {
            if (renderer == nullptr) {
                return;
            }
            auto& event = table == &itemTable    ? renderer->onTableLayoutChanged
                          : table == &groupTable ? renderer->onGroupTableLayoutChanged
                                                 : renderer->onTipTableLayoutChanged;
            if (event) {
                event(*renderer);
            }
        };
    }
    RecreateMeasuringItem();
}

TZemCustomViewTableItems::~TZemCustomViewTableItems() {
    // Items go first because their builders point at the tables. The cache is cleared directly,
    // since the ClearCache method would reach for the renderer's metrics, which may already be
    // gone during teardown.
    m_measuringItem.reset();
    m_cache.Clear();
}

TZemCustomViewTableRenderer* TZemCustomViewTableItems::TableRenderer() const {
    return static_cast<TZemCustomViewTableRenderer*>(Renderer());
}

void TZemCustomViewTableItems::RecreateMeasuringItem() {
    // The old item is released before the new one is made, so two measuring items never exist
    // together.
    m_measuringItem.reset();
    m_measuringItem = std::make_unique<TZemCustomViewTableItem>(this, true);
    m_measuringItem->index = -1;
}

// Valid only during FetchItem, as it dereferences current_ without a check. The index must be set
// by then, because it decides between the group and the item table.
void TZemCustomViewTableItems::ItemChanged() {
    TZemCustomViewTableRenderer* renderer = TableRenderer();
    const bool group = renderer != nullptr && renderer->IsGroupRow(m_current->index);
    BuildItemTable(*m_current, group ? groupTable : itemTable);
}

TCustomViewItem* TZemCustomViewTableItems::FetchItem(std::int32_t index, bool selected,
                                                     bool focused) {
    std::int32_t position = m_cache.IndexOfItemIndex(index);
    if (position >= 0) {
        TZemCustomViewTableItem* item = m_cache.Get(position);
        // A cached row keeps its built cells; just the two state flags are brought up to date, so
        // changing selection or focus costs no rebuild.
        item->selected = selected;
        item->focused = focused;
        return item;
    }
    // Taken before any callback can run, so that a nested fetch or clear shows up as a different
    // count.
    const std::int32_t changes = m_cache.ChangeCount();
    auto item = std::make_unique<TZemCustomViewTableItem>(this, false);
    m_current = item.get();
    if (onBuildingItem) {
        onBuildingItem(index);
    }
    // Set again because a nested FetchItem in the hook leaves current_ null.
    m_current = item.get();
    TCustomViewItems::FetchItem(index, selected, focused);
    m_current = nullptr;
    // If a nested call already cached this same row, that item wins and the new one is destroyed
    // on return. This keeps each index in the cache once and keeps the pointer given to the nested
    // caller valid.
    if (m_cache.ChangeCount() != changes) {
        position = m_cache.IndexOfItemIndex(index);
        if (position >= 0) {
            TZemCustomViewTableItem* first = m_cache.Get(position);
            first->selected = selected;
            first->focused = focused;
            return first;
        }
    }
    // Makes room before inserting. The test for a non-empty cache matters when the capacity is 0,
    // where there may be nothing to delete.
    if (m_cache.Count() > 0 && m_cache.Count() >= m_capacity) {
        // Evicts at the end away from the requested row, which suits scrolling. With rows 0 to 49
        // cached and a capacity of 50, fetching 50 drops row 0; with rows 10 to 59, fetching 9
        // drops row 59.
        const bool beyondAll = index > m_cache.Get(m_cache.Count() - 1)->index;
        m_cache.Delete(beyondAll ? 0 : m_cache.Count() - 1);
    }
    // Saved before the move, after which the unique_ptr is empty.
    TZemCustomViewTableItem* raw = item.get();
    m_cache.Insert(std::move(item));
    return raw;
}

void TZemCustomViewTableItems::SetCount(std::int32_t count) {
    // Cached rows may stand for different data under the new count. The metrics are invalidated
    // here too, before the base takes the count, so row tops must not be requested in between or
    // they would be summed for the old count.
    ClearCache();
    TCustomViewItems::SetCount(count);
}

TZemCustomViewTableItem* TZemCustomViewTableItems::GetTableItem(std::int32_t index) {
    return static_cast<TZemCustomViewTableItem*>(GetItem(index));
}

// Row tops depend on which rows are groups, so the metrics are invalidated together with the rows.
// DropCachedItem removes one row and leaves the metrics as they are.
void TZemCustomViewTableItems::ClearCache() {
    m_cache.Clear();
    if (TableRenderer() != nullptr) {
        TableRenderer()->Metrics().Invalidate();
    }
}

void TZemCustomViewTableItems::DropCachedItem(std::int32_t index) {
    const std::int32_t position = m_cache.IndexOfItemIndex(index);
    if (position >= 0) {
        m_cache.Delete(position);
    }
}

bool TZemCustomViewTableItems::IsCached(std::int32_t index) {
    return m_cache.IndexOfItemIndex(index) >= 0;
}

void TZemCustomViewTableItems::SetCacheCapacity(std::int32_t capacity) {
    if (capacity == m_capacity) {
        return;
    }
    // Removes the highest rows first. Shrinking from 50 cached rows to 20 keeps the 20 lowest
    // indices; a negative capacity simply empties the cache.
    while (m_cache.Count() > capacity && m_cache.Count() > 0) {
        m_cache.Delete(m_cache.Count() - 1);
    }
    m_capacity = capacity;
}

void TZemCustomViewTableItems::BuildItemTable(TZemCustomViewTableItem& item, TZemTable& table) {
    // Leaves the row cells untouched, so laying out a tip does not disturb the painted row.
    if (&table == &tipTable) {
        item.TipBuilder().ClearCells();
        item.TipBuilder().Build();
        return;
    }
    // The order is fixed: Reset clears the group flag, SetIsGroup then sets it and selects the
    // table, and Build reads that table.
    item.Reset();
    item.SetIsGroup(&table == &groupTable);
    item.Builder().Build();
}

void TZemCustomViewTableItems::MeasureCellWidth(TZemTableBuilder& builder, TZemTableCell& cell,
                                                std::int32_t& width, bool rule50) {
    TGraphicalRenderer* r = builder.GetCellRenderer(&cell);
    if (r == nullptr) {
        width = 0;
        return;
    }
    // Offers practically unlimited width so the content reports the width it would like to have.
    r->SetBounds(gui::TRect{0, 0, INT32_MAX, 0});
    gui::TRect content;
    r->GetContentRect(content);
    // Content that claims the whole offered width has no width of its own, so it gets 50 in item
    // and group rows. Tips pass false and rely on the maxSize that LayoutTip gives the columns.
    if (rule50 && content.left == 0 && content.right == INT32_MAX) {
        width = 50;
    } else {
        // Subtracts in 64 bits so extreme edges cannot overflow, then limits the result to 0
        // through 16777216. Edges 4 and 124 give 120.
        width = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(content.right) - content.left, 0, 1 << 24));
    }
}

void TZemCustomViewTableItems::MeasureCellHeight(TZemTableBuilder& builder, TZemTableCell& cell,
                                                 std::int32_t& height, std::int32_t width) {
    TGraphicalRenderer* r = builder.GetCellRenderer(&cell);
    if (r == nullptr) {
        height = 0;
        return;
    }
    // The width is already settled, so wrapped text reports the height it needs within that width.
    r->SetBounds(gui::TRect{0, 0, width, 0});
    gui::TRect content;
    r->GetContentRect(content);
    height = std::max(0, content.bottom - content.top);
}

// Lays out the table with the measuring item's cells and returns the full row height, which then
// stands for every row of that kind. It also finds the narrate cell.
std::int32_t TZemCustomViewTableItems::MeasureTable(TZemTable& table, TZemTableCell*& narrate) {
    BuildItemTable(*m_measuringItem, table);
    TZemTableBuilder& builder = m_measuringItem->Builder();
    table.onGetCellWidth = [this, &builder](TZemTable&, TZemTableCell& cell, std::int32_t& width) {
        MeasureCellWidth(builder, cell, width, true);
    };
    table.onGetCellHeight = [this, &builder](TZemTable&, TZemTableCell& cell, std::int32_t& height,
                                             std::int32_t width) {
        MeasureCellHeight(builder, cell, height, width);
    };
    table.Layout();
    // Both callbacks hold a reference to the measuring item's builder, which RecreateMeasuringItem
    // can destroy, so they must not remain on the table.
    table.onGetCellWidth = nullptr;
    table.onGetCellHeight = nullptr;
    narrate = nullptr;
    for (auto& row : table.Rows()) {
        for (auto& cell : row->cells) {
            if (narrate == nullptr && HasBareWord(cell->attributeStrings, "narrate")) {
                narrate = cell.get();
            }
        }
    }
    if (table.RowCount() == 0) {
        return 0;
    }
    const TZemTableRow& last = *table.Rows().back();
    // Bottom edge of the last table row plus the closing border: origin 20, size 18 and border 1
    // make 39.
    return last.origin + last.size + table.Border();
}

void TZemCustomViewTableItems::MeasureTables() {
    itemRowHeight = MeasureTable(itemTable, itemNarrateCell);
    groupRowHeight = MeasureTable(groupTable, groupNarrateCell);
}

void TZemCustomViewTableItems::LayoutTip() {
    TZemCustomViewTableRenderer* renderer = TableRenderer();
    TZemCustomViewTableItem* hot = GetTableItem(renderer->HotItemIndex());
    if (hot == nullptr) {
        return;
    }
    // Tip cells are built on first use and then kept with the cached item until it is reset or
    // dropped.
    if (hot->TipBuilder().GetCellCount() == 0) {
        BuildItemTable(*hot, tipTable);
    }
    TZemTableBuilder& builder = hot->TipBuilder();
    tipTable.onGetCellWidth = [this, &builder](TZemTable&, TZemTableCell& cell,
                                               std::int32_t& width) {
        MeasureCellWidth(builder, cell, width, false);
    };
    tipTable.onGetCellHeight = [this, &builder](TZemTable&, TZemTableCell& cell,
                                                std::int32_t& height, std::int32_t width) {
        MeasureCellHeight(builder, cell, height, width);
    };
    // At least 1, so the columns never get a zero or negative limit. Each column may use the full
    // tip width by itself.
    const std::int32_t maxWidth = std::max(1, renderer->ToolTip().MaxTipWidth());
    for (auto& column : tipTable.Columns()) {
        column->maxSize = maxWidth;
    }
    tipTable.SetBounds(0, 0, 0, maxWidth);
    tipTable.Layout();
    // The callbacks refer to the hot item's tip builder, and that item can be evicted from the
    // cache at any later fetch.
    tipTable.onGetCellWidth = nullptr;
    tipTable.onGetCellHeight = nullptr;
    tipRect = gui::TRect{};
    if (tipTable.ColumnCount() > 0) {
        // With a last column ending at 120 and a border of 1 the right edge is 120; without a
        // border it is 119.
        tipRect.right = tipTable.Columns().back()->End() + tipTable.Border() - 1;
    }
    if (tipTable.RowCount() > 0) {
        tipRect.bottom = tipTable.Rows().back()->End() + tipTable.Border() - 1;
    }
}

// Metrics ---------------------------------------------------------------------------------

std::int32_t TZemCustomViewDefaultTableMetrics::Step() const {
    const TZemCustomViewTableItems& items = m_renderer.TableItems();
    return items.itemRowHeight + (m_renderer.itemHorzGrid ? 1 : 0);
}

std::int32_t TZemCustomViewDefaultTableMetrics::MeasureItem(std::int32_t) {
    return Step();
}

void TZemCustomViewDefaultTableMetrics::Layout(std::int32_t& width, std::int32_t& height) {
    TZemCustomViewTableItems& items = m_renderer.TableItems();
    const std::int32_t clientWidth =
        m_renderer.View() != nullptr ? m_renderer.View()->ClientWidth() : width;
    // Refreshing the tables is the costly part, so it is skipped while the width is the same and
    // nothing was invalidated. The new bounds are set first so that the refresh works with them.
    if (clientWidth != m_lastClientWidth || m_layoutNeeded) {
        items.itemTable.SetBounds(0, 0, 0, clientWidth);
        m_renderer.RefreshTables();
        // Stored after the refresh, so an Invalidate raised during it does not trigger another one
        // on the next call.
        m_lastClientWidth = clientWidth;
        m_layoutNeeded = false;
    }
    // Multiplied in 64 bits and capped: 200000000 rows of 20 would be 4000000000, which is limited
    // to 2147483647.
    height = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(items.GetCount()) * Step(), INT32_MAX));
    gui::TRect extent;
    items.itemTable.GetExtent(extent);
    width = extent.right;
}

std::int32_t TZemCustomViewDefaultTableMetrics::ItemAtPosition(std::int32_t y, std::int32_t& top) {
    const std::int32_t step = Step();
    const std::int32_t count = m_renderer.TableItems().GetCount();
    // Also keeps the division below from dividing by zero before the rows have been measured.
    if (m_renderer.TableItems().itemRowHeight <= 0 || y < 0) {
        top = 0;
        return -1;
    }
    // With a step of 20 and 3 rows, y = 45 gives row 2 with top 40, while y = 60 gives 3, which is
    // past the end and returns -1.
    const std::int32_t i = y / step;
    if (i >= count) {
        top = (count - 1) * step;
        return -1;
    }
    top = i * step;
    return i;
}

std::int32_t TZemCustomViewDefaultTableMetrics::ItemAtPoint(gui::TPoint point) {
    gui::TRect extent;
    m_renderer.TableItems().itemTable.GetExtent(extent);
    // Points to the right of the table's extent hit no row, even if they lie level with one.
    if (point.x >= extent.right) {
        return -1;
    }
    std::int32_t top = 0;
    // Goes through the renderer, which forwards to the active metrics, so grouped lists reach
    // their own search from this shared method.
    return m_renderer.ItemAtPosition(point.y, top);
}

std::int32_t TZemCustomViewDefaultTableMetrics::GetItemOffset(std::int32_t index) {
    // An index past the end is held at the last row, so with 3 rows and a step of 20 index 9 gives
    // 40.
    return std::min(index, m_renderer.TableItems().GetCount() - 1) * Step();
}

const std::vector<std::int32_t>& TZemCustomViewGroupedTableMetrics::RowTops() {
    if (!m_rowTopsValid) {
        TZemCustomViewTableItems& items = m_renderer.TableItems();
        const std::int32_t count = items.GetCount();
        // The extra entry lets row i end at entry i + 1 without a special case for the last row,
        // and keeps the vector non-empty when there are no rows.
        m_rowTops.assign(static_cast<std::size_t>(count) + 1, 0);
        const std::int32_t group = items.groupRowHeight + (m_renderer.groupHorzGrid ? 1 : 0);
        const std::int32_t item = items.itemRowHeight + (m_renderer.itemHorzGrid ? 1 : 0);
        for (std::int32_t i = 0; i < count; ++i) {
            m_rowTops[static_cast<std::size_t>(i) + 1] =
                m_rowTops[static_cast<std::size_t>(i)] + (m_renderer.IsGroupRow(i) ? group : item);
        }
        m_rowTopsValid = true;
    }
    return m_rowTops;
}

std::int32_t TZemCustomViewGroupedTableMetrics::MeasureItem(std::int32_t index) {
    const auto& tops = RowTops();
    // The last entry is the total height and not a row, so an index equal to the row count yields
    // 0 as well.
    if (index < 0 || index + 1 >= static_cast<std::int32_t>(tops.size())) {
        return 0;
    }
    return tops[static_cast<std::size_t>(index) + 1] - tops[static_cast<std::size_t>(index)];
}

std::int32_t TZemCustomViewGroupedTableMetrics::GetItemOffset(std::int32_t index) {
    const auto& tops = RowTops();
    // Clamping admits the extra entry, so an index at or past the row count gives the total
    // height, and a negative one gives 0.
    index = std::clamp(index, 0, static_cast<std::int32_t>(tops.size()) - 1);
    return tops[static_cast<std::size_t>(index)];
}

void TZemCustomViewGroupedTableMetrics::Layout(std::int32_t& width, std::int32_t& height) {
    TZemCustomViewTableItems& items = m_renderer.TableItems();
    const std::int32_t clientWidth =
        m_renderer.View() != nullptr ? m_renderer.View()->ClientWidth() : width;
    // Set before the base call, because that is where the tables are refreshed and the group table
    // needs the same width by then.
    items.groupTable.SetBounds(0, 0, 0, clientWidth);
    TZemCustomViewDefaultTableMetrics::Layout(width, height);
    if (width != m_contentWidth) {
        Invalidate();
        m_contentWidth = width;
    }
    const auto& tops = RowTops();
    // Replaces the height from the base, which assumes every row is an item row.
    height = tops.back();
}

// Binary search over the row tops. With tops 0, 24, 44, 64 and y = 50, row 1 ends at 44, so the
// search moves right and finds row 2 with top 44. On a miss top is not written.
std::int32_t TZemCustomViewGroupedTableMetrics::ItemAtPosition(std::int32_t y, std::int32_t& top) {
    const auto& tops = RowTops();
    const auto count = static_cast<std::int32_t>(tops.size()) - 1;
    std::int32_t lo = 0;
    std::int32_t hi = count - 1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (y < tops[static_cast<std::size_t>(mid)]) {
            // Using "at or past the next top" makes a row own its first pixel but not its end, so
            // rows of zero height are never returned.
            hi = mid - 1;
        } else if (y >= tops[static_cast<std::size_t>(mid) + 1]) {
            lo = mid + 1;
        } else {
            top = tops[static_cast<std::size_t>(mid)];
            return mid;
        }
    }
    return -1;
}

void TZemCustomViewGroupedTableMetrics::Invalidate() {
    // The base flag makes the next Layout refresh the tables; the row tops need their own flag
    // because lookups can rebuild them without a Layout.
    TZemCustomViewDefaultTableMetrics::Invalidate();
    m_rowTopsValid = false;
}

}  // namespace toolkit
