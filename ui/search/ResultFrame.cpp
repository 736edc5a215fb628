/*
 * Shows search results as a table with optional group rows. TResultFrm ties a list, a renderer and
 * a view together: the list holds the items and their selection, and the renderer lays out rows
 * through a builder object. TResultFrameTableBuilder fills in bitmaps, thumbnails, icons and
 * highlighting, and calls back into the frame for terms, colours and text. Changes of grouping go
 * through ApplyGroupingMode, which swaps the group definition and makes the view take its rows
 * anew. Mouse and key handlers act on the selection or on the cell under the pointer.
 */
#include "search/ResultFrame.h"

#include <algorithm>
#include <array>

#include "appconfig/AppConfig.h"
#include "index/Highlighting.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/images/Thumbnails.h"
#include "toolkit/render/GraphicalObject.h"
#include "toolkit/render/HighlightedCellText.h"
#include "toolkit/render/MarkupBitmap.h"
#include "toolkit/viewbase/TableMarkup.h"

namespace search {
namespace {

constexpr std::int32_t kHighlightSettingsChanged = 71001;
// One column and one row with an empty cell, so the renderer has a valid definition before
// SetTableDefinition supplies a real one.
const char kEmptyDefinition[] = "<table><col><tr><td></table>";

// Tells the frame's own builder class apart from a category's.
const char kOwnBuilderIdentity = 0;

// The room of a thumbnail cell.
constexpr std::int32_t kThumbnailWidth = 100;
constexpr std::int32_t kThumbnailHeight = 75;

// The picture a thumbnail cell shows while its thumbnail is not there: a pale field with a frame
// and three dots.
void PaintLoadingPicture(gui::TBitmap& bitmap) {
    gui::TCanvas& canvas = bitmap.Canvas();
    const gui::TRect all = gui::Bounds(0, 0, bitmap.Width(), bitmap.Height());
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(all);
    canvas.brush.color = gui::clBtnShadow;
    // For a 100 by 75 bitmap the frame runs from 8,8 to 92,67.
    canvas.FrameRect(gui::InflateRect(all, -8, -8));
    const std::int32_t middle = bitmap.Height() / 2;
    // With a width of 100 and a height of 75 the dots are centred at x 40, 50 and 60 and y 37,
    // each 4 pixels square.
    for (std::int32_t i = -1; i <= 1; ++i) {
        const std::int32_t x = bitmap.Width() / 2 + i * 10;
        canvas.FillRect(gui::TRect{x - 2, middle - 2, x + 2, middle + 2});
    }
}

}  // namespace

// ---- TResultFrameTableBuilder ----

bool TResultFrameTableBuilder::BuildingGroupRow() {
    return item != nullptr && item->IsGroup();
}

vcl::TObject* TResultFrameTableBuilder::GetCurrentObject() {
    // A builder may be at work without an item, without a list or with an index the list no longer
    // covers; all of these give null, which callers must expect.
    if (item == nullptr || item->index < 0 || resultList == nullptr ||
        item->index >= resultList->GetCount()) {
        return nullptr;
    }
    return resultList->GetItem(item->index);
}

vcl::TClass TResultFrameTableBuilder::GetItemClass() {
    if (BuildingGroupRow()) {
        return TViewGroupItem::StaticClass();
    }
    vcl::TObject* object = GetCurrentObject();
    // Falls back to the general item class when there is no object, so that the caller gets a
    // class in every case.
    return object != nullptr ? object->ClassType() : TViewItem::StaticClass();
}

void TResultFrameTableBuilder::SetupContentObject(toolkit::TBuilderCallbackObject& callback) {
    TZemPublishedTableBuilder::SetupContentObject(callback);
    // Tags other than these three stay as the base class set them up.
    const std::string& tag = callback.contentObject->tag;
    if (toolkit::EqualsIgnoreCase(tag, "bitmap")) {
        LoadBitmapContent(callback, false);
    } else if (toolkit::EqualsIgnoreCase(tag, "thumbnail")) {
        LoadBitmapContent(callback, true);
    } else if (toolkit::EqualsIgnoreCase(tag, "itemicon")) {
        LoadItemIcon(callback);
    }
}

void TResultFrameTableBuilder::LoadBitmapContent(toolkit::TBuilderCallbackObject& callback,
                                                 bool thumbnail) {
    const toolkit::TAttributeLines& attributes = callback.contentObject->attributes;
    auto* object = GetBuilderGraphicalObject<toolkit::TBitmapGraphicalObject>(callback);
    auto bitmap = std::make_unique<gui::TBitmap>();
    if (thumbnail) {
        // The picture's thumbnail comes from the thumbnail cache once it has been made; until
        // then (and when it could not be made) the cell shows the loading picture.
        bitmap->SetSize(kThumbnailWidth, kThumbnailHeight);
        // While measuring, no item is looked up, but the bitmap already has its full size, so a
        // measured cell takes the same room as a painted one. The tests below run in order: the
        // cache is asked only for an item that reports its thumbnail ready.
        auto* viewItem = measuring ? nullptr : dynamic_cast<TViewItem*>(GetCurrentObject());
        if (viewItem == nullptr || !viewItem->ThumbnailReady() ||
            !toolkit::GetCachedThumbnail(viewItem->URL(), *bitmap, true)) {
            PaintLoadingPicture(*bitmap);
        }
    } else {
        toolkit::LoadMarkupBitmap(attributes, *bitmap);
    }
    object->bitmap = std::move(bitmap);
    object->border = toolkit::HasBareWord(attributes, "framed") ? 1 : 0;
}

void TResultFrameTableBuilder::LoadItemIcon(toolkit::TBuilderCallbackObject& callback) {
    auto* object = GetBuilderGraphicalObject<toolkit::TIconGraphicalObject>(callback);
    object->iconWidth = 16;
    object->iconHeight = 16;
    object->icon = std::make_unique<gui::TIcon>();
    object->border = toolkit::HasBareWord(callback.contentObject->attributes, "framed") ? 1 : 0;
    // Measuring needs only the size, and a group row has no result to take an icon from, so both
    // use the application's icon. If no item is found further down, the icon object stays empty.
    if (measuring || BuildingGroupRow()) {
        toolkit::LoadApplicationIcon(*object->icon, 0, 16, 16);
        return;
    }
    if (auto* viewItem = dynamic_cast<TViewItem*>(GetCurrentObject())) {
        viewItem->GetIcon(*object->icon, 16, 16);
    }
}

void TResultFrameTableBuilder::FinishCell(toolkit::TBuilderCallbackObject& callback) {
    TZemPublishedTableBuilder::FinishCell(callback);
    // Called for every finished cell; HighlightCell itself decides whether there is anything to
    // draw.
    HighlightCell(callback);
}

void TResultFrameTableBuilder::HighlightCell(toolkit::TBuilderCallbackObject& callback) {
    // Emptied before the early returns, so that a cell without highlighting does not keep the
    // terms of the cell before it.
    highlightTerms.clear();
    if (measuring || BuildingGroupRow() || resultFrame == nullptr || callback.renderer == nullptr) {
        return;
    }
    // Mode 0 turns highlighting off, which also spares the call for the terms.
    if (resultFrame->HighlightMode() == 0) {
        return;
    }
    resultFrame->GetHighlightTerms(highlightTerms);
    if (highlightTerms.empty()) {
        return;
    }
    const std::array<std::uint32_t, 10>& colors = resultFrame->HighlightColors();
    std::vector<IndexEngine::THighlightWord> words;
    for (const THighlightTerm& term : highlightTerms) {
        // The index's words are 8-bit text in the system code page.
        words.push_back(IndexEngine::THighlightWord{
            platform::WideToAnsi(platform::Utf8ToUtf16(term.text)), false});
    }
    toolkit::DrawHighlightedCellText(*callback.renderer, nullptr, words,
                                     std::vector<gui::TColor>(colors.begin(), colors.end()),
                                     &IndexEngine::MakeIndexWordsScanner, false, true);
}

void TResultFrameTableBuilder::GetBaseText(std::string& text) {
    text.clear();
    if (resultFrame != nullptr && resultFrame->OnGetDescription) {
        // The handler answers by writing to the frame's Description, which is then copied.
        // Description is not cleared beforehand, so the handler has to set it on every call or the
        // previous row's text comes back.
        resultFrame->OnGetDescription(*resultFrame);
        text = resultFrame->Description;
    }
}

// ---- TResultFrm ----

TResultFrm::TResultFrm() {
    auto* notifier = new Zem::TNotifier(this);
    m_notifier = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->Register(kHighlightSettingsChanged,
                       Zem::MakeNotifyHandler<&TResultFrm::HighlightSettingsChanged>(this),
                       nullptr);
    m_renderer.ownerInvalidate = false;
    m_renderer.customDrawTipTriggerType = toolkit::TCustomDrawTipTriggerType::ctRenderer;
    m_renderer.SetTableDefinition(kEmptyDefinition);
    m_renderer.SetGroupTableDefinition(kEmptyDefinition);
    m_renderer.SetTipTableDefinition(kEmptyDefinition);
    // The renderer's index is checked against the list first; one outside it counts as an ordinary
    // row.
    m_renderer.onFetchItemType = [this](toolkit::TZemCustomViewTableRenderer&, std::int32_t index,
                                        bool& group) {
        group = index >= 0 && index < m_list.GetCount() && m_list.IsGroup(index);
    };
    // Links each new builder to this frame and its list. A category may install a builder of
    // another class, hence the cast; such a builder gets no links here. Assigned before
    // SetBuilderClass, so it is in place for the first builder made.
    m_renderer.onInitializeBuilder = [this](toolkit::TZemCustomViewTableRenderer&,
                                            toolkit::TZemCustomViewTableBuilder& builder) {
        if (auto* result = dynamic_cast<TResultFrameTableBuilder*>(&builder)) {
            result->resultList = &m_list;
            result->resultFrame = this;
        }
    };
    m_renderer.SetBuilderClass(toolkit::TableBuilderClass<TResultFrameTableBuilder>(),
                               &kOwnBuilderIdentity);
    m_builderIdentity = &kOwnBuilderIdentity;
    m_view.SetRenderer(&m_renderer);
    m_view.SetSelectionManager(&m_list.GetSelectionManager());
    m_view.onMouseUp = [this](gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                              std::int32_t y) { CustomViewMouseUp(button, shift, x, y); };
    m_view.onMouseDown = [this](gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                std::int32_t y) { CustomViewMouseDown(button, shift, x, y); };
    m_view.onDblClick = [this] { CustomViewDblClick(); };
    m_view.onKeyDown = [this](std::uint16_t key, gui::TShiftState shift) {
        CustomViewKeyDown(key, shift);
    };
    m_view.onKeyPress = [this](char32_t& key) { CustomViewKeyPress(key); };
    m_list.SetCompareMethod(&TResultFrm::CompareItems);
    m_list.AttachView(&m_view);
    // Comes last because it reads the builder identity and works on the renderer, view and list
    // set up above. No group definition exists yet, so this first call runs in full.
    ApplyGroupingMode();
}

TResultFrm::~TResultFrm() {
    // List and view are parted while both still exist, whatever order the members are destroyed
    // in.
    DetachView();
    m_notifier.Reset();
}

void TResultFrm::HighlightSettingsChanged(std::int32_t, vcl::TObject*, const Zem::TNotifyArgs&) {
    // Only marks the cached values stale; they are read again when the repaint asks for them.
    m_highlightRead = false;
    m_renderer.InvalidateView();
}

std::int32_t TResultFrm::HighlightMode() {
    // Called for its side effect: it reads the mode along with the colours if they are stale.
    HighlightColors();
    return m_highlightMode;
}

const std::array<std::uint32_t, 10>& TResultFrm::HighlightColors() {
    // Read once: every painted cell asks.
    if (!m_highlightRead) {
        App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
        m_highlightMode = user.GetInteger(App::UserKeys::HighlightMode);
        App::GetHighlightColors(user, m_highlightColors);
        m_highlightRead = true;
    }
    return m_highlightColors;
}

void TResultFrm::DetachView() {
    m_list.DetachView(&m_view);
}

void TResultFrm::ClearList() {
    m_list.Clear();
    // Exists in either mode once the constructor is done; in ungrouped mode it is not attached to
    // the list.
    if (m_groupDefinition) {
        m_groupDefinition->Reset();
    }
}

void TResultFrm::SetGrouped(bool value) {
    // Setting the same mode again keeps the rows and the groups the user has collapsed; a real
    // change rebuilds them and expands every group.
    if (value == m_grouped) {
        return;
    }
    m_grouped = value;
    ApplyGroupingMode();
}

void TResultFrm::SetGroupTableDefinition(const std::string& text) {
    if (m_renderer.GroupTableDefinition() != text) {
        m_renderer.SetGroupTableDefinition(text);
        ApplyGroupingMode();
    }
}

void TResultFrm::SetTableDefinition(const std::string& text) {
    if (m_renderer.TableDefinition() != text) {
        m_renderer.SetTableDefinition(text);
        ApplyGroupingMode();
    }
}

void TResultFrm::SetTableBuilderClass(toolkit::TZemCustomViewTableBuilderClass builderClass,
                                      const void* identity) {
    // Builder classes are told apart by the address passed as identity, so a caller must pass the
    // same address for the same class.
    if (identity == m_builderIdentity) {
        return;
    }
    m_builderIdentity = identity;
    m_renderer.SetBuilderClass(std::move(builderClass), identity);
    ApplyGroupingMode();
}

void TResultFrm::ApplyGroupingMode() {
    // With the frame's own builder, nothing is redone if the renderer is already in the wanted
    // mode and a definition exists. With any other builder, every call goes through the full
    // rebuild.
    if (m_builderIdentity == &kOwnBuilderIdentity && m_renderer.Grouped() == m_grouped &&
        m_groupDefinition != nullptr) {
        return;
    }
    if (m_grouped) {
        m_renderer.SetGrouped(true);
        auto definition = std::make_unique<TViewGroupDefinition>();
        // The list gets the new definition before the assignment below destroys the old one, so it
        // never points at a deleted object.
        m_list.SetGroupDefinition(definition.get());
        m_groupDefinition = std::move(definition);
    } else {
        // Detached first for the same reason: the old definition is destroyed two lines further
        // down. The new one is not given to the list; it lets the test at the top find a
        // definition.
        m_list.SetGroupDefinition(nullptr);
        m_renderer.SetGrouped(false);
        m_groupDefinition = std::make_unique<TViewGroupDefinition>();
    }
    m_renderer.SetBuilderClass(m_renderer.BuilderClass(), m_builderIdentity);
    if (toolkit::TCustomViewItems* items = m_view.Items()) {
        // Going through zero makes the count change even if the list is as long as before: 10 rows
        // become 0 and then 10, so none is carried over from the old mode.
        items->SetCount(0);
        items->SetCount(m_list.GetCount());
    }
    if (m_grouped) {
        SetAllExpanded(true);
    }
}

void TResultFrm::SuspendGrouping(bool suspend) {
    if (suspend) {
        // Calls must come in pairs. A second suspend before the resume would save the already
        // ungrouped mode, and grouping would not come back.
        m_savedGrouped = m_grouped;
        SetGrouped(false);
        m_list.SetCompareMethod(nullptr);
    } else {
        // The order is restored before grouping, so the groups are formed with the comparison in
        // place. Resuming builds a new definition, so groups collapsed before the suspend come
        // back expanded.
        m_list.SetCompareMethod(&TResultFrm::CompareItems);
        SetGrouped(m_savedGrouped);
    }
}

void TResultFrm::SetAllExpanded(bool value) {
    if (!m_grouped) {
        return;
    }
    m_list.BeginUpdate();
    // Runs from the end because a group's rows follow it: with groups at 0 and 4, changing the one
    // at 4 leaves index 0 valid, while the reverse would shift the second group.
    for (std::int32_t i = m_list.GetCount() - 1; i >= 0; --i) {
        if (toolkit::TGroupItem* group = m_list.GetGroup(i)) {
            group->SetExpanded(value);
        }
    }
    m_list.EndUpdate();
}

TViewItem* TResultFrm::ItemAt(std::int32_t index) {
    // Group rows give null just as bad indexes do, so callers can pass any selected row and test
    // only the result.
    if (index < 0 || index >= m_list.GetCount() || m_list.IsGroup(index)) {
        return nullptr;
    }
    return dynamic_cast<TViewItem*>(m_list.GetItem(index));
}

std::vector<std::int32_t> TResultFrm::SelectedIndexes() {
    // The indexes come out in ascending order; the key handler relies on this when it treats the
    // first as the topmost row.
    std::vector<std::int32_t> selected;
    const std::int32_t count = m_list.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (m_view.GetSelected(i)) {
            selected.push_back(i);
        }
    }
    return selected;
}

void TResultFrm::OpenSelectedItems() {
    // The items are collected first: opening one may change the list.
    std::vector<TViewItem*> items;
    for (std::int32_t index : SelectedIndexes()) {
        if (TViewItem* viewItem = ItemAt(index)) {
            items.push_back(viewItem);
        }
    }
    for (TViewItem* viewItem : items) {
        viewItem->Open();
    }
}

void TResultFrm::GetHighlightTerms(THighlightTerms& terms) {
    terms.clear();
    if (OnGetHighlightTerms) {
        OnGetHighlightTerms(*this, terms);
    }
}

void TResultFrm::ToggleGroupAt(std::int32_t index) {
    // An ordinary row yields no group, so the call does nothing for it.
    if (toolkit::TGroupItem* group = m_list.GetGroup(index)) {
        group->SetExpanded(!group->GetExpanded());
    }
}

void TResultFrm::CustomViewDblClick() {
    const std::vector<std::int32_t> selected = SelectedIndexes();
    // A double click acts only on a single selected row: a group is toggled, a result is opened if
    // it can be.
    if (selected.size() != 1) {
        return;
    }
    if (m_list.IsGroup(selected[0])) {
        ToggleGroupAt(selected[0]);
    } else if (TViewItem* viewItem = ItemAt(selected[0]);
               viewItem != nullptr && viewItem->CanOpen()) {
        viewItem->Open();
    }
}

void TResultFrm::CustomViewKeyPress(char32_t& key) {
    if (key != U'\r') {
        return;
    }
    const std::vector<std::int32_t> selected = SelectedIndexes();
    if (selected.empty()) {
        return;
    }
    // A lone group row toggles. Otherwise the topmost selected row decides: if it is a result that
    // can be opened, all selected results are; if it is a group, as with rows 0 (group), 1 and 2
    // selected, nothing happens.
    if (selected.size() == 1 && m_list.IsGroup(selected[0])) {
        ToggleGroupAt(selected[0]);
    } else if (TViewItem* first = ItemAt(selected[0]); first != nullptr && first->CanOpen()) {
        OpenSelectedItems();
    }
}

void TResultFrm::CustomViewKeyDown(std::uint16_t key, gui::TShiftState) {
    // The plus and minus keys of the numeric keypad; without grouping SetAllExpanded returns at
    // once.
    if (key == gui::VK_ADD) {
        SetAllExpanded(true);
    } else if (key == gui::VK_SUBTRACT) {
        SetAllExpanded(false);
    }
}

void TResultFrm::CustomViewMouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                     std::int32_t) {
    if (button != gui::TMouseButton::mbLeft || m_renderer.HotCell() == nullptr ||
        !m_renderer.HotOverGraphicalRenderer()) {
        return;
    }
    for (const toolkit::TZemTableCellContentObject& element :
         m_renderer.HotCell()->contentObjects) {
        // A property element named "expanded" in the clicked cell acts as the group's expand
        // button. The tag and name come from the table definition, so a definition without that
        // element offers no toggling by single click.
        if (toolkit::EqualsIgnoreCase(element.tag, "property") &&
            toolkit::EqualsIgnoreCase(toolkit::AttributeValue(element.attributes, "name"),
                                      "expanded")) {
            ToggleGroupAt(m_renderer.HotItemIndex());
            // Leaves the loop at once, as toggling can change the rows and with them the cell
            // whose contents are being walked.
            return;
        }
    }
}

void TResultFrm::CustomViewMouseUp(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                   std::int32_t y) {
    if (button != gui::TMouseButton::mbRight || m_renderer.HotCell() == nullptr) {
        return;
    }
    const std::int32_t row = m_renderer.HotItemIndex();
    if (row < 0 || row >= m_list.GetCount()) {
        return;
    }
    // A result row leads to the owner's context menu, a group row to the expand and collapse menu
    // built here.
    if (!m_list.IsGroup(row)) {
        if (!onContextPopup) {
            return;
        }
        const std::vector<std::int32_t> selected = SelectedIndexes();
        // A right click inside a multiple selection keeps it, so the menu applies to all of it; a
        // click outside selects the clicked row first.
        if (std::find(selected.begin(), selected.end(), row) == selected.end()) {
            // The result under the pointer becomes the selection, as a left click makes it.
            m_view.DoMouseDown(gui::TMouseButton::mbLeft, 0, x, y);
        }
        onContextPopup(*this, m_view.ClientToScreen(gui::TPoint{x, y}));
        return;
    }
    // Numbering starts at 1 because 0 stands for a menu closed without a choice. Entries added by
    // onGroupMenuPopup must use other numbers than 0, 1 and 2, or onGroupMenuCommand will not
    // receive them.
    enum : std::int32_t { kExpandAllCommand = 1, kCollapseAllCommand = 2 };
    std::vector<gui::TPopupEntry> menu{
        gui::TPopupEntry{texts::kExpandAll, kExpandAllCommand, true, false},
        gui::TPopupEntry{texts::kCollapseAll, kCollapseAllCommand, true, false}};
    if (onGroupMenuPopup) {
        onGroupMenuPopup(*this, menu);
    }
    const std::int32_t chosen = gui::TrackPopupMenu(menu, m_view.ClientToScreen(gui::TPoint{x, y}));
    if (chosen == kExpandAllCommand) {
        SetAllExpanded(true);
    } else if (chosen == kCollapseAllCommand) {
        SetAllExpanded(false);
    } else if (chosen != 0 && onGroupMenuCommand) {
        onGroupMenuCommand(*this, chosen);
    }
}

int TResultFrm::CompareItems(vcl::TObject* a, vcl::TObject* b) {
    // The casts are unchecked, so the list may pass only TViewItem objects to this comparison.
    auto* x = static_cast<TViewItem*>(a);
    auto* y = static_cast<TViewItem*>(b);
    if (x->sortedFieldInt != y->sortedFieldInt) {
        // Larger numbers sort first: an item with 5 precedes one with 3 whatever their texts.
        // Comparing instead of subtracting cannot overflow.
        return x->sortedFieldInt > y->sortedFieldInt ? -1 : 1;
    }
    if (const int c = x->SortTextKey().compare(y->SortTextKey()); c != 0) {
        // With equal numbers the text key decides, ascending, so "a" comes before "b"; after that
        // the second number does, again the larger first.
        return c < 0 ? -1 : 1;
    }
    if (x->sortedFieldInt2 != y->sortedFieldInt2) {
        return x->sortedFieldInt2 > y->sortedFieldInt2 ? -1 : 1;
    }
    if (a == b) {
        return 0;
    }
    // Distinct items never compare equal, which keeps their order stable from one sort to the
    // next. std::less is used because plain < on unrelated pointers has no guaranteed order. Ties
    // resolved this way follow memory addresses and may fall differently in another run.
    return std::less<vcl::TObject*>()(a, b) ? -1 : 1;
}

}  // namespace search
