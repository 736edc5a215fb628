// A crawl through the real queue on a disk that fills half-way: the index's adds and commits
// fail with "no space" (the index and its lexicon on a file system that reports a full disk),
// the queue pauses for low disk space, the pause lifts on its own once space is back, and every
// file of the folder ends up in the index without a restart. The queue runs on its own thread
// over a fake clock that the test moves on.
#include <chrono>
#include <fstream>
#include <thread>

#include "Zem/ErrorLog.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "queue/ExecutionQueue.h"
#include "queue/PauseConditions.h"
#include "vreltest/LexiconFileSystem.h"
#include "vreltest/PowerLossFileEnv.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

constexpr int kFiles = 1000;
// Files indexed before the disk fills: between two commits (every 100 documents), so that the
// adds that fail take back those since the last commit.
constexpr int kFilledAfter = 450;

using vreltest::LexiconFiles;
using vreltest::LexiconPosix;
using vreltest::SetLexiconFileSystem;

class FullDiskCrawlTest : public CrawlerTest {
protected:
    void SetUp() override {
        CrawlerTest::SetUp();
        SetOperationSink(nullptr);
        SetQueueThreadPriorityLevel(6);
        // The index again, on the file system that can fill (its lexicon's files too).
        m_index.reset();
        ASSERT_NE(LexiconFiles(), nullptr);
        state = std::make_unique<vreltest::PowerLossState>(m_root);
        files = std::make_unique<vreltest::PowerLossFileEnv>(platform::PosixFileEnv(), *state);
        lexiconFiles = std::make_unique<vreltest::PowerLossFileEnv>(LexiconPosix(), *state);
        SetLexiconFileSystem(lexiconFiles.get());
        m_index = std::make_unique<TDesktopIndex>(*files, m_root + "index/", Schema(), 0);
        TDesktopIndex* index = m_index.get();
        SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
        settings.SetDataFolder(m_root + "data/");
        settings.SetInteger("CommitThresholdDocCount", 100);
        target = std::make_unique<TDesktopIndexQueueTarget>(*m_index, *files);
        SetExecutionQueueFactory(
            [this] { return new TExecutionQueue(*target, &loop, settings, clock, *files); });
        queue = GetExecutionQueue();
        // The pause for low disk space as the program has it: the queue reports, the condition
        // holds the queue until its look at the drive finds space again.
        lowDisk = std::make_unique<TExecutionQueuePausedLowDiskSpace>(
            [this] { return target->IsDiskSpaceLow(); }, &loop);
        lowDisk->OnChange = [this](TExecutionQueuePauseStatus& condition) {
            if (!condition.IsPaused()) {
                queue->ResumeQueue();
            }
        };
        queue->OnIdle = [](TExecutionQueue&) {};
        queue->OnLowDiskSpace = [this](TExecutionQueue&) {
            ++lowDiskReports;
            lowDisk->ReportLow();
        };
        queue->OnOperationEnd = [this](const std::string&, TOperationTopics,
                                       TIndexingOperation* operation) {
            if (operation != nullptr && operation->ClassName() == "TFileIndexingOperation" &&
                ++fileOperationsEnded == kFilledAfter) {
                state->SetNoSpace(true);
            }
        };
        queue->Start();
        queue->Clear();
    }
    void TearDown() override {
        lowDisk.reset();
        FreeExecutionQueue();
        SetExecutionQueueFactory(nullptr);
        target.reset();
        SetCrawlerIndex(nullptr);
        m_index.reset();
        SetLexiconFileSystem(nullptr);
        CrawlerTest::TearDown();
    }

    // Serves the queue's calls until `done` holds, moving the clock on whenever the queue waits
    // for it (an operation set aside, the low-disk pause's next look).
    void RunUntil(const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(240)) {
                ADD_FAILURE() << "the queue never finished";
                return;
            }
            loop.ProcessPending();
            const TExecutionQueueState queueState = queue->GetState();
            if (queueState == qsPaused && lowDisk->IsPaused()) {
                // The next look at the drive.
                clock.Advance(kLowDiskSpaceRecheckMs);
            } else if (queueState == qsIdle && queue->GetActiveCount() == 0 &&
                       queue->GetPendingCount() > 0) {
                const std::uint32_t wait = queue->GetPendingWaitMs();
                if (wait != 0xFFFFFFFFu) {
                    clock.Advance(wait + 1);
                }
            }
            std::this_thread::yield();
        }
        loop.ProcessPending();
    }
    bool Settled() {
        return queue->GetState() == qsIdle && queue->GetActiveCount() == 0 &&
               queue->GetPendingCount() == 0;
    }
    std::string FileName(int i) { return m_tree + "doc" + std::to_string(i) + ".txt"; }

    platform::TFakeClock clock;
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    std::unique_ptr<vreltest::PowerLossState> state;
    std::unique_ptr<vreltest::PowerLossFileEnv> files;
    std::unique_ptr<vreltest::PowerLossFileEnv> lexiconFiles;
    std::unique_ptr<TDesktopIndexQueueTarget> target;
    std::unique_ptr<TExecutionQueuePausedLowDiskSpace> lowDisk;
    TExecutionQueue* queue = nullptr;
    int fileOperationsEnded = 0;
    int lowDiskReports = 0;
};

TEST_F(FullDiskCrawlTest, EveryFileIsFoundAfterTheDiskFilledAndSpaceCameBack) {
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(FileName(i)) << "word" << i << " shared\n";
    }
    const std::int32_t errorsBefore = Zem::GetErrorLogCount();
    queue->Add(new TFolderIndexingOperation(m_tree), 0);
    queue->ResumeQueue();
    // The disk fills after the first files: the queue stops for low disk space (rather than
    // drop what fails and run dry).
    RunUntil([&] { return lowDiskReports > 0 || Settled(); });
    ASSERT_TRUE(state->NoSpace());
    EXPECT_GT(Zem::GetErrorLogCount(), errorsBefore) << "a write failed on the full disk";
    EXPECT_TRUE(lowDisk->IsPaused());
    // Still full at the next looks: still paused.
    for (int i = 0; i < 3; ++i) {
        clock.Advance(kLowDiskSpaceRecheckMs);
        loop.ProcessPending();
        EXPECT_TRUE(lowDisk->IsPaused());
    }
    // Space again: the pause lifts by itself, and the crawl finishes.
    state->SetNoSpace(false);
    RunUntil([&] { return !lowDisk->IsPaused() && Settled(); });
    ASSERT_TRUE(queue->CommitIndex());
    int found = 0;
    for (int i = 0; i < kFiles; ++i) {
        found += Find(FileName(i)) != -1 ? 1 : 0;
    }
    std::printf("files found after a full disk: %d of %d\n", found, kFiles);
    EXPECT_EQ(found, kFiles);
    EXPECT_EQ(m_index->GetDocumentCount(), kFiles);
    EXPECT_EQ(Count("shared"), kFiles);
}

}  // namespace
}  // namespace Crawlers::testing
