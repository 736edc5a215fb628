// What the file crawler takes from the layers around it: the program's index (given by the
// application, which owns it), and the indexing options of the user's folders and file types
// (the file indexing filter). Both are installed once at start-up; tests install their own.
// Threading: installed before the queue runs; read on the queue thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "crawlers/filter/FileIndexingCtrl.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/IndexingOperation.h"

namespace Crawlers {

// The fields' names, for composed queries.
namespace FieldNames = IndexEngine::FieldNames;

// Field IDs of the index schema (index/FieldSchema.h).
namespace Fields {
using namespace IndexEngine::Fields;
}  // namespace Fields

// The index the crawlers read and write. Raises vcl::Exception when none was installed.
void SetCrawlerIndex(std::function<IndexEngine::TDesktopIndex&()> provider);
IndexEngine::TDesktopIndex& CrawlerIndex();

// What the options say about the user's files (by default the program's file indexing filter;
// tests give their own). Folder paths are given with a trailing "/".
class IFileIndexingFilter {
public:
    virtual ~IFileIndexingFilter() = default;
    // Not a never-indexed file, and inside a folder indexed for the topic.
    virtual bool ShouldIndexFile(IndexEngine::TOperationTopic topic, const std::string& path) = 0;
    // The mode of the extension (with its "." ; "" for none) for a file-type set.
    virtual TFileIndexingMode GetExtensionIndexingModeForTopics(
        IndexEngine::TOperationTopics topics, const std::string& extension) = 0;
    virtual bool IsIndexedFolder(const std::string& folder) = 0;
    // A folder the user chose to index, itself (not one below it): the crawl follows it even
    // where it is a symbolic link, as it enters no link below it.
    virtual bool IsChosenFolder(const std::string& /*folder*/) { return false; }
    virtual bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic topic,
                                         const std::string& folder) = 0;
    // The file topics for which the folder is indexed (empty when it is not).
    virtual IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) = 0;
    // A music genre met while indexing (trimmed; an empty one is ignored).
    virtual void AddMusicGenre(const std::string& genre) = 0;
};

// Where the operations queue the work they find: the execution queue unless a sink was
// installed (tests run operations one by one on their own thread through one). The queue
// takes ownership.
using TOperationSink = std::function<void(IndexEngine::TIndexingOperation*, std::uint32_t)>;
void SetOperationSink(TOperationSink sink);
void QueueOperation(IndexEngine::TIndexingOperation* operation, std::uint32_t delayMs);

// Null restores the program's filter (GetFileIndexingCtrl).
void SetFileIndexingFilter(IFileIndexingFilter* filter);
IFileIndexingFilter& FileIndexingFilter();

// The four file topics.
constexpr IndexEngine::TOperationTopics kFileTopics =
    IndexEngine::TopicBit(IndexEngine::otMusic) | IndexEngine::TopicBit(IndexEngine::otPictures) |
    IndexEngine::TopicBit(IndexEngine::otVideos) | IndexEngine::TopicBit(IndexEngine::otFiles);

}  // namespace Crawlers

namespace Crawlers {

// The user settings the file crawler reads (the application configuration's user section).
std::int32_t LockedFileRetryDelaySetting();
std::int32_t SkipDocumentsLargerThanXMBSetting();
bool SkipSmallPictureSetting();
bool SkipShortAudioSetting();
bool IndexFavoritesIESetting();
std::string ImageFileExtensionListSetting();
std::string VideoFileExtensionListSetting();
std::string AudioFileExtensionListSetting();

}  // namespace Crawlers
