// The presentation of a result search frame: the result box (caption, band, action strip and
// list) and the preview pane (caption, toolbar, details and preview) laid out by a table
// container, the view options and their menus, and what a selection change shows.
#include <algorithm>
#include <exception>

#include "DocumentConverter.h"
#include "PreviewNavigation.h"
#include "ResultSearchFrame.h"
#include "SearchTexts.h"
#include "ShellOpen.h"
#include "appconfig/Branding.h"
#include "gui/Bitmap.h"
#include "vcl/Stream.h"
#include "viewbase/Drawing.h"

namespace search {

namespace {

// Texts of the frame, by role.
constexpr char kLoadingText[] = "Loading...";
constexpr char kSearchingText[] = "Searching...";
constexpr char kAllItemsText[] = "All items";
constexpr char kItemsText[] = "Items";
constexpr char kWhatToSearchText[] = "Type the words you are looking for in the search box.";
constexpr char kNothingMatchesText[] = "No results match your search.";
constexpr char kNothingYetText[] =
    "No results match your search yet. The index is still being built: more results will follow.";
constexpr char kIndexingDisabledText[] = "Indexing of this category is switched off.";
constexpr char kChangeSettingsText[] = "Click here to change the indexing settings.";
constexpr char kPreviewCaptionText[] = "Preview";
constexpr char kArrangeByCaptionFormat[] = "Arrange by: %s";
constexpr char kItemsCountFormat[] = "%.0n item";
constexpr char kItemsCountPluralFormat[] = "%.0n items";
constexpr char kArrangeByHint[] = "Choose how the results are arranged";
constexpr char kChangeViewCaption[] = "View";
constexpr char kChangeViewHint[] = "Change the view of the results";
constexpr char kHighlightCaption[] = "Highlight";
constexpr char kHighlightHint[] = "Highlight the searched words in the preview";
constexpr char kStandardViewCaption[] = "&Standard view";
constexpr char kDetailedViewCaption[] = "&Detailed view";
constexpr char kShowInGroupsCaption[] = "Show in &groups";

// Commands of the view menus.
constexpr std::int32_t kCommandStandardView = 1;
constexpr std::int32_t kCommandDetailedView = 2;
constexpr std::int32_t kCommandShowInGroups = 1;
constexpr std::int32_t kCommandArrangeByBase = 1000;

// The preview pane's tables of the container.
constexpr char kTwoRowTable[] =
    "<table cellspacing=10><col width=*><tr minheight=100 height=4*><td>ResultGroupBox<tr "
    "minheight=25 "
    "height=3*><td>PreviewWebFrm</table>";
constexpr char kOneRowTable[] =
    "<table cellspacing=10><col width=*><tr minheight=100 height=*><td>ResultGroupBox</table>";

// Geometry of the frame and of its two group boxes (box coordinates).
constexpr std::int32_t kSearchColumnWidth = 201;
constexpr std::int32_t kSpacerBevelWidth = 10;
constexpr std::int32_t kHeaderHeight = 22;
constexpr std::int32_t kInnerMargin = 2;
constexpr std::int32_t kInnerTop = kHeaderHeight + kInnerMargin;
constexpr std::int32_t kPreviewInnerMargin = 2;
constexpr std::int32_t kBevelHeight = 5;
constexpr std::int32_t kToolbarTop = 2;
constexpr std::int32_t kToolbarHeight = 20;
constexpr std::int32_t kToolbarRightGap = 10;
constexpr std::int32_t kCaptionLeft = 24;
constexpr std::int32_t kHeaderIconSize = 16;

// Application icons of the arrange-by and change-view buttons.
constexpr std::int32_t kArrangeByIcon = 23;
constexpr std::int32_t kChangeViewIcon = 25;

gui::TColor GradientColor() {
    return toolkit::ColorToRGB(gui::clGradientActiveCaption);
}

// The pictures of a toolbar from an icon list.
class TIconListImages : public TToolbarImageList {
public:
    explicit TIconListImages(const toolkit::TIconList& list) : list_(list) {}
    std::int32_t Count() const override { return list_.Count(); }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override {
        if (index >= 0 && index < list_.Count() && !list_.Icon(index).Empty()) {
            canvas.Draw(x, y, list_.Icon(index));
        }
    }

private:
    const toolkit::TIconList& list_;
};

// What a see-through toolbar at `at` (box coordinates) shows of its box's header gradient.
void PaintHeaderUnder(gui::TCanvas& canvas, const TGroupBoxColors& colors, std::int32_t boxWidth,
                      const gui::TRect& at) {
    const TBoxPaintColors paint = ResolveGroupBoxColors(colors);
    toolkit::GradientFillRect(
        canvas, gui::TRect{-at.left, -at.top, boxWidth - at.left, kHeaderHeight - at.top},
        paint.header1, toolkit::TGradientDirection::gdVertical, paint.header2);
}

}  // namespace

// ---- Texts of the category ----

void TBaseResultSearchFrm::GetAllItemsCaption(std::string& text) {
    text = kAllItemsText;
}

void TBaseResultSearchFrm::GetItemsCaption(std::string& text) {
    text = kItemsText;
}

void TBaseResultSearchFrm::GetIndexingDisabledText(std::string& text) {
    text = kIndexingDisabledText;
}

void TBaseResultSearchFrm::GetChangeSettingsText(std::string& text) {
    text = kChangeSettingsText;
}

void TBaseResultSearchFrm::ShowOptionsPage(std::int32_t page) {
    environment_.ShowOptionsDialog(page);
}

void TBaseResultSearchFrm::GetStatusText(std::string& text) {
    const std::int32_t count = ResultCount();
    text = count > 0 ? FormatCountIn(count > 1 ? kItemsCountPluralFormat : kItemsCountFormat, count)
                     : std::string();
}

// ---- Creation and the frame's lifecycle ----

std::string TBaseResultSearchFrm::SettingName(const char* suffix) const {
    return FrameClass().ClassName() + suffix;
}

void TBaseResultSearchFrm::CreatePresentation() {
    actionStrip_ = std::make_unique<TFileDetailCommanderOperationFrm>(environment_);
    actionStrip_->onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        // The band of the result box shows through the strip.
        const gui::TRect strip = ActionStripRect();
        const gui::TRect box = ResultBoxRect();
        PaintResultBand(canvas, gui::OffsetRect(gui::Bounds(0, 0, box.Width(), box.Height()),
                                                box.left - strip.left, box.top - strip.top));
    };
    resultBox_.onBounds = [this](const gui::TRect& bounds) { LayoutResultBox(bounds); };
    previewPane_.onBounds = [this](const gui::TRect&) {
        LayoutPreviewArea();
        PlaceToolbars();
    };
    container_.InsertControl(resultBox_);
    container_.InsertControl(previewPane_);
    container_.SetTableDefinition(kTwoRowTable);
    layoutMenu_ = {gui::TPopupEntry{kStandardViewCaption, kCommandStandardView},
                   gui::TPopupEntry{kDetailedViewCaption, kCommandDetailedView}};
    ArrangeByPopupMenu();

    const gui::TColor gradient = GradientColor();
    iconImages_ = std::make_unique<TIconListImages>(iconsImageList_);
    arrangeByTools_.imageList = iconImages_.get();
    arrangeByTools_.imageWidth = iconsImageList_.Width();
    arrangeByTools_.imageHeight = iconsImageList_.Height();
    arrangeByTools_.SetRightAligned(true);
    arrangeByTools_.SetBaseColor(gradient);
    arrangeByTools_.SetBounds(0, kToolbarTop, arrangeByTools_.Width(), kToolbarHeight);
    TToolbarActionButton* arrange =
        arrangeByTools_.GetButton(arrangeByTools_.AddButton(std::string()));
    arrange->hint = kArrangeByHint;
    arrange->showHint = true;
    arrange->SetDropDownMenu(&arrangeByMenu_);
    arrange->onClick = [this](TToolbarActionButton&) { ArrangeByPopupMenu(); };
    arrange->onMenuCommand = [this](TToolbarActionButton&, std::int32_t command) {
        ArrangeByMenuCommand(command);
    };
    arrangeByTools_.AddSeparator();
    TToolbarActionButton* view =
        arrangeByTools_.GetButton(arrangeByTools_.AddButton(kChangeViewCaption));
    view->hint = kChangeViewHint;
    view->showHint = true;
    view->SetDropDownMenu(&layoutMenu_);
    view->onClick = [this](TToolbarActionButton&) { LayoutPopupMenu(); };
    view->onMenuCommand = [this](TToolbarActionButton&, std::int32_t command) {
        LayoutMenuCommand(command);
    };

    CreatePreviewTools();
    // Both toolbars are see-through: the header of their box shows under their buttons.
    arrangeByTools_.onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        PaintHeaderUnder(canvas, resultBoxColors_, resultBox_.Bounds().Width(), arrangeToolsRect_);
    };
    previewTools_.onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        PaintHeaderUnder(canvas, previewPaneColors_, previewPane_.Bounds().Width(),
                         previewToolsRect_);
    };

    // Branding colours of the five group boxes and the band. A box whose header or frame colour
    // the brand names is not themed: the brand's colours win over the palette.
    TGroupBoxColors boxColors;
    std::uint32_t value = 0;
    if (App::ReadBrandingColor("GroupBoxHeaderColor1", value)) {
        boxColors.headerColor1 = static_cast<gui::TColor>(value);
        boxColors.useTheming = false;
    }
    if (App::ReadBrandingColor("GroupBoxHeaderColor2", value)) {
        boxColors.headerColor2 = static_cast<gui::TColor>(value);
        boxColors.useTheming = false;
    }
    if (App::ReadBrandingColor("GroupBoxBorderColor", value)) {
        hasBorderColor_ = true;
        borderColor_ = static_cast<gui::TColor>(value);
        boxColors.frameColor = borderColor_;
        boxColors.useFrameColor = true;
        boxColors.useTheming = false;
    }
    resultBoxColors_ = boxColors;
    previewPaneColors_ = boxColors;
    searchGroupBox_.colors = boxColors;
    findGroupBox_.colors = boxColors;
    moreResultsGroupBox_.colors = boxColors;
    std::uint32_t task1 = 0;
    std::uint32_t task2 = 0;
    if (App::ReadBrandingColor("GroupBoxTaskColor1", task1) &&
        App::ReadBrandingColor("GroupBoxTaskColor2", task2)) {
        hasTaskColors_ = true;
        taskColor1_ = static_cast<gui::TColor>(task1);
        taskColor2_ = static_cast<gui::TColor>(task2);
    }
    UpdateActionStripColors();

    resultFrm_.TableRenderer().onHotTrackShowHintOverGraphicalRenderer =
        [this](toolkit::TZemCustomViewTableRenderer& renderer, std::int32_t index,
               toolkit::TZemTableCell*, bool& show) {
            // A result shows its tip; a group header none.
            toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
            if (index < 0 || index >= list.GetCount() || list.IsGroup(index)) {
                show = false;
                return;
            }
            show = true;
            std::string definition;
            static_cast<TViewItem*>(list.GetItem(index))->GetTableDefinition(definition);
            if (renderer.TipTableDefinition() != definition) {
                renderer.SetTipTableDefinition(definition);
            }
        };
    resultFrm_.TableRenderer().onEmptyTextLinkTextClick =
        [this](toolkit::TZemCustomViewTableRenderer&) { ShowCategoryOptions(); };
    resultFrm_.onGroupMenuPopup = [this](TResultFrm&, std::vector<gui::TPopupEntry>& menu) {
        ResultFrmPopupMenuPopup(menu);
    };
    resultFrm_.onGroupMenuCommand = [this](TResultFrm&, std::int32_t command) {
        if (command == kOpenFolderMenuCommand) {
            OpenSelectionFolder();
        }
    };
    auto* notifier = new Zem::TNotifier(this);
    presentationNotifier_ = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->Register(kNotifyShowPreviewPane,
                       Zem::MakeNotifyHandler<&TBaseResultSearchFrm::PreviewPaneSwitched>(this),
                       nullptr);
    colorsListener_ =
        std::make_unique<gui::TSystemColorsListener>([this] { SystemColorsChanged(); });
}

// The preview toolbar: right-aligned, the highlight toggle first (the keyword buttons follow it).
void TBaseResultSearchFrm::CreatePreviewTools() {
    previewTools_.imageList = &highlightImages_;
    previewTools_.imageWidth = highlightImages_.Width();
    previewTools_.imageHeight = highlightImages_.Height();
    previewTools_.SetRightAligned(true);
    previewTools_.SetBaseColor(GradientColor());
    previewTools_.SetBounds(0, kToolbarTop, previewTools_.Width(), kToolbarHeight);
    TToolbarActionButton* highlight =
        previewTools_.GetButton(previewTools_.AddButton(kHighlightCaption));
    highlight->SetKind(TToolbarButtonKind::tbkToggle);
    highlight->hint = kHighlightHint;
    highlight->showHint = true;
    highlight->onClick = [this](TToolbarActionButton&) { HighlightToggleClick(); };
}

void TBaseResultSearchFrm::PreviewPaneSwitched(std::int32_t, vcl::TObject*,
                                               const Zem::TNotifyArgs& args) {
    auto* value = args.empty() ? nullptr : dynamic_cast<Zem::TBooleanWrapper*>(args[0]);
    SetPreviewVisible(value != nullptr ? value->value
                                       : UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane));
}

void TBaseResultSearchFrm::ReadLayoutSettings() {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    const bool detailed = GetDefaultLayoutType();
    layoutType_ = display.ReadInteger(SettingName("_LayoutType"), detailed ? 1 : 0) == 1
                      ? TLayoutType::ltDetailed
                      : TLayoutType::ltStandard;
    grouped_ = display.ReadBoolean(SettingName("_GroupedState"), GetDefaultGrouped());
}

void TBaseResultSearchFrm::InitializeLayout() {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    if (UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane)) {
        previewVisible_ = true;
        const std::string name = SettingName("_SavedLayout");
        vcl::TMemoryStream stream;
        bool loaded = false;
        try {
            if (display.ReadStream(name, stream) && stream.GetSize() > 0) {
                stream.SetPosition(0);
                std::uint8_t shown = 0;
                stream.ReadBuffer(&shown, 1);
                // A layout saved while the pane was hidden does not apply while it is shown.
                if (shown == 1) {
                    container_.LoadTableFromStream(stream);
                    loaded = true;
                }
            }
        } catch (const std::exception&) {
            display.DeleteValue(name);
        }
        if (!loaded) {
            container_.SetTableDefinition(kTwoRowTable);
        }
    } else {
        SetPreviewVisible(false);
    }
    spacerHeight_ = kInnerTop + actionStrip_->Height() - kHeaderHeight;
    if (arrangeByItems_.empty()) {
        AddArrangeByItems();
    }
    const std::string word = ArrangeByWord(arrangeBy_);
    if (!word.empty()) {
        SetArrangeByCaption(word);
    }
    UpdateActionStripColors();
    HideDetails();
    ResetPreview();
    actionStrip_->Clear();
    UpdateResultCaption();
}

void TBaseResultSearchFrm::SaveLayout() {
    try {
        vcl::TMemoryStream stream;
        const std::uint8_t shown = previewVisible_ ? 1 : 0;
        stream.WriteBuffer(&shown, 1);
        container_.SaveTableToStream(stream);
        stream.SetPosition(0);
        App::GetAppConfig().DisplaySection().WriteStream(SettingName("_SavedLayout"), &stream);
    } catch (const std::exception&) {
        // The layout is only a convenience: a failure to keep it is not reported.
    }
}

void TBaseResultSearchFrm::FreePresentationFrames() {
    ForgetSelection();
    currentPreview_ = nullptr;
    previewFrames_.clear();
    currentDetails_ = nullptr;
    detailsFrames_.clear();
}

void TBaseResultSearchFrm::ForgetSelection() {
    lastSelectedItem_ = nullptr;
    if (currentDetails_ != nullptr) {
        currentDetails_->SetItem(nullptr);
    }
    if (actionStrip_) {
        actionStrip_->Clear();
    }
}

// ---- View options ----

void TBaseResultSearchFrm::SetGrouped(bool value) {
    if (value == grouped_) {
        return;
    }
    grouped_ = value;
    App::GetAppConfig().DisplaySection().WriteBoolean(SettingName("_GroupedState"), value,
                                                      GetDefaultGrouped());
    if (resultFrm_.List().GetCount() > 0) {
        ClearResults(true);
        ScheduleSearch(0, false, true);
    }
    UpdateView();
}

void TBaseResultSearchFrm::SetLayoutType(TLayoutType value) {
    if (value == layoutType_) {
        return;
    }
    layoutType_ = value;
    App::GetAppConfig().DisplaySection().WriteInteger(SettingName("_LayoutType"),
                                                      value == TLayoutType::ltDetailed ? 1 : 0,
                                                      GetDefaultLayoutType() ? 1 : 0);
    UpdateView();
}

void TBaseResultSearchFrm::AddArrangeByItem(const std::string& caption, std::int32_t code) {
    arrangeByItems_.emplace_back(caption, code);
    ArrangeByPopupMenu();
}

void TBaseResultSearchFrm::SetArrangeByCaption(const std::string& text) {
    std::string caption = kArrangeByCaptionFormat;
    caption.replace(caption.find("%s"), 2, text);
    if (TToolbarActionButton* button = arrangeByTools_.GetButton(0)) {
        button->SetCaption(caption);
    }
    PlaceToolbars();
}

const std::vector<gui::TPopupEntry>& TBaseResultSearchFrm::LayoutPopupMenu() {
    layoutMenu_[0].checked = layoutType_ == TLayoutType::ltStandard;
    layoutMenu_[1].checked = layoutType_ == TLayoutType::ltDetailed;
    return layoutMenu_;
}

const std::vector<gui::TPopupEntry>& TBaseResultSearchFrm::ArrangeByPopupMenu() {
    arrangeByMenu_.clear();
    for (const auto& [caption, code] : arrangeByItems_) {
        gui::TPopupEntry entry{caption, kCommandArrangeByBase + code};
        entry.checked = code == arrangeBy_;
        arrangeByMenu_.push_back(entry);
    }
    gui::TPopupEntry separator;
    separator.separator = true;
    arrangeByMenu_.push_back(separator);
    gui::TPopupEntry groups{kShowInGroupsCaption, kCommandShowInGroups};
    groups.checked = grouped_;
    arrangeByMenu_.push_back(groups);
    return arrangeByMenu_;
}

void TBaseResultSearchFrm::LayoutMenuCommand(std::int32_t command) {
    if (command == kCommandStandardView) {
        SetLayoutType(TLayoutType::ltStandard);
    } else if (command == kCommandDetailedView) {
        SetLayoutType(TLayoutType::ltDetailed);
    }
}

void TBaseResultSearchFrm::ArrangeByMenuCommand(std::int32_t command) {
    if (command == kCommandShowInGroups) {
        SetGrouped(!grouped_);
        return;
    }
    const std::int32_t code = command - kCommandArrangeByBase;
    for (const auto& item : arrangeByItems_) {
        if (item.second == code && code != arrangeBy_) {
            ChangeArrangeBy(code);
            const std::string word = ArrangeByWord(arrangeBy_);
            if (!word.empty()) {
                SetArrangeByCaption(word);
            }
            return;
        }
    }
}

// ---- Captions ----

std::int32_t TBaseResultSearchFrm::ResultCount() {
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    const std::size_t shown = resultFrm_.Grouped()
                                  ? list.GetIterator(toolkit::TGroupedIteratorKind::ikItems).size()
                                  : static_cast<std::size_t>(list.GetCount());
    return static_cast<std::int32_t>(shown + pendingItems_.size());
}

void TBaseResultSearchFrm::UpdateResultCaption(bool noQueryForced) {
    const bool indexingDisabled = IsIndexingDisabled();
    const bool searchEmpty = IsSearchEmpty();
    const std::int32_t count = ResultCount();
    if (searching_ && !indexingDisabled) {
        resultCaption_ = searchEmpty ? kLoadingText : kSearchingText;
    } else if (searchEmpty || indexingDisabled || noQueryForced) {
        if (count > 0) {
            GetAllItemsCaption(resultCaption_);
        } else {
            GetItemsCaption(resultCaption_);
        }
    } else {
        std::string format;
        if (count > 1) {
            GetMatchCountFormat2(format);
        } else {
            GetMatchCountFormat(format);
        }
        resultCaption_ = FormatCountIn(format, count);
    }

    std::string emptyText;
    std::string linkText;
    if (indexingDisabled) {
        GetIndexingDisabledText(emptyText);
        GetChangeSettingsText(linkText);
    } else if (searching_) {
        emptyText = searchEmpty ? kLoadingText : kSearchingText;
    } else if (searchEmpty || count != 0) {
        emptyText = kWhatToSearchText;
    } else if (UserSettings().GetBoolean(App::UserKeys::AppInitialIndexingDone)) {
        emptyText = kNothingMatchesText;
    } else {
        emptyText = kNothingYetText;
    }
    toolkit::TZemCustomViewTableRenderer& renderer = resultFrm_.TableRenderer();
    renderer.SetEmptyText(emptyText);
    renderer.SetEmptyTextLinkText(linkText);
    if (!noQueryForced) {
        PresentationChanged();
    }
}

// ---- Selection: details, preview and action strip ----

void TBaseResultSearchFrm::SelectionChanged() {
    TViewItem* item = GetSelectedItem();
    if (item == lastSelectedItem_) {
        return;
    }
    lastSelectedItem_ = item;
    // No conversion started for the result shown before may finish into the preview.
    if (environment_.DocumentConverterExists()) {
        environment_.DocumentConverter().Cancel();
    }
    if (item != nullptr) {
        if (UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane)) {
            ResetPreview();
            ShowDetails(*item);
            ShowPreview(*item);
        }
        std::shared_ptr<TViewItem> shared = SharedItem(item);
        // An item the cache does not hold is shown without being kept alive; the strip is
        // cleared with the results.
        actionStrip_->SetItem(shared ? shared
                                     : std::shared_ptr<TViewItem>(std::shared_ptr<void>(), item));
    } else {
        HideDetails();
        ResetPreview();
        actionStrip_->Clear();
        keywordButtons_.Clear();
    }
    LayoutPreviewArea();
}

void TBaseResultSearchFrm::ShowDetails(TViewItem& item) {
    const TDetailsFrameClass* cls = item.GetDetailsFrameClass();
    if (cls == nullptr) {
        HideDetails();
        return;
    }
    TCustomFileDetailsFrm* frame = nullptr;
    for (const auto& cached : detailsFrames_) {
        if (cls->IsClassOf(*cached)) {
            frame = cached.get();
            break;
        }
    }
    if (frame == nullptr) {
        detailsFrames_.push_back(cls->Create());
        frame = detailsFrames_.back().get();
        frame->SetVisible(false);
        frame->onResize = [this](TCustomFileDetailsFrm&) { LayoutPreviewArea(); };
    }
    frame->SetVisible(true);
    detailsPanelVisible_ = true;
    if (currentDetails_ != nullptr && currentDetails_ != frame) {
        currentDetails_->SetItem(nullptr);
        currentDetails_->SetVisible(false);
    }
    currentDetails_ = frame;
    frame->SetItem(&item);
    LayoutPreviewArea();
}

void TBaseResultSearchFrm::HideDetails() {
    detailsPanelVisible_ = false;
    if (currentDetails_ != nullptr) {
        currentDetails_->SetItem(nullptr);
        currentDetails_->SetVisible(false);
    }
}

void TBaseResultSearchFrm::ShowPreview(TViewItem& item) {
    RebuildKeywordButtons();
    const TPreviewFrameClass* cls = item.GetPreviewFrameClass();
    if (cls == nullptr) {
        ResetPreview();
        PlaceToolbars();
        return;
    }
    std::unique_ptr<TPreviewFrm>& cached = previewFrames_[cls];
    if (!cached) {
        cached = cls->Create(environment_, environment_.PreviewThread());
    }
    TPreviewFrm* preview = cached.get();
    if (preview != currentPreview_) {
        ResetPreview();
        currentPreview_ = preview;
        // The toolbar shows for a preview that highlights the terms; it gets the frame's colours,
        // terms and switches.
        IKeywordHighlight* highlight =
            preview->ShowsKeywordToolbar() ? preview->KeywordHighlight() : nullptr;
        if (highlight != nullptr) {
            InstallKeywordHighlight(*highlight);
        }
        previewToolsVisible_ = highlight != nullptr;
        if (IPreviewNavigation* navigation = preview->PreviewNavigation()) {
            navigation->SetNextHandler(
                [this](TPreviewFrm&, vcl::TClass itemClass) { SelectNextItem(itemClass); });
            navigation->SetPreviousHandler(
                [this](TPreviewFrm&, vcl::TClass itemClass) { SelectPreviousItem(itemClass); });
        }
    }
    preview->SetItem(SharedItem(&item));
    item.GetTitle(previewCaption_);
    previewCaptionHint_ = previewCaption_;
    item.GetIcon(previewHeaderIcon_, kHeaderIconSize, kHeaderIconSize);
    LayoutPreviewArea();
    PlaceToolbars();
}

void TBaseResultSearchFrm::ResetPreview() {
    previewToolsVisible_ = false;
    if (currentPreview_ != nullptr) {
        currentPreview_->SetItem(nullptr);
        currentPreview_ = nullptr;
    }
    PlaceToolbars();
    previewCaption_ = kPreviewCaptionText;
    previewCaptionHint_.clear();
    FrameClass().GetTabIcon(previewHeaderIcon_, kHeaderIconSize, std::string(), kHeaderIconSize);
}

void TBaseResultSearchFrm::SetPreviewVisible(bool value) {
    if (previewVisible_ == value) {
        return;
    }
    previewVisible_ = value;
    if (!value) {
        container_.SetTableDefinition(kOneRowTable);
        return;
    }
    container_.SetTableDefinition(kTwoRowTable);
    if (TViewItem* item = GetSelectedItem()) {
        ShowDetails(*item);
        ShowPreview(*item);
    } else {
        HideDetails();
        ResetPreview();
    }
}

void TBaseResultSearchFrm::SelectNextItem(vcl::TClass filter) {
    StepSelection(1, filter);
}

void TBaseResultSearchFrm::SelectPreviousItem(vcl::TClass filter) {
    StepSelection(-1, filter);
}

void TBaseResultSearchFrm::StepSelection(std::int32_t step, vcl::TClass filter) {
    const std::vector<std::int32_t> selected = resultFrm_.SelectedIndexes();
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    const std::int32_t count = list.GetCount();
    if (selected.size() != 1 || count == 0) {
        return;
    }
    const std::int32_t from = selected[0];
    std::int32_t index = from;
    for (std::int32_t tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (filter == nullptr ||
            (!list.IsGroup(index) && list.GetItem(index)->InheritsFrom(filter))) {
            break;
        }
    }
    if (index == from) {
        return;
    }
    toolkit::TCustomView& view = resultFrm_.CustomView();
    view.SelectItem(index, true);
    view.SelectItem(from, false);
    view.FocusItem(index);
    view.ScrollIntoView(index);
    SelectionChanged();
}

// ---- Layout ----

void TBaseResultSearchFrm::SetClientSize(std::int32_t width, std::int32_t height) {
    const std::int32_t left = searchColumnShown_ ? kSearchColumnWidth + kSpacerBevelWidth : 0;
    containerRect_ = gui::TRect{left, 0, std::max(left, width), std::max(0, height)};
    container_.SetClientSize(containerRect_.Width(), containerRect_.Height());
    const gui::TRect list = ResultListRect();
    resultFrm_.CustomView().SetBounds(list.left, list.top, list.Width(), list.Height());
    LayoutPreviewArea();
    PlaceToolbars();
}

void TBaseResultSearchFrm::LayoutResultBox(const gui::TRect& bounds) {
    const std::int32_t innerWidth = bounds.Width() - 2 * kInnerMargin;
    spacerHeight_ = kInnerTop + actionStrip_->Height() - kHeaderHeight;
    actionStrip_->SetBounds(5, kInnerTop - 2, std::max(0, innerWidth - 5), actionStrip_->Height());
    PlaceToolbars();
}

gui::TRect TBaseResultSearchFrm::ResultListRect() const {
    const gui::TRect box = ResultBoxRect();
    return gui::TRect{
        box.left + kInnerMargin, std::min(box.bottom, box.top + kInnerTop + spacerHeight_),
        std::max(box.left, box.right - kInnerMargin), std::max(box.top, box.bottom - kInnerMargin)};
}

gui::TRect TBaseResultSearchFrm::ActionStripRect() const {
    const gui::TRect box = ResultBoxRect();
    return gui::OffsetRect(actionStrip_->BoundsRect(), box.left, box.top);
}

namespace {

// The pane's inner panel in frame coordinates.
gui::TRect InnerPanel(const gui::TRect& pane) {
    return gui::TRect{pane.left + kInnerMargin, pane.top + kInnerTop,
                      std::max(pane.left, pane.right - kInnerMargin),
                      std::max(pane.top + kInnerTop, pane.bottom - kInnerMargin)};
}

}  // namespace

gui::TRect TBaseResultSearchFrm::DetailsPanelRect() const {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    if (!detailsPanelVisible_ || currentDetails_ == nullptr) {
        return gui::TRect{inner.left, inner.top, inner.right, inner.top};
    }
    return gui::Bounds(inner.left, inner.top, inner.Width(),
                       currentDetails_->Height() + kPreviewInnerMargin);
}

gui::TRect TBaseResultSearchFrm::PreviewBevelRect() const {
    const gui::TRect details = DetailsPanelRect();
    if (details.IsEmpty()) {
        return gui::TRect{details.left, details.top, details.right, details.top};
    }
    return gui::Bounds(details.left, details.bottom, details.Width(), kBevelHeight);
}

gui::TRect TBaseResultSearchFrm::PreviewFrameRect() const {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    const gui::TRect bevel = PreviewBevelRect();
    return gui::TRect{inner.left, std::min(inner.bottom, bevel.bottom), inner.right, inner.bottom};
}

gui::TRect TBaseResultSearchFrm::PreviewCaptionRect() const {
    const gui::TRect pane = PreviewPaneRect();
    const std::int32_t right = previewToolsVisible_
                                   ? pane.left + previewToolsRect_.left - kToolbarRightGap
                                   : pane.right - kInnerMargin;
    return gui::TRect{pane.left + kCaptionLeft, pane.top, std::max(pane.left + kCaptionLeft, right),
                      pane.top + kHeaderHeight};
}

gui::TRect TBaseResultSearchFrm::ArrangeToolsRect() const {
    return Offset(arrangeToolsRect_, ResultBoxRect());
}

gui::TRect TBaseResultSearchFrm::PreviewToolsRect() const {
    if (!previewToolsVisible_ || !previewPane_.Visible()) {
        return gui::TRect{};
    }
    return Offset(previewToolsRect_, PreviewPaneRect());
}

void TBaseResultSearchFrm::LayoutPreviewArea() {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    if (currentDetails_ != nullptr && currentDetails_->Width() != inner.Width()) {
        currentDetails_->SetBounds(0, 0, inner.Width(), currentDetails_->Height());
    }
    PresentationChanged();
}

TResultSearchFrameControl& TBaseResultSearchFrm::WindowControl() {
    if (!windowControl_) {
        searchColumnShown_ = false;
        windowControl_ = std::make_unique<TResultSearchFrameControl>(*this);
        SetClientSize(windowControl_->Control().ClientWidth(),
                      windowControl_->Control().ClientHeight());
    }
    return *windowControl_;
}

void TBaseResultSearchFrm::PresentationChanged() {
    if (windowControl_) {
        windowControl_->Changed();
    }
}

void TBaseResultSearchFrm::PlaceToolbars() {
    const std::int32_t boxWidth = resultBox_.Bounds().Width();
    const std::int32_t arrangeWidth = arrangeByTools_.GetTotalWidth();
    arrangeToolsRect_ = gui::Bounds(boxWidth - kToolbarRightGap - arrangeWidth, kToolbarTop,
                                    arrangeWidth, kToolbarHeight);
    arrangeByTools_.SetBounds(arrangeToolsRect_.left, arrangeToolsRect_.top, arrangeWidth,
                              kToolbarHeight);
    const std::int32_t paneWidth = previewPane_.Bounds().Width();
    const std::int32_t previewWidth = previewTools_.GetTotalWidth();
    previewToolsRect_ = gui::Bounds(paneWidth - kToolbarRightGap - previewWidth, kToolbarTop,
                                    previewWidth, kToolbarHeight);
    previewTools_.SetBounds(previewToolsRect_.left, previewToolsRect_.top, previewWidth,
                            kToolbarHeight);
    PresentationChanged();
}

void TBaseResultSearchFrm::UpdateActionStripColors() {
    using toolkit::BlendColors;
    const gui::TColor g = GradientColor();
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    TFileDetailCommanderOperationFrm& strip = *actionStrip_;
    strip.CaptionColor = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText),
                                                   BlendColors(window, g, 50));
    strip.HoverColor = BlendColors(window, g, 75);
    strip.HoverEndColor = BlendColors(window, g, 50);
    strip.BorderColor = BlendColors(g, strip.CaptionColor, 50);
    if (TViewItem* item = GetSelectedItem()) {
        std::shared_ptr<TViewItem> shared = SharedItem(item);
        strip.SetItem(shared ? shared : std::shared_ptr<TViewItem>(std::shared_ptr<void>(), item));
    }
}

void TBaseResultSearchFrm::SystemColorsChanged() {
    const gui::TColor gradient = GradientColor();
    arrangeByTools_.SetBaseColor(gradient);
    previewTools_.SetBaseColor(gradient);
    UpdateActionStripColors();
}

void TBaseResultSearchFrm::SelectFirstResult() {
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    for (std::int32_t index = 0; index < list.GetCount(); ++index) {
        if (!list.IsGroup(index)) {
            toolkit::TCustomView& view = resultFrm_.CustomView();
            view.ClearSelection();
            view.SelectItem(index, true);
            view.FocusItem(index);
            SelectionChanged();
            return;
        }
    }
}

// ---- Painting ----

TBoxPaintColors ResolveGroupBoxColors(const TGroupBoxColors& colors) {
    const gui::TColor g = GradientColor();
    TBoxPaintColors paint{toolkit::BlendColors(toolkit::ColorToRGB(gui::clWindow), g, 40), g, g};
    if (colors.useTheming) {
        return paint;
    }
    if (colors.headerColor1 != gui::clNone) {
        paint.header1 = toolkit::ColorToRGB(colors.headerColor1);
    }
    if (colors.headerColor2 != gui::clNone) {
        paint.header2 = toolkit::ColorToRGB(colors.headerColor2);
    }
    if (colors.useFrameColor && colors.frameColor != gui::clNone) {
        paint.frame = toolkit::ColorToRGB(colors.frameColor);
    }
    return paint;
}

void TBaseResultSearchFrm::PaintResultBand(gui::TCanvas& canvas, const gui::TRect& box) {
    using toolkit::BlendColors;
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    const gui::TColor g = GradientColor();
    const gui::TColor line = hasBorderColor_ ? borderColor_ : g;
    const gui::TColor task1 = hasTaskColors_ ? taskColor1_ : g;
    const gui::TColor task2 = hasTaskColors_ ? taskColor2_ : g;
    const gui::TRect band{box.left, box.top + kHeaderHeight, box.right,
                          box.top + kHeaderHeight + actionStrip_->Height() + 2};
    toolkit::GradientFillRect(canvas, band, BlendColors(window, task1, 70),
                              toolkit::TGradientDirection::gdVertical,
                              BlendColors(task2, window, 70));
    canvas.pen.color = line;
    canvas.pen.style = gui::TPenStyle::psSolid;
    canvas.MoveTo(band.left, band.top);
    canvas.LineTo(band.right, band.top);
    canvas.MoveTo(band.left, band.bottom - 1);
    canvas.LineTo(band.right, band.bottom - 1);
}

namespace {

// A group box as the frame draws it: frame, header gradient and bold caption.
void PaintGroupBox(gui::TCanvas& canvas, const gui::TRect& box, const TBoxPaintColors& colors,
                   const std::string& caption, const gui::TIcon* icon, std::int32_t captionRight) {
    const gui::TColor g = colors.header2;
    canvas.brush.SetColor(gui::clWindow);
    canvas.FillRect(box);
    toolkit::GradientFillRect(
        canvas, gui::TRect{box.left, box.top, box.right, box.top + kHeaderHeight}, colors.header1,
        toolkit::TGradientDirection::gdVertical, colors.header2);
    canvas.pen.color = colors.frame;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.Rectangle(box);
    if (icon != nullptr && !icon->Empty()) {
        toolkit::DrawIconInRect(
            canvas, gui::Bounds(box.left + 4, box.top + 3, kHeaderIconSize, kHeaderIconSize),
            *icon);
    }
    canvas.font = gui::TFont();
    canvas.font.style = gui::fsBold;
    canvas.font.color = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText), g);
    gui::TRect text{box.left + kCaptionLeft, box.top, captionRight, box.top + kHeaderHeight};
    canvas.DrawText(text, caption,
                    gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX |
                        gui::DT_END_ELLIPSIS);
}

void PaintControl(gui::TCanvas& canvas, const gui::TRect& at,
                  const std::function<void(gui::TCanvas&)>& paint) {
    if (at.IsEmpty()) {
        return;
    }
    gui::TBitmap part(at.Width(), at.Height());
    paint(part.Canvas());
    canvas.Draw(at.left, at.top, part);
}

}  // namespace

void TBaseResultSearchFrm::PaintTo(gui::TBitmap& bitmap) {
    bitmap.SetSize(containerRect_.right, containerRect_.bottom);
    PaintFrame(bitmap.Canvas(), true);
}

void TBaseResultSearchFrm::PaintFrame(gui::TCanvas& canvas, bool withViews) {
    const std::int32_t width = containerRect_.right;
    const std::int32_t height = containerRect_.bottom;
    canvas.brush.SetColor(gui::clBtnFace);
    canvas.FillRect(gui::Bounds(0, 0, width, height));

    // The left column's boxes (their contents are the host's).
    for (const TSearchGroupBox* column :
         {&searchGroupBox_, &findGroupBox_, &moreResultsGroupBox_}) {
        if (searchColumnShown_ && column->visible && column->height > 0) {
            const gui::TRect at = gui::Bounds(0, column->top, column->width, column->height);
            PaintGroupBox(canvas, at, ResolveGroupBoxColors(column->colors), std::string(),
                          &column->headerIcon, at.right - kInnerMargin);
        }
    }
    const gui::TRect box = ResultBoxRect();
    if (resultBox_.Visible()) {
        PaintGroupBox(canvas, box, ResolveGroupBoxColors(resultBoxColors_), resultCaption_, nullptr,
                      box.left + arrangeToolsRect_.left - 4);
        PaintResultBand(canvas, box);
        PaintControl(canvas, ActionStripRect(), [this](gui::TCanvas& c) {
            actionStrip_->Paint(c,
                                gui::Bounds(0, 0, actionStrip_->Width(), actionStrip_->Height()));
        });
        PaintControl(
            canvas, gui::OffsetRect(arrangeToolsRect_, box.left, box.top), [this](gui::TCanvas& c) {
                arrangeByTools_.Paint(
                    c, gui::Bounds(0, 0, arrangeByTools_.Width(), arrangeByTools_.Height()));
            });
        gui::TBitmap list;
        if (withViews) {
            resultFrm_.CustomView().PaintTo(list);
        }
        const gui::TRect listRect = ResultListRect();
        if (!list.Empty()) {
            canvas.Draw(listRect.left, listRect.top, list);
        }
    }
    if (previewPane_.Visible()) {
        const gui::TRect pane = PreviewPaneRect();
        PaintGroupBox(canvas, pane, ResolveGroupBoxColors(previewPaneColors_), previewCaption_,
                      &previewHeaderIcon_, PreviewCaptionRect().right);
        if (previewToolsVisible_) {
            PaintControl(canvas, gui::OffsetRect(previewToolsRect_, pane.left, pane.top),
                         [this](gui::TCanvas& c) {
                             previewTools_.Paint(c, gui::Bounds(0, 0, previewTools_.Width(),
                                                                previewTools_.Height()));
                         });
        }
        const gui::TRect details = DetailsPanelRect();
        if (!details.IsEmpty() && currentDetails_ != nullptr) {
            PaintControl(canvas,
                         gui::Bounds(details.left, details.top, currentDetails_->Width(),
                                     currentDetails_->Height()),
                         [this](gui::TCanvas& c) {
                             currentDetails_->Paint(c, gui::Bounds(0, 0, currentDetails_->Width(),
                                                                   currentDetails_->Height()));
                         });
            const gui::TRect bevel = PreviewBevelRect();
            canvas.pen.color = gui::clBtnShadow;
            canvas.MoveTo(bevel.left, bevel.top + 2);
            canvas.LineTo(bevel.right, bevel.top + 2);
        }
        const gui::TRect previewRect = PreviewFrameRect();
        if (withViews && currentPreview_ != nullptr && !previewRect.IsEmpty()) {
            currentPreview_->PaintPreview(canvas, previewRect);
        }
    }
}

}  // namespace search

namespace search {

// ---- Result frame events ----

namespace {

TViewItem* SingleSelectedItem(TResultFrm& frame) {
    const std::vector<std::int32_t> selected = frame.SelectedIndexes();
    return selected.size() == 1 ? frame.ItemAt(selected[0]) : nullptr;
}

}  // namespace

bool TBaseResultSearchFrm::ResultFrmContextPopup(gui::TPoint screenPoint) {
    TViewItem* item = SingleSelectedItem(resultFrm_);
    if (item == nullptr) {
        return false;
    }
    item->ShowPopupMenu(screenPoint);
    return true;
}

bool TBaseResultSearchFrm::ResultFrmStartDrag(bool leftButtonDown) {
    TViewItem* item = leftButtonDown ? SingleSelectedItem(resultFrm_) : nullptr;
    return item != nullptr && item->StartDrag();
}

void TBaseResultSearchFrm::AddOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu) {
    if (menu.size() != 2) {
        return;
    }
    gui::TPopupEntry separator;
    separator.separator = true;
    menu.insert(menu.begin(), separator);
    menu.insert(menu.begin(), gui::TPopupEntry{texts::kMenuOpenFolder, kOpenFolderMenuCommand});
}

void TBaseResultSearchFrm::RemoveOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu) {
    if (menu.size() > 2 && menu[0].command == kOpenFolderMenuCommand) {
        menu.erase(menu.begin(), menu.begin() + 2);
    }
}

std::string TBaseResultSearchFrm::SelectionFolder() {
    const std::vector<std::int32_t> selected = resultFrm_.SelectedIndexes();
    if (selected.size() != 1) {
        return std::string();
    }
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    const std::int32_t index = selected[0];
    if (index < 0 || index >= list.GetCount()) {
        return std::string();
    }
    const std::string prefix = texts::kFolderGroupPrefix;
    if (list.IsGroup(index)) {
        const std::string& identifier =
            static_cast<TViewGroupItem*>(list.GetItem(index))->GetGroupIdentifier();
        const std::size_t at = identifier.find(prefix);
        return at == std::string::npos ? std::string() : identifier.substr(at + prefix.size());
    }
    const std::string& identifier =
        static_cast<TViewItem*>(list.GetItem(index))->GetGroupIdentifier();
    const std::size_t at = identifier.find(prefix);
    return at == std::string::npos ? identifier : identifier.substr(at + prefix.size());
}

void TBaseResultSearchFrm::OpenSelectionFolder() {
    const std::string folder = SelectionFolder();
    if (!folder.empty()) {
        // A folder that cannot be opened is not reported.
        ShellOpen(folder);
    }
}

}  // namespace search
