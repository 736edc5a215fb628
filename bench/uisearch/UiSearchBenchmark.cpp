// The files tab over a real index of N documents (default 100,000, added directly through the
// index): the time from a search that the typing delay starts to the first painted screen
// (query, ids to items, list and groups, layout, paint off screen), with new items (cold) and
// with items from the tab's cache (warm), as ratios to the aim of 50 ms. Beside the wall time,
// the thread's CPU time (kernel time of its reads included), which a loaded machine disturbs
// less.
// Usage: bench_ui_search [--documents N] [--rounds R] (R rounds of each query, median; 5)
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
#include "FilesSearchFrame.h"
#include "appconfig/AppConfig.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "platform/RegistryStore.h"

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
    std::fprintf(stderr, "usage: bench_ui_search [--documents N] [--rounds R]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long documents = 100000;
    long rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--documents") == 0 && i + 1 < argc) {
            documents = std::strtol(argv[++i], nullptr, 10);
            if (documents <= 0) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::strtol(argv[++i], nullptr, 10);
            if (rounds <= 0) {
                return Usage();
            }
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: bench_ui_search [--documents N] [--rounds R]\n");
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
    fixture.Open(root);
    const auto indexStart = Clock::now();
    for (long i = 0; i < documents; ++i) {
        std::string content = "bench document";
        if (i % 10 == 0) {
            content += " common";
        }
        if (i % 100 == 0) {
            content += " medium";
        }
        if (i % 10000 == 0) {
            content += " rare";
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

    std::printf("files tab, %ld documents (indexed in %.1f s), first screen 800 x 600, RelWithDebInfo\n", documents,
                indexSeconds);
    std::printf("| query | hits | cold ms (median of %ld) | warm ms | aim 50 ms / cold | aim / warm | cold CPU ms | warm CPU ms |\n",
                rounds);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    gui::TBitmap picture;
    for (const char* word : {"rare", "medium", "common"}) {
        std::vector<double> cold;
        std::vector<double> warm;
        std::vector<double> coldCpu;
        std::vector<double> warmCpu;
        std::size_t hits = 0;
        for (long round = 0; round < rounds; ++round) {
            frame->ClearResults(false);
            frame->QuerySearchListFrm().SetText(word);
            double cpu = ThreadCpuMs();
            auto start = Clock::now();
            frame->RunQuery(false, false, true);
            frame->ResultFrm().CustomView().PaintTo(picture);
            cold.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            coldCpu.push_back(ThreadCpuMs() - cpu);
            hits = frame->GetAllResultItems().size();
            // The same query again: its items come from the cache.
            cpu = ThreadCpuMs();
            start = Clock::now();
            frame->RunQuery(false, false, true);
            frame->ResultFrm().CustomView().PaintTo(picture);
            warm.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            warmCpu.push_back(ThreadCpuMs() - cpu);
        }
        const double c = Median(cold);
        const double w = Median(warm);
        std::printf("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", word, hits, c, w, kAimMs / c, kAimMs / w,
                    Median(coldCpu), Median(warmCpu));
    }
    frame.reset();
    fixture.index.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
