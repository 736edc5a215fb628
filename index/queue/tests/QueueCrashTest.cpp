// The queue killed with SIGKILL at every point of its commit passes and queue-file writes, in
// a child process, then started again: no queued operation is lost, and an operation runs a
// second time only when its documents were committed but the queue file that dropped it was
// not yet in place.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "QueueTestSupport.h"
#include "queue/QueueFile.h"

namespace IndexEngine::testing {
namespace {

constexpr int kOperations = 12;
int g_killAt = 0;
int g_points = 0;

void CountPoint(const char*) {
    if (++g_points == g_killAt) {
        ::raise(SIGKILL);
    }
}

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

// The child's work: run the saved queue to its end, then shut down. Never returns.
[[noreturn]] void RunQueueChild(const std::string& folder, int killAt, const std::string& log) {
    g_killAt = killAt;
    g_points = 0;
    TDefaultIndexingSettings settings;
    settings.SetDataFolder(folder);
    settings.SetInteger("CommitThresholdDocCount", 3);
    TFakeQueueIndex index(folder + "index.txt");
    SetOperationIndex(&index);
    OperationLog().SetFile(log);
    SetQueueFileHook(&CountPoint);
    platform::TMainLoop loop;
    {
        TExecutionQueue queue(index, &loop, settings);
        queue.TestHook = [](const char* point) { CountPoint(point); };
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
    std::ofstream(folder + "points.txt") << g_points;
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
        const auto atKill = Lines(folder + "index.txt");
        const std::set<std::string> committedAtKill(atKill.begin(), atKill.end());
        ASSERT_EQ(RunChild(folder, 0, folder + "log2.txt"), 0);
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
                EXPECT_TRUE(committedAtKill.count(name) && reloaded.count(name))
                    << name << " ran twice outside the window between commit and save";
            }
        }
        EXPECT_FALSE(FileExists(folder + kQueueFileName + kQueueTempSuffix));
        EXPECT_FALSE(FileExists(folder + kQueueFileName + kQueueDamagedSuffix))
            << "an interrupted save never damages the queue file";
    }
    EXPECT_EQ(kills, points);
}

}  // namespace
}  // namespace IndexEngine::testing
