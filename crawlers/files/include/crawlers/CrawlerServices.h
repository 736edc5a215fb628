// What the file crawler takes from the layers around it: the program's index (given by the
// application, which owns it), and the indexing options of the user's folders and file types
// (the file indexing filter). Both are installed once at start-up; tests install their own.
// Threading: installed before the queue runs; read on the queue thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/DesktopIndex.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "index/IndexingOperation.h"

namespace Crawlers {

// Field IDs of the index schema that the file crawler fills and queries.
namespace Fields {
constexpr std::int32_t kDisplayFolder = 0;
constexpr std::int32_t kTopic = 1;
constexpr std::int32_t kDocLocation = 2;
constexpr std::int32_t kNTFSTitle = 4;
constexpr std::int32_t kNTFSSubject = 5;
constexpr std::int32_t kNTFSAuthor = 6;
constexpr std::int32_t kNTFSKeywords = 7;
constexpr std::int32_t kNTFSComments = 8;
constexpr std::int32_t kMusicTitle = 1000;
constexpr std::int32_t kMusicArtist = 1001;
constexpr std::int32_t kMusicAlbum = 1002;
constexpr std::int32_t kMusicGenre = 1003;
constexpr std::int32_t kMusicDuration = 1004;
constexpr std::int32_t kPictureWidth = 2000;
constexpr std::int32_t kPictureHeight = 2001;
constexpr std::int32_t kPictureDate = 2002;
constexpr std::int32_t kPictureDescription = 2003;
constexpr std::int32_t kPictureComment = 2004;
constexpr std::int32_t kPictureArtist = 2005;
constexpr std::int32_t kVideoWidth = 3000;
constexpr std::int32_t kVideoHeight = 3001;
constexpr std::int32_t kVideoDuration = 3002;
constexpr std::int32_t kVideoTitle = 3003;
constexpr std::int32_t kVideoArtist = 3004;
constexpr std::int32_t kVideoDescription = 3005;
constexpr std::int32_t kFileDate = 4000;
constexpr std::int32_t kFileSize = 4001;
constexpr std::int32_t kFileExtension = 4002;
constexpr std::int32_t kFileName = 4003;
constexpr std::int32_t kFileIndexedContent = 4004;
constexpr std::int32_t kFavoriteHistoryPageTitle = 5000;
constexpr std::int32_t kFavoriteHistoryURL = 5001;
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
    virtual TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics topics,
                                                                const std::string& extension) = 0;
    virtual bool IsIndexedFolder(const std::string& folder) = 0;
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
