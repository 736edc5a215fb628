#include "app/FileCrawl.h"

#include <mutex>

#include "crawlers/CrawlerServices.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "queue/ExecutionQueue.h"
#include "readers/extractors/ReaderRegistration.h"

namespace App {

using namespace IndexEngine;

TFileCrawl::TFileCrawl(TDesktopIndex& index) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        Readers::RegisterAllFileInfoReaders();
        Crawlers::RegisterFileIndexingOperations();
        RegisterFileChangeOperations();
    });
    Crawlers::SetCrawlerIndex([&index]() -> TDesktopIndex& { return index; });
    // The folder choice may have changed since the filter last read it (the first-run setup).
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
