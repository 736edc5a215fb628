/*
 * Turns change notices from watched folders into indexing operations on a queue. A watcher's
 * callbacks collect changes in a shared record, and one call posted to the main loop takes them
 * and queues a TFileChangedIndexingOperation for each. When that operation is asked whether it can
 * run, it looks at the path and the indexed folders as they are then, and queues the file or
 * folder operations that do the indexing. Folders that cannot be watched go to a retry list served
 * by a single timer and are rescanned once watching works again. SetFileChangeServices has to
 * supply the controller and factory first, since without them a change leads to no indexing.
 */
#include "queue/FileChangeMonitor.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include "Zem/ClassRepository.h"
#include "Zem/DateTimeHelpers.h"
#include "Zem/ErrorLog.h"

namespace IndexEngine {
namespace {

// Both pointers are borrowed: nothing here deletes them, so the objects must outlive their use or
// be replaced with null first. They are atomic because they can be set and read from different
// threads.
std::atomic<IFileIndexingCtrl*> g_ctrl{nullptr};
std::atomic<IFileOperationFactory*> g_factory{nullptr};

const vcl::TEnumInfo& FileChangeActionInfo() {
    static const vcl::TEnumInfo info{
        {"fcaAdded", "fcaRemoved", "fcaModified", "fcaRenamedOldName", "fcaRenamedNewName"}};
    return info;
}

// Gives the path exactly one added slash if it has none at the end: "/docs/a" becomes "/docs/a/",
// while "/docs/a/" stays as it is. An empty path becomes "/".
std::string FolderForm(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

// The slash is part of the comparison so that a shared name prefix is not enough: "/data/abc" is
// not below "/data/ab", but "/data/ab/c" is.
bool IsBelowOrAt(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Uses stat, so a symbolic link to a folder counts as a folder here, unlike in KindOf. isFolder is
// written only when the result is true.
bool Exists(const std::string& path, bool& isFolder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    isFolder = S_ISDIR(st.st_mode);
    return true;
}

// What a changed path is now, without following a symbolic link: links are never entered
// or read, so a new link (to a folder outside the indexed ones, say) queues nothing.
enum class TPathKind { kNone, kFile, kFolder };

TPathKind KindOf(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();  // with the slash the link would be followed
    }
    struct stat st {};
    // A path that has disappeared since the change was reported ends here and counts as kNone, as
    // does one that cannot be examined.
    if (::lstat(name.c_str(), &st) != 0) {
        return TPathKind::kNone;
    }
    if (S_ISDIR(st.st_mode)) {
        return TPathKind::kFolder;
    }
    // Links, sockets, pipes and devices all become kNone, so only regular files and real folders
    // lead to work.
    return S_ISREG(st.st_mode) ? TPathKind::kFile : TPathKind::kNone;
}

}  // namespace

void SetFileChangeServices(IFileIndexingCtrl* ctrl, IFileOperationFactory* factory) {
    g_ctrl.store(ctrl);
    g_factory.store(factory);
}

TFileChangeAction FileChangeActionOf(std::uint32_t systemAction) {
    switch (systemAction) {
        case platform::kChangeAdded:
            return fcaAdded;
        case platform::kChangeRemoved:
            return fcaRemoved;
        case platform::kChangeRenamedOld:
            return fcaRenamedOldName;
        case platform::kChangeRenamedNew:
            return fcaRenamedNewName;
        // An action code not listed above is treated as a modification.
        default:
            return fcaModified;
    }
}

// The interval is read when the operation is created, so a later change of the setting does not
// affect operations that already exist. The other constructor delegates to this one to get the
// same delay and priority.
TFileChangedIndexingOperation::TFileChangedIndexingOperation()
    : TIndexingOperation(TopicBit(otFiles), iopNormal),
      m_queueDelay(static_cast<std::uint32_t>(
          GetIndexingSettings().GetInteger("PendingFileIndexInterval"))) {}

TFileChangedIndexingOperation::TFileChangedIndexingOperation(const std::string& fileName,
                                                             TFileChangeAction action)
    : TFileChangedIndexingOperation() {
    m_fileName = fileName;
    m_action = action;
}

// The tables are function statics built on the first call, so the returned pointer stays the same
// and remains valid for later callers.
vcl::TClass TFileChangedIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFileChangedIndexingOperation>(
            "FileName", &TFileChangedIndexingOperation::GetFileName,
            &TFileChangedIndexingOperation::SetFileName),
        vcl::EnumProperty<TFileChangedIndexingOperation, TFileChangeAction>(
            "FileChangeAction", FileChangeActionInfo(),
            &TFileChangedIndexingOperation::GetFileChangeAction,
            &TFileChangedIndexingOperation::SetFileChangeAction),
    }};
    static const vcl::TClassInfo info{
        "TFileChangedIndexingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TFileChangedIndexingOperation>,
        &props};
    return &info;
}

void RegisterFileChangeOperations() {
    Zem::RegisterRepositoryClass(TFileChangedIndexingOperation::StaticClass());
}

// Two reports of the same action on the same path give equal keys, while a removal and an addition
// of that path give different ones.
std::string TFileChangedIndexingOperation::GetKey() {
    return ClassName() + std::to_string(static_cast<int>(m_action)) + m_fileName;
}

// There is nothing to do here, because CanExecute does the work and returns false on every path.
bool TFileChangedIndexingOperation::Execute(std::uint32_t&) {
    return false;
}

// Uses the question as the moment to act: it decides which operations the change calls for, adds
// them to the same queue and returns false. The decision rests on the state at this moment, not on
// the state when the change was reported.
bool TFileChangedIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    IFileIndexingCtrl* ctrl = g_ctrl.load();
    IFileOperationFactory* factory = g_factory.load();
    TExecutionQueue* queue = GetExecutionQueue();
    // Without a controller, a factory or a queue the change is dropped and no follow-up is queued.
    if (ctrl == nullptr || factory == nullptr || queue == nullptr) {
        return false;
    }
    const std::string favorites = ctrl->FavoritesFolder();
    const std::string path = m_fileName;
    const std::string folderForm = FolderForm(path);
    const bool favorite = !favorites.empty() && IsBelowOrAt(path, favorites);
    // The path is asked about in folder form even when it is a file, so "/docs/a.txt" is passed as
    // "/docs/a.txt/".
    const bool indexed = ctrl->IsIndexedFolder(folderForm);
    const double now = Zem::NowUTC();
    // The factory may return null, which means nothing to queue. The follow-up waits m_queueDelay
    // in the queue, in addition to any delay this operation was queued with.
    auto queueIt = [&](TIndexingOperation* op) {
        if (op != nullptr) {
            op->SetPriority(iopAboveNormal);
            queue->Add(op, m_queueDelay);
        }
    };
    switch (m_action) {
        case fcaRemoved:
        case fcaRenamedOldName:
            // The path is gone, so it can no longer be seen whether it was a file or a folder, and
            // both operations are queued. A folder that is not indexed itself still matters when
            // indexed folders lie below it, because they vanished with it.
            if (favorite || indexed || ctrl->HasIncludedFoldersBelow(folderForm)) {
                queueIt(factory->MakeFileOperation(path, now));
                queueIt(factory->MakeFolderOperation(path));
            }
            break;
        case fcaModified:
            // The favorites folder is checked first, so a path that is both favorite and indexed
            // gets only the favorite operation.
            if (favorite) {
                queueIt(factory->MakeFavoriteFileOperation(path, now));
            } else if (indexed) {
                queueIt(factory->MakeFileOperation(path, now));
            }
            break;
        case fcaAdded:
        case fcaRenamedNewName: {
            // The kind is read now, so a file created and deleted again before this point queues
            // nothing.
            const TPathKind kind = KindOf(path);
            if (kind == TPathKind::kNone) {
                break;
            }
            if (kind == TPathKind::kFile) {
                if (favorite) {
                    queueIt(factory->MakeFavoriteFileOperation(path, now));
                } else if (indexed) {
                    queueIt(factory->MakeFileOperation(path, now));
                }
            } else if (favorite) {
                queueIt(factory->MakeFavoritesFolderOperation(path));
            } else if (indexed) {
                queueIt(factory->MakeFolderOperation(path));
            } else {
                // An unindexed folder can bring indexed ones with it: if "/mnt/disk" appears and
                // "/mnt/disk/docs" is an included folder, one folder operation is queued for
                // "/mnt/disk/docs".
                for (const auto& below : ctrl->ListIncludedFoldersBelow(folderForm)) {
                    queueIt(factory->MakeFolderOperation(below));
                }
            }
            break;
        }
    }
    return false;
}

// State shared between a watcher's callbacks and the main loop. m_watches holds the lasting
// reference; callbacks and posted calls capture weak pointers and take a strong one only while
// they run.
struct TQuorFileChangeMonitor::TWatch {
    std::unique_ptr<platform::TDirectoryWatcher> watcher;
    std::mutex mutex;
    std::vector<platform::TDirectoryChange> collected;                      // guarded by mutex
    std::vector<std::pair<platform::TWatchProblem, std::string>> problems;  // guarded by mutex
    // True from the moment a call is posted until that call has taken both lists.
    bool posted = false;                                                    // guarded by mutex
};

TQuorFileChangeMonitor::TQuorFileChangeMonitor(platform::TMainLoop& loop, TExecutionQueue& queue,
                                               IIndexingSettings& settings, IFileIndexingCtrl& ctrl)
    : m_loop(loop), m_queue(queue), m_settings(settings), m_ctrl(ctrl) {}

// The flag is cleared first so that a call still waiting on the loop returns before it touches
// this object. It is a plain bool, so destruction belongs on the thread that runs the loop.
TQuorFileChangeMonitor::~TQuorFileChangeMonitor() {
    *m_alive = false;
    m_loop.StopTimer(m_retryTimer);
    m_watches.clear();
}

// Lists only the roots being watched now; those waiting for a retry are left out.
std::vector<std::string> TQuorFileChangeMonitor::WatchedRoots() {
    std::vector<std::string> roots;
    for (const auto& watch : m_watches) {
        roots.push_back(watch->watcher->Root());
    }
    return roots;
}

// The text is stored before the handler runs, so a handler that reads the status sees the new one.
void TQuorFileChangeMonitor::SetStatus(const std::string& status) {
    m_status = status;
    if (OnStatus) {
        OnStatus(status);
    }
}

// Starts over from the current settings: watches, pending retries and the status are dropped
// before anything is read. With monitoring switched off it stops there, leaving nothing watched. A
// call already posted for an old watch finds its weak pointer empty and does nothing.
void TQuorFileChangeMonitor::Refresh() {
    m_loop.StopTimer(m_retryTimer);
    m_retryTimer = 0;
    m_retry.clear();
    m_watches.clear();
    m_status.clear();
    m_delay = static_cast<std::uint32_t>(m_settings.GetInteger("PendingFileIndexInterval"));
    if (!m_settings.GetBoolean("EnableFileMonitoring")) {
        return;
    }
    std::vector<std::string> folders = m_ctrl.IndexedFolders();
    const std::string favorites = m_ctrl.FavoritesFolder();
    if (!favorites.empty()) {
        folders.push_back(favorites);
    }
    for (auto& folder : folders) {
        // Makes spellings comparable, so "/a/" and "/a" become one entry below. The size check
        // keeps "/" from turning into an empty string.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
    }
    // unique removes only neighbouring duplicates, so the list has to be sorted first.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // A folder inside another watched one is covered by it.
    std::vector<std::string> roots;
    for (const auto& folder : folders) {
        if (roots.empty() || !IsBelowOrAt(folder, roots.back())) {
            roots.push_back(folder);
        }
    }
    for (const auto& root : roots) {
        AddWatch(root);
    }
}

// Leaves the root in one of two places: in m_watches if the watcher started, otherwise in m_retry.
// Retry relies on this to tell success from failure.
void TQuorFileChangeMonitor::AddWatch(const std::string& root) {
    auto watch = std::make_shared<TWatch>();
    // The callbacks are stored in the watcher, which the watch owns. A strong pointer in them
    // would form a cycle and the watch would never be freed.
    std::weak_ptr<TWatch> weak = watch;
    std::weak_ptr<bool> alive = m_alive;
    auto post = [this, weak, alive]() {
        // On the watcher's thread: at most one call waits on the loop per watcher.
        auto self = weak.lock();
        if (!self) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            // If three batches arrive before the loop gets to run, the first posts a call and the
            // other two only add to the list; that one call then takes all three.
            if (self->posted) {
                return;
            }
            self->posted = true;
        }
        m_loop.Post([this, weak, alive] {
            auto still = alive.lock();
            auto watchNow = weak.lock();
            // The flag is tested before any member is used, because the captured this may already
            // be destroyed.
            if (!still || !*still || !watchNow) {
                return;
            }
            std::vector<platform::TDirectoryChange> changes;
            std::vector<std::pair<platform::TWatchProblem, std::string>> problems;
            {
                // The lists are swapped out so that the lock is held only briefly and the watcher
                // can go on collecting while changes are queued. Clearing posted under the same
                // lock means a change that arrives after the swap posts a new call and is not left
                // behind.
                std::lock_guard<std::mutex> lock(watchNow->mutex);
                changes.swap(watchNow->collected);
                problems.swap(watchNow->problems);
                watchNow->posted = false;
            }
            for (const auto& change : changes) {
                Change(change.path, change.action);
            }
            // Problems come after the changes, since handling one may remove this watch from
            // m_watches. watchNow keeps the watch in existence until the call ends.
            for (const auto& [problem, folder] : problems) {
                Problem(problem, folder);
            }
        });
    };
    watch->watcher = std::make_unique<platform::TDirectoryWatcher>(
        root,
        [weak, post](std::vector<platform::TDirectoryChange>&& changes) {
            if (auto self = weak.lock()) {
                std::lock_guard<std::mutex> lock(self->mutex);
                for (auto& change : changes) {
                    self->collected.push_back(std::move(change));
                }
            }
            post();
        },
        [weak, post](platform::TWatchProblem problem, const std::string& folder) {
            if (auto self = weak.lock()) {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->problems.emplace_back(problem, folder);
            }
            post();
        });
    std::string error;
    bool isFolder = false;
    // The watcher is started only if the root is an existing folder. On failure nothing else holds
    // the watch, so it is freed on return.
    if (!Exists(root, isFolder) || !isFolder || !watch->watcher->Start(error)) {
        m_retry.push_back(root);
        // One timer serves all waiting roots; a nonzero id means it is already running.
        if (m_retryTimer == 0) {
            m_retryTimer = m_loop.StartTimer(kRetryMs, [this] { Retry(); });
        }
        return;
    }
    m_watches.push_back(watch);
}

void TQuorFileChangeMonitor::Retry() {
    m_loop.StopTimer(m_retryTimer);
    m_retryTimer = 0;
    std::vector<std::string> roots;
    // AddWatch puts a root that fails again back into m_retry, so the loop walks a separate list.
    // The timer id was reset above so that such a failure can start a new timer.
    roots.swap(m_retry);
    for (const auto& root : roots) {
        AddWatch(root);
        if (std::find(m_retry.begin(), m_retry.end(), root) == m_retry.end()) {
            // Watched again: what changed meanwhile is found by a rescan.
            Rescan(root);
        }
    }
}

// Only records the change and leaves the choice of work to the operation's CanExecute. The delay
// is the one read by the last Refresh.
void TQuorFileChangeMonitor::Change(const std::string& path, std::uint32_t systemAction) {
    auto* op = new TFileChangedIndexingOperation(path, FileChangeActionOf(systemAction));
    op->SetPriority(iopAboveNormal);
    m_queue.Add(op, m_delay);
}

// Makes up for changes that were not seen by queuing folder operations, without the delay that
// single changes get. Without a factory it does nothing.
void TQuorFileChangeMonitor::Rescan(const std::string& folder) {
    IFileOperationFactory* factory = g_factory.load();
    if (factory == nullptr) {
        return;
    }
    // The indexed folders at or below the folder, or the folder itself when it lies inside one.
    std::vector<std::string> folders;
    if (m_ctrl.IsIndexedFolder(FolderForm(folder))) {
        folders.push_back(folder);
    } else {
        folders = m_ctrl.ListIncludedFoldersBelow(FolderForm(folder));
    }
    for (const auto& f : folders) {
        if (TIndexingOperation* op = factory->MakeFolderOperation(f)) {
            op->SetPriority(iopAboveNormal);
            m_queue.Add(op, 0);
        }
    }
}

// Overflow and the watch limit keep the watch and rescan at once. A vanished root or an error
// gives up the watch, and the rescan then waits until Retry has managed to watch the folder again.
void TQuorFileChangeMonitor::Problem(platform::TWatchProblem problem, const std::string& folder) {
    switch (problem) {
        case platform::TWatchProblem::kOverflow:
            SetStatus("Too many changes at once under " + folder + "; the folder is scanned again");
            Zem::LogError("TQuorFileChangeMonitor", "Change events lost under " + folder);
            Rescan(folder);
            return;
        case platform::TWatchProblem::kWatchLimit:
            SetStatus("The system's limit of watched folders is reached; changes under " + folder +
                      " are found by scans only");
            Zem::LogError("TQuorFileChangeMonitor", "No watch left for " + folder);
            Rescan(folder);
            return;
        case platform::TWatchProblem::kRootGone:
        case platform::TWatchProblem::kError: {
            SetStatus("Changes under " + folder + " are not watched; retrying later");
            auto it = std::find_if(m_watches.begin(), m_watches.end(), [&](const auto& watch) {
                return watch->watcher->Root() == folder;
            });
            // The folder goes on the retry list even if no watch with that root is found.
            if (it != m_watches.end()) {
                // Freed after this call returns to the loop (the posted call holds no reference).
                m_watches.erase(it);
            }
            m_retry.push_back(folder);
            if (m_retryTimer == 0) {
                m_retryTimer = m_loop.StartTimer(kRetryMs, [this] { Retry(); });
            }
            return;
        }
    }
}

}  // namespace IndexEngine
