// The presentation of a result search frame: the result box (caption, band, action strip and
// list) and the preview pane (caption, toolbar, details and preview) laid out by a table
// container, the view options and their menus, and what a selection change shows.
#include <algorithm>
#include <exception>

#include "appconfig/Branding.h"
#include "gui/Bitmap.h"
#include "search/DocumentConverter.h"
#include "search/PreviewNavigation.h"
#include "search/ResultSearchFrame.h"
#include "search/SearchTexts.h"
#include "search/ShellOpen.h"
#include "toolkit/viewbase/Drawing.h"
#include "vcl/Stream.h"

namespace search {

namespace {

// Texts of the frame, by role.
constexpr char kLoadingText[] = "Loading...";
constexpr char kSearchingText[] = "Searching...";
// In the action band while results are listed and none is selected (the band is not left
// empty).
constexpr char kSelectResultHint[] = "Select a result to see what you can do with it.";
constexpr char kAllItemsText[] = "All items";
constexpr char kItemsText[] = "Items";
constexpr char kWhatToSearchText[] = "Type the words you are looking for in the search box.";
constexpr char kNothingMatchesText[] = "No results match your search.";
// Chosen over the text above while the AppInitialIndexingDone setting is false, so that an empty
// list is not taken for a final answer.
constexpr char kNothingYetText[] =
    "No results match your search yet. The index is still being built: more results will follow.";
constexpr char kIndexingDisabledText[] = "Indexing of this category is switched off.";
constexpr char kChangeSettingsText[] = "Click here to change the indexing settings.";
constexpr char kPreviewCaptionText[] = "Preview";
// SetArrangeByCaption replaces the %s by hand, so the placeholder has to stay in the text exactly
// as written.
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
// Shares the value 1 with kCommandStandardView. That is no clash, because the two menus have
// separate command handlers.
constexpr std::int32_t kCommandShowInGroups = 1;
// Added to an arrange-by code to form its menu command, which keeps small codes clear of
// kCommandShowInGroups: code 1 becomes 1001, not 1.
constexpr std::int32_t kCommandArrangeByBase = 1000;

// The preview pane's tables of the container.
constexpr char kTwoRowTable[] =
    "<table cellspacing=10><col width=*><tr minheight=100 height=2*><td>ResultGroupBox<tr "
    "minheight=25 "
    "height=1*><td>PreviewWebFrm</table>";
// Has no cell for the preview pane; it is the definition set when the pane is switched off.
constexpr char kOneRowTable[] =
    "<table cellspacing=10><col width=*><tr minheight=100 height=*><td>ResultGroupBox</table>";

// Geometry of the frame and of its two group boxes (box coordinates).
constexpr std::int32_t kSearchColumnWidth = 201;
constexpr std::int32_t kSpacerBevelWidth = 10;
constexpr std::int32_t kHeaderHeight = 22;
constexpr std::int32_t kInnerMargin = 2;
// 22 + 2 = 24: the top of a box's content, measured from the top of the box.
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

// Read afresh on each call, so code that paints with it follows a change of the system colours
// without being told.
gui::TColor GradientColor() {
    return toolkit::ColorToRGB(gui::clGradientActiveCaption);
}

// The pictures of a toolbar from an icon list.
class TIconListImages : public TToolbarImageList {
public:
    explicit TIconListImages(const toolkit::TIconList& list) : m_list(list) {}
    std::int32_t Count() const override { return m_list.Count(); }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override {
        // An index out of range or an empty icon draws nothing, so a button without a picture
        // needs no special case.
        if (index >= 0 && index < m_list.Count() && !m_list.Icon(index).Empty()) {
            canvas.Draw(x, y, m_list.Icon(index));
        }
    }

private:
    // Refers to a list it does not own, which has to outlive this adapter. CreatePresentation
    // passes it the frame's own m_iconsImageList.
    const toolkit::TIconList& m_list;
};

// What a see-through toolbar at `at` (box coordinates) shows of its box's header gradient.
void PaintHeaderUnder(gui::TCanvas& canvas, const TGroupBoxColors& colors, std::int32_t boxWidth,
                      const gui::TRect& at) {
    // The whole header is drawn shifted so that the toolbar's slice of it falls at the canvas
    // origin. For a toolbar at left 400, top 2 in a box 600 wide, the gradient spans (-400, -2) to
    // (200, 20), and the colours meet those of the header around it without a seam.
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
    m_environment.ShowOptionsDialog(page);
}

void TBaseResultSearchFrm::GetStatusText(std::string& text) {
    const std::int32_t count = ResultCount();
    // Two or more results take the plural, one the singular, and none gives an empty text instead
    // of a zero.
    text = count > 0 ? FormatCountIn(count > 1 ? kItemsCountPluralFormat : kItemsCountFormat, count)
                     : std::string();
}

// ---- Creation and the frame's lifecycle ----

std::string TBaseResultSearchFrm::SettingName(const char* suffix) const {
    // The class name in front gives each frame class its own set of stored values, for example the
    // class name followed by "_LayoutType".
    return FrameClass().ClassName() + suffix;
}

// Builds the strip, the two toolbars, the menus and the event handlers that tie them to this
// frame. The strip has to come first: the result box's onBounds handler goes through
// LayoutResultBox, which uses m_actionStrip without a check.
void TBaseResultSearchFrm::CreatePresentation() {
    m_actionStrip = std::make_unique<TFileDetailCommanderOperationFrm>(m_environment);
    m_actionStrip->onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        // The band of the result box shows through the strip.
        const gui::TRect strip = ActionStripRect();
        const gui::TRect box = ResultBoxRect();
        // The box is expressed in the strip's coordinates. LayoutResultBox puts the strip at (5,
        // 22) in the box, so the box starts at (-5, -22) here and the strip shows exactly the
        // piece of band it covers.
        PaintResultBand(canvas, gui::OffsetRect(gui::Bounds(0, 0, box.Width(), box.Height()),
                                                box.left - strip.left, box.top - strip.top));
    };
    m_resultBox.onBounds = [this](const gui::TRect& bounds) { LayoutResultBox(bounds); };
    m_previewPane.onBounds = [this](const gui::TRect&) {
        LayoutPreviewArea();
        PlaceToolbars();
    };
    m_container.InsertControl(m_resultBox);
    m_container.InsertControl(m_previewPane);
    m_container.SetTableDefinition(kTwoRowTable);
    // LayoutPopupMenu sets the check marks by position, so the standard view has to stay first and
    // the detailed view second.
    m_layoutMenu = {gui::TPopupEntry{kStandardViewCaption, kCommandStandardView},
                    gui::TPopupEntry{kDetailedViewCaption, kCommandDetailedView}};
    ArrangeByPopupMenu();

    const gui::TColor gradient = GradientColor();
    m_iconImages = std::make_unique<TIconListImages>(m_iconsImageList);
    m_arrangeByTools.imageList = m_iconImages.get();
    m_arrangeByTools.imageWidth = m_iconsImageList.Width();
    m_arrangeByTools.imageHeight = m_iconsImageList.Height();
    m_arrangeByTools.SetRightAligned(true);
    m_arrangeByTools.SetBaseColor(gradient);
    m_arrangeByTools.SetBounds(0, kToolbarTop, m_arrangeByTools.Width(), kToolbarHeight);
    // This has to be the first button added, since SetArrangeByCaption finds it as button 0. It
    // starts without a caption and gets one when the arrangement's word is known.
    TToolbarActionButton* arrange =
        m_arrangeByTools.GetButton(m_arrangeByTools.AddButton(std::string()));
    arrange->hint = kArrangeByHint;
    arrange->showHint = true;
    // The button keeps a pointer to the member vector. ArrangeByPopupMenu therefore refills that
    // same vector, and a click brings its entries and check marks up to date.
    arrange->SetDropDownMenu(&m_arrangeByMenu);
    arrange->onClick = [this](TToolbarActionButton&) { ArrangeByPopupMenu(); };
    arrange->onMenuCommand = [this](TToolbarActionButton&, std::int32_t command) {
        ArrangeByMenuCommand(command);
    };
    m_arrangeByTools.AddSeparator();
    TToolbarActionButton* view =
        m_arrangeByTools.GetButton(m_arrangeByTools.AddButton(kChangeViewCaption));
    view->hint = kChangeViewHint;
    view->showHint = true;
    view->SetDropDownMenu(&m_layoutMenu);
    view->onClick = [this](TToolbarActionButton&) { LayoutPopupMenu(); };
    view->onMenuCommand = [this](TToolbarActionButton&, std::int32_t command) {
        LayoutMenuCommand(command);
    };

    CreatePreviewTools();
    // Both toolbars are see-through: the header of their box shows under their buttons.
    m_arrangeByTools.onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        PaintHeaderUnder(canvas, m_resultBoxColors, m_resultBox.Bounds().Width(),
                         m_arrangeToolsRect);
    };
    m_previewTools.onPaintBackground = [this](gui::TCanvas& canvas, const gui::TRect&) {
        PaintHeaderUnder(canvas, m_previewPaneColors, m_previewPane.Bounds().Width(),
                         m_previewToolsRect);
    };

    // Branding colours of the five group boxes and the band. A box whose header or frame colour
    // the brand names is not themed: the brand's colours win over the palette.
    TGroupBoxColors boxColors;
    // Receives the colour read by the calls below; it is used only after a call has returned true.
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
        // The border colour is also kept apart from the box colours, because PaintResultBand draws
        // the band's edge lines with it.
        m_hasBorderColor = true;
        m_borderColor = static_cast<gui::TColor>(value);
        boxColors.frameColor = m_borderColor;
        boxColors.useFrameColor = true;
        boxColors.useTheming = false;
    }
    m_resultBoxColors = boxColors;
    m_previewPaneColors = boxColors;
    m_searchGroupBox.colors = boxColors;
    m_findGroupBox.colors = boxColors;
    m_moreResultsGroupBox.colors = boxColors;
    std::uint32_t task1 = 0;
    std::uint32_t task2 = 0;
    // The band needs both colours. If the brand gives just one, m_hasTaskColors is not set here
    // and the band is not painted with half a pair.
    if (App::ReadBrandingColor("GroupBoxTaskColor1", task1) &&
        App::ReadBrandingColor("GroupBoxTaskColor2", task2)) {
        m_hasTaskColors = true;
        m_taskColor1 = static_cast<gui::TColor>(task1);
        m_taskColor2 = static_cast<gui::TColor>(task2);
    }
    UpdateActionStripColors();

    m_resultFrm.TableRenderer().onHotTrackShowHintOverGraphicalRenderer =
        [this](toolkit::TZemCustomViewTableRenderer& renderer, std::int32_t index,
               toolkit::TZemTableCell*, bool& show) {
            // A result shows its tip; a group header none.
            toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
            // The index is checked before the row is read, and group headers are ruled out before
            // the cast to TViewItem below, which is valid for result rows only.
            if (index < 0 || index >= list.GetCount() || list.IsGroup(index)) {
                show = false;
                return;
            }
            show = true;
            std::string definition;
            static_cast<TViewItem*>(list.GetItem(index))->GetTableDefinition(definition);
            // The definition is handed over only when it differs, so moving within one result does
            // not set the same tip again.
            if (renderer.TipTableDefinition() != definition) {
                renderer.SetTipTableDefinition(definition);
            }
        };
    // UpdateResultCaption sets a link text only while indexing is disabled, so this click leads to
    // the options where it can be switched on.
    m_resultFrm.TableRenderer().onEmptyTextLinkTextClick =
        [this](toolkit::TZemCustomViewTableRenderer&) { ShowCategoryOptions(); };
    m_resultFrm.onGroupMenuPopup = [this](TResultFrm&, std::vector<gui::TPopupEntry>& menu) {
        ResultFrmPopupMenuPopup(menu);
    };
    m_resultFrm.onGroupMenuCommand = [this](TResultFrm&, std::int32_t command) {
        if (command == kOpenFolderMenuCommand) {
            OpenSelectionFolder();
        }
    };
    auto* notifier = new Zem::TNotifier(this);
    // The smart pointer takes the notifier over at once; the raw pointer is used just for the
    // registration that follows.
    m_presentationNotifier = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->Register(kNotifyShowPreviewPane,
                       Zem::MakeNotifyHandler<&TBaseResultSearchFrm::PreviewPaneSwitched>(this),
                       nullptr);
    // Colours computed in advance and stored in the toolbars and the strip have to be worked out
    // again when the system colours change.
    m_colorsListener =
        std::make_unique<gui::TSystemColorsListener>([this] { SystemColorsChanged(); });
}

// The preview toolbar: right-aligned, the highlight toggle first (the keyword buttons follow it).
void TBaseResultSearchFrm::CreatePreviewTools() {
    // The toolbar refers to the frame's own image list, so that list has to live as long as the
    // toolbar uses it.
    m_previewTools.imageList = &m_highlightImages;
    m_previewTools.imageWidth = m_highlightImages.Width();
    m_previewTools.imageHeight = m_highlightImages.Height();
    m_previewTools.SetRightAligned(true);
    m_previewTools.SetBaseColor(GradientColor());
    m_previewTools.SetBounds(0, kToolbarTop, m_previewTools.Width(), kToolbarHeight);
    TToolbarActionButton* highlight =
        m_previewTools.GetButton(m_previewTools.AddButton(kHighlightCaption));
    // As a toggle the button holds a state between clicks; HighlightToggleClick acts on the click.
    highlight->SetKind(TToolbarButtonKind::tbkToggle);
    highlight->hint = kHighlightHint;
    highlight->showHint = true;
    highlight->onClick = [this](TToolbarActionButton&) { HighlightToggleClick(); };
}

void TBaseResultSearchFrm::PreviewPaneSwitched(std::int32_t, vcl::TObject*,
                                               const Zem::TNotifyArgs& args) {
    // The new state normally comes with the notification. If there is no argument, or it is not a
    // boolean wrapper, the cast gives null and the stored user setting decides instead.
    auto* value = args.empty() ? nullptr : dynamic_cast<Zem::TBooleanWrapper*>(args[0]);
    SetPreviewVisible(value != nullptr ? value->value
                                       : UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane));
}

void TBaseResultSearchFrm::ReadLayoutSettings() {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    const bool detailed = GetDefaultLayoutType();
    // 1 means detailed and any other number is read as standard, so a stored 7 does no harm. The
    // category's own default applies when nothing is stored.
    m_layoutType = display.ReadInteger(SettingName("_LayoutType"), detailed ? 1 : 0) == 1
                       ? TLayoutType::ltDetailed
                       : TLayoutType::ltStandard;
    m_grouped = display.ReadBoolean(SettingName("_GroupedState"), GetDefaultGrouped());
}

// Brings the frame to its starting state: pane shown or hidden, stored table restored, arrange-by
// caption set, and no details, preview or strip item.
void TBaseResultSearchFrm::InitializeLayout() {
    App::TAppConfigDisplayConfigSection& display = App::GetAppConfig().DisplaySection();
    if (UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane)) {
        // The flag is set directly, not through SetPreviewVisible, because the table is chosen
        // below and there is no need to apply the default one first.
        m_previewVisible = true;
        const std::string name = SettingName("_SavedLayout");
        vcl::TMemoryStream stream;
        bool loaded = false;
        try {
            if (display.ReadStream(name, stream) && stream.GetSize() > 0) {
                stream.SetPosition(0);
                std::uint8_t shown = 0;
                // The first byte is the flag that SaveLayout writes; the table's own data follows
                // it, so it has to be read off before LoadTableFromStream.
                stream.ReadBuffer(&shown, 1);
                // A layout saved while the pane was hidden does not apply while it is shown.
                if (shown == 1) {
                    m_container.LoadTableFromStream(stream);
                    loaded = true;
                }
            }
        } catch (const std::exception&) {
            // A stored layout that cannot be read is deleted, so the next start does not fail on
            // it again. As loaded is still false, the default table then replaces whatever was
            // read in part.
            display.DeleteValue(name);
        }
        if (!loaded) {
            m_container.SetTableDefinition(kTwoRowTable);
        }
    } else {
        SetPreviewVisible(false);
    }
    // 24 + strip height - 22, that is the strip height plus 2: a strip 30 high gives a spacer of
    // 32. LayoutResultBox uses the same formula, and the two have to agree.
    m_spacerHeight = kInnerTop + m_actionStrip->Height() - kHeaderHeight;
    // The items are added once; a second initialization would otherwise double the entries of the
    // menu.
    if (m_arrangeByItems.empty()) {
        AddArrangeByItems();
    }
    const std::string word = ArrangeByWord(m_arrangeBy);
    if (!word.empty()) {
        SetArrangeByCaption(word);
    }
    UpdateActionStripColors();
    HideDetails();
    ResetPreview();
    m_actionStrip->Clear();
    UpdateResultCaption();
}

// Writes one byte, 1 if the preview pane is shown and 0 if not, followed by the container's table.
// InitializeLayout reads the same order, so a change here has to be made there too.
void TBaseResultSearchFrm::SaveLayout() {
    try {
        vcl::TMemoryStream stream;
        const std::uint8_t shown = m_previewVisible ? 1 : 0;
        stream.WriteBuffer(&shown, 1);
        m_container.SaveTableToStream(stream);
        // Writing has left the position at the end, so the stream is rewound before it is handed
        // to the settings.
        stream.SetPosition(0);
        App::GetAppConfig().DisplaySection().WriteStream(SettingName("_SavedLayout"), &stream);
    } catch (const std::exception&) {
        // The layout is only a convenience: a failure to keep it is not reported.
    }
}

void TBaseResultSearchFrm::FreePresentationFrames() {
    // The details and the strip let go of their item while the frames still exist. After that each
    // raw pointer is cleared before the container that owns its frame, so neither is left
    // dangling.
    ForgetSelection();
    m_currentPreview = nullptr;
    m_previewFrames.clear();
    m_currentDetails = nullptr;
    m_detailsFrames.clear();
}

void TBaseResultSearchFrm::ForgetSelection() {
    // With this cleared, SelectionChanged treats the next selected item as new, even if it lies at
    // the same address as the one before.
    m_lastSelectedItem = nullptr;
    if (m_currentDetails != nullptr) {
        m_currentDetails->SetItem(nullptr);
    }
    // The strip exists only once CreatePresentation has run; this method can also be called
    // without it.
    if (m_actionStrip) {
        m_actionStrip->Clear();
    }
}

// ---- View options ----

void TBaseResultSearchFrm::SetGrouped(bool value) {
    if (value == m_grouped) {
        return;
    }
    m_grouped = value;
    App::GetAppConfig().DisplaySection().WriteBoolean(SettingName("_GroupedState"), value,
                                                      GetDefaultGrouped());
    // Rows already listed were built for the other grouping, so they are cleared and a search is
    // scheduled to fill the list again. An empty list needs only the view update.
    if (m_resultFrm.List().GetCount() > 0) {
        ClearResults(true);
        ScheduleSearch(0, false, true);
    }
    UpdateView();
}

void TBaseResultSearchFrm::SetLayoutType(TLayoutType value) {
    if (value == m_layoutType) {
        return;
    }
    // The layout type changes how rows look and not which rows there are, so unlike SetGrouped
    // this starts no search.
    m_layoutType = value;
    App::GetAppConfig().DisplaySection().WriteInteger(SettingName("_LayoutType"),
                                                      value == TLayoutType::ltDetailed ? 1 : 0,
                                                      GetDefaultLayoutType() ? 1 : 0);
    UpdateView();
}

void TBaseResultSearchFrm::AddArrangeByItem(const std::string& caption, std::int32_t code) {
    m_arrangeByItems.emplace_back(caption, code);
    // Rebuilding after each addition keeps the menu complete, whichever item turns out to be the
    // last.
    ArrangeByPopupMenu();
}

// Turns a word such as "Date" into "Arrange by: Date". The button's width changes with its
// caption, so the toolbars are placed again to keep the right edge where it was.
void TBaseResultSearchFrm::SetArrangeByCaption(const std::string& text) {
    std::string caption = kArrangeByCaptionFormat;
    caption.replace(caption.find("%s"), 2, text);
    if (TToolbarActionButton* button = m_arrangeByTools.GetButton(0)) {
        button->SetCaption(caption);
    }
    PlaceToolbars();
}

const std::vector<gui::TPopupEntry>& TBaseResultSearchFrm::LayoutPopupMenu() {
    // The marks are refreshed on demand from m_layoutType, so SetLayoutType does not have to touch
    // the menu.
    m_layoutMenu[0].checked = m_layoutType == TLayoutType::ltStandard;
    m_layoutMenu[1].checked = m_layoutType == TLayoutType::ltDetailed;
    return m_layoutMenu;
}

const std::vector<gui::TPopupEntry>& TBaseResultSearchFrm::ArrangeByPopupMenu() {
    // The vector is cleared and refilled, not replaced, because the arrange button points to it.
    // The result is one entry per arrangement, a separator, and the grouping switch.
    m_arrangeByMenu.clear();
    for (const auto& [caption, code] : m_arrangeByItems) {
        // An arrangement with code 3 gets command 1003; ArrangeByMenuCommand subtracts the base
        // again.
        gui::TPopupEntry entry{caption, kCommandArrangeByBase + code};
        entry.checked = code == m_arrangeBy;
        m_arrangeByMenu.push_back(entry);
    }
    gui::TPopupEntry separator;
    separator.separator = true;
    m_arrangeByMenu.push_back(separator);
    gui::TPopupEntry groups{kShowInGroupsCaption, kCommandShowInGroups};
    groups.checked = m_grouped;
    m_arrangeByMenu.push_back(groups);
    return m_arrangeByMenu;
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
        SetGrouped(!m_grouped);
        return;
    }
    // Command 1003 gives code 3. A command that matches no listed item falls through the loop
    // without effect.
    const std::int32_t code = command - kCommandArrangeByBase;
    for (const auto& item : m_arrangeByItems) {
        // Picking the arrangement already in use does nothing, which saves a needless change.
        if (item.second == code && code != m_arrangeBy) {
            ChangeArrangeBy(code);
            // The word is taken from m_arrangeBy after the change, so the caption shows the
            // arrangement in force and not merely the one asked for.
            const std::string word = ArrangeByWord(m_arrangeBy);
            if (!word.empty()) {
                SetArrangeByCaption(word);
            }
            return;
        }
    }
}

// ---- Captions ----

std::int32_t TBaseResultSearchFrm::ResultCount() {
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    // A grouped list also holds header rows, so there only the items are counted. With 2 headers,
    // 5 items and 3 results still pending, the count is 8; GetCount would have led to 10.
    const std::size_t shown = m_resultFrm.Grouped()
                                  ? list.GetIterator(toolkit::TGroupedIteratorKind::ikItems).size()
                                  : static_cast<std::size_t>(list.GetCount());
    return static_cast<std::int32_t>(shown + m_pending.Size());
}

// Sets two independent texts: the caption of the result box and the message for an empty list.
// noQueryForced makes the caption read as if no query were present and leaves out the closing
// PresentationChanged, so such a caller sees to the repaint itself.
void TBaseResultSearchFrm::UpdateResultCaption(bool noQueryForced) {
    const bool indexingDisabled = IsIndexingDisabled();
    const bool searchEmpty = IsSearchEmpty();
    const std::int32_t count = ResultCount();
    // Disabled indexing outranks a running search: the caption then names the items instead of
    // announcing a search.
    if (m_searching && !indexingDisabled) {
        m_resultCaption = searchEmpty ? kLoadingText : kSearchingText;
    } else if (searchEmpty || indexingDisabled || noQueryForced) {
        if (count > 0) {
            GetAllItemsCaption(m_resultCaption);
        } else {
            GetItemsCaption(m_resultCaption);
        }
    } else {
        // One result takes the singular, every other count the plural.
        std::string format;
        // Zero takes the plural form as well, as in "0 items".
        if (count != 1) {
            GetMatchCountFormat2(format);
        } else {
            GetMatchCountFormat(format);
        }
        m_resultCaption = FormatCountIn(format, count);
    }

    // The link text stays empty in every case but disabled indexing. Both texts are handed over
    // each time, so a link from an earlier state disappears.
    std::string emptyText;
    std::string linkText;
    if (indexingDisabled) {
        GetIndexingDisabledText(emptyText);
        GetChangeSettingsText(linkText);
    } else if (m_searching) {
        emptyText = searchEmpty ? kLoadingText : kSearchingText;
    } else if (searchEmpty || count != 0) {
        emptyText = kWhatToSearchText;
    } else if (UserSettings().GetBoolean(App::UserKeys::AppInitialIndexingDone)) {
        emptyText = kNothingMatchesText;
    } else {
        emptyText = kNothingYetText;
    }
    toolkit::TZemCustomViewTableRenderer& renderer = m_resultFrm.TableRenderer();
    renderer.SetEmptyText(emptyText);
    renderer.SetEmptyTextLinkText(linkText);
    if (!noQueryForced) {
        PresentationChanged();
    }
}

// ---- Selection: details, preview and action strip ----

void TBaseResultSearchFrm::SelectionChanged() {
    TViewItem* item = GetSelectedItem();
    // The same item again is ignored, so the frame's own code can call this after moving the
    // selection, and an event for the same move costs nothing more.
    if (item == m_lastSelectedItem) {
        return;
    }
    m_lastSelectedItem = item;
    // No conversion started for the result shown before may finish into the preview.
    if (m_environment.DocumentConverterExists()) {
        m_environment.DocumentConverter().Cancel();
    }
    if (item != nullptr) {
        // With the pane switched off, no details or preview are built; the strip below is still
        // filled. SetPreviewVisible makes up for this when the pane is shown.
        if (UserSettings().GetBoolean(App::UserKeys::ShowPreviewPane)) {
            // The reset leaves no current preview, so ShowPreview attaches the preview anew, with
            // its highlighting and navigation, even if the next item uses the same kind.
            ResetPreview();
            ShowDetails(*item);
            ShowPreview(*item);
        }
        // For an item without a shared owner, the pointer below is built with the aliasing
        // constructor over an empty owner: get() returns the item, but nothing is counted and
        // nothing deletes it.
        std::shared_ptr<TViewItem> shared = SharedItem(item);
        // An item the cache does not hold is shown without being kept alive; the strip is
        // cleared with the results.
        m_actionStrip->SetItem(shared ? shared
                                      : std::shared_ptr<TViewItem>(std::shared_ptr<void>(), item));
    } else {
        HideDetails();
        ResetPreview();
        m_actionStrip->Clear();
        m_keywordButtons.Clear();
    }
    LayoutPreviewArea();
}

// Details frames are kept and reused by class. The first item of a class creates its frame; later
// ones only get a new item set, which keeps moving through the results cheap.
void TBaseResultSearchFrm::ShowDetails(TViewItem& item) {
    const TDetailsFrameClass* cls = item.GetDetailsFrameClass();
    if (cls == nullptr) {
        HideDetails();
        return;
    }
    TCustomFileDetailsFrm* frame = nullptr;
    for (const auto& cached : m_detailsFrames) {
        if (cls->IsClassOf(*cached)) {
            frame = cached.get();
            break;
        }
    }
    if (frame == nullptr) {
        m_detailsFrames.push_back(cls->Create());
        frame = m_detailsFrames.back().get();
        // A new frame stays hidden until it is known to be the one to show, and its resize handler
        // is in place before it receives an item.
        frame->SetVisible(false);
        frame->onResize = [this](TCustomFileDetailsFrm&) { LayoutPreviewArea(); };
    }
    frame->SetVisible(true);
    m_detailsPanelVisible = true;
    if (m_currentDetails != nullptr && m_currentDetails != frame) {
        // The frame being replaced stays in the cache, so it has to let go of its item, which may
        // be freed while the frame is out of use.
        m_currentDetails->SetItem(nullptr);
        m_currentDetails->SetVisible(false);
    }
    // Set before SetItem, because filling the frame can change its height; the layout run by
    // onResize then measures this frame and not the former one.
    m_currentDetails = frame;
    frame->SetItem(&item);
    LayoutPreviewArea();
}

void TBaseResultSearchFrm::HideDetails() {
    // The flag alone collapses the panel in DetailsPanelRect. m_currentDetails keeps its pointer
    // for later use, but without an item.
    m_detailsPanelVisible = false;
    if (m_currentDetails != nullptr) {
        m_currentDetails->SetItem(nullptr);
        m_currentDetails->SetVisible(false);
    }
}

void TBaseResultSearchFrm::ShowPreview(TViewItem& item) {
    // Done before anything is placed, because the keyword buttons add to the width PlaceToolbars
    // works with.
    RebuildKeywordButtons();
    const TPreviewFrameClass* cls = item.GetPreviewFrameClass();
    if (cls == nullptr) {
        ResetPreview();
        PlaceToolbars();
        return;
    }
    // The lookup adds an empty slot for a class not met before, and the reference lets the new
    // frame be stored straight into it. One preview per class is kept until
    // FreePresentationFrames.
    std::unique_ptr<TPreviewFrm>& cached = m_previewFrames[cls];
    if (!cached) {
        cached = cls->Create(m_environment, m_environment.PreviewThread());
    }
    TPreviewFrm* preview = cached.get();
    if (preview != m_currentPreview) {
        // Has to come before the lines below: the reset clears m_currentPreview and
        // m_previewToolsVisible, which are then set for the new preview.
        ResetPreview();
        m_currentPreview = preview;
        // The toolbar shows for a preview that highlights the terms; it gets the frame's colours,
        // terms and switches.
        IKeywordHighlight* highlight =
            preview->ShowsKeywordToolbar() ? preview->KeywordHighlight() : nullptr;
        if (highlight != nullptr) {
            InstallKeywordHighlight(*highlight);
        }
        // A preview gets the toolbar only if it both asks for it and offers keyword highlighting.
        m_previewToolsVisible = highlight != nullptr;
        if (IPreviewNavigation* navigation = preview->PreviewNavigation()) {
            // A preview that can navigate asks for the next or previous item of a class; the frame
            // answers by moving the selection in the result list.
            navigation->SetNextHandler(
                [this](TPreviewFrm&, vcl::TClass itemClass) { SelectNextItem(itemClass); });
            navigation->SetPreviousHandler(
                [this](TPreviewFrm&, vcl::TClass itemClass) { SelectPreviousItem(itemClass); });
        }
    }
    preview->SetItem(SharedItem(&item));
    // Caption, hint and icon are set after the branch above because ResetPreview puts the default
    // ones in their place.
    item.GetTitle(m_previewCaption);
    m_previewCaptionHint = m_previewCaption;
    item.GetIcon(m_previewHeaderIcon, kHeaderIconSize, kHeaderIconSize);
    LayoutPreviewArea();
    PlaceToolbars();
}

void TBaseResultSearchFrm::ResetPreview() {
    m_previewToolsVisible = false;
    if (m_currentPreview != nullptr) {
        // The preview lets go of its item but stays in m_previewFrames, so the next item of that
        // class can use it again.
        m_currentPreview->SetItem(nullptr);
        m_currentPreview = nullptr;
    }
    PlaceToolbars();
    // The pane falls back to its general caption and the icon of the frame class. The hint is
    // emptied, as the short caption has nothing more to tell.
    m_previewCaption = kPreviewCaptionText;
    m_previewCaptionHint.clear();
    FrameClass().GetTabIcon(m_previewHeaderIcon, kHeaderIconSize, std::string(), kHeaderIconSize);
}

void TBaseResultSearchFrm::SetPreviewVisible(bool value) {
    if (m_previewVisible == value) {
        return;
    }
    m_previewVisible = value;
    if (!value) {
        // Hiding changes just the table. Details and preview stay as they are and are filled again
        // when the pane returns.
        m_container.SetTableDefinition(kOneRowTable);
        return;
    }
    m_container.SetTableDefinition(kTwoRowTable);
    // The selection may have changed while the pane was hidden, so both are built for the item
    // selected now.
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

// Moves the selection to the next fitting row in the given direction, 1 or -1, and wraps around at
// both ends of the list.
void TBaseResultSearchFrm::StepSelection(std::int32_t step, vcl::TClass filter) {
    const std::vector<std::int32_t> selected = m_resultFrm.SelectedIndexes();
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    const std::int32_t count = list.GetCount();
    // Without exactly one selected row there is no clear starting point.
    if (selected.size() != 1 || count == 0) {
        return;
    }
    const std::int32_t from = selected[0];
    std::int32_t index = from;
    for (std::int32_t tried = 0; tried < count; ++tried) {
        // Adding count keeps the left operand from going negative, since % in C++ takes its sign:
        // with 5 rows, stepping back from row 0 gives (0 - 1 + 5) % 5 = 4.
        index = (index + step + count) % count;
        // Without a filter the very next row is taken, a group header included. With one, headers
        // are skipped and the item has to be of the class or derived from it.
        if (filter == nullptr ||
            (!list.IsGroup(index) && list.GetItem(index)->InheritsFrom(filter))) {
            break;
        }
    }
    // If nothing fits, the loop has gone once round after count steps and stands at its start
    // again, so the selection is left alone.
    if (index == from) {
        return;
    }
    toolkit::TCustomView& view = m_resultFrm.CustomView();
    // The new row is selected before the old one is released, so the selection is not empty in
    // between and no handler clears the details and preview for a moment.
    view.SelectItem(index, true);
    view.SelectItem(from, false);
    view.FocusItem(index);
    view.ScrollIntoView(index);
    SelectionChanged();
}

// ---- Layout ----

void TBaseResultSearchFrm::SetClientSize(std::int32_t width, std::int32_t height) {
    // With the search column shown, the container starts at 201 + 10 = 211, otherwise at 0.
    const std::int32_t left = m_searchColumnShown ? kSearchColumnWidth + kSpacerBevelWidth : 0;
    // A window narrower than the column gives an empty container and not one of negative width:
    // with left 211 and width 150, the right edge is 211.
    m_containerRect = gui::TRect{left, 0, std::max(left, width), std::max(0, height)};
    m_container.SetClientSize(m_containerRect.Width(), m_containerRect.Height());
    // Asked for after the container has its size, since the list's place follows from the result
    // box that the container lays out.
    const gui::TRect list = ResultListRect();
    m_resultFrm.CustomView().SetBounds(list.left, list.top, list.Width(), list.Height());
    LayoutPreviewArea();
    PlaceToolbars();
}

void TBaseResultSearchFrm::LayoutResultBox(const gui::TRect& bounds) {
    const std::int32_t innerWidth = bounds.Width() - 2 * kInnerMargin;
    m_spacerHeight = kInnerTop + m_actionStrip->Height() - kHeaderHeight;
    // Box coordinates. In a box 600 wide the inner width is 596, so the strip runs from 5 to 596
    // with a width of 591, and starts at 22, right under the header.
    m_actionStrip->SetBounds(5, kInnerTop - 2, std::max(0, innerWidth - 5),
                             m_actionStrip->Height());
    PlaceToolbars();
}

std::string TBaseResultSearchFrm::ActionBandHint() {
    // The hint is for a list that has rows but no item in the strip; an empty list shows its own
    // text instead.
    return m_actionStrip->Item() == nullptr && m_resultFrm.List().GetCount() > 0 ? kSelectResultHint
                                                                                 : std::string();
}

gui::TRect TBaseResultSearchFrm::ResultListRect() const {
    const gui::TRect box = ResultBoxRect();
    // With a strip 30 high the spacer is 32, so the list starts 24 + 32 = 56 below the box's top.
    // In a box lower than that, the top stops at the bottom edge and the list has no height.
    return gui::TRect{
        box.left + kInnerMargin, std::min(box.bottom, box.top + kInnerTop + m_spacerHeight),
        std::max(box.left, box.right - kInnerMargin), std::max(box.top, box.bottom - kInnerMargin)};
}

gui::TRect TBaseResultSearchFrm::ActionStripRect() const {
    const gui::TRect box = ResultBoxRect();
    // The strip's bounds are kept in box coordinates, so the box's origin turns them into frame
    // coordinates.
    return gui::OffsetRect(m_actionStrip->BoundsRect(), box.left, box.top);
}

namespace {

// The pane's inner panel in frame coordinates.
gui::TRect InnerPanel(const gui::TRect& pane) {
    // A pane from (0, 300) to (600, 600) has its inner panel from (2, 324) to (598, 598). The
    // bottom is held at or below the top, so a very low pane gives zero height and not a negative
    // one.
    return gui::TRect{pane.left + kInnerMargin, pane.top + kInnerTop,
                      std::max(pane.left, pane.right - kInnerMargin),
                      std::max(pane.top + kInnerTop, pane.bottom - kInnerMargin)};
}

}  // namespace

gui::TRect TBaseResultSearchFrm::DetailsPanelRect() const {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    if (!m_detailsPanelVisible || m_currentDetails == nullptr) {
        // Without details the panel has no height but keeps its position, so what is stacked under
        // it moves up to the inner top.
        return gui::TRect{inner.left, inner.top, inner.right, inner.top};
    }
    return gui::Bounds(inner.left, inner.top, inner.Width(),
                       m_currentDetails->Height() + kPreviewInnerMargin);
}

gui::TRect TBaseResultSearchFrm::PreviewBevelRect() const {
    const gui::TRect details = DetailsPanelRect();
    if (details.IsEmpty()) {
        // No details means no dividing line. The rectangle still carries the position on to
        // PreviewFrameRect, which reads its bottom.
        return gui::TRect{details.left, details.top, details.right, details.top};
    }
    return gui::Bounds(details.left, details.bottom, details.Width(), kBevelHeight);
}

gui::TRect TBaseResultSearchFrm::PreviewFrameRect() const {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    const gui::TRect bevel = PreviewBevelRect();
    // Details 80 high make a panel of 82, the bevel adds 5, and the preview starts 87 below the
    // inner top. Details higher than the pane leave it an empty rectangle.
    return gui::TRect{inner.left, std::min(inner.bottom, bevel.bottom), inner.right, inner.bottom};
}

gui::TRect TBaseResultSearchFrm::PreviewCaptionRect() const {
    const gui::TRect pane = PreviewPaneRect();
    // The caption ends 10 pixels before the toolbar when that is shown: with the pane at 0 and the
    // toolbar at 480, at 470. PaintFrame cuts the text there, and the window control uses the same
    // rectangle for the caption's hint.
    const std::int32_t right = m_previewToolsVisible
                                   ? pane.left + m_previewToolsRect.left - kToolbarRightGap
                                   : pane.right - kInnerMargin;
    return gui::TRect{pane.left + kCaptionLeft, pane.top, std::max(pane.left + kCaptionLeft, right),
                      pane.top + kHeaderHeight};
}

gui::TRect TBaseResultSearchFrm::ArrangeToolsRect() const {
    return Offset(m_arrangeToolsRect, ResultBoxRect());
}

gui::TRect TBaseResultSearchFrm::PreviewToolsRect() const {
    if (!m_previewToolsVisible || !m_previewPane.Visible()) {
        // An empty rectangle for a hidden toolbar also keeps the window control from passing mouse
        // events to it.
        return gui::TRect{};
    }
    return Offset(m_previewToolsRect, PreviewPaneRect());
}

void TBaseResultSearchFrm::LayoutPreviewArea() {
    const gui::TRect inner = InnerPanel(PreviewPaneRect());
    // Only the width is imposed; the height is the details' own. Setting bounds can lead back here
    // through onResize, and the test ends that round once the widths agree.
    if (m_currentDetails != nullptr && m_currentDetails->Width() != inner.Width()) {
        m_currentDetails->SetBounds(0, 0, inner.Width(), m_currentDetails->Height());
    }
    PresentationChanged();
}

TResultSearchFrameControl& TBaseResultSearchFrm::WindowControl() {
    if (!m_windowControl) {
        // The column is switched off before SetClientSize runs, so the container starts at 0 and
        // fills the control.
        m_searchColumnShown = false;
        m_windowControl = std::make_unique<TResultSearchFrameControl>(*this);
        // The control is already stored in m_windowControl at this point, so the layout run by
        // SetClientSize reaches it through PresentationChanged and puts the hosted list in its
        // place.
        SetClientSize(m_windowControl->Control().ClientWidth(),
                      m_windowControl->Control().ClientHeight());
    }
    return *m_windowControl;
}

void TBaseResultSearchFrm::PresentationChanged() {
    // Layout code may run before there is a window control, or without one when the frame is only
    // painted to a bitmap.
    if (m_windowControl) {
        m_windowControl->Changed();
    }
}

// Right-aligns both toolbars in their headers, in box coordinates. It has to run again after
// anything that changes a box's width, a caption or the set of buttons.
void TBaseResultSearchFrm::PlaceToolbars() {
    const std::int32_t boxWidth = m_resultBox.Bounds().Width();
    const std::int32_t arrangeWidth = m_arrangeByTools.GetTotalWidth();
    // A box 600 wide with 150 pixels of buttons puts the toolbar at 600 - 10 - 150 = 440.
    m_arrangeToolsRect = gui::Bounds(boxWidth - kToolbarRightGap - arrangeWidth, kToolbarTop,
                                     arrangeWidth, kToolbarHeight);
    m_arrangeByTools.SetBounds(m_arrangeToolsRect.left, m_arrangeToolsRect.top, arrangeWidth,
                               kToolbarHeight);
    const std::int32_t paneWidth = m_previewPane.Bounds().Width();
    const std::int32_t previewWidth = m_previewTools.GetTotalWidth();
    m_previewToolsRect = gui::Bounds(paneWidth - kToolbarRightGap - previewWidth, kToolbarTop,
                                     previewWidth, kToolbarHeight);
    m_previewTools.SetBounds(m_previewToolsRect.left, m_previewToolsRect.top, previewWidth,
                             kToolbarHeight);
    PresentationChanged();
}

void TBaseResultSearchFrm::UpdateActionStripColors() {
    using toolkit::BlendColors;
    const gui::TColor g = GradientColor();
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    TFileDetailCommanderOperationFrm& strip = *m_actionStrip;
    // BorderColor below is blended from this value, so the caption colour has to be set first.
    strip.CaptionColor = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText),
                                                   BlendColors(window, g, 50));
    strip.HoverColor = BlendColors(window, g, 75);
    strip.HoverEndColor = BlendColors(window, g, 50);
    strip.BorderColor = BlendColors(g, strip.CaptionColor, 50);
    // The selected item is handed to the strip again once the new colours are in place. Without a
    // shared owner it is passed as a pointer that owns nothing, as in SelectionChanged.
    if (TViewItem* item = GetSelectedItem()) {
        std::shared_ptr<TViewItem> shared = SharedItem(item);
        strip.SetItem(shared ? shared : std::shared_ptr<TViewItem>(std::shared_ptr<void>(), item));
    }
}

void TBaseResultSearchFrm::SystemColorsChanged() {
    const gui::TColor gradient = GradientColor();
    // Only stored colours are renewed here. Boxes and band work theirs out from the system colours
    // while painting.
    m_arrangeByTools.SetBaseColor(gradient);
    m_previewTools.SetBaseColor(gradient);
    UpdateActionStripColors();
}

void TBaseResultSearchFrm::SelectFirstResult() {
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    for (std::int32_t index = 0; index < list.GetCount(); ++index) {
        // Header rows are passed over; a list that holds nothing else keeps its selection as it
        // is.
        if (!list.IsGroup(index)) {
            toolkit::TCustomView& view = m_resultFrm.CustomView();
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
    // The themed colours, which also serve as the fallback for each colour that is not named
    // below.
    TBoxPaintColors paint{toolkit::BlendColors(toolkit::ColorToRGB(gui::clWindow), g, 40), g, g};
    if (colors.useTheming) {
        return paint;
    }
    // clNone means the colour was not given. A brand that names just one header colour therefore
    // keeps the themed value for the other.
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

// The box is a parameter and not read from the layout, because the band is painted twice: in the
// frame, and shifted as the background of the action strip.
void TBaseResultSearchFrm::PaintResultBand(gui::TCanvas& canvas, const gui::TRect& box) {
    using toolkit::BlendColors;
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    const gui::TColor g = GradientColor();
    const gui::TColor line = m_hasBorderColor ? m_borderColor : g;
    const gui::TColor task1 = m_hasTaskColors ? m_taskColor1 : g;
    const gui::TColor task2 = m_hasTaskColors ? m_taskColor2 : g;
    // For a strip 30 high the band covers 22 to 54 from the box's top, just short of the list,
    // which starts at 56.
    const gui::TRect band{box.left, box.top + kHeaderHeight, box.right,
                          box.top + kHeaderHeight + m_actionStrip->Height() + 2};
    toolkit::GradientFillRect(canvas, band, BlendColors(window, task1, 70),
                              toolkit::TGradientDirection::gdVertical,
                              BlendColors(task2, window, 70));
    canvas.pen.color = line;
    canvas.pen.style = gui::TPenStyle::psSolid;
    canvas.MoveTo(band.left, band.top);
    canvas.LineTo(band.right, band.top);
    // The bottom of a rectangle lies one past its last row, so the lower line is drawn at bottom -
    // 1 to stay within the band.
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
    // With a clear brush Rectangle draws just the outline; a solid one would paint over the header
    // gradient.
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.Rectangle(box);
    if (icon != nullptr && !icon->Empty()) {
        toolkit::DrawIconInRect(
            canvas, gui::Bounds(box.left + 4, box.top + 3, kHeaderIconSize, kHeaderIconSize),
            *icon);
    }
    // A new font drops whatever style and colour earlier painting left on the canvas.
    canvas.font = gui::TFont();
    canvas.font.style = gui::fsBold;
    canvas.font.color = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText), g);
    gui::TRect text{box.left + kCaptionLeft, box.top, captionRight, box.top + kHeaderHeight};
    canvas.DrawText(text, caption,
                    gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX |
                        gui::DT_END_ELLIPSIS);
}

// Lets a part paint into a bitmap of its own size, so it can work from (0, 0) and cannot draw past
// its rectangle. The bitmap is then copied to its place in the frame.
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
    // The container's right and bottom edges are measured from the frame's origin, so the bitmap
    // takes in the search column to its left.
    bitmap.SetSize(m_containerRect.right, m_containerRect.bottom);
    PaintFrame(bitmap.Canvas(), true);
}

// Paints from back to front: a group box fills its whole rectangle, so band, strip, toolbars and
// views have to follow it. withViews adds the list and the preview, which a window control leaves
// to their native widgets.
void TBaseResultSearchFrm::PaintFrame(gui::TCanvas& canvas, bool withViews) {
    const std::int32_t width = m_containerRect.right;
    const std::int32_t height = m_containerRect.bottom;
    canvas.brush.SetColor(gui::clBtnFace);
    canvas.FillRect(gui::Bounds(0, 0, width, height));

    // The left column's boxes (their contents are the host's).
    for (const TSearchGroupBox* column :
         {&m_searchGroupBox, &m_findGroupBox, &m_moreResultsGroupBox}) {
        if (m_searchColumnShown && column->visible && column->height > 0) {
            const gui::TRect at = gui::Bounds(0, column->top, column->width, column->height);
            PaintGroupBox(canvas, at, ResolveGroupBoxColors(column->colors), std::string(),
                          &column->headerIcon, at.right - kInnerMargin);
        }
    }
    const gui::TRect box = ResultBoxRect();
    if (m_resultBox.Visible()) {
        // The caption stops 4 pixels before the arrange toolbar, so a long one ends in an ellipsis
        // instead of running under the buttons.
        PaintGroupBox(canvas, box, ResolveGroupBoxColors(m_resultBoxColors), m_resultCaption,
                      nullptr, box.left + m_arrangeToolsRect.left - 4);
        PaintResultBand(canvas, box);
        PaintControl(canvas, ActionStripRect(), [this](gui::TCanvas& c) {
            m_actionStrip->Paint(
                c, gui::Bounds(0, 0, m_actionStrip->Width(), m_actionStrip->Height()));
        });
        if (!ActionBandHint().empty()) {
            // The hint takes the strip's place, where no item is shown at that time, and is drawn
            // after it so that the strip's background does not cover it.
            gui::TRect hint = ActionStripRect();
            hint.left += kInnerMargin;
            canvas.font = gui::TFont();
            canvas.font.color = toolkit::BlendColors(toolkit::ColorToRGB(gui::clWindowText),
                                                     toolkit::ColorToRGB(gui::clGrayText), 50);
            canvas.brush.style = gui::TBrushStyle::bsClear;
            canvas.DrawText(hint, ActionBandHint(),
                            gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX |
                                gui::DT_END_ELLIPSIS);
        }
        PaintControl(canvas, gui::OffsetRect(m_arrangeToolsRect, box.left, box.top),
                     [this](gui::TCanvas& c) {
                         m_arrangeByTools.Paint(c, gui::Bounds(0, 0, m_arrangeByTools.Width(),
                                                               m_arrangeByTools.Height()));
                     });
        // Stays empty when the views are left out, and the test below then skips the copy.
        gui::TBitmap list;
        if (withViews) {
            m_resultFrm.CustomView().PaintTo(list);
        }
        const gui::TRect listRect = ResultListRect();
        if (!list.Empty()) {
            canvas.Draw(listRect.left, listRect.top, list);
        }
    }
    if (m_previewPane.Visible()) {
        const gui::TRect pane = PreviewPaneRect();
        PaintGroupBox(canvas, pane, ResolveGroupBoxColors(m_previewPaneColors), m_previewCaption,
                      &m_previewHeaderIcon, PreviewCaptionRect().right);
        if (m_previewToolsVisible) {
            PaintControl(canvas, gui::OffsetRect(m_previewToolsRect, pane.left, pane.top),
                         [this](gui::TCanvas& c) {
                             m_previewTools.Paint(c, gui::Bounds(0, 0, m_previewTools.Width(),
                                                                 m_previewTools.Height()));
                         });
        }
        const gui::TRect details = DetailsPanelRect();
        if (!details.IsEmpty() && m_currentDetails != nullptr) {
            PaintControl(canvas,
                         gui::Bounds(details.left, details.top, m_currentDetails->Width(),
                                     m_currentDetails->Height()),
                         [this](gui::TCanvas& c) {
                             m_currentDetails->Paint(c, gui::Bounds(0, 0, m_currentDetails->Width(),
                                                                    m_currentDetails->Height()));
                         });
            const gui::TRect bevel = PreviewBevelRect();
            canvas.pen.color = gui::clBtnShadow;
            // The line lies 2 pixels below the bevel's top, in the middle of its 5 rows.
            canvas.MoveTo(bevel.left, bevel.top + 2);
            canvas.LineTo(bevel.right, bevel.top + 2);
        }
        const gui::TRect previewRect = PreviewFrameRect();
        if (withViews && m_currentPreview != nullptr && !previewRect.IsEmpty()) {
            m_currentPreview->PaintPreview(canvas, previewRect);
        }
    }
}

}  // namespace search

namespace search {

// ---- Result frame events ----

namespace {

TViewItem* SingleSelectedItem(TResultFrm& frame) {
    const std::vector<std::int32_t> selected = frame.SelectedIndexes();
    // The size is tested first, so an empty selection is not indexed; several selected rows give
    // null as well.
    return selected.size() == 1 ? frame.ItemAt(selected[0]) : nullptr;
}

}  // namespace

bool TBaseResultSearchFrm::ResultFrmContextPopup(gui::TPoint screenPoint) {
    TViewItem* item = SingleSelectedItem(m_resultFrm);
    if (item == nullptr) {
        // False tells the caller that no menu was shown, which is the case unless a single item is
        // selected.
        return false;
    }
    item->ShowPopupMenu(screenPoint);
    return true;
}

bool TBaseResultSearchFrm::ResultFrmStartDrag(bool leftButtonDown) {
    // Without the left button the item stays null, so no drag is tried; the result of StartDrag is
    // passed on as it is.
    TViewItem* item = leftButtonDown ? SingleSelectedItem(m_resultFrm) : nullptr;
    return item != nullptr && item->StartDrag();
}

void TBaseResultSearchFrm::AddOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu) {
    // The entries are added only to a menu that still has exactly its two basic ones. After the
    // insertion it has four, so a second call does not add them again.
    if (menu.size() != 2) {
        return;
    }
    gui::TPopupEntry separator;
    separator.separator = true;
    // Both go in at the front, the separator first, so that the folder entry ends up above it.
    menu.insert(menu.begin(), separator);
    menu.insert(menu.begin(), gui::TPopupEntry{texts::kMenuOpenFolder, kOpenFolderMenuCommand});
}

void TBaseResultSearchFrm::RemoveOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu) {
    // Undoes AddOpenFolderMenuItems. The first entry's command shows that the pair is there; then
    // it and the separator behind it are erased, which takes a menu of four back to two.
    if (menu.size() > 2 && menu[0].command == kOpenFolderMenuCommand) {
        menu.erase(menu.begin(), menu.begin() + 2);
    }
}

// Gives the folder of the one selected row, be it a result or a group header, and an empty text if
// there is none.
std::string TBaseResultSearchFrm::SelectionFolder() {
    const std::vector<std::int32_t> selected = m_resultFrm.SelectedIndexes();
    if (selected.size() != 1) {
        return std::string();
    }
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    const std::int32_t index = selected[0];
    // The index is checked against the list before use, as the selection and the list are read
    // separately.
    if (index < 0 || index >= list.GetCount()) {
        return std::string();
    }
    const std::string prefix = texts::kFolderGroupPrefix;
    if (list.IsGroup(index)) {
        const std::string& identifier =
            static_cast<TViewGroupItem*>(list.GetItem(index))->GetGroupIdentifier();
        const std::size_t at = identifier.find(prefix);
        // A header whose identifier lacks the prefix stands for some other kind of group, so it
        // has no folder. Otherwise the text after the prefix is the folder.
        return at == std::string::npos ? std::string() : identifier.substr(at + prefix.size());
    }
    const std::string& identifier =
        static_cast<TViewItem*>(list.GetItem(index))->GetGroupIdentifier();
    const std::size_t at = identifier.find(prefix);
    // For a result the prefix is optional: with it the rest is taken, without it the whole
    // identifier is returned.
    return at == std::string::npos ? identifier : identifier.substr(at + prefix.size());
}

void TBaseResultSearchFrm::OpenSelectionFolder() {
    const std::string folder = SelectionFolder();
    // An empty folder means that nothing suitable is selected, and then nothing is opened.
    if (!folder.empty()) {
        // A folder that cannot be opened is not reported.
        ShellOpen(folder);
    }
}

}  // namespace search
