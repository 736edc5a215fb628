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
// in one of 10 (at 1,000,000 documents: 10, 1,000, 100, 10,000 and 100,000 hits). Usage:
// bench_ui_search [--documents N] [--pictures P] [--rounds R] [--index FOLDER]
//                       [--only WORD]
//        (R rounds of each query, median; 5; --only: that word's query alone, for profiling)
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeSearchEnvironment.h"
#include "FileIndexFixture.h"
#include "appconfig/AppConfig.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "platform/RegistryStore.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/pictures/PicturesSearchFrame.h"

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
    times.cold = Median(cold);
    times.warm = Median(warm);
    times.coldCpu = Median(coldCpu);
    times.warmCpu = Median(warmCpu);
    return times;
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
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "usage: bench_ui_search [--documents N] [--pictures P] [--rounds R] [--index "
                "FOLDER] [--only WORD]\n");
            return 0;
        } else {
            return Usage();
        }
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
    fixture.Open(indexRoot);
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

    search::testing::TFakeClockEnvironment environment;
    environment.index = fixture.index.get();
    search::files::RegisterFilesViewItem();
    auto frame = std::make_unique<search::files::TFilesSearchFrm>(nullptr, environment);
    frame->InitializeFrame();
    frame->Activate(nullptr);
    frame->ResultFrm().CustomView().SetBounds(0, 0, 800, 600);

    std::printf(
        "files tab, %ld documents (indexed in %.1f s%s), first screen 800 x 600, RelWithDebInfo\n",
        documents, indexSeconds, present != 0 ? ", opened as it was" : "");
    std::printf(
        "| query | hits | cold ms (median of %ld) | warm ms | aim 50 ms / cold | aim / warm | cold "
        "CPU ms | warm CPU ms | first screen rows |\n",
        rounds);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const char* word : {"scarce", "uncommon", "rare", "medium", "common"}) {
        if (!only.empty() && only != word) {
            continue;
        }
        const TTimes t = MeasureFirstScreen(*frame, word, rounds);
        std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %016llx |\n", word,
                    t.hits, t.cold, t.warm, kAimMs / t.cold, kAimMs / t.warm, t.coldCpu, t.warmCpu,
                    static_cast<unsigned long long>(t.rows));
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
