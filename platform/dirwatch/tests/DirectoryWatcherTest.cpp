/*
 * Drives a TDirectoryWatcher against real folders under /tmp and checks what it reports. The first
 * test changes the tree and waits for the matching changes; the overflow and burst tests hand
 * inotify masks straight to HandleEvent, so their outcome needs no kernel timing. The limit test
 * swaps the function that adds watches for one that fails after a set number of calls. A Collector
 * gathers what the callbacks deliver, and it is declared before the watcher so that it outlives
 * it.
 */
#include "platform/DirectoryWatcher.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Records changes and problems from the watcher's callbacks. One mutex guards both lists, so the
// callbacks may run on another thread while the test waits or reads.
class Collector {
public:
    void Add(std::vector<TDirectoryChange>&& changes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& c : changes) {
            m_changes.push_back(std::move(c));
        }
        m_cv.notify_all();
    }
    void Problem(TWatchProblem problem, const std::string& folder) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.emplace_back(problem, folder);
        m_cv.notify_all();
    }
    // Waits (bounded) until a change for path with the action arrived.
    bool WaitFor(const std::string& path, std::uint32_t action) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const auto& c : m_changes) {
                if (c.path == path && c.action == action) {
                    return true;
                }
            }
            return false;
        });
    }
    // Returns a copy made under the lock, so the caller can index it while reports still arrive.
    std::vector<std::pair<TWatchProblem, std::string>> Problems() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_problems;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<TDirectoryChange> m_changes;
    std::vector<std::pair<TWatchProblem, std::string>> m_problems;
};

// The process id keeps test runs in parallel apart, and the name keeps the tests of one run apart.
// Clearing the path first removes leftovers of an earlier process that had the same id.
std::string Scratch(const std::string& name) {
    const std::string path = "/tmp/dirwatch-" + std::to_string(::getpid()) + "-" + name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

TEST(DirectoryWatcherTest, SubfoldersOldAndNewAreWatched) {
    const std::string root = Scratch("tree");
    fs::create_directories(root + "/a/b");
    Collector collector;
    TDirectoryWatcher watcher(
        root, [&](std::vector<TDirectoryChange>&& c) { collector.Add(std::move(c)); },
        [&](TWatchProblem p, const std::string& f) { collector.Problem(p, f); });
    std::string error;
    ASSERT_TRUE(watcher.Start(error)) << error;
    // Three watches: the root, a and a/b, since inotify watches a single folder and not what lies
    // below it.
    EXPECT_EQ(watcher.WatchCount(), 3u);
    // The unnamed stream is destroyed at the end of the statement, so the file is created, written
    // and closed before the wait starts.
    std::ofstream(root + "/a/b/deep.txt") << "x";
    EXPECT_TRUE(collector.WaitFor(root + "/a/b/deep.txt", kChangeAdded));
    EXPECT_TRUE(collector.WaitFor(root + "/a/b/deep.txt", kChangeModified));
    // A new folder is watched at once: a file made in it right after is seen.
    fs::create_directories(root + "/new");
    EXPECT_TRUE(collector.WaitFor(root + "/new", kChangeAdded));
    std::ofstream(root + "/new/inside.txt") << "y";
    EXPECT_TRUE(collector.WaitFor(root + "/new/inside.txt", kChangeAdded));
    // A folder moved out stops reporting under its old name; one moved in is watched.
    const std::string outside = Scratch("outside");
    // Both scratch folders lie under /tmp, because a rename cannot cross file systems.
    fs::rename(root + "/a", outside + "/a");
    EXPECT_TRUE(collector.WaitFor(root + "/a", kChangeRenamedOld));
    fs::create_directories(outside + "/c/d");
    fs::rename(outside + "/c", root + "/c");
    EXPECT_TRUE(collector.WaitFor(root + "/c", kChangeRenamedNew));
    // The file goes into d, below the folder that was moved in. No event names d itself, so this
    // passes only if the watcher walks the new subtree.
    std::ofstream(root + "/c/d/moved-in.txt") << "z";
    EXPECT_TRUE(collector.WaitFor(root + "/c/d/moved-in.txt", kChangeAdded));
    // The watch on the nested a/b must go as well, though the rename named just a.
    EXPECT_EQ(watcher.WatchOf(root + "/a/b"), -1);
    watcher.Stop();
    EXPECT_TRUE(collector.Problems().empty());
    fs::remove_all(root);
    fs::remove_all(outside);
}

TEST(DirectoryWatcherTest, OverflowAndRemovedRootAreReported) {
    const std::string root = Scratch("overflow");
    Collector collector;
    TDirectoryWatcher watcher(
        root, [&](std::vector<TDirectoryChange>&& c) { collector.Add(std::move(c)); },
        [&](TWatchProblem p, const std::string& f) { collector.Problem(p, f); });
    std::string error;
    ASSERT_TRUE(watcher.Start(error));
    std::vector<TDirectoryChange> changes;
    // The kernel reports a queue overflow with watch descriptor -1, which belongs to no folder, so
    // the problem is expected under the root's path and no change is added.
    watcher.HandleEvent(-1, IN_Q_OVERFLOW, "", changes);
    // Fatal on mismatch, because the next lines index the list.
    ASSERT_EQ(collector.Problems().size(), 1u);
    EXPECT_EQ(collector.Problems()[0].first, TWatchProblem::kOverflow);
    EXPECT_EQ(collector.Problems()[0].second, root);
    EXPECT_TRUE(changes.empty());
    watcher.HandleEvent(watcher.WatchOf(root), IN_DELETE_SELF, "", changes);
    EXPECT_EQ(collector.Problems().back().first, TWatchProblem::kRootGone);
    fs::remove_all(root);
}

// How many more calls to FailingAddWatch may succeed.
int g_failAfter = 0;
int FailingAddWatch(int fd, const char* path, std::uint32_t mask) {
    // Tests the count before lowering it: with 2, the calls see 2, 1 and 0, so two succeed and the
    // third fails. ENOSPC is what inotify_add_watch gives when the user's watch limit is reached.
    if (g_failAfter-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::inotify_add_watch(fd, path, mask);
}

TEST(DirectoryWatcherTest, AnExhaustedWatchLimitIsReportedPerFolder) {
    const std::string root = Scratch("limit");
    fs::create_directories(root + "/one");
    fs::create_directories(root + "/two");
    Collector collector;
    TDirectoryWatcher watcher(
        root, [&](std::vector<TDirectoryChange>&& c) { collector.Add(std::move(c)); },
        [&](TWatchProblem p, const std::string& f) { collector.Problem(p, f); });
    g_failAfter = 2;  // the root and one subfolder
    TDirectoryWatcher::SetAddWatchHook(&FailingAddWatch);
    std::string error;
    const bool started = watcher.Start(error);
    // The hook is static and shared by the watchers of the process, so it is taken out before the
    // ASSERT, which would leave the test early and keep it in place.
    TDirectoryWatcher::SetAddWatchHook(nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(watcher.WatchCount(), 2u);
    // One of the two subfolders fails, but the order in which a folder is listed is not fixed, so
    // the test does not check which.
    ASSERT_EQ(collector.Problems().size(), 1u);
    EXPECT_EQ(collector.Problems()[0].first, TWatchProblem::kWatchLimit);
    // The root itself unwatchable: Start fails.
    g_failAfter = 0;
    TDirectoryWatcher::SetAddWatchHook(&FailingAddWatch);
    TDirectoryWatcher second(root, nullptr, nullptr);
    EXPECT_FALSE(second.Start(error));
    TDirectoryWatcher::SetAddWatchHook(nullptr);
    watcher.Stop();
    fs::remove_all(root);
}

TEST(DirectoryWatcherTest, RepeatedWritesToOneFileAreOneChange) {
    const std::string root = Scratch("burst");
    TDirectoryWatcher watcher(root, nullptr, nullptr);
    std::string error;
    ASSERT_TRUE(watcher.Start(error));
    const int wd = watcher.WatchOf(root);
    std::vector<TDirectoryChange> changes;
    watcher.HandleEvent(wd, IN_MODIFY, "f", changes);
    watcher.HandleEvent(wd, IN_MODIFY, "f", changes);
    watcher.HandleEvent(wd, IN_CLOSE_WRITE, "f", changes);
    watcher.HandleEvent(wd, IN_MODIFY, "g", changes);
    watcher.HandleEvent(wd, IN_MODIFY, "f", changes);
    // The first three events on f merge into one change. The event on g ends that run, so the last
    // write to f is listed again: f, g, f. Merging across g would lose the order.
    EXPECT_EQ(changes, (std::vector<TDirectoryChange>{{root + "/f", kChangeModified},
                                                      {root + "/g", kChangeModified},
                                                      {root + "/f", kChangeModified}}));
    fs::remove_all(root);
}

}  // namespace
}  // namespace platform
