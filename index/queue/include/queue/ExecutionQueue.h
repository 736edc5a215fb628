// The one background worker: a thread at idle priority (SCHED_IDLE, idle I/O class) that owns
// every queued indexing operation, runs the next one by topic order, priority and age, puts
// unfinished work back with the delay it asks for, commits the index after enough documents or
// when it falls idle past a deadline, and keeps its work in the queue file across restarts.
//
// Commit pass (CommitIndex), on the queue thread and once more at destruction:
//   1. state qsCommitting; OnOperationBegin (commit text, {otSpecial}).
//   2. when the index's counts differ from the committed ones: the index commits, and only
//      when that returned are the new counts stored. A failing commit logs, keeps the counts
//      (so the next pass commits again) and does not save the queue file.
//   3. the queue file is saved (Operations.dat.tmp first, then renamed over Operations.dat).
//   4. the state before returns unless someone changed it; OnOperationEnd.
// Because the file is saved only after the index committed, the saved work always covers what
// the committed index lacks: after a crash no operation is lost; an operation finished after
// the last commit runs again (its documents were not committed either).
// A failed write loses nothing either: an operation whose change of the index failed (a full
// disk) is queued again, and so is every operation finished since the last commit (a failed
// change rolls the index back to it), as are they all when a commit fails and the index went
// back. A full disk then pauses the queue until there is space, and the index is rolled back
// once more before the next operation (its own rollback may have failed on the full disk).
// The queue file is read and replaced through the file system the queue is given.
//
// Threading: Add, Clear, Pause/Resume, PrioritizeTopic, the cancels and the getters from any
// thread. The handlers run on the user-interface thread (the main loop given) through blocking
// calls, the queue thread waiting meanwhile; OnThreadStart runs on the queue thread. The lists
// and the queue's state are guarded by one lock (never held while an operation or a handler
// runs); the current operation by its own. Destruction on the loop's thread serves the queue's
// blocking calls while it waits for the thread, so shutting down never deadlocks.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "index/IndexingOperation.h"
#include "platform/Clock.h"
#include "platform/FileEnv.h"
#include "platform/MainLoop.h"
#include "queue/ExecutionLists.h"
#include "queue/IndexingSettings.h"
#include "vcl/Exception.h"
#include "vcl/Object.h"

namespace IndexEngine {

class TDesktopIndex;

// What the queue needs of the index it commits.
class IQueueIndex {
public:
    virtual ~IQueueIndex() = default;
    virtual std::int32_t GetDocumentIDCount() = 0;
    virtual std::int32_t GetDocumentCount() = 0;
    virtual void Commit() = 0;
    // Takes the index back to its last commit; raises when it cannot.
    virtual void Rollback() = 0;
    // 50 MB or less free for the user on the index's drive.
    virtual bool IsDiskSpaceLow() = 0;
};

// The desktop index as the queue's index; the free space is that of the file system the index
// is on.
class TDesktopIndexQueueTarget : public IQueueIndex {
public:
    explicit TDesktopIndexQueueTarget(TDesktopIndex& index,
                                      platform::FileEnv& files = platform::PosixFileEnv())
        : m_index(index), m_files(files) {}
    std::int32_t GetDocumentIDCount() override;
    std::int32_t GetDocumentCount() override;
    void Commit() override;
    void Rollback() override;
    bool IsDiskSpaceLow() override;

private:
    TDesktopIndex& m_index;
    platform::FileEnv& m_files;
};

constexpr std::uint64_t kLowDiskSpaceBytes = 52428800;
// How often a running queue looks at the index folder's free space at least: by its clock, and
// by the documents added since (a few kilobytes each).
constexpr std::uint64_t kDiskSpaceCheckIntervalMs = 1000;
constexpr std::int32_t kDiskSpaceCheckDocuments = 256;
// When a change of the index failed with space left on the drive, the operation waits this long
// before it runs again.
constexpr std::uint32_t kWriteFailureRetryMs = 60000;
bool IsFolderDiskSpaceLow(const std::string& folder,
                          platform::FileEnv& files = platform::PosixFileEnv());

// A failed assertion inside an operation: logged with the operation's class, never fatal to
// the queue.
class EAssertionFailed : public vcl::ExceptionT<EAssertionFailed, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EAssertionFailed";
    using ExceptionT::ExceptionT;
};

enum TExecutionQueueState : std::uint8_t {
    qsRunning = 0,
    qsPaused = 1,
    qsIdle = 2,
    qsCommitting = 3
};

// The notification of a finished operation (argument: the operation).
constexpr std::int32_t kNotifyOperationFinished = 70002;

class TExecutionQueue : public vcl::TObject {
public:
    using TOperationHandler =
        std::function<void(const std::string& text, TOperationTopics topics, TIndexingOperation*)>;
    using TNotifyHandler = std::function<void(TExecutionQueue&)>;

    // Created paused; the thread starts with Start and does nothing until the first
    // ResumeQueue. uiLoop may be null: handlers then run on the queue thread. The queue file is
    // on `files`, which outlives the queue.
    TExecutionQueue(IQueueIndex& index, platform::TMainLoop* uiLoop,
                    IIndexingSettings& settings = GetIndexingSettings(),
                    platform::IClock& clock = platform::SystemClock(),
                    platform::FileEnv& files = platform::PosixFileEnv());
    ~TExecutionQueue() override;

    // Handlers: set before the first ResumeQueue (the thread reads them from then on).
    TNotifyHandler OnIdle;
    TOperationHandler OnOperationBegin;
    TOperationHandler OnOperationEnd;
    TNotifyHandler OnLowDiskSpace;
    // On the queue thread, when it starts working.
    std::function<void()> OnThreadStart;
    // On the queue thread around its whole run (a session the thread holds, such as the mail
    // session of the readers above this layer).
    std::function<void()> OnThreadEnter;
    std::function<void()> OnThreadLeave;

    void Start();
    // Takes ownership of the operation (it may be freed at once as a duplicate).
    void Add(TIndexingOperation* operation, std::uint32_t delayMs);
    void Clear();
    void ResumeQueue();
    void PauseQueue(bool cancelCurrent);
    // -1 until the queue file was read (or the queue cleared), else the runnable operations.
    std::int32_t GetActiveCount();
    std::int32_t GetPendingCount();
    // Milliseconds until the first waiting operation is due (0 when one is due now), or
    // 0xFFFFFFFF when none waits.
    std::uint32_t GetPendingWaitMs();
    void SetSleepBetweenItems(std::int32_t ms);
    void PrioritizeTopic(TOperationTopic topic, bool apply);
    // Asks the queue thread to recompute the topics of its active and pending operations at its
    // next pass (the indexed folders changed which topics a folder operation has).
    void RefreshOperationTopics();
    void CancelCurrent();
    void CancelCurrentIfRunning();
    void DeleteQueueFiles();
    TExecutionQueueState GetState();
    std::string GetTopicOrder();
    // The last failure of a commit or a queue-file save (empty when the last one worked).
    std::string GetLastError();
    std::string QueueFileName();

    // Reads the queue file once (the temporary file first when it reads), then flushes the
    // startup buffer. A damaged file is set aside and the queue starts empty.
    bool LoadQueue();
    bool SaveQueue();
    void FlushStartupBuffer();
    // False when the index did not commit or the queue file was not saved.
    bool CommitIndex();

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

private:
    void ThreadMain();
    void RunPass();
    void RunOperation(TIndexingOperation* operation);
    void AddLocked(TIndexingOperation* operation, std::uint32_t delayMs);
    TIndexingOperation* TakeNextLocked();
    void ResetCommitDeadlineLocked();
    void AfterCommitLocked(bool committed);
    // Whether the free space is to be looked at before the next operation.
    bool DiskCheckDueLocked();
    // The queue pauses itself and tells OnLowDiskSpace.
    void PauseForLowDiskSpace();
    void CallUI(const std::function<void()>& call);
    void NotifyBegin(const std::string& text, TOperationTopics topics, TIndexingOperation* op);
    void NotifyEnd(const std::string& text, TOperationTopics topics, TIndexingOperation* op);
    // Queues again the operations finished since the last commit (their documents may be gone
    // with a rollback).
    void RequeueDoneSinceCommit();
    std::uint64_t CommitWaitDeadlineLocked() const;
    void WaitLocked(std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs,
                    const std::function<bool()>& done);

    // Constant after construction.
    IQueueIndex& m_index;
    platform::TMainLoop* m_loop;
    IIndexingSettings& m_settings;
    platform::IClock& m_clock;
    platform::FileEnv& m_files;
    const std::int32_t m_commitDocCount;
    const std::int32_t m_commitTime;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    TActiveExecutionList m_active;
    TPendingExecutionList m_pending;
    double m_sequence = 0;
    bool m_destroying = false;
    bool m_terminated = false;
    bool m_running = false;  // the run event
    bool m_sleepInterrupted = false;
    std::uint64_t m_pendingChanges = 0;
    bool m_loaded = false;
    bool m_refreshRequested = false;
    TExecutionQueueState m_state = qsPaused;
    std::int32_t m_sleepBetweenItems = 0;
    std::int32_t m_committedIDCount = 0;
    std::int32_t m_committedCount = 0;
    std::int32_t m_docsSinceCommit = 0;
    std::int32_t m_commitDocTarget = 0;
    std::int32_t m_lastIDCount = 0;
    std::uint64_t m_commitDeadline = 0;
    // The commit wait: a paused or idle thread wakes at the commit deadline to commit.
    bool m_commitWaitArmed = false;
    // The free-space check: due when the queue resumes, after a commit, after
    // kDiskSpaceCheckIntervalMs on the queue's clock or after kDiskSpaceCheckDocuments new
    // documents since the last one; not before every operation.
    bool m_diskCheckDue = true;
    // A change failed without keeping the index whole: it is rolled back before the next
    // operation runs.
    bool m_rollbackDue = false;
    std::uint64_t m_diskCheckMs = 0;
    std::int32_t m_diskCheckIDCount = 0;
    std::string m_lastError;
    bool m_threadDone = false;

    std::mutex m_bufferMutex;
    // Guarded by m_bufferMutex.
    bool m_buffering = true;
    std::vector<TOperationEntry> m_startupBuffer;

    // The operations finished since the last commit, as the queue file holds them.
    std::mutex m_doneMutex;
    std::vector<std::string> m_doneSinceCommit;  // guarded by m_doneMutex

    std::mutex m_currentMutex;
    TIndexingOperation* m_current = nullptr;  // guarded by m_currentMutex

    // One save at a time, from the taking of the lists to the file's replacement: saves from
    // the queue's thread and from the program share the temporary file, and the later one wins.
    std::mutex m_saveMutex;

    std::thread m_thread;
    std::atomic<pid_t> m_threadTid{0};
};

// The process-wide queue: made by the factory on first call (null before a factory is set).
// The scheduling level the queue thread takes when it starts: idle (4) unless told otherwise.
// Tests on a busy machine keep it normal (6): an idle thread may wait there for a long time.
void SetQueueThreadPriorityLevel(std::int32_t level);

void SetExecutionQueueFactory(std::function<TExecutionQueue*()> factory);
TExecutionQueue* GetExecutionQueue();
void FreeExecutionQueue();

}  // namespace IndexEngine
