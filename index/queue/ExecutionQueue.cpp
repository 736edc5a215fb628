/*
 * Runs indexing operations one after another on a thread of its own and decides when the index and
 * the queue file are saved. Add puts an operation into the active list, the pending list or,
 * before the queue file has been read, a startup buffer; RunPass moves due entries over, runs the
 * first active one and commits by document count or deadline. Finished operations are remembered
 * as bytes until the next commit, so they can be queued again if the index falls back to its last
 * commit. m_mutex guards the lists, the state and the counters, and methods ending in Locked
 * expect it to be held. It is let go before index changes, operations and UI calls. Start creates
 * the thread, which waits for ResumeQueue before it loads the file.
 */
#include "queue/ExecutionQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Zem/ErrorLog.h"
#include "Zem/NotificationCtrl.h"
#include "Zem/SystemHelpers.h"
#include "index/DesktopIndex.h"
#include "index/IndexErrors.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "queue/QueueFile.h"

namespace IndexEngine {
namespace {

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
constexpr std::int32_t kIdlePriority = 4;
constexpr std::int32_t kNormalPriority = 6;

std::atomic<std::int32_t> g_queueThreadPriority{kIdlePriority};

// The status texts of the queue's own steps.
constexpr char kInitialisingText[] = "Initializing the index...";
constexpr char kInitialisedText[] = "Index initialized";
constexpr char kContinueLaterText[] = "The operation did not complete and will continue later";
constexpr char kCommittingText[] = "Saving the index...";
constexpr char kCommittedText[] = "Index saved";

// Built on first use, so it is ready whatever order static objects are initialised in. It is not
// recursive: code that runs under it must not call the functions that take it, such as PauseQueue,
// ResumeQueue or GetExecutionQueue.
std::mutex& QueueSingletonMutex() {
    static std::mutex mutex;
    return mutex;
}

// A change of the index that failed (a full disk, a failed write): the work is not done.
enum class TWriteFailure { kNone, kKept, kRolledBack };
TWriteFailure WriteFailureOf(const std::exception& e) {
    // Other exceptions give kNone, and RunOperation then treats the operation as finished instead
    // of trying it again.
    const auto* write = dynamic_cast<const EDesktopIndexWriteError*>(&e);
    if (write == nullptr) {
        return TWriteFailure::kNone;
    }
    // A change that did not keep the index whole took it back to its last commit.
    return write->MaintainsIntegrity() ? TWriteFailure::kKept : TWriteFailure::kRolledBack;
}

// Makes the folder and those above it that are missing.
bool MakeFolders(platform::FileEnv& files, const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || files.Attributes(path.c_str()) != 0xFFFFFFFFu) {
        return true;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(files, path.substr(0, slash))) {
        return false;
    }
    // Something else may make the folder between the check and this call, so an existing one
    // counts as success.
    return files.CreateFolder(path.c_str()) ||
           platform::GetLastError() == platform::kErrorAlreadyExists;
}

}  // namespace

std::int32_t TDesktopIndexQueueTarget::GetDocumentIDCount() {
    return m_index.GetDocumentIDCount();
}

std::int32_t TDesktopIndexQueueTarget::GetDocumentCount() {
    return m_index.GetDocumentCount();
}

void TDesktopIndexQueueTarget::Commit() {
    m_index.Commit();
}

void TDesktopIndexQueueTarget::Rollback() {
    m_index.Rollback();
}

bool TDesktopIndexQueueTarget::IsDiskSpaceLow() {
    return IsFolderDiskSpaceLow(m_index.IndexFolder(), m_files);
}

// Free space that cannot be read counts as enough, so a failed query does not pause the queue.
// Exactly kLowDiskSpaceBytes is already low.
bool IsFolderDiskSpaceLow(const std::string& folder, platform::FileEnv& files) {
    std::uint64_t available = 0;
    if (!files.FreeSpace(folder.c_str(), &available)) {
        return false;
    }
    return available <= kLowDiskSpaceBytes;
}

vcl::TClass TExecutionQueue::StaticClass() {
    static const vcl::TClassInfo info{"TExecutionQueue", vcl::TObject::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

TExecutionQueue::TExecutionQueue(IQueueIndex& index, platform::TMainLoop* uiLoop,
                                 IIndexingSettings& settings, platform::IClock& clock,
                                 platform::FileEnv& files)
    : m_index(index),
      m_loop(uiLoop),
      m_settings(settings),
      m_clock(clock),
      m_files(files),
      m_commitDocCount(settings.GetInteger("CommitThresholdDocCount")),
      m_commitTime(settings.GetInteger("CommitThresholdTime")) {
    m_active.TopicOrder().SetTopicOrder(settings.GetString("TopicPriorities"));
    std::lock_guard<std::mutex> lock(m_mutex);
    ResetCommitDeadlineLocked();
}

// The order matters: the flags first, so the thread's loop ends and PauseQueue or ResumeQueue no
// longer changes the state, then the cancel and the wake-up, then the join. The last commit and
// save run after the join, when the queue thread no longer works on the index or the lists.
TExecutionQueue::~TExecutionQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_destroying = true;
        m_terminated = true;
    }
    // The thread id is 0 until ThreadMain has stored it, so a thread that has barely started is
    // not raised.
    if (m_thread.joinable() && m_threadTid.load() != 0) {
        // The queue thread finishes at normal priority (a refusal leaves it idle).
        Zem::SetThreadPriorityLevel(m_threadTid.load(), kNormalPriority);
    }
    // CancelCurrentIfRunning would do nothing here, as it returns once m_destroying is set.
    CancelCurrent();
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_loop != nullptr && m_loop->IsLoopThread()) {
            // The thread may sit in a blocking call onto this thread: serve it while waiting.
            m_loop->WaitPumping([this] {
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_threadDone;
            });
        }
        m_thread.join();
    }
    // Also saves the queue file, so operations that did not get their turn are there for the next
    // start.
    CommitIndex();
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        for (auto& entry : m_startupBuffer) {
            delete entry.operation;
        }
        m_startupBuffer.clear();
    }
    m_settings.SetString("TopicPriorities", m_active.TopicOrder().GetTopicOrder());
}

// Does nothing while a thread exists. The new thread waits in ThreadMain until ResumeQueue sets
// m_running.
void TExecutionQueue::Start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { ThreadMain(); });
    }
}

// Puts back what finished since the last commit, because the index has lost its results. The list
// is swapped out first, so m_doneMutex is not held while Add takes its own locks.
void TExecutionQueue::RequeueDoneSinceCommit() {
    std::vector<std::string> done;
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        done.swap(m_doneSinceCommit);
    }
    for (const std::string& bytes : done) {
        // Made anew, as a restart would read it from the queue file.
        Add(DecodeOperation(bytes), 0);
    }
}

// Must be called without m_mutex: a handler may ask the queue for something like GetActiveCount,
// which locks it, and the queue thread would wait for that handler. Without a main loop the call
// runs on the calling thread.
void TExecutionQueue::CallUI(const std::function<void()>& call) {
    if (m_loop != nullptr) {
        m_loop->RunSync(call);
    } else {
        call();
    }
}

void TExecutionQueue::NotifyBegin(const std::string& text, TOperationTopics topics,
                                  TIndexingOperation* op) {
    if (OnOperationBegin) {
        CallUI([&] { OnOperationBegin(text, topics, op); });
    }
}

void TExecutionQueue::NotifyEnd(const std::string& text, TOperationTopics topics,
                                TIndexingOperation* op) {
    if (OnOperationEnd) {
        CallUI([&] { OnOperationEnd(text, topics, op); });
    }
}

// With m_commitDocCount at 100 and a commit that fails at 120 documents, the next target is 220
// and the 120 stay counted. After a successful commit the count is 0 and the target 100 again.
void TExecutionQueue::AfterCommitLocked(bool committed) {
    m_diskCheckDue = true;
    if (committed) {
        ResetCommitDeadlineLocked();
        return;
    }
    // The documents stay counted, so a later pass commits them: by deadline, or after another
    // batch of documents (not after every operation while the index keeps failing).
    m_commitDeadline = m_clock.NowMs() + static_cast<std::uint64_t>(std::max(0, m_commitTime));
    m_commitWaitArmed = false;
    m_commitDocTarget = m_docsSinceCommit + m_commitDocCount;
}

void TExecutionQueue::ResetCommitDeadlineLocked() {
    m_commitDocTarget = m_commitDocCount;
    m_docsSinceCommit = 0;
    // A negative time setting is taken as 0, since the cast would otherwise turn it into a huge
    // wait.
    m_commitDeadline = m_clock.NowMs() + static_cast<std::uint64_t>(std::max(0, m_commitTime));
    m_commitWaitArmed = false;
}

// The deadline ends a wait only when RunPass has armed it, which it does once the active list has
// run dry. Until then the waits have no commit limit.
std::uint64_t TExecutionQueue::CommitWaitDeadlineLocked() const {
    return m_commitWaitArmed ? m_commitDeadline : platform::kNoDeadline;
}

void TExecutionQueue::WaitLocked(std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs,
                                 const std::function<bool()>& done) {
    m_clock.WaitFor(lock, m_wake, timeoutMs, done);
}

// Takes over the operation whatever happens: it ends up in the buffer or a list, or it is deleted
// as a duplicate or after an exception. The caller must not use the pointer afterwards.
void TExecutionQueue::Add(TIndexingOperation* operation, std::uint32_t delayMs) {
    if (operation == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        if (m_buffering) {
            // While buffered, the time field holds the delay in milliseconds and not a date;
            // FlushStartupBuffer turns it back into a delay.
            m_startupBuffer.push_back(TOperationEntry{operation, static_cast<double>(delayMs)});
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            AddLocked(operation, delayMs);
        } catch (...) {
            delete operation;
            Zem::LogUnexpectedException("TExecutionQueue.Add", nullptr);
        }
    }
    m_wake.notify_all();
}

// Keeps at most one waiting operation per key. If one is pending for 5000 ms from now, a new one
// with 8000 ms is dropped, one with 2000 ms takes its place, and one with 0 removes it and goes to
// the active list. A key that is already active makes the new operation superfluous, so it is
// deleted.
void TExecutionQueue::AddLocked(TIndexingOperation* operation, std::uint32_t delayMs) {
    const double now = m_clock.NowDateTime();
    const double due = now + static_cast<double>(delayMs) / platform::kMsPerDay;
    const std::int32_t pendingIndex = m_pending.IndexOfKey(*operation);
    if (pendingIndex >= 0) {
        // Written as a negated comparison so that an equal due time also keeps the entry already
        // there.
        if (delayMs != 0 && !(due < m_pending.Entry(pendingIndex).time)) {
            delete operation;
            return;
        }
        m_pending.DeleteRange(pendingIndex, 1);
        // m_pendingChanges tells a waiting RunPass that the first pending entry is a different
        // one, so it has to work out its deadline anew. Changes further down do not affect that
        // deadline.
        if (pendingIndex == 0) {
            ++m_pendingChanges;
        }
    }
    if (m_active.ContainsKeyOf(*operation)) {
        delete operation;
        return;
    }
    if (delayMs > 0) {
        if (m_pending.AddEntry(TOperationEntry{operation, due}) == 0) {
            ++m_pendingChanges;
        }
        return;
    }
    // The running number starts at 0 again when the active list is empty and otherwise goes up by
    // one, so three operations added to an empty list get 0, 1 and 2. The active list uses it as
    // the last criterion, which keeps arrival order among equals.
    double age = 0;
    if (m_active.Count() > 0) {
        age = m_sequence + 1;
    }
    m_sequence = age;
    m_active.AddEntry(TOperationEntry{operation, age});
}

// Moves every entry that has come due before choosing, so a due operation competes by topic and
// priority with those already active. The caller owns the result; null means nothing is runnable.
TIndexingOperation* TExecutionQueue::TakeNextLocked() {
    const double now = m_clock.NowDateTime();
    while (m_pending.Count() > 0 && !(m_pending.Entry(0).time > now)) {
        TIndexingOperation* due = m_pending.Extract(0);
        ++m_pendingChanges;
        // A due operation is deleted in this call if the active list already has its key, so the
        // pointer must not be used after it.
        AddLocked(due, 0);
    }
    if (m_active.Count() == 0) {
        return nullptr;
    }
    return m_active.Extract(0);
}

void TExecutionQueue::Clear() {
    std::vector<TOperationEntry> buffered;
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        // With buffering ended and m_loaded set below, a later LoadQueue returns early and a load
        // still reading the file throws its result away. Either would otherwise bring back the
        // operations cleared here.
        m_buffering = false;
        buffered.swap(m_startupBuffer);
    }
    for (auto& entry : buffered) {
        delete entry.operation;
    }
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        // Finished work is forgotten as well, or a rollback of the index would queue it again.
        m_doneSinceCommit.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loaded = true;
        m_active.ClearAll();
        m_pending.ClearAll();
        ++m_pendingChanges;
        ResetCommitDeadlineLocked();
    }
    m_wake.notify_all();
}

void TExecutionQueue::ResumeQueue() {
    std::lock_guard<std::mutex> singleton(QueueSingletonMutex());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_destroying) {
            return;
        }
        // A queue whose file has not been read counts as -1, which shows as idle just like an
        // empty one.
        const std::int32_t active = m_loaded ? m_active.Count() : -1;
        m_state = active <= 0 ? qsIdle : qsRunning;
        m_running = true;
        // Makes the next pass look at the disk at once, so a queue resumed on a disk that is still
        // full pauses again before it runs anything.
        m_diskCheckDue = true;
    }
    m_wake.notify_all();
}

// Without cancelCurrent the running operation goes on to its end, and the pause takes effect
// before the next one.
void TExecutionQueue::PauseQueue(bool cancelCurrent) {
    std::lock_guard<std::mutex> singleton(QueueSingletonMutex());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_destroying) {
            return;
        }
        m_state = qsPaused;
        m_running = false;
    }
    if (cancelCurrent) {
        CancelCurrent();
    }
    m_wake.notify_all();
}

// Gives -1 until the queue file has been read, to tell an unknown count from an empty list.
std::int32_t TExecutionQueue::GetActiveCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded ? m_active.Count() : -1;
}

std::int32_t TExecutionQueue::GetPendingCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.Count();
}

std::uint32_t TExecutionQueue::GetPendingWaitMs() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.WaitTimeout(m_clock.NowDateTime());
}

void TExecutionQueue::SetSleepBetweenItems(std::int32_t ms) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sleepBetweenItems = ms;
        // Ends a sleep that is under way; the new length applies from the next pass.
        m_sleepInterrupted = true;
    }
    m_wake.notify_all();
}

// Beyond reordering the list it cancels the running operation if that has neither the topic nor
// otSpecial. An operation that then reports itself unfinished is queued again by RunOperation, so
// the favoured topic gets its turn sooner.
void TExecutionQueue::PrioritizeTopic(TOperationTopic topic, bool apply) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_destroying || !apply) {
            return;
        }
        changed = m_active.PrioritizeTopic(topic);
    }
    if (!changed) {
        return;
    }
    // Taken after m_mutex has been let go, so the two are not held together.
    std::lock_guard<std::mutex> lock(m_currentMutex);
    if (m_current != nullptr) {
        const TOperationTopics topics = static_cast<TOperationTopics>(m_current->GetTopics());
        if ((topics & TopicBit(otSpecial)) == 0 && (topics & TopicBit(topic)) == 0) {
            m_current->Cancel();
        }
    }
}

// Only leaves a request: the work is done at the start of a pass. The thread is not woken for it,
// so an idle queue refreshes when something else starts its next pass.
void TExecutionQueue::RefreshOperationTopics() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refreshRequested = true;
}

// The mutex is held during Cancel because RunOperation clears m_current under it before the
// operation is handed on or freed. The pointer therefore stays good for the length of the call.
void TExecutionQueue::CancelCurrent() {
    std::lock_guard<std::mutex> lock(m_currentMutex);
    if (m_current != nullptr) {
        m_current->Cancel();
    }
}

void TExecutionQueue::CancelCurrentIfRunning() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_destroying) {
            return;
        }
    }
    CancelCurrent();
}

std::string TExecutionQueue::QueueFileName() {
    // Joined without a separator, so DataFolder has to end in one.
    return m_settings.DataFolder() + kQueueFileName;
}

void TExecutionQueue::DeleteQueueFiles() {
    std::lock_guard<std::mutex> singleton(QueueSingletonMutex());
    const std::string path = QueueFileName();
    // The temporary file has to go too, since LoadQueue prefers it to the queue file and would
    // bring the old operations back. A file that does not exist is no error.
    for (const std::string& file : {path, path + kQueueTempSuffix}) {
        if (!m_files.Delete(file.c_str()) &&
            platform::GetLastError() != platform::kErrorFileNotFound &&
            platform::GetLastError() != platform::kErrorPathNotFound) {
            Zem::LogError("TExecutionQueue.DeleteQueueFiles",
                          "Cannot delete " + file + ": " +
                              platform::SystemErrorText(platform::GetLastError()));
        }
    }
}

TExecutionQueueState TExecutionQueue::GetState() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

std::string TExecutionQueue::GetTopicOrder() {
    // Needs no m_mutex, because TTopicOrder locks itself.
    return m_active.TopicOrder().GetTopicOrder();
}

std::string TExecutionQueue::GetLastError() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

// Reads into local lists without m_mutex, so other threads can use the queue while the disk works,
// and then moves the entries over under the lock. The result is true when a file was read or the
// queue was loaded before, and false when the queue starts without a readable file.
bool TExecutionQueue::LoadQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loaded) {
            return true;
        }
    }
    const std::string path = QueueFileName();
    const std::string temp = path + kQueueTempSuffix;
    TActiveExecutionList active;
    // The local list sorts by its own topic order, so it gets a copy of the one in use.
    active.TopicOrder().SetTopicOrder(m_active.TopicOrder().GetTopicOrder());
    TPendingExecutionList pending;
    std::string error;
    bool read = false;
    const auto failed = [](const std::string& what) {
        Zem::LogError("TExecutionQueue.LoadQueue",
                      what + ": " + platform::SystemErrorText(platform::GetLastError()));
    };
    TQueueFileRead fromTemp = LoadQueueFile(m_files, temp, active, pending, error);
    if (fromTemp == TQueueFileRead::kRead) {
        // A save that stopped after writing the temporary file: it is the newer one. Should it
        // keep its name, the next save replaces both.
        if (!m_files.RenameReplacing(temp.c_str(), path.c_str())) {
            failed("Cannot rename " + temp + " to " + path);
        } else if (!m_files.SyncFolder(m_settings.DataFolder().c_str())) {
            failed("Cannot sync the folder of " + path);
        }
        read = true;
    } else {
        if (fromTemp == TQueueFileRead::kDamaged && !m_files.Delete(temp.c_str())) {
            // A save interrupted while writing it; the file before it still holds the work.
            failed("Cannot delete " + temp);
        }
        error.clear();
        const TQueueFileRead fromFile = LoadQueueFile(m_files, path, active, pending, error);
        if (fromFile == TQueueFileRead::kRead) {
            read = true;
        } else if (fromFile == TQueueFileRead::kDamaged) {
            const std::string aside = path + kQueueDamagedSuffix;
            if (m_files.RenameReplacing(path.c_str(), aside.c_str())) {
                Zem::LogError("TExecutionQueue.LoadQueue", "The queue file is damaged (" + error +
                                                               "); it was set aside as " + aside +
                                                               " and the queue starts empty");
            } else {
                failed("The queue file is damaged (" + error + ") and cannot be set aside as " +
                       aside + "; the queue starts empty");
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again because Clear or another load may have finished while the file was read.
        // The local lists then keep their operations and free them on return.
        if (!m_loaded) {
            double largest = 0;
            while (active.Count() > 0) {
                // Copied before Extract, which removes the entry it is read from.
                const double age = active.Entry(0).time;
                largest = std::max(largest, age);
                m_active.AppendLoaded(TOperationEntry{active.Extract(0), age});
            }
            while (pending.Count() > 0) {
                const double due = pending.Entry(0).time;
                m_pending.AppendLoaded(TOperationEntry{pending.Extract(0), due});
            }
            m_active.EndLoading();
            m_pending.EndLoading();
            ++m_pendingChanges;
            // New operations are numbered on from the largest loaded value, so they sort behind
            // loaded ones that are otherwise equal.
            m_sequence = largest;
            m_loaded = true;
        }
    }
    m_wake.notify_all();
    // FlushStartupBuffer calls LoadQueue in its turn; the recursion ends there because m_loaded is
    // set by now.
    FlushStartupBuffer();
    return read;
}

void TExecutionQueue::FlushStartupBuffer() {
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        if (!m_buffering) {
            return;
        }
        if (m_startupBuffer.empty()) {
            // Nothing buffered: the file is read by the thread when it starts.
            m_buffering = false;
            return;
        }
    }
    // Adds keep going into the buffer while the file is read, so none is lost or reordered.
    LoadQueue();
    std::vector<TOperationEntry> buffered;
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        // The LoadQueue call above may have emptied the buffer through its own flush, or Clear may
        // have ended the buffering; there is nothing left to add then.
        if (!m_buffering) {
            return;
        }
        buffered.swap(m_startupBuffer);
        // Both mutexes are held here, the buffer's first; code that needs both has to keep this
        // order or two threads can block each other. An Add from another thread waits at
        // m_bufferMutex and so lands behind the buffered operations.
        std::lock_guard<std::mutex> lists(m_mutex);
        for (auto& entry : buffered) {
            try {
                AddLocked(entry.operation, static_cast<std::uint32_t>(entry.time));
            } catch (...) {
                delete entry.operation;
                Zem::LogUnexpectedException("TExecutionQueue.FlushStartupBuffer", nullptr);
            }
        }
        m_buffering = false;
    }
    m_wake.notify_all();
}

// Takes a snapshot of the lists under m_mutex and writes it to disk without that lock. m_saveMutex
// covers both steps, so of two saves at once the older snapshot cannot overwrite the newer one.
bool TExecutionQueue::SaveQueue() {
    FlushStartupBuffer();
    std::lock_guard<std::mutex> saving(m_saveMutex);
    std::string fileBytes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Before loading, the lists do not hold what the file holds, so writing them would lose
        // its operations. This counts as success.
        if (!m_loaded) {
            return true;
        }
        vcl::TMemoryStream stream;
        WriteQueueStream(stream, m_active, m_pending);
        std::string filer(static_cast<std::size_t>(stream.GetSize()), '\0');
        stream.SetPosition(0);
        if (!filer.empty()) {
            stream.Read(filer.data(), static_cast<std::int32_t>(filer.size()));
        }
        fileBytes = EncodeQueueFile(filer);
    }
    const std::string folder = m_settings.DataFolder();
    std::string error;
    bool saved = MakeFolders(m_files, folder);
    if (!saved) {
        error = "cannot make the folder " + folder + ": " +
                platform::SystemErrorText(platform::GetLastError());
    }
    // Skipped when the folder could not be made, which also keeps the first error text.
    saved = saved && SaveQueueFileBytes(m_files, folder + kQueueFileName, fileBytes, error);
    if (!saved) {
        Zem::LogError("TExecutionQueue.SaveQueue", "The queue file was not saved: " + error);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError = saved ? std::string() : "The queue file was not saved: " + error;
    return saved;
}

// Saves the index first and the queue file after it. Should the process end between the two, the
// older file still lists work that is already in the index, and it is merely done again; the other
// way round that work would be lost. If the index cannot be saved, the queue file is left as it
// is. Call it without m_mutex.
bool TExecutionQueue::CommitIndex() {
    TExecutionQueueState before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_state;
        m_state = qsCommitting;
    }
    NotifyBegin(kCommittingText, TopicBit(otSpecial), nullptr);
    bool committed = true;
    try {
        bool rollbackDue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            rollbackDue = m_rollbackDue;
        }
        if (rollbackDue) {
            // Nothing of a change that broke off is committed (what it took back is queued).
            m_index.Rollback();
            const std::int32_t rolledBackIDs = m_index.GetDocumentIDCount();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_rollbackDue = false;
            // The lower count becomes the new reference, or the next comparison would take it for
            // another rollback and queue the lost work a second time.
            m_lastIDCount = rolledBackIDs;
        }
        const std::int32_t idCount = m_index.GetDocumentIDCount();
        const std::int32_t count = m_index.GetDocumentCount();
        bool changed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // If both counts are as they were at the last commit, the index commit is skipped, but
            // the queue file is still saved below.
            changed = idCount != m_committedIDCount || count != m_committedCount;
        }
        if (changed) {
            m_index.Commit();
            // Only now: a failed commit leaves the old counts, so the next pass commits again.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_committedIDCount = idCount;
            m_committedCount = count;
        }
        // What they did is in the committed index now.
        std::lock_guard<std::mutex> lock(m_doneMutex);
        m_doneSinceCommit.clear();
    } catch (const std::exception& e) {
        committed = false;
        Zem::LogUnexpectedException("TExecutionQueue.CommitIndex", &e);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastError = std::string("The index was not saved: ") + e.what();
            m_diskCheckDue = true;
        }
        // Should the index have gone back to its last commit, what it lost is done again;
        // otherwise the next commit writes it.
        bool rolledBack = false;
        try {
            const std::int32_t idCount = m_index.GetDocumentIDCount();
            std::lock_guard<std::mutex> lock(m_mutex);
            // Fewer document IDs than last seen mean that the failed commit took the index back:
            // 120 before and 100 now, for example. An equal count leaves the work in place for the
            // next commit.
            rolledBack = idCount < m_lastIDCount;
            m_lastIDCount = idCount;
        } catch (const std::exception& e) {
            Zem::LogUnexpectedException("TExecutionQueue.CommitIndex", &e);
        }
        if (rolledBack) {
            RequeueDoneSinceCommit();
        }
    }
    if (committed) {
        committed = SaveQueue();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A pause or resume that came during the commit has already set its own state, which must
        // not be overwritten by the old one.
        if (m_state == qsCommitting) {
            m_state = before;
        }
    }
    NotifyEnd(kCommittedText, TopicBit(otSpecial), nullptr);
    return committed;
}

// ThreadMain reads the level once when it starts, so a later change does not reach a thread that
// is already running.
void SetQueueThreadPriorityLevel(std::int32_t level) {
    g_queueThreadPriority = level;
}

// The index counts found at the start are taken as committed, so an index that nobody changes is
// not saved again. OnThreadEnter and OnThreadLeave run as a pair even when the queue is destroyed
// before its first resume; loading and OnThreadStart are left out in that case.
void TExecutionQueue::ThreadMain() {
    m_threadTid = static_cast<pid_t>(::syscall(SYS_gettid));
    Zem::SetThreadPriorityLevel(0, g_queueThreadPriority.load());
    if (OnThreadEnter) {
        OnThreadEnter();
    }
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The queue file is not read by this thread before the first ResumeQueue, so creating the
        // queue and its thread costs no disk work.
        WaitLocked(lock, kInfinite, [this] { return m_running || m_terminated; });
        started = !m_terminated;
    }
    if (started) {
        LoadQueue();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastIDCount = m_index.GetDocumentIDCount();
            m_committedIDCount = m_lastIDCount;
            m_committedCount = m_index.GetDocumentCount();
            ResetCommitDeadlineLocked();
        }
        if (OnThreadStart) {
            NotifyBegin(kInitialisingText, 0, nullptr);
            OnThreadStart();
            NotifyEnd(kInitialisedText, 0, nullptr);
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_terminated) {
                    break;
                }
            }
            RunPass();
        }
    }
    if (OnThreadLeave) {
        OnThreadLeave();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the wake-up below: the destructor's WaitPumping tests this flag, and an
        // earlier wake-up would find it still false.
        m_threadDone = true;
    }
    if (m_loop != nullptr) {
        m_loop->Wake();
    }
}

void TExecutionQueue::PauseForLowDiskSpace() {
    // The operation running now may finish. The caller must not hold m_mutex, which PauseQueue
    // takes.
    PauseQueue(false);
    if (OnLowDiskSpace) {
        CallUI([this] { OnLowDiskSpace(*this); });
    }
}

// A check is due on request, after a time interval or after a number of new documents, so a fast
// run of additions is looked at sooner than the interval alone would allow.
bool TExecutionQueue::DiskCheckDueLocked() {
    return m_diskCheckDue || m_clock.NowMs() - m_diskCheckMs >= kDiskSpaceCheckIntervalMs ||
           m_lastIDCount - m_diskCheckIDCount >= kDiskSpaceCheckDocuments;
}

// One turn of the thread's loop: it runs at most one operation and then decides about a commit.
// The lock is let go around slow or foreign calls, so what was read before such a gap may have
// changed after it. An early return is harmless, since ThreadMain starts the next pass until
// m_terminated is set.
void TExecutionQueue::RunPass() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // 1. The sleep between items, cut short by SetSleepBetweenItems.
    m_sleepInterrupted = false;
    if (m_sleepBetweenItems > 0) {
        WaitLocked(lock, static_cast<std::uint32_t>(m_sleepBetweenItems),
                   [this] { return m_sleepInterrupted || m_terminated; });
    }
    // 2. Topic refresh and resort.
    if (m_terminated) {
        return;
    }
    if (m_refreshRequested) {
        m_active.RefreshAllTopics();
        // Topics are part of the active list's order, so it is sorted again at once. The pending
        // list goes by due time, which a refresh does not touch.
        m_active.Resort();
        m_pending.RefreshAllTopics();
        m_refreshRequested = false;
    }
    m_active.ResortIfNeeded();
    // 4. Wait for the run event, or commit when a paused queue's commit wait passes.
    const bool runOrTerminate = m_clock.WaitUntil(lock, m_wake, CommitWaitDeadlineLocked(),
                                                  [this] { return m_running || m_terminated; });
    if (m_terminated) {
        return;
    }
    // The wait ended by its deadline while the queue was paused. A running queue meets the
    // condition at once and does not wait here.
    if (!runOrTerminate) {
        lock.unlock();
        const bool committed = CommitIndex();
        lock.lock();
        AfterCommitLocked(committed);
        return;
    }
    // 5. Low disk space pauses the queue (looked at when due: a statfs per file was a good
    // part of a crawl's system time).
    const bool checkDisk = DiskCheckDueLocked();
    if (checkDisk) {
        // Cleared before the lock is let go, so a request that arrives during the check is kept
        // for the next pass.
        m_diskCheckDue = false;
        m_diskCheckMs = m_clock.NowMs();
        m_diskCheckIDCount = m_lastIDCount;
        lock.unlock();
        if (m_index.IsDiskSpaceLow()) {
            PauseForLowDiskSpace();
            return;
        }
        lock.lock();
    }
    // After a change that failed without keeping the index whole, the index goes back to its
    // last commit before anything else changes it (its own rollback may have failed on the
    // full disk); what it loses was queued again when the change failed.
    if (m_rollbackDue) {
        lock.unlock();
        bool rolledBack = true;
        try {
            m_index.Rollback();
        } catch (const std::exception& e) {
            rolledBack = false;
            Zem::LogUnexpectedException("TExecutionQueue.Rollback", &e);
        }
        // Failed on a disk that is full again: tried once more when there is space; failed
        // otherwise: there is nothing more to try (logged).
        const bool full = !rolledBack && m_index.IsDiskSpaceLow();
        const std::int32_t idCount = m_index.GetDocumentIDCount();
        if (full) {
            PauseForLowDiskSpace();
            // m_rollbackDue stays set, so the rollback is tried again in a pass after the queue
            // has been resumed.
            return;
        }
        lock.lock();
        m_rollbackDue = false;
        if (rolledBack) {
            m_lastIDCount = idCount;
            // The documents added since the last commit are gone from the index, so they no longer
            // count towards the next one.
            m_docsSinceCommit = 0;
        }
    }
    // 6. Wait for the next operation: one is runnable, the first pending one comes due, the
    // commit wait passes, or the queue is paused or ended.
    const std::uint64_t seen = m_pendingChanges;
    std::uint64_t deadline = CommitWaitDeadlineLocked();
    if (m_pending.Count() > 0) {
        // The clock's milliseconds first: time passing between the two reads wakes early
        // (harmless), never late.
        const std::uint64_t nowMs = m_clock.NowMs();
        const std::uint32_t untilDue = m_pending.WaitTimeout(m_clock.NowDateTime());
        deadline = std::min(deadline, nowMs + untilDue);
    }
    m_clock.WaitUntil(lock, m_wake, deadline, [&] {
        return m_terminated || !m_running || m_active.Count() > 0 || m_pendingChanges != seen;
    });
    TIndexingOperation* operation = nullptr;
    if (!m_terminated && m_running) {
        if (DiskCheckDueLocked()) {
            return;  // it came due during the wait: the next pass looks before an operation runs
        }
        operation = TakeNextLocked();
    }
    if (operation != nullptr) {
        if (m_state != qsCommitting) {
            m_state = qsRunning;
        }
        // RunOperation takes m_mutex itself and calls into the UI, so it must not be entered with
        // the lock held.
        lock.unlock();
        RunOperation(operation);
        lock.lock();
    }
    // 7. Commit by document count, or by deadline once the queue ran dry.
    if (m_terminated) {
        return;
    }
    bool commit = false;
    const std::uint64_t now = m_clock.NowMs();
    // While more work is waiting, the document count alone decides, so a steady run is not broken
    // up by the clock. Once the list is empty the deadline decides.
    if (m_active.Count() > 0) {
        commit = m_docsSinceCommit >= m_commitDocTarget;
    } else if (now >= m_commitDeadline) {
        if (m_docsSinceCommit > 0) {
            commit = true;
        } else {
            // Nothing was added, so there is nothing to save and a new period begins.
            ResetCommitDeadlineLocked();
        }
    }
    if (commit) {
        lock.unlock();
        const bool committed = CommitIndex();
        lock.lock();
        AfterCommitLocked(committed);
    }
    if (m_active.Count() == 0) {
        // Without the armed wait an idle thread would sleep until the next operation and leave the
        // last few documents unsaved. A deadline that has already passed is not armed, as it would
        // end the following waits at once.
        if (m_commitDeadline > m_clock.NowMs()) {
            m_commitWaitArmed = true;
        }
        if (m_state != qsPaused && m_state != qsCommitting) {
            m_state = qsIdle;
        }
        // OnIdle may call back into the queue, so the lock goes first.
        lock.unlock();
        if (OnIdle) {
            CallUI([this] { OnIdle(*this); });
        }
    }
}

// Owns the operation until it is either destroyed at the end or released into Add. AddUse and
// ReleaseUse have to balance on each path, and the release comes before Add because Add may delete
// the operation as a duplicate; inUse remembers whether that has happened.
void TExecutionQueue::RunOperation(TIndexingOperation* operation) {
    std::unique_ptr<TIndexingOperation> held(operation);
    held->AddUse();
    bool inUse = true;
    std::uint32_t delay = 0;
    bool mayRun = false;
    try {
        // Three outcomes: true runs the operation, false with a delay queues it again for later,
        // and false with delay 0 drops it. An exception counts as the last.
        mayRun = held->CanExecute(delay);
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException(
            "TExecutionQueue: CurrentOp.CanExecute (" + held->ClassName() + ")", &e);
        delay = 0;
    }
    if (mayRun) {
        NotifyBegin(held->GetStatusText(), static_cast<TOperationTopics>(held->GetTopics()),
                    held.get());
        {
            std::lock_guard<std::mutex> lock(m_currentMutex);
            m_current = held.get();
        }
        held->ResetCancel();
        delay = 0;
        bool finished = true;
        TWriteFailure failedWrite = TWriteFailure::kNone;
        try {
            finished = held->Execute(delay);
        } catch (const std::exception& e) {
            // A failed assertion is logged like any other exception: the thread must not end
            // with operations queued and nobody told.
            Zem::LogUnexpectedException(
                "TExecutionQueue: CurrentOp.Execute (" + held->ClassName() + ")", &e);
            // An operation that fails for a reason other than an index write is not repeated, or a
            // lasting error would keep it going round for ever.
            finished = true;
            failedWrite = WriteFailureOf(e);
        } catch (...) {
            Zem::LogUnexpectedException(
                "TExecutionQueue: CurrentOp.Execute (" + held->ClassName() + ")", nullptr);
            finished = true;
        }
        {
            std::lock_guard<std::mutex> lock(m_currentMutex);
            // Withdrawn before the operation is handed on or freed, so CancelCurrent cannot reach
            // it any more.
            m_current = nullptr;
        }
        if (failedWrite != TWriteFailure::kNone) {
            // Not done: it runs again, after a pause while the disk is full, and so does what
            // ran since the last commit when the index went back to it.
            NotifyEnd(kContinueLaterText, static_cast<TOperationTopics>(held->GetTopics()),
                      held.get());
            const bool full = m_index.IsDiskSpaceLow();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_diskCheckDue = true;
            }
            held->ReleaseUse();
            inUse = false;
            // On a full disk it goes straight back to the active list, because the disk check
            // requested above pauses the queue before it runs again. Otherwise the delay keeps a
            // failing write from being repeated without a break.
            Add(held.release(), full ? 0 : kWriteFailureRetryMs);
            if (failedWrite == TWriteFailure::kRolledBack) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Tells the next pass, or a commit that comes first, to roll the index back
                    // before anything else changes it.
                    m_rollbackDue = true;
                }
                RequeueDoneSinceCommit();
            }
        } else if (finished) {
            NotifyEnd(held->GetDoneText(), static_cast<TOperationTopics>(held->GetTopics()),
                      held.get());
            // Still owned by held, so handlers may use the pointer during the call but must not
            // keep it.
            TIndexingOperation* done = held.get();
            CallUI([this, done] {
                Zem::GetNotificationCtrl().Dispatch(kNotifyOperationFinished, this, {done});
            });
            // Kept as bytes because the operation itself is freed on return;
            // RequeueDoneSinceCommit decodes them if the index loses this work.
            std::string bytes = EncodeOperation(*held);
            std::lock_guard<std::mutex> lock(m_doneMutex);
            m_doneSinceCommit.push_back(std::move(bytes));
        } else {
            NotifyEnd(kContinueLaterText, static_cast<TOperationTopics>(held->GetTopics()),
                      held.get());
            held->ReleaseUse();
            inUse = false;
            Add(held.release(), delay);
        }
    } else if (delay > 0) {
        held->ReleaseUse();
        inUse = false;
        Add(held.release(), delay);
    }
    // Documents the operation added.
    const std::int32_t idCount = m_index.GetDocumentIDCount();
    bool rolledBack = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts by the growth of the ID count: 100 before and 103 now adds 3. A lower count is
        // not subtracted but handled as a rollback below.
        if (idCount > m_lastIDCount) {
            m_docsSinceCommit += idCount - m_lastIDCount;
        }
        // Fewer IDs than before: the index went back to its last commit.
        rolledBack = idCount < m_lastIDCount;
        m_lastIDCount = idCount;
    }
    if (rolledBack) {
        RequeueDoneSinceCommit();
    }
    // held is empty once the operation has been released to Add, which is why it is tested first.
    if (held && inUse) {
        held->ReleaseUse();
    }
}

namespace {
std::function<TExecutionQueue*()> g_factory;
TExecutionQueue* g_queue = nullptr;
}  // namespace

void SetExecutionQueueFactory(std::function<TExecutionQueue*()> factory) {
    std::lock_guard<std::mutex> lock(QueueSingletonMutex());
    g_factory = std::move(factory);
}

TExecutionQueue* GetExecutionQueue() {
    std::lock_guard<std::mutex> lock(QueueSingletonMutex());
    if (g_queue == nullptr && g_factory) {
        // The factory runs with the singleton mutex held, so it must not call functions that lock
        // it. Without a factory the result is null.
        g_queue = g_factory();
    }
    return g_queue;
}

// The queue is deleted after the mutex has been let go: its destructor waits for the thread, and
// that thread may be in PauseQueue, which needs the same mutex. A later GetExecutionQueue makes a
// new queue if a factory is set.
void FreeExecutionQueue() {
    TExecutionQueue* queue;
    {
        std::lock_guard<std::mutex> lock(QueueSingletonMutex());
        queue = g_queue;
        g_queue = nullptr;
    }
    delete queue;
}

}  // namespace IndexEngine
