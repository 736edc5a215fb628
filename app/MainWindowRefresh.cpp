// The main window's refreshes: the refresh schedule's due categories and the refreshes the
// user asks for.
#include "app/MainWindow.h"

#include "app/IndexingSources.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/RefreshRequests.h"
#include "queue/IndexRefresh.h"

#include "MainWindowBrand.h"

namespace App {

namespace shell = platform::shell;

std::vector<TDueRefresh> DueRefreshes(const std::set<int>& categories) {
    bool all = true;
    for (int category = 0; category < kRefreshCategoryCount; ++category) {
        all = all && categories.count(category) != 0;
    }
    if (all) {
        return {TDueRefresh::kWholeIndex};
    }
    std::vector<TDueRefresh> due;
    static const std::pair<int, TDueRefresh> kOrder[] = {
        {kRefreshFiles, TDueRefresh::kFiles},
        {kRefreshOutlook, TDueRefresh::kOutlook},
        {kRefreshOutlookExpress, TDueRefresh::kOutlookExpress},
        {kRefreshThunderbird, TDueRefresh::kThunderbird},
        {kRefreshEudora, TDueRefresh::kEudora},
        {kRefreshContacts, TDueRefresh::kContacts},
        {kRefreshFavoritesHistory, TDueRefresh::kHistory},
        {kRefreshFavoritesHistory, TDueRefresh::kFavorites},
    };
    for (const auto& [category, refresh] : kOrder) {
        if (categories.count(category) != 0) {
            due.push_back(refresh);
        }
    }
    return due;
}

void RunDueRefresh(TDueRefresh refresh, const std::function<void()>& queueFolders) {
    switch (refresh) {
        case TDueRefresh::kWholeIndex:
            Crawlers::ClearIndexingQueue();
            RefreshAllSources(queueFolders);
            break;
        case TDueRefresh::kFiles:
            queueFolders();
            break;
        case TDueRefresh::kOutlook:
            Crawlers::RefreshEmailClientIndex(0, false);
            break;
        case TDueRefresh::kOutlookExpress:
            Crawlers::RefreshEmailClientIndex(1, false);
            break;
        case TDueRefresh::kThunderbird:
            Crawlers::RefreshEmailClientIndex(3, false);
            break;
        case TDueRefresh::kEudora:
            Crawlers::RefreshEmailClientIndex(4, false);
            break;
        case TDueRefresh::kContacts:
            Crawlers::RefreshContactsIndex(0, false);
            break;
        case TDueRefresh::kHistory:
            Crawlers::RefreshHistoryIndex(0, false);
            break;
        case TDueRefresh::kFavorites:
            Crawlers::RefreshFavoritesIndex(0, false);
            break;
    }
}

// ---- The refresh schedule ---------------------------------------------------------------------

bool TMainFrm::ConnectRefreshController(IndexEngine::TIndexRefreshCtrl& refresh) {
    if (!GetAppConfig().UserSection().GetBoolean(UserKeys::AppConfigured)) {
        return false;
    }
    m_refresh = &refresh;
    refresh.OnRefresh = [this](const std::set<int>& due) { RefreshDue(due); };
    refresh.Start();
    return true;
}

void TMainFrm::RefreshDue(const std::set<int>& categories) {
    if (m_destroying) {
        return;
    }
    for (TDueRefresh refresh : DueRefreshes(categories)) {
        if (m_services.dueRefresh) {
            m_services.dueRefresh(refresh);
        }
    }
}

void TMainFrm::SystemTimeChanged() {
    if (!m_destroying && m_refresh != nullptr) {
        m_refresh->Rearm();
    }
}

// ---- Refreshes the user asks for --------------------------------------------------------------

void TMainFrm::RefreshTopic(std::int32_t topic, bool fullCleanUp) {
    LogIndexingStatus("Refresh of topic " + std::to_string(topic) + " requested");
    // A refresh the user asks for runs now: neither the user's pause nor the start-up delay
    // holds it.
    if (m_conditions != nullptr && !m_destroying) {
        ClearPauseConditions(false);
    }
    if (m_services.refreshTopic) {
        m_services.refreshTopic(topic, fullCleanUp);
    }
}

}  // namespace App
