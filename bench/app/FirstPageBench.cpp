// What the first page costs once the browser engine loads on first use: the application up,
// the engine's module loaded with the program's scheme declared, the first page of that scheme
// shown in a new view, and a second view's page after it (what every later preview pays), with
// the memory the process holds after each step; then the preview pane's one view shows twenty
// previews in turn (long documents, pictures, mail messages with tables, web pages with
// scripts), and the memory of the process and of the engine's helper processes together is
// taken as their proportional share (Pss), the measure that counts a shared page once. Runs
// offscreen.
// Usage: bench_first_page [runs = 5] (each run a process of its own: the engine loads once a
// process)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// The proportional share of a process and of every process below it, in MB.
double TreePssMb(pid_t root) {
    std::vector<pid_t> tree{root};
    for (std::size_t at = 0; at < tree.size(); ++at) {
        std::ifstream children("/proc/" + std::to_string(tree[at]) + "/task/" +
                               std::to_string(tree[at]) + "/children");
        for (pid_t child; children >> child;) {
            tree.push_back(child);
        }
    }
    double kb = 0;
    for (const pid_t pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.rfind("Pss:", 0) == 0) {
                kb += std::atof(line.c_str() + 4);
                break;
            }
        }
    }
    return kb / 1024;
}

// A picture of 1024 x 768 (an uncompressed BMP), its colours drawn from `seed`.
std::string Picture(unsigned seed) {
    const std::uint32_t width = 1024, height = 768, size = 54 + width * height * 3;
    std::string bmp(size, '\0');
    auto put32 = [&bmp](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    for (std::uint32_t i = 54; i < size; ++i) {
        bmp[i] = static_cast<char>((i * 7 + seed * 31) ^ (i >> 11));
    }
    return bmp;
}

// The previews' pages: kind/N, kind one of doc, pic, mail, web.
bool ServePreview(const std::string& url, std::string& mime, std::string& data) {
    const std::size_t slash = url.rfind('/');
    const unsigned n =
        slash == std::string::npos ? 0u : static_cast<unsigned>(std::atoi(url.c_str() + slash + 1));
    mime = "text/html";
    if (url.find("image/") != std::string::npos) {
        mime = "image/bmp";
        data = Picture(n);
        return true;
    }
    data = "<html><head><style>td{border:1px solid #ccc} p{font-family:serif}</style></head><body>";
    if (url.find("doc/") != std::string::npos) {
        for (unsigned i = 0; i < 3000; ++i) {
            data += "<p>Paragraph " + std::to_string(i) + " of document " + std::to_string(n) +
                    ": the harvest was larger than planned, and the <b>orchards</b> of the "
                    "valley gave <i>more</i> than any year before.</p>";
        }
    } else if (url.find("pic/") != std::string::npos) {
        data += "<img src=\"qvex:image/" + std::to_string(n) + "\" style=\"max-width:100%\">";
    } else if (url.find("mail/") != std::string::npos) {
        data +=
            "<table><tr><th>From</th><td>someone@example.org</td></tr><tr><th>Subject</th>"
            "<td>Message " +
            std::to_string(n) + "</td></tr></table><table>";
        for (unsigned row = 0; row < 400; ++row) {
            data += "<tr><td>" + std::to_string(row) +
                    "</td><td>quoted line of the thread</td>"
                    "<td>reply</td></tr>";
        }
        data += "</table>";
    } else {
        data +=
            "<script>var items=[];for(var i=0;i<20000;i++){items.push({n:i,t:'x'+i});}"
            "document.addEventListener('DOMContentLoaded',function(){var d=document."
            "getElementById('list');for(var i=0;i<2000;i++){var e=document.createElement("
            "'div');e.textContent=items[i].t;d.appendChild(e);}});</script><div id=list></div>";
    }
    data += "</body></html>";
    return true;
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
        "qvex", [](const std::string& url, std::string& mime, std::string& data) {
            if (url.find('/') != std::string::npos) {
                return ServePreview(url, mime, data);
            }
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
    // The preview pane: one view, twenty previews in turn.
    bool previews = true;
    {
        Host host;
        platform::WebView view(&host);
        view.Resize(800, 600);
        const char* const kinds[] = {"doc", "pic", "mail", "web"};
        for (int i = 0; i < 20; ++i) {
            host.finished = false;
            view.Navigate(std::string("qvex:") + kinds[i % 4] + "/" + std::to_string(i));
            platform::RunWebEventsUntil([&] { return host.finished; }, 60000);
            previews = previews && host.shown;
        }
        // What the engine keeps once the last preview settles.
        platform::RunWebEventsUntil([] { return false; }, 1000);
    }
    const double pss = TreePssMb(::getpid());
    std::printf("%.2f %.2f %.2f %.2f %.1f %.1f %.1f %.1f\n", Ms(start, app), Ms(app, module),
                Ms(module, firstShown), Ms(firstShown, secondShown), rssApp, rssModule, rssPage,
                pss);
    std::fflush(stdout);
    std::_Exit(first && second && previews ? 0
                                           : 1);  // the engine's threads outlive static destruction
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
    std::vector<std::vector<double>> columns(8);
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
        double values[8] = {};
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1],
                        &values[2], &values[3], &values[4], &values[5], &values[6],
                        &values[7]) != 8) {
            std::fprintf(stderr, "a run failed: %s\n", out.c_str());
            return 1;
        }
        for (int i = 0; i < 8; ++i) {
            columns[static_cast<std::size_t>(i)].push_back(values[i]);
        }
    }
    const char* labels[] = {"application up",
                            "engine module loaded, scheme declared",
                            "first page shown (new view)",
                            "second page shown (new view)",
                            "memory with the application",
                            "memory with the module",
                            "memory after the first page",
                            "20 previews: Pss with the engine's helpers"};
    std::printf("median of %d runs (a process each)\n", runs);
    for (int i = 0; i < 8; ++i) {
        std::printf("  %-40s %9.1f %s\n", labels[i], Median(columns[static_cast<std::size_t>(i)]),
                    i < 4 ? "ms" : "MB");
    }
    return 0;
}
