#include "search/ResultSearchFrame.h"

#include "search/ResultIdsDiff.h"

#include <algorithm>
#include <cmath>

#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "gui/Screen.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryErrors.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/viewbase/Drawing.h"
#include "vcl/StringCompare.h"

namespace search {
namespace {

constexpr std::int32_t kHighlightToggleIcon = 36;
constexpr std::int32_t kSearchBoxIcon = 37;
constexpr std::int32_t kMoreResultsBoxIcon = 38;
constexpr std::int32_t kSearchButtonWidth = 18;
// The group header: an expand button, the group's short identifier in bold and a separator line.
const char kGroupRowDefinition[] =
    "<table border=2 cellspacing=0 groupbgcolor=clWindow>\r\n<col><col width=3><col "
    "width=*>\r\n<tr height=10>\r\n"
    "<td colspan=3><tr>\r\n  <td valign=middle><property name=expanded groupbutton>\r\n  <td>  <td "
    "valign=middle "
    "style=[fsBold]><property name=ShortGroupIdentifier>\r\n<tr>\r\n<td colspan=3><separator "
    "color=clHighlight><tr "
    "height=1>\r\n<td colspan=3></table>";

std::size_t CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// ---- TUserTypingStats ----

TUserTypingStats::TUserTypingStats(std::int32_t initialAverage) {
    while (m_samples.size() < 25) {
        AddSample(initialAverage);
    }
}

void TUserTypingStats::AddSample(std::int64_t interval) {
    const std::int32_t sample =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(interval, 250, 4000));
    m_total += sample;
    m_samples.push_back(sample);
    while (m_samples.size() > 50) {
        m_total -= m_samples.front();
        m_samples.erase(m_samples.begin());
    }
}

std::int32_t TUserTypingStats::GetAverage() const {
    if (m_samples.empty()) {
        return 1000;
    }
    const std::int64_t average = m_total / static_cast<std::int64_t>(m_samples.size());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(average, 250, 2500));
}

void TUserTypingStats::RecordText(const std::string& text, std::uint32_t tickNow) {
    if (text.compare(0, m_lastText.size(), m_lastText) == 0 && text.size() > m_lastText.size() &&
        CodePoints(text) == CodePoints(m_lastText) + 1) {
        // The tick count wraps: the difference of two readings is taken modulo 2^32.
        const std::int64_t interval = static_cast<std::int32_t>(tickNow - m_lastTick);
        if (interval >= 0 && interval <= 3 * static_cast<std::int64_t>(GetAverage())) {
            AddSample(interval);
        }
    }
    m_lastText = text;
    m_lastTick = tickNow;
}

// ---- TBaseResultSearchFrm ----

TBaseResultSearchFrm::TBaseResultSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TSearchFrm(owner), m_environment(environment) {
    m_searchTimer = m_environment.CreateTimer();
    m_searchTimer->SetInterval(500);
    m_searchTimer->onTimer = [this] { SearchTimerTick(); };
    m_refreshTimer = m_environment.CreateTimer();
    m_refreshTimer->SetInterval(250);
    m_refreshTimer->onTimer = [this] { RefreshTimerTick(); };
    m_resultLoadTimer = m_environment.CreateTimer();
    m_resultLoadTimer->SetInterval(125);
    m_resultLoadTimer->onTimer = [this] { ResultLoadTimerTick(); };
    auto* notifier = new Zem::TNotifier(this);
    m_notifier = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->Register(kNotifyOperationFinished,
                       Zem::MakeNotifyHandler<&TBaseResultSearchFrm::OperationFinished>(this),
                       nullptr);
    notifier->Register(
        kNotifyHighlightSettingsChanged,
        Zem::MakeNotifyHandler<&TBaseResultSearchFrm::HighlightSettingsChanged>(this), nullptr);
    m_resultFrm.List().SetOwnsObjects(false);
    m_resultFrm.OnGetHighlightTerms = [this](TResultFrm&, THighlightTerms& terms) {
        GetHighlightTerms(terms);
    };
    // A click or a key that selects a result shows its details, actions and preview.
    m_resultFrm.CustomView().onSelectionChanged = [this](toolkit::TCustomView&) {
        SelectionChanged();
    };
    m_resultFrm.onContextPopup = [this](TResultFrm&, gui::TPoint screenPoint) {
        ResultFrmContextPopup(screenPoint);
    };
    CreatePresentation();
    m_keywordButtons.onKeywordClick = [this](const TKeywordToolButtonData& record, bool backward) {
        KeywordButtonClick(record, backward);
    };
    LoadSearchButton();
}

bool TBaseResultSearchFrm::GetHighlightTerms(THighlightTerms& terms) {
    terms.clear();
    const std::string text = IndexEngine::TrimText(m_lastQuery);
    if (text.empty()) {
        return true;
    }
    // The terms are made again only when the query text changed (the rows ask for each cell).
    if (text != m_termsText) {
        m_terms.clear();
        IndexEngine::TTokenList tokens;
        // The query language reads text in the system code page.
        m_termsOk =
            IndexEngine::TokenizeQuery(platform::WideToAnsi(platform::Utf8ToUtf16(text)), tokens) &&
            CollectHighlightTerms(tokens, HighlightCustomFieldNames(), m_terms);
        if (!m_termsOk) {
            m_terms.clear();
        }
        for (THighlightTerm& term : m_terms) {
            term.text = platform::Utf16ToUtf8(platform::AnsiToWide(term.text));
        }
        m_termsText = text;
    }
    terms = m_terms;
    return m_termsOk;
}

void TBaseResultSearchFrm::SetHighlightCustomFieldNames(const std::vector<std::string>& names) {
    m_hasCustomFieldNames = true;
    m_customFieldNames = names;
    std::sort(m_customFieldNames.begin(), m_customFieldNames.end(),
              [](const std::string& a, const std::string& b) { return CompareTextUtf8(a, b) < 0; });
    m_termsText.clear();
}

bool TResultSearchFrameClass::GetTopicClause(std::string& clause) const {
    std::int32_t topic = 0;
    if (!GetTopic(topic)) {
        return false;
    }
    clause = "(@topic=" + std::to_string(topic) + ")";
    return true;
}

TCategoryFrameClass::TCategoryFrameClass(const TCategoryFrameRow& row)
    : TResultSearchFrameClass(row.showTabKey), m_row(row) {}

bool TCategoryFrameClass::GetTopic(std::int32_t& topic) const {
    topic = m_row.topic;
    return true;
}

std::string TCategoryFrameClass::ClassName() const {
    return m_row.className;
}

std::unique_ptr<TSearchFrm> TCategoryFrameClass::Create(vcl::TObject* owner) const {
    return m_row.create(owner);
}

void TCategoryFrameClass::GetCategoryName(std::string& name) const {
    name = m_row.categoryName;
}

void TCategoryFrameClass::GetTabCaption(std::string& caption) const {
    caption = m_row.tabCaption;
}

std::int32_t TCategoryFrameClass::GetTabOrder() const {
    return m_row.tabOrder;
}

bool TCategoryFrameClass::GetTabIcon(gui::TIcon&, std::int32_t, const std::string&,
                                     std::int32_t) const {
    return false;
}

TBaseResultSearchFrm::~TBaseResultSearchFrm() {
    m_moreResultsTimer.reset();
    m_searchTimer->SetEnabled(false);
    m_refreshTimer->SetEnabled(false);
    m_resultLoadTimer->SetEnabled(false);
    m_presentationNotifier.Reset();
    FreePresentationFrames();
    m_resultFrm.DetachView();
    m_pending.Clear();
    m_resultFrm.ClearList();
    while (!m_itemCache.empty()) {
        m_itemCache.erase(std::prev(m_itemCache.end()));
    }
    m_notifier.Reset();
}

App::TAppConfigUserConfigSection& TBaseResultSearchFrm::UserSettings() const {
    return App::GetAppConfig().UserSection();
}

void TBaseResultSearchFrm::OperationFinished(std::int32_t, vcl::TObject*,
                                             const Zem::TNotifyArgs& args) {
    // A shrink renumbers the documents: no cached item may survive it.
    if (!args.empty() && args[0] != nullptr && args[0]->ClassName() == "TIndexShrinkOperation") {
        ClearResults(true);
    }
}

void TBaseResultSearchFrm::InitializeFrame() {
    TSearchFrm::InitializeFrame();
    RegisterSearchControl(m_querySearchListFrm);
    gui::TIcon toggleIcon;
    toolkit::LoadApplicationIcon(toggleIcon, kHighlightToggleIcon, m_highlightImages.Width(),
                                 m_highlightImages.Height());
    m_keywordButtons.highlightImageIndex = m_highlightImages.SetTogglePicture(toggleIcon);
    RebuildHighlightImages();
    HighlightToggleButton()->SetImageIndex(m_keywordButtons.highlightImageIndex);
    HighlightToggleButton()->SetDown(
        UserSettings().GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview));
    SelectionChanged();
    m_searchTimer->SetEnabled(false);
    m_searchTimer->SetInterval(50);
    ReadLayoutSettings();
    const std::string key = FrameClass().ClassName() + "_SortField";
    m_arrangeBy = SetArrangeBy(App::GetAppConfig().DisplaySection().ReadInteger(key, -1));
    GetDefaultSortField(m_resultFrm.DefaultSortField);
    ApplyTableDefinitions();
    InitializeLayout();
}

void TBaseResultSearchFrm::FinalizeFrame() {
    TSearchFrm::FinalizeFrame();
    SaveLayout();
    m_typingStats.reset();
    const std::string key = FrameClass().ClassName() + "_SortField";
    // -1 is the default: writing it deletes the stored value.
    App::GetAppConfig().DisplaySection().WriteInteger(key, m_arrangeBy, -1);
    ClearResults(false);
}

void TBaseResultSearchFrm::Activate(TSearchFrm* previousFrame) {
    if (AcceptsQueryFromOtherTab() &&
        UserSettings().GetBoolean(App::UserKeys::KeepKeywordsInTabs)) {
        m_querySearchListFrm.SetText(std::string());
    }
    TSearchFrm::Activate(previousFrame);
    m_typingStats = std::make_unique<TUserTypingStats>(
        UserSettings().GetInteger(App::UserKeys::UserTypingRate));
    if (!m_searchHistoryLoaded) {
        LoadSearchHistory();
        m_searchHistoryLoaded = true;
    }
    if (UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) || !IsSearchEmpty()) {
        m_searchTimer->SetEnabled(true);
    }
    m_refreshTimer->SetEnabled(false);
    m_refreshTimer->SetInterval(250);
    m_refreshTimer->SetEnabled(true);
    m_moreResultsTimer = m_environment.CreateTimer();
    m_moreResultsTimer->SetEnabled(false);
    m_moreResultsTimer->onTimer = [this] {
        m_moreResultsTimer->SetEnabled(false);
        RecountMoreResults();
    };
}

void TBaseResultSearchFrm::Deactivate() {
    TSearchFrm::Deactivate();
    if (m_typingStats) {
        UserSettings().SetInteger(App::UserKeys::UserTypingRate, m_typingStats->GetAverage());
    }
    // The preview is reset (its caption, icon and toolbar with it) and the cached preview and
    // details frames freed.
    ResetPreview();
    FreePresentationFrames();
    m_keywordButtons.Clear();
    m_moreResultsTimer.reset();
    m_moreResultsBox.Hide();
    m_moreResultsGroupBox.visible = false;
    ClearResults(false);
    m_lastQuery.clear();
    m_searchTimer->SetEnabled(false);
    m_refreshTimer->SetEnabled(false);
    m_resultLoadTimer->SetEnabled(false);
    UpdateResultCaption(true);
}

void TBaseResultSearchFrm::ClearSearch() {
    m_querySearchListFrm.Reset();
    ResetSearchControls();
    if (UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) ||
        !SearchControlsAreEmpty()) {
        ScheduleSearch(50, true, true);
    } else {
        ClearQueryAndResults();
    }
    UpdateResultCaption();
}

void TBaseResultSearchFrm::SetQueryText(const std::string& text) {
    m_querySearchListFrm.SetText(text);
    ResetSearchControls();
    if (UserSettings().GetBoolean(App::UserKeys::RememberSearchedWords)) {
        SaveSearchHistory();
    }
    ScheduleSearch(50, false);
}

void TBaseResultSearchFrm::HandleShortcut(TKeyMessage& msg, bool& handled) {
    if (msg.key == kVkF5 && (msg.shift & gui::ssCtrl) == 0) {
        RerunIfChanged();
        handled = true;
        return;
    }
    // Ctrl+1 ... Ctrl+5: the next hit of a keyword; with Shift, the previous one.
    if (msg.key >= '1' && msg.key <= '5' && (msg.shift & gui::ssCtrl) != 0 &&
        (msg.shift & gui::ssAlt) == 0) {
        PressKeywordButton(msg.key - '0', (msg.shift & gui::ssShift) != 0);
        handled = true;
        return;
    }
    if (TViewItem* item = GetSelectedItem()) {
        item->HandleKeyDown(msg, handled);
    }
    if (!handled) {
        TSearchFrm::HandleShortcut(msg, handled);
    }
}

void TBaseResultSearchFrm::ApplyTableDefinitions() {
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    list.BeginUpdate();
    try {
        m_resultFrm.SetTableBuilderClass(GetTableBuilderClass(), GetTableBuilderIdentity());
        std::string groupDefinition;
        GetTableDefinition(groupDefinition);
        m_resultFrm.SetGroupTableDefinition(groupDefinition);
        std::string rowDefinition;
        GetLayoutTableDefinition(rowDefinition);
        if (!rowDefinition.empty()) {
            m_resultFrm.SetTableDefinition(rowDefinition);
        }
        m_resultFrm.SetGrouped(m_grouped);
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

void TBaseResultSearchFrm::UpdateView() {
    ApplyTableDefinitions();
    RerunIfChanged();
    UpdateResultCaption();
}

void TBaseResultSearchFrm::GetTableDefinition(std::string& text) {
    text = kGroupRowDefinition;
}

toolkit::TZemCustomViewTableBuilderClass TBaseResultSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TResultFrameTableBuilder>();
}

void TBaseResultSearchFrm::ResetSearchControls() {
    for (std::size_t i = 1; i < m_searchControls.size(); ++i) {
        m_searchControls[i]->Reset();
    }
}

bool TBaseResultSearchFrm::SearchControlsAreEmpty() {
    for (std::size_t i = 1; i < m_searchControls.size(); ++i) {
        if (!m_searchControls[i]->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool TBaseResultSearchFrm::IsSearchEmpty() {
    return SearchControlsAreEmpty() && m_querySearchListFrm.GetText().empty();
}

void TBaseResultSearchFrm::RegisterSearchControl(TSearchControlFrm& frame) {
    m_searchControls.push_back(&frame);
    frame.OnChange = [this](TSearchControlFrm& sender, std::uint8_t kind, const std::string& value,
                            bool commit) { SearchControlChanged(sender, kind, value, commit); };
}

void TBaseResultSearchFrm::SearchControlChanged(TSearchControlFrm&, std::uint8_t kind,
                                                const std::string& value, bool commit) {
    if (commit) {
        ScheduleSearch(50, false);
        if (UserSettings().GetBoolean(App::UserKeys::RememberSearchedWords)) {
            SaveSearchHistory();
        }
    } else {
        OnQueryTyping(kind == 1, value);
    }
}

void TBaseResultSearchFrm::OnQueryTyping(bool typed, const std::string& text) {
    if (!UserSettings().GetBoolean(App::UserKeys::SearchAsYouType)) {
        return;
    }
    if (IsSearchEmpty() && !UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery)) {
        ClearQueryAndResults();
        return;
    }
    if (!typed) {
        if (UserSettings().GetBoolean(App::UserKeys::RememberSearchedWords)) {
            SaveSearchHistory();
        }
        ScheduleSearch(50, true, true);
        return;
    }
    if (!m_typingStats) {
        m_typingStats = std::make_unique<TUserTypingStats>(
            UserSettings().GetInteger(App::UserKeys::UserTypingRate));
    }
    const std::size_t length = CodePoints(text);
    const double factor = length == 1 ? 3 : length == 2 ? 2.5 : length == 3 ? 2.25 : 2;
    m_typingStats->RecordText(text, m_environment.TickCount());
    ScheduleSearch(static_cast<std::int32_t>(std::trunc(m_typingStats->GetAverage() * factor)),
                   true);
}

void TBaseResultSearchFrm::SearchButtonClick() {
    if (UserSettings().GetBoolean(App::UserKeys::RememberSearchedWords)) {
        SaveSearchHistory();
    }
    ScheduleSearch(50, false);
}

void TBaseResultSearchFrm::ClearMainSearchLinkClick() {
    m_querySearchListFrm.Reset();
    if (UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) || !IsSearchEmpty()) {
        ScheduleSearch(50, true);
    } else {
        ClearQueryAndResults();
    }
}

void TBaseResultSearchFrm::ClearSearchLinkClick() {
    ResetSearchControls();
    if (UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) || !IsSearchEmpty()) {
        ScheduleSearch(50, true);
    } else {
        ClearQueryAndResults();
    }
}

void TBaseResultSearchFrm::ScheduleSearch(std::int32_t delay, bool onlyIfChanged,
                                          bool noUsageReport) {
    delay = std::min(delay, 4000);
    m_searchTimer->SetEnabled(false);
    m_scheduledOnlyIfChanged = onlyIfChanged;
    m_scheduledNoUsageReport = noUsageReport;
    if (delay <= 0) {
        RunQuery(false, onlyIfChanged, noUsageReport);
        return;
    }
    m_searchTimer->SetInterval(delay);
    m_searchTimer->SetEnabled(true);
}

void TBaseResultSearchFrm::RerunIfChanged() {
    if (!IsSearchEmpty() || UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery)) {
        ScheduleSearch(50, true, true);
    }
}

void TBaseResultSearchFrm::SearchTimerTick() {
    RunQuery(false, m_scheduledOnlyIfChanged, m_scheduledNoUsageReport);
}

void TBaseResultSearchFrm::BeginSearch(bool update) {
    m_searching = true;
    Zem::TBooleanWrapper argument(update);
    Zem::SendNotification(this, kNotifySearchBegins, Zem::TNotifyArgs{&argument});
    UpdateResultCaption();
}

void TBaseResultSearchFrm::EndSearch(bool update) {
    m_searching = false;
    Zem::TBooleanWrapper argument(update);
    Zem::SendNotification(this, kNotifySearchEnds, Zem::TNotifyArgs{&argument});
    UpdateResultCaption();
    if (!update && m_moreResultsTimer) {
        m_moreResultsTimer->SetEnabled(false);
        m_moreResultsTimer->SetInterval(
            m_typingStats ? static_cast<std::int32_t>(std::trunc(m_typingStats->GetAverage() * 1.5))
                          : 375);
        m_moreResultsTimer->SetEnabled(true);
    }
}

void TBaseResultSearchFrm::SearchCleared() {
    Zem::SendNotificationNoArgs(this, kNotifySearchCleared);
    UpdateResultCaption();
}

void TBaseResultSearchFrm::RunQuery(bool update, bool onlyIfChanged, bool noUsageReport) {
    if (update && m_lastQuery.empty()) {
        update = false;
    }
    if (!update && !noUsageReport && !IsSearchEmpty()) {
        std::string category;
        FrameClass().GetCategoryName(category);
        m_environment.ReportSearchUsage(category);
    }
    BeginSearch(update);
    // From here EndSearch runs on every path, a query that raises included: the indexing queue
    // stays paused while it has counted more 70003 than 70004, and while Searching is set no
    // timer of the frame does any work.
    try {
        m_searchTimer->SetEnabled(false);
        m_refreshTimer->SetEnabled(false);
        m_resultLoadTimer->SetEnabled(false);
        if (!update) {
            gui::SetScreenCursor(gui::TCursor::crHourGlass);
        }
        auto restore = [&] {
            UpdateRefreshInterval();
            m_refreshTimer->SetEnabled(true);
            if (!update) {
                gui::SetScreenCursor(gui::TCursor::crDefault);
            }
            if (!m_pending.Empty()) {
                m_resultLoadTimer->SetEnabled(true);
            }
        };
        try {
            std::string query;
            if (update) {
                query = m_lastQuery;
            } else {
                BuildIndexQuery(query);
            }
            if (update || !onlyIfChanged || query != m_lastQuery) {
                SearchIndex(update, onlyIfChanged, query);
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
    } catch (...) {
        EndSearch(update);
        throw;
    }
    EndSearch(update);
}

void TBaseResultSearchFrm::SearchIndex(bool update, bool onlyIfChanged, const std::string& query) {
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    list.BeginUpdate();
    if (!update) {
        m_resultFrm.SuspendGrouping(true);
    }
    auto close = [&] {
        if (!update) {
            m_resultFrm.SuspendGrouping(false);
        }
        list.EndUpdate();
    };
    // Chosen once the groups are back: while they are suspended, row 0 is no header.
    bool selectFirst = false;
    try {
        if (!update) {
            if (!onlyIfChanged) {
                m_resultFrm.ClearList();
            }
            m_lastQuery = query;
        }
        IndexEngine::TDesktopIndex* index = m_environment.Index();
        std::int32_t liveCount = 0;
        std::int32_t idCount = 0;
        std::vector<std::int32_t> ids;
        bool ok = true;
        if (index != nullptr) {
            liveCount = index->GetDocumentCount();
            idCount = index->GetDocumentIDCount();
            ok = index->Search(platform::Utf8ToUtf16(query), &ids);
        }
        if (ok) {
            m_pending.Clear();
            if (!update && onlyIfChanged) {
                m_resultFrm.ClearList();
            }
            m_lastDocumentCount = liveCount;
            m_lastDocumentIdCount = idCount;
            std::vector<std::int32_t> shown;
            if (update) {
                for (vcl::TObject* object :
                     list.GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
                    shown.push_back(static_cast<TViewItem*>(object)->DocumentId());
                }
            }
            const TResultIdsDiff diff(ids, std::move(shown), [this](std::int32_t id) {
                return m_itemCache.count(id) != 0;
            });
            // Ids without an item wait with their sort keys, read together in one read of the
            // index, until they are listed; where the category cannot read the keys alone, they
            // are made into items at once, together.
            m_pending.Assign(
                diff, m_arrangeBy,
                [this](std::int32_t id) {
                    TViewItem* item = m_itemCache.find(id)->second.get();
                    item->Refresh();
                    return item;
                },
                [this](const std::vector<std::int32_t>& fresh,
                       std::vector<TPendingResults::TSortKey>& keys,
                       std::u16string& texts) { return ReadResultSortKeys(fresh, keys, texts); },
                [this](const std::vector<std::int32_t>& fresh) { return MakeCachedItems(fresh); });
            if (diff.AnyGone()) {
                std::vector<vcl::TObject*> gone;
                for (vcl::TObject* object :
                     list.GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
                    if (diff.IsGone(static_cast<TViewItem*>(object)->DocumentId())) {
                        gone.push_back(object);
                    }
                }
                for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
                    list.Remove(*it);
                }
            }
            if (!update) {
                AfterQuery();
            }
        } else if (!update && !onlyIfChanged) {
            m_pending.Clear();
            // Why it did not run: letters of another language setting, symbols, nesting, or
            // its syntax.
            m_environment.ShowError(IndexEngine::QueryErrorTextOf(platform::Utf8ToUtf16(query)));
        }
        if (!m_pending.Empty()) {
            MovePendingToList(update ? 300 : 75);
            selectFirst =
                !update && UserSettings().GetBoolean(App::UserKeys::AutoSelectFirstResultOnSearch);
        }
    } catch (...) {
        close();
        throw;
    }
    close();
    if (selectFirst) {
        SelectFirstResult();
    } else {
        // The results changed or went: a selection they lost takes its details and preview along.
        SelectionChanged();
    }
}

std::int32_t TBaseResultSearchFrm::DocumentTopic(std::int32_t documentId) {
    constexpr std::int32_t kSpecialTopic = 8;
    std::int32_t topic = kSpecialTopic;
    if (IndexEngine::TDesktopIndex* index = m_environment.Index()) {
        IndexEngine::TDesktopIndexCustomFieldInfoDynArray fields;
        std::string data;
        double date = 0;
        std::u16string uri;
        if (index->GetDocumentFields(documentId, false, fields, {IndexEngine::Fields::kTopic}, data,
                                     false, date, uri)) {
            for (const auto& field : fields) {
                if (field.fieldID == IndexEngine::Fields::kTopic &&
                    std::holds_alternative<std::int32_t>(field.value)) {
                    topic = std::get<std::int32_t>(field.value);
                }
            }
        }
    }
    return topic;
}

std::vector<std::unique_ptr<TViewItem>> TBaseResultSearchFrm::CreateViewItems(
    const std::vector<std::int32_t>& ids) {
    std::int32_t frameTopic = 0;
    const bool oneTopic = GetTopic(frameTopic);
    std::vector<std::unique_ptr<TViewItem>> items;
    items.reserve(ids.size());
    std::vector<TViewItem*> loading;
    loading.reserve(ids.size());
    for (std::int32_t id : ids) {
        std::unique_ptr<TViewItem> item =
            CreateViewItemForTopic(oneTopic ? frameTopic : DocumentTopic(id));
        item->SetDocumentId(id);
        item->SetSearchFrame(this);
        loading.push_back(item.get());
        items.push_back(std::move(item));
    }
    LoadItemsFields(loading);
    return items;
}

void TBaseResultSearchFrm::LoadItemsFields(const std::vector<TViewItem*>& items) {
    for (TViewItem* item : items) {
        LoadItemFields(*item);
    }
}

bool TBaseResultSearchFrm::ReadResultSortKeys(const std::vector<std::int32_t>&,
                                              std::vector<TResultSortKey>&, std::u16string&) {
    return false;
}

int TBaseResultSearchFrm::CompareViewItems(TViewItem* a, TViewItem* b) {
    return TResultFrm::CompareItems(a, b);
}

std::vector<TViewItem*> TBaseResultSearchFrm::MakeCachedItems(
    const std::vector<std::int32_t>& ids) {
    std::vector<std::unique_ptr<TViewItem>> made = CreateViewItems(ids);
    std::vector<TViewItem*> items;
    items.reserve(made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        auto placed = m_itemCache.emplace_hint(m_itemCache.end(), ids[i], std::move(made[i]));
        items.push_back(placed->second.get());
    }
    return items;
}

void TBaseResultSearchFrm::MovePendingToList(std::size_t count) {
    toolkit::TCustomViewGroupedObjectList& list = m_resultFrm.List();
    const std::size_t n = std::min(count, m_pending.Size());
    m_pending.SortFront(n);
    m_pending.MakeItems(
        n, [this](const std::vector<std::int32_t>& ids) { return MakeCachedItems(ids); });
    list.BeginUpdate();
    try {
        for (std::size_t i = 0; i < n; ++i) {
            list.Add(m_pending[i].item);
        }
    } catch (...) {
        m_pending.DropFront(n);
        list.EndUpdate();
        throw;
    }
    m_pending.DropFront(n);
    list.EndUpdate();
}

void TBaseResultSearchFrm::ResultLoadTimerTick() {
    if (m_searching || !m_environment.MainWindowExists() || !m_environment.FrameShown()) {
        return;
    }
    if (!m_environment.MainWindowInFront()) {
        return;
    }
    m_resultLoadTimer->SetEnabled(false);
    // After the first screen the rest is put in order at once.
    m_pending.SortFront(m_pending.Size());
    MovePendingToList(300);
    if (!m_pending.Empty()) {
        m_resultLoadTimer->SetEnabled(true);
    }
}

void TBaseResultSearchFrm::UpdateRefreshInterval() {
    const std::size_t n =
        static_cast<std::size_t>(std::max(0, m_resultFrm.List().GetCount())) + m_pending.Size();
    std::int32_t interval = 20000;
    if (n == 0) {
        interval = 250;
    } else if (n < 200) {
        interval = 1000;
    } else if (n <= 10000) {
        interval = 5000;
    }
    m_refreshTimer->SetInterval(interval);
}

void TBaseResultSearchFrm::RefreshTimerTick() {
    UpdateRefreshInterval();
    if (m_searching || !m_environment.MainWindowExists() || !m_environment.FrameShown() ||
        !m_environment.MainWindowInFront()) {
        return;
    }
    if (!UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) &&
        m_resultFrm.List().GetCount() == 0) {
        return;
    }
    IndexEngine::TDesktopIndex* index = m_environment.Index();
    if (index == nullptr) {
        return;
    }
    m_refreshTimer->SetEnabled(false);
    if (index->GetDocumentCount() != m_lastDocumentCount ||
        index->GetDocumentIDCount() != m_lastDocumentIdCount) {
        RunQuery(true, false, true);
    }
    m_refreshTimer->SetEnabled(true);
}

void TBaseResultSearchFrm::ClearResults(bool recalcRefreshInterval) {
    m_resultLoadTimer->SetEnabled(false);
    if (m_currentPreview != nullptr) {
        m_currentPreview->SetItem(nullptr);
    }
    ForgetSelection();
    m_resultFrm.ClearList();
    m_pending.Clear();
    m_pending.ForgetKeys();
    while (!m_itemCache.empty()) {
        m_itemCache.erase(std::prev(m_itemCache.end()));
    }
    m_lastDocumentCount = -1;
    m_lastDocumentIdCount = -1;
    if (recalcRefreshInterval) {
        UpdateRefreshInterval();
    }
    if (!UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery)) {
        m_refreshTimer->SetEnabled(false);
    }
}

void TBaseResultSearchFrm::ClearQueryAndResults() {
    m_searchTimer->SetEnabled(false);
    ClearResults(false);
    m_lastQuery.clear();
    SearchCleared();
    RecountMoreResults();
}

TViewItem* TBaseResultSearchFrm::GetSelectedItem() {
    const std::vector<std::int32_t> selected = m_resultFrm.SelectedIndexes();
    return selected.size() == 1 ? m_resultFrm.ItemAt(selected[0]) : nullptr;
}

std::shared_ptr<TViewItem> TBaseResultSearchFrm::SharedItem(const TViewItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    auto it = m_itemCache.find(item->DocumentId());
    return it != m_itemCache.end() && it->second.get() == item ? it->second : nullptr;
}

std::vector<TViewItem*> TBaseResultSearchFrm::GetAllResultItems() {
    std::vector<TViewItem*> items;
    for (vcl::TObject* object :
         m_resultFrm.List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
        items.push_back(static_cast<TViewItem*>(object));
    }
    m_pending.SortFront(m_pending.Size());
    m_pending.MakeItems(m_pending.Size(), [this](const std::vector<std::int32_t>& ids) {
        return MakeCachedItems(ids);
    });
    for (std::size_t i = 0; i < m_pending.Size(); ++i) {
        items.push_back(m_pending[i].item);
    }
    return items;
}

bool TBaseResultSearchFrm::GetTopic(std::int32_t& topic) const {
    const auto* cls = dynamic_cast<const TResultSearchFrameClass*>(&FrameClass());
    return cls != nullptr && cls->GetTopic(topic);
}

bool TBaseResultSearchFrm::GetTopicClause(std::string& clause) const {
    std::int32_t topic = 0;
    if (!GetTopic(topic)) {
        return false;
    }
    clause = "(@topic=" + std::to_string(topic) + ")";
    return true;
}

namespace {

std::string HistoryValueName(const TSearchFrm& frame, const TSearchControlFrm& control) {
    return frame.FrameClass().ClassName() + "_" + control.Name();
}

}  // namespace

void TBaseResultSearchFrm::LoadSearchHistory() {
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    const std::int32_t maximum = history.GetInteger(App::SearchHistoryKeys::MaximumSearchesPerList);
    for (TSearchControlFrm* control : m_searchControls) {
        control->LoadHistory(history.ReadString(HistoryValueName(*this, *control), std::string()),
                             maximum);
    }
}

void TBaseResultSearchFrm::SaveSearchHistory() {
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    const std::int32_t maximum = history.GetInteger(App::SearchHistoryKeys::MaximumSearchesPerList);
    for (TSearchControlFrm* control : m_searchControls) {
        if (!control->KeepsHistory()) {
            continue;
        }
        const std::string name = HistoryValueName(*this, *control);
        const std::string merged = control->SaveHistory(history.ReadString(name, std::string()));
        // An empty text deletes the value.
        history.WriteString(name, merged, std::string());
        control->LoadHistory(merged, maximum);
    }
}

void TBaseResultSearchFrm::ClearSearchHistory() {
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    for (TSearchControlFrm* control : m_searchControls) {
        control->LoadHistory(std::string(), 0);
        history.DeleteValue(HistoryValueName(*this, *control));
    }
}

std::int32_t TBaseResultSearchFrm::SetArrangeBy(std::int32_t code) {
    m_arrangeBy = code;
    return code;
}

void TBaseResultSearchFrm::ChangeArrangeBy(std::int32_t code) {
    m_arrangeBy = SetArrangeBy(code);
    if (m_resultFrm.List().GetCount() > 0) {
        ClearResults(true);
        UpdateView();
        ScheduleSearch(50, false, true);
    } else {
        UpdateView();
    }
}

// ---- keyword buttons and highlighting ----

void TBaseResultSearchFrm::HighlightSettingsChanged(std::int32_t, vcl::TObject*,
                                                    const Zem::TNotifyArgs&) {
    RebuildHighlightImages();
    RebuildKeywordButtons();
}

void TBaseResultSearchFrm::RebuildHighlightImages() {
    std::array<std::uint32_t, 10> colors{};
    App::GetHighlightColors(UserSettings(), colors);
    std::array<gui::TColor, 10> swatches{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        swatches[i] = static_cast<gui::TColor>(colors[i]);
    }
    m_highlightImages.RebuildSwatches(swatches);
}

void TBaseResultSearchFrm::RebuildKeywordButtons() {
    THighlightTerms terms;
    GetHighlightTerms(terms);
    m_keywordButtons.Rebuild(terms);
    PlaceToolbars();
}

void TBaseResultSearchFrm::PressKeywordButton(std::int32_t n, bool backward) {
    if (const TKeywordToolButtonData* record = m_keywordButtons.RecordForShortcut(n)) {
        const TKeywordToolButtonData copy = *record;
        KeywordButtonClick(copy, backward);
    }
}

void TBaseResultSearchFrm::KeywordButtonClick(const TKeywordToolButtonData& record, bool backward) {
    if (m_currentPreview == nullptr) {
        return;
    }
    if (IKeywordHighlight* highlight = m_currentPreview->KeywordHighlight()) {
        highlight->FindKeyword(record.Text, record.IsPhrase, backward);
    }
}

void TBaseResultSearchFrm::HighlightToggleClick() {
    App::TAppConfigUserConfigSection& user = UserSettings();
    const bool on = !user.GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview);
    user.SetBoolean(App::UserKeys::UseKeywordsHighlightInPreview, on);
    HighlightToggleButton()->SetDown(on);
    if (m_currentPreview == nullptr) {
        return;
    }
    if (!on) {
        // The selected result is shown again, without highlighting.
        const std::shared_ptr<TViewItem> item = m_currentPreview->Item();
        m_currentPreview->SetItem(nullptr);
        m_currentPreview->SetItem(item);
    } else if (IKeywordHighlight* highlight = m_currentPreview->KeywordHighlight()) {
        highlight->ApplyHighlight();
    }
}

void TBaseResultSearchFrm::InstallKeywordHighlight(IKeywordHighlight& highlight) {
    highlight.SetHighlightHandlers(
        [this](std::array<gui::TColor, 10>& colors) {
            RebuildHighlightImages();
            std::array<std::uint32_t, 10> values{};
            App::GetHighlightColors(UserSettings(), values);
            for (std::size_t i = 0; i < values.size(); ++i) {
                colors[i] = static_cast<gui::TColor>(values[i]);
            }
        },
        [this](THighlightTerms& terms) { GetHighlightTerms(terms); },
        [this] { return UserSettings().GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview); },
        [this] { return UserSettings().GetBoolean(App::UserKeys::AutoScrollToKeywordInPreview); });
}

// ---- the more-results box ----

void TBaseResultSearchFrm::RecountMoreResults() {
    std::string text;
    GetQueryText(text);
    text = IndexEngine::TrimText(text);
    IndexEngine::TDesktopIndex* index = m_environment.Index();
    if (!App::GetAppConfig().DisplaySection().GetBoolean(App::DisplayKeys::UseMoreResultBox) ||
        !SearchControlsAreEmpty() || text.empty() || index == nullptr) {
        m_moreResultsBox.Hide();
    } else {
        m_moreResultsBox.Show(CountOtherCategories(FrameClass(), *index, text));
        m_moreResultsGroupBox.height = m_moreResultsBox.ClientHeight();
    }
    m_moreResultsGroupBox.visible = m_moreResultsBox.Visible();
    ArrangeGroupBoxes();
}

void TBaseResultSearchFrm::MoreResultsLinkClick(std::size_t row) {
    if (row >= m_moreResultsBox.Rows().size() || m_moreResultsBox.Rows()[row].categoryIndex < 0) {
        return;
    }
    std::string text;
    GetQueryText(text);
    SearchInCategory(m_moreResultsBox.Rows()[row].categoryName, IndexEngine::TrimText(text));
}

// ---- the left column ----

void TBaseResultSearchFrm::ArrangeGroupBoxes() {
    const TSearchGroupBox& above = m_findGroupBox.visible ? m_findGroupBox : m_searchGroupBox;
    m_moreResultsGroupBox.top = above.Bottom() + 10;
}

void TBaseResultSearchFrm::SetColumnWidth(std::int32_t width) {
    m_searchGroupBox.width = width;
    m_findGroupBox.width = width;
    m_moreResultsGroupBox.width = width;
    LayoutChanged();
}

void TBaseResultSearchFrm::LoadSearchButton() {
    platform::Image picture;
    App::LoadBrandedBitmap(picture, "SEARCHBUTTON",
                           static_cast<std::uint32_t>(toolkit::ColorToRGB(gui::clWindow)));
    const std::int32_t width = picture.IsNull() ? kSearchButtonWidth : picture.Width();
    if (width != m_searchImageWidth) {
        // A wider button takes its room from the query box.
        const std::int32_t difference = width - m_searchImageWidth;
        m_queryListWidth -= difference;
        m_searchImageLeft -= difference;
        m_searchImageWidth = width;
    }
    toolkit::LoadApplicationIcon(m_searchGroupBox.headerIcon, kSearchBoxIcon, 16, 16);
    toolkit::LoadApplicationIcon(m_moreResultsGroupBox.headerIcon, kMoreResultsBoxIcon, 16, 16);
}

}  // namespace search
