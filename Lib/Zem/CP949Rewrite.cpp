// The rewrite of code page 949 RTF: its double-byte \'hh\'hh pairs become \u escapes, so that a
// reader converting one escaped byte at a time still sees whole characters.
#include <string>

#include "HexDigit.h"
#include "Zem/RTFParser.h"
#include "platform/Locale.h"

namespace Zem {

namespace {

constexpr std::size_t kHeadSearch = 100;
constexpr char kHeader[] = "{\\rtf1\\ansi\\ansicpg1252\\uc1";

void WriteByteEscape(std::string& out, unsigned byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out.push_back(kDigits[(byte >> 4) & 0xF]);
    out.push_back(kDigits[byte & 0xF]);
}

}  // namespace

bool ConvertCP949RtfToUnicodeRtf(std::string_view input, std::string& output, bool useCharacter) {
    const std::string_view head = input.substr(0, 1024);
    const std::size_t word = head.find("\\ansicpg");
    if (word == std::string_view::npos || word >= kHeadSearch) {
        return false;
    }
    std::size_t numberEnd = word + 8;
    while (numberEnd < head.size() && head[numberEnd] != '\\' && head[numberEnd] != ' ') {
        ++numberEnd;
    }
    if (numberEnd >= head.size() || head.substr(word + 8, numberEnd - word - 8) != "949") {
        return false;
    }
    std::string out = kHeader;
    std::size_t at = numberEnd;
    // The document's own \ucN would disagree with the replacements written here: dropped.
    const std::size_t uc = input.substr(at, kHeadSearch).find("\\uc");
    if (uc != std::string_view::npos && at + uc + 3 < input.size() && input[at + uc + 3] >= '0' &&
        input[at + uc + 3] <= '9') {
        out.append(input.substr(at, uc));
        at += uc + 4;
    }
    // Loaded once per thread: a converter belongs to one thread.
    thread_local TZemCodePage table(cpi949, cpiUnicode);
    // escaped means that a backslash was read but not yet written; lead holds the first byte of a
    // pair until its second arrives, or -1.
    bool escaped = false;
    int lead = -1;
    const auto flushLead = [&]() {
        if (lead >= 0) {
            WriteByteEscape(out, static_cast<unsigned>(lead));
            lead = -1;
        }
    };
    while (at < input.size()) {
        const char c = input[at];
        if (!escaped) {
            // A pending lead is not flushed on a backslash, since the escape may bring its second
            // byte.
            if (c == '\\') {
                escaped = true;  // written with what follows it
            } else {
                flushLead();
                out.push_back(c);
            }
            ++at;
            continue;
        }
        escaped = false;
        const int high = at + 1 < input.size() ? HexDigitValue(input[at + 1]) : -1;
        const int low = at + 2 < input.size() ? HexDigitValue(input[at + 2]) : -1;
        if (c != '\'' || high < 0 || low < 0) {
            flushLead();
            out.push_back('\\');
            out.push_back(c);
            ++at;
            continue;
        }
        const int byte = high * 16 + low;
        at += 3;
        if (lead < 0) {
            if (byte < 128) {
                WriteByteEscape(out, static_cast<unsigned>(byte));
            } else {
                lead = byte;
            }
            continue;
        }
        const auto code = static_cast<std::uint16_t>(lead * 256 + byte);
        std::uint16_t unit = 0;
        // A pair without a mapping goes back out as the two escapes it came from.
        if (!table.Convert(code, unit)) {
            WriteByteEscape(out, static_cast<unsigned>(lead));
            WriteByteEscape(out, static_cast<unsigned>(byte));
        } else {
            out += unit >= 32768 ? "\\u-" + std::to_string(65536 - unit)
                                 : "\\u" + std::to_string(unit);
            // The space ends the number, so a replacement that is a digit is not read as part of
            // it.
            out += ' ';
            if (useCharacter) {
                const std::string ansi = platform::WideToAnsi(std::u16string(1, unit));
                // These three are RTF syntax and need a backslash to count as text.
                out += ansi == "\\" || ansi == "{" || ansi == "}" ? "\\" + ansi : ansi;
            } else {
                out += '?';
            }
        }
        lead = -1;
    }
    // The lead came before a trailing backslash, so it is written first.
    flushLead();
    if (escaped) {
        out.push_back('\\');
    }
    // Assigned only after the last read of input, so input may be a view of output.
    output = std::move(out);
    return true;
}

}  // namespace Zem
