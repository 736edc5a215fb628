// The base of the frames that search the desktop index: what starts a search and when (the
// typing-rate delay, Enter, the criteria, the index changing), how document ids become cached
// result items, how results reach the list in batches (75 at once, then 300 every 125 ms), the
// update runs that follow the index, and notifications 70003/70004/70005 around a search.
// UI thread only: the index is asked synchronously and every timer is a window timer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Zem/NotificationCtrl.h"
#include "appconfig/AppConfig.h"
#include "gui/PopupMenu.h"
#include "gui/SystemColorEvents.h"
#include "index/QueryTokenizer.h"
#include "search/BaseViewItem.h"
#include "search/DetailsFrame.h"
#include "search/FileDetailCommanderOperationFrame.h"
#include "search/HighlightTerms.h"
#include "search/KeywordButtons.h"
#include "search/KeywordHighlight.h"
#include "search/MoreResultsBox.h"
#include "search/PendingResults.h"
#include "search/PreviewFrame.h"
#include "search/ResultFrame.h"
#include "search/ResultSearchFrameControl.h"
#include "search/SearchControls.h"
#include "search/SearchEnvironment.h"
#include "search/SearchFrame.h"
#include "search/SearchGroupBox.h"
#include "search/ToolbarFrame.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/render/TableControlContainer.h"

namespace search {

// Notifications of the search tabs.
enum : std::int32_t {
    kNotifyOperationFinished = 70002,
    kNotifySearchBegins = 70003,
    kNotifySearchEnds = 70004,
    kNotifySearchCleared = 70005,
    kNotifyShowPreviewPane = 70006,
    kNotifyHighlightSettingsChanged = 71001,
};

enum class TLayoutType : std::uint8_t { ltStandard, ltDetailed };

// The user's typing rate: the last 50 intervals between keystrokes that each added one
// character, each clamped to 250 ... 4000 ms; the average clamped to 250 ... 2500 ms.
class TUserTypingStats {
public:
    explicit TUserTypingStats(std::int32_t initialAverage);
    void AddSample(std::int64_t interval);
    std::int32_t GetAverage() const;
    void RecordText(const std::string& text, std::uint32_t tickNow);

private:
    std::vector<std::int32_t> m_samples;
    std::int64_t m_total = 0;
    std::string m_lastText;
    std::uint32_t m_lastTick = 0;
};

// The class of a frame that searches the index: its topic and the clause that restricts a
// query to its category.
class TResultSearchFrameClass : public TIndexTabFrameClass {
public:
    using TIndexTabFrameClass::TIndexTabFrameClass;
    virtual bool GetTopic(std::int32_t& topic) const = 0;
    // "(@topic=<topic>)"; false without a topic.
    virtual bool GetTopicClause(std::string& clause) const;
};

// What tells one category's frame class from another: constants only.
struct TCategoryFrameRow {
    std::int32_t topic;
    // Stored in settings ("TMusicSearchFrm").
    const char* className;
    const char* categoryName;
    const char* tabCaption;
    std::int32_t tabOrder;
    // The Boolean user key of the tab option (ShowTabMusic...).
    std::int32_t showTabKey;
    std::unique_ptr<TSearchFrm> (*create)(vcl::TObject* owner);
};

// A category's frame class made from its row: one topic, no tab icon. A category overrides only
// what the row cannot say (a caption or clause that depends on settings, an icon).
class TCategoryFrameClass : public TResultSearchFrameClass {
public:
    explicit TCategoryFrameClass(const TCategoryFrameRow& row);
    bool GetTopic(std::int32_t& topic) const override;
    std::string ClassName() const override;
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override;
    void GetCategoryName(std::string& name) const override;
    void GetTabCaption(std::string& caption) const override;
    std::int32_t GetTabOrder() const override;
    bool GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string& customCategoryName,
                    std::int32_t height) const override;

private:
    TCategoryFrameRow m_row;
};

class TBaseResultSearchFrm : public TSearchFrm, public IViewItemFieldsLoader {
public:
    TBaseResultSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);
    ~TBaseResultSearchFrm() override;

    // TSearchFrm.
    void GetQueryText(std::string& text) override { text = m_querySearchListFrm.RawText(); }
    void* GetQueryControlHandle() override { return &m_querySearchListFrm; }
    void GetStatusText(std::string& text) override;
    void InitializeFrame() override;
    void FinalizeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    void Deactivate() override;
    void FocusQuery() override {}
    void ClearSearch() override;
    void SetQueryText(const std::string& text) override;
    void HandleShortcut(TKeyMessage& msg, bool& handled) override;
    void UpdateView() override;
    // Forgets the remembered entries of every criteria frame.
    void ClearSearchHistory() override;

    // The search.
    virtual void RunQuery(bool update, bool onlyIfChanged, bool noUsageReport);
    // The mark-up of group header rows.
    virtual void GetTableDefinition(std::string& text);
    virtual void BuildIndexQuery(std::string& query) = 0;
    // Shows the selected result in the preview of its class (made once per class), or clears it.
    virtual void SelectionChanged();
    // The preview frame shown now; null when none.
    TPreviewFrm* CurrentPreview() const { return m_currentPreview; }
    virtual void AfterQuery() {}
    virtual void ResetSearchControls();
    virtual toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass();
    // Tells builder classes apart (the frame's own one by default).
    virtual const void* GetTableBuilderIdentity() const { return nullptr; }
    virtual bool SearchControlsAreEmpty();
    virtual bool GetDefaultLayoutType() { return false; }
    virtual bool GetDefaultGrouped() { return true; }
    // The name of the item property that orders the category's results by default (handed to
    // the result frame at initialisation); empty when the category names none.
    virtual void GetDefaultSortField(std::string& name) { name.clear(); }
    virtual void BeginSearch(bool update);
    virtual void EndSearch(bool update);
    virtual void SearchCleared();
    virtual void GetLayoutTableDefinition(std::string& text) = 0;
    virtual std::int32_t SetArrangeBy(std::int32_t code);
    // The remembered entries of the criteria frames that keep them, stored as "<frame class>_
    // <criteria frame>" in the search history.
    virtual void LoadSearchHistory();
    virtual void SaveSearchHistory();
    // Group identifier and sort keys of an item for the arrange-by code.
    void LoadItemFields(TViewItem&) override {}
    // The same for many new items at once (one LoadItemFields each here); categories that read
    // the index for them read it once for all.
    virtual void LoadItemsFields(const std::vector<TViewItem*>& items);
    // The sort keys that new items of the ids would get, read without making the items (those
    // are made when their results are about to be listed): first and second as sortedFieldInt
    // and sortedFieldInt2, the text as SortText makes it, appended to texts. False (the items
    // are then made at once) where the keys need the items; true with every key set otherwise.
    using TResultSortKey = TPendingResults::TSortKey;
    virtual bool ReadResultSortKeys(const std::vector<std::int32_t>& ids,
                                    std::vector<TResultSortKey>& keys, std::u16string& texts);
    // The topic of the frame's class; false when its class has none.
    virtual bool GetTopic(std::int32_t& topic) const;
    virtual void GetMatchCountFormat(std::string& format) = 0;
    // The description of the selected result for the status bar; empty by default.
    virtual void GetSelectionStatusText(std::string& text) { text.clear(); }

    // What the categories call.
    void ScheduleSearch(std::int32_t delay, bool onlyIfChanged, bool noUsageReport = false);
    void RerunIfChanged();
    void RegisterSearchControl(TSearchControlFrm& frame);
    void ClearResults(bool recalcRefreshInterval);
    void ClearQueryAndResults();
    bool IsSearchEmpty();
    TViewItem* GetSelectedItem();
    // The cached item (shared with the preview jobs that use it); null when not cached.
    std::shared_ptr<TViewItem> SharedItem(const TViewItem* item) const;
    // Every result of the list in display order, then the pending ones.
    std::vector<TViewItem*> GetAllResultItems();
    bool GetTopicClause(std::string& clause) const;

    // A change reported by a criteria frame (the query box included).
    void SearchControlChanged(TSearchControlFrm& sender, std::uint8_t kind,
                              const std::string& value, bool commit);
    void OnQueryTyping(bool typed, const std::string& text);
    // Enter in the query box, the search button.
    void SearchButtonClick();
    void ClearMainSearchLinkClick();
    void ClearSearchLinkClick();

    bool Grouped() const { return m_grouped; }
    void SetGrouped(bool value);
    TLayoutType LayoutType() const { return m_layoutType; }
    void SetLayoutType(TLayoutType value);
    std::int32_t ArrangeBy() const { return m_arrangeBy; }
    // The arrange-by code chosen by the user (the list is rebuilt when it has entries).
    void ChangeArrangeBy(std::int32_t code);

    TSearchEnvironment& Environment() const { return m_environment; }
    TResultFrm& ResultFrm() { return m_resultFrm; }
    TSearchListFrm& QuerySearchListFrm() { return m_querySearchListFrm; }
    const std::string& LastQuery() const { return m_lastQuery; }
    bool Searching() const { return m_searching; }
    std::size_t PendingCount() const { return m_pending.Size(); }
    std::size_t CachedCount() const { return m_itemCache.size(); }
    ISearchTimer& SearchTimer() { return *m_searchTimer; }
    ISearchTimer& RefreshTimer() { return *m_refreshTimer; }
    ISearchTimer& ResultLoadTimer() { return *m_resultLoadTimer; }
    TUserTypingStats* TypingStats() { return m_typingStats.get(); }

    static int CompareViewItems(TViewItem* a, TViewItem* b);
    // The terms of the last query that the result rows and the preview highlight; false when it
    // does not tokenise.
    virtual bool GetHighlightTerms(THighlightTerms& terms);
    // Names of index fields whose values count as terms when the query asks for them.
    void SetHighlightCustomFieldNames(const std::vector<std::string>& names);
    const std::vector<std::string>* HighlightCustomFieldNames() const {
        return m_hasCustomFieldNames ? &m_customFieldNames : nullptr;
    }

    // The preview toolbar: the highlight toggle, then the keyword buttons of the last query.
    TToolbarFrm& PreviewTools() { return m_previewTools; }
    THighlightImageList& HighlightImageList() { return m_highlightImages; }
    TKeywordButtons& KeywordButtons() { return m_keywordButtons; }
    TToolbarActionButton* HighlightToggleButton() { return m_previewTools.GetButton(0); }
    // Deletes the swatches after the toggle's picture and adds one per highlight colour.
    void RebuildHighlightImages();
    // One button per term of the last query (at most five) for the preview shown.
    void RebuildKeywordButtons();
    // Ctrl+N (backward: Ctrl+Shift+N): the button of term N - 1, when there is one.
    void PressKeywordButton(std::int32_t n, bool backward);
    // Steps the current preview to the next (previous) hit of the term.
    void KeywordButtonClick(const TKeywordToolButtonData& record, bool backward);
    // Switches the highlighting of the preview on or off.
    void HighlightToggleClick();
    // Hands the preview's highlighting the frame's colours, terms and switches.
    void InstallKeywordHighlight(IKeywordHighlight& highlight);

    // The more-results box: recounted after each new search (375 ms, or 1.5 times the typing
    // interval, after its end) and when the query is cleared.
    TMoreResultsBox& MoreResultsBox() { return m_moreResultsBox; }
    ISearchTimer* MoreResultsTimer() { return m_moreResultsTimer.get(); }
    void RecountMoreResults();
    // The link of row i: searches that category for the query text.
    void MoreResultsLinkClick(std::size_t row);

    // The group boxes of the left column.
    TSearchGroupBox& SearchGroupBox() { return m_searchGroupBox; }
    TSearchGroupBox& FindGroupBox() { return m_findGroupBox; }
    TSearchGroupBox& MoreResultsGroupBox() { return m_moreResultsGroupBox; }
    // Places the more-results box 10 pixels under the criteria box (under the search box when
    // the criteria box is hidden); categories lay out their criteria first.
    virtual void ArrangeGroupBoxes();
    // The criteria column was resized: the three boxes take its width, then LayoutChanged.
    void SetColumnWidth(std::int32_t width);
    virtual void LayoutChanged() {}
    // The search button picture ("SEARCHBUTTON", branded first) and the box header icons.
    virtual void LoadSearchButton();
    std::int32_t SearchImageLeft() const { return m_searchImageLeft; }
    std::int32_t SearchImageWidth() const { return m_searchImageWidth; }
    std::int32_t QueryListWidth() const { return m_queryListWidth; }

    // ---- Presentation (ResultSearchFrameLayout.cpp): the captions and the empty-list text, the
    // details, preview and action strip of the selected result, the view menus, the two toolbars
    // and the layout of result box and preview pane. ----
    // Texts of the category.
    virtual void GetAllItemsCaption(std::string& text);
    virtual void GetItemsCaption(std::string& text);
    // The caption's format for one result (GetMatchCountFormat) and for any other count.
    virtual void GetMatchCountFormat2(std::string& format) { GetMatchCountFormat(format); }
    virtual bool IsIndexingDisabled() { return false; }
    virtual void GetIndexingDisabledText(std::string& text);
    virtual void GetChangeSettingsText(std::string& text);
    // Opens the options on the category's page (the empty list's link); nothing by default.
    virtual void ShowCategoryOptions() {}
    // Asks the main window to open the options dialog on a page (through the environment).
    void ShowOptionsPage(std::int32_t page);

    // Result items in the list (group headers not counted when grouped) plus the pending ones.
    std::int32_t ResultCount();
    // The result box's caption and the empty-list text, refreshed.
    void UpdateResultCaption(bool noQueryForced = false);
    const std::string& ResultCaption() const { return m_resultCaption; }
    void ShowDetails(TViewItem& item);
    void HideDetails();
    void ShowPreview(TViewItem& item);
    void ResetPreview();
    void LayoutPreviewArea();
    // The preview pane shown or hidden (notification 70006 with the new ShowPreviewPane).
    void SetPreviewVisible(bool value);
    bool PreviewVisible() const { return m_previewVisible; }
    // The preview's next and previous buttons: the neighbouring entry of the filter class (any
    // entry without one), wrapping around.
    void SelectNextItem(vcl::TClass filter = nullptr);
    void SelectPreviousItem(vcl::TClass filter = nullptr);
    void AddArrangeByItem(const std::string& caption, std::int32_t code);
    // The category's arrange-by entries (added once, at InitializeFrame) and the word that the
    // arrange-by button names for a code (empty: the caption stays).
    virtual void AddArrangeByItems() {}
    virtual std::string ArrangeByWord(std::int32_t) { return std::string(); }
    void SetArrangeByCaption(const std::string& text);
    // The view menus as they pop up (check marks set) and their commands.
    const std::vector<gui::TPopupEntry>& LayoutPopupMenu();
    const std::vector<gui::TPopupEntry>& ArrangeByPopupMenu();
    void LayoutMenuCommand(std::int32_t command);
    void ArrangeByMenuCommand(std::int32_t command);
    // The action strip's colours from the system colours; the strip is rebuilt.
    void UpdateActionStripColors();
    // The system colours changed: the strip's colours and the toolbars' base colour follow.
    void SystemColorsChanged();
    // After a new search: the first result row (not a group header) selected, focused and shown.
    void SelectFirstResult();
    // The colours of the result box and the preview pane (the left column's boxes carry theirs).
    const TGroupBoxColors& ResultGroupBoxColors() const { return m_resultBoxColors; }
    const TGroupBoxColors& PreviewPaneColors() const { return m_previewPaneColors; }
    // The frame's client size: the left column, then the container with result box and preview.
    void SetClientSize(std::int32_t width, std::int32_t height);
    // The frame as it shows, painted into the bitmap (sized to the client area).
    void PaintTo(gui::TBitmap& bitmap);
    // The same on a canvas; without the views, the result list and a drawn preview are left to
    // the widgets of their own that the window control hosts over them.
    void PaintFrame(gui::TCanvas& canvas, bool withViews);
    // The frame in a window (made on first use): the control paints the result box and the
    // preview pane and hosts the list and the preview's widget. Its host shows the query and the
    // criteria itself, so the frame's left column is left out from then on.
    TResultSearchFrameControl& WindowControl();
    bool HasWindowControl() const { return m_windowControl != nullptr; }

    TCustomFileDetailsFrm* CurrentDetails() const { return m_currentDetails; }
    TViewItem* LastSelectedItem() const { return m_lastSelectedItem; }
    TFileDetailCommanderOperationFrm& FileDetailCommanderOperationFrm() { return *m_actionStrip; }
    TToolbarFrm& ArrangeByTools() { return m_arrangeByTools; }
    toolkit::TZemTableControlContainer& TableContainer() { return m_container; }
    // Rectangles in frame coordinates.
    gui::TRect ResultBoxRect() const { return Offset(m_resultBox.Bounds(), m_containerRect); }
    gui::TRect PreviewPaneRect() const { return Offset(m_previewPane.Bounds(), m_containerRect); }
    gui::TRect ResultListRect() const;
    gui::TRect ActionStripRect() const;
    // What the action band shows while results are listed and none is selected; empty while the
    // strip has a result's actions or nothing is listed.
    std::string ActionBandHint();
    gui::TRect DetailsPanelRect() const;
    gui::TRect PreviewBevelRect() const;
    gui::TRect PreviewFrameRect() const;
    gui::TRect PreviewCaptionRect() const;
    gui::TRect ArrangeToolsRect() const;
    // Empty while the preview toolbar is hidden.
    gui::TRect PreviewToolsRect() const;
    bool DetailsPanelVisible() const { return m_detailsPanelVisible; }
    const std::string& PreviewCaption() const { return m_previewCaption; }
    const std::string& PreviewCaptionHint() const { return m_previewCaptionHint; }
    const gui::TIcon& PreviewHeaderIcon() const { return m_previewHeaderIcon; }
    std::int32_t SpacerHeight() const { return m_spacerHeight; }

    // Result frame events: the context menu (true: shown by the selected item, the event is
    // handled), the begin of a drag, and the group menu's open-folder entry with its separator
    // (inserted at the top of a menu of exactly two entries; removed from a longer one).
    bool ResultFrmContextPopup(gui::TPoint screenPoint);
    bool ResultFrmStartDrag(bool leftButtonDown);
    void AddOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu);
    // The group menu as it pops up (categories add or remove the open-folder entry); nothing here.
    virtual void ResultFrmPopupMenuPopup(std::vector<gui::TPopupEntry>&) {}
    void RemoveOpenFolderMenuItems(std::vector<gui::TPopupEntry>& menu);
    // The folder the open-folder entry opens for the selection; empty when none.
    std::string SelectionFolder();
    void OpenSelectionFolder();
    static constexpr std::int32_t kOpenFolderMenuCommand = 71101;

protected:
    // New items for the ids, in their order, each of its document's topic (the frame's, when it
    // has one), with group identifiers and sort keys loaded.
    virtual std::vector<std::unique_ptr<TViewItem>> CreateViewItems(
        const std::vector<std::int32_t>& ids);
    // The document's topic field; 8 when it has none.
    std::int32_t DocumentTopic(std::int32_t documentId);
    // Steps of a run between its timers: the list bracket, the index, the items.
    void SearchIndex(bool update, bool onlyIfChanged, const std::string& query);
    void MovePendingToList(std::size_t count);
    // CreateViewItems' items, kept in the item cache (one read of the index).
    std::vector<TViewItem*> MakeCachedItems(const std::vector<std::int32_t>& ids);
    void UpdateRefreshInterval();
    void SearchTimerTick();
    void RefreshTimerTick();
    void ResultLoadTimerTick();
    void ApplyTableDefinitions();
    void OperationFinished(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    void HighlightSettingsChanged(std::int32_t id, vcl::TObject* sender,
                                  const Zem::TNotifyArgs& args);
    App::TAppConfigUserConfigSection& UserSettings() const;

private:
    TSearchEnvironment& m_environment;
    TResultFrm m_resultFrm;
    TSearchListFrm m_querySearchListFrm{"QuerySearchListFrm"};
    std::unique_ptr<ISearchTimer> m_searchTimer;
    std::unique_ptr<ISearchTimer> m_refreshTimer;
    std::unique_ptr<ISearchTimer> m_resultLoadTimer;
    std::string m_lastQuery;
    std::int32_t m_lastDocumentCount = -1;
    std::int32_t m_lastDocumentIdCount = -1;
    // Shared: a preview job keeps its item alive until its result is delivered.
    std::map<std::int32_t, std::shared_ptr<TViewItem>> m_itemCache;
    // The results found but not listed yet, with the sort keys of those without items.
    TPendingResults m_pending;
    bool m_searching = false;
    bool m_scheduledOnlyIfChanged = false;
    bool m_scheduledNoUsageReport = false;
    std::vector<TSearchControlFrm*> m_searchControls;
    std::unique_ptr<TUserTypingStats> m_typingStats;
    std::int32_t m_arrangeBy = 0;
    bool m_grouped = true;
    bool m_searchHistoryLoaded = false;
    TLayoutType m_layoutType = TLayoutType::ltStandard;
    std::map<const TPreviewFrameClass*, std::unique_ptr<TPreviewFrm>> m_previewFrames;
    TPreviewFrm* m_currentPreview = nullptr;
    vcl::IPtr<Zem::INotifier> m_notifier;

    // Presentation (ResultSearchFrameLayout.cpp).
    void CreatePresentation();
    void CreatePreviewTools();
    void InitializeLayout();
    void SaveLayout();
    void FreePresentationFrames();
    // The selection is forgotten (the items are freed next).
    void ForgetSelection();
    void LayoutResultBox(const gui::TRect& bounds);
    void PlaceToolbars();
    void PaintResultBand(gui::TCanvas& canvas, const gui::TRect& box);
    // The window control follows a change of the layout or of what is painted.
    void PresentationChanged();
    void ReadLayoutSettings();
    static gui::TRect Offset(const gui::TRect& r, const gui::TRect& by) {
        return gui::OffsetRect(r, by.left, by.top);
    }
    std::string SettingName(const char* suffix) const;
    void StepSelection(std::int32_t step, vcl::TClass filter);
    void PreviewPaneSwitched(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);

    // The container's children outlive it.
    toolkit::TControlSlot m_resultBox{"ResultGroupBox"};
    toolkit::TControlSlot m_previewPane{"PreviewWebFrm"};
    toolkit::TZemTableControlContainer m_container;
    gui::TRect m_containerRect;
    std::unique_ptr<TFileDetailCommanderOperationFrm> m_actionStrip;
    TToolbarFrm m_arrangeByTools{"FArrangeByTools"};
    TToolbarFrm m_previewTools{"FPreviewTools"};
    bool m_previewToolsVisible = false;
    toolkit::TIconList m_iconsImageList;
    std::unique_ptr<TToolbarImageList> m_iconImages;
    std::vector<gui::TPopupEntry> m_layoutMenu;
    std::vector<gui::TPopupEntry> m_arrangeByMenu;
    std::vector<std::pair<std::string, std::int32_t>> m_arrangeByItems;
    std::vector<std::unique_ptr<TCustomFileDetailsFrm>> m_detailsFrames;
    TCustomFileDetailsFrm* m_currentDetails = nullptr;
    TViewItem* m_lastSelectedItem = nullptr;
    bool m_previewVisible = true;
    bool m_detailsPanelVisible = false;
    std::int32_t m_spacerHeight = 23;
    std::string m_resultCaption;
    std::string m_previewCaption;
    std::string m_previewCaptionHint;
    gui::TIcon m_previewHeaderIcon;
    gui::TRect m_arrangeToolsRect;
    gui::TRect m_previewToolsRect;
    vcl::IPtr<Zem::INotifier> m_presentationNotifier;
    TGroupBoxColors m_resultBoxColors;
    TGroupBoxColors m_previewPaneColors;
    bool m_hasBorderColor = false;
    gui::TColor m_borderColor = gui::clNone;
    bool m_hasTaskColors = false;
    gui::TColor m_taskColor1 = gui::clNone;
    gui::TColor m_taskColor2 = gui::clNone;
    // The terms of the last query, kept with the text they were made from.
    std::string m_termsText;
    bool m_termsOk = true;
    THighlightTerms m_terms;
    bool m_hasCustomFieldNames = false;
    std::vector<std::string> m_customFieldNames;
    THighlightImageList m_highlightImages;
    TKeywordButtons m_keywordButtons{m_previewTools};
    TMoreResultsBox m_moreResultsBox;
    std::unique_ptr<ISearchTimer> m_moreResultsTimer;
    TSearchGroupBox m_searchGroupBox{"SearchGroupBox", 0, 66, true};
    TSearchGroupBox m_findGroupBox{"FindGroupBox", 76, 80, true};
    TSearchGroupBox m_moreResultsGroupBox{"MoreResultsGroupBox", 166, 85, false};
    std::int32_t m_searchImageLeft = 177;
    std::int32_t m_searchImageWidth = 18;
    std::int32_t m_queryListWidth = 167;
    bool m_searchColumnShown = true;
    // Ends before the parts it paints and hosts.
    std::unique_ptr<TResultSearchFrameControl> m_windowControl;
    // Last: it goes first, before anything its handler touches.
    std::unique_ptr<gui::TSystemColorsListener> m_colorsListener;
};

}  // namespace search
