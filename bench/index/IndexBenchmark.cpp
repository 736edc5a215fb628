// Indexing and query benchmark of our index against Xapian and SQLite FTS5 on one corpus: each
// engine runs in a child process of its own (so that its peak memory is its own) and reports its
// indexing rate, index size, peak memory, query latencies and hit counts; the parent prints them.
// Usage: bench_index [--words FILE] [--dir FOLDER] [--queries K] [--repeat R] [--together]
//                    [N ...]  (--together: the engines index and query at the same time)
//        bench_index [--only C] [--existing] --child ours|xapian|fts5 N FOLDER OUTPUT  (one
//        engine, for profiling or for engines run side by side; --only times the queries of
//        class number C alone; --existing queries the index of N documents that FOLDER holds)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCorpus.h"
#include "BenchEngine.h"
#include "SyncCounter.h"

namespace IndexBench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kCommitEvery = 1000;
constexpr int kReopenRepeat = 15;
const char* const kEngines[] = {"ours", "xapian", "fts5"};
const char* const kEngineTitles[] = {"ours", "Xapian", "FTS5"};
constexpr int kEngineCount = 3;

struct Options {
    std::string words = "/usr/share/dict/words";
    std::string folder;
    int queriesPerClass = 100;
    int repeat = 5;
    int onlyClass = -1;     // every class
    bool existing = false;  // the child opens the index that its folder holds, adding nothing
    bool together = false;  // the engines run at the same time
    std::vector<std::int32_t> sizes;
};

std::unique_ptr<BenchEngine> CreateEngine(const std::string& name, const std::string& folder) {
    if (name == "ours") {
        return CreateDesktopIndexEngine(folder);
    }
    if (name == "xapian") {
        return CreateXapianEngine(folder);
    }
    if (name == "fts5") {
        return CreateFts5Engine(folder);
    }
    throw std::runtime_error("unknown engine " + name);
}

// The peak resident set of this process so far, in kilobytes.
std::int64_t PeakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atoll(line.c_str() + 6);
        }
    }
    return -1;
}

std::uint64_t FolderBytes(const std::string& folder) {
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// FNV-1a over the documents in ascending order: equal digests, equal results.
std::uint64_t Digest(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::int64_t id : ids) {
        for (int b = 0; b < 8; ++b) {
            hash = (hash ^ static_cast<std::uint8_t>(static_cast<std::uint64_t>(id) >> (8 * b))) *
                   0x100000001b3ull;
        }
    }
    return hash;
}

// One engine: index N documents, reopen, run the queries; the figures go to output as
// "key value" lines.
int RunChild(const std::string& engineName, std::int32_t count, const std::string& folder,
             const std::string& output, const Options& options) {
    Corpus corpus(options.words);
    auto engine = CreateEngine(engineName, folder);
    std::uint64_t corpusBytes = 0;
    Clock::duration indexing{};
    std::int32_t commits = 0;
    const SyncFigures syncsBefore = SyncsSoFar();
    for (std::int32_t i = 0; i < count && !options.existing; ++i) {
        BenchDocument doc = corpus.Document(i);
        corpusBytes += doc.text.size() + doc.name.size();
        const auto start = Clock::now();
        engine->Add(doc);
        if ((i + 1) % kCommitEvery == 0 || i + 1 == count) {
            engine->Commit();
            ++commits;
        }
        indexing += Clock::now() - start;
    }
    const SyncFigures syncsAfter = SyncsSoFar();
    const auto reopenStart = Clock::now();
    engine->Reopen();
    const double reopen = Seconds(Clock::now() - reopenStart);
    // A single close and open of a few milliseconds is at the mercy of the machine's load: the
    // median of several, the writer closed already, is the figure to compare.
    std::vector<double> reopens;
    for (int r = 0; r < kReopenRepeat; ++r) {
        const auto start = Clock::now();
        engine->Reopen();
        reopens.push_back(Seconds(Clock::now() - start));
    }
    const std::int64_t indexPeak = PeakResidentKB();
    const std::uint64_t indexBytes = FolderBytes(folder);

    std::ofstream out(output);
    const std::vector<BenchQuery> queries = corpus.Queries(count, options.queriesPerClass);
    std::vector<std::int64_t> ids;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        if (options.onlyClass >= 0 &&
            static_cast<int>(queries[q].queryClass) != options.onlyClass) {
            continue;
        }
        out << "hits " << q << " " << engine->Run(queries[q], ids) << "\n";
        out << "digest " << q << " " << Digest(ids) << "\n";
        out << "query " << q << " " << engine->Describe(queries[q]) << "\n";
    }
    std::vector<std::vector<double>> latencies(kQueryClassCount);
    for (int r = 0; r < options.repeat; ++r) {
        for (const BenchQuery& query : queries) {
            if (options.onlyClass >= 0 && static_cast<int>(query.queryClass) != options.onlyClass) {
                continue;
            }
            const auto start = Clock::now();
            engine->Run(query, ids);
            latencies[static_cast<int>(query.queryClass)].push_back(Seconds(Clock::now() - start) *
                                                                    1e6);
        }
    }
    engine->Close();
    out << "corpus_bytes " << corpusBytes << "\n";
    out << "docs_per_second "
        << (options.existing ? 0.0 : static_cast<double>(count) / Seconds(indexing)) << "\n";
    out << "syncs_per_commit "
        << (commits == 0 ? 0.0
                         : static_cast<double>(syncsAfter.calls - syncsBefore.calls) / commits)
        << "\n";
    out << "sync_seconds " << syncsAfter.seconds - syncsBefore.seconds << "\n";
    out << "reopen_seconds " << reopen << "\n";
    out << "reopen_median_seconds " << Percentile(reopens, 0.5) << "\n";
    out << "index_bytes " << indexBytes << "\n";
    out << "peak_index_kb " << indexPeak << "\n";
    out << "peak_kb " << PeakResidentKB() << "\n";
    for (int c = 0; c < kQueryClassCount; ++c) {
        out << "latency " << c << " " << Percentile(latencies[c], 0.5) << " "
            << Percentile(latencies[c], 0.99) << "\n";
    }
    return out ? 0 : 1;
}

struct EngineFigures {
    std::map<std::string, double> values;
    std::vector<std::int64_t> hits;
    std::vector<std::uint64_t> digests;
    std::vector<std::string> texts;
    double median[kQueryClassCount] = {};
    double p99[kQueryClassCount] = {};
};

EngineFigures ReadFigures(const std::string& path) {
    EngineFigures figures;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "hits" || key == "query" || key == "digest") {
            std::size_t q = 0;
            words >> q;
            if (figures.hits.size() <= q) {
                figures.hits.resize(q + 1, -1);
                figures.digests.resize(q + 1, 0);
                figures.texts.resize(q + 1);
            }
            if (key == "hits") {
                words >> figures.hits[q];
            } else if (key == "digest") {
                words >> figures.digests[q];
            } else {
                std::getline(words >> std::ws, figures.texts[q]);
            }
        } else if (key == "latency") {
            int c = 0;
            words >> c;
            if (c >= 0 && c < kQueryClassCount) {
                words >> figures.median[c] >> figures.p99[c];
            }
        } else {
            words >> figures.values[key];
        }
    }
    return figures;
}

// The child process of one engine, started; -1 when it could not be.
pid_t StartEngineProcess(const std::string& self, const std::string& engine, std::int32_t count,
                         const std::string& folder, const std::string& output,
                         const Options& options) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const std::string n = std::to_string(count);
        const std::string perClass = std::to_string(options.queriesPerClass);
        const std::string repeat = std::to_string(options.repeat);
        execl(self.c_str(), self.c_str(), "--words", options.words.c_str(), "--queries",
              perClass.c_str(), "--repeat", repeat.c_str(), "--child", engine.c_str(), n.c_str(),
              folder.c_str(), output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

bool WaitForEngineProcess(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrintRow(const char* title, const double values[kEngineCount], const char* format,
              bool higherIsBetter) {
    std::printf("  %-26s", title);
    for (int e = 0; e < kEngineCount; ++e) {
        std::printf(format, values[e]);
    }
    for (int e = 1; e < kEngineCount; ++e) {
        const double ratio = values[e] != 0 ? values[0] / values[e] : 0;
        std::printf("  %9.2f%s", ratio, (higherIsBetter ? ratio >= 1 : ratio <= 1) ? " " : "!");
    }
    std::printf("\n");
}

void Report(std::int32_t count, const EngineFigures figures[kEngineCount]) {
    const double corpusMB = figures[0].values.at("corpus_bytes") / 1e6;
    std::printf("\nN = %d documents (%.1f MB of text), committed every %d\n", count, corpusMB,
                kCommitEvery);
    std::printf("  %-26s%12s%12s%12s  %10s  %10s\n", "", "ours", "Xapian", "FTS5", "ours/Xap",
                "ours/FTS5");
    double row[kEngineCount];
    const auto fill = [&](const char* key, double scale) {
        for (int e = 0; e < kEngineCount; ++e) {
            row[e] = figures[e].values.at(key) * scale;
        }
    };
    fill("docs_per_second", 1);
    PrintRow("documents per second", row, "%12.0f", true);
    fill("syncs_per_commit", 1);
    PrintRow("  syncs per commit", row, "%12.1f", false);
    fill("sync_seconds", 1);
    PrintRow("  seconds in syncs", row, "%12.2f", false);
    for (int e = 0; e < kEngineCount; ++e) {
        row[e] = figures[e].values.at("index_bytes") / figures[e].values.at("corpus_bytes");
    }
    PrintRow("index bytes / corpus byte", row, "%12.3f", false);
    fill("peak_index_kb", 1.0 / 1024);
    PrintRow("peak memory indexing (MB)", row, "%12.1f", false);
    fill("peak_kb", 1.0 / 1024);
    PrintRow("peak memory overall (MB)", row, "%12.1f", false);
    fill("reopen_seconds", 1000);
    PrintRow("close and reopen (ms)", row, "%12.1f", false);
    fill("reopen_median_seconds", 1000);
    PrintRow("reopen, median of 15 (ms)", row, "%12.2f", false);
    for (int c = 0; c < kQueryClassCount; ++c) {
        const std::string name = QueryClassName(static_cast<QueryClass>(c));
        for (int e = 0; e < kEngineCount; ++e) {
            row[e] = figures[e].median[c];
        }
        PrintRow((name + " median (us)").c_str(), row, "%12.1f", false);
        for (int e = 0; e < kEngineCount; ++e) {
            row[e] = figures[e].p99[c];
        }
        PrintRow((name + " p99 (us)").c_str(), row, "%12.1f", false);
    }
    std::printf("  (ratios: ours divided by the other; '!' marks where ours is behind)\n");

    // Hit counts: every query should find as many documents in each engine.
    const std::size_t queries = figures[0].hits.size();
    std::vector<int> differing(kQueryClassCount, 0);
    // Results: the very documents, compared with each other engine by digest.
    std::vector<std::array<int, kEngineCount>> sameDocuments(kQueryClassCount);
    std::vector<std::array<std::int64_t, kEngineCount>> totals(kQueryClassCount);
    const int perClass = static_cast<int>(queries) / kQueryClassCount;
    for (std::size_t q = 0; q < queries; ++q) {
        const int c = perClass > 0 ? static_cast<int>(q) / perClass : 0;
        bool same = true;
        for (int e = 0; e < kEngineCount; ++e) {
            const std::int64_t hits = q < figures[e].hits.size() ? figures[e].hits[q] : -1;
            totals[c][e] += hits;
            same = same && hits == figures[0].hits[q];
            if (q < figures[e].digests.size() && figures[e].digests[q] == figures[0].digests[q]) {
                ++sameDocuments[c][e];
            }
        }
        bool sameDigests = true;
        for (int e = 1; e < kEngineCount; ++e) {
            sameDigests = sameDigests && q < figures[e].digests.size() &&
                          figures[e].digests[q] == figures[0].digests[q];
        }
        if (same && !sameDigests) {
            std::printf("  warning: same hit counts, other documents for %s (%lld hits)\n",
                        figures[0].texts[q].c_str(), static_cast<long long>(figures[0].hits[q]));
        }
        if (!same) {
            ++differing[c];
            std::printf("  warning: hits differ for %s: ours %lld, Xapian %lld (%s), FTS5 %lld\n",
                        figures[0].texts[q].c_str(), static_cast<long long>(figures[0].hits[q]),
                        static_cast<long long>(figures[1].hits[q]), figures[1].texts[q].c_str(),
                        static_cast<long long>(figures[2].hits[q]));
        }
    }
    std::printf("  %-26s%12s%12s%12s  %10s  %18s\n", "hits summed per class", "ours", "Xapian",
                "FTS5", "differing", "same docs Xap/FTS5");
    for (int c = 0; c < kQueryClassCount; ++c) {
        std::printf("  %-26s%12lld%12lld%12lld  %6d/%d  %10d/%d %d/%d\n",
                    QueryClassName(static_cast<QueryClass>(c)),
                    static_cast<long long>(totals[c][0]), static_cast<long long>(totals[c][1]),
                    static_cast<long long>(totals[c][2]), differing[c], perClass,
                    sameDocuments[c][1], perClass, sameDocuments[c][2], perClass);
    }
}

int RunParent(const Options& options) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string folder = options.folder;
    bool own = false;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "bench-index-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
        own = true;
    }
    std::printf(
        "Index benchmark: word list %s, %d queries per class, each timed %d times, "
        "engines %s; each engine a fresh process that queries the index it has just written "
        "(page cache warm), the figures medians and 99th percentiles of all the timings\n",
        options.words.c_str(), options.queriesPerClass, options.repeat,
        options.together ? "at the same time" : "one after the other");
    int result = 0;
    for (std::int32_t count : options.sizes) {
        EngineFigures figures[kEngineCount];
        bool ok = true;
        pid_t children[kEngineCount];
        // One after the other, or all at once so that a loaded machine slows every engine alike.
        for (int first = 0; first < kEngineCount && ok;) {
            const int end = options.together ? kEngineCount : first + 1;
            for (int e = first; e < end; ++e) {
                std::printf("  %s: indexing %d documents...\n", kEngineTitles[e], count);
                children[e] =
                    StartEngineProcess(self, kEngines[e], count, folder + "/" + kEngines[e],
                                       folder + "/" + kEngines[e] + ".txt", options);
            }
            for (int e = first; e < end; ++e) {
                if (WaitForEngineProcess(children[e])) {
                    figures[e] = ReadFigures(folder + "/" + kEngines[e] + ".txt");
                    fs::remove_all(folder + "/" + kEngines[e]);
                } else {
                    std::printf("  %s failed\n", kEngineTitles[e]);
                    ok = false;
                }
            }
            first = end;
        }
        if (!ok) {
            result = 1;
            continue;
        }
        Report(count, figures);
    }
    if (own) {
        fs::remove_all(folder);
    }
    return result;
}

}  // namespace

}  // namespace IndexBench

namespace {

// A whole decimal number above 0 that fits 32 bits, or 0.
std::int32_t PositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    const long long value = std::atoll(text.c_str());
    return value > 0 && value <= 0x7FFFFFFF ? static_cast<std::int32_t>(value) : 0;
}

int Usage(const char* program, bool asked) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: %s [--words FILE] [--dir FOLDER] [--queries K] [--repeat R] "
                 "[--together] [N ...]\n"
                 "       %s [--only C] [--existing] --child ours|xapian|fts5 N FOLDER OUTPUT\n"
                 "  N: documents per run (10000 and 100000 unless given)\n",
                 program, program);
    return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace IndexBench;
    Options options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "--help" || arg == "-h") {
                return Usage(argv[0], true);
            }
            if (arg == "--existing") {
                options.existing = true;
                continue;
            }
            if (arg == "--together") {
                options.together = true;
                continue;
            }
            if (arg == "--only" && hasValue && std::strcmp(argv[i + 1], "0") == 0) {
                options.onlyClass = 0;
                ++i;
                continue;
            }
            if (arg == "--only" && (!hasValue || PositiveNumber(argv[i + 1]) == 0 ||
                                    PositiveNumber(argv[i + 1]) >= kQueryClassCount)) {
                return Usage(argv[0], false);
            }
            if (arg == "--only") {
                options.onlyClass = PositiveNumber(argv[++i]);
                continue;
            }
            if ((arg == "--queries" || arg == "--repeat") &&
                (!hasValue || PositiveNumber(argv[i + 1]) == 0)) {
                return Usage(argv[0], false);
            }
            if (arg == "--words" && i + 1 < argc) {
                options.words = argv[++i];
            } else if (arg == "--dir" && i + 1 < argc) {
                options.folder = argv[++i];
            } else if (arg == "--queries" && i + 1 < argc) {
                options.queriesPerClass = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--repeat" && i + 1 < argc) {
                options.repeat = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--child" && i + 5 == argc) {
                const std::string engine = argv[i + 1];
                if ((engine != "ours" && engine != "xapian" && engine != "fts5") ||
                    PositiveNumber(argv[i + 2]) == 0) {
                    return Usage(argv[0], false);
                }
                return RunChild(engine, PositiveNumber(argv[i + 2]), argv[i + 3], argv[i + 4],
                                options);
            } else if (PositiveNumber(arg) > 0) {
                options.sizes.push_back(PositiveNumber(arg));
            } else {
                return Usage(argv[0], false);
            }
        }
        if (options.sizes.empty()) {
            options.sizes = {10000, 100000};
        }
        return RunParent(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_index: %s\n", e.what());
        return 1;
    }
}
