#include "crawlers/CrawlerServices.h"

#include <atomic>
#include <mutex>

#include "queue/ExecutionQueue.h"
#include "vcl/Exception.h"

namespace Crawlers {

namespace {

std::mutex g_mutex;
std::function<IndexEngine::TDesktopIndex&()> g_index;  // guarded by g_mutex
std::atomic<IFileIndexingFilter*> g_filter{nullptr};
TOperationSink g_sink;  // guarded by g_mutex

}  // namespace

void SetCrawlerIndex(std::function<IndexEngine::TDesktopIndex&()> provider) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_index = std::move(provider);
}

IndexEngine::TDesktopIndex& CrawlerIndex() {
    std::function<IndexEngine::TDesktopIndex&()> provider;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        provider = g_index;
    }
    if (!provider) {
        throw vcl::Exception("No index is installed for the crawlers");
    }
    return provider();
}

void SetOperationSink(TOperationSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void QueueOperation(IndexEngine::TIndexingOperation* operation, std::uint32_t delayMs) {
    TOperationSink sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(operation, delayMs);
    } else if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
        queue->Add(operation, delayMs);
    } else {
        delete operation;
    }
}

void SetFileIndexingFilter(IFileIndexingFilter* filter) {
    g_filter.store(filter);
}

namespace {

// The program's filter as the crawler asks it.
class TFileIndexingCtrlFilter : public IFileIndexingFilter {
public:
    bool ShouldIndexFile(IndexEngine::TOperationTopic topic, const std::string& path) override {
        return GetFileIndexingCtrl().ShouldIndexFile(topic, path);
    }
    TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics topics,
                                                        const std::string& extension) override {
        return GetFileIndexingCtrl().GetExtensionIndexingModeForTopics(topics, extension);
    }
    bool IsIndexedFolder(const std::string& folder) override {
        return GetFileIndexingCtrl().IsIndexedFolder(folder);
    }
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic topic,
                                 const std::string& folder) override {
        return GetFileIndexingCtrl().IsIndexedFolderForTopic(topic, folder);
    }
    bool IsChosenFolder(const std::string& folder) override {
        return GetFileIndexingCtrl().IsIncludedFolder(folder);
    }
    // The file-type mask has the topics' bits (1 music, 2 pictures, 4 videos, 8 files).
    IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) override {
        return static_cast<IndexEngine::TOperationTopics>(
            GetFileIndexingCtrl().GetFolderFileTypes(folder) & kFileTopics);
    }
    void AddMusicGenre(const std::string& genre) override {
        GetFileIndexingCtrl().AddMusicGenre(genre);
    }
};

}  // namespace

IFileIndexingFilter& FileIndexingFilter() {
    static TFileIndexingCtrlFilter program;
    IFileIndexingFilter* filter = g_filter.load();
    return filter != nullptr ? *filter : program;
}

}  // namespace Crawlers

#include "appconfig/AppConfig.h"

namespace Crawlers {

// Asked for per file: the values read last serve while they are recent.
std::int32_t LockedFileRetryDelaySetting() {
    return App::RecentUserInteger(App::UserKeys::LockedFileRetryDelay);
}
std::int32_t SkipDocumentsLargerThanXMBSetting() {
    return App::RecentUserInteger(App::UserKeys::SkipDocumentsLargerThanXMB);
}
bool SkipSmallPictureSetting() {
    return App::RecentUserBoolean(App::UserKeys::SkipSmallPicture);
}
bool SkipShortAudioSetting() {
    return App::RecentUserBoolean(App::UserKeys::SkipShortAudio);
}
bool IndexFavoritesIESetting() {
    return App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexFavoritesIE);
}
std::string ImageFileExtensionListSetting() {
    return App::RecentUserString(App::UserKeys::ImageFileExtensionList);
}
std::string VideoFileExtensionListSetting() {
    return App::RecentUserString(App::UserKeys::VideoFileExtensionList);
}
std::string AudioFileExtensionListSetting() {
    return App::RecentUserString(App::UserKeys::AudioFileExtensionList);
}

}  // namespace Crawlers
