#include "app/FileCrawl.h"

#include <mutex>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "plugins/GDSPluginBridge.h"
#include "queue/ExecutionQueue.h"
#include "readers/BookmarkItem.h"
#include "readers/extractors/ReaderRegistration.h"

namespace App {

using namespace IndexEngine;

std::string PlugInFolder() {
    return GetAppConfig().UserSection().ReadString(kPlugInFolderValue, std::string());
}

int RegisterPlugInExtractors(Readers::TZemFileInfoRepository& repository) {
    const std::string folder = PlugInFolder();
    if (folder.empty()) {
        return 0;
    }
    try {
        return crawlers::plugins::RegisterGDSPlugins(
            repository, GetAppConfig().UserSection().GetBoolean(UserKeys::UseGDSPluginBridge),
            folder, GetBaseRegistryKey());
    } catch (...) {
        return 0;
    }
}

TFileCrawl::TFileCrawl(TDesktopIndex& index) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        Readers::RegisterAllFileInfoReaders();
        Readers::RegisterBookmarkClasses();
        RegisterPlugInExtractors(Readers::GetFileInfoRepository());
        Crawlers::RegisterFileIndexingOperations();
        RegisterFileChangeOperations();
    });
    Crawlers::SetCrawlerIndex([&index]() -> TDesktopIndex& { return index; });
    // The folder choice and the extension lists may have changed since the filter last read
    // them (the first-run setup), and the filter may have been made before the readers above
    // were registered: it reads both again.
    Crawlers::GetFileIndexingCtrl().LoadExtensions();
    Crawlers::GetFileIndexingCtrl().RefreshFolders();
    SetFileChangeServices(&m_ctrl, &m_factory);
}

TFileCrawl::~TFileCrawl() {
    SetFileChangeServices(nullptr, nullptr);
    Crawlers::SetCrawlerIndex(nullptr);
}

void TFileCrawl::QueueIndexedFolders(TExecutionQueue& queue) {
    for (const std::string& folder : m_ctrl.IndexedFolders()) {
        queue.Add(new Crawlers::TFolderIndexingOperation(folder + "/"), 0);
    }
}

}  // namespace App
