/*
 * Supplies the helpers with which the queue tests script operations and observe what the queue did
 * with them. A test operation follows its published properties: it may refuse, block, add
 * documents, throw or ask for further steps, and it reports what it does to a log shared by the
 * whole process. Its documents go to a fake index that keeps committed and uncommitted names
 * apart, optionally backed by a file. The state for blocking and the current index are
 * process-wide too, so tests have to reset them between runs. The remaining functions serve the
 * main loop and handle small files.
 */
#include "QueueTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Zem/ClassRepository.h"
#include "index/IndexErrors.h"

namespace IndexEngine::testing {
namespace {

// Atomic because operations may read it on the queue's thread while a test sets it. It does not
// own the index, so a test must set null before destroying an index that running operations could
// still reach.
std::atomic<TFakeQueueIndex*> g_index{nullptr};
// Guards g_released and g_blocked, and is the mutex that g_blockCv waits with.
std::mutex g_blockMutex;
std::condition_variable g_blockCv;
// A latch: once set, later blocking operations pass straight through until ResetBlocked clears it.
bool g_released = false;
int g_blocked = 0;

}  // namespace

// The lock is held during the file write too, so the file has the lines in the same order as
// memory.
void TOperationLog::Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
    if (!m_file.empty()) {
        // Opened and closed for each line, so nothing waits in a buffer of this process: a line
        // that was written is still in the file if the process is killed next. If the file cannot
        // be opened, the line is kept in memory alone.
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string text = line + "\n";
            (void)!::write(fd, text.data(), text.size());
            ::close(fd);
        }
    }
}

std::vector<std::string> TOperationLog::Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

// Works on the copy from Lines(), which takes the lock itself; locking here as well would deadlock
// on the plain mutex. "run:a" gives "a", and lines with another prefix are left out.
std::vector<std::string> TOperationLog::Runs() {
    std::vector<std::string> runs;
    for (const auto& line : Lines()) {
        if (line.rfind("run:", 0) == 0) {
            runs.push_back(line.substr(4));
        }
    }
    return runs;
}

// Empties the memory only; the file and its path stay as they are.
void TOperationLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

// Lines added earlier are not copied to the file, and an empty path ends the writing.
void TOperationLog::SetFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = path;
}

TOperationLog& OperationLog() {
    static TOperationLog log;
    return log;
}

void SetOperationIndex(TFakeQueueIndex* index) {
    g_index.store(index);
}

TTestOperation::TTestOperation(const std::string& name, TOperationTopics topics,
                               TIndexingOperationPriority priority, const std::string& key)
    : TIndexingOperation(topics, priority), m_name(name), m_key(key) {}

// The last argument of the number and boolean properties is the default, and a value equal to it
// is left out of the stream. It must match the member initializers in the class, because a freshly
// constructed object then supplies the value: Runs 1 is not written and comes back from m_runs =
// 1.
vcl::TClass TTestOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TTestOperation>("Name", &TTestOperation::GetName,
                                            &TTestOperation::SetName),
        vcl::StringProperty<TTestOperation>("Key", &TTestOperation::GetKeyText,
                                            &TTestOperation::SetKeyText),
        vcl::IntegerProperty<TTestOperation, std::int32_t>("Runs", &TTestOperation::GetRuns,
                                                           &TTestOperation::SetRuns, 1),
        vcl::IntegerProperty<TTestOperation, std::int32_t>("Delay", &TTestOperation::GetDelay,
                                                           &TTestOperation::SetDelay, 0),
        vcl::IntegerProperty<TTestOperation, std::int32_t>("Docs", &TTestOperation::GetDocs,
                                                           &TTestOperation::SetDocs, 0),
        vcl::IntegerProperty<TTestOperation, std::int32_t>("Refuse", &TTestOperation::GetRefuse,
                                                           &TTestOperation::SetRefuse, -1),
        vcl::StringProperty<TTestOperation>("Throw", &TTestOperation::GetThrow,
                                            &TTestOperation::SetThrow),
        vcl::BooleanProperty<TTestOperation>("Block", &TTestOperation::GetBlock,
                                             &TTestOperation::SetBlock, false),
    }};
    static const vcl::TClassInfo info{"TTestOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TTestOperation>, &props};
    return &info;
}

void RegisterTestOperations() {
    Zem::RegisterRepositoryClass(TTestOperation::StaticClass());
}

// With Refuse 50 the first call logs the refusal, sets delayMs to 50 and returns false; the second
// finds -1 and returns true. When it returns true, delayMs is left untouched.
bool TTestOperation::CanExecute(std::uint32_t& delayMs) {
    if (m_refuse < 0) {
        return true;
    }
    OperationLog().Add("refused:" + m_name);
    delayMs = static_cast<std::uint32_t>(m_refuse);
    // Refused once: set aside, it runs the next time.
    m_refuse = -1;
    return false;
}

// One step of the operation, in a fixed order: block, log, add documents, throw, count down. With
// Runs 3 the first two calls return false and ask for Delay, and the third returns true.
bool TTestOperation::Execute(std::uint32_t& delayMs) {
    if (m_block) {
        std::unique_lock<std::mutex> lock(g_blockMutex);
        ++g_blocked;
        g_blockCv.notify_all();
        // Cancelling does not notify this condition variable, so the wait wakes each millisecond
        // to look at IsCancelled.
        while (!g_released && !IsCancelled()) {
            g_blockCv.wait_for(lock, std::chrono::milliseconds(1));
        }
        --g_blocked;
        // A cancel wins over a release that comes at the same time. It returns before the "run:"
        // line, the documents and the countdown, so the interrupted step still counts as not done.
        if (IsCancelled()) {
            // Unlocked first, so that a file write in the log does not hold up other threads that
            // need the block state.
            lock.unlock();
            OperationLog().Add("cancelled:" + m_name);
            delayMs = static_cast<std::uint32_t>(m_delay);
            return false;
        }
    }
    OperationLog().Add("run:" + m_name);
    if (TFakeQueueIndex* index = g_index.load()) {
        for (std::int32_t i = 0; i < m_docs; ++i) {
            index->AddDocument(m_name);
        }
    }
    // Thrown after the documents were added and before m_runs goes down. The index then holds
    // uncommitted names of a failed step, and another attempt would repeat that step in full.
    if (m_throw == "error") {
        throw std::runtime_error("operation failed");
    }
    if (m_throw == "assert") {
        throw EAssertionFailed("Assertion failed");
    }
    if (--m_runs > 0) {
        delayMs = static_cast<std::uint32_t>(m_delay);
        return false;
    }
    return true;
}

void TTestOperation::RefreshTopics() {
    OperationLog().Add("loaded:" + m_name);
}

void TTestOperation::ReleaseBlocked() {
    std::lock_guard<std::mutex> lock(g_blockMutex);
    g_released = true;
    g_blockCv.notify_all();
}

// Has to run before a later test blocks operations again, since the release stays in force for the
// whole process.
void TTestOperation::ResetBlocked() {
    std::lock_guard<std::mutex> lock(g_blockMutex);
    g_released = false;
}

// Lets a test wait until an operation is really inside its wait before it cancels or releases it.
bool TTestOperation::AnyBlocked() {
    std::lock_guard<std::mutex> lock(g_blockMutex);
    return g_blocked > 0;
}

// A file that does not exist reads as empty, which gives a new index. Repeated names are kept, so
// a document that was indexed twice shows up as two.
TFakeQueueIndex::TFakeQueueIndex(const std::string& file, platform::FileEnv& files)
    : m_files(files), m_file(file) {
    if (!m_file.empty()) {
        std::ifstream in(m_file);
        std::string name;
        while (std::getline(in, name)) {
            if (!name.empty()) {
                m_committed.insert(name);
            }
        }
    }
    m_idCount = static_cast<std::int32_t>(m_committed.size());
}

std::int32_t TFakeQueueIndex::GetDocumentIDCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_idCount;
}

// No document is ever deleted here, so both counts agree. The called method takes the lock.
std::int32_t TFakeQueueIndex::GetDocumentCount() {
    return GetDocumentIDCount();
}

void TFakeQueueIndex::Commit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A countdown of failures: 2 makes two commits fail and lets the third pass. It throws before
    // anything has changed, so the uncommitted names remain for another commit or a rollback.
    if (failCommits.load() > 0) {
        --failCommits;
        throw std::runtime_error("index commit failed");
    }
    // The new state is built in a copy and swapped in after the file was replaced, so a failed
    // write leaves the committed names as they were. m_idCount needs no change, because documents
    // were counted when they were added.
    std::multiset<std::string> next = m_committed;
    next.insert(m_uncommitted.begin(), m_uncommitted.end());
    if (!m_file.empty()) {
        std::string text;
        for (const auto& name : next) {
            text += name + "\n";
        }
        if (!m_files.ReplaceFile(m_file, m_file + ".tmp", text.data(), text.size())) {
            throw std::runtime_error("index file not written");
        }
    }
    m_committed.swap(next);
    m_uncommitted.clear();
    ++m_commits;
}

void TFakeQueueIndex::Rollback() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Gives back the IDs of the dropped documents: with 5 committed and 2 uncommitted the count
    // goes from 7 to 5.
    m_idCount -= static_cast<std::int32_t>(m_uncommitted.size());
    m_uncommitted.clear();
    ++rollbacks;
}

void TFakeQueueIndex::AddDocument(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Does the work of a rollback in place, since Rollback would lock the mutex again and would
    // also count in rollbacks. The uncommitted list is empty afterwards, so a later Rollback does
    // not lower m_idCount twice.
    if (full.load()) {
        m_idCount -= static_cast<std::int32_t>(m_uncommitted.size());
        m_uncommitted.clear();
        throw EDesktopIndexWriteError("There is not enough space on the disk.", false);
    }
    m_uncommitted.push_back(name);
    ++m_idCount;
}

std::multiset<std::string> TFakeQueueIndex::Committed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_committed;
}

std::vector<std::string> TFakeQueueIndex::Uncommitted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uncommitted;
}

// The queue thread of the tests keeps normal priority: at idle priority it may wait for minutes
// on a machine that other tests keep busy (the test of the idle priority sets it itself).
[[maybe_unused]] const bool g_normalQueuePriority = [] {
    IndexEngine::SetQueueThreadPriorityLevel(6);
    return true;
}();

bool PumpUntil(platform::TMainLoop& loop, const std::function<bool()>& condition) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        loop.ProcessPending();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
            return false;
        }
        std::this_thread::yield();
    }
    // One more round, to deliver calls that were posted around the moment the condition became
    // true.
    loop.ProcessPending();
    return true;
}

// A missing file gives an empty string, just like an empty one; FileExists tells them apart.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace IndexEngine::testing
