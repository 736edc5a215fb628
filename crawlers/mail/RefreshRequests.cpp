#include "crawlers/mail/RefreshRequests.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FavoritesIndexing.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "queue/ExecutionQueue.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using IndexEngine::TopicBit;
using Keys = App::UserKeys;

namespace {

struct TSourceEntry {
    TRefreshSourceFactory factory;
    std::function<bool()> available;
};

std::mutex g_sourcesMutex;

std::map<TRefreshSource, TSourceEntry>& Sources() {
    static std::map<TRefreshSource, TSourceEntry> sources;
    return sources;
}

bool Option(std::int32_t key) {
    return App::GetAppConfig().UserSection().GetBoolean(key);
}

void Queue(IndexEngine::TIndexingOperation* operation) {
    if (operation != nullptr) {
        QueueOperation(operation, 0);
    }
}

void QueueSource(TRefreshSource source) {
    TRefreshSourceFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_sourcesMutex);
        const auto it = Sources().find(source);
        if (it != Sources().end()) {
            factory = it->second.factory;
        }
    }
    if (factory) {
        Queue(factory());
    }
}

// Whether the source's own test finds it usable; a source that has none counts as usable.
bool SourceAvailable(TRefreshSource source) {
    std::function<bool()> available;
    {
        std::lock_guard<std::mutex> lock(g_sourcesMutex);
        const auto it = Sources().find(source);
        if (it == Sources().end()) {
            return false;
        }
        available = it->second.available;
    }
    return !available || available();
}

void Finish(bool resume) {
    if (resume) {
        ResumeIndexing(false);
    }
}

}  // namespace

void SetRefreshSource(TRefreshSource source, TRefreshSourceFactory factory,
                      std::function<bool()> available) {
    std::lock_guard<std::mutex> lock(g_sourcesMutex);
    if (factory) {
        Sources()[source] = {std::move(factory), std::move(available)};
    } else {
        Sources().erase(source);
    }
}

void ClearIndexingQueue() {
    if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
        queue->Clear();
    }
}

void ResumeIndexing(bool clearFirst) {
    if (clearFirst) {
        ClearIndexingQueue();
    }
    if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
        queue->ResumeQueue();
    }
}

void PauseIndexing(bool cancelCurrent) {
    if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
        queue->PauseQueue(cancelCurrent);
    }
}

void RefreshFilesIndex(std::int32_t cleanupMode, bool resume,
                       IndexEngine::TOperationTopics topics) {
    if (cleanupMode != 0) {
        Queue(new TFilesIndexCleanupOperation(cleanupMode == 2, topics));
    }
    const IndexEngine::TOperationTopic fileTopics[] = {
        IndexEngine::otMusic, IndexEngine::otPictures, IndexEngine::otVideos, IndexEngine::otFiles};
    std::vector<std::string> folders;
    std::set<std::string, bool (*)(const std::string&, const std::string&)> seen(
        [](const std::string& a, const std::string& b) { return vcl::AnsiCompareText(a, b) < 0; });
    for (IndexEngine::TOperationTopic topic : fileTopics) {
        if ((topics & TopicBit(topic)) == 0) {
            continue;
        }
        TFolderLines lines;
        TOptionFilesFrm::GetIndexedFolders(lines, 1 << topic);
        for (const std::string& folder : lines) {
            if (seen.insert(folder).second) {
                folders.push_back(folder);
            }
        }
    }
    for (const std::string& folder : folders) {
        Queue(new TFolderIndexingOperation(folder));
    }
    Finish(resume);
}

void RefreshFavoritesIndex(std::int32_t cleanupMode, bool resume) {
    if (cleanupMode != 0) {
        Queue(new TFavoritesIndexCleanupOperation(cleanupMode == 2));
    }
    if (Option(Keys::IndexFavoritesIE)) {
        Queue(new TIEFavoritesIndexingOperation());
    }
    if (Option(Keys::IndexFavoritesMozilla)) {
        QueueSource(TRefreshSource::MozillaFavorites);
    }
    if (Option(Keys::IndexFavoritesFirefox)) {
        QueueSource(TRefreshSource::FirefoxFavorites);
    }
    if (Option(Keys::IndexFavoritesNetscape)) {
        QueueSource(TRefreshSource::NetscapeFavorites);
    }
    Finish(resume);
}

void RefreshHistoryIndex(std::int32_t cleanupMode, bool resume) {
    if (cleanupMode != 0) {
        Queue(new THistoryIndexCleanupOperation(cleanupMode == 2));
    }
    const std::pair<std::int32_t, TRefreshSource> sources[] = {
        {Keys::IndexHistoryIE, TRefreshSource::IEHistory},
        {Keys::IndexHistoryMozilla, TRefreshSource::MozillaHistory},
        {Keys::IndexHistoryFirefox, TRefreshSource::FirefoxHistory},
        {Keys::IndexHistoryNetscape, TRefreshSource::NetscapeHistory},
    };
    for (const auto& [key, source] : sources) {
        if (Option(key)) {
            QueueSource(source);
        }
    }
    Finish(resume);
}

namespace {

void QueueEmailClient(std::int32_t client) {
    switch (client) {
        case 0:
            if (Option(Keys::IndexOutlookMails) && IsOutlookAvailable()) {
                Queue(new TOutlookCrawlAllStores(octMails));
            }
            break;
        case 1:
            if (Option(Keys::IndexOutlookExpressMails) && IsOutlookExpressAvailable()) {
                QueueSource(TRefreshSource::OutlookExpressMail);
            }
            break;
        case 3:
            if (Option(Keys::IndexThunderbirdMails)) {
                QueueSource(TRefreshSource::ThunderbirdMail);
            }
            break;
        case 4:
            if (Option(Keys::IndexEudoraMails)) {
                QueueSource(TRefreshSource::EudoraMail);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void RefreshEmailsIndex(std::int32_t cleanupMode, bool resume) {
    ExcludeProtectedIdentityFolders(false);
    if (cleanupMode != 0) {
        Queue(new TEmailsIndexCleanupOperation(cleanupMode == 2));
    }
    for (std::int32_t client : {0, 1, 3, 4}) {
        QueueEmailClient(client);
    }
    Finish(resume);
}

void RefreshEmailClientIndex(std::int32_t client, bool resume) {
    if (client == 1) {
        ExcludeProtectedIdentityFolders(true);
    }
    QueueEmailClient(client);
    Finish(resume);
}

void DisableUnavailableContactSources() {
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    if (!IsOutlookAvailable()) {
        user.SetBoolean(Keys::IndexContactsOutlook, false);
    }
    if (!SourceAvailable(TRefreshSource::WABContacts)) {
        user.SetBoolean(Keys::IndexContactsOutlookExpress, false);
    }
    if (!SourceAvailable(TRefreshSource::ThunderbirdContacts)) {
        user.SetBoolean(Keys::IndexContactsThunderbird, false);
    }
}

void RefreshContactsIndex(std::int32_t cleanupMode, bool resume) {
    if (cleanupMode != 0) {
        Queue(new TContactsIndexCleanupOperation(cleanupMode == 2));
    }
    DisableUnavailableContactSources();
    if (Option(Keys::IndexContactsOutlook)) {
        Queue(new TOutlookContactsCrawlingOperation());
    }
    if (Option(Keys::IndexContactsOutlookExpress)) {
        QueueSource(TRefreshSource::WABContacts);
    }
    if (Option(Keys::IndexContactsMSN)) {
        QueueSource(TRefreshSource::MSNContacts);
    }
    if (Option(Keys::IndexContactsThunderbird)) {
        QueueSource(TRefreshSource::ThunderbirdContacts);
    }
    Finish(resume);
}

void RefreshWholeIndex(std::int32_t cleanupMode, bool clearFirst, bool resume) {
    if (clearFirst) {
        ClearIndexingQueue();
    }
    RefreshFilesIndex(cleanupMode, resume, kFileTopics);
    if (Option(Keys::IndexFavoritesIE) || Option(Keys::IndexFavoritesNetscape) ||
        Option(Keys::IndexFavoritesMozilla) || Option(Keys::IndexFavoritesFirefox)) {
        RefreshFavoritesIndex(cleanupMode, resume);
    }
    if (Option(Keys::IndexHistoryIE) || Option(Keys::IndexHistoryNetscape) ||
        Option(Keys::IndexHistoryMozilla) || Option(Keys::IndexHistoryFirefox)) {
        RefreshHistoryIndex(cleanupMode, resume);
    }
    RefreshEmailsIndex(cleanupMode, resume);
    RefreshContactsIndex(cleanupMode, resume);
}

}  // namespace Crawlers
