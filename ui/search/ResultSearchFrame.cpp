#include "ResultSearchFrame.h"

#include "ResultIdsDiff.h"

#include <algorithm>
#include <cmath>

#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "gui/Screen.h"
#include "images/ShellIcons.h"
#include "index/DesktopIndex.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"
#include "viewbase/Drawing.h"

namespace search {
namespace {

const char kInvalidQueryText[] = "The query is not valid. Please check its syntax and try again.";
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
    while (samples_.size() < 25) {
        AddSample(initialAverage);
    }
}

void TUserTypingStats::AddSample(std::int64_t interval) {
    const std::int32_t sample =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(interval, 250, 4000));
    total_ += sample;
    samples_.push_back(sample);
    while (samples_.size() > 50) {
        total_ -= samples_.front();
        samples_.erase(samples_.begin());
    }
}

std::int32_t TUserTypingStats::GetAverage() const {
    if (samples_.empty()) {
        return 1000;
    }
    const std::int64_t average = total_ / static_cast<std::int64_t>(samples_.size());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(average, 250, 2500));
}

void TUserTypingStats::RecordText(const std::string& text, std::uint32_t tickNow) {
    if (text.compare(0, lastText_.size(), lastText_) == 0 && text.size() > lastText_.size() &&
        CodePoints(text) == CodePoints(lastText_) + 1) {
        // The tick count wraps: the difference of two readings is taken modulo 2^32.
        const std::int64_t interval = static_cast<std::int32_t>(tickNow - lastTick_);
        if (interval >= 0 && interval <= 3 * static_cast<std::int64_t>(GetAverage())) {
            AddSample(interval);
        }
    }
    lastText_ = text;
    lastTick_ = tickNow;
}

// ---- TBaseResultSearchFrm ----

TBaseResultSearchFrm::TBaseResultSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TSearchFrm(owner), environment_(environment) {
    searchTimer_ = environment_.CreateTimer();
    searchTimer_->SetInterval(500);
    searchTimer_->onTimer = [this] { SearchTimerTick(); };
    refreshTimer_ = environment_.CreateTimer();
    refreshTimer_->SetInterval(250);
    refreshTimer_->onTimer = [this] { RefreshTimerTick(); };
    resultLoadTimer_ = environment_.CreateTimer();
    resultLoadTimer_->SetInterval(125);
    resultLoadTimer_->onTimer = [this] { ResultLoadTimerTick(); };
    auto* notifier = new Zem::TNotifier(this);
    notifier_ = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->Register(kNotifyOperationFinished,
                       Zem::MakeNotifyHandler<&TBaseResultSearchFrm::OperationFinished>(this),
                       nullptr);
    notifier->Register(
        kNotifyHighlightSettingsChanged,
        Zem::MakeNotifyHandler<&TBaseResultSearchFrm::HighlightSettingsChanged>(this), nullptr);
    resultFrm_.List().SetOwnsObjects(false);
    resultFrm_.OnGetHighlightTerms = [this](TResultFrm&, THighlightTerms& terms) {
        GetHighlightTerms(terms);
    };
    // A click or a key that selects a result shows its details, actions and preview.
    resultFrm_.CustomView().onSelectionChanged = [this](toolkit::TCustomView&) {
        SelectionChanged();
    };
    resultFrm_.onContextPopup = [this](TResultFrm&, gui::TPoint screenPoint) {
        ResultFrmContextPopup(screenPoint);
    };
    CreatePresentation();
    keywordButtons_.onKeywordClick = [this](const TKeywordToolButtonData& record, bool backward) {
        KeywordButtonClick(record, backward);
    };
    LoadSearchButton();
}

bool TBaseResultSearchFrm::GetHighlightTerms(THighlightTerms& terms) {
    terms.clear();
    const std::string text = IndexEngine::TrimText(lastQuery_);
    if (text.empty()) {
        return true;
    }
    // The terms are made again only when the query text changed (the rows ask for each cell).
    if (text != termsText_) {
        terms_.clear();
        IndexEngine::TTokenList tokens;
        // The query language reads text in the system code page.
        termsOk_ =
            IndexEngine::TokenizeQuery(platform::WideToAnsi(platform::Utf8ToUtf16(text)), tokens) &&
            CollectHighlightTerms(tokens, HighlightCustomFieldNames(), terms_);
        if (!termsOk_) {
            terms_.clear();
        }
        for (THighlightTerm& term : terms_) {
            term.text = platform::Utf16ToUtf8(platform::AnsiToWide(term.text));
        }
        termsText_ = text;
    }
    terms = terms_;
    return termsOk_;
}

void TBaseResultSearchFrm::SetHighlightCustomFieldNames(const std::vector<std::string>& names) {
    hasCustomFieldNames_ = true;
    customFieldNames_ = names;
    std::sort(customFieldNames_.begin(), customFieldNames_.end(),
              [](const std::string& a, const std::string& b) { return CompareTextUtf8(a, b) < 0; });
    termsText_.clear();
}

bool TResultSearchFrameClass::GetTopicClause(std::string& clause) const {
    std::int32_t topic = 0;
    if (!GetTopic(topic)) {
        return false;
    }
    clause = "(@topic=" + std::to_string(topic) + ")";
    return true;
}

TBaseResultSearchFrm::~TBaseResultSearchFrm() {
    moreResultsTimer_.reset();
    searchTimer_->SetEnabled(false);
    refreshTimer_->SetEnabled(false);
    resultLoadTimer_->SetEnabled(false);
    presentationNotifier_.Reset();
    FreePresentationFrames();
    resultFrm_.DetachView();
    ClearPending();
    resultFrm_.ClearList();
    while (!itemCache_.empty()) {
        itemCache_.erase(std::prev(itemCache_.end()));
    }
    notifier_.Reset();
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
    RegisterSearchControl(querySearchListFrm_);
    gui::TIcon toggleIcon;
    toolkit::LoadApplicationIcon(toggleIcon, kHighlightToggleIcon, highlightImages_.Width(),
                                 highlightImages_.Height());
    keywordButtons_.highlightImageIndex = highlightImages_.SetTogglePicture(toggleIcon);
    RebuildHighlightImages();
    HighlightToggleButton()->SetImageIndex(keywordButtons_.highlightImageIndex);
    HighlightToggleButton()->SetDown(
        UserSettings().GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview));
    SelectionChanged();
    searchTimer_->SetEnabled(false);
    searchTimer_->SetInterval(50);
    ReadLayoutSettings();
    const std::string key = FrameClass().ClassName() + "_SortField";
    arrangeBy_ = SetArrangeBy(App::GetAppConfig().DisplaySection().ReadInteger(key, -1));
    ApplyTableDefinitions();
    InitializeLayout();
}

void TBaseResultSearchFrm::FinalizeFrame() {
    TSearchFrm::FinalizeFrame();
    SaveLayout();
    typingStats_.reset();
    const std::string key = FrameClass().ClassName() + "_SortField";
    // -1 is the default: writing it deletes the stored value.
    App::GetAppConfig().DisplaySection().WriteInteger(key, arrangeBy_, -1);
    ClearResults(false);
}

void TBaseResultSearchFrm::Activate(TSearchFrm* previousFrame) {
    if (AcceptsQueryFromOtherTab() &&
        UserSettings().GetBoolean(App::UserKeys::KeepKeywordsInTabs)) {
        querySearchListFrm_.SetText(std::string());
    }
    TSearchFrm::Activate(previousFrame);
    typingStats_ = std::make_unique<TUserTypingStats>(
        UserSettings().GetInteger(App::UserKeys::UserTypingRate));
    if (!searchHistoryLoaded_) {
        LoadSearchHistory();
        searchHistoryLoaded_ = true;
    }
    if (UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) || !IsSearchEmpty()) {
        searchTimer_->SetEnabled(true);
    }
    refreshTimer_->SetEnabled(false);
    refreshTimer_->SetInterval(250);
    refreshTimer_->SetEnabled(true);
    moreResultsTimer_ = environment_.CreateTimer();
    moreResultsTimer_->SetEnabled(false);
    moreResultsTimer_->onTimer = [this] {
        moreResultsTimer_->SetEnabled(false);
        RecountMoreResults();
    };
}

void TBaseResultSearchFrm::Deactivate() {
    TSearchFrm::Deactivate();
    if (typingStats_) {
        UserSettings().SetInteger(App::UserKeys::UserTypingRate, typingStats_->GetAverage());
    }
    // The preview is reset (its caption, icon and toolbar with it) and the cached preview and
    // details frames freed.
    ResetPreview();
    FreePresentationFrames();
    keywordButtons_.Clear();
    moreResultsTimer_.reset();
    moreResultsBox_.Hide();
    moreResultsGroupBox_.visible = false;
    ClearResults(false);
    lastQuery_.clear();
    searchTimer_->SetEnabled(false);
    refreshTimer_->SetEnabled(false);
    resultLoadTimer_->SetEnabled(false);
    UpdateResultCaption(true);
}

void TBaseResultSearchFrm::ClearSearch() {
    querySearchListFrm_.Reset();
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
    querySearchListFrm_.SetText(text);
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
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    list.BeginUpdate();
    try {
        resultFrm_.SetTableBuilderClass(GetTableBuilderClass(), GetTableBuilderIdentity());
        std::string groupDefinition;
        GetTableDefinition(groupDefinition);
        resultFrm_.SetGroupTableDefinition(groupDefinition);
        std::string rowDefinition;
        GetLayoutTableDefinition(rowDefinition);
        if (!rowDefinition.empty()) {
            resultFrm_.SetTableDefinition(rowDefinition);
        }
        resultFrm_.SetGrouped(grouped_);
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
    for (std::size_t i = 1; i < searchControls_.size(); ++i) {
        searchControls_[i]->Reset();
    }
}

bool TBaseResultSearchFrm::SearchControlsAreEmpty() {
    for (std::size_t i = 1; i < searchControls_.size(); ++i) {
        if (!searchControls_[i]->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool TBaseResultSearchFrm::IsSearchEmpty() {
    return SearchControlsAreEmpty() && querySearchListFrm_.GetText().empty();
}

void TBaseResultSearchFrm::RegisterSearchControl(TSearchControlFrm& frame) {
    searchControls_.push_back(&frame);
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
    if (!typingStats_) {
        typingStats_ = std::make_unique<TUserTypingStats>(
            UserSettings().GetInteger(App::UserKeys::UserTypingRate));
    }
    const std::size_t length = CodePoints(text);
    const double factor = length == 1 ? 3 : length == 2 ? 2.5 : length == 3 ? 2.25 : 2;
    typingStats_->RecordText(text, environment_.TickCount());
    ScheduleSearch(static_cast<std::int32_t>(std::trunc(typingStats_->GetAverage() * factor)),
                   true);
}

void TBaseResultSearchFrm::SearchButtonClick() {
    if (UserSettings().GetBoolean(App::UserKeys::RememberSearchedWords)) {
        SaveSearchHistory();
    }
    ScheduleSearch(50, false);
}

void TBaseResultSearchFrm::ClearMainSearchLinkClick() {
    querySearchListFrm_.Reset();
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
    searchTimer_->SetEnabled(false);
    scheduledOnlyIfChanged_ = onlyIfChanged;
    scheduledNoUsageReport_ = noUsageReport;
    if (delay <= 0) {
        RunQuery(false, onlyIfChanged, noUsageReport);
        return;
    }
    searchTimer_->SetInterval(delay);
    searchTimer_->SetEnabled(true);
}

void TBaseResultSearchFrm::RerunIfChanged() {
    if (!IsSearchEmpty() || UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery)) {
        ScheduleSearch(50, true, true);
    }
}

void TBaseResultSearchFrm::SearchTimerTick() {
    RunQuery(false, scheduledOnlyIfChanged_, scheduledNoUsageReport_);
}

void TBaseResultSearchFrm::BeginSearch(bool update) {
    searching_ = true;
    Zem::TBooleanWrapper argument(update);
    Zem::SendNotification(this, kNotifySearchBegins, Zem::TNotifyArgs{&argument});
    UpdateResultCaption();
}

void TBaseResultSearchFrm::EndSearch(bool update) {
    searching_ = false;
    Zem::TBooleanWrapper argument(update);
    Zem::SendNotification(this, kNotifySearchEnds, Zem::TNotifyArgs{&argument});
    UpdateResultCaption();
    if (!update && moreResultsTimer_) {
        moreResultsTimer_->SetEnabled(false);
        moreResultsTimer_->SetInterval(
            typingStats_ ? static_cast<std::int32_t>(std::trunc(typingStats_->GetAverage() * 1.5))
                         : 375);
        moreResultsTimer_->SetEnabled(true);
    }
}

void TBaseResultSearchFrm::SearchCleared() {
    Zem::SendNotificationNoArgs(this, kNotifySearchCleared);
    UpdateResultCaption();
}

void TBaseResultSearchFrm::RunQuery(bool update, bool onlyIfChanged, bool noUsageReport) {
    if (update && lastQuery_.empty()) {
        update = false;
    }
    if (!update && !noUsageReport && !IsSearchEmpty()) {
        std::string category;
        FrameClass().GetCategoryName(category);
        environment_.ReportSearchUsage(category);
    }
    BeginSearch(update);
    // From here EndSearch runs on every path, a query that raises included: the indexing queue
    // stays paused while it has counted more 70003 than 70004, and while Searching is set no
    // timer of the frame does any work.
    try {
        searchTimer_->SetEnabled(false);
        refreshTimer_->SetEnabled(false);
        resultLoadTimer_->SetEnabled(false);
        if (!update) {
            gui::SetScreenCursor(gui::TCursor::crHourGlass);
        }
        auto restore = [&] {
            UpdateRefreshInterval();
            refreshTimer_->SetEnabled(true);
            if (!update) {
                gui::SetScreenCursor(gui::TCursor::crDefault);
            }
            if (!pendingItems_.empty()) {
                resultLoadTimer_->SetEnabled(true);
            }
        };
        try {
            std::string query;
            if (update) {
                query = lastQuery_;
            } else {
                BuildIndexQuery(query);
            }
            if (update || !onlyIfChanged || query != lastQuery_) {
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
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    list.BeginUpdate();
    if (!update) {
        resultFrm_.SuspendGrouping(true);
    }
    auto close = [&] {
        if (!update) {
            resultFrm_.SuspendGrouping(false);
        }
        list.EndUpdate();
    };
    // Chosen once the groups are back: while they are suspended, row 0 is no header.
    bool selectFirst = false;
    try {
        if (!update) {
            if (!onlyIfChanged) {
                resultFrm_.ClearList();
            }
            lastQuery_ = query;
        }
        IndexEngine::TDesktopIndex* index = environment_.Index();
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
            ClearPending();
            if (!update && onlyIfChanged) {
                resultFrm_.ClearList();
            }
            lastDocumentCount_ = liveCount;
            lastDocumentIdCount_ = idCount;
            std::vector<std::int32_t> shown;
            if (update) {
                for (vcl::TObject* object :
                     list.GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
                    shown.push_back(static_cast<TViewItem*>(object)->DocumentId());
                }
            }
            const TResultIdsDiff diff(ids, std::move(shown), [this](std::int32_t id) {
                return itemCache_.count(id) != 0;
            });
            // Ids without an item wait with their sort keys, read together in one read of the
            // index, until they are listed; where the category cannot read the keys alone, they
            // are made into items at once, together.
            const std::vector<std::int32_t>& added = diff.Added();
            pendingItems_.reserve(added.size());
            for (std::size_t i = 0; i < added.size(); ++i) {
                TViewItem* item = nullptr;
                if (diff.IsCached(i)) {
                    item = itemCache_.find(added[i])->second.get();
                    item->Refresh();
                }
                pendingItems_.push_back(TPendingResult{item, added[i], {}});
            }
            if (keyCacheArrangeBy_ != arrangeBy_) {
                ClearKeyCache();
                keyCacheArrangeBy_ = arrangeBy_;
            }
            std::vector<std::int32_t> fresh;
            std::vector<std::size_t> freshAt;
            for (std::size_t i = 0; i < diff.Fresh().size(); ++i) {
                const std::int32_t id = diff.Fresh()[i];
                if (auto known = keyCache_.find(id); known != keyCache_.end()) {
                    pendingItems_[diff.FreshAt()[i]].key = known->second;
                } else {
                    fresh.push_back(id);
                    freshAt.push_back(diff.FreshAt()[i]);
                }
            }
            std::vector<TResultSortKey> keys;
            if (!fresh.empty() && ReadResultSortKeys(fresh, keys, keyCacheTexts_)) {
                keyCache_.reserve(keyCache_.size() + fresh.size());
                for (std::size_t i = 0; i < fresh.size(); ++i) {
                    pendingItems_[freshAt[i]].key = keys[i];
                    keyCache_.emplace(fresh[i], keys[i]);
                }
            } else if (!fresh.empty()) {
                try {
                    std::vector<std::unique_ptr<TViewItem>> made = CreateViewItems(fresh);
                    for (std::size_t i = 0; i < made.size(); ++i) {
                        auto placed =
                            itemCache_.emplace_hint(itemCache_.end(), fresh[i], std::move(made[i]));
                        pendingItems_[freshAt[i]].item = placed->second.get();
                    }
                } catch (...) {
                    pendingItems_.erase(
                        std::remove_if(pendingItems_.begin(), pendingItems_.end(),
                                       [](const TPendingResult& p) { return p.item == nullptr; }),
                        pendingItems_.end());
                    throw;
                }
            }
            pendingSorted_ = 0;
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
            ClearPending();
            environment_.ShowError(kInvalidQueryText);
        }
        if (!pendingItems_.empty()) {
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
    constexpr std::int32_t kTopicField = 1;
    constexpr std::int32_t kSpecialTopic = 8;
    std::int32_t topic = kSpecialTopic;
    if (IndexEngine::TDesktopIndex* index = environment_.Index()) {
        IndexEngine::TDesktopIndexCustomFieldInfoDynArray fields;
        std::string data;
        double date = 0;
        std::u16string uri;
        if (index->GetDocumentFields(documentId, false, fields, {kTopicField}, data, false, date,
                                     uri)) {
            for (const auto& field : fields) {
                if (field.fieldID == kTopicField &&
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

void TBaseResultSearchFrm::SortPendingFront(std::size_t count) {
    count = std::min(count, pendingItems_.size());
    if (pendingSorted_ >= count) {
        return;
    }
    // The keys of the unsorted part read once, then compared as CompareViewItems does; equal
    // keys are ordered by document id.
    struct TSortEntry {
        std::int32_t first;
        std::u16string_view text;
        std::int32_t second;
        TPendingResult pending;
    };
    std::vector<TSortEntry> entries;
    entries.reserve(pendingItems_.size() - pendingSorted_);
    for (std::size_t i = pendingSorted_; i < pendingItems_.size(); ++i) {
        const TPendingResult& pending = pendingItems_[i];
        if (const TViewItem* item = pending.item) {
            entries.push_back(TSortEntry{item->sortedFieldInt, item->SortTextKey(),
                                         item->sortedFieldInt2, pending});
        } else {
            const std::u16string_view text =
                std::u16string_view(keyCacheTexts_)
                    .substr(pending.key.textAt, pending.key.textLength);
            entries.push_back(TSortEntry{pending.key.first, text, pending.key.second, pending});
        }
    }
    auto less = [](const TSortEntry& a, const TSortEntry& b) {
        if (a.first != b.first) {
            return a.first > b.first;
        }
        if (const int c = a.text.compare(b.text); c != 0) {
            return c < 0;
        }
        if (a.second != b.second) {
            return a.second > b.second;
        }
        return a.pending.id < b.pending.id;
    };
    // Only the front that is asked for is put in order; the rest follows when it is needed. The
    // front is kept in a heap that most entries pass with one comparison: the results come in
    // the index's order, whose repeating patterns (folders taking turns) drive a partition's
    // pivots badly enough to cost it many passes over the whole list.
    const std::size_t needed = count - pendingSorted_;
    if (needed < entries.size()) {
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(needed),
                          entries.end(), less);
    } else {
        std::sort(entries.begin(), entries.end(), less);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        pendingItems_[pendingSorted_ + i] = entries[i].pending;
    }
    pendingSorted_ = needed < entries.size() ? count : pendingItems_.size();
}

void TBaseResultSearchFrm::MakePendingItems(std::size_t count) {
    count = std::min(count, pendingItems_.size());
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
        if (pendingItems_[i].item == nullptr) {
            ids.push_back(pendingItems_[i].id);
        }
    }
    if (ids.empty()) {
        return;
    }
    std::vector<std::unique_ptr<TViewItem>> made = CreateViewItems(ids);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TPendingResult& pending = pendingItems_[i];
        if (pending.item == nullptr) {
            auto placed = itemCache_.emplace(pending.id, std::move(made[next++]));
            pending.item = placed.first->second.get();
        }
    }
}

void TBaseResultSearchFrm::ClearPending() {
    pendingItems_.clear();
    pendingSorted_ = 0;
}

void TBaseResultSearchFrm::ClearKeyCache() {
    keyCache_.clear();
    keyCacheTexts_.clear();
    keyCacheArrangeBy_ = -1;
}

void TBaseResultSearchFrm::MovePendingToList(std::size_t count) {
    toolkit::TCustomViewGroupedObjectList& list = resultFrm_.List();
    const std::size_t n = std::min(count, pendingItems_.size());
    SortPendingFront(n);
    MakePendingItems(n);
    list.BeginUpdate();
    try {
        for (std::size_t i = 0; i < n; ++i) {
            list.Add(pendingItems_[i].item);
        }
    } catch (...) {
        pendingItems_.erase(pendingItems_.begin(),
                            pendingItems_.begin() + static_cast<std::ptrdiff_t>(n));
        pendingSorted_ -= n;
        list.EndUpdate();
        throw;
    }
    pendingItems_.erase(pendingItems_.begin(),
                        pendingItems_.begin() + static_cast<std::ptrdiff_t>(n));
    pendingSorted_ -= n;
    list.EndUpdate();
}

void TBaseResultSearchFrm::ResultLoadTimerTick() {
    if (searching_ || !environment_.MainWindowExists() || !environment_.FrameShown()) {
        return;
    }
    if (!environment_.MainWindowInFront()) {
        return;
    }
    resultLoadTimer_->SetEnabled(false);
    // After the first screen the rest is put in order at once.
    SortPendingFront(pendingItems_.size());
    MovePendingToList(300);
    if (!pendingItems_.empty()) {
        resultLoadTimer_->SetEnabled(true);
    }
}

void TBaseResultSearchFrm::UpdateRefreshInterval() {
    const std::size_t n =
        static_cast<std::size_t>(std::max(0, resultFrm_.List().GetCount())) + pendingItems_.size();
    std::int32_t interval = 20000;
    if (n == 0) {
        interval = 250;
    } else if (n < 200) {
        interval = 1000;
    } else if (n <= 10000) {
        interval = 5000;
    }
    refreshTimer_->SetInterval(interval);
}

void TBaseResultSearchFrm::RefreshTimerTick() {
    UpdateRefreshInterval();
    if (searching_ || !environment_.MainWindowExists() || !environment_.FrameShown() ||
        !environment_.MainWindowInFront()) {
        return;
    }
    if (!UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery) &&
        resultFrm_.List().GetCount() == 0) {
        return;
    }
    IndexEngine::TDesktopIndex* index = environment_.Index();
    if (index == nullptr) {
        return;
    }
    refreshTimer_->SetEnabled(false);
    if (index->GetDocumentCount() != lastDocumentCount_ ||
        index->GetDocumentIDCount() != lastDocumentIdCount_) {
        RunQuery(true, false, true);
    }
    refreshTimer_->SetEnabled(true);
}

void TBaseResultSearchFrm::ClearResults(bool recalcRefreshInterval) {
    resultLoadTimer_->SetEnabled(false);
    if (currentPreview_ != nullptr) {
        currentPreview_->SetItem(nullptr);
    }
    ForgetSelection();
    resultFrm_.ClearList();
    ClearPending();
    ClearKeyCache();
    while (!itemCache_.empty()) {
        itemCache_.erase(std::prev(itemCache_.end()));
    }
    lastDocumentCount_ = -1;
    lastDocumentIdCount_ = -1;
    if (recalcRefreshInterval) {
        UpdateRefreshInterval();
    }
    if (!UserSettings().GetBoolean(App::UserKeys::ShowResultsWhenNoQuery)) {
        refreshTimer_->SetEnabled(false);
    }
}

void TBaseResultSearchFrm::ClearQueryAndResults() {
    searchTimer_->SetEnabled(false);
    ClearResults(false);
    lastQuery_.clear();
    SearchCleared();
    RecountMoreResults();
}

TViewItem* TBaseResultSearchFrm::GetSelectedItem() {
    const std::vector<std::int32_t> selected = resultFrm_.SelectedIndexes();
    return selected.size() == 1 ? resultFrm_.ItemAt(selected[0]) : nullptr;
}

std::shared_ptr<TViewItem> TBaseResultSearchFrm::SharedItem(const TViewItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    auto it = itemCache_.find(item->DocumentId());
    return it != itemCache_.end() && it->second.get() == item ? it->second : nullptr;
}

std::vector<TViewItem*> TBaseResultSearchFrm::GetAllResultItems() {
    std::vector<TViewItem*> items;
    for (vcl::TObject* object :
         resultFrm_.List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
        items.push_back(static_cast<TViewItem*>(object));
    }
    SortPendingFront(pendingItems_.size());
    MakePendingItems(pendingItems_.size());
    for (const TPendingResult& pending : pendingItems_) {
        items.push_back(pending.item);
    }
    return items;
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
    for (TSearchControlFrm* control : searchControls_) {
        control->LoadHistory(history.ReadString(HistoryValueName(*this, *control), std::string()),
                             maximum);
    }
}

void TBaseResultSearchFrm::SaveSearchHistory() {
    App::TAppConfigSearchHistoryConfigSection& history = App::GetAppConfig().SearchHistorySection();
    const std::int32_t maximum = history.GetInteger(App::SearchHistoryKeys::MaximumSearchesPerList);
    for (TSearchControlFrm* control : searchControls_) {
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
    for (TSearchControlFrm* control : searchControls_) {
        control->LoadHistory(std::string(), 0);
        history.DeleteValue(HistoryValueName(*this, *control));
    }
}

std::int32_t TBaseResultSearchFrm::SetArrangeBy(std::int32_t code) {
    arrangeBy_ = code;
    return code;
}

void TBaseResultSearchFrm::ChangeArrangeBy(std::int32_t code) {
    arrangeBy_ = SetArrangeBy(code);
    if (resultFrm_.List().GetCount() > 0) {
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
    highlightImages_.RebuildSwatches(swatches);
}

void TBaseResultSearchFrm::RebuildKeywordButtons() {
    THighlightTerms terms;
    GetHighlightTerms(terms);
    keywordButtons_.Rebuild(terms);
    PlaceToolbars();
}

void TBaseResultSearchFrm::PressKeywordButton(std::int32_t n, bool backward) {
    if (const TKeywordToolButtonData* record = keywordButtons_.RecordForShortcut(n)) {
        const TKeywordToolButtonData copy = *record;
        KeywordButtonClick(copy, backward);
    }
}

void TBaseResultSearchFrm::KeywordButtonClick(const TKeywordToolButtonData& record, bool backward) {
    if (currentPreview_ == nullptr) {
        return;
    }
    if (IKeywordHighlight* highlight = currentPreview_->KeywordHighlight()) {
        highlight->FindKeyword(record.Text, record.IsPhrase, backward);
    }
}

void TBaseResultSearchFrm::HighlightToggleClick() {
    App::TAppConfigUserConfigSection& user = UserSettings();
    const bool on = !user.GetBoolean(App::UserKeys::UseKeywordsHighlightInPreview);
    user.SetBoolean(App::UserKeys::UseKeywordsHighlightInPreview, on);
    HighlightToggleButton()->SetDown(on);
    if (currentPreview_ == nullptr) {
        return;
    }
    if (!on) {
        // The selected result is shown again, without highlighting.
        const std::shared_ptr<TViewItem> item = currentPreview_->Item();
        currentPreview_->SetItem(nullptr);
        currentPreview_->SetItem(item);
    } else if (IKeywordHighlight* highlight = currentPreview_->KeywordHighlight()) {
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
    IndexEngine::TDesktopIndex* index = environment_.Index();
    if (!App::GetAppConfig().DisplaySection().GetBoolean(App::DisplayKeys::UseMoreResultBox) ||
        !SearchControlsAreEmpty() || text.empty() || index == nullptr) {
        moreResultsBox_.Hide();
    } else {
        moreResultsBox_.Show(CountOtherCategories(FrameClass(), *index, text));
        moreResultsGroupBox_.height = moreResultsBox_.ClientHeight();
    }
    moreResultsGroupBox_.visible = moreResultsBox_.Visible();
    ArrangeGroupBoxes();
}

void TBaseResultSearchFrm::MoreResultsLinkClick(std::size_t row) {
    if (row >= moreResultsBox_.Rows().size() || moreResultsBox_.Rows()[row].categoryIndex < 0) {
        return;
    }
    std::string text;
    GetQueryText(text);
    SearchInCategory(moreResultsBox_.Rows()[row].categoryName, IndexEngine::TrimText(text));
}

// ---- the left column ----

void TBaseResultSearchFrm::ArrangeGroupBoxes() {
    const TSearchGroupBox& above = findGroupBox_.visible ? findGroupBox_ : searchGroupBox_;
    moreResultsGroupBox_.top = above.Bottom() + 10;
}

void TBaseResultSearchFrm::SetColumnWidth(std::int32_t width) {
    searchGroupBox_.width = width;
    findGroupBox_.width = width;
    moreResultsGroupBox_.width = width;
    LayoutChanged();
}

void TBaseResultSearchFrm::LoadSearchButton() {
    platform::Image picture;
    App::LoadBrandedBitmap(picture, "SEARCHBUTTON",
                           static_cast<std::uint32_t>(toolkit::ColorToRGB(gui::clWindow)));
    const std::int32_t width = picture.IsNull() ? kSearchButtonWidth : picture.Width();
    if (width != searchImageWidth_) {
        // A wider button takes its room from the query box.
        const std::int32_t difference = width - searchImageWidth_;
        queryListWidth_ -= difference;
        searchImageLeft_ -= difference;
        searchImageWidth_ = width;
    }
    toolkit::LoadApplicationIcon(searchGroupBox_.headerIcon, kSearchBoxIcon, 16, 16);
    toolkit::LoadApplicationIcon(moreResultsGroupBox_.headerIcon, kMoreResultsBoxIcon, 16, 16);
}

}  // namespace search
