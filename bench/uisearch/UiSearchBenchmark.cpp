// The files tab over a real index of N documents (default 100,000, added directly through the
// index; with --index FOLDER the index is built there once and opened again by later runs, so
// that two builds of the program can be measured over one index): the time from a search that the
// typing delay starts to the first painted screen (query, ids to items, list and groups, layout,
// paint off screen), with new items (cold) and with items from the tab's cache (warm), as ratios to
// the aim of 50 ms. Beside the wall time, the thread's CPU time (kernel time of its reads
// included), which a loaded machine disturbs less. Then the pictures tab beside the files tab over
// one index of P pictures and P files (default 10,000 each): the first screen of the thumbnail
// layout, its thumbnails still the placeholder (they are made afterwards, one at a time, in the
// background), against the files tab's for the same words. The words: "scarce" in one document of
// 100,000, "uncommon" in one of 1,000, "rare" in one of 10,000, "medium" in one of 100 and "common"
// in one of 10 (at 1,000,000 documents: 10, 1,000, 100, 10,000 and 100,000 hits). Round 1 of
// each word is also given on its own: in one process it follows the other words' searches; with
// --fresh every word runs in a process of its own over the kept index, so that its round 1 is the
// first search after the index opens (the index files in the page cache, or with --evict
// dropped from it before each process). Usage:
// bench_ui_search [--documents N] [--pictures P] [--rounds R] [--index FOLDER]
//                       [--only WORD] [--fresh [--evict]]
//        (R rounds of each query, median; 5; --only: that word's query alone, for profiling)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "appconfig/AppConfig.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "platform/RegistryStore.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/pictures/PicturesSearchFrame.h"
#include "uisearchtest/FakeSearchEnvironment.h"
#include "uisearchtest/FileIndexFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kAimMs = 50.0;

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_ui_search [--documents N] [--pictures P] [--rounds R] [--index "
                 "FOLDER] [--only WORD]\n");
    return 2;
}

struct TTimes {
    double first = 0;  // round 1's cold search
    double firstCpu = 0;
    double cold = 0;
    double warm = 0;
    double coldCpu = 0;
    double warmCpu = 0;
    std::size_t hits = 0;
    // FNV-1a over the first screen's rows in list order (group identifiers, and each result's
    // document id with its sort keys), so that two builds can be seen to list the same rows.
    std::uint64_t rows = 0;
};

std::uint64_t RowsDigest(toolkit::TCustomViewGroupedObjectList& list) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&](const std::string& text) {
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        hash = (hash ^ 0xFFu) * 1099511628211ull;
    };
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        vcl::TObject* row = list.GetItem(i);
        if (list.IsGroup(i)) {
            add("[" + static_cast<search::TViewGroupItem*>(row)->GetGroupIdentifier() + "]");
        } else {
            const auto* item = static_cast<search::TViewItem*>(row);
            add(std::to_string(item->DocumentId()) + " " + item->GetSortedFieldText() + " " +
                std::to_string(item->GetSortedFieldInt()) + " " +
                std::to_string(item->GetSortedFieldInt2()));
        }
    }
    return hash;
}

// A search of the word and the first painted screen, with new items (cold) and again with the
// items the tab keeps (warm), medians of the rounds.
template <typename Frame>
TTimes MeasureFirstScreen(Frame& frame, const char* word, long rounds) {
    std::vector<double> cold;
    std::vector<double> warm;
    std::vector<double> coldCpu;
    std::vector<double> warmCpu;
    TTimes times;
    gui::TBitmap picture;
    for (long round = 0; round < rounds; ++round) {
        frame.ClearResults(false);
        frame.QuerySearchListFrm().SetText(word);
        double cpu = ThreadCpuMs();
        auto start = Clock::now();
        frame.RunQuery(false, false, true);
        frame.ResultFrm().CustomView().PaintTo(picture);
        cold.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        coldCpu.push_back(ThreadCpuMs() - cpu);
        // Counted without putting the pending results in order, which the first screen has not
        // done yet.
        times.rows = RowsDigest(frame.ResultFrm().List());
        times.hits = frame.PendingCount();
        for ([[maybe_unused]] vcl::TObject* shown :
             frame.ResultFrm().List().GetIterator(toolkit::TGroupedIteratorKind::ikItems)) {
            ++times.hits;
        }
        cpu = ThreadCpuMs();
        start = Clock::now();
        frame.RunQuery(false, false, true);
        frame.ResultFrm().CustomView().PaintTo(picture);
        warm.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        warmCpu.push_back(ThreadCpuMs() - cpu);
    }
    times.first = cold.front();
    times.firstCpu = coldCpu.front();
    times.cold = Median(cold);
    times.warm = Median(warm);
    times.coldCpu = Median(coldCpu);
    times.warmCpu = Median(warmCpu);
    return times;
}

// Drops every file of the folder from the page cache (written back first), so that the next
// process reads the index from the disk; false where a file could not be dropped.
bool EvictFromPageCache(const std::string& folder) {
    bool ok = true;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            continue;
        }
        ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && ok;
        ::close(fd);
    }
    return ok && !error;
}

void PrintRow(const char* word, const TTimes& t) {
    std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %016llx |\n", word,
                t.hits, t.first, t.cold, t.warm, kAimMs / t.cold, kAimMs / t.warm, t.coldCpu,
                t.warmCpu, static_cast<unsigned long long>(t.rows));
}

// The pictures tab beside the files tab over one index of as many pictures as files.
void ComparePicturesWithFiles(const std::string& root, long pictures, long rounds) {
    search::testing::FileIndexFixture fixture;
    fixture.Open(root);
    for (long i = 0; i < pictures; ++i) {
        std::string words = "holiday";
        if (i % 10 == 0) {
            words += " common";
        }
        if (i % 1000 == 0) {
            words += " rare";
        }
        char name[96];
        std::snprintf(name, sizeof name, "pictures/album%03ld/photo-%06ld.jpg", i % 100, i);
        fixture.Add({name, words, 50000 + i, 40000.0 + static_cast<double>(i % 3000), 1}, false);
        std::snprintf(name, sizeof name, "documents/part%03ld/note-%06ld.txt", i % 100, i);
        fixture.Add({name, words, 1000 + i, 40000.0 + static_cast<double>(i % 3000), 3}, false);
        if (i % 5000 == 4999) {
            fixture.index->Commit();
        }
    }
    fixture.index->Commit();
    search::testing::TFakeClockEnvironment environment;
    environment.index = fixture.index.get();
    search::files::RegisterFilesViewItem();
    search::pictures::RegisterPicturesViewItem();
    search::files::TFilesSearchFrm files(nullptr, environment);
    search::pictures::TPicturesSearchFrm picturesTab(nullptr, environment);
    for (search::TBaseResultSearchFrm* frame :
         {static_cast<search::TBaseResultSearchFrm*>(&files),
          static_cast<search::TBaseResultSearchFrm*>(&picturesTab)}) {
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->ResultFrm().CustomView().SetBounds(0, 0, 800, 600);
    }
    std::printf(
        "\npictures tab (thumbnail rows, placeholder thumbnails) beside the files tab, %ld "
        "pictures and %ld "
        "files in one index, first screen 800 x 600\n",
        pictures, pictures);
    std::printf(
        "| query | hits | pictures cold ms | files cold ms | pictures / files | pictures warm ms | "
        "files warm ms "
        "| aim 50 ms / pictures cold | pictures cold CPU ms | files cold CPU ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const char* word : {"rare", "common", "holiday"}) {
        const TTimes p = MeasureFirstScreen(picturesTab, word, rounds);
        const TTimes f = MeasureFirstScreen(files, word, rounds);
        std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", word,
                    p.hits, p.cold, f.cold, f.cold > 0 ? p.cold / f.cold : 0, p.warm, f.warm,
                    kAimMs / p.cold, p.coldCpu, f.coldCpu);
    }
    picturesTab.FinalizeFrame();
    files.FinalizeFrame();
}

}  // namespace

int main(int argc, char** argv) {
    long documents = 100000;
    long rounds = 5;
    long pictures = 10000;
    std::string kept;
    std::string only;
    bool fresh = false;
    bool evict = false;
    bool rowOnly = false;  // a --fresh child: its word's row alone
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--documents") == 0 && i + 1 < argc) {
            documents = std::strtol(argv[++i], nullptr, 10);
            if (documents <= 0) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            pictures = std::strtol(argv[++i], nullptr, 10);
            if (pictures <= 0) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::strtol(argv[++i], nullptr, 10);
            if (rounds <= 0) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--index") == 0 && i + 1 < argc) {
            kept = argv[++i];
        } else if (std::strcmp(argv[i], "--fresh") == 0) {
            fresh = true;
        } else if (std::strcmp(argv[i], "--evict") == 0) {
            evict = true;
        } else if (std::strcmp(argv[i], "--row") == 0) {
            rowOnly = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "usage: bench_ui_search [--documents N] [--pictures P] [--rounds R] [--index "
                "FOLDER] [--only WORD] [--fresh [--evict]]\n");
            return 0;
        } else {
            return Usage();
        }
    }
    if ((fresh || evict) && kept.empty()) {
        std::fprintf(stderr, "--fresh and --evict need --index FOLDER\n");
        return 2;
    }
    if (!gui::EnsureHeadlessApplication()) {
        std::fprintf(stderr, "the DejaVu fonts are missing\n");
        return 1;
    }
    std::string root = (std::filesystem::temp_directory_path() / "bench-ui-search-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    platform::registry::SetStoreFolder(root + "/registry");
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    App::FreeAppConfig();

    search::testing::FileIndexFixture fixture;
    std::string indexRoot = root;
    if (!kept.empty()) {
        std::error_code made;
        std::filesystem::create_directories(kept, made);
        indexRoot = std::filesystem::absolute(kept).string();
    }
    const auto openStart = Clock::now();
    fixture.Open(indexRoot);
    const double openMs =
        std::chrono::duration<double, std::milli>(Clock::now() - openStart).count();
    const long present = fixture.index->GetDocumentCount();
    if (present != 0 && present != documents) {
        std::fprintf(stderr, "the index in %s holds %ld documents, not %ld\n", kept.c_str(),
                     present, documents);
        return 1;
    }
    const auto indexStart = Clock::now();
    for (long i = present; i < documents; ++i) {
        std::string content = "bench document";
        if (i % 10 == 0) {
            content += " common";
        }
        if (i % 100 == 0) {
            content += " medium";
        }
        if (i % 1000 == 0) {
            content += " uncommon";
        }
        if (i % 10000 == 0) {
            content += " rare";
        }
        if (i % 100000 == 0) {
            content += " scarce";
        }
        char name[96];
        std::snprintf(name, sizeof name, "bench/part%03ld/file-%07ld.txt", i % 100, i);
        fixture.Add({name, content, 1000 + i, 40000.0 + static_cast<double>(i % 3000)}, false);
        if (i % 10000 == 9999) {
            fixture.index->Commit();
        }
    }
    fixture.index->Commit();
    const double indexSeconds = std::chrono::duration<double>(Clock::now() - indexStart).count();
    const char* const words[] = {"scarce", "uncommon", "rare", "medium", "common"};
    if (fresh) {
        // Each word in a process of its own, started after this one let the index go.
        fixture.index.reset();
        std::printf(
            "files tab, %ld documents%s, first screen 800 x 600, RelWithDebInfo; each word in a "
            "fresh process, the index files %s\n",
            documents, present != 0 ? " (opened as it was)" : "",
            evict ? "dropped from the page cache before it starts" : "in the page cache");
        std::printf(
            "| query | hits | round 1 ms (first search after opening) | cold ms (median of %ld) | "
            "warm ms | aim 50 ms / cold | aim / warm | cold CPU ms | warm CPU ms | first screen "
            "rows | index opened in ms |\n",
            rounds);
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
        std::fflush(stdout);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        int result = 0;
        for (const char* word : words) {
            if (!only.empty() && only != word) {
                continue;
            }
            if (evict && !EvictFromPageCache(indexRoot)) {
                std::fprintf(stderr, "the index files could not be dropped from the page cache\n");
                result = 1;
            }
            const std::string n = std::to_string(documents);
            const std::string r = std::to_string(rounds);
            const pid_t child = ::fork();
            if (child == 0) {
                ::execl(self.c_str(), self.c_str(), "--documents", n.c_str(), "--rounds", r.c_str(),
                        "--index", indexRoot.c_str(), "--only", word, "--row",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                std::printf("| %s | the process failed |\n", word);
                result = 1;
            }
            std::fflush(stdout);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        return result;
    }

    search::testing::TFakeClockEnvironment environment;
    environment.index = fixture.index.get();
    search::files::RegisterFilesViewItem();
    auto frame = std::make_unique<search::files::TFilesSearchFrm>(nullptr, environment);
    frame->InitializeFrame();
    frame->Activate(nullptr);
    frame->ResultFrm().CustomView().SetBounds(0, 0, 800, 600);

    if (!rowOnly) {
        std::printf(
            "files tab, %ld documents (indexed in %.1f s%s), first screen 800 x 600, "
            "RelWithDebInfo; one process, the index files in the page cache; round 1 of a word "
            "follows the searches of the words before it\n",
            documents, indexSeconds, present != 0 ? ", opened as it was" : "");
        std::printf(
            "| query | hits | round 1 ms | cold ms (median of %ld) | warm ms | aim 50 ms / cold | "
            "aim / warm | cold CPU ms | warm CPU ms | first screen rows |\n",
            rounds);
        std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    }
    for (const char* word : words) {
        if (!only.empty() && only != word) {
            continue;
        }
        const TTimes t = MeasureFirstScreen(*frame, word, rounds);
        if (rowOnly) {
            std::printf(
                "| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %016llx | %.2f |\n",
                word, t.hits, t.first, t.cold, t.warm, kAimMs / t.cold, kAimMs / t.warm, t.coldCpu,
                t.warmCpu, static_cast<unsigned long long>(t.rows), openMs);
        } else {
            PrintRow(word, t);
        }
    }
    frame.reset();
    fixture.index.reset();
    if (!only.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        return 0;
    }
    std::filesystem::create_directories(root + "/pictures");
    ComparePicturesWithFiles(root + "/pictures", pictures, rounds);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
