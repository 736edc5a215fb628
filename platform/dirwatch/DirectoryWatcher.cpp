/*
 * Watches a folder tree through one inotify instance and turns its events into batches of changes.
 * Start opens the descriptors, watches the root and then the folders below it, and may start a
 * thread in Run. Run sleeps in poll, drains the queue, passes the events through HandleEvent and
 * hands over the collected changes. m_folders maps watch descriptors to paths and is shared under
 * m_mutex, which is never held while a handler is called. Stop wakes the thread through an
 * eventfd, joins it and then closes both descriptors.
 */
#include "platform/DirectoryWatcher.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// IN_ONLYDIR and IN_DONT_FOLLOW make the kernel refuse files and symbolic links, even if a folder
// was swapped for one after it was listed. IN_EXCL_UNLINK drops events of files that are already
// unlinked but still open.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Deeper trees than this are not followed (a loop of bind mounts, a hostile tree).
constexpr int kMaxDepth = 64;

// Atomic because a watcher's thread may load the hook while another thread sets it. It applies to
// all watchers in the process.
std::atomic<TDirectoryWatcher::TAddWatchHook> g_addWatchHook{nullptr};

// lstat looks at the entry itself, so a link to a folder is not a folder here and the walk does
// not leave the tree through it.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void TDirectoryWatcher::SetAddWatchHook(TAddWatchHook hook) {
    g_addWatchHook.store(hook);
}

TDirectoryWatcher::TDirectoryWatcher(std::string root, TChangesHandler onChanges,
                                     TProblemHandler onProblem)
    : m_root(std::move(root)),
      m_onChanges(std::move(onChanges)),
      m_onProblem(std::move(onProblem)) {
    // Event paths are built as folder + "/" + name, so "/data//" is cut to "/data". The size test
    // keeps a root of "/" from becoming empty.
    while (m_root.size() > 1 && m_root.back() == '/') {
        m_root.pop_back();
    }
}

// A std::thread destroyed while joinable would terminate the process, so the thread is joined
// first.
TDirectoryWatcher::~TDirectoryWatcher() {
    Stop();
}

bool TDirectoryWatcher::Start(std::string& error, bool withThread) {
    // Non-blocking mode lets Run read until the queue is empty without getting stuck in the last
    // read.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        error = std::string("inotify: ") + std::strerror(errno);
        return false;
    }
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || AddWatch(m_root) < 0) {
        // The text is built before Stop, whose system calls may change errno.
        error = "cannot watch " + m_root + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    // The root is already watched when its listing begins, so a folder made meanwhile is found by
    // the listing or waits as an event. Subfolders that cannot be watched do not make Start fail.
    WatchTree(m_root, 0);
    if (withThread) {
        m_thread = std::thread([this] { Run(); });
    }
    return true;
}

// The order matters: the thread uses both descriptors, so they are closed after the join. m_mutex
// is not held during the join because the thread may need it to finish. A second call finds
// nothing to do. Do not call this from a handler on the watcher's thread, which cannot join
// itself.
void TDirectoryWatcher::Stop() {
    if (m_thread.joinable()) {
        // An eventfd takes writes of 8 bytes, hence the 64-bit value.
        const std::uint64_t one = 1;
        (void)!::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_stopFd >= 0) {
        ::close(m_stopFd);
        m_stopFd = -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.clear();
}

std::size_t TDirectoryWatcher::WatchCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folders.size();
}

int TDirectoryWatcher::WatchOf(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [wd, path] : m_folders) {
        if (path == folder) {
            return wd;
        }
    }
    return -1;
}

// Returns the descriptor or -1. Running out of watches is reported; other failures, such as a
// folder that has just vanished, show in the result alone. The caller must not hold m_mutex, which
// is locked here.
int TDirectoryWatcher::AddWatch(const std::string& folder) {
    TAddWatchHook hook = g_addWatchHook.load();
    const int wd = hook != nullptr ? hook(m_fd, folder.c_str(), kWatchMask)
                                   : ::inotify_add_watch(m_fd, folder.c_str(), kWatchMask);
    if (wd < 0) {
        if (errno == ENOSPC) {
            Report(TWatchProblem::kWatchLimit, folder);
        }
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // inotify gives the same descriptor for a folder it already watches, so a repeated add
    // replaces the stored path instead of adding an entry.
    m_folders[wd] = folder;
    return wd;
}

// Watches the folders below the given one, which the caller has already watched. Starting at depth
// 0, folders down to 64 levels below it get a watch.
void TDirectoryWatcher::WatchTree(const std::string& folder, int depth) {
    if (depth >= kMaxDepth) {
        return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    // Names are collected and the directory closed before going deeper, so one directory stream is
    // open at a time however deep the tree is.
    std::vector<std::string> subfolders;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        // Some file systems do not fill in d_type; lstat then decides.
        if (entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && IsFolder(path))) {
            subfolders.push_back(path);
        }
    }
    ::closedir(dir);
    for (const auto& path : subfolders) {
        // The watch is set before the subfolder is listed, so folders made in between are not
        // missed.
        if (AddWatch(path) >= 0) {
            WatchTree(path, depth + 1);
        }
    }
}

void TDirectoryWatcher::UnwatchTree(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The trailing slash keeps siblings apart: unwatching "/a/b" removes "/a/b/c" but not "/a/bc".
    const std::string below = folder + "/";
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it->second == folder || it->second.compare(0, below.size(), below) == 0) {
            if (m_fd >= 0) {
                ::inotify_rm_watch(m_fd, it->first);
            }
            // The kernel answers a removed watch with IN_IGNORED; HandleEvent no longer finds the
            // descriptor and drops that event.
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs the handler on the calling thread, which during the first walk is the one that called
// Start.
void TDirectoryWatcher::Report(TWatchProblem problem, const std::string& folder) {
    if (m_onProblem) {
        m_onProblem(problem, folder);
    }
}

void TDirectoryWatcher::HandleEvent(int wd, std::uint32_t mask, const std::string& name,
                                    std::vector<TDirectoryChange>& changes) {
    // Tested before the lookup, because an overflow event carries the descriptor -1 and belongs to
    // no folder.
    if ((mask & IN_Q_OVERFLOW) != 0) {
        Report(TWatchProblem::kOverflow, m_root);
        return;
    }
    std::string folder;
    {
        // The lock covers the lookup alone. UnwatchTree and AddWatch below lock the same
        // non-recursive mutex and would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_folders.find(wd);
        if (it == m_folders.end()) {
            return;
        }
        folder = it->second;
        // The kernel has dropped this watch, and the entry must go with it.
        if ((mask & IN_IGNORED) != 0) {
            m_folders.erase(it);
            return;
        }
    }
    // For a subfolder, the parent's watch already reports the removal or move by name, so just the
    // root needs a report here.
    if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        if (folder == m_root) {
            Report(TWatchProblem::kRootGone, m_root);
        }
        return;
    }
    if (name.empty()) {
        return;
    }
    const std::string path = folder + "/" + name;
    std::uint32_t action = 0;
    if ((mask & IN_CREATE) != 0) {
        action = kChangeAdded;
    } else if ((mask & IN_DELETE) != 0) {
        action = kChangeRemoved;
    } else if ((mask & IN_MOVED_FROM) != 0) {
        action = kChangeRenamedOld;
    } else if ((mask & IN_MOVED_TO) != 0) {
        action = kChangeRenamedNew;
    } else if ((mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0) {
        action = kChangeModified;
    } else {
        return;
    }
    if ((mask & IN_ISDIR) != 0 && action == kChangeRenamedOld) {
        // A folder moved away: its watches would report under the old paths.
        UnwatchTree(path);
    }
    // A folder that appears may already have contents, so its subfolders are walked too. The depth
    // count starts anew at 1 from this folder.
    if ((mask & IN_ISDIR) != 0 && (action == kChangeAdded || action == kChangeRenamedNew) &&
        m_fd >= 0 && AddWatch(path) >= 0) {
        WatchTree(path, 1);
    }
    // A burst of writes to one file is one change.
    if (!changes.empty() && changes.back().path == path && changes.back().action == action) {
        return;
    }
    changes.push_back(TDirectoryChange{path, action});
}

void TDirectoryWatcher::Run() {
    // Aligned so that the bytes can be read in place as inotify_event.
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Report(TWatchProblem::kError, m_root);
            return;
        }
        // The stop signal is looked at before the events, so whatever is still queued at Stop is
        // not delivered.
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        std::vector<TDirectoryChange> changes;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                // EAGAIN means the queue is empty. After EINTR the batch so far is delivered, and
                // poll returns at once if more is waiting. Other errors end the thread, and Stop
                // still joins it.
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    Report(TWatchProblem::kError, m_root);
                    return;
                }
                break;
            }
            for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Records vary in length: a 16-byte header with len 16 makes 32 bytes, and the
                // next record begins there.
                const std::size_t size = sizeof(inotify_event) + event->len;
                if (offset + static_cast<ssize_t>(size) > n) {
                    break;
                }
                // The kernel pads the name with NULs up to len, so the length is measured, not
                // taken from len.
                const std::string name =
                    event->len > 0 ? std::string(event->name, ::strnlen(event->name, event->len))
                                   : std::string();
                HandleEvent(event->wd, event->mask, name, changes);
                offset += static_cast<ssize_t>(size);
            }
        }
        if (!changes.empty() && m_onChanges) {
            m_onChanges(std::move(changes));
        }
    }
}

}  // namespace platform
