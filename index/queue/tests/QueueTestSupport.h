// Test operations registered by class name, a fake index the queue commits, and scratch folders.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/FileEnv.h"
#include "queue/CPUUsageMonitor.h"
#include "queue/ExecutionQueue.h"
#include "vreltest/TempFolder.h"

namespace IndexEngine::testing {

// What the test operations did, in order ("run:<name>", "cancelled:<name>", "loaded:<name>").
class TOperationLog {
public:
    void Add(const std::string& line);
    std::vector<std::string> Lines();
    std::vector<std::string> Runs();  // the names of the "run:" lines
    void Clear();
    // Lines also go to this file (appended), for the crash tests' children.
    void SetFile(const std::string& path);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::string m_file;
};
TOperationLog& OperationLog();

class TFakeQueueIndex;
// The index the test operations add their documents to; null for none.
void SetOperationIndex(TFakeQueueIndex* index);

// A test operation with published properties: Name, Key, Runs (steps until finished), Delay
// (asked for when unfinished), Docs (documents added per step), Refuse (CanExecute delay:
// -1 runs, 0 drops, > 0 sets aside), Throw ("" none, "error", "assert"), Block (Execute
// waits until Release or a cancel).
class TTestOperation : public TIndexingOperation {
public:
    TTestOperation() = default;
    TTestOperation(const std::string& name, TOperationTopics topics,
                   TIndexingOperationPriority priority = iopNormal, const std::string& key = {});
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override { return m_key; }
    std::string GetStatusText() override { return "doing " + m_name; }
    std::string GetDoneText() override { return "done " + m_name; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    void RefreshTopics() override;

    std::string GetName() const { return m_name; }
    void SetName(const std::string& v) { m_name = v; }
    std::string GetKeyText() const { return m_key; }
    void SetKeyText(const std::string& v) { m_key = v; }
    std::int32_t GetRuns() const { return m_runs; }
    void SetRuns(std::int32_t v) { m_runs = v; }
    std::int32_t GetDelay() const { return m_delay; }
    void SetDelay(std::int32_t v) { m_delay = v; }
    std::int32_t GetDocs() const { return m_docs; }
    void SetDocs(std::int32_t v) { m_docs = v; }
    std::int32_t GetRefuse() const { return m_refuse; }
    void SetRefuse(std::int32_t v) { m_refuse = v; }
    std::string GetThrow() const { return m_throw; }
    void SetThrow(const std::string& v) { m_throw = v; }
    bool GetBlock() const { return m_block; }
    void SetBlock(bool v) { m_block = v; }

    // Ends every blocked Execute.
    static void ReleaseBlocked();
    static void ResetBlocked();
    static bool AnyBlocked();

private:
    std::string m_name;
    std::string m_key;
    std::int32_t m_runs = 1;
    std::int32_t m_delay = 0;
    std::int32_t m_docs = 0;
    std::int32_t m_refuse = -1;
    std::string m_throw;
    bool m_block = false;
};
void RegisterTestOperations();

// Counts documents; commits keep the names of the documents committed. With a file, the
// committed names survive in it (replaced atomically on `files`), as an index's would. While
// full, an added document fails as on a full disk: the index goes back to its last commit and
// the add raises EDesktopIndexWriteError.
class TFakeQueueIndex : public IQueueIndex {
public:
    explicit TFakeQueueIndex(const std::string& file = {},
                             platform::FileEnv& files = platform::PosixFileEnv());
    std::int32_t GetDocumentIDCount() override;
    std::int32_t GetDocumentCount() override;
    void Commit() override;
    void Rollback() override;
    bool IsDiskSpaceLow() override {
        ++spaceChecks;
        return lowSpace.load();
    }

    void AddDocument(const std::string& name);
    std::multiset<std::string> Committed();
    std::vector<std::string> Uncommitted();
    std::int32_t commits() { return m_commits.load(); }

    std::atomic<bool> lowSpace{false};
    std::atomic<int> spaceChecks{0};
    std::atomic<int> failCommits{0};
    std::atomic<bool> full{false};
    std::atomic<int> rollbacks{0};

private:
    std::mutex m_mutex;
    platform::FileEnv& m_files;
    std::string m_file;
    std::multiset<std::string> m_committed;
    std::vector<std::string> m_uncommitted;
    std::int32_t m_idCount = 0;
    std::atomic<std::int32_t> m_commits{0};
};

// A private folder of the test, removed at destruction; its path ends with "/", as the queue's
// folder settings do.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& name)
        : m_folder("queue-test-" + name), m_path(m_folder.Path() + "/") {}
    const std::string& Path() const { return m_path; }

private:
    vreltest::TempFolder m_folder;
    std::string m_path;
};

// A load monitor whose samples the test feeds.
class ScriptedMonitor : public TZemCPUUsageMonitor {
public:
    ScriptedMonitor() : TZemCPUUsageMonitor(nullptr) {}
    void Sample() override {}
    bool Start() override { return m_active = true; }
    void Stop() override { m_active = false; }
    void Feed(std::int32_t usage) { OnSample(*this, usage); }
};

// Serves the loop (the queue's calls onto this thread) until the condition holds; false after
// 30 s of real time, so that a fault fails the test instead of hanging it.
bool PumpUntil(platform::TMainLoop& loop, const std::function<bool()>& condition);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace IndexEngine::testing
