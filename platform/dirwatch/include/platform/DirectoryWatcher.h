// Changes in a folder tree, from inotify. inotify is not recursive: every folder of the tree
// gets its own watch, and a folder that appears (made or moved in) is watched with its
// subfolders at once. Changes are reported with full paths and the actions
//   1 added, 2 removed, 3 modified, 4 renamed (old name), 5 renamed (new name).
// Problems are reported, never swallowed: an overflowed event queue (changes were lost), a
// folder that could not be watched because the watch limit is reached, the root gone.
// Threading: a watcher's thread reads the events; OnChanges and OnProblem run on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

constexpr std::uint32_t kChangeAdded = 1;
constexpr std::uint32_t kChangeRemoved = 2;
constexpr std::uint32_t kChangeModified = 3;
constexpr std::uint32_t kChangeRenamedOld = 4;
constexpr std::uint32_t kChangeRenamedNew = 5;

struct TDirectoryChange {
    std::string path;
    std::uint32_t action;
    bool operator==(const TDirectoryChange& other) const {
        return path == other.path && action == other.action;
    }
};

enum class TWatchProblem : std::uint8_t {
    kOverflow,    // the kernel's event queue overflowed: changes of the tree were lost
    kWatchLimit,  // a folder could not be watched (ENOSPC): its changes are not seen
    kRootGone,    // the watched folder was removed or moved away
    kError,       // reading the events failed
};

class TDirectoryWatcher {
public:
    using TChangesHandler = std::function<void(std::vector<TDirectoryChange>&&)>;
    using TProblemHandler = std::function<void(TWatchProblem, const std::string& folder)>;

    // root: a folder, without a trailing "/".
    TDirectoryWatcher(std::string root, TChangesHandler onChanges, TProblemHandler onProblem);
    ~TDirectoryWatcher();
    TDirectoryWatcher(const TDirectoryWatcher&) = delete;
    TDirectoryWatcher& operator=(const TDirectoryWatcher&) = delete;

    // Watches the tree and starts the thread (without it, events are only what HandleEvent is
    // given: a recorded sequence replayed). False with the reason when the root cannot be
    // watched at all.
    bool Start(std::string& error, bool withThread = true);
    void Stop();
    const std::string& Root() const { return m_root; }
    std::size_t WatchCount();

    // inotify's masks as this watcher turns them into changes (the thread's own step; public
    // so that recorded event sequences can be replayed). Folders that appear are watched.
    void HandleEvent(int wd, std::uint32_t mask, const std::string& name,
                     std::vector<TDirectoryChange>& changes);
    // The watch descriptor of a watched folder, -1 when none.
    int WatchOf(const std::string& folder);

    // Test hook in place of inotify_add_watch; null restores it.
    using TAddWatchHook = int (*)(int fd, const char* path, std::uint32_t mask);
    static void SetAddWatchHook(TAddWatchHook hook);

private:
    void Run();
    void WatchTree(const std::string& folder, int depth);
    int AddWatch(const std::string& folder);
    void UnwatchTree(const std::string& folder);
    void Report(TWatchProblem problem, const std::string& folder);

    std::string m_root;  // constant after construction
    TChangesHandler m_onChanges;
    TProblemHandler m_onProblem;
    int m_fd = -1;
    int m_stopFd = -1;
    std::mutex m_mutex;
    std::map<int, std::string> m_folders;  // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace platform
