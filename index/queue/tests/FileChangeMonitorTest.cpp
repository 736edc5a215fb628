/*
 * Exercises the file change monitor from raw change events to the crawler operations that finally
 * run. A fixture wires a fake folder list, a fake operation factory and a fake clock into a real
 * execution queue and main loop. Tests feed changes in by calling the monitor directly, by
 * replaying recorded inotify events, or by touching files on disk under a live watch. RunQueue
 * then moves the clock past each delay and returns the names found in the shared operation log,
 * which the tests compare with what should have been indexed. Because time stands still unless a
 * test advances it, queued changes can be counted before they come due.
 */
#include "queue/FileChangeMonitor.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "QueueTestSupport.h"
#include "queue/QueueFile.h"

namespace IndexEngine::testing {
namespace {

namespace fs = std::filesystem;

// The indexed folders: everything below the given ones.
class FakeCtrl : public IFileIndexingCtrl {
public:
    std::vector<std::string> folders;
    std::vector<std::string> IndexedFolders() override { return folders; }
    std::string FavoritesFolder() override { return {}; }
    // The slash added to each folder keeps siblings apart: with "/r" indexed, "/r/docs" matches
    // but "/rest" does not. The bare "/r" does not match either, so a caller asking about the
    // indexed folder itself has to pass it with its trailing slash.
    bool IsIndexedFolder(const std::string& form) override {
        return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
            return form.compare(0, f.size() + 1, f + "/") == 0;
        });
    }
    bool HasIncludedFoldersBelow(const std::string& form) override {
        return !ListIncludedFoldersBelow(form).empty();
    }
    // The test runs the other way from IsIndexedFolder: here the indexed folder has to start with
    // the given form. Since a slash is added to the folder, the form "/r/" returns both "/r"
    // itself and "/r/docs". An empty form returns every folder.
    std::vector<std::string> ListIncludedFoldersBelow(const std::string& form) override {
        std::vector<std::string> below;
        for (const auto& f : folders) {
            if ((f + "/").compare(0, form.size(), form) == 0) {
                below.push_back(f);
            }
        }
        return below;
    }
};

// Test operations named after what a crawler would do, keyed like the crawlers' ones.
class FakeFactory : public IFileOperationFactory {
public:
    std::string root;
    // The name is shortened to the part below root so tests can expect "file:docs/notes.txt"
    // wherever the scratch folder lies; a path outside root, or root itself, stays whole. The key
    // keeps the full path, so the same kind and path give the same key. The operation is newly
    // allocated and handed to the caller.
    TIndexingOperation* Make(const std::string& kind, const std::string& path) {
        const std::string rel =
            path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size() + 1) : path;
        return new TTestOperation(kind + ":" + rel, TopicBit(otFiles), iopNormal,
                                  kind + ":" + path);
    }
    TIndexingOperation* MakeFileOperation(const std::string& path, double) override {
        return Make("file", path);
    }
    TIndexingOperation* MakeFolderOperation(const std::string& path) override {
        return Make("folder", path);
    }
    TIndexingOperation* MakeFavoriteFileOperation(const std::string& path, double) override {
        return Make("favorite", path);
    }
    TIndexingOperation* MakeFavoritesFolderOperation(const std::string& path) override {
        return Make("favorites", path);
    }
};

// Turns a comma-separated list of event names into inotify bits, so "CREATE,ISDIR" gives IN_CREATE
// | IN_ISDIR. A name missing from the table adds no bit and raises no error, so a recording that
// uses a new event needs an entry here.
std::uint32_t MaskOf(const std::string& events) {
    static const std::pair<const char*, std::uint32_t> names[] = {
        {"CREATE", IN_CREATE},
        {"DELETE", IN_DELETE},
        {"MODIFY", IN_MODIFY},
        {"CLOSE_WRITE", IN_CLOSE_WRITE},
        {"MOVED_FROM", IN_MOVED_FROM},
        {"MOVED_TO", IN_MOVED_TO},
        {"ISDIR", IN_ISDIR},
        {"DELETE_SELF", IN_DELETE_SELF},
        {"MOVE_SELF", IN_MOVE_SELF},
        {"ATTRIB", IN_ATTRIB},
        {"OPEN", IN_OPEN},
        {"ACCESS", IN_ACCESS},
        {"CLOSE_NOWRITE", IN_CLOSE_NOWRITE},
    };
    std::uint32_t mask = 0;
    std::stringstream in(events);
    std::string name;
    while (std::getline(in, name, ',')) {
        for (const auto& [text, bit] : names) {
            if (name == text) {
                mask |= bit;
            }
        }
    }
    return mask;
}

class FileChangeMonitorTest : public ::testing::Test {
protected:
    // The running test's name goes into the scratch folder, which keeps the files of different
    // tests apart. GoogleTest has already set the current test when it constructs the fixture.
    FileChangeMonitorTest()
        : folder(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override {
        RegisterTestOperations();
        RegisterFileChangeOperations();
        OperationLog().Clear();
        root = folder.Path() + "root";
        fs::create_directories(root + "/docs");
        data = folder.Path() + "data/";
        fs::create_directories(data);
        settings.SetDataFolder(data);
        ctrl.folders = {root};
        factory.root = root;
        // The services and the queue factory have to be in place before GetExecutionQueue, which
        // builds the queue through the lambda below. The lambda captures the fixture, so TearDown
        // has to take it out again before the fixture's members go.
        SetFileChangeServices(&ctrl, &factory);
        SetExecutionQueueFactory(
            [this] { return new TExecutionQueue(index, &loop, settings, clock); });
        queue = GetExecutionQueue();
        // An empty handler replaces whatever the queue does when idle, and the Clear after Start
        // drops anything already queued, so the counts in the tests cover just their own changes.
        queue->OnIdle = [](TExecutionQueue&) {};
        queue->Start();
        queue->Clear();
        monitor = std::make_unique<TQuorFileChangeMonitor>(loop, *queue, settings, ctrl);
    }

    // The monitor holds references to the queue and the loop, so it goes first. The global hooks
    // are reset last, as they point at members of this fixture.
    void TearDown() override {
        monitor.reset();
        FreeExecutionQueue();
        SetExecutionQueueFactory(nullptr);
        SetFileChangeServices(nullptr, nullptr);
    }

    bool Until(const std::function<bool()>& condition) { return PumpUntil(loop, condition); }
    bool Settled() { return queue->GetState() == qsIdle && queue->GetActiveCount() == 0; }
    // Runs the queue through both delays (the change's and the crawler operation's) until the
    // expected runs are in the log and nothing is left.
    std::vector<std::string> RunQueue(const std::vector<std::string>& expected = {}) {
        queue->ResumeQueue();
        auto ran = [&] {
            const auto runs = OperationLog().Runs();
            return std::all_of(expected.begin(), expected.end(), [&](const std::string& name) {
                return std::find(runs.begin(), runs.end(), name) != runs.end();
            });
        };
        // Settled means idle, nothing active and nothing already due. Without the wait check, the
        // loop below could move the clock while a due operation was still about to start.
        auto settled = [&] { return Settled() && queue->GetPendingWaitMs() > 0; };
        EXPECT_TRUE(Until(settled));
        while (queue->GetPendingCount() > 0 || !ran()) {
            // One past the due time: due times are date-times, a whole millisecond may fall short.
            const std::uint32_t wait = queue->GetPendingWaitMs();
            // A wait of 0xFFFFFFFF would wrap to 0 when one is added and the clock would stand
            // still, so that value advances it by 1 instead. An ordinary wait of 10000 advances it
            // by 10001.
            clock.Advance(wait == 0xFFFFFFFFu ? 1 : wait + 1);
            if (!Until(settled)) {
                ADD_FAILURE() << "the queue never settled";
                break;
            }
            // An operation that runs may queue the next one with a delay of its own: waiting
            // for the expected runs alone would then wait for a clock that only this loop moves.
            if (queue->GetPendingCount() == 0 && !ran() &&
                !Until([&] { return ran() || queue->GetPendingCount() > 0; })) {
                ADD_FAILURE() << "expected operations never ran";
                break;
            }
        }
        // Sorting makes the result independent of the order of execution. Duplicates are kept, so
        // a test can count how often one operation ran.
        auto runs = OperationLog().Runs();
        std::sort(runs.begin(), runs.end());
        return runs;
    }

    TScratchFolder folder;
    std::string root;
    std::string data;
    // The clock is declared before the loop because the loop is constructed with it.
    platform::TFakeClock clock;
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    TFakeQueueIndex index;
    FakeCtrl ctrl;
    FakeFactory factory;
    // Not owned here: the queue comes from GetExecutionQueue and is released with
    // FreeExecutionQueue.
    TExecutionQueue* queue = nullptr;
    std::unique_ptr<TQuorFileChangeMonitor> monitor;
};

// Recorded with inotifywait while real tools saved a file (tools/testdata/filechanges): the
// saved file is re-indexed exactly once, and whatever else is queued concerns paths that no
// longer exist (the tools' temporary files), which the crawler's operations clean up.
TEST_F(FileChangeMonitorTest, RecordedEditorSavesBecomeOneReindexOfTheFile) {
    struct Case {
        const char* fixture;
        std::vector<std::string> mustRun;
    } cases[] = {
        {"vim-save", {"file:docs/notes.txt"}},
        {"sed-inplace", {"file:docs/notes.txt"}},
        {"perl-inplace", {"file:docs/notes.txt"}},
        {"folder-in-out", {"folder:album", "file:album"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        OperationLog().Clear();
        std::ofstream(root + "/docs/notes.txt") << "saved\n";
        fs::create_directories(root + "/album/disc1");  // watched when it is moved in
        // Started after the file and the album exist, so the tree it looks at already holds the
        // folders the recordings mention.
        platform::TDirectoryWatcher watcher(root, nullptr, nullptr);
        std::string error;
        ASSERT_TRUE(watcher.Start(error, false)) << error;
        std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/filechanges/" + c.fixture + ".events");
        ASSERT_TRUE(in.good());
        std::vector<platform::TDirectoryChange> changes;
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t bar = line.find('|');
            // Drops the four characters after the bar and puts the scratch root in their place.
            // With "/docs/notes.txt" left over, the event goes to the watch of root/docs with the
            // name "notes.txt". With "/docs/" left over, the trailing slash marks an event on the
            // folder itself, so the watch is root/docs and the name stays empty.
            std::string path = root + line.substr(bar + 1).substr(4);
            std::string name;
            if (path.back() == '/') {
                path.pop_back();
            } else {
                name = path.substr(path.find_last_of('/') + 1);
                path = path.substr(0, path.find_last_of('/'));
            }
            watcher.HandleEvent(watcher.WatchOf(path), MaskOf(line.substr(0, bar)), name, changes);
        }
        // Nothing changes on disk while the recording is replayed; then the tree is left as
        // the tools left it (the album moved away again).
        watcher.Stop();
        fs::remove_all(root + "/album");
        // The monitor sees the changes only now, with the disk in its final state, so what it
        // queues is judged against the files that remain.
        for (const auto& change : changes) {
            monitor->Change(change.path, change.action);
        }
        const auto runs = RunQueue(c.mustRun);
        for (const auto& must : c.mustRun) {
            // Exactly one run is wanted: a recording may hold several events for one path, and a
            // second run would mean they were not merged.
            EXPECT_EQ(std::count(runs.begin(), runs.end(), must), 1) << must;
        }
        for (const auto& run : runs) {
            // The run's name is split at its first colon and the rest is put back under root,
            // undoing the shortening done in FakeFactory::Make.
            const std::string path = root + "/" + run.substr(run.find(':') + 1);
            if (std::find(c.mustRun.begin(), c.mustRun.end(), run) == c.mustRun.end()) {
                EXPECT_FALSE(fs::exists(path)) << run << " names a file that is still there";
            }
        }
    }
}

TEST_F(FileChangeMonitorTest, ALiveSaveByRenameReachesTheQueueOnce) {
    monitor->Refresh();
    ASSERT_EQ(monitor->WatchedRoots(), (std::vector<std::string>{root}));
    {
        std::ofstream tmp(root + "/docs/.report.txt.tmp");
        tmp << "draft";
    }
    fs::rename(root + "/docs/.report.txt.tmp", root + "/docs/report.txt");
    // The watcher's thread posts the changes to the loop; the monitor queues them there: the
    // temporary file added, written and renamed away, and the new name.
    ASSERT_TRUE(Until([&] { return queue->GetPendingCount() == 4; }));
    const auto runs = RunQueue({"file:docs/report.txt"});
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "file:docs/report.txt"), 1);
}

// A new symbolic link was checked with a call that follows it: a link to a folder outside the
// indexed ones queued a pass over that folder under the link's name, and a link to a file
// queued the file. Links are never entered or read; new real files and folders still are.
TEST_F(FileChangeMonitorTest, NewSymbolicLinksQueueNothing) {
    // The outside folder lies beside root and is not in the folder list. All the link targets
    // exist, so a check that followed the links would succeed and queue something.
    const std::string outside = folder.Path() + "outside";
    fs::create_directories(outside + "/private");
    std::ofstream(outside + "/secret.txt") << "secret\n";
    fs::create_directories(root + "/docs/album");
    std::ofstream(root + "/docs/new.txt") << "new\n";
    fs::create_directory_symlink(outside, root + "/docs/elsewhere");
    fs::create_symlink(outside + "/secret.txt", root + "/docs/secret.txt");
    fs::create_directory_symlink(outside + "/private", root + "/docs/private");
    for (const char* name : {"album", "new.txt", "elsewhere", "secret.txt"}) {
        monitor->Change(root + "/docs/" + name, platform::kChangeAdded);
    }
    // The last link arrives as a rename, to cover a link moved into the tree as well as one
    // created there.
    monitor->Change(root + "/docs/private", platform::kChangeRenamedNew);
    const auto runs = RunQueue({"folder:docs/album", "file:docs/new.txt"});
    // The whole list is compared, so one extra operation for a link fails the test. "file" sorts
    // before "folder".
    EXPECT_EQ(runs, (std::vector<std::string>{"file:docs/new.txt", "folder:docs/album"}));
}

TEST_F(FileChangeMonitorTest, ChangesMergeWithinTheDelay) {
    // The five changes span 5000 ms on the fake clock, and the loop is not pumped in between, so
    // none of them runs. They share path and action and therefore one key, which leaves a single
    // pending entry.
    for (int i = 0; i < 5; ++i) {
        monitor->Change(root + "/docs/notes.txt", platform::kChangeModified);
        clock.Advance(1000);
    }
    EXPECT_EQ(queue->GetPendingCount(), 1);
}

TEST_F(FileChangeMonitorTest, LostChangesQueueARescanAndShowInTheStatus) {
    fs::create_directories(root + "/music");
    ctrl.folders = {root + "/docs", root + "/music"};
    monitor->Refresh();
    std::vector<std::string> statuses;
    // Attached after Refresh, so the list holds just the messages that the two problems cause.
    monitor->OnStatus = [&](const std::string& s) { statuses.push_back(s); };
    monitor->Problem(platform::TWatchProblem::kOverflow, root + "/docs");
    monitor->Problem(platform::TWatchProblem::kWatchLimit, root + "/music");
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_NE(statuses[0].find("scanned again"), std::string::npos);
    EXPECT_NE(statuses[1].find("limit of watched folders"), std::string::npos);
    EXPECT_EQ(monitor->GetStatus(), statuses[1]);
    const auto runs = RunQueue({"folder:docs", "folder:music"});
    EXPECT_EQ(runs, (std::vector<std::string>{"folder:docs", "folder:music"}));
}

TEST_F(FileChangeMonitorTest, RefreshWatchesEachTreeOnceAndRetriesMissingOnes) {
    // root/docs lies inside root and needs no watch of its own, while "later" does not exist yet
    // and ends up in the retry list.
    ctrl.folders = {root, root + "/docs", folder.Path() + "later"};
    monitor->Refresh();
    EXPECT_EQ(monitor->WatchedRoots(), (std::vector<std::string>{root}));
    EXPECT_EQ(monitor->RetryRoots(), (std::vector<std::string>{folder.Path() + "later"}));
    fs::create_directories(folder.Path() + "later");
    // The retry hangs on a timer of the loop, so the clock has to move by the full interval before
    // ProcessPending can fire it.
    clock.Advance(TQuorFileChangeMonitor::kRetryMs);
    loop.ProcessPending();
    EXPECT_EQ(monitor->WatchedRoots().size(), 2u);
    EXPECT_TRUE(monitor->RetryRoots().empty());
    // Files may have been put in the folder before the watch began, and no event will report them;
    // the scan is queued as active, without a delay.
    EXPECT_EQ(queue->GetActiveCount(), 1) << "the folder watched late is scanned";
    // Turning the setting off takes effect at the next Refresh, which then drops the existing
    // watches.
    settings.SetBoolean("EnableFileMonitoring", false);
    monitor->Refresh();
    EXPECT_TRUE(monitor->WatchedRoots().empty());
}

TEST_F(FileChangeMonitorTest, TheOperationIsKeyedAndSavedByItsProperties) {
    TFileChangedIndexingOperation removed(root + "/a.txt", fcaRemoved);
    TFileChangedIndexingOperation modified(root + "/a.txt", fcaModified);
    // The key joins the class name, a 1 for the removal and the path. Another action gives another
    // key, so a removal and a modification of the same file are not merged into one.
    EXPECT_EQ(removed.GetKey(), "TFileChangedIndexingOperation1" + root + "/a.txt");
    EXPECT_NE(removed.GetKey(), modified.GetKey());
    EXPECT_EQ(removed.GetTopics(), TopicBit(otFiles));
    EXPECT_EQ(removed.QueueDelay(), 10000u);
    // Through the queue file and back.
    monitor->Change(root + "/gone.txt", platform::kChangeRemoved);
    // Freeing the queue writes the pending change to disk, and the new queue starts from that
    // file. The file is then loaded into separate lists, which shows the stored form without
    // running anything.
    FreeExecutionQueue();
    queue = GetExecutionQueue();
    queue->OnIdle = [](TExecutionQueue&) {};
    queue->Start();
    const auto bytes = ReadFileBytes(data + kQueueFileName);
    ASSERT_FALSE(bytes.empty());
    TActiveExecutionList active;
    TPendingExecutionList pending;
    std::string error;
    ASSERT_EQ(
        LoadQueueFile(platform::PosixFileEnv(), data + kQueueFileName, active, pending, error),
        TQueueFileRead::kRead);
    ASSERT_EQ(pending.Count(), 1);
    // The cast checks that loading gives back the concrete class, not merely some operation. Path,
    // action and priority are then compared, since each has to survive the round trip.
    auto* op = dynamic_cast<TFileChangedIndexingOperation*>(pending.Entry(0).operation);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetFileName(), root + "/gone.txt");
    EXPECT_EQ(op->GetFileChangeAction(), fcaRemoved);
    EXPECT_EQ(op->GetPriority(), iopAboveNormal);
}

}  // namespace
}  // namespace IndexEngine::testing
