// Start-up of the program over an index of many documents: the time until it owns its name on
// the session bus (the single-instance test), until it answers its first automation call (its
// window exists and its loop runs), until a search's XML report comes back, the processor time
// and page faults of the program up to its first answered call, and the peak and idle memory of
// the idle program; each figure beside the same program over an empty index, in one run (the
// medians of the runs, and the slowest run's first answered call: the first run over each
// configuration is a user's first start). The
// documents are files of a scratch tree, indexed by the file crawler's own operation (so they
// carry its fields); the files the benchmark's search finds stay on disk, the others are removed
// once indexed. Runs the real program, offscreen, on the session bus of DBUS_SESSION_BUS_ADDRESS
// (run the benchmark under dbus-run-session). Fails when the search over the full index finds
// nothing.
// With --peer, another build of the program (main's, say, or bench_bare_window, a bare Qt
// window with the bus name) starts over the empty index in the same rounds, and a second table
// gives each figure of ours beside the peer's.
// Usage: app_startup_bench <program> [documents = 100000] [runs = 5] [--peer <program>]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/IndexFieldSchema.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingOperation.h"
#include "index/DesktopIndex.h"
#include "index/LexiconLibrary.h"
#include "platform/SessionBus.h"
#include "platform/Utf16.h"
#include "readers/extractors/DocumentFileInfo.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace bus = platform::bus;

const char kName[] = "org.talvoren.DesktopSearch";
const char kPath[] = "/org/talvoren/DesktopSearch";
const char kIface[] = "org.talvoren.ITalvorenDesktopSearch";
// The files category, and the word of one document in a thousand.
constexpr std::int32_t kFilesCategory = 2;
// (Three digits each, so that no word is the beginning of another.)
const char kSearchWord[] = "word007";
constexpr int kWordKinds = 1000;
constexpr int kSearchedKind = 7;

std::string KindWord(int document) {
    char word[16];
    std::snprintf(word, sizeof word, "word%03d", document % kWordKinds);
    return word;
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool NameOwned() {
    const bus::TReply reply =
        bus::CallMethod("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameHasOwner", {std::string(kName)}, 1000);
    return !reply.Failed() && !reply.values.empty() && std::get<bool>(reply.values[0]);
}

// A field of /proc/<pid>/<file> in kB ("status" or "smaps_rollup"); -1 when absent.
long ProcKb(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

// Processor time (user and system, all threads, in ms) and page faults of a running process.
struct TProcessTimes {
    double userMs = 0;
    double systemMs = 0;
    double minorFaults = 0;
    double majorFaults = 0;
};

TProcessTimes ProcessTimes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TProcessTimes times;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return times;
    }
    // The fields after the command name, from the third ("state") on.
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    if (values.size() < 13) {
        return times;
    }
    const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    times.minorFaults = std::atof(values[7].c_str());
    times.majorFaults = std::atof(values[9].c_str());
    times.userMs = std::atof(values[11].c_str()) * tick;
    times.systemMs = std::atof(values[12].c_str()) * tick;
    return times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Indexes every file below the tree, read as plain text, for the crawler's operations.
class TTreeFilter : public Crawlers::IFileIndexingFilter {
public:
    explicit TTreeFilter(std::string tree) : m_tree(std::move(tree)) {}
    bool ShouldIndexFile(IndexEngine::TOperationTopic, const std::string& path) override {
        return path.rfind(m_tree, 0) == 0;
    }
    Crawlers::TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics,
                                                                  const std::string&) override {
        return Crawlers::fimAsText;
    }
    bool IsIndexedFolder(const std::string& folder) override {
        return folder.rfind(m_tree, 0) == 0;
    }
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic, const std::string& folder) override {
        return IsIndexedFolder(folder);
    }
    IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) override {
        return IsIndexedFolder(folder) ? Crawlers::kFileTopics : IndexEngine::TOperationTopics{};
    }
    void AddMusicGenre(const std::string&) override {}

private:
    std::string m_tree;
};

// Writes the tree's files one by one and indexes each through the file crawler's operation;
// only the files the benchmark's search finds are kept on disk. False when a file could not be
// written or indexed.
bool BuildIndex(IndexEngine::TDesktopIndex& index, const std::string& tree, int documents) {
    TTreeFilter filter(tree);
    Crawlers::SetCrawlerIndex([&index]() -> IndexEngine::TDesktopIndex& { return index; });
    Crawlers::SetFileIndexingFilter(&filter);
    bool ok = true;
    for (int i = 0; i < documents && ok; ++i) {
        const std::string folder = tree + "folder" + std::to_string(i % 100) + "/";
        if (i < 100) {
            std::filesystem::create_directories(folder);
        }
        const std::string path = folder + "doc" + std::to_string(i) + ".txt";
        {
            std::ofstream out(path, std::ios::binary);
            out << "doc" << i << " common " << KindWord(i) << "\n";
            ok = static_cast<bool>(out);
        }
        Crawlers::TFileIndexingOperation operation(path, 0);
        std::uint32_t delayMs = 0;
        ok = ok && operation.CanExecute(delayMs) && operation.Execute(delayMs);
        if (i % kWordKinds != kSearchedKind) {
            std::filesystem::remove(path);
        }
        if (i % 10000 == 9999) {
            index.Commit();
        }
    }
    index.Commit();
    Crawlers::SetFileIndexingFilter(nullptr);
    return ok;
}

// One start of the program, measured.
struct TRun {
    double toName = 0;
    double toCall = 0;
    double toSearch = 0;
    TProcessTimes times;
    double peakKb = 0;
    double idleKb = 0;
    // The idle memory with the shared pages divided among their sharers, and the process's
    // own written pages (heap, stacks, relocated data).
    double idlePssKb = 0;
    double privateDirtyKb = 0;
    bool found = false;
};

// The program's environment: this process's, with the folders of one configuration.
std::vector<std::string> ProgramEnvironment(const std::string& root) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            text.rfind("XDG_DATA_HOME=", 0) != 0) {
            variables.push_back(text);
        }
    }
    variables.push_back("HOME=" + root + "/home");
    variables.push_back("XDG_CONFIG_HOME=" + root + "/config");
    variables.push_back("XDG_DATA_HOME=" + root + "/data");
    return variables;
}

bool StartOnce(const std::string& program, const std::string& root, TRun& run) {
    std::vector<std::string> variables = ProgramEnvironment(root);
    std::vector<char*> env;
    for (std::string& variable : variables) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), std::strerror(spawned));
        return false;
    }
    while (!NameOwned()) {
        ::usleep(2000);
    }
    run.toName = Ms(start, Clock::now());
    while (bus::CallMethod(kName, kPath, kIface, "GetStatus", {}, 60000).Failed()) {
        ::usleep(2000);
    }
    run.toCall = Ms(start, Clock::now());
    run.times = ProcessTimes(pid);
    bus::CallMethod(kName, kPath, kIface, "ExecuteSearch",
                    {kFilesCategory, std::string(kSearchWord)}, 60000);
    const bus::TReply xml = bus::CallMethod(kName, kPath, kIface, "RetrieveXMLResults",
                                            {kFilesCategory, std::int32_t{10}}, 60000);
    run.toSearch = Ms(start, Clock::now());
    run.found = !xml.Failed() && !xml.values.empty() &&
                std::get<std::string>(xml.values[0]).find("<Item>") != std::string::npos;
    // Idle: the queue has nothing to do; the memory settles.
    for (int i = 0; i < 200; ++i) {
        const bus::TReply status = bus::CallMethod(kName, kPath, kIface, "GetStatus", {}, 5000);
        if (!status.Failed() && std::get<std::int32_t>(status.values.at(0)) == 0) {
            break;
        }
        ::usleep(10000);
    }
    ::usleep(500000);
    run.peakKb = static_cast<double>(ProcKb(pid, "status", "VmHWM:"));
    run.idleKb = static_cast<double>(ProcKb(pid, "status", "VmRSS:"));
    run.idlePssKb = static_cast<double>(ProcKb(pid, "smaps_rollup", "Pss:"));
    run.privateDirtyKb = static_cast<double>(ProcKb(pid, "smaps_rollup", "Private_Dirty:"));
    bus::CallMethod(kName, kPath, kIface, "Quit", {}, 10000);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return true;
}

template <typename Field>
double MedianOf(const std::vector<TRun>& runs, Field field) {
    std::vector<double> values;
    for (const TRun& run : runs) {
        values.push_back(field(run));
    }
    return Median(values);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> positional;
    std::string peer;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peer") == 0 && i + 1 < argc) {
            peer = std::filesystem::absolute(argv[++i]).string();
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: %s <program> [documents] [runs] [--peer <program>]\n",
                     argv[0]);
        return 2;
    }
    if (!bus::SessionBusConfigured()) {
        std::fprintf(stderr, "run under dbus-run-session\n");
        return 2;
    }
    const std::string program = std::filesystem::absolute(positional[0]).string();
    const int documents = positional.size() > 1 ? std::atoi(positional[1]) : 100000;
    const int runs = positional.size() > 2 ? std::max(1, std::atoi(positional[2])) : 5;
    if (documents < kWordKinds) {
        std::fprintf(stderr, "at least %d documents\n", kWordKinds);
        return 2;
    }
    std::string root = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    // Configurations side by side: the full index, an empty one, and the peer's empty one (of
    // its own: a build of another number would take the upgrade steps at each start over the
    // settings the other wrote).
    const std::string full = root + "/full";
    const std::string empty = root + "/empty";
    const std::string peerEmpty = root + "/peer";
    for (const std::string& folder : {full, empty, peerEmpty}) {
        std::filesystem::create_directories(folder + "/home");
    }
    ::setenv("HOME", (full + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (full + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (full + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    IndexEngine::LexiconLibrary::SetFolder(std::filesystem::path(program).parent_path().string() +
                                           "/");

    // The empty configuration's index lies where the full one's does, below its own root.
    const std::string indexFolder = App::GetIndexFolder();
    if (indexFolder.rfind(full + "/", 0) != 0) {
        std::fprintf(stderr, "the index folder %s is not below %s\n", indexFolder.c_str(),
                     full.c_str());
        return 1;
    }
    for (const std::string& emptyRoot : {empty, peerEmpty}) {
        const std::string emptyFolder = emptyRoot + indexFolder.substr(full.size());
        std::filesystem::create_directories(emptyFolder);
        IndexEngine::TDesktopIndex index(emptyFolder, App::CreateIndexFieldSchema(), 0);
        index.Commit();
    }
    // The text reader of the tree's files, as the program registers it (the conversion library
    // lies in "Vrel/" beside this program, as beside the program it starts).
    Readers::RegisterDocumentExtractors();
    const auto buildStart = Clock::now();
    bool built = false;
    {
        IndexEngine::TDesktopIndex& index = App::GetDesktopIndex();
        built = BuildIndex(index, root + "/tree/", documents);
        std::printf("index of %d documents (%d files on disk) built in %.1f s\n",
                    index.GetDocumentCount(), documents / kWordKinds,
                    Ms(buildStart, Clock::now()) / 1000);
        std::vector<std::int32_t> ids;
        const std::string query =
            std::string(kSearchWord) + " AND @Topic=" + std::to_string(IndexEngine::otFiles);
        index.Search(platform::Utf8ToUtf16(query), &ids);
        std::printf("the index finds %zu documents for %s\n", ids.size(), query.c_str());
        built = built && !ids.empty();
        App::FreeDesktopIndex();
    }
    if (!built) {
        std::fprintf(stderr,
                     "a file of the tree could not be written or indexed, or the index "
                     "does not find it (the scratch folder %s is kept)\n",
                     root.c_str());
        return 1;
    }

    std::vector<TRun> fullRuns;
    std::vector<TRun> emptyRuns;
    std::vector<TRun> peerRuns;
    for (int i = 0; i < runs; ++i) {
        TRun withIndex;
        TRun withoutIndex;
        TRun peerWithoutIndex;
        if (!StartOnce(program, full, withIndex) || !StartOnce(program, empty, withoutIndex) ||
            (!peer.empty() && !StartOnce(peer, peerEmpty, peerWithoutIndex))) {
            std::fprintf(stderr, "the program could not be started\n");
            return 1;
        }
        fullRuns.push_back(withIndex);
        emptyRuns.push_back(withoutIndex);
        peerRuns.push_back(peerWithoutIndex);
    }
    const bool found =
        std::all_of(fullRuns.begin(), fullRuns.end(), [](const TRun& run) { return run.found; });

    struct TRow {
        const char* label;
        const char* unit;
        double (*value)(const TRun&);
    };
    const TRow rows[] = {
        {"name owned on the bus", "ms", [](const TRun& r) { return r.toName; }},
        {"window up, first call answered", "ms", [](const TRun& r) { return r.toCall; }},
        {"  processor time, user", "ms", [](const TRun& r) { return r.times.userMs; }},
        {"  processor time, system", "ms", [](const TRun& r) { return r.times.systemMs; }},
        {"  minor page faults", "", [](const TRun& r) { return r.times.minorFaults; }},
        {"  major page faults", "", [](const TRun& r) { return r.times.majorFaults; }},
        {"first search's XML report", "ms", [](const TRun& r) { return r.toSearch; }},
        {"peak memory (VmHWM)", "MB", [](const TRun& r) { return r.peakKb / 1024; }},
        {"idle memory (VmRSS)", "MB", [](const TRun& r) { return r.idleKb / 1024; }},
        {"  proportional share (Pss)", "MB", [](const TRun& r) { return r.idlePssKb / 1024; }},
        {"  own written pages", "MB", [](const TRun& r) { return r.privateDirtyKb / 1024; }},
    };
    std::printf(
        "each run a fresh process of the program; the index files in the page cache (written "
        "by this benchmark just before)\n");
    std::printf("median of %d runs      %12s %12s %8s\n", runs,
                (std::to_string(documents) + " docs").c_str(), "empty", "ratio");
    for (const TRow& row : rows) {
        const double a = MedianOf(fullRuns, row.value);
        const double b = MedianOf(emptyRuns, row.value);
        std::printf("  %-32s %9.1f %-2s %9.1f %-2s %8.2f\n", row.label, a, row.unit, b, row.unit,
                    b > 0 ? a / b : 0.0);
    }
    // The first answered call has a bound in every run, not only in the median.
    const auto slowestCall = [](const std::vector<TRun>& measured) {
        double slowest = 0;
        for (const TRun& run : measured) {
            slowest = std::max(slowest, run.toCall);
        }
        return slowest;
    };
    std::printf("  %-32s %9.1f ms %9.1f ms\n", "first call, slowest run", slowestCall(fullRuns),
                slowestCall(emptyRuns));
    if (!peer.empty()) {
        std::printf("empty index, median of %d runs %12s %12s %8s   (peer: %s)\n", runs, "ours",
                    "peer", "ratio", peer.c_str());
        for (const TRow& row : rows) {
            const double a = MedianOf(emptyRuns, row.value);
            const double b = MedianOf(peerRuns, row.value);
            std::printf("  %-32s %9.1f %-2s %9.1f %-2s %8.2f\n", row.label, a, row.unit, b,
                        row.unit, b > 0 ? a / b : 0.0);
        }
        std::printf("  %-32s %9.1f ms %9.1f ms\n", "first call, slowest run",
                    slowestCall(emptyRuns), slowestCall(peerRuns));
    }
    if (!found) {
        std::fprintf(stderr,
                     "the search for \"%s\" found nothing (the scratch folder %s is kept)\n",
                     kSearchWord, root.c_str());
        return 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
