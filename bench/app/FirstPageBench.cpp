// What the first page costs once the browser engine loads on first use: the application up,
// the engine's module loaded with the program's scheme declared, the first page of that scheme
// shown in a new view, and a second view's page after it (what every later preview pays), with
// the memory the process holds after each step; then the preview pane's one view shows twenty
// previews in turn (long documents, pictures, mail messages with tables, web pages with
// scripts), and the memory of the process and of the engine's helper processes together is
// taken as their proportional share (Pss), the measure that counts a shared page once.
// Each run measures three processes: offscreen (no display, so no graphics driver at all), and
// on an X display with the view shown, once with the views' software compositing (what the
// program uses) and once with OpenGL compositing (what a display without a GPU costs when the
// views composite through OpenGL: the driver is a software renderer). The display is $DISPLAY,
// or an Xvfb of its own (xvfb-run) when there is none.
// Usage: bench_first_page [runs = 5] [--detail] (each measure a process of its own: the engine
// loads once a process; --detail prints the last run's Pss of each process, with the mappings
// that hold the most of it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/WebView.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A process and every process below it.
std::vector<pid_t> ProcessTree(pid_t root) {
    std::vector<pid_t> tree{root};
    for (std::size_t at = 0; at < tree.size(); ++at) {
        std::ifstream children("/proc/" + std::to_string(tree[at]) + "/task/" +
                               std::to_string(tree[at]) + "/children");
        for (pid_t child; children >> child;) {
            tree.push_back(child);
        }
    }
    return tree;
}

// A field of a process's smaps_rollup, in kB.
double RollupKb(pid_t pid, const char* field) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    const std::size_t length = std::strlen(field);
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atof(line.c_str() + length + 1);
        }
    }
    return 0;
}

// The proportional share of a process and of every process below it, in MB.
double TreePssMb(pid_t root) {
    double kb = 0;
    for (const pid_t pid : ProcessTree(root)) {
        kb += RollupKb(pid, "Pss");
    }
    return kb / 1024;
}

// What a process is: the program, or the engine's helper of its --type.
std::string ProcessKind(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t type = all.find("--type=");
    if (type == std::string::npos) {
        return pid == ::getpid() ? "program" : "helper";
    }
    return all.substr(type + 7, all.find('\0', type) - type - 7);
}

// The parent of a process.
pid_t ParentOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("PPid:", 0) == 0) {
            return static_cast<pid_t>(std::atoi(line.c_str() + 5));
        }
    }
    return 0;
}

// Per process of the tree: its Pss (anonymous, file, shared memory) and the mappings holding
// the most of it, by file (or [heap], [anon] ...), as lines of text.
std::string TreeBreakdown(pid_t root) {
    std::string out;
    char line[512];
    for (const pid_t pid : ProcessTree(root)) {
        std::snprintf(line, sizeof line,
                      "    %-10s pid %-7d Pss %6.1f MB (anon %.1f, file %.1f, shmem %.1f)\n",
                      // A zygote's child keeps its command line: it is a page's process.
                      (ProcessKind(pid) == "zygote" && ProcessKind(ParentOf(pid)) == "zygote"
                           ? "renderer"
                           : ProcessKind(pid))
                          .c_str(),
                      pid, RollupKb(pid, "Pss") / 1024, RollupKb(pid, "Pss_Anon") / 1024,
                      RollupKb(pid, "Pss_File") / 1024, RollupKb(pid, "Pss_Shmem") / 1024);
        out += line;
        std::map<std::string, double> byName;
        std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
        std::string text, name = "[anon]";
        while (std::getline(smaps, text)) {
            if (text.rfind("Pss:", 0) == 0) {
                byName[name] += std::atof(text.c_str() + 4);
            } else if (!text.empty() && std::isxdigit(static_cast<unsigned char>(text[0])) &&
                       text.find('-') < text.find(' ')) {
                // A mapping's head: address range, rights, offset, device, inode, name.
                std::istringstream head(text);
                std::string field;
                for (int i = 0; i < 5; ++i) {
                    head >> field;
                }
                std::getline(head >> std::ws, name);
                if (name.empty()) {
                    name = "[anon]";
                }
                name = name.substr(name.rfind('/') + 1);
            }
        }
        std::vector<std::pair<double, std::string>> largest;
        for (const auto& [mapping, kb] : byName) {
            largest.emplace_back(kb, mapping);
        }
        std::sort(largest.rbegin(), largest.rend());
        for (std::size_t i = 0; i < largest.size() && i < 8 && largest[i].first >= 1024; ++i) {
            std::snprintf(line, sizeof line, "        %6.1f MB %s\n", largest[i].first / 1024,
                          largest[i].second.c_str());
            out += line;
        }
    }
    return out;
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

// The three measures of a run.
enum class Mode { Offscreen, DisplaySoftware, DisplayOpenGL };
constexpr const char* kModeNames[] = {"offscreen", "display-software", "display-opengl"};
constexpr int kFigures = 9;

// One process: prints its figures as one line "app module first second rssApp rssModule rssPage
// pss pssGone", then, with detail, the Pss of each of its processes while the last preview shows.
int Child(Mode mode, bool detail) {
    const bool display = mode != Mode::Offscreen;
    ::setenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen", 1);
    platform::ChooseWebCompositing(mode == Mode::DisplayOpenGL
                                       ? platform::WebCompositing::OpenGL
                                       : platform::WebCompositing::Software);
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
    // The preview pane: one view, twenty previews in turn. On a display the view is shown and
    // each preview stays a moment, as the user looks at it, so that it is composited.
    bool previews = true;
    double pss = 0;
    std::string breakdown;
    {
        Host host;
        platform::WebView view(&host);
        view.Resize(800, 600);
        if (display) {
            view.Show();
        }
        const char* const kinds[] = {"doc", "pic", "mail", "web"};
        for (int i = 0; i < 20; ++i) {
            host.finished = false;
            view.Navigate(std::string("qvex:") + kinds[i % 4] + "/" + std::to_string(i));
            platform::RunWebEventsUntil([&] { return host.finished; }, 60000);
            previews = previews && host.shown;
            if (display) {
                platform::RunWebEventsUntil([] { return false; }, 250);
            }
        }
        // What the engine keeps once the last preview settles.
        platform::RunWebEventsUntil([] { return false; }, 1000);
        pss = TreePssMb(::getpid());
        if (detail) {
            breakdown = TreeBreakdown(::getpid());
        }
    }
    // And once the view is gone (as the engine has it a moment after).
    const double pssGone = TreePssMb(::getpid());
    std::printf("%.2f %.2f %.2f %.2f %.1f %.1f %.1f %.1f %.1f\n%s", Ms(start, app), Ms(app, module),
                Ms(module, firstShown), Ms(firstShown, secondShown), rssApp, rssModule, rssPage,
                pss, pssGone, breakdown.c_str());
    std::fflush(stdout);
    std::_Exit(first && second && previews ? 0
                                           : 1);  // the engine's threads outlive static destruction
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs one measure in a process of its own (on a display: $DISPLAY, or an Xvfb of its own);
// false when it failed or could not run.
bool RunChild(Mode mode, bool detail, std::vector<double>& values, std::string& breakdown) {
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        return false;
    }
    self.resize(static_cast<std::size_t>(length));
    std::vector<std::string> words;
    const char* shown = std::getenv("DISPLAY");
    if (mode != Mode::Offscreen && (shown == nullptr || *shown == '\0')) {
        words = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    }
    words.insert(words.end(), {self, "--child", kModeNames[static_cast<int>(mode)]});
    if (detail) {
        words.push_back("--detail");
    }
    std::vector<char*> args;
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    args.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    values.assign(kFigures, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1],
                    &values[2], &values[3], &values[4], &values[5], &values[6], &values[7],
                    &values[8]) != kFigures) {
        std::fprintf(stderr, "a %s run failed: %s\n", kModeNames[static_cast<int>(mode)],
                     out.c_str());
        return false;
    }
    breakdown = out.substr(out.find('\n') + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool detail = false;
    int runs = 5;
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        for (int i = 3; i < argc; ++i) {
            detail = detail || std::strcmp(argv[i], "--detail") == 0;
        }
        for (int mode = 0; mode < 3; ++mode) {
            if (std::strcmp(argv[2], kModeNames[mode]) == 0) {
                return Child(static_cast<Mode>(mode), detail);
            }
        }
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--detail") == 0) {
            detail = true;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    // columns[mode][figure]: one value a run.
    std::vector<std::vector<std::vector<double>>> columns(
        3, std::vector<std::vector<double>>(kFigures));
    std::string breakdowns[3];
    bool displayed = true;
    for (int run = 0; run < runs; ++run) {
        // The modes alternate within each run, so that the machine's load falls on each alike.
        for (int mode = 0; mode < 3; ++mode) {
            if (mode != 0 && !displayed) {
                continue;
            }
            std::vector<double> values;
            std::string breakdown;
            if (!RunChild(static_cast<Mode>(mode), detail && run == runs - 1, values, breakdown)) {
                if (mode == 0) {
                    return 1;
                }
                displayed = false;  // no display, or none could be started
                continue;
            }
            for (int i = 0; i < kFigures; ++i) {
                columns[static_cast<std::size_t>(mode)][static_cast<std::size_t>(i)].push_back(
                    values[static_cast<std::size_t>(i)]);
            }
            breakdowns[mode] = breakdown;
        }
    }
    const char* labels[] = {"application up",
                            "engine module loaded, scheme declared",
                            "first page shown (new view)",
                            "second page shown (new view)",
                            "memory with the application",
                            "memory with the module",
                            "memory after the first page",
                            "20 previews, the last shown: Pss with helpers",
                            "20 previews, the view gone: Pss with helpers"};
    std::printf(
        "median of %d runs (a process each: the engine cold in each, the page cache warm)%s\n",
        runs, displayed ? "" : "; the display runs failed (no X display, no xvfb-run)");
    std::printf("  %-44s %10s %10s %10s\n", "", "offscreen", "display,", "display,");
    std::printf("  %-44s %10s %10s %10s\n", "", "", "software", "OpenGL");
    for (int i = 0; i < kFigures; ++i) {
        std::printf("  %-44s", labels[i]);
        for (int mode = 0; mode < 3; ++mode) {
            const auto& values =
                columns[static_cast<std::size_t>(mode)][static_cast<std::size_t>(i)];
            if (values.empty()) {
                std::printf(" %10s", "-");
            } else {
                std::printf(" %7.1f %s", Median(values), i < 4 ? "ms" : "MB");
            }
        }
        std::printf("\n");
    }
    for (int mode = 0; mode < 3; ++mode) {
        const auto& shown = columns[static_cast<std::size_t>(mode)][7];
        const auto& gone = columns[static_cast<std::size_t>(mode)][8];
        if (!shown.empty()) {
            std::printf("  each %s run, Pss shown / gone (MB):", kModeNames[mode]);
            for (std::size_t run = 0; run < shown.size(); ++run) {
                std::printf(" %.1f/%.1f", shown[run], gone[run]);
            }
            std::printf("\n");
        }
    }
    if (displayed && !columns[1][7].empty() && !columns[2][7].empty()) {
        std::printf("  display Pss with the last preview, software / OpenGL compositing: %.2f\n",
                    Median(columns[1][7]) / Median(columns[2][7]));
    }
    if (detail) {
        for (int mode = 0; mode < 3; ++mode) {
            if (!breakdowns[mode].empty()) {
                std::printf("last %s run, Pss per process and its largest mappings:\n%s",
                            kModeNames[mode], breakdowns[mode].c_str());
            }
        }
    }
    return 0;
}
