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

#include "toolkit/render/TableBuilder.h"
#include "toolkit/render/ToolTip.h"
#include "toolkit/viewbase/CustomView.h"
#include "toolkit/viewbase/Drawing.h"

namespace toolkit {

// These classes refer to one another in a circle: a builder points to its item, an item is made
// with its owner, and the items are made with their renderer. Until a class is complete it can be
// used here only through pointers and references.
class TZemCustomViewTableItem;
class TZemCustomViewTableItems;
class TZemCustomViewTableRenderer;

enum class TRendererItemType : std::uint8_t { ritItem = 0, ritTip = 1 };
enum class TCustomDrawTipTriggerType : std::uint8_t { ctRenderer, ctItem };

// Bound on construction to one item, to one table and to either the row or its tip. A callback
// that receives a builder can tell the three kinds of table apart through isTip and
// item->IsGroup().
class TZemCustomViewTableBuilder : public TZemTableBuilder {
public:
    TZemCustomViewTableBuilder(TZemCustomViewTableItem* item, bool isTip, TZemTable* table);
    bool SetupCellRenderer(TBuilderCallbackObject& callback) override;
    TZemCustomViewTableRenderer* GetRenderer() const;

    // Not owned. The item owns its builders, so this points back at the owner and stays good only
    // while the item keeps its address.
    TZemCustomViewTableItem* item;
    bool isTip;
    // The constructor takes no value for this, so a builder starts as an ordinary one and the flag
    // has to be set afterwards.
    bool measuring = false;
};

// Makes the builders of table items (the builder class of the original design).
using TZemCustomViewTableBuilderClass = std::function<std::unique_ptr<TZemCustomViewTableBuilder>(
    TZemCustomViewTableItem*, bool isTip, TZemTable*)>;
// T must derive publicly from TZemCustomViewTableBuilder and have a constructor taking the item,
// the tip flag and the table, because the unique_ptr<T> made here is converted to the base
// pointer. The lambda captures nothing, so the result can be kept for as long as needed.
template <typename T>
TZemCustomViewTableBuilderClass TableBuilderClass() {
    return [](TZemCustomViewTableItem* item, bool isTip, TZemTable* table) {
        return std::make_unique<T>(item, isTip, table);
    };
}

// One row of the view. It owns two builders, one for the row itself and one for its tip, so
// deleting the item also ends every reference handed out by Builder() and TipBuilder().
class TZemCustomViewTableItem : public TCustomViewItem {
public:
    TZemCustomViewTableItem(TZemCustomViewTableItems* owner, bool measuring);
    void Reset();
    void SetIsGroup(bool value);
    bool IsGroup() const { return m_isGroup; }
    // Dereferenced without a check, so the builder must already exist when this is called; the
    // same holds for TipBuilder().
    TZemCustomViewTableBuilder& Builder() const { return *m_builder; }
    TZemCustomViewTableBuilder& TipBuilder() const { return *m_tipBuilder; }
    TZemCustomViewTableItems* TableItems() const;
    bool alternate = false;

private:
    bool m_isGroup = false;
    std::unique_ptr<TZemCustomViewTableBuilder> m_builder;
    std::unique_ptr<TZemCustomViewTableBuilder> m_tipBuilder;
};

// Built table items sorted by index, with a one-entry lookup cache and a change counter.
class TTableItemsCache {
public:
    // Turns a row index into a position in the sorted list. With rows 4, 9 and 12 cached, row 9 is
    // at position 1. It is not const because a lookup may update the remembered index and
    // position.
    std::int32_t IndexOfItemIndex(std::int32_t index);
    // Takes a position, not a row index, and checks no bounds. With rows 4, 9 and 12 cached,
    // Get(1) is row 9, while Get(9) reads past the end. A position of -1 becomes a huge number in
    // the cast, so test it before calling.
    TZemCustomViewTableItem* Get(std::int32_t position) const {
        return m_items[static_cast<std::size_t>(position)].get();
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Takes over the item. The sorted order shifts what follows: adding row 6 to rows 4, 9 and 12
    // moves row 9 from position 1 to 2, so positions found earlier no longer hold.
    void Insert(std::unique_ptr<TZemCustomViewTableItem> item);
    // Destroys the item at that position, not at that row index, and its builders with it. Later
    // items move down by one position.
    void Delete(std::int32_t position);
    void Clear();
    // Comparing the count before and after a call shows whether the cache changed meanwhile. This
    // matters while a row is being built, since code called from there may fetch rows and so make
    // a position obtained earlier stale.
    std::int32_t ChangeCount() const { return m_changeCount; }

private:
    // Held by pointer so that an item keeps its address when the vector grows or shifts; the item
    // pointers in the builders rely on that.
    std::vector<std::unique_ptr<TZemCustomViewTableItem>> m_items;
    // Row index and position of the remembered lookup, which are only meaningful as a pair. Both
    // start at -1, which is no row's index and no valid position.
    std::int32_t m_lastIndex = -1;
    std::int32_t m_lastPosition = -1;
    std::int32_t m_changeCount = 0;
};

class TZemCustomViewTableItems : public TCustomViewItems {
public:
    explicit TZemCustomViewTableItems(TZemCustomViewTableRenderer* renderer);
    ~TZemCustomViewTableItems() override;

    // Null until an item has become current. The caller gets a plain pointer and must not delete
    // it.
    TCustomViewItem* GetCurrentItem() override { return m_current; }
    void ItemChanged() override;
    TCustomViewItem* FetchItem(std::int32_t index, bool selected, bool focused) override;
    void SetCount(std::int32_t count) override;

    TZemCustomViewTableRenderer* TableRenderer() const;
    TZemCustomViewTableItem* GetTableItem(std::int32_t index);
    void ClearCache();
    void DropCachedItem(std::int32_t index);
    // Not const, because the lookup behind it may update what the cache remembers.
    bool IsCached(std::int32_t index);
    std::int32_t CacheCapacity() const { return m_capacity; }
    void SetCacheCapacity(std::int32_t capacity);
    std::int32_t CachedCount() const { return m_cache.Count(); }
    // The table is passed apart from the item, so the same item can be built against the row's
    // table or the tip's.
    void BuildItemTable(TZemCustomViewTableItem& item, TZemTable& table);
    void MeasureTables();
    void LayoutTip();
    void RecreateMeasuringItem();

    // Shared by the rows: the cells exist once per table, not once per row. The three tables are
    // declared before the measuring item and the cache, so they are destroyed after them and
    // outlast the builders that were given pointers to them. Keep that order.
    TZemTable itemTable;
    TZemTable groupTable;
    TZemTable tipTable;
    // The reference ends when RecreateMeasuringItem replaces the item, so fetch it again after
    // that call instead of keeping it.
    TZemCustomViewTableItem& MeasuringItem() const { return *m_measuringItem; }
    // Zero until the tables have been measured, as is groupRowHeight.
    std::int32_t itemRowHeight = 0;
    std::int32_t groupRowHeight = 0;
    gui::TRect tipRect;
    // Points to a cell inside itemTable and is not owned; null means no such cell. A pointer kept
    // across a change of the table's definition may refer to a cell that is gone.
    TZemTableCell* itemNarrateCell = nullptr;
    TZemTableCell* groupNarrateCell = nullptr;
    // A test hook: called while an item is being built (to fetch the same index meanwhile).
    std::function<void(std::int32_t)> onBuildingItem;

private:
    void MeasureCellWidth(TZemTableBuilder& builder, TZemTableCell& cell, std::int32_t& width,
                          bool rule50);
    // The width comes in as a settled value and the height goes out through the reference, because
    // the height of wrapped text depends on the width it gets. Widths therefore have to be known
    // first.
    void MeasureCellHeight(TZemTableBuilder& builder, TZemTableCell& cell, std::int32_t& height,
                           std::int32_t width);
    std::int32_t MeasureTable(TZemTable& table, TZemTableCell*& narrate);

    std::unique_ptr<TZemCustomViewTableItem> m_measuringItem;
    // Not owned. It does not keep its item alive, so code that deletes items must take care that
    // this pointer is not left on one of them.
    TZemCustomViewTableItem* m_current = nullptr;
    TTableItemsCache m_cache;
    // Counted in built rows, the same unit as CachedCount().
    std::int32_t m_capacity = 50;
};

// Answers where rows lie and how high they are. The renderer passes MeasureItem, ItemAtPosition,
// ItemAtPoint and GetItemOffset straight on to the current metrics, so flat and grouped lists
// differ here and not in the renderer's callers.
class TZemCustomViewTableMetrics {
public:
    explicit TZemCustomViewTableMetrics(TZemCustomViewTableRenderer& renderer)
        : m_renderer(renderer) {}
    virtual ~TZemCustomViewTableMetrics() = default;
    virtual std::int32_t MeasureItem(std::int32_t index) = 0;
    virtual void Layout(std::int32_t& width, std::int32_t& height) = 0;
    // Gives two answers: the row is returned, and its top edge is written to the second parameter.
    virtual std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) = 0;
    virtual std::int32_t ItemAtPoint(gui::TPoint point) = 0;
    virtual std::int32_t GetItemOffset(std::int32_t index) = 0;
    // Does nothing by default, which suits metrics that remember nothing between calls.
    virtual void Invalidate() {}

protected:
    TZemCustomViewTableRenderer& m_renderer;
};

class TZemCustomViewDefaultTableMetrics : public TZemCustomViewTableMetrics {
public:
    using TZemCustomViewTableMetrics::TZemCustomViewTableMetrics;
    std::int32_t MeasureItem(std::int32_t index) override;
    void Layout(std::int32_t& width, std::int32_t& height) override;
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override;
    std::int32_t ItemAtPoint(gui::TPoint point) override;
    std::int32_t GetItemOffset(std::int32_t index) override;
    // Only marks the layout as outdated, so several calls in a row cost no more than one.
    void Invalidate() override { m_layoutNeeded = true; }

protected:
    // The distance from one row to the next, the same for the whole flat list, so no table of
    // positions is needed. With a step of 20, row 3 starts 60 below row 0.
    std::int32_t Step() const;
    // Starts at -1, which no real client width equals, so a first comparison with the actual width
    // always differs.
    std::int32_t m_lastClientWidth = -1;
    bool m_layoutNeeded = true;
};

// For lists whose rows have two heights, where a single step cannot give a row's place; it keeps
// the top of each row instead. ItemAtPoint is the one query it inherits unchanged.
class TZemCustomViewGroupedTableMetrics : public TZemCustomViewDefaultTableMetrics {
public:
    using TZemCustomViewDefaultTableMetrics::TZemCustomViewDefaultTableMetrics;
    std::int32_t MeasureItem(std::int32_t index) override;
    void Layout(std::int32_t& width, std::int32_t& height) override;
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override;
    std::int32_t GetItemOffset(std::int32_t index) override;
    void Invalidate() override;
    // Rows of heights 24, 18 and 18 have tops 0, 24 and 42, so a y of 30 falls in row 1, whose top
    // is 24. The result refers to the member itself: use it at once, since recomputing the tops
    // changes it.
    const std::vector<std::int32_t>& RowTops();

private:
    std::vector<std::int32_t> m_rowTops;
    bool m_rowTopsValid = false;
    std::int32_t m_contentWidth = -1;
};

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
    const std::string& EmptyText() const { return m_emptyText; }
    void SetEmptyText(const std::string& value);
    const std::string& EmptyTextLinkText() const { return m_emptyTextLinkText; }
    void SetEmptyTextLinkText(const std::string& value);
    // Read from the table itself. The renderer keeps no second copy of a definition that could
    // drift from the one in use.
    const std::string& TableDefinition() const { return m_items->itemTable.TableDefinition(); }
    const std::string& GroupTableDefinition() const {
        return m_items->groupTable.TableDefinition();
    }
    const std::string& TipTableDefinition() const { return m_items->tipTable.TableDefinition(); }
    // A malformed definition raises EZemTableError and leaves everything as it was.
    void SetTableDefinition(const std::string& value);
    void SetGroupTableDefinition(const std::string& value);
    void SetTipTableDefinition(const std::string& value);
    bool Grouped() const { return m_grouped; }
    // Flat and grouped lists need different metrics, so do not hold a reference from Metrics()
    // across this call.
    void SetGrouped(bool value);
    // Two std::function objects cannot be compared with each other, so the identity pointer stands
    // for the builder class when it has to be recognised again.
    void SetBuilderClass(TZemCustomViewTableBuilderClass value, const void* identity);
    const TZemCustomViewTableBuilderClass& BuilderClass() const { return m_builderClass; }
    void RefreshItem(std::int32_t index);
    void RefreshTables();
    bool IsGroupRow(std::int32_t index);

    std::int32_t HotItemIndex() const { return m_hotItemIndex; }
    TZemTableCell* HotCell() const { return m_hotCell; }
    bool HotOverGraphicalRenderer() const { return m_hotRenderer != nullptr; }
    TGraphicalRenderer* HotGraphicalRenderer() const { return m_hotRenderer; }
    TToolTip& ToolTip() { return m_toolTip; }
    TZemCustomViewTableItems& TableItems() { return *m_items; }
    TZemCustomViewTableMetrics& Metrics() { return *m_metrics; }
    const gui::TRect& EmptyTextLinkRect() const { return m_linkRect; }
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
    // Set once on the renderer and connected to the builders of each new item by
    // InitializeBuilder. A handler can therefore be called for item rows, group rows and tips
    // alike, and has to look at the builder to know which.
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
    TCustomViewItems* GetItems() override { return m_items.get(); }
    std::int32_t MeasureItem(std::int32_t index) override { return m_metrics->MeasureItem(index); }
    void Layout(std::int32_t& width, std::int32_t& height) override;
    std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) override {
        return m_metrics->ItemAtPosition(y, top);
    }
    std::int32_t ItemAtPoint(gui::TPoint point) override { return m_metrics->ItemAtPoint(point); }
    std::int32_t GetItemOffset(std::int32_t index) override {
        return m_metrics->GetItemOffset(index);
    }
    void PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect) override;
    void PaintItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& itemRect,
                   const gui::TRect& updateRect) override;
    bool LayoutMatchesSize() override;
    // Fixed answers, here and for the height, whatever definition or grouping is set.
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
    // Lets the items reach the renderer's private members without making them public.
    friend class TZemCustomViewTableItems;
    void ClearCache();
    void DropCachedItem(std::int32_t index);
    void UpdateCacheCapacity();
    void SetDefinition(TZemTable& table, const std::string& value, int which);
    void SetHotState(std::int32_t index, TZemTableCell* cell, gui::TPoint point,
                     TGraphicalRenderer* renderer);
    // Failures are gathered in a list during painting instead of being raised one by one.
    // PaintCell receives that list by reference, and ReportCanvasErrors takes it whole, together
    // with whether a row or a tip was painted.
    void CollectCanvasError(std::vector<std::string>& messages, const std::string& message);
    void ReportCanvasErrors(TRendererItemType type, const std::vector<std::string>& messages);
    void PaintCell(gui::TCanvas& canvas, TZemTableBuilder& builder, TZemTableCell& cell,
                   const gui::TRect& cellRect, std::vector<std::string>& errors);
    void PaintTipBackground(gui::TCanvas& canvas, const gui::TRect& rect, gui::TColor color1,
                            gui::TColor color2);
    void EmptyTextMouseMove(std::int32_t x, std::int32_t y);
    void EmptyTextLinkClick(std::int32_t x, std::int32_t y);
    // The test for a match is passed in, so one walk over the rows can serve both a typed
    // character and a longer text.
    bool SpeedSearch(std::int32_t start, const std::function<bool(const std::string&)>& matches);
    void TipShow();
    void ReadItemTableAttributes();
    void ReadGroupTableAttributes();

    // Members are constructed in this order and destroyed in reverse. The items come before
    // m_builderClass, so nothing that needs the builder class can run while they are constructed
    // in the initialiser list. The metrics are destroyed before the items.
    std::unique_ptr<TZemCustomViewTableItems> m_items;
    std::unique_ptr<TZemCustomViewTableMetrics> m_metrics;
    TZemCustomViewTableBuilderClass m_builderClass;
    const void* m_builderClassIdentity = nullptr;
    bool m_grouped = false;
    std::string m_emptyText;
    std::string m_emptyTextLinkText;
    // The hot index, cell, point and renderer describe one mouse position and are passed to
    // SetHotState together; changing one alone would leave them contradicting each other. An index
    // of -1 means no hot row.
    std::int32_t m_hotItemIndex = -1;
    // Not owned: it points into a table held by m_items, so it must not be used after that table's
    // cells are replaced.
    TZemTableCell* m_hotCell = nullptr;
    gui::TPoint m_hotPoint{-1, -1};
    TGraphicalRenderer* m_hotRenderer = nullptr;
    gui::TRect m_linkRect;
    // Kept apart from the hot index, so the row of the tip and the row under the mouse can differ
    // for a while. It is -1 when there is none.
    std::int32_t m_tipItemIndex = -1;
    TToolTip m_toolTip;
};

}  // namespace toolkit
