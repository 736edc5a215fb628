// A walk through the indexing queue over a scratch index and a scratch folder tree:
//   1. a child process queues folder operations by hand, is paused and resumed by the pause
//      conditions, and is killed with SIGKILL in the middle of its work;
//   2. a second start resumes from Operations.dat and finishes, and every file is found;
//   3. the inotify monitor watches the tree while a real tool (sed -i) saves a file: the save
//      becomes one re-index of that file, and its new word is found.
// Usage: queue_demo <scratch folder>. Prints what happens; exits 0 when every step held.
// Every wait is on an event (the main loop's wake-ups, a child's pidfd) and bounded by one
// deadline for the whole walk; a bound that runs out says what was awaited and in what state.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Zem/ClassRepository.h"
#include "index/CustomFields.h"
#include "index/DesktopIndex.h"
#include "index/LexiconLibrary.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "queue/FileChangeMonitor.h"
#include "queue/PauseConditions.h"
#include "queue/QueueFile.h"

namespace fs = std::filesystem;
using namespace IndexEngine;

namespace {

TDesktopIndex* g_index = nullptr;
std::atomic<int> g_filesIndexed{0};
std::atomic<int> g_killAfter{0};
std::string g_root;

// The whole walk's bound: generous, so that only a hang reaches it, and well inside the time
// the test runner gives the program. The monotonic clock is shared by the forked children.
constexpr int kBoundSeconds = 240;
std::chrono::steady_clock::time_point g_deadline;
constexpr std::uint32_t kChildGraceMs = 15000;

std::uint32_t MillisecondsLeft() {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        g_deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> Schema() {
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->AddDefinition(1, "Topic", kIntegerKind, 0x1, true, true, false);
    return defs;
}

// Indexes one file: the old document (found by its location) goes, the new one comes.
class TDemoFileOperation : public TIndexingOperation {
public:
    TDemoFileOperation() : TIndexingOperation(TopicBit(otFiles), iopNormal) {}
    explicit TDemoFileOperation(const std::string& path) : TDemoFileOperation() { m_path = path; }
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{vcl::StringProperty<TDemoFileOperation>(
            "FileName", &TDemoFileOperation::GetFileName, &TDemoFileOperation::SetFileName)}};
        static const vcl::TClassInfo info{"TDemoFileOperation", TIndexingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TDemoFileOperation>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetKey() override { return "file:" + m_path; }
    std::string GetStatusText() override { return "Indexing " + m_path; }
    bool Execute(std::uint32_t&) override {
        const std::u16string uri = platform::Utf8ToUtf16(m_path);
        const std::int32_t old = g_index->FindDocument(uri);
        if (old >= 0) {
            g_index->DeleteDocument(old);
        }
        std::ifstream in(m_path);
        const bool opened = in.is_open();
        if (opened) {
            std::vector<std::string> words;
            std::string word;
            while (in >> word) {
                words.push_back(word);
            }
            g_index->AddDocumentFromStrings(
                uri, "", 46000.0, 0, nullptr,
                vcl::IPtr<IDesktopIndexStringsAdapter>(new TDesktopIndexStringListAdapter(words)),
                this);
        }
        std::printf("  %s %s\n", opened ? "indexed" : "gone, nothing indexed:",
                    m_path.substr(g_root.size()).c_str());
        if (++g_filesIndexed == g_killAfter.load()) {
            std::printf("  -- killed with SIGKILL after %d files --\n", g_filesIndexed.load());
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
        return true;
    }
    std::string GetFileName() const { return m_path; }
    void SetFileName(const std::string& v) { m_path = v; }

private:
    std::string m_path;
};

// Walks one folder: a file operation per file, a folder operation per subfolder.
class TDemoFolderOperation : public TIndexingOperation {
public:
    TDemoFolderOperation() : TIndexingOperation(TopicBit(otFiles), iopNormal) {}
    explicit TDemoFolderOperation(const std::string& path) : TDemoFolderOperation() {
        m_path = path;
    }
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{vcl::StringProperty<TDemoFolderOperation>(
            "Folder", &TDemoFolderOperation::GetFolder, &TDemoFolderOperation::SetFolder)}};
        static const vcl::TClassInfo info{"TDemoFolderOperation", TIndexingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TDemoFolderOperation>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetKey() override { return "folder:" + m_path; }
    bool Execute(std::uint32_t&) override {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_path, error)) {
            if (entry.is_directory()) {
                GetExecutionQueue()->Add(new TDemoFolderOperation(entry.path()), 0);
            } else {
                GetExecutionQueue()->Add(new TDemoFileOperation(entry.path()), 0);
            }
        }
        return true;
    }
    std::string GetFolder() const { return m_path; }
    void SetFolder(const std::string& v) { m_path = v; }

private:
    std::string m_path;
};

class TDemoCtrl : public IFileIndexingCtrl {
public:
    std::vector<std::string> IndexedFolders() override { return {g_root + "tree"}; }
    std::string FavoritesFolder() override { return {}; }
    bool IsIndexedFolder(const std::string& form) override {
        return form.rfind(g_root + "tree/", 0) == 0;
    }
    bool HasIncludedFoldersBelow(const std::string& form) override {
        return (g_root + "tree/").rfind(form, 0) == 0;
    }
    std::vector<std::string> ListIncludedFoldersBelow(const std::string& form) override {
        return HasIncludedFoldersBelow(form) ? std::vector<std::string>{g_root + "tree"}
                                             : std::vector<std::string>{};
    }
};

class TDemoFactory : public IFileOperationFactory {
public:
    TIndexingOperation* MakeFileOperation(const std::string& path, double) override {
        ++fileOperations[path];
        return new TDemoFileOperation(path);
    }
    TIndexingOperation* MakeFolderOperation(const std::string& path) override {
        return new TDemoFolderOperation(path);
    }
    TIndexingOperation* MakeFavoriteFileOperation(const std::string&, double) override {
        return nullptr;
    }
    TIndexingOperation* MakeFavoritesFolderOperation(const std::string&) override {
        return nullptr;
    }
    std::map<std::string, int> fileOperations;
};

bool Settled(TExecutionQueue& queue) {
    return queue.GetState() == qsIdle && queue.GetActiveCount() == 0 &&
           queue.GetPendingCount() == 0;
}

std::string Describe(TExecutionQueue& queue) {
    static const char* const kStates[] = {"running", "paused", "idle", "committing"};
    const int state = static_cast<int>(queue.GetState());
    std::ostringstream text;
    const std::int32_t active = queue.GetActiveCount();
    text << "queue " << (state >= 0 && state < 4 ? kStates[state] : "?") << ", ";
    if (active < 0) {
        text << "Operations.dat not read yet";
    } else {
        text << active << " active";
    }
    text << ", " << queue.GetPendingCount() << " pending, " << g_filesIndexed.load()
         << " file(s) indexed in this start";
    return text.str();
}

// Serves the loop (the queue's calls, the monitor's posts and timers) until done() holds. The
// loop sleeps until something is posted to it or one of its timers is due; the bound is a timer
// of its own. False, with what was awaited and the state then, when the bound ran out.
bool WaitFor(platform::TMainLoop& loop, const std::string& what, const std::function<bool()>& done,
             const std::function<std::string()>& state) {
    bool expired = false;
    const platform::TMainLoop::TimerId bound = loop.StartTimer(
        MillisecondsLeft(), [&] { expired = true; }, false);
    loop.WaitPumping([&] { return expired || done(); });
    loop.StopTimer(bound);
    if (done()) {
        return true;
    }
    std::printf("  TIMED OUT: the walk's bound of %d s ran out waiting for %s (%s)\n",
                kBoundSeconds, what.c_str(), state().c_str());
    return false;
}

std::int32_t Count(const std::u16string& query) {
    std::vector<std::int32_t> ids;
    g_index->Search(query, &ids);
    return static_cast<std::int32_t>(ids.size());
}

// One start of the program: index, queue, pause conditions; run until the queue is idle.
int RunOnce(bool queueByHand, int killAfter, bool watch) {
    TDefaultIndexingSettings settings;
    settings.SetDataFolder(g_root + "data");
    settings.SetInteger("CommitThresholdDocCount", 3);
    settings.SetInteger("PendingFileIndexInterval", 200);
    settings.SetBoolean("AppConfigured", true);
    SetIndexingSettings(&settings);
    TDesktopIndex index(g_root + "data/Index/", Schema(), 0);
    g_index = &index;
    TDesktopIndexQueueTarget target(index);
    platform::TMainLoop loop;
    SetExecutionQueueFactory([&] { return new TExecutionQueue(target, &loop, settings); });
    TExecutionQueue& queue = *GetExecutionQueue();
    g_killAfter = killAfter;
    g_filesIndexed = 0;

    // The pause conditions drive the queue as the main window does.
    TRegisteredExecutionQueuePauseStatus::TSources sources;
    TRegisteredExecutionQueuePauseStatus status(loop, settings, 0, sources);
    status.StartupTimer().CancelDelay();
    auto apply = [&] {
        if (status.IsPaused()) {
            queue.PauseQueue(true);
        } else {
            queue.ResumeQueue();
        }
    };
    status.OnChange = [&](TExecutionQueuePauseStatus&) {
        std::printf("  pause status: %s\n",
                    status.IsPaused() ? ("paused (" + status.GetTitle() + ")").c_str() : "running");
        apply();
    };
    queue.OnLowDiskSpace = [&](TExecutionQueue&) { status.LowDiskSpace().ReportLow(); };
    queue.OnIdle = [](TExecutionQueue&) {};
    queue.Start();

    if (queueByHand) {
        status.ByUser().SetPaused(true);
        queue.Add(new TDemoFolderOperation(g_root + "tree"), 0);
        std::printf("  queued the folder tree by hand while paused\n");
        status.ByUser().SetPaused(false);
    } else {
        apply();
    }
    const auto queueState = [&] { return Describe(queue); };
    bool ok = WaitFor(
        loop, "the queue to run dry", [&] { return Settled(queue); }, queueState);

    if (watch && ok) {
        TDemoCtrl ctrl;
        TDemoFactory factory;
        SetFileChangeServices(&ctrl, &factory);
        TQuorFileChangeMonitor monitor(loop, queue, settings, ctrl);
        monitor.Refresh();
        const std::string file = g_root + "tree/docs/notes.txt";
        if (monitor.WatchedRoots().empty()) {
            // A watch that did not start is retried minutes later: a save now would go unseen.
            std::printf("  FAILED: the watch on the tree did not start: %s\n",
                        monitor.GetStatus().c_str());
            ok = false;
        } else {
            std::printf("  watching %zu folder tree(s); saving notes.txt with sed -i\n",
                        monitor.WatchedRoots().size());
            const int rc = std::system(("sed -i 's/alpha/omega/' '" + file + "'").c_str());
            if (rc != 0) {
                std::printf("  FAILED: sed -i ended with status %d\n", rc);
                ok = false;
            }
        }
        // The change waits its delay, then the file operation waits its own.
        ok = ok && WaitFor(
                       loop, "the change monitor to make an operation for notes.txt",
                       [&] { return factory.fileOperations.count(file) != 0; }, queueState);
        ok = ok && WaitFor(
                       loop, "the queue to run the re-index of notes.txt",
                       [&] { return Settled(queue) && g_filesIndexed > 0; }, queueState);
        int reindexed = 0;
        for (const auto& [path, count] : factory.fileOperations) {
            if (fs::exists(path)) {
                reindexed += count;
                std::printf("  re-index operation for %s (%d)\n",
                            path.substr(g_root.size()).c_str(), count);
            }
        }
        ok = ok && reindexed == 1;
        queue.CommitIndex();
        std::printf("  \"omega\" found in %d document(s)\n", Count(u"omega"));
        ok = ok && Count(u"omega") == 1;
        SetFileChangeServices(nullptr, nullptr);
    }
    FreeExecutionQueue();
    SetExecutionQueueFactory(nullptr);
    g_index = nullptr;
    SetIndexingSettings(nullptr);
    return ok ? 0 : 1;
}

// Runs one start in a child process and waits for its end on a pidfd, up to the walk's
// deadline (a child still running then is killed and the step fails); its exit code, or minus
// the signal that ended it.
int InChild(const char* step, bool queueByHand, int killAfter, bool watch) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::printf("  FAILED: %s: fork: %s\n", step, std::strerror(errno));
        return 1;
    }
    if (pid == 0) {
        const int rc = RunOnce(queueByHand, killAfter, watch);
        std::fflush(stdout);
        ::_exit(rc);
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        std::printf("  FAILED: %s: pidfd_open: %s\n", step, std::strerror(errno));
        ::kill(pid, SIGKILL);
    } else {
        for (;;) {
            pollfd ready{pidfd, POLLIN, 0};
            // The child's own waits end at the deadline and say what they waited for; the
            // grace covers its way out after that.
            const std::uint32_t left = MillisecondsLeft() + kChildGraceMs;
            const int polled = ::poll(&ready, 1, static_cast<int>(left));
            if (polled > 0 || (polled < 0 && errno != EINTR)) {
                break;
            }
            if (polled == 0) {
                std::printf(
                    "  TIMED OUT: the %s did not end within the walk's bound of %d s "
                    "and %u s more; killed\n",
                    step, kBoundSeconds, kChildGraceMs / 1000);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                ::close(pidfd);
                return 1;
            }
        }
        ::close(pidfd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <scratch folder> [lexicon folder]\n", argv[0]);
        return 2;
    }
    g_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
    g_root = fs::absolute(argv[1]).string() + "/";
    if (argc > 2) {
        LexiconLibrary::SetFolder(argv[2]);
    }
    fs::remove_all(g_root);
    for (const char* dir : {"tree/docs", "tree/music/album", "tree/pictures", "data"}) {
        fs::create_directories(g_root + dir);
    }
    const char* files[][2] = {
        {"tree/docs/notes.txt", "alpha beta gamma"}, {"tree/docs/letter.txt", "alpha delta"},
        {"tree/docs/todo.txt", "epsilon alpha"},     {"tree/music/album/track.txt", "alpha zeta"},
        {"tree/music/list.txt", "eta alpha"},        {"tree/pictures/captions.txt", "theta alpha"},
        {"tree/readme.txt", "iota alpha"},
    };
    for (const auto& f : files) {
        std::ofstream(g_root + f[0]) << f[1] << "\n";
    }
    Zem::RegisterRepositoryClasses(
        {TDemoFileOperation::StaticClass(), TDemoFolderOperation::StaticClass()});
    RegisterFileChangeOperations();
    // The queue thread keeps normal priority: at idle priority a machine kept busy by other
    // programs may leave it without a turn for minutes.
    SetQueueThreadPriorityLevel(6);

    std::printf("1. first start: queue the tree by hand, pause, resume, killed after 4 files\n");
    const int first = InChild("first start", true, 4, false);
    if (first < 0) {
        std::printf("   ended with signal %d; Operations.dat %s\n", -first,
                    fs::exists(g_root + "data/Operations.dat") ? "present" : "missing");
    } else {
        std::printf("   FAILED: ended with exit code %d before it was killed\n", first);
    }
    std::printf("2. second start: resume from Operations.dat\n");
    const int second = InChild("second start", false, 0, false);
    if (second != 0) {
        std::printf("   FAILED: the second start ended with %d\n", second);
    }
    std::printf("3. third start: the change monitor and a real save\n");
    const int third = InChild("third start", false, 0, true);
    if (third != 0) {
        std::printf("   FAILED: the third start ended with %d\n", third);
    }
    {
        TDesktopIndex index(g_root + "data/Index/", Schema(), 0);
        g_index = &index;
        std::printf("   \"alpha\" found in %d of 7 files (one now says omega)\n", Count(u"alpha"));
        const bool all = Count(u"alpha") == 6;
        g_index = nullptr;
        std::printf("%s\n",
                    first == -SIGKILL && second == 0 && third == 0 && all ? "OK" : "FAILED");
        return first == -SIGKILL && second == 0 && third == 0 && all ? 0 : 1;
    }
}
