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

IFileIndexingFilter& FileIndexingFilter() {
    IFileIndexingFilter* filter = g_filter.load();
    if (filter == nullptr) {
        throw vcl::Exception("No file indexing filter is installed");
    }
    return *filter;
}

}  // namespace Crawlers

#include "appconfig/AppConfig.h"

namespace Crawlers {

namespace {

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

}  // namespace

std::int32_t LockedFileRetryDelaySetting() {
    return User().GetInteger(App::UserKeys::LockedFileRetryDelay);
}
std::int32_t SkipDocumentsLargerThanXMBSetting() {
    return User().GetInteger(App::UserKeys::SkipDocumentsLargerThanXMB);
}
bool SkipSmallPictureSetting() {
    return User().GetBoolean(App::UserKeys::SkipSmallPicture);
}
bool SkipShortAudioSetting() {
    return User().GetBoolean(App::UserKeys::SkipShortAudio);
}
bool IndexFavoritesIESetting() {
    return User().GetBoolean(App::UserKeys::IndexFavoritesIE);
}
std::string ImageFileExtensionListSetting() {
    return User().GetString(App::UserKeys::ImageFileExtensionList);
}
std::string VideoFileExtensionListSetting() {
    return User().GetString(App::UserKeys::VideoFileExtensionList);
}
std::string AudioFileExtensionListSetting() {
    return User().GetString(App::UserKeys::AudioFileExtensionList);
}

}  // namespace Crawlers
