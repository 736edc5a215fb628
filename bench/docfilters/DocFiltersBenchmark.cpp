// Documents to text: the conversion library (ConvertDocument, loaded by name as the program
// loads it) against antiword and catdoc (Word), catppt (PowerPoint) and, where the build found
// them, pdftotext (PDF), xls2csv (Excel) and unrtf (RTF), on the same files in the same run. Every
// run is a process of its own, started the same way for all (ours through this program's --convert
// mode), so that each figure includes start-up and the peak memory is the process's own. Prints
// megabytes of input per second, peak memory, and our ratios.
//   bench_docfilters [--rounds N] [file.doc ... | file.ppt ... | file.pdf ... | ...]
//   (default: the fixtures of testdata/docfilters, testdata/powerpoint and testdata/formats)
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// --convert <doc|ppt>: one document to text, written to standard output as UTF-16LE.
int ConvertOne(const std::string& kind, const char* path) {
    const auto convert = LoadLibrary();
    std::string text;
    const bool ok = ConvertText(convert, kind, ReadFile(path), text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return ok ? 0 : 1;
}

// --in-process: every file `rounds` times in this one process, as the program calls the
// library (loaded once); the time is of the conversions alone.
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
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& input : inputs) {
            std::string text;
            failures += ConvertText(convert, kind, input, text) ? 0 : 1;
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
    std::printf("%.6f %d\n",
                seconds(after) - seconds(before) + seconds(childrenAfter) - seconds(childrenBefore),
                failures);
    return 0;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
    bool ok = true;
};

// Starts the command with its output to /dev/null and waits for it.
Run Spawn(const std::vector<std::string>& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& part : command) {
            argv.push_back(const_cast<char*>(part.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A peer program: its command before the file and after it.
struct Peer {
    const char* name;
    std::vector<std::string> after;
};

// One kind of document measured against its peers.
int Measure(const std::string& kind, int rounds, const std::vector<std::string>& files,
            const std::vector<Peer>& peers) {
    const std::string self = "/proc/self/exe";
    char ownPath[4096] = {};
    const ssize_t length = readlink(self.c_str(), ownPath, sizeof ownPath - 1);
    const std::string program =
        length > 0 ? std::string(ownPath, static_cast<std::size_t>(length)) : "bench_docfilters";
    struct Tool {
        const char* name;
        std::vector<std::string> prefix;
        std::vector<std::string> suffix;
        double seconds = 0;
        double cpuSeconds = 0;
        long peakKb = 0;
        int failures = 0;
    };
    std::vector<Tool> tools = {{"DocFilters110", {program, "--convert", kind}, {}}};
    for (const Peer& peer : peers) {
        tools.push_back({peer.name, {peer.name}, peer.after});
    }
    double megabytes = 0;
    for (const std::string& file : files) {
        megabytes += static_cast<double>(ReadFile(file).size()) / (1024.0 * 1024.0);
    }
    megabytes *= rounds;
    // Interleaved: each round runs every tool on every file, so load changes hit all alike.
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            for (Tool& tool : tools) {
                std::vector<std::string> command = tool.prefix;
                command.push_back(file);
                command.insert(command.end(), tool.suffix.begin(), tool.suffix.end());
                const Run run = Spawn(command);
                tool.seconds += run.seconds;
                tool.cpuSeconds += run.cpuSeconds;
                tool.peakKb = std::max(tool.peakKb, run.peakKb);
                tool.failures += run.ok ? 0 : 1;
            }
        }
    }
    // Ours as the program runs it: the library loaded once, every conversion in one process.
    Tool inProcess{"DocFilters110, in process", {}, {}};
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
        if (got > 0) {
            std::sscanf(line, "%lf %d", &inProcess.cpuSeconds, &inProcess.failures);
        }
        inProcess.seconds = inProcess.cpuSeconds;
        inProcess.peakKb = usage.ru_maxrss;
    }
    std::printf("%s to text: %zu files, %d rounds, %.1f MB in all\n", KindOf(kind).title,
                files.size(), rounds, megabytes);
    // CPU time (user + system, of the process alone) is the measure: on a loaded machine the
    // wall clock mostly measures the other processes.
    std::printf("%-16s %14s %14s %14s %10s\n", "", "MB/s (CPU)", "MB/s (wall)", "peak RSS (MB)",
                "failures");
    for (const Tool& tool : tools) {
        std::printf("%-16s %14.2f %14.2f %14.1f %10d\n", tool.name, megabytes / tool.cpuSeconds,
                    megabytes / tool.seconds, static_cast<double>(tool.peakKb) / 1024.0,
                    tool.failures);
    }
    std::printf("%-16s %14.2f %14s %14.1f %10d\n", "ours in process",
                megabytes / inProcess.cpuSeconds, "-",
                static_cast<double>(inProcess.peakKb) / 1024.0, inProcess.failures);
    std::printf(
        "  (\"ours in process\": the library loaded once, as the program calls it; its time\n"
        "   is the conversions' alone, its peak memory the whole process's)\n");
    std::printf("ratios (ours / theirs), one process per file: speed (CPU)");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        std::printf("  %s %.2f", tools[i].name, tools[i].cpuSeconds / tools[0].cpuSeconds);
    }
    std::printf("; speed (wall)");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        std::printf("  %s %.2f", tools[i].name, tools[i].seconds / tools[0].seconds);
    }
    std::printf("; peak memory");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        std::printf("  %s %.2f", tools[i].name,
                    static_cast<double>(tools[0].peakKb) / static_cast<double>(tools[i].peakKb));
    }
    std::printf("\nratios in process: speed (CPU)");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        std::printf("  %s %.2f", tools[i].name, tools[i].cpuSeconds / inProcess.cpuSeconds);
    }
    std::printf("; peak memory");
    for (std::size_t i = 1; i < tools.size(); ++i) {
        std::printf("  %s %.2f", tools[i].name,
                    static_cast<double>(inProcess.peakKb) / static_cast<double>(tools[i].peakKb));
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
    const std::vector<Peer> wordPeers = {{"antiword", {}}, {"catdoc", {}}};
    const std::vector<Peer> presentationPeers = {{"catppt", {}}};
    // pdftotext writes the text beside the file unless told "-" (standard output).
    const std::vector<Peer> pdfPeers = {{"pdftotext", {"-"}}};
    const std::vector<Peer> spreadsheetPeers = {{"xls2csv", {}}};
    const std::vector<Peer> rtfPeers = {{"unrtf", {"--text"}}};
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
