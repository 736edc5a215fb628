// The crawling of the indexed folders, reached through a seam: the crawler operations of the
// file crawlers plug in here. Until they do, a small stand-in walks the folders and indexes each
// file's name and, for a text file of at most 1 MB, its words; the change monitor gets its
// folder list and file operations from the same place.
// The seam is set on the UI thread before the queue starts; operations run on the queue thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace IndexEngine {
class TExecutionQueue;
class TDesktopIndex;
class IFileIndexingCtrl;
}

namespace App {

struct TCrawlSeam {
    // Queues the crawl of these folders (a refresh of the whole index).
    std::function<void(IndexEngine::TExecutionQueue&, const std::vector<std::string>&)> queueFolders;
};
void SetCrawlSeam(TCrawlSeam seam);
// The stand-in, over this index (registered for the queue file and the change monitor).
void InstallStandInCrawl(IndexEngine::TDesktopIndex& index, std::vector<std::string> folders);
void RemoveStandInCrawl();
// The indexed folders for the change monitor.
IndexEngine::IFileIndexingCtrl& StandInIndexingCtrl();
void QueueFolderCrawl(IndexEngine::TExecutionQueue& queue, const std::vector<std::string>& folders);

// The words the stand-in indexes for a file: the parts of its name, then its text's words when
// it is a text file of at most 1 MB (letters and digits; other bytes separate).
std::vector<std::string> StandInWordsOfFile(const std::string& path);

}  // namespace App
