// The custom-view table renderer and its item side: every row of a custom view drawn as a table
// built from mark-up (item rows, group rows, and a tip for the item under the mouse), the cache
// of built rows, the row heights measured once with a shared measuring item, the row metrics of
// flat and grouped lists, hot tracking, selection, grid and focus painting, the empty text with
// its link, speed search, keyboard expansion of groups, and paint failures collected into one
// event. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/TableBuilder.h"
#include "render/ToolTip.h"
#include "viewbase/CustomView.h"
#include "viewbase/Drawing.h"

namespace toolkit {

// Rows of a custom view are drawn from three mark-up tables that all items share, while each item
// keeps its own pair of builders with that row's cells. A row is requested through FetchItem,
// which returns the cached item or builds one and caches it. Row heights come from building a
// single measuring item, and the metrics object turns those heights into offsets and hit tests, to
// which the renderer forwards its own virtual calls. Changes to the count or the heights must
// reach Invalidate, or stale offsets stay in use. Item and cell pointers handed out are borrowed
// from the cache and the tables.
class TZemCustomViewTableItem;
class TZemCustomViewTableItems;
class TZemCustomViewTableRenderer;

enum class TRendererItemType : std::uint8_t { ritItem = 0, ritTip = 1 };
enum class TCustomDrawTipTriggerType : std::uint8_t { ctRenderer, ctItem };

// Builds the cells of one item, either for its row or for its tip. It stores no renderer pointer:
// GetRenderer walks from the item through its owner to the renderer.
class TZemCustomViewTableBuilder : public TZemTableBuilder {
public:
    TZemCustomViewTableBuilder(TZemCustomViewTableItem* item, bool isTip, TZemTable* table);
    bool SetupCellRenderer(TBuilderCallbackObject& callback) override;
    TZemCustomViewTableRenderer* GetRenderer() const;

    // Back pointer to the item that holds this builder in a unique_ptr, so the item outlives it.
    // GetRenderer also copes with null here.
    TZemCustomViewTableItem* item;
    bool isTip;
    // The item constructor sets this on the row builder of the measuring item. SetupCellRenderer
    // then leaves the renderer's bounds alone, because the measuring code sets its own.
    bool measuring = false;
};

// Makes the builders of table items (the builder class of the original design).
using TZemCustomViewTableBuilderClass = std::function<std::unique_ptr<TZemCustomViewTableBuilder>(
    TZemCustomViewTableItem*, bool isTip, TZemTable*)>;
// T must derive from TZemCustomViewTableBuilder and have a constructor taking (item, isTip,
// table). The returned lambda captures nothing, so it can be stored and called for as long as
// needed.
template <typename T>
TZemCustomViewTableBuilderClass TableBuilderClass() {
    return [](TZemCustomViewTableItem* item, bool isTip, TZemTable* table) {
        return std::make_unique<T>(item, isTip, table);
    };
}

// One row, or the measuring item. It owns a row builder, which switches between the item and the
// group table, and a tip builder, which stays on the tip table. Both are made in the constructor,
// so an existing item keeps its builders when the renderer's builder class changes.
class TZemCustomViewTableItem : public TCustomViewItem {
public:
    TZemCustomViewTableItem(TZemCustomViewTableItems* owner, bool measuring);
    void Reset();
    // Also points the row builder at the matching table, so it has to be called before Build.
    void SetIsGroup(bool value);
    bool IsGroup() const { return isGroup_; }
    TZemCustomViewTableBuilder& Builder() const { return *builder_; }
    TZemCustomViewTableBuilder& TipBuilder() const { return *tipBuilder_; }
    TZemCustomViewTableItems* TableItems() const;
    bool alternate = false;

private:
    bool isGroup_ = false;
    std::unique_ptr<TZemCustomViewTableBuilder> builder_;
    std::unique_ptr<TZemCustomViewTableBuilder> tipBuilder_;
};

// Built table items sorted by index, with a one-entry lookup cache and a change counter.
class TTableItemsCache {
public:
    // Returns the position in the sorted vector, or -1 when the row is not cached. It is not const
    // because a hit is remembered for the next call.
    std::int32_t IndexOfItemIndex(std::int32_t index);
    TZemCustomViewTableItem* Get(std::int32_t position) const {
        return items_[static_cast<std::size_t>(position)].get();
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // Takes ownership. The item's index must already be set, as it is the sort key, and no cached
    // item may have the same index.
    void Insert(std::unique_ptr<TZemCustomViewTableItem> item);
    void Delete(std::int32_t position);
    void Clear();
    // Lets FetchItem notice that the cache was altered while it was building a row.
    std::int32_t ChangeCount() const { return changeCount_; }

private:
    std::vector<std::unique_ptr<TZemCustomViewTableItem>> items_;
    // Row index of the last successful lookup, with its position below. Insert, Delete and Clear
    // reset it to -1 because positions shift.
    std::int32_t lastIndex_ = -1;
    std::int32_t lastPosition_ = -1;
    std::int32_t changeCount_ = 0;
};

// Owns the tables, the cache and the measuring item. The tables hold definition and layout, the
// builders hold the cells of a particular row, so one layout serves every row of its kind.
class TZemCustomViewTableItems : public TCustomViewItems {
public:
    explicit TZemCustomViewTableItems(TZemCustomViewTableRenderer* renderer);
    ~TZemCustomViewTableItems() override;

    // Non-null only while FetchItem is building a row.
    TCustomViewItem* GetCurrentItem() override { return current_; }
    void ItemChanged() override;
    // The returned pointer is owned by the cache. It dies when the row is evicted by a later
    // fetch, dropped with DropCachedItem, or removed by ClearCache, SetCount or a smaller
    // capacity, so callers must not keep it across such calls.
    TCustomViewItem* FetchItem(std::int32_t index, bool selected, bool focused) override;
    void SetCount(std::int32_t count) override;

    TZemCustomViewTableRenderer* TableRenderer() const;
    TZemCustomViewTableItem* GetTableItem(std::int32_t index);
    void ClearCache();
    void DropCachedItem(std::int32_t index);
    bool IsCached(std::int32_t index);
    std::int32_t CacheCapacity() const { return capacity_; }
    // A capacity of 0 still leaves the most recently fetched row cached, since FetchItem has to
    // return a live pointer.
    void SetCacheCapacity(std::int32_t capacity);
    std::int32_t CachedCount() const { return cache_.Count(); }
    // The table's address selects the work: tipTable rebuilds just the tip cells, groupTable
    // builds a group row, and anything else is treated as the item table.
    void BuildItemTable(TZemCustomViewTableItem& item, TZemTable& table);
    void MeasureTables();
    void LayoutTip();
    // Call this after the builder class changes, since the existing measuring item would go on
    // measuring with builders of the former class.
    void RecreateMeasuringItem();

    // Item builders keep pointers to these three tables, and the layout callbacks capture their
    // addresses, so this object must stay where it was constructed.
    TZemTable itemTable;
    TZemTable groupTable;
    TZemTable tipTable;
    TZemCustomViewTableItem& MeasuringItem() const { return *measuringItem_; }
    // Height of one item row without its grid line, which the metrics add. It stays 0 until
    // MeasureTables runs, and is 0 again when the table has no rows.
    std::int32_t itemRowHeight = 0;
    std::int32_t groupRowHeight = 0;
    // Size of the laid-out tip with left and top at 0. It describes the hot item of the last
    // LayoutTip call.
    gui::TRect tipRect;
    // First cell carrying the bare word "narrate", or null. The cell belongs to the table, so this
    // pointer is good only until the table's rows are rebuilt; MeasureTables looks it up afresh.
    TZemTableCell* itemNarrateCell = nullptr;
    TZemTableCell* groupNarrateCell = nullptr;
    // A test hook: called while an item is being built (to fetch the same index meanwhile).
    std::function<void(std::int32_t)> onBuildingItem;

private:
    void MeasureCellWidth(TZemTableBuilder& builder, TZemTableCell& cell, std::int32_t& width,
                          bool rule50);
    void MeasureCellHeight(TZemTableBuilder& builder, TZemTableCell& cell, std::int32_t& height,
                           std::int32_t width);
    std::int32_t MeasureTable(TZemTable& table, TZemTableCell*& narrate);

    // Never enters the cache and has index -1, so handlers can tell it from a real row.
    std::unique_ptr<TZemCustomViewTableItem> measuringItem_;
    // The row being built. FetchItem owns it through a local unique_ptr until it goes into the
    // cache.
    TZemCustomViewTableItem* current_ = nullptr;
    TTableItemsCache cache_;
    std::int32_t capacity_ = 50;
};

// Strategy for turning row heights into positions. The flat version multiplies by one common step,
// the grouped version keeps a running sum because its two kinds of row can differ in height.
class TZemCustomViewTableMetrics {
public:
    explicit TZemCustomViewTableMetrics(TZemCustomViewTableRenderer& renderer)
        : renderer_(renderer) {}
    virtual ~TZemCustomViewTableMetrics() = default;
    virtual std::int32_t MeasureItem(std::int32_t index) = 0;
    virtual void Layout(std::int32_t& width, std::int32_t& height) = 0;
    // Returns the row that covers y, or -1, and on a hit sets top to the row's upper edge.
    virtual std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) = 0;
    virtual std::int32_t ItemAtPoint(gui::TPoint point) = 0;
    virtual std::int32_t GetItemOffset(std::int32_t index) = 0;
    // Marks derived values as stale. Nothing is recalculated here; the work waits for the next
    // Layout or lookup.
    virtual void Invalidate() {}

protected:
    TZemCustomViewTableRenderer& renderer_;
};

class TZemCustomViewDefaultTableMetrics : public TZemCustomViewTableMetrics {
public:
    using TZemCustomViewTableMetrics::TZemCustomViewTableMetrics;
    std::int32_t MeasureItem(std::int32_t index) override;
    void Layout(std::int32_t& width, std::int32_t& height) override;
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override;
    std::int32_t ItemAtPoint(gui::TPoint point) override;
    std::int32_t GetItemOffset(std::int32_t index) override;
    void Invalidate() override { layoutNeeded_ = true; }

protected:
    // Distance between the tops of neighbouring rows: the measured height plus 1 when the item
    // grid is on, so 20 becomes 21.
    std::int32_t Step() const;
    // Starts at a width no client area has, so the first Layout counts as a change.
    std::int32_t lastClientWidth_ = -1;
    bool layoutNeeded_ = true;
};

// Inherits the width handling and ItemAtPoint from the flat metrics, and replaces whatever depends
// on all rows having the same height.
class TZemCustomViewGroupedTableMetrics : public TZemCustomViewDefaultTableMetrics {
public:
    using TZemCustomViewDefaultTableMetrics::TZemCustomViewDefaultTableMetrics;
    std::int32_t MeasureItem(std::int32_t index) override;
    void Layout(std::int32_t& width, std::int32_t& height) override;
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override;
    std::int32_t GetItemOffset(std::int32_t index) override;
    void Invalidate() override;
    // Rebuilds the sums on demand. The reference shows new values after the next rebuild, so read
    // it at once rather than storing it.
    const std::vector<std::int32_t>& RowTops();

private:
    // Holds count + 1 entries: entry i is the top of row i and the last is the total height. A
    // group row of 24 followed by two items of 20 gives 0, 24, 44, 64.
    std::vector<std::int32_t> rowTops_;
    bool rowTopsValid_ = false;
    // Content width at the last Layout; a different one discards the row tops.
    std::int32_t contentWidth_ = -1;
};

// Connects the view to the item side, the metrics, the tip window and the event handlers. Geometry
// questions go to metrics_, so that object must exist before the view asks for any.
class TZemCustomViewTableRenderer : public TCustomViewRenderer {
public:
    TZemCustomViewTableRenderer();
    ~TZemCustomViewTableRenderer() override;

    // Published properties.
    gui::TColor tipBackgroundGradientColor1 = gui::clInfoBk;
    gui::TColor tipBackgroundGradientColor2 = gui::clInfoBk;
    TGradientDirection tipBackgroundGradientDirection = TGradientDirection::gdHorizontal;
    bool hotTips = true;
    TCustomDrawTipTriggerType customDrawTipTriggerType = TCustomDrawTipTriggerType::ctRenderer;
    const std::string& EmptyText() const { return emptyText_; }
    void SetEmptyText(const std::string& value);
    const std::string& EmptyTextLinkText() const { return emptyTextLinkText_; }
    void SetEmptyTextLinkText(const std::string& value);
    // Read straight from the table, which is the one place the definition text is kept.
    const std::string& TableDefinition() const { return items_->itemTable.TableDefinition(); }
    const std::string& GroupTableDefinition() const { return items_->groupTable.TableDefinition(); }
    const std::string& TipTableDefinition() const { return items_->tipTable.TableDefinition(); }
    // A malformed definition raises EZemTableError and leaves everything as it was.
    void SetTableDefinition(const std::string& value);
    void SetGroupTableDefinition(const std::string& value);
    void SetTipTableDefinition(const std::string& value);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool value);
    // Two std::function objects cannot be compared with each other, so identity is a separate
    // pointer that can be.
    void SetBuilderClass(TZemCustomViewTableBuilderClass value, const void* identity);
    const TZemCustomViewTableBuilderClass& BuilderClass() const { return builderClass_; }
    void RefreshItem(std::int32_t index);
    void RefreshTables();
    bool IsGroupRow(std::int32_t index);

    // -1 means no hot row.
    std::int32_t HotItemIndex() const { return hotItemIndex_; }
    TZemTableCell* HotCell() const { return hotCell_; }
    bool HotOverGraphicalRenderer() const { return hotRenderer_ != nullptr; }
    TGraphicalRenderer* HotGraphicalRenderer() const { return hotRenderer_; }
    TToolTip& ToolTip() { return toolTip_; }
    TZemCustomViewTableItems& TableItems() { return *items_; }
    TZemCustomViewTableMetrics& Metrics() { return *metrics_; }
    const gui::TRect& EmptyTextLinkRect() const { return linkRect_; }
    bool ItemHasTip(std::int32_t index);
    bool IsTipTableDefined() const;
    // The tip for the hot item: its size, and painting it.
    bool GetTipRect(gui::TRect& rect);
    void PaintTip(gui::TCanvas& canvas, const gui::TRect& rect);
    void ClearHotState();
    void HotTrackAt(gui::TShiftState shift, std::int32_t x, std::int32_t y);

    gui::TColor groupBackground = gui::clBtnFace;
    gui::TColor alternateBackground = 0x00B6EAFE;
    gui::TColor itemGridColor = gui::clBtnFace;
    gui::TColor groupGridColor = gui::clWindow;
    // Adds one pixel to every item row. The grouped metrics cache their sums, so a change here
    // takes effect there only after Invalidate; groupHorzGrid does the same for group rows.
    bool itemHorzGrid = false;
    bool groupHorzGrid = false;

    // Events (Sender first, as the component's events).
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, bool&)> onFetchItemType;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, std::string&)>
        onFetchItemSpeedSearchText;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, bool&)> onHotTrackEnterItem;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, bool&)> onHotTrackLeaveItem;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, bool&)>
        onHotTrackEnterCell;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, bool&)>
        onHotTrackLeaveCell;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, gui::TPoint,
                       bool&)>
        onHotTrackEnterGraphicalRenderer;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, gui::TPoint,
                       bool&)>
        onHotTrackOverGraphicalRenderer;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, gui::TPoint,
                       bool&)>
        onHotTrackLeaveGraphicalRenderer;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t, TZemTableCell*, bool&)>
        onHotTrackShowHintOverGraphicalRenderer;
    std::function<void(TZemCustomViewTableRenderer&)> onTableDefinitionChanged;
    std::function<void(TZemCustomViewTableRenderer&)> onGroupTableDefinitionChanged;
    std::function<void(TZemCustomViewTableRenderer&)> onTipTableDefinitionChanged;
    // This and the next two are looked up when a table reports a layout change, so a handler can
    // be assigned or replaced at any time.
    std::function<void(TZemCustomViewTableRenderer&)> onTableLayoutChanged;
    std::function<void(TZemCustomViewTableRenderer&)> onGroupTableLayoutChanged;
    std::function<void(TZemCustomViewTableRenderer&)> onTipTableLayoutChanged;
    std::function<void(TZemCustomViewTableRenderer&)> onExpansionChangeBegin;
    std::function<void(TZemCustomViewTableRenderer&)> onExpansionChangeEnd;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t)> onItemExpand;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t)> onItemCollapse;
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t)> onItemToggleExpansion;
    std::function<void(TZemCustomViewTableRenderer&, TRendererItemType, const std::string&)>
        onCanvasError;
    std::function<void(TZemCustomViewTableRenderer&, TZemCustomViewTableBuilder&)>
        onInitializeBuilder;
    TZemTableBuilderContinueEvent onBuilderCellPrepare;
    TZemTableBuilderContinueEvent onBuilderTagPrepare;
    TZemTableBuilderTextEvent onBuilderGetTagText;
    TZemTableBuilderEvent onBuilderGetTagObject;
    TZemTableBuilderEvent onBuilderCellReady;
    TZemTableBuilderStyleEvent onBuilderGetCellStyle;
    TZemTableBuilderStyleEvent onBuilderGetTagStyle;
    std::function<void(TZemCustomViewTableRenderer&)> onScroll;
    std::function<void(TZemCustomViewTableRenderer&)> onEmptyTextLinkTextClick;
    std::function<void(TZemCustomViewTableRenderer&)> onTableRefreshed;

    // TCustomViewRenderer.
    void InvalidateView() override;
    void ViewAttached() override;
    TCustomViewItems* GetItems() override { return items_.get(); }
    std::int32_t MeasureItem(std::int32_t index) override { return metrics_->MeasureItem(index); }
    void Layout(std::int32_t& width, std::int32_t& height) override;
    // The metrics' ItemAtPoint calls back through this method, so an override in a derived
    // renderer affects point lookups too.
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override {
        return metrics_->ItemAtPosition(y, top);
    }
    std::int32_t ItemAtPoint(gui::TPoint point) override { return metrics_->ItemAtPoint(point); }
    std::int32_t GetItemOffset(std::int32_t index) override {
        return metrics_->GetItemOffset(index);
    }
    void PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect) override;
    void PaintItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& itemRect,
                   const gui::TRect& updateRect) override;
    bool LayoutMatchesSize() override;
    // The metrics lay the tables out to the client width, so a new width can change row heights
    // and the content width.
    bool DependsOnWidth() override { return true; }
    bool DependsOnHeight() override { return true; }
    bool SpeedSearchChar(char32_t ch) override;
    bool SpeedSearchText(const std::string& text) override;
    std::string GetItemHint(std::int32_t index) override;
    std::string GetItemText(std::int32_t index) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void ViewMessage(TMessage& message) override;

    // Connects a new item's builders to the renderer's events (called by the items).
    void InitializeBuilder(TZemCustomViewTableBuilder& builder);

private:
    friend class TZemCustomViewTableItems;
    void ClearCache();
    void DropCachedItem(std::int32_t index);
    void UpdateCacheCapacity();
    void SetDefinition(TZemTable& table, const std::string& value, int which);
    void SetHotState(std::int32_t index, TZemTableCell* cell, gui::TPoint point,
                     TGraphicalRenderer* renderer);
    void CollectCanvasError(std::vector<std::string>& messages, const std::string& message);
    void ReportCanvasErrors(TRendererItemType type, const std::vector<std::string>& messages);
    void PaintCell(gui::TCanvas& canvas, TZemTableBuilder& builder, TZemTableCell& cell,
                   const gui::TRect& cellRect, std::vector<std::string>& errors);
    void PaintTipBackground(gui::TCanvas& canvas, const gui::TRect& rect, gui::TColor color1,
                            gui::TColor color2);
    void EmptyTextMouseMove(std::int32_t x, std::int32_t y);
    void EmptyTextLinkClick(std::int32_t x, std::int32_t y);
    bool SpeedSearch(std::int32_t start, const std::function<bool(const std::string&)>& matches);
    void TipShow();
    void ReadItemTableAttributes();
    void ReadGroupTableAttributes();

    // Declared before metrics_ and so destroyed after it by default. The items' destructor
    // therefore must not call into the metrics.
    std::unique_ptr<TZemCustomViewTableItems> items_;
    std::unique_ptr<TZemCustomViewTableMetrics> metrics_;
    TZemCustomViewTableBuilderClass builderClass_;
    const void* builderClassIdentity_ = nullptr;
    bool grouped_ = false;
    std::string emptyText_;
    std::string emptyTextLinkText_;
    std::int32_t hotItemIndex_ = -1;
    // Borrowed pointer into a table's cells, null when no cell is hot; it must not outlive the
    // rows it came from.
    TZemTableCell* hotCell_ = nullptr;
    gui::TPoint hotPoint_{-1, -1};
    TGraphicalRenderer* hotRenderer_ = nullptr;
    gui::TRect linkRect_;
    std::int32_t tipItemIndex_ = -1;
    TToolTip toolTip_;
};

}  // namespace toolkit
