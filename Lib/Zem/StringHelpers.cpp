#include "Zem/StringHelpers.h"

#include <charconv>
#include <cstring>
#include <mutex>

#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace Zem {

std::string Trim(const std::string& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') {
        --end;
    }
    return s.substr(begin, end - begin);
}

bool TextToFloat(const std::string& text, double& value) {
    const std::string trimmed = Trim(text);
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (begin == end || ec != std::errc() || ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

namespace {

bool SameBytes(std::string_view a, std::string_view b, bool ignoreCase) {
    return ignoreCase ? vcl::AnsiCompareText(a, b) == 0 : a == b;
}

}  // namespace

bool StartsWith(const std::string& s, const std::string& prefix, bool ignoreCase) {
    if (s.size() < prefix.size()) {
        return false;
    }
    return SameBytes(std::string_view(s).substr(0, prefix.size()), prefix, ignoreCase);
}

bool EndsWith(const std::string& s, const std::string& suffix, bool ignoreCase) {
    if (s.size() < suffix.size()) {
        return false;
    }
    return SameBytes(std::string_view(s).substr(s.size() - suffix.size()), suffix, ignoreCase);
}

std::int32_t CountChar(const std::string& s, char c) {
    std::int32_t count = 0;
    for (char x : s) {
        if (x == '\0') {
            break;
        }
        count += x == c ? 1 : 0;
    }
    return count;
}

const char* FindSubString(const char* s, const char* sub) {
    if (s == nullptr || sub == nullptr || *sub == '\0') {
        return nullptr;
    }
    return std::strstr(s, sub);
}

std::int32_t PosFrom(const std::string& sub, const std::string& s, std::int32_t from) {
    if (s.empty() || sub.empty() || from < 1 || from > static_cast<std::int32_t>(s.size())) {
        return 0;
    }
    const std::size_t found = s.find(sub, static_cast<std::size_t>(from - 1));
    return found == std::string::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t LastPos(const std::string& sub, const std::string& s, bool caseSensitive) {
    if (s.empty() || sub.empty()) {
        return 0;
    }
    const std::size_t found =
        caseSensitive ? s.rfind(sub) : vcl::AnsiLowerCase(s).rfind(vcl::AnsiLowerCase(sub));
    return found == std::string::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t LastPosStr(const std::string& sub, const std::string& s) {
    return LastPos(sub, s, true);
}

std::int32_t LastPosEnd(const std::string& sub, const std::string& s) {
    const std::int32_t start = LastPos(sub, s, true);
    return start == 0 ? 0 : start + static_cast<std::int32_t>(sub.size()) - 1;
}

std::string ReplaceAllIgnoreCase(const std::string& s, const std::string& pattern,
                                 const std::string& replacement) {
    if (pattern.empty()) {
        return s;
    }
    const std::string lower = vcl::AnsiLowerCase(s);
    const std::string lowerPattern = vcl::AnsiLowerCase(pattern);
    std::string result;
    std::size_t pos = 0;
    while (true) {
        const std::size_t found = lower.find(lowerPattern, pos);
        if (found == std::string::npos) {
            break;
        }
        result.append(s, pos, found - pos);
        result += replacement;
        pos = found + pattern.size();
    }
    result.append(s, pos, std::string::npos);
    return result;
}

std::string ReplaceStrings(const std::string& s, const std::vector<std::string>& patterns,
                           const std::vector<std::string>& replacements) {
    constexpr std::size_t kGrowth = 8192;
    std::string result;
    result.reserve(s.size() + kGrowth);
    std::vector<std::size_t> matched(patterns.size(), 0);
    std::size_t copyFrom = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        std::ptrdiff_t completed = -1;
        for (std::size_t k = 0; k < patterns.size(); ++k) {
            const std::string& p = patterns[k];
            if (p.empty()) {
                continue;
            }
            if (p[matched[k]] == c) {
                if (++matched[k] == p.size() && completed < 0) {
                    completed = static_cast<std::ptrdiff_t>(k);
                }
            } else {
                matched[k] = 0;
            }
        }
        if (completed >= 0) {
            const auto k = static_cast<std::size_t>(completed);
            const std::size_t matchStart = i + 1 - patterns[k].size();
            result.append(s, copyFrom, matchStart - copyFrom);
            result += k < replacements.size() ? replacements[k] : std::string();
            std::fill(matched.begin(), matched.end(), 0);
            copyFrom = i + 1;
        } else {
            for (std::size_t k = 0; k < patterns.size(); ++k) {
                if (matched[k] == patterns[k].size() && !patterns[k].empty()) {
                    matched[k] = 0;
                }
            }
        }
    }
    result.append(s, copyFrom, std::string::npos);
    return result;
}

std::string EscapeAmpersands(const std::string& s) {
    std::string result;
    for (char c : s) {
        result += c;
        if (c == '&') {
            result += '&';
        }
    }
    return result;
}

std::string GetValueFromIndex(const vcl::TStrings& lines, std::int32_t index) {
    const std::string line = lines.Get(index);
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string GetDelimitedField(std::int32_t index, const std::string& s,
                              const std::string& delimiter) {
    if (index < 1 || delimiter.empty()) {
        return index == 1 ? s : std::string();
    }
    const std::string lower = vcl::AnsiLowerCase(s);
    const std::string lowerDelimiter = vcl::AnsiLowerCase(delimiter);
    std::size_t start = 0;
    for (std::int32_t field = 1;; ++field) {
        const std::size_t end = lower.find(lowerDelimiter, start);
        if (field == index) {
            return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + delimiter.size();
    }
}

namespace {

// The token at pos (advanced past it), quotes removed; empty at the end.
std::string GetParamToken(const std::string& s, std::size_t& pos) {
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    while (true) {
        while (at(pos) != '\0' && static_cast<unsigned char>(at(pos)) <= ' ') {
            ++pos;
        }
        if (at(pos) == '"' && at(pos + 1) == '"') {
            pos += 2;
        } else {
            break;
        }
    }
    std::string token;
    while (static_cast<unsigned char>(at(pos)) > ' ') {
        if (at(pos) == '"') {
            ++pos;
            while (at(pos) != '\0' && at(pos) != '"') {
                token += at(pos++);
            }
            if (at(pos) != '\0') {
                ++pos;
            }
        } else {
            token += at(pos++);
        }
    }
    return token;
}

}  // namespace

std::int32_t CommandLineParamCount(const std::string& s) {
    std::size_t pos = 0;
    std::int32_t count = 0;
    while (!GetParamToken(s, pos).empty()) {
        ++count;
    }
    return count;
}

std::string CommandLineParamStr(const std::string& s, std::int32_t index) {
    std::size_t pos = 0;
    std::string token;
    for (std::int32_t i = 0; i <= index; ++i) {
        token = GetParamToken(s, pos);
        if (token.empty()) {
            return {};
        }
    }
    return token;
}

std::vector<std::string> CommandLineParams(const std::string& s) {
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    for (std::string token = GetParamToken(s, pos); !token.empty(); token = GetParamToken(s, pos)) {
        tokens.push_back(std::move(token));
    }
    return tokens;
}

void SplitCommandLine(const std::string& s, std::string& program, std::string& params) {
    program.clear();
    params.clear();
    if (s.empty()) {
        return;
    }
    std::size_t end;  // the program part is s[0, end)
    const std::size_t exe = vcl::AnsiUpperCase(s).find(".EXE");
    if (exe != std::string::npos) {
        end = std::min(s.size(), exe + 5);
    } else if (const std::size_t open = s.find('"'); open != std::string::npos) {
        const std::size_t close = s.find('"', open + 1);
        end = close == std::string::npos ? s.size() : close + 1;
    } else {
        const std::size_t slash = s.rfind('\\');
        const std::size_t blank = s.find(' ', slash == std::string::npos ? 0 : slash);
        end = blank == std::string::npos ? s.size() : blank;
    }
    std::string part = s.substr(0, end);
    if (!part.empty() && part.front() == '"') {
        part.erase(0, 1);
    }
    if (!part.empty() && part.back() == '"') {
        part.pop_back();
    }
    program = Trim(part);
    params = Trim(s.substr(end));
}

void SplitterInit(TSplitter& splitter, const char* text, char separator) {
    splitter.text = text;
    splitter.separator = separator;
    splitter.position = -1;
}

bool SplitterNext(TSplitter& splitter, const char*& start, std::int32_t& length) {
    start = nullptr;
    length = 0;
    if (splitter.text == nullptr) {
        return false;
    }
    const auto size = static_cast<std::int32_t>(std::strlen(splitter.text));
    const std::int32_t first = splitter.position + 1;
    if (first > size) {
        return false;
    }
    const char* sep = static_cast<const char*>(std::memchr(
        splitter.text + first, splitter.separator, static_cast<std::size_t>(size - first)));
    const std::int32_t end = sep == nullptr ? size : static_cast<std::int32_t>(sep - splitter.text);
    if (end > first) {
        start = splitter.text + first;
        length = end - first;
    }
    splitter.position = end;
    return sep != nullptr;
}

std::string SplitterNextString(TSplitter& splitter) {
    const char* start;
    std::int32_t length;
    SplitterNext(splitter, start, length);
    return start == nullptr ? std::string() : std::string(start, static_cast<std::size_t>(length));
}

bool SplitterSkip(TSplitter& splitter, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const char* start;
        std::int32_t length;
        if (!SplitterNext(splitter, start, length)) {
            return false;
        }
    }
    return true;
}

std::string GetSplitField(const std::string& s, std::int32_t index, char sep) {
    TSplitter splitter;
    SplitterInit(splitter, s.c_str(), sep);
    if (index < 1 || !SplitterSkip(splitter, index - 1)) {
        return {};
    }
    return SplitterNextString(splitter);
}

bool TryHexToInt(const std::string& s, std::int32_t& value) {
    if (s.empty()) {
        return false;
    }
    std::uint32_t result = 0;
    std::uint32_t weight = 1;
    for (std::size_t i = s.size(); i-- > 0;) {
        const char c = s[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c == '-' && i == 0 && s.size() > 1) {
            result = 0u - result;
            continue;
        } else {
            return false;
        }
        result += digit * weight;
        weight *= 16;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

namespace {

struct BoolStrings {
    std::vector<std::string> trueStrings{"True"};
    std::vector<std::string> falseStrings{"False"};
};

const BoolStrings& TheBoolStrings() {
    static const BoolStrings strings;
    return strings;
}

}  // namespace

bool TryStrToBoolean(const std::string& s, bool& value) {
    double number;
    if (TextToFloat(s, number)) {
        value = number != 0;
        return true;
    }
    const BoolStrings& strings = TheBoolStrings();
    for (const std::string& t : strings.trueStrings) {
        if (vcl::AnsiCompareText(s, t) == 0) {
            value = true;
            return true;
        }
    }
    for (const std::string& f : strings.falseStrings) {
        if (vcl::AnsiCompareText(s, f) == 0) {
            value = false;
            return true;
        }
    }
    return false;
}

bool StrToBoolean(const std::string& s) {
    bool value;
    if (!TryStrToBoolean(s, value)) {
        throw vcl::EConvertError(vcl::FormatText("'%s' is not a valid Boolean value", s.c_str()));
    }
    return value;
}

bool StrToBooleanDef(const std::string& s, bool def) {
    bool value;
    return TryStrToBoolean(s, value) ? value : def;
}

std::string BoolToString(bool b, bool useBoolStrings) {
    if (!useBoolStrings) {
        return b ? "-1" : "0";
    }
    const BoolStrings& strings = TheBoolStrings();
    return b ? strings.trueStrings.front() : strings.falseStrings.front();
}

}  // namespace Zem
