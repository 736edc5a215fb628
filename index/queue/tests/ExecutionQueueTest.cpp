/*
 * Runs the execution queue with its real thread against a fake index, a fake clock and a scratch
 * folder. Operations are added, the queue is resumed, and its thread runs them while the test
 * thread pumps the loop, on which the queue's handlers are served; a test that stopped pumping
 * would see no handler calls. What ran is read from a shared operation log, what was announced
 * from the fixture's lists. Time moves only when a test advances the clock, so delays and commit
 * deadlines cost no waiting. Destroying the queue and making another on the same folder plays a
 * restart.
 */
#include "queue/ExecutionQueue.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "QueueTestSupport.h"
#include "Zem/ErrorLog.h"
#include "queue/QueueFile.h"
#include "vcl/Strings.h"

namespace IndexEngine::testing {
namespace {

using Names = std::vector<std::string>;

class ExecutionQueueTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so tests do not find each other's queue files.
    ExecutionQueueTest()
        : folder(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // The operation log, the blocking state and the operations' index are shared by the whole
    // process and would carry over from the test before, so they are set anew here.
    void SetUp() override {
        RegisterTestOperations();
        OperationLog().Clear();
        TTestOperation::ResetBlocked();
        settings.SetDataFolder(folder.Path());
        SetOperationIndex(&index);
    }

    void TearDown() override {
        // A test that ended early on a failed assertion may have left an operation blocked on the
        // queue thread; it is let go before the queue is destroyed.
        TTestOperation::ReleaseBlocked();
        // The queue must go here and not with the fixture's members: its handlers still add to
        // begins and ends while it shuts down, and those are declared after it and would be
        // destroyed first. The index stays set until then, since ending the queue can still commit
        // or roll back.
        queue.reset();
        SetOperationIndex(nullptr);
    }

    // Leaves the queue started but paused: nothing runs and the file is not read until
    // ResumeQueue. Called again after a reset, it works on the same folder, clock and index, while
    // the counters and text lists keep what they had.
    void MakeQueue() {
        queue = std::make_unique<TExecutionQueue>(index, &loop, settings, clock);
        queue->OnIdle = [this](TExecutionQueue&) { ++idles; };
        queue->OnOperationBegin = [this](const std::string& text, TOperationTopics,
                                         TIndexingOperation*) {
            begins.push_back(text);
            handlerThreads.push_back(std::this_thread::get_id());
        };
        queue->OnOperationEnd = [this](const std::string& text, TOperationTopics,
                                       TIndexingOperation*) { ends.push_back(text); };
        queue->OnLowDiskSpace = [this](TExecutionQueue&) { ++lowSpaceCalls; };
        queue->Start();
    }

    // Serves the queue's calls onto this (the loop's) thread until the condition holds.
    bool Until(const std::function<bool()>& condition) { return PumpUntil(loop, condition); }

    // Pending operations may still be waiting for their time; a test that needs them gone checks
    // GetPendingCount too.
    bool Idle() { return queue->GetState() == qsIdle && queue->GetActiveCount() == 0; }
    // Waits for at least as many runs as names, then wants exactly these in this order. A surplus
    // run that comes after the comparison goes unseen, so a test that must exclude one waits for
    // Idle as well.
    bool RunsAre(const Names& names) {
        return Until([&] { return OperationLog().Runs().size() >= names.size(); }) &&
               OperationLog().Runs() == names;
    }

    TScratchFolder folder;
    // Declared before the loop, which is built on it, and both before the queue that uses them.
    platform::TFakeClock clock;
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    TFakeQueueIndex index;
    std::unique_ptr<TExecutionQueue> queue;
    int idles = 0;
    int lowSpaceCalls = 0;
    Names begins;
    Names ends;
    std::vector<std::thread::id> handlerThreads;
};

TEST_F(ExecutionQueueTest, RunsInTopicOrderOnceResumedWithHandlersOnTheLoopThread) {
    // 6 is e-mails and 3 is files, so mail runs before file although it was added later; music is
    // not in the order and comes last.
    settings.SetString("TopicPriorities", "63");
    MakeQueue();
    queue->Add(new TTestOperation("file", TopicBit(otFiles)), 0);
    queue->Add(new TTestOperation("mail", TopicBit(otEMails)), 0);
    queue->Add(new TTestOperation("music", TopicBit(otMusic)), 0);
    EXPECT_EQ(queue->GetActiveCount(), -1) << "the queue file is not read before a resume";
    EXPECT_EQ(queue->GetState(), qsPaused);
    queue->ResumeQueue();
    EXPECT_TRUE(RunsAre({"mail", "file", "music"}));
    // The last run is logged before its end text has come through the loop, so the text lists are
    // compared only once the queue has reported idle.
    ASSERT_TRUE(Until([&] { return Idle() && idles > 0; }));
    EXPECT_EQ(begins, (Names{"doing mail", "doing file", "doing music"}));
    EXPECT_EQ(ends, (Names{"done mail", "done file", "done music"}));
    for (auto id : handlerThreads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(ExecutionQueueTest, TheThreadWorksAtIdlePriorityAndAnnouncesItsStart) {
    SetQueueThreadPriorityLevel(4);  // the program's level (the other tests keep normal priority)
    // Written on the queue thread and read here, hence atomic; -1 means the thread has not started
    // working yet.
    std::atomic<int> policy{-1};
    MakeQueue();
    // An argument of 0 asks for the calling thread's policy, so the call has to be made in this
    // handler, on the queue thread.
    queue->OnThreadStart = [&] { policy = ::sched_getscheduler(0); };
    queue->ResumeQueue();
    // The handlers are served on this thread: the end of the start-up comes after the start.
    ASSERT_TRUE(Until([&] { return policy.load() != -1 && !ends.empty(); }));
    // The level outlives this queue, so it is put back for the tests that follow.
    SetQueueThreadPriorityLevel(6);
    EXPECT_EQ(policy.load(), SCHED_IDLE);
    ASSERT_GE(begins.size(), 1u);
    EXPECT_EQ(begins[0], "Initializing the index...");
    EXPECT_EQ(ends[0], "Index initialized");
}

// The earlier due time wins, and on a tie the operation already queued stays. A runnable one
// counts as due already, so nothing replaces it. Example: 5000 then 1000 leaves the second, 1000
// then 5000 the first. The clock stands still between the two adds, which makes 1000 and 1000
// exactly equal.
TEST_F(ExecutionQueueTest, DuplicateKeysFollowTheDueTimes) {
    struct Case {
        const char* what;
        std::uint32_t firstDelay;  // 0: runnable
        std::uint32_t secondDelay;
        Names runs;
    } cases[] = {
        {"later pending due time: new one dropped", 1000, 5000, {"first"}},
        {"equal due time: new one dropped", 1000, 1000, {"first"}},
        {"earlier due time: replaces the pending one", 5000, 1000, {"second"}},
        {"delay 0: replaces the pending one at once", 5000, 0, {"second"}},
        {"runnable one with that key: new one dropped", 0, 1000, {"first"}},
        {"runnable one with that key, delay 0: dropped", 0, 0, {"first"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OperationLog().Clear();
        // The cases share one folder; Clear on the new queue also passes over a file that the case
        // before may have left.
        MakeQueue();
        queue->Clear();  // loaded, nothing buffered: adds go straight into the lists
        queue->Add(new TTestOperation("first", TopicBit(otFiles), iopNormal, "k"), c.firstDelay);
        queue->Add(new TTestOperation("second", TopicBit(otFiles), iopNormal, "k"), c.secondDelay);
        // One operation is left whether the new one was dropped or took the other's place; which
        // of them it was shows in the run.
        EXPECT_EQ(queue->GetActiveCount() + queue->GetPendingCount(), 1);
        queue->ResumeQueue();
        // Past the longest delay in the table, 5000, so whatever is still queued becomes due.
        clock.Advance(10000);
        EXPECT_TRUE(RunsAre(c.runs));
        ASSERT_TRUE(Until([&] { return Idle() && queue->GetPendingCount() == 0; }));
        queue.reset();
    }
}

// The names are equal, but only keys are compared, and an operation without one matches nothing.
TEST_F(ExecutionQueueTest, KeylessOperationsAreNeverDuplicates) {
    MakeQueue();
    queue->Clear();
    for (int i = 0; i < 3; ++i) {
        queue->Add(new TTestOperation("same", TopicBit(otFiles)), 0);
    }
    EXPECT_EQ(queue->GetActiveCount(), 3);
}

TEST_F(ExecutionQueueTest, UnfinishedWorkComesBackAfterItsDelay) {
    MakeQueue();
    auto* op = new TTestOperation("steps", TopicBit(otFiles));
    // The first run leaves work over, so the operation goes to the pending list with its own delay
    // of 3000 and is not finished until the second run.
    op->SetRuns(2);
    op->SetDelay(3000);
    queue->Add(op, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(RunsAre({"steps"}));
    // The pending entry must exist before the clock moves: its due time is counted from the moment
    // it is put back, and advancing too early would leave it 3000 away.
    ASSERT_TRUE(Until([&] { return queue->GetPendingCount() == 1 && Idle(); }));
    EXPECT_EQ(ends.back(), "The operation did not complete and will continue later");
    clock.Advance(3000);
    EXPECT_TRUE(RunsAre({"steps", "steps"}));
    ASSERT_TRUE(Until([&] { return Idle() && queue->GetPendingCount() == 0; }));
}

// An operation can refuse to run when its turn comes. A delay of 0 means it is given up for good,
// a positive one that it is tried again after that time. Neither counts as a run, so the log stays
// empty until later is accepted.
TEST_F(ExecutionQueueTest, RefusedOperationsAreDroppedOrSetAside) {
    MakeQueue();
    auto* dropped = new TTestOperation("dropped", TopicBit(otFiles));
    dropped->SetRefuse(0);
    auto* later = new TTestOperation("later", TopicBit(otFiles));
    later->SetRefuse(500);
    queue->Add(dropped, 0);
    queue->Add(later, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return queue->GetPendingCount() == 1 && Idle(); }));
    EXPECT_TRUE(OperationLog().Runs().empty());
    clock.Advance(500);
    EXPECT_TRUE(RunsAre({"later"}));
}

TEST_F(ExecutionQueueTest, ExceptionsAreLoggedAndTheQueueGoesOn) {
    MakeQueue();
    auto* failing = new TTestOperation("error", TopicBit(otFiles));
    failing->SetThrow("error");
    auto* asserting = new TTestOperation("assert", TopicBit(otFiles));
    asserting->SetThrow("assert");
    // The error log belongs to the process and may hold entries from other tests, so only the
    // growth is compared.
    const std::int32_t logged = Zem::GetErrorLogCount();
    queue->Add(failing, 0);
    queue->Add(asserting, 0);
    queue->Add(new TTestOperation("good", TopicBit(otFiles)), 0);
    queue->ResumeQueue();
    EXPECT_TRUE(RunsAre({"error", "assert", "good"}));
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 2);
    vcl::TStringList log;
    Zem::GetErrorLog(log);
    int named = 0;
    for (std::int32_t i = 0; i < log.GetCount(); ++i) {
        // The entry names the step and the operation's class, which is how a maintainer finds the
        // failing kind of operation in a log.
        if (log.Get(i).find("TExecutionQueue: CurrentOp.Execute (TTestOperation)") !=
            std::string::npos) {
            ++named;
        }
    }
    EXPECT_GE(named, 2);
    // A failed operation counts as finished: its done text was shown, it is not queued again.
    EXPECT_EQ(ends, (Names{"done error", "done assert", "done good"}));
}

// With a threshold of 3, seven single-document operations commit after the third and the sixth.
// The seventh stays uncommitted, as one document is below the threshold and no time passes, until
// the deadline 1800000 ms (30 minutes) later.
TEST_F(ExecutionQueueTest, CommitsByDocumentCountWhileBusyAndByDeadlineWhenDry) {
    settings.SetInteger("CommitThresholdDocCount", 3);
    MakeQueue();
    for (int i = 1; i <= 7; ++i) {
        auto* op = new TTestOperation("doc" + std::to_string(i), TopicBit(otFiles));
        op->SetDocs(1);
        queue->Add(op, 0);
    }
    queue->ResumeQueue();
    // Seven runs alone would not do: the commit after an operation follows its run, so the test
    // also waits until the queue is dry.
    ASSERT_TRUE(Until([&] { return OperationLog().Runs().size() == 7 && Idle() && idles > 0; }));
    EXPECT_EQ(index.commits(), 2);
    EXPECT_EQ(index.Committed().size(), 6u);
    EXPECT_EQ(index.Uncommitted(), (Names{"doc7"}));
    EXPECT_TRUE(FileExists(folder.Path() + kQueueFileName)) << "saved after each commit";
    clock.Advance(1800000);
    ASSERT_TRUE(Until([&] { return index.commits() == 3; }));
    EXPECT_EQ(index.Committed().size(), 7u);
}

// A pause holds back operations, not the commit deadline: documents added before the pause would
// otherwise stay uncommitted for as long as it lasts.
TEST_F(ExecutionQueueTest, APausedQueueStillCommitsWhenItsWaitPasses) {
    MakeQueue();
    auto* op = new TTestOperation("doc", TopicBit(otFiles));
    op->SetDocs(1);
    queue->Add(op, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return Idle() && idles > 0; }));
    queue->PauseQueue(false);
    EXPECT_EQ(index.commits(), 0);
    clock.Advance(1800000);
    ASSERT_TRUE(Until([&] { return index.commits() == 1; }));
    // The commit takes the queue out of its paused state for a moment; it must fall back to paused
    // and not go on to run operations.
    ASSERT_TRUE(Until([&] { return queue->GetState() == qsPaused; }));
}

// A commit that failed used to store the counts first: later passes saw no change and the
// documents were never committed.
TEST_F(ExecutionQueueTest, AFailedCommitIsRetriedAndSavesNoQueueFile) {
    settings.SetInteger("CommitThresholdDocCount", 1);
    MakeQueue();
    // The first commit fails and later ones succeed. It is set before the resume, so the queue
    // thread cannot commit ahead of it.
    index.failCommits = 1;
    auto* op = new TTestOperation("doc", TopicBit(otFiles));
    op->SetDocs(1);
    queue->Add(op, 0);
    // Adds no document, but gives the queue another pass after the failed commit.
    queue->Add(new TTestOperation("nodoc", TopicBit(otFiles)), 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return OperationLog().Runs().size() == 2 && Idle(); }));
    EXPECT_EQ(index.commits(), 0);
    // The file may only follow a successful commit: saved now, it would no longer list doc as work
    // to do while the index does not hold it either.
    EXPECT_FALSE(FileExists(folder.Path() + kQueueFileName));
    EXPECT_NE(queue->GetLastError().find("index commit failed"), std::string::npos);
    // The retry comes with the deadline, and the document is still in the index's open change, so
    // the operation need not run again.
    clock.Advance(1800000);
    ASSERT_TRUE(Until([&] { return index.commits() == 1; }));
    EXPECT_EQ(index.Committed().count("doc"), 1u);
    ASSERT_TRUE(Until([&] { return FileExists(folder.Path() + kQueueFileName); }));
}

// A disk that fills while an operation adds its document: the add fails and the index goes back
// to its last commit. The operation used to count as finished and was dropped, with the
// documents of those before it gone too; now all of them run again once there is space.
TEST_F(ExecutionQueueTest, AFailedWriteQueuesAgainWhatTheIndexLost) {
    // High enough that a and b stay uncommitted, which is what makes them lost when the index goes
    // back.
    settings.SetInteger("CommitThresholdDocCount", 100);
    MakeQueue();
    for (const char* name : {"a", "b"}) {
        auto* op = new TTestOperation(name, TopicBit(otFiles), iopNormal, name);
        op->SetDocs(1);
        queue->Add(op, 0);
    }
    auto* filling = new TTestOperation("w", TopicBit(otFiles), iopNormal, "w");
    filling->SetDocs(1);
    // Holds the operation in the middle of its run, so that the disk can be filled at a known
    // point: after a and b were added and before w adds its own document.
    filling->SetBlock(true);
    queue->Add(filling, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return TTestOperation::AnyBlocked(); }));
    ASSERT_EQ(index.Uncommitted(), (Names{"a", "b"}));
    // The disk fills.
    index.full = true;
    index.lowSpace = true;
    TTestOperation::ReleaseBlocked();
    ASSERT_TRUE(Until([&] { return lowSpaceCalls == 1; }));
    EXPECT_EQ(queue->GetState(), qsPaused);
    EXPECT_TRUE(index.Uncommitted().empty()) << "the index went back to its last commit";
    // w, whose add failed, and a and b, which had finished but whose documents are gone.
    EXPECT_EQ(queue->GetActiveCount(), 3);
    // Only w is announced as unfinished; a and b had shown their done texts before and are put
    // back without another message.
    EXPECT_EQ(std::count(ends.begin(), ends.end(),
                         "The operation did not complete and will continue later"),
              1);
    // Space again.
    index.full = false;
    index.lowSpace = false;
    queue->ResumeQueue();
    // Three runs before the disk filled and the same three again.
    ASSERT_TRUE(Until([&] { return OperationLog().Runs().size() == 6 && Idle(); }));
    EXPECT_EQ(index.rollbacks, 1) << "rolled back again before the next change, once";
    // Three documents are far below the threshold of 100, so the test commits by hand. The
    // multiset would show a document that was added twice.
    ASSERT_TRUE(queue->CommitIndex());
    EXPECT_EQ(index.Committed(), (std::multiset<std::string>{"a", "b", "w"}));
}

// Ended while the disk is still full: the last commit rolls the broken change back first and
// keeps the operation queued in the file.
TEST_F(ExecutionQueueTest, EndedWhileTheDiskIsFullTheBrokenChangeIsRolledBackNotCommitted) {
    MakeQueue();
    auto* op = new TTestOperation("a", TopicBit(otFiles), iopNormal, "a");
    op->SetDocs(1);
    op->SetBlock(true);
    queue->Add(op, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return TTestOperation::AnyBlocked(); }));
    // The disk fills while it runs: its add fails.
    index.full = true;
    index.lowSpace = true;
    TTestOperation::ReleaseBlocked();
    ASSERT_TRUE(Until([&] { return lowSpaceCalls == 1; }));
    // Still 0 here: the rollback is left until the index is about to be used again, which in this
    // test is the destruction.
    EXPECT_EQ(index.rollbacks, 0);
    queue.reset();
    EXPECT_EQ(index.rollbacks, 1);
    EXPECT_EQ(index.commits(), 0);
    // The file is read directly and not through a new queue, which would run what it finds.
    TActiveExecutionList active;
    TPendingExecutionList pending;
    std::string error;
    ASSERT_EQ(LoadQueueFile(platform::PosixFileEnv(), folder.Path() + kQueueFileName, active,
                            pending, error),
              TQueueFileRead::kRead);
    EXPECT_EQ(active.Count(), 1) << "still queued";
}

// Space is looked at before the first operation, so op does not run and is not lost: it stays
// queued through the pause and runs after the next resume.
TEST_F(ExecutionQueueTest, LowDiskSpacePausesTheQueue) {
    MakeQueue();
    index.lowSpace = true;
    queue->Add(new TTestOperation("op", TopicBit(otFiles)), 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return lowSpaceCalls == 1; }));
    EXPECT_EQ(queue->GetState(), qsPaused);
    EXPECT_TRUE(OperationLog().Runs().empty());
    index.lowSpace = false;
    queue->ResumeQueue();
    EXPECT_TRUE(RunsAre({"op"}));
}

// The free space is looked at when the queue resumes, after a commit, after a second on the
// queue's clock and after 256 new documents, not before every operation: space that runs low
// in between stops the queue at the next of these.
TEST_F(ExecutionQueueTest, FreeSpaceIsLookedAtWhenDueNotBeforeEveryOperation) {
    MakeQueue();
    // Grows along with the test and holds the runs expected so far, as the log is never cleared in
    // between.
    Names names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("op" + std::to_string(i));
        queue->Add(new TTestOperation(names.back(), TopicBit(otFiles), iopNormal, names.back()), 0);
    }
    queue->ResumeQueue();
    ASSERT_TRUE(RunsAre(names));
    // The one look is that of the resume; the clock has not moved, nothing was committed and no
    // documents were added.
    EXPECT_EQ(index.spaceChecks.load(), 1);

    // Low from here on: an operation still runs while no check is due.
    index.lowSpace = true;
    queue->Add(new TTestOperation("unchecked", TopicBit(otFiles)), 0);
    names.push_back("unchecked");
    ASSERT_TRUE(RunsAre(names));
    EXPECT_EQ(lowSpaceCalls, 0);

    // A second later the next pass looks and pauses.
    clock.Advance(kDiskSpaceCheckIntervalMs);
    queue->Add(new TTestOperation("after-a-second", TopicBit(otFiles)), 0);
    ASSERT_TRUE(Until([&] { return lowSpaceCalls == 1; }));
    EXPECT_EQ(queue->GetState(), qsPaused);
    // The operation that set off the check was not started; it stays queued and is the first to
    // run after the resume.
    EXPECT_EQ(OperationLog().Runs(), names);
    index.lowSpace = false;
    queue->ResumeQueue();
    names.push_back("after-a-second");
    ASSERT_TRUE(RunsAre(names));

    // Many documents added: the pass after them looks, with no time gone by.
    const int checks = index.spaceChecks.load();
    index.lowSpace = true;
    auto* many = new TTestOperation("many-documents", TopicBit(otFiles));
    // Reaches the document limit with a single operation, so neither the clock nor a number of
    // runs can be what sets off the check.
    many->SetDocs(kDiskSpaceCheckDocuments);
    queue->Add(many, 0);
    ASSERT_TRUE(Until([&] { return lowSpaceCalls == 2; }));
    EXPECT_EQ(index.spaceChecks.load(), checks + 1);
    queue->Add(new TTestOperation("held", TopicBit(otFiles)), 0);
    names.push_back("many-documents");
    // many-documents ran and the pause came right after it, so held is still waiting.
    EXPECT_EQ(OperationLog().Runs(), names);
    EXPECT_EQ(queue->GetState(), qsPaused);
}

TEST_F(ExecutionQueueTest, PrioritizingAnotherTopicCancelsTheCurrentOperation) {
    // Files lead, so slow runs first and mail waits behind it.
    settings.SetString("TopicPriorities", "36");
    MakeQueue();
    auto* slow = new TTestOperation("slow", TopicBit(otFiles));
    slow->SetBlock(true);
    queue->Add(slow, 0);
    queue->Add(new TTestOperation("mail", TopicBit(otEMails)), 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([] { return TTestOperation::AnyBlocked(); }));
    queue->PrioritizeTopic(otFiles, true);    // leads already: nothing happens
    queue->PrioritizeTopic(otEMails, false);  // not applied
    EXPECT_TRUE(TTestOperation::AnyBlocked());
    // E-mails now lead, which makes 63 of 36. The running operation is not of that topic, so it is
    // cancelled to let mail go first.
    queue->PrioritizeTopic(otEMails, true);
    ASSERT_TRUE(Until([] {
        auto lines = OperationLog().Lines();
        return std::find(lines.begin(), lines.end(), "cancelled:slow") != lines.end();
    }));
    // The cancelled operation is queued again, and its second run must not block as the first did.
    TTestOperation::ReleaseBlocked();
    // The cancelled attempt is not logged as a run, so slow appears once, after mail.
    EXPECT_TRUE(RunsAre({"mail", "slow"}));
    EXPECT_EQ(queue->GetTopicOrder(), "63");
    queue.reset();
    EXPECT_EQ(settings.GetString("TopicPriorities"), "63") << "written back at destruction";
}

// The queue thread sits in a blocking call onto the loop's thread while that thread destroys
// the queue: destruction serves the call instead of waiting forever.
TEST_F(ExecutionQueueTest, ShutdownWhileTheQueueWaitsOnTheLoopThreadDoesNotDeadlock) {
    MakeQueue();
    auto* slow = new TTestOperation("slow", TopicBit(otFiles));
    slow->SetBlock(true);
    queue->Add(slow, 0);
    queue->ResumeQueue();
    ASSERT_TRUE(Until([] { return TTestOperation::AnyBlocked(); }));
    // The end text can only be in ends if the queue's call was served during this reset, as
    // nothing pumps the loop afterwards.
    queue.reset();  // cancels the operation, whose end is reported through the loop
    EXPECT_NE(std::find(ends.begin(), ends.end(),
                        "The operation did not complete and will continue later"),
              ends.end());
    // The unfinished operation was saved for the next start.
    OperationLog().Clear();
    MakeQueue();
    // The operation read back from the file would otherwise have to wait for a release once more.
    TTestOperation::ReleaseBlocked();
    queue->ResumeQueue();
    EXPECT_TRUE(RunsAre({"slow"}));
}

TEST_F(ExecutionQueueTest, ARestartResumesFromTheQueueFile) {
    MakeQueue();
    // Resuming once makes the queue read its file, which does not exist yet; from then on adds go
    // into the lists and are saved at the end.
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return Idle(); }));
    queue->PauseQueue(false);
    queue->Add(new TTestOperation("saved", TopicBit(otFiles), iopNormal, "dup"), 0);
    // Saved with a due time and not as a remaining delay. The clock does not move during the
    // restart, so the new queue still has the full 60000 ms to wait.
    queue->Add(new TTestOperation("waiting", TopicBit(otFiles)), 60000);
    queue.reset();
    ASSERT_TRUE(FileExists(folder.Path() + kQueueFileName));

    MakeQueue();
    // Added before the file is read: after the loaded ones; a key in the file wins.
    queue->Add(new TTestOperation("new", TopicBit(otFiles)), 0);
    queue->Add(new TTestOperation("buffered-dup", TopicBit(otFiles), iopNormal, "dup"), 0);
    queue->ResumeQueue();
    // buffered-dup is missing, since saved came from the file with the same key.
    EXPECT_TRUE(RunsAre({"saved", "new"}));
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_EQ(queue->GetPendingCount(), 1);
    clock.Advance(60000);
    EXPECT_TRUE(RunsAre({"saved", "new", "waiting"}));
}

TEST_F(ExecutionQueueTest, ADamagedQueueFileIsSetAsideAndTheQueueStartsEmpty) {
    // A valid four-byte header with eight bytes behind it that are no zlib stream. The length is
    // passed because the header holds a zero byte, at which the string would otherwise end.
    WriteFileBytes(folder.Path() + kQueueFileName, std::string("ZS\x01\x00not zlib", 12));
    const std::int32_t logged = Zem::GetErrorLogCount();
    MakeQueue();
    queue->ResumeQueue();
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_FALSE(FileExists(folder.Path() + kQueueFileName));
    // The bytes are kept unchanged under the other name, so the damaged file can still be
    // examined.
    EXPECT_EQ(ReadFileBytes(folder.Path() + kQueueFileName + kQueueDamagedSuffix),
              std::string("ZS\x01\x00not zlib", 12));
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 1);
    // The queue must stay usable after the failed read, not just start.
    queue->Add(new TTestOperation("after", TopicBit(otFiles)), 0);
    EXPECT_TRUE(RunsAre({"after"}));
}

// Makes the bytes of a queue file with runnable operations only, aged 0, 1, 2 and so on, so they
// run in the order of the names. A test can thus prepare a file without running a queue to write
// it.
std::string QueueFileOf(const std::vector<std::string>& names) {
    TActiveExecutionList active;
    TPendingExecutionList pending;
    double age = 0;
    for (const auto& name : names) {
        active.AddEntry({new TTestOperation(name, TopicBit(otFiles)), age++});
    }
    vcl::TMemoryStream stream;
    WriteQueueStream(stream, active, pending);
    std::string filer(static_cast<std::size_t>(stream.GetSize()), '\0');
    // Writing left the position at the end; without going back to 0 the read would get nothing.
    stream.SetPosition(0);
    stream.Read(filer.data(), static_cast<std::int32_t>(filer.size()));
    return EncodeQueueFile(filer);
}

// A complete temporary file means that the save was stopped between writing and renaming. Its
// contents replace the older file's and are not merged with them, so only new runs. Twelve bytes
// are the four of the header and eight of the compressed stream, too few to read, so the older
// file counts. Either way the temporary file is gone afterwards.
TEST_F(ExecutionQueueTest, TheTemporaryFileWinsWhenItReads) {
    struct Case {
        const char* what;
        std::string temp;
        Names runs;
    } cases[] = {
        {"complete temporary file: the newer save", QueueFileOf({"new"}), {"new"}},
        {"cut temporary file: the save was interrupted",
         QueueFileOf({"new"}).substr(0, 12),
         {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OperationLog().Clear();
        WriteFileBytes(folder.Path() + kQueueFileName, QueueFileOf({"old"}));
        WriteFileBytes(folder.Path() + kQueueFileName + kQueueTempSuffix, c.temp);
        MakeQueue();
        queue->ResumeQueue();
        EXPECT_TRUE(RunsAre(c.runs));
        EXPECT_FALSE(FileExists(folder.Path() + kQueueFileName + kQueueTempSuffix));
        ASSERT_TRUE(Until([&] { return Idle(); }));
        // Ended before the next case writes its files, since the queue's last save would overwrite
        // them.
        queue.reset();
    }
}

// The queue is never resumed, so it does not know what the file holds; saving its empty lists at
// the end would wipe out the operations kept there.
TEST_F(ExecutionQueueTest, AQueueThatNeverReadItsFileLeavesItAlone) {
    const std::string saved = QueueFileOf({"keep"});
    WriteFileBytes(folder.Path() + kQueueFileName, saved);
    MakeQueue();
    queue.reset();
    EXPECT_EQ(ReadFileBytes(folder.Path() + kQueueFileName), saved);
    // With something buffered, the save reads the file first and keeps both.
    MakeQueue();
    queue->Add(new TTestOperation("buffered", TopicBit(otFiles)), 0);
    queue.reset();
    TActiveExecutionList active;
    TPendingExecutionList pending;
    std::string error;
    ASSERT_EQ(LoadQueueFile(platform::PosixFileEnv(), folder.Path() + kQueueFileName, active,
                            pending, error),
              TQueueFileRead::kRead);
    // The operation from the file comes first and the buffered one after it, the same order as in
    // a resumed queue.
    ASSERT_EQ(active.Count(), 2);
    EXPECT_EQ(static_cast<TTestOperation*>(active.Entry(0).operation)->GetName(), "keep");
    EXPECT_EQ(static_cast<TTestOperation*>(active.Entry(1).operation)->GetName(), "buffered");
}

TEST_F(ExecutionQueueTest, ClearDropsEverythingAndSkipsTheFile) {
    WriteFileBytes(folder.Path() + kQueueFileName, QueueFileOf({"old"}));
    MakeQueue();
    queue->Add(new TTestOperation("buffered", TopicBit(otFiles)), 0);
    queue->Clear();
    // 0 and not -1: after Clear the lists count as loaded, so the resume does not bring old back
    // from the file.
    EXPECT_EQ(queue->GetActiveCount(), 0);
    queue->Add(new TTestOperation("fresh", TopicBit(otFiles)), 0);
    queue->ResumeQueue();
    EXPECT_TRUE(RunsAre({"fresh"}));
}

}  // namespace
}  // namespace IndexEngine::testing
