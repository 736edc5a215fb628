// The converter's own reader of Excel workbooks beside FreeXL's: for each file, the table that
// FreeXL's reading makes and the one of the converter's own reader, whether they are the same,
// what the own reader answered, and the CPU time of each reading. Differences are printed as
// the first differing row.
//   bench_xls_readers [--rounds N] file.xls ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ReaderChild.h"
#include "converterstest/FreeXLReference.h"
#include "excel/XLSConverter.h"

namespace {

using DudovOduvuzaruvNS::BIFF8Outcome;
using DudovOduvuzaruvNS::ChildInput;
using DudovOduvuzaruvNS::XLSConverter;

// A path that cannot be opened gives an empty string without an error, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// CPU time of all threads of this process together, so waiting for the disk or for other programs
// is not counted. Only the difference between two calls is used.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The table as lines of text: "S name", then the rows' cells joined by tabs.
std::vector<std::string> Lines(const std::string& table) {
    std::vector<std::string> lines;
    ChildInput in(table);
    char kind = 0;
    std::string text;
    // Each record opens with a kind byte that tells what follows: S a text, R a count and that
    // many texts, X a code byte. A row of the cells a and b becomes R, tab, a, tab, b. Input that
    // ends between two records ends the loop without a line of its own.
    while (in.Byte(kind)) {
        // An S whose text cannot be read matches none of the later kinds either, so it comes out
        // as a bad table.
        if (kind == 'S' && in.Text(text)) {
            lines.push_back("S " + text);
        } else if (kind == 'R') {
            std::uint32_t count = 0;
            if (!in.Count(count)) {
                break;
            }
            std::string line = "R";
            // A text that cannot be read ends the row early, and the row keeps the cells read so
            // far.
            for (std::uint32_t i = 0; i < count && in.Text(text); ++i) {
                line += "\t" + text;
            }
            lines.push_back(line);
        } else if (kind == 'Z') {
            // The end mark gets a line too, so a table that was cut short differs from a complete
            // one with the same rows.
            lines.push_back("Z");
            break;
        } else if (kind == 'X') {
            char code = 0;
            in.Byte(code);
            lines.push_back(code == 2 ? "X encrypted" : "X damaged");
            break;
        } else {
            lines.push_back("? bad table");
            break;
        }
    }
    return lines;
}

const char* OutcomeName(BIFF8Outcome outcome) {
    switch (outcome) {
        case BIFF8Outcome::kDone:
            return "own";
        case BIFF8Outcome::kDamaged:
            return "own (damaged)";
        case BIFF8Outcome::kEncrypted:
            return "own (encrypted)";
        case BIFF8Outcome::kOther:
            return "own (no book)";
        case BIFF8Outcome::kStopped:
            return "stopped";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            files.push_back(argv[i]);
        }
    }
    const std::string path = "/tmp/bench_xls_readers.xls";
    int differing = 0;
    double freexlSeconds = 0;
    double ownSeconds = 0;
    for (const std::string& file : files) {
        const std::string bytes = ReadFile(file);
        std::string freexl;
        double start = CpuSeconds();
        for (int round = 0; round < rounds; ++round) {
            freexl = DudovOduvuzaruvNS::FreeXLTable(bytes, path);
        }
        const double freexlTime = CpuSeconds() - start;
        std::string own;
        const bool stop = false;
        BIFF8Outcome outcome = BIFF8Outcome::kOther;
        start = CpuSeconds();
        for (int round = 0; round < rounds; ++round) {
            // ReadOwnTable fills the string it is given, so each round hands it an empty one.
            own.clear();
            outcome = XLSConverter::ReadOwnTable(bytes, "", 6, stop, own);
        }
        const double ownTime = CpuSeconds() - start;
        const std::vector<std::string> a = Lines(freexl);
        // Only a finished reading is compared line by line. A damaged book is the same only when
        // FreeXL's table is the single line "X damaged" too. For the other outcomes FreeXL's lines
        // stand on both sides, so such a file counts as the same.
        const std::vector<std::string> b = outcome == BIFF8Outcome::kDone ? Lines(own)
                                           : outcome == BIFF8Outcome::kDamaged
                                               ? std::vector<std::string>{"X damaged"}
                                               : a;
        const bool same = a == b;
        // The totals take only the files that the own reader finished, and they sum all rounds,
        // while the line printed per file is an average: 5 rounds of 10 ms add 50 ms here and
        // print 10 ms.
        if (outcome == BIFF8Outcome::kDone) {
            freexlSeconds += freexlTime;
            ownSeconds += ownTime;
        }
        std::printf("%-7s %-14s FreeXL %8.2f ms  own %8.2f ms  %s\n", same ? "same" : "DIFFER",
                    OutcomeName(outcome), freexlTime * 1e3 / rounds, ownTime * 1e3 / rounds,
                    file.c_str());
        if (!same) {
            ++differing;
            // Every differing line when both have as many, else the first.
            int shown = 0;
            for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 20; ++i) {
                if (i < a.size() && i < b.size() && a[i] == b[i]) {
                    continue;
                }
                std::printf("    line %zu of %zu/%zu\n    FreeXL: %.300s\n    own:    %.300s\n", i,
                            a.size(), b.size(), i < a.size() ? a[i].c_str() : "(end)",
                            i < b.size() ? b[i].c_str() : "(end)");
                ++shown;
                // With unequal lengths one missing row shifts all the rows after it, so further
                // differences would say little.
                if (a.size() != b.size()) {
                    break;
                }
            }
        }
    }
    std::printf("%zu files, %d differ; own reader's files: FreeXL %.1f ms, own %.1f ms (%.1fx)\n",
                files.size(), differing, freexlSeconds * 1e3, ownSeconds * 1e3,
                ownSeconds > 0 ? freexlSeconds / ownSeconds : 0.0);
    // Differences do not change the exit code; a calling script has to read the output.
    return 0;
}
