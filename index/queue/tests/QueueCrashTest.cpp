// The queue killed with SIGKILL at every file call of its commit passes and queue-file writes
// (the index's and the queue's), or its power cut there, in a child process, then started
// again: no queued operation is lost, and an operation runs a second time only when its
// documents were committed but the queue file that dropped it was not yet in place.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "QueueTestSupport.h"
#include "platform/File.h"
#include "queue/QueueFile.h"
#include "vreltest/PowerLossFileEnv.h"

namespace IndexEngine::testing {
namespace {

using platform::HANDLE;
constexpr int kOperations = 12;

// The POSIX file system, killing the process (SIGKILL, as a crash) at its `killAt`-th call that
// changes or syncs a file or a folder (0: counts only).
class KillingFileEnv final : public platform::FileEnv {
public:
    explicit KillingFileEnv(int killAt) : m_killAt(killAt) {}
    int Calls() const { return m_calls; }

    HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                    std::uint32_t disposition, std::uint32_t flags) override {
        if ((access & platform::GENERIC_WRITE) != 0) {
            Point();
        }
        return m_base.OpenFile(path, access, share, disposition, flags);
    }
    bool Read(HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) override {
        return m_base.Read(file, data, size, done);
    }
    bool Write(HANDLE file, const void* data, std::uint32_t size, std::uint32_t* done) override {
        // Half the bytes first, so that a kill can fall inside a write.
        const std::uint32_t half = size / 2;
        std::uint32_t first = 0;
        if (half > 0) {
            Point();
            if (!m_base.Write(file, data, half, &first)) {
                *done = first;
                return false;
            }
        }
        Point();
        std::uint32_t rest = 0;
        const bool ok =
            m_base.Write(file, static_cast<const std::uint8_t*>(data) + first, size - first, &rest);
        *done = first + rest;
        return ok;
    }
    bool ReadAt(HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) override {
        return m_base.ReadAt(file, data, size, offset, done);
    }
    bool WriteAt(HANDLE file, const void* data, std::size_t size, std::uint64_t offset) override {
        Point();
        return m_base.WriteAt(file, data, size, offset);
    }
    bool Seek(HANDLE file, std::int64_t distance, std::uint64_t* position,
              std::uint32_t method) override {
        return m_base.Seek(file, distance, position, method);
    }
    bool Size(HANDLE file, std::uint64_t* size) override { return m_base.Size(file, size); }
    bool Truncate(HANDLE file) override {
        Point();
        return m_base.Truncate(file);
    }
    bool Sync(HANDLE file) override {
        Point();
        return m_base.Sync(file);
    }
    bool Close(HANDLE handle) override { return m_base.Close(handle); }
    HANDLE Map(HANDLE file, std::uint32_t protect, std::uint64_t size) override {
        return m_base.Map(file, protect, size);
    }
    void* MapView(HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                  std::size_t length) override {
        return m_base.MapView(mapping, access, offset, length);
    }
    bool SyncView(const void* address, std::size_t length) override {
        Point();
        return m_base.SyncView(address, length);
    }
    bool Unmap(const void* address) override { return m_base.Unmap(address); }
    std::uint32_t Attributes(const char* path) override { return m_base.Attributes(path); }
    bool Rename(const char* from, const char* to) override {
        Point();
        return m_base.Rename(from, to);
    }
    bool RenameReplacing(const char* from, const char* to) override {
        Point();
        return m_base.RenameReplacing(from, to);
    }
    bool Delete(const char* path) override {
        Point();
        return m_base.Delete(path);
    }
    bool CreateFolder(const char* path) override {
        Point();
        return m_base.CreateFolder(path);
    }
    bool RemoveFolder(const char* path) override {
        Point();
        return m_base.RemoveFolder(path);
    }
    bool SyncFolder(const char* path) override {
        Point();
        return m_base.SyncFolder(path);
    }
    bool FreeSpace(const char* path, std::uint64_t* available) override {
        return m_base.FreeSpace(path, available);
    }

private:
    void Point() {
        if (++m_calls == m_killAt) {
            ::raise(SIGKILL);
        }
    }
    platform::FileEnv& m_base = platform::PosixFileEnv();
    int m_killAt;
    int m_calls = 0;
};

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The saved queue run to its end and shut down, the index and the queue file on `files`.
void RunQueue(const std::string& folder, const std::string& log, platform::FileEnv& files) {
    TDefaultIndexingSettings settings;
    settings.SetDataFolder(folder);
    settings.SetInteger("CommitThresholdDocCount", 3);
    TFakeQueueIndex index(folder + "index.txt", files);
    SetOperationIndex(&index);
    OperationLog().SetFile(log);
    platform::TMainLoop loop;
    {
        TExecutionQueue queue(index, &loop, settings, platform::SystemClock(), files);
        queue.OnIdle = [](TExecutionQueue&) {};
        queue.Start();
        queue.ResumeQueue();
        // A queue with nothing left calls nothing on the loop: a timer looks at it now and then.
        loop.StartTimer(2, [] {});
        loop.WaitPumping([&] {
            return queue.GetState() == qsIdle && queue.GetActiveCount() == 0 &&
                   queue.GetPendingCount() == 0;
        });
    }
    SetOperationIndex(nullptr);
}

// The child's work: the saved queue run on the killing file system. Never returns.
[[noreturn]] void RunQueueChild(const std::string& folder, int killAt, const std::string& log) {
    KillingFileEnv files(killAt);
    RunQueue(folder, log, files);
    std::ofstream(folder + "points.txt") << files.Calls();
    ::_exit(0);
}

// 0: ended normally; 1: killed.
int RunChild(const std::string& folder, int killAt, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        RunQueueChild(folder, killAt, log);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return 1;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return 0;
}

// The work list as a crawler left it: saved, nothing run yet.
void SeedQueue(const std::string& folder) {
    TDefaultIndexingSettings settings;
    settings.SetDataFolder(folder);
    TFakeQueueIndex index(folder + "index.txt");
    TExecutionQueue queue(index, nullptr, settings);
    queue.LoadQueue();
    for (int i = 0; i < kOperations; ++i) {
        auto* op = new TTestOperation("op" + std::to_string(i), TopicBit(otFiles), iopNormal,
                                      "key" + std::to_string(i));
        op->SetDocs(1);
        queue.Add(op, 0);
    }
    ASSERT_TRUE(queue.SaveQueue());
}

// After a run cut off (the index then held committedAtCut) and a second run to the end: every
// operation committed once, or twice when it was committed and then loaded from the queue file
// again; no interrupted save left behind.
void ExpectNothingLost(const std::string& folder, const std::set<std::string>& committedAtCut) {
    std::set<std::string> reloaded;
    for (const auto& line : Lines(folder + "log2.txt")) {
        if (line.rfind("loaded:", 0) == 0) {
            reloaded.insert(line.substr(7));
        }
    }
    std::map<std::string, int> committed;
    for (const auto& name : Lines(folder + "index.txt")) {
        ++committed[name];
    }
    for (int i = 0; i < kOperations; ++i) {
        const std::string name = "op" + std::to_string(i);
        EXPECT_GE(committed[name], 1) << name << " was lost";
        EXPECT_LE(committed[name], 2) << name;
        if (committed[name] == 2) {
            EXPECT_TRUE(committedAtCut.count(name) && reloaded.count(name))
                << name << " ran twice outside the window between commit and save";
        }
    }
    EXPECT_FALSE(FileExists(folder + kQueueFileName + kQueueTempSuffix));
    EXPECT_FALSE(FileExists(folder + kQueueFileName + kQueueDamagedSuffix))
        << "an interrupted save never damages the queue file";
}

std::set<std::string> CommittedNames(const std::string& folder) {
    const auto lines = Lines(folder + "index.txt");
    return {lines.begin(), lines.end()};
}

TEST(QueueCrashTest, KilledAnywhereTheWorkListResumesWithNothingLost) {
    RegisterTestOperations();
    TScratchFolder scratch("crash");
    // A run without a kill counts the points.
    const std::string clean = scratch.Path() + "clean/";
    std::filesystem::create_directories(clean);
    SeedQueue(clean);
    ASSERT_EQ(RunChild(clean, 0, clean + "log.txt"), 0);
    const int points = std::stoi(ReadFileBytes(clean + "points.txt"));
    ASSERT_GT(points, kOperations);
    EXPECT_EQ(Lines(clean + "index.txt").size(), static_cast<std::size_t>(kOperations));

    int kills = 0;
    for (int killAt = 1; killAt <= points; ++killAt) {
        SCOPED_TRACE("killed at point " + std::to_string(killAt));
        const std::string folder = scratch.Path() + std::to_string(killAt) + "/";
        std::filesystem::create_directories(folder);
        SeedQueue(folder);
        ASSERT_EQ(RunChild(folder, killAt, folder + "log1.txt"), 1);
        ++kills;
        const std::set<std::string> committedAtKill = CommittedNames(folder);
        ASSERT_EQ(RunChild(folder, 0, folder + "log2.txt"), 0);
        ExpectNothingLost(folder, committedAtKill);
    }
    EXPECT_EQ(kills, points);
}

// Power lost at each sync, rename and delete of the run (the index's and the queue file's) and at
// every fifth write: what was not synced is gone, or torn at a sector boundary, and the work
// list still resumes with nothing lost.
TEST(QueueCrashTest, PowerLostAnywhereTheWorkListResumesWithNothingLost) {
    using vreltest::PowerLossMode;
    RegisterTestOperations();
    TScratchFolder scratch("power");
    const std::string clean = scratch.Path() + "clean/";
    std::filesystem::create_directories(clean);
    SeedQueue(clean);
    std::string calls;
    {
        vreltest::PowerLossState state(clean);
        vreltest::PowerLossFileEnv files(platform::PosixFileEnv(), state);
        state.CutAt(0, PowerLossMode::kDrop);
        RunQueue(clean, clean + "log.txt", files);
        calls = state.Calls();
    }
    OperationLog().SetFile({});
    ASSERT_EQ(Lines(clean + "index.txt").size(), static_cast<std::size_t>(kOperations));
    // Each commit syncs the index's file and the queue file, and their folder.
    ASSERT_GE(std::count(calls.begin(), calls.end(), 's'), 4) << calls;
    ASSERT_GE(std::count(calls.begin(), calls.end(), 'f'), 4) << calls;
    const std::vector<int> cuts = vreltest::CutPoints(calls, 5);
    for (const PowerLossMode mode : {PowerLossMode::kDrop, PowerLossMode::kTear}) {
        for (const int cutAt : cuts) {
            SCOPED_TRACE(vreltest::PowerLossModeName(mode) + " at call " + std::to_string(cutAt));
            const std::string folder =
                scratch.Path() + vreltest::PowerLossModeName(mode) + std::to_string(cutAt) + "/";
            std::filesystem::create_directories(folder);
            SeedQueue(folder);
            const pid_t child = ::fork();
            if (child == 0) {
                vreltest::PowerLossState state(folder);
                vreltest::PowerLossFileEnv files(platform::PosixFileEnv(), state);
                state.CutAt(cutAt, mode);
                RunQueue(folder, folder + "log1.txt", files);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == vreltest::kPowerLostExitCode)
                << status;
            const std::set<std::string> committedAtCut = CommittedNames(folder);
            ASSERT_EQ(RunChild(folder, 0, folder + "log2.txt"), 0);
            ExpectNothingLost(folder, committedAtCut);
        }
    }
}

}  // namespace
}  // namespace IndexEngine::testing
