// The program's file crawling: the crawlers' folder and file operations over the file indexing
// filter and the stored folder choice, the readers registered once, the change monitor served
// by the same filter. One instance lives while the program runs.
// Made and destroyed on the UI thread, outside the queue's run; the operations run on the queue.
#pragma once

#include <string>

#include "crawlers/FileChangeServices.h"
#include "crawlers/FileIndexingOperation.h"

namespace IndexEngine {
class TExecutionQueue;
class TDesktopIndex;
}  // namespace IndexEngine

namespace Readers {
class TZemFileInfoRepository;
}

namespace App {

// The user value naming the folder of the indexing plug-ins (empty, the default: none).
inline constexpr char kPlugInFolderValue[] = "GDSPlugInFolder";
std::string PlugInFolder();
// The enabled plug-ins of that folder as extractors, when the bridge option is on; how many.
int RegisterPlugInExtractors(Readers::TZemFileInfoRepository& repository);

class TFileCrawl {
public:
    // Registers the readers and the operation classes (once per process), gives the crawlers
    // this index and installs the change monitor's services.
    explicit TFileCrawl(IndexEngine::TDesktopIndex& index);
    ~TFileCrawl();
    TFileCrawl(const TFileCrawl&) = delete;
    TFileCrawl& operator=(const TFileCrawl&) = delete;

    // The indexed folders and file operations, for the change monitor.
    IndexEngine::IFileIndexingCtrl& IndexingCtrl() { return m_ctrl; }
    // Queues the crawl of every indexed folder (a refresh of the file topics).
    void QueueIndexedFolders(IndexEngine::TExecutionQueue& queue);

private:
    Crawlers::TFileChangeServicesCtrl m_ctrl;
    Crawlers::TFileOperationFactory m_factory;
};

}  // namespace App
