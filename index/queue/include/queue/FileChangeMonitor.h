// Keeps the index current between refreshes: every indexed folder tree is watched
// (platform/DirectoryWatcher.h), and each change becomes a TFileChangedIndexingOperation on the
// queue, delayed so that bursts of changes to one file merge. When it comes due it decides,
// against the indexing options, which file or folder operations of the crawlers to queue.
// Lost changes are never silent: an overflowed event queue or a folder that could not be
// watched queues a rescan of the indexed folders concerned and shows in the status.
// Threading: the monitor lives on the main loop's thread; watcher threads post their changes
// there, one posted call outstanding per watcher. The operation runs on the queue thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "index/IndexingOperation.h"
#include "platform/DirectoryWatcher.h"
#include "platform/MainLoop.h"
#include "queue/ExecutionQueue.h"
#include "queue/IndexingSettings.h"

namespace IndexEngine {

// What the options say about folders (given by the layer that owns the options).
class IFileIndexingCtrl {
public:
    virtual ~IFileIndexingCtrl() = default;
    // The indexed folders of the file topics, each without a trailing "/".
    virtual std::vector<std::string> IndexedFolders() = 0;
    // The favorites folder when favorites are indexed, else empty.
    virtual std::string FavoritesFolder() = 0;
    // The folder form is a path with a trailing "/".
    virtual bool IsIndexedFolder(const std::string& folderForm) = 0;
    virtual bool HasIncludedFoldersBelow(const std::string& folderForm) = 0;
    virtual std::vector<std::string> ListIncludedFoldersBelow(const std::string& folderForm) = 0;
};

// The crawlers' operations that a change leads to (given by the crawlers' layer).
class IFileOperationFactory {
public:
    virtual ~IFileOperationFactory() = default;
    virtual TIndexingOperation* MakeFileOperation(const std::string& path, double fileAge) = 0;
    virtual TIndexingOperation* MakeFolderOperation(const std::string& path) = 0;
    virtual TIndexingOperation* MakeFavoriteFileOperation(const std::string& path,
                                                          double fileAge) = 0;
    virtual TIndexingOperation* MakeFavoritesFolderOperation(const std::string& path) = 0;
};

// Installed once at start-up (not owned); operations read back from the queue file use them.
void SetFileChangeServices(IFileIndexingCtrl* ctrl, IFileOperationFactory* factory);

enum TFileChangeAction : std::uint8_t {
    fcaAdded = 0,
    fcaRemoved = 1,
    fcaModified = 2,
    fcaRenamedOldName = 3,
    fcaRenamedNewName = 4
};
TFileChangeAction FileChangeActionOf(std::uint32_t systemAction);

class TFileChangedIndexingOperation : public TIndexingOperation {
public:
    TFileChangedIndexingOperation();
    TFileChangedIndexingOperation(const std::string& fileName, TFileChangeAction action);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override { return "Scanning " + m_fileName; }
    std::string GetDoneText() override { return "File scan done"; }
    // Does the work and always refuses without a delay, so the queue drops it.
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& v) { m_fileName = v; }
    TFileChangeAction GetFileChangeAction() const { return m_action; }
    void SetFileChangeAction(TFileChangeAction v) { m_action = v; }
    std::uint32_t QueueDelay() const { return m_queueDelay; }

private:
    std::string m_fileName;
    TFileChangeAction m_action = fcaAdded;
    std::uint32_t m_queueDelay;
};
void RegisterFileChangeOperations();

class TQuorFileChangeMonitor {
public:
    static constexpr std::uint32_t kRetryMs = 300000;

    TQuorFileChangeMonitor(platform::TMainLoop& loop, TExecutionQueue& queue,
                           IIndexingSettings& settings, IFileIndexingCtrl& ctrl);
    ~TQuorFileChangeMonitor();

    // Rebuilds the watchers from the current options.
    void Refresh();
    std::vector<std::string> WatchedRoots();
    std::vector<std::string> RetryRoots() const { return m_retry; }
    // What went wrong last (empty when all is watched).
    std::string GetStatus() const { return m_status; }
    std::function<void(const std::string&)> OnStatus;

    // A change of a watched tree (on the loop's thread).
    void Change(const std::string& path, std::uint32_t systemAction);
    void Problem(platform::TWatchProblem problem, const std::string& folder);

private:
    struct TWatch;
    void AddWatch(const std::string& root);
    void Retry();
    void Rescan(const std::string& folder);
    void SetStatus(const std::string& status);

    platform::TMainLoop& m_loop;
    TExecutionQueue& m_queue;
    IIndexingSettings& m_settings;
    IFileIndexingCtrl& m_ctrl;
    std::vector<std::shared_ptr<TWatch>> m_watches;
    std::vector<std::string> m_retry;
    platform::TMainLoop::TimerId m_retryTimer = 0;
    std::uint32_t m_delay = 10000;
    std::string m_status;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace IndexEngine
