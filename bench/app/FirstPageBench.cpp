// What the first page costs once the browser engine loads on first use: the application up,
// the engine's module loaded with the program's scheme declared, the first page of that scheme
// shown in a new view, and a second view's page after it (what every later preview pays), with
// the memory the process holds after each step. Runs offscreen.
// Usage: bench_first_page [runs = 5] (each run a process of its own: the engine loads once a
// process)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/WebView.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024;
        }
    }
    return 0;
}

struct Host : platform::WebViewHost {
    void LoadFinished(bool ok) override {
        finished = true;
        shown = ok;
    }
    bool finished = false;
    bool shown = false;
};

bool ShowPage(const char* url) {
    Host host;
    platform::WebView view(&host);
    view.Navigate(url);
    platform::RunWebEventsUntil([&] { return host.finished; }, 60000);
    return host.shown;
}

// One process: prints its figures as one line "app module first second rssApp rssModule rssPage".
int Child() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto start = Clock::now();
    platform::EnsureWebApplication({});
    const auto app = Clock::now();
    const double rssApp = RssMb();
    platform::EnsureWebApplication({"qvex"});
    platform::SetWebSchemeServer(
        "qvex", [](const std::string&, std::string& mime, std::string& data) {
            mime = "text/html";
            data = "<html><body><h1>Preview</h1><p>A page of the program's own.</p></body></html>";
            return true;
        });
    const auto module = Clock::now();
    const double rssModule = RssMb();
    const bool first = ShowPage("qvex:first");
    const auto firstShown = Clock::now();
    const double rssPage = RssMb();
    const bool second = ShowPage("qvex:second");
    const auto secondShown = Clock::now();
    std::printf("%.2f %.2f %.2f %.2f %.1f %.1f %.1f\n", Ms(start, app), Ms(app, module),
                Ms(module, firstShown), Ms(firstShown, secondShown), rssApp, rssModule, rssPage);
    std::fflush(stdout);
    std::_Exit(first && second ? 0 : 1);  // the engine's threads outlive static destruction
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        return Child();
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::vector<double>> columns(7);
    for (int run = 0; run < runs; ++run) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return 1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char child[] = "--child";
        char* args[] = {argv[0], child, nullptr};
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0) {
            return 1;
        }
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        double values[7] = {};
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1],
                        &values[2], &values[3], &values[4], &values[5], &values[6]) != 7) {
            std::fprintf(stderr, "a run failed: %s\n", out.c_str());
            return 1;
        }
        for (int i = 0; i < 7; ++i) {
            columns[static_cast<std::size_t>(i)].push_back(values[i]);
        }
    }
    const char* labels[] = {"application up",
                            "engine module loaded, scheme declared",
                            "first page shown (new view)",
                            "second page shown (new view)",
                            "memory with the application",
                            "memory with the module",
                            "memory after the first page"};
    std::printf("median of %d runs (a process each)\n", runs);
    for (int i = 0; i < 7; ++i) {
        std::printf("  %-40s %9.1f %s\n", labels[i], Median(columns[static_cast<std::size_t>(i)]),
                    i < 4 ? "ms" : "MB");
    }
    return 0;
}
