// Documents to text: the conversion library (ConvertDocument, loaded by name as the program
// loads it) against antiword and catdoc (Word), catppt (PowerPoint) and, where the build found
// them, pdftotext (PDF), xls2csv (Excel) and unrtf (RTF), on the same files in the same run. Every
// run is a process of its own, started the same way for all (ours through this program's --convert
// mode), so that each figure includes start-up and the peak memory is the process's own; the
// start-up of each program (a run on an empty file) is measured apart. The files are in the page
// cache (read before timing). Prints the text written (in UTF-8 bytes for all) per CPU second,
// megabytes of input per second, peak memory, and our ratios of text per CPU second; a peer
// that is missing or failed on any file gets no ratio. Ours in process (the library loaded once)
// is set against the peers' CPU time less their start-up.
//   bench_docfilters [--rounds N] [file.doc ... | file.ppt ... | file.pdf ... | ...]
//   (default: the fixtures of testdata/docfilters, testdata/powerpoint and testdata/formats)
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converters/DocFilters.h"
#include "vreltest/MemoryStream.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

docfilters::ConvertDocumentFunction LoadLibrary() {
    void* library = dlopen(DOCFILTERS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(2);
    }
    return reinterpret_cast<docfilters::ConvertDocumentFunction>(dlsym(library, "ConvertDocument"));
}

// The kinds of document measured: the extension, the MIME type, what the figures are of.
struct Kind {
    const char* extension;
    const char16_t* mimeType;
    const char* title;
};
const Kind kKinds[] = {
    {"doc", u"application/msword", "Word documents"},
    {"ppt", u"application/vnd.ms-powerpoint", "PowerPoint presentations"},
    {"pdf", u"application/pdf", "PDF documents"},
    {"xls", u"application/vnd.ms-excel", "Excel workbooks"},
    {"rtf", u"application/rtf", "RTF documents"},
};

const Kind& KindOf(const std::string& extension) {
    for (const Kind& kind : kKinds) {
        if (extension == kind.extension) {
            return kind;
        }
    }
    return kKinds[0];
}

const char16_t* MimeType(const std::string& kind) {
    return KindOf(kind).mimeType;
}

bool ConvertText(docfilters::ConvertDocumentFunction convert, const std::string& kind,
                 const std::string& bytes, std::string& text) {
    // The document's bytes are read in place (not copied), so that the peak memory is the
    // conversion's own.
    vreltest::MemoryStream input(bytes, vreltest::MemoryStream::Borrow{});
    vreltest::MemoryStream output;
    const platform::HRESULT result =
        convert(MimeType(kind), &input, nullptr, &output, nullptr, nullptr, nullptr, nullptr);
    text = output.Data();
    return result == platform::S_OK;
}

// The UTF-8 length of UTF-16LE text: our converters write UTF-16, the peers UTF-8, and their
// output is compared in UTF-8 bytes.
std::size_t Utf8Length(const char* bytes, std::size_t size) {
    std::size_t length = 0;
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        const unsigned unit =
            static_cast<unsigned char>(bytes[at]) |
            (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (unit >= 0xD800 && unit < 0xDC00) {
            length += 2;  // with its trail surrogate, four bytes in all
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            length += 2;
        } else {
            length += 3;
        }
    }
    return length;
}

// --convert <kind> <file>: one document to text, written to standard output as UTF-16LE.
int ConvertOne(const std::string& kind, const char* path) {
    const auto convert = LoadLibrary();
    std::string text;
    const bool ok = ConvertText(convert, kind, ReadFile(path), text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return ok ? 0 : 1;
}

// --in-process: every file `rounds` times in this one process, as the program calls the
// library (loaded once); the time is of the conversions alone. Prints the CPU seconds, the
// failures and the UTF-8 bytes of text written.
int ConvertInProcess(const std::string& kind, int rounds, const std::vector<std::string>& files) {
    const auto convert = LoadLibrary();
    std::vector<std::string> inputs;
    for (const std::string& file : files) {
        inputs.push_back(ReadFile(file));
    }
    // The processes a converter starts (the spreadsheet reader's) count as its own time.
    rusage before{};
    rusage childrenBefore{};
    getrusage(RUSAGE_SELF, &before);
    getrusage(RUSAGE_CHILDREN, &childrenBefore);
    int failures = 0;
    std::vector<std::string> texts(inputs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            failures += ConvertText(convert, kind, inputs[i], texts[i]) ? 0 : 1;
        }
    }
    rusage after{};
    rusage childrenAfter{};
    getrusage(RUSAGE_SELF, &after);
    getrusage(RUSAGE_CHILDREN, &childrenAfter);
    auto seconds = [](const rusage& u) {
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    std::size_t textBytes = 0;
    for (const std::string& text : texts) {
        textBytes += Utf8Length(text.data(), text.size());
    }
    std::printf("%.6f %d %zu\n",
                seconds(after) - seconds(before) + seconds(childrenAfter) - seconds(childrenBefore),
                failures, textBytes * static_cast<std::size_t>(rounds));
    return 0;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
    std::size_t outputBytes = 0;  // what the process wrote to its standard output
    bool ok = true;
};

// The program's file on the PATH (or as given), empty when there is none.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// Starts the command, counts what it writes to its standard output (in UTF-8 bytes where it
// writes UTF-16LE; its errors go to /dev/null) and waits for it.
Run Spawn(const std::vector<std::string>& command, bool utf16) {
    int pipeEnds[2];
    Run run;
    if (pipe(pipeEnds) != 0) {
        run.ok = false;
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[65536 + 1];
    std::size_t carried = 0;  // the first byte of a code unit that the last read split
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer + carried, sizeof buffer - 1)) > 0 ||
           (got < 0 && errno == EINTR)) {
        if (got <= 0) {
            continue;
        }
        if (!utf16) {
            run.outputBytes += static_cast<std::size_t>(got);
            continue;
        }
        const std::size_t have = carried + static_cast<std::size_t>(got);
        run.outputBytes += Utf8Length(buffer, have);
        carried = have % 2;
        buffer[0] = buffer[have - carried];
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A peer program: its command before the file and after it.
struct Peer {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One kind of document measured against its peers.
int Measure(const std::string& kind, int rounds, const std::vector<std::string>& files,
            const std::vector<Peer>& peers) {
    char ownPath[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", ownPath, sizeof ownPath - 1);
    const std::string program =
        length > 0 ? std::string(ownPath, static_cast<std::size_t>(length)) : "bench_docfilters";
    struct Tool {
        std::string name;
        std::vector<std::string> prefix;
        std::vector<std::string> suffix;
        bool utf16 = false;   // writes UTF-16LE (ours)
        bool present = true;  // the program is installed
        double seconds = 0;
        double cpuSeconds = 0;
        double startupCpu = 0;  // one start on an empty file, median, CPU seconds
        double startupWall = 0;
        long peakKb = 0;
        int runs = 0;
        int failures = 0;
        double textBytes = 0;  // UTF-8 bytes of text out, all runs
    };
    std::vector<Tool> tools = {{"DocFilters110", {program, "--convert", kind}, {}, true}};
    for (const Peer& peer : peers) {
        Tool tool{peer.name, {FindProgram(peer.name)}, peer.after};
        tool.prefix.insert(tool.prefix.end(), peer.before.begin(), peer.before.end());
        tool.present = !tool.prefix[0].empty();
        tools.push_back(tool);
    }
    double megabytes = 0;
    for (const std::string& file : files) {
        megabytes += static_cast<double>(ReadFile(file).size()) / (1024.0 * 1024.0);
    }
    megabytes *= rounds;
    auto commandFor = [](const Tool& tool, const std::string& file) {
        std::vector<std::string> command = tool.prefix;
        command.push_back(file);
        command.insert(command.end(), tool.suffix.begin(), tool.suffix.end());
        return command;
    };
    // Start-up: each program on an empty file of the kind (which it may refuse), apart from the
    // conversions.
    char folder[] = "/tmp/bench-docfilters-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 2;
    }
    const std::string empty = std::string(folder) + "/empty." + kind;
    std::ofstream(empty).close();
    constexpr int kStartups = 7;
    for (Tool& tool : tools) {
        if (!tool.present) {
            continue;
        }
        std::vector<double> cpu;
        std::vector<double> wall;
        for (int i = 0; i < kStartups; ++i) {
            const Run run = Spawn(commandFor(tool, empty), tool.utf16);
            cpu.push_back(run.cpuSeconds);
            wall.push_back(run.seconds);
        }
        tool.startupCpu = Median(cpu);
        tool.startupWall = Median(wall);
    }
    std::remove(empty.c_str());
    rmdir(folder);
    // Interleaved: each round runs every tool on every file, so load changes hit all alike.
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            for (Tool& tool : tools) {
                if (!tool.present) {
                    continue;
                }
                const Run run = Spawn(commandFor(tool, file), tool.utf16);
                tool.seconds += run.seconds;
                tool.cpuSeconds += run.cpuSeconds;
                tool.peakKb = std::max(tool.peakKb, run.peakKb);
                tool.runs += 1;
                tool.failures += run.ok ? 0 : 1;
                tool.textBytes += static_cast<double>(run.outputBytes);
            }
        }
    }
    // Ours as the program runs it: the library loaded once, every conversion in one process.
    Tool inProcess{"ours in process", {}, {}};
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return 2;
        }
        const pid_t child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            std::vector<std::string> command = {program, "--in-process", kind,
                                                std::to_string(rounds)};
            command.insert(command.end(), files.begin(), files.end());
            std::vector<char*> args;
            for (std::string& part : command) {
                args.push_back(part.data());
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        char line[128] = {};
        const ssize_t got = read(pipeEnds[0], line, sizeof line - 1);
        close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        std::size_t textBytes = 0;
        if (got <= 0 ||
            std::sscanf(line, "%lf %d %zu", &inProcess.cpuSeconds, &inProcess.failures,
                        &textBytes) != 3 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            inProcess.failures = std::max(inProcess.failures, 1);
        }
        inProcess.runs = rounds * static_cast<int>(files.size());
        inProcess.textBytes = static_cast<double>(textBytes);
        inProcess.seconds = inProcess.cpuSeconds;
        inProcess.peakKb = usage.ru_maxrss;
    }
    std::printf(
        "%s to text: %zu files, %d rounds, %.1f MB in all; the files in the page cache (read "
        "before timing), every run a fresh process\n",
        KindOf(kind).title, files.size(), rounds, megabytes);
    // CPU time (user + system, of the process alone) is the measure: on a loaded machine the
    // wall clock mostly measures the other processes. The measure of speed is text out per CPU
    // second: a converter that writes less of the text is not faster for it.
    std::printf("%-16s %12s %14s %14s %12s %14s %14s %10s\n", "", "text KB/run", "text KB/s CPU",
                "MB in/s CPU", "MB in/s wall", "start-up CPU ms", "peak RSS (MB)", "failures");
    auto kbPerSecond = [](const Tool& tool, double cpu) {
        return cpu > 0 ? tool.textBytes / 1024.0 / cpu : 0;
    };
    for (const Tool& tool : tools) {
        if (!tool.present) {
            std::printf("%-16s not installed: not measured\n", tool.name.c_str());
            continue;
        }
        std::printf("%-16s %12.1f %14.1f %14.2f %12.2f %14.2f %14.1f %7d/%d\n", tool.name.c_str(),
                    tool.runs > 0 ? tool.textBytes / 1024.0 / tool.runs : 0,
                    kbPerSecond(tool, tool.cpuSeconds), megabytes / tool.cpuSeconds,
                    megabytes / tool.seconds, tool.startupCpu * 1000.0,
                    static_cast<double>(tool.peakKb) / 1024.0, tool.failures, tool.runs);
    }
    std::printf("%-16s %12.1f %14.1f %14.2f %12s %14s %14.1f %7d/%d\n", inProcess.name.c_str(),
                inProcess.runs > 0 ? inProcess.textBytes / 1024.0 / inProcess.runs : 0,
                kbPerSecond(inProcess, inProcess.cpuSeconds), megabytes / inProcess.cpuSeconds, "-",
                "-", static_cast<double>(inProcess.peakKb) / 1024.0, inProcess.failures,
                inProcess.runs);
    std::printf(
        "  (\"ours in process\": the library loaded once, as the program calls it; its time is\n"
        "   the conversions' alone, its peak memory the whole process's. Start-up: one run on an\n"
        "   empty file, median of %d)\n",
        kStartups);
    // A ratio only where both sides converted every file: a peer that is missing or failed has
    // none, and neither has ours where it failed.
    const Tool& ours = tools[0];
    auto ratio = [](const Tool& a, double aCpu, const Tool& b, double bCpu, char* out,
                    std::size_t size) {
        if (!b.present) {
            std::snprintf(out, size, "not installed");
        } else if (b.failures != 0 || b.runs == 0) {
            std::snprintf(out, size, "no ratio (it failed %d of %d)", b.failures, b.runs);
        } else if (a.failures != 0) {
            std::snprintf(out, size, "no ratio (ours failed %d of %d)", a.failures, a.runs);
        } else if (aCpu <= 0 || bCpu <= 0 || b.textBytes <= 0) {
            std::snprintf(out, size, "no ratio (no time or no text)");
        } else {
            std::snprintf(out, size, "%.2f", (a.textBytes / aCpu) / (b.textBytes / bCpu));
        }
    };
    char text[96];
    std::printf("ratios (ours / theirs) of text out per CPU second, a process per file:");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        ratio(ours, ours.cpuSeconds, tools[i], tools[i].cpuSeconds, text, sizeof text);
        std::printf("  %s %s", tools[i].name.c_str(), text);
    }
    std::printf(
        "\nratios in process (ours in process / theirs less their start-up) of text out per "
        "CPU second:");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        const Tool& peer = tools[i];
        const double net = peer.cpuSeconds - peer.startupCpu * peer.runs;
        ratio(inProcess, inProcess.cpuSeconds, peer, net, text, sizeof text);
        std::printf("  %s %s", peer.name.c_str(), text);
    }
    std::printf("\npeak memory (ours / theirs, a process per file):");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        if (!tools[i].present || tools[i].failures != 0 || tools[i].peakKb == 0) {
            std::printf("  %s -", tools[i].name.c_str());
            continue;
        }
        std::printf("  %s %.2f", tools[i].name.c_str(),
                    static_cast<double>(ours.peakKb) / static_cast<double>(tools[i].peakKb));
    }
    std::printf("\n  (speed above 1: ours faster; memory below 1: ours smaller)\n");
    std::fflush(stdout);  // before the next measure forks children that inherit the buffer
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) {
        return ConvertOne(argv[2], argv[3]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "--in-process") == 0) {
        return ConvertInProcess(argv[2], std::atoi(argv[3]),
                                std::vector<std::string>(argv + 4, argv + argc));
    }
    int rounds = 20;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            files.push_back(argv[i]);
        }
    }
    // Every peer writes UTF-8, as ours is counted.
    const std::vector<Peer> wordPeers = {{"antiword", {"-m", "UTF-8.txt"}, {}},
                                         {"catdoc", {"-d", "utf-8"}, {}}};
    const std::vector<Peer> presentationPeers = {{"catppt", {"-d", "utf-8"}, {}}};
    // pdftotext writes the text beside the file unless told "-" (standard output).
    const std::vector<Peer> pdfPeers = {{"pdftotext", {"-enc", "UTF-8"}, {"-"}}};
    const std::vector<Peer> spreadsheetPeers = {{"xls2csv", {"-d", "utf-8"}, {}}};
    const std::vector<Peer> rtfPeers = {{"unrtf", {"--text"}, {}}};
    auto peersOf = [&](const std::string& kind) -> const std::vector<Peer>& {
        return kind == "ppt"   ? presentationPeers
               : kind == "pdf" ? pdfPeers
               : kind == "xls" ? spreadsheetPeers
               : kind == "rtf" ? rtfPeers
                               : wordPeers;
    };
    if (!files.empty()) {
        const std::string& first = files[0];
        const std::string kind = KindOf(first.substr(first.find_last_of('.') == std::string::npos
                                                         ? first.size()
                                                         : first.find_last_of('.') + 1))
                                     .extension;
        return Measure(kind, rounds, files, peersOf(kind));
    }
    struct Set {
        const char* kind;
        std::vector<std::string> files;
    };
    std::vector<Set> sets = {
        {"doc",
         {DOCFILTERS_TESTDATA "/docfilters/long.doc",
          DOCFILTERS_TESTDATA "/docfilters/features.doc",
          DOCFILTERS_TESTDATA "/docfilters/endsintable.doc"}},
        {"ppt",
         {DOCFILTERS_TESTDATA "/powerpoint/long.ppt",
          DOCFILTERS_TESTDATA "/powerpoint/slides.ppt"}},
    };
#ifdef DOCFILTERS_FORMAT_PEERS
    sets.push_back(
        {"pdf",
         {DOCFILTERS_TESTDATA "/formats/long.pdf", DOCFILTERS_TESTDATA "/formats/report.pdf"}});
    sets.push_back(
        {"xls",
         {DOCFILTERS_TESTDATA "/formats/long.xls", DOCFILTERS_TESTDATA "/formats/sheets.xls"}});
    sets.push_back(
        {"rtf",
         {DOCFILTERS_TESTDATA "/formats/long.rtf", DOCFILTERS_TESTDATA "/formats/report.rtf"}});
#endif
    int result = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (i != 0) {
            std::printf("\n");
            std::fflush(stdout);
        }
        const int measured = Measure(sets[i].kind, rounds, sets[i].files, peersOf(sets[i].kind));
        result = result != 0 ? result : measured;
    }
    return result;
}
