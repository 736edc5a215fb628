// The crawler through the real indexing queue: a tree indexed and searchable through the
// query language, a saved file re-indexed after the change monitor reports it, a deleted file's
// document gone. The queue runs on its own thread over a fake clock that the test moves on.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "crawlerstest/CrawlerTestSupport.h"
#include "platform/Clock.h"
#include "platform/DirectoryWatcher.h"
#include "platform/MainLoop.h"
#include "queue/ExecutionQueue.h"
#include "queue/FileChangeMonitor.h"

namespace Crawlers::testing {
namespace {

namespace fs = std::filesystem;
using namespace IndexEngine;

// The indexed folders of the monitor: the test's tree.
class TreeCtrl : public IFileIndexingCtrl {
public:
    std::string tree;  // without a trailing "/"
    std::vector<std::string> IndexedFolders() override { return {tree}; }
    std::string FavoritesFolder() override { return {}; }
    bool IsIndexedFolder(const std::string& form) override {
        return form.compare(0, tree.size() + 1, tree + "/") == 0;
    }
    bool HasIncludedFoldersBelow(const std::string& form) override {
        return (tree + "/").compare(0, form.size(), form) == 0;
    }
    std::vector<std::string> ListIncludedFoldersBelow(const std::string& form) override {
        return HasIncludedFoldersBelow(form) ? std::vector<std::string>{tree}
                                             : std::vector<std::string>{};
    }
};

class QueueCrawlTest : public CrawlerTest {
protected:
    void SetUp() override {
        CrawlerTest::SetUp();
        SetOperationSink(nullptr);
        SetQueueThreadPriorityLevel(6);
        RegisterFileChangeOperations();
        settings.SetDataFolder(m_root + "data/");
        ctrl.tree = m_tree.substr(0, m_tree.size() - 1);
        SetFileChangeServices(&ctrl, &factory);
        target = std::make_unique<TDesktopIndexQueueTarget>(*m_index);
        SetExecutionQueueFactory(
            [this] { return new TExecutionQueue(*target, &loop, settings, clock); });
        queue = GetExecutionQueue();
        queue->OnIdle = [](TExecutionQueue&) {};
        queue->OnOperationEnd = [this](const std::string&, TOperationTopics,
                                       TIndexingOperation* operation) {
            if (operation != nullptr) {
                ended.push_back(operation->GetKey());
            }
        };
        queue->Start();
        queue->Clear();
        monitor = std::make_unique<TQuorFileChangeMonitor>(loop, *queue, settings, ctrl);
    }
    void TearDown() override {
        monitor.reset();
        FreeExecutionQueue();
        SetExecutionQueueFactory(nullptr);
        SetFileChangeServices(nullptr, nullptr);
        target.reset();
        CrawlerTest::TearDown();
    }

    // Runs the queue until done holds and nothing is left, moving the clock past the delay of
    // whatever waits whenever the queue is idle. (Idle with nothing pending is not enough: the
    // thread may have taken the operation that came due and not yet run it.)
    void RunQueue(const std::function<bool()>& done) {
        queue->ResumeQueue();
        auto settled = [&] { return queue->GetState() == qsIdle && queue->GetActiveCount() == 0; };
        const auto start = std::chrono::steady_clock::now();
        while (!(done() && settled() && queue->GetPendingCount() == 0)) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
                ADD_FAILURE() << "the queue never finished";
                return;
            }
            loop.ProcessPending();
            const std::uint32_t wait = queue->GetPendingWaitMs();
            if (settled() && queue->GetPendingCount() > 0 && wait != 0xFFFFFFFFu) {
                clock.Advance(wait + 1);
            }
            std::this_thread::yield();
        }
        loop.ProcessPending();
    }
    std::int32_t Ended(const std::string& key) {
        return static_cast<std::int32_t>(std::count(ended.begin(), ended.end(), key));
    }

    platform::TFakeClock clock;
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    TreeCtrl ctrl;
    TFileOperationFactory factory;
    std::unique_ptr<TDesktopIndexQueueTarget> target;
    TExecutionQueue* queue = nullptr;
    std::unique_ptr<TQuorFileChangeMonitor> monitor;
    std::vector<std::string> ended;
};

TEST_F(QueueCrawlTest, ATreeIsIndexedChangedFilesFollowAndDeletedOnesGo) {
    WriteFile(m_tree + "notes.txt", "alpha beta\n");
    WriteFile(m_tree + "work/plan.html", "<p>alpha <i>gamma</i></p>");
    WriteFile(m_tree + "work/old/list.txt", "delta\n");
    SetModified(m_tree + "notes.txt", 1700000000);
    queue->Add(new TFolderIndexingOperation(m_tree), 0);
    RunQueue([&] { return m_index->GetDocumentCount() == 3; });
    EXPECT_EQ(m_index->GetDocumentCount(), 3);
    EXPECT_EQ(Count("alpha"), 2);
    EXPECT_EQ(Count("gamma AND @FileExtension=html"), 1);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "work/*\""), 2);
    EXPECT_EQ(Ended("TFileIndexingOperation" + m_tree + "notes.txt"), 1);

    // A save: the monitor's report becomes one re-index of the file.
    WriteFile(m_tree + "notes.txt", "omega beta\n");
    SetModified(m_tree + "notes.txt", 1700000100);
    monitor->Change(m_tree + "notes.txt", platform::kChangeModified);
    monitor->Change(m_tree + "notes.txt", platform::kChangeModified);
    RunQueue([&] { return Ended("TFileIndexingOperation" + m_tree + "notes.txt") >= 2; });
    EXPECT_EQ(Ended("TFileIndexingOperation" + m_tree + "notes.txt"), 2);
    EXPECT_EQ(Count("omega"), 1);
    EXPECT_EQ(Count("alpha"), 1);
    EXPECT_EQ(m_index->GetDocumentCount(), 3);

    // A deletion: the file's document goes; a removed folder takes all below it.
    fs::remove(m_tree + "notes.txt");
    monitor->Change(m_tree + "notes.txt", platform::kChangeRemoved);
    fs::remove_all(m_tree + "work/old");
    monitor->Change(m_tree + "work/old", platform::kChangeRemoved);
    RunQueue([&] { return Find(m_tree + "notes.txt") == -1 && Count("delta") == 0; });
    EXPECT_EQ(Find(m_tree + "notes.txt"), -1);
    EXPECT_EQ(Count("delta"), 0);
    EXPECT_EQ(m_index->GetDocumentCount(), 1);
    EXPECT_TRUE(queue->CommitIndex());
}

// The status bar's figure counted queued operations (a folder's pass is one): the files that a
// pass found and has not read yet are counted instead, sampled between files as they are read.
TEST_F(QueueCrawlTest, TheFilesToReadFallToNoneAsAPassReadsThem) {
    constexpr std::int32_t kFiles = 1000;
    for (std::int32_t i = 0; i < kFiles; ++i) {
        WriteFile(m_tree + "f" + std::to_string(i) + ".txt", "word" + std::to_string(i) + "\n");
    }
    const std::int32_t before = FilesToRead();
    std::mutex mutex;
    std::vector<std::int32_t> samples;
    // The queue's thread waits while the window hears of an operation's end.
    const auto previous = queue->OnOperationEnd;
    queue->OnOperationEnd = [&, previous](const std::string& text, TOperationTopics topics,
                                          TIndexingOperation* operation) {
        previous(text, topics, operation);
        if (operation != nullptr) {
            std::lock_guard<std::mutex> lock(mutex);
            samples.push_back(FilesToRead() - before);
        }
    };
    queue->Add(new TFolderIndexingOperation(m_tree), 0);
    RunQueue([&] { return m_index->GetDocumentCount() == kFiles; });
    queue->PauseQueue(false);
    std::lock_guard<std::mutex> lock(mutex);
    // After the folder's listing every file waits; each file read takes one off, down to none.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kFiles + 1));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], kFiles - static_cast<std::int32_t>(i)) << "sample " << i;
    }
    EXPECT_EQ(FilesToRead(), before);
}

// A file operation that goes unread (the queue cleared, a duplicate) counts no more.
TEST_F(QueueCrawlTest, FilesThatGoUnreadAreNotCounted) {
    const std::int32_t before = FilesToRead();
    queue->Add(new TFileIndexingOperation(m_tree + "a.txt", 0), 0);
    queue->Add(new TFileIndexingOperation(m_tree + "a.txt", 0), 0);
    queue->Add(new TFileIndexingOperation(m_tree + "b.txt", 0), 0);
    EXPECT_EQ(FilesToRead() - before, 2);
    queue->Clear();
    EXPECT_EQ(FilesToRead(), before);
}

}  // namespace
}  // namespace Crawlers::testing
