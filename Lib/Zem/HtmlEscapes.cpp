#include "Zem/HtmlEscapes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "VrelParser/HtmlEntities.h"

namespace Zem {

namespace {

std::uint8_t LowerAscii(std::uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c;
}

// Searches in [from, end) of units of type U for the first unit equal to what, remembering the
// last answer so that searches from rising positions over one buffer stay linear in its length.
// One cache serves one run over one buffer (the escaper resets it at the start of each run).
template <typename U>
class NextUnitCache {
public:
    const U* Find(const U* from, const U* end, U what) {
        if (m_valid && from >= m_from && (m_found == nullptr || from <= m_found)) {
            return m_found;
        }
        const U* p = from;
        while (p < end && *p != what) {
            ++p;
        }
        m_from = from;
        m_found = p < end ? p : nullptr;
        m_valid = true;
        return m_found;
    }

private:
    const U* m_from = nullptr;
    const U* m_found = nullptr;
    bool m_valid = false;
};

template <typename U>
U LowerUnit(U c) {
    return c >= 'A' && c <= 'Z' ? static_cast<U>(c + 32) : c;
}

// The lower-cased name of the tag whose "<" is at tag: up to the first unit of code 32 or less
// or the ">". Only names of up to 8 units are ever compared, so a longer one is cut after its
// ninth unit (it then equals none of them).
template <typename U>
std::basic_string<U> TagName(const U* tag, const U* end) {
    constexpr std::size_t kLongest = 9;
    std::basic_string<U> name;
    for (const U* p = tag + 1; p<end&& * p> 32 && *p != '>' && name.size() < kLongest; ++p) {
        name.push_back(LowerUnit(*p));
    }
    return name;
}

// The tag stripper shared by the 8-bit and the wide forms. Returns the end (one past the ">")
// of what is removed at the "<" at tag, or null when nothing is removed there.
template <typename U>
class TagStripper {
public:
    // wide: a following tag counts only when its ">" comes before any further "<".
    explicit TagStripper(bool wide) : m_wide(wide) {}

    const U* Strip(const U* tag, const U* end) {
        const U* close = m_gt.Find(tag + 1, end, static_cast<U>('>'));
        if (close == nullptr) {
            return nullptr;
        }
        const std::basic_string<U> name = TagName(tag, end);
        if (IsBlockName(name)) {
            if (const U* blockEnd = FindClosing(name, close + 1, end)) {
                return blockEnd;
            }
        }
        return close + 1;
    }

private:
    static bool IsBlockName(const std::basic_string<U>& name) {
        static const U kScript[] = {'s', 'c', 'r', 'i', 'p', 't', 0};
        static const U kStyle[] = {'s', 't', 'y', 'l', 'e', 0};
        return name == kScript || name == kStyle;
    }

    // The end of the closing tag "/" + name after from, or null.
    const U* FindClosing(const std::basic_string<U>& name, const U* from, const U* end) {
        const bool script = name.size() == 6;
        const U*& failedFrom = script ? m_noScriptCloseFrom : m_noStyleCloseFrom;
        if (failedFrom != nullptr && from >= failedFrom) {
            return nullptr;  // an earlier search of this run found none from before here
        }
        std::basic_string<U> wanted(1, static_cast<U>('/'));
        wanted += name;
        const U* p = from;
        for (;;) {
            const U* open = m_lt.Find(p, end, static_cast<U>('<'));
            if (open == nullptr) {
                break;
            }
            const U* close = m_gtInner.Find(open + 1, end, static_cast<U>('>'));
            if (close == nullptr) {
                break;
            }
            if (m_wide) {
                const U* nextOpen = m_ltInner.Find(open + 1, end, static_cast<U>('<'));
                if (nextOpen != nullptr && nextOpen < close) {
                    p = nextOpen;
                    continue;
                }
            }
            const std::basic_string<U> tagName = TagName(open, end);
            if (tagName.empty()) {
                break;
            }
            if (tagName == wanted) {
                return close + 1;
            }
            p = close + 1;
        }
        failedFrom = from;
        return nullptr;
    }

    bool m_wide;
    NextUnitCache<U> m_gt;
    NextUnitCache<U> m_lt;
    NextUnitCache<U> m_gtInner;
    NextUnitCache<U> m_ltInner;
    const U* m_noScriptCloseFrom = nullptr;
    const U* m_noStyleCloseFrom = nullptr;
};

// Whether a tag of this name (lower case, as TagName gives it) separates the words on its two
// sides when a browser shows the page: every tag but the inline ones of running text does (a
// paragraph, a line break, a cell, the title, a comment, any unknown tag).
// Up to eight ASCII letters packed into one number, the first in the lowest byte.
constexpr std::uint64_t PackName(std::string_view name) {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        packed |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(name[i])) << (8 * i);
    }
    return packed;
}

template <typename U>
bool SeparatesWords(const std::basic_string<U>& tagName) {
    std::size_t begin = 0;
    std::size_t end = tagName.size();
    if (begin < end && tagName[begin] == '/') {
        ++begin;
    }
    if (begin < end && tagName[end - 1] == '/') {
        --end;
    }
    // Every inline name is at most seven letters long: longer ones and the empty one are
    // compared as the number of their packed letters.
    if (end - begin > 7) {
        return true;
    }
    std::uint64_t packed = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const U unit = tagName[i];
        if (unit > 127 || unit == 0) {
            return true;
        }
        packed |= static_cast<std::uint64_t>(unit) << (8 * (i - begin));
    }
    static constexpr std::uint64_t kInline[] = {
        PackName("a"),      PackName("abbr"),   PackName("acronym"), PackName("b"),
        PackName("bdi"),    PackName("bdo"),    PackName("big"),     PackName("cite"),
        PackName("code"),   PackName("data"),   PackName("del"),     PackName("dfn"),
        PackName("em"),     PackName("font"),   PackName("i"),       PackName("ins"),
        PackName("kbd"),    PackName("mark"),   PackName("nobr"),    PackName("q"),
        PackName("s"),      PackName("samp"),   PackName("small"),   PackName("span"),
        PackName("strike"), PackName("strong"), PackName("sub"),     PackName("sup"),
        PackName("time"),   PackName("tt"),     PackName("u"),       PackName("var"),
        PackName("wbr")};
    for (std::uint64_t inlineName : kInline) {
        if (packed == inlineName) {
            return false;
        }
    }
    return true;
}

int HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

struct TEscapeStringHTMLToText::Run {
    TagStripper<std::uint8_t> stripper{false};
};

TEscapeStringHTMLToText::TEscapeStringHTMLToText() : m_run(std::make_unique<Run>()) {}
TEscapeStringHTMLToText::~TEscapeStringHTMLToText() = default;

void TEscapeStringHTMLToText::BeginRun() {
    *m_run = Run();
}

void TEscapeStringHTMLToText::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                         std::int32_t& consumed, std::int32_t& outLen,
                                         const std::uint8_t*& out) {
    const std::uint8_t* end = src + remaining;
    if (*src != '<') {
        // Text up to the next "<" is kept as one run, not byte by byte.
        const void* next = std::memchr(src, '<', static_cast<std::size_t>(remaining));
        const std::int32_t kept =
            static_cast<std::int32_t>((next ? static_cast<const std::uint8_t*>(next) : end) - src);
        consumed = kept;
        outLen = kept;
        return;
    }
    const std::uint8_t* removed = m_run->stripper.Strip(src, end);
    if (removed == nullptr) {
        outLen = 0;  // a "<" that no ">" follows is dropped alone
        return;
    }
    consumed = static_cast<std::int32_t>(removed - src);
    if (removed < end && *removed == '<') {
        outLen = 0;
        return;
    }
    std::uint8_t* buffer = GetBuffer(1);
    buffer[0] = ' ';
    outLen = 1;
    out = buffer;
}

struct TEscapeWideStringHTMLToText::Run {
    const std::uint8_t* start = nullptr;  // the first unit of the run's buffer
    std::u16string units;                 // the buffer's whole units
    TagStripper<char16_t> stripper{true};
};

TEscapeWideStringHTMLToText::TEscapeWideStringHTMLToText() : m_run(std::make_unique<Run>()) {}
TEscapeWideStringHTMLToText::~TEscapeWideStringHTMLToText() = default;

void TEscapeWideStringHTMLToText::BeginRun() {
    *m_run = Run();
}

void TEscapeWideStringHTMLToText::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                             std::int32_t& consumed, std::int32_t& outLen,
                                             const std::uint8_t*& out) {
    // One unit is two bytes; the base calls at every unit boundary because each call consumes
    // a whole unit.
    consumed = 2;
    outLen = 2;
    if (remaining < 2) {
        consumed = remaining;
        outLen = remaining;
        return;
    }
    Run& run = *m_run;
    if (run.start == nullptr) {
        // The first call of a run is at the buffer's start: its whole units are decoded once.
        const std::int32_t count = remaining / 2;
        run.start = src;
        run.units.resize(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            run.units[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(src[2 * i] | (src[2 * i + 1] << 8));
        }
    }
    const auto index = static_cast<std::size_t>(src - run.start) / 2;
    const char16_t* unit = run.units.data() + index;
    const char16_t* unitEnd = run.units.data() + run.units.size();
    if (*unit != u'<') {
        // Text up to the next "<" is kept as one run, not unit by unit.
        const char16_t* next =
            std::char_traits<char16_t>::find(unit, static_cast<std::size_t>(unitEnd - unit), u'<');
        const std::int32_t kept = static_cast<std::int32_t>((next ? next : unitEnd) - unit) * 2;
        consumed = kept;
        outLen = kept;
        return;
    }
    const char16_t* removed = run.stripper.Strip(unit, unitEnd);
    if (removed == nullptr) {
        return;  // kept
    }
    consumed = static_cast<std::int32_t>(removed - unit) * 2;
    outLen = 0;
    if (SeparatesWords(TagName(unit, unitEnd))) {
        std::uint8_t* buffer = GetBuffer(2);
        buffer[0] = ' ';
        buffer[1] = 0;
        outLen = 2;
        out = buffer;
    }
}

std::size_t StripHtmlTags(char16_t* html, std::size_t size) {
    // What is written never passes what is read, and the stripper only looks ahead of the
    // read position, so the page is its own output.
    TagStripper<char16_t> stripper{true};
    char16_t* const begin = html;
    const char16_t* const end = begin + size;
    char16_t* out = begin;
    const char16_t* unit = begin;
    while (unit < end) {
        if (*unit != u'<') {
            const char16_t* next =
                std::char_traits<char16_t>::find(unit, static_cast<std::size_t>(end - unit), u'<');
            if (next == nullptr) {
                next = end;
            }
            const auto kept = static_cast<std::size_t>(next - unit);
            if (out != unit) {
                std::char_traits<char16_t>::move(out, unit, kept);
            }
            out += kept;
            unit = next;
            continue;
        }
        const char16_t* removed = stripper.Strip(unit, end);
        if (removed == nullptr) {
            *out++ = *unit++;  // kept
            continue;
        }
        const bool separates = SeparatesWords(TagName(unit, end));
        unit = removed;
        if (separates) {
            *out++ = u' ';
        }
    }
    return static_cast<std::size_t>(out - begin);
}

void StripHtmlTags(std::u16string& html) {
    html.resize(StripHtmlTags(html.data(), html.size()));
}

std::u16string DecodeCharacterReferences(const std::u16string& text) {
    Vrel::WString decoded;
    if (!VrelParser::HtmlEntities::GetInstance()->Unescape(text, decoded)) {
        return text;
    }
    return decoded;
}

std::u16string HtmlToText(const std::u16string& html) {
    std::u16string text = html;
    StripHtmlTags(text);
    return DecodeCharacterReferences(text);
}

void TEscapeStringURLToIso::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                       std::int32_t& consumed, std::int32_t& outLen,
                                       const std::uint8_t*& out) {
    if (*src != '%' || remaining <= 2) {
        return;
    }
    const int high = HexValue(src[1]);
    const int low = HexValue(src[2]);
    if (high < 0 || low < 0) {
        return;  // not an escape: kept as written
    }
    std::uint8_t* buffer = GetBuffer(1);
    buffer[0] = static_cast<std::uint8_t>(high * 16 + low);
    consumed = 3;
    outLen = 1;
    out = buffer;
}

std::int32_t THTMLBindingsList::Add(const THTMLBindingCodeRecord& record) {
    const auto index = static_cast<std::int32_t>(m_records.size());
    m_records.push_back(record);
    m_first.emplace(record.Name, index);
    return index;
}

const THTMLBindingCodeRecord* THTMLBindingsList::Find(const std::string& name) const {
    const auto it = m_first.find(name);
    return it == m_first.end() ? nullptr : &m_records[static_cast<std::size_t>(it->second)];
}

void TBaseHTMLConvertion::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                     std::int32_t& consumed, std::int32_t& outLen,
                                     const std::uint8_t*& out) {
    if (m_bindings.GetCount() == 0) {
        FillBindings(m_bindings, m_maxNameLength);
    }
    if (*src != '&') {
        return;
    }
    // The next ";" is remembered for the run, so that many "&" before one ";" stay linear.
    const std::uint8_t* end = src + remaining;
    if (!m_semicolonValid || src + 1 < m_semicolonFrom ||
        (m_semicolon != nullptr && src + 1 > m_semicolon)) {
        const std::uint8_t* p = src + 1;
        while (p < end && *p != ';') {
            ++p;
        }
        m_semicolonFrom = src + 1;
        m_semicolon = p < end ? p : nullptr;
        m_semicolonValid = true;
    }
    const std::uint8_t* semicolon = m_semicolon;
    if (semicolon == nullptr) {
        return;
    }
    const auto nameLength = static_cast<std::int32_t>(semicolon - src - 1);
    std::int32_t code = -1;
    if (nameLength >= 1 && nameLength <= m_maxNameLength) {
        std::string name(reinterpret_cast<const char*>(src + 1),
                         static_cast<std::size_t>(nameLength));
        for (char& c : name) {
            c = static_cast<char>(LowerAscii(static_cast<std::uint8_t>(c)));
        }
        if (const THTMLBindingCodeRecord* record = m_bindings.Find(name)) {
            code = record->Code & 0xFF;
        }
    }
    if (code < 0 && nameLength > 1 && src[1] == '#') {
        // A numeric reference: decimal, or hexadecimal after "x"; anything else stays as written.
        const std::uint8_t* digits = src + 2;
        int base = 10;
        if (LowerAscii(*digits) == 'x') {
            base = 16;
            ++digits;
        }
        if (digits == semicolon) {
            return;
        }
        std::uint32_t value = 0;
        for (const std::uint8_t* p = digits; p < semicolon; ++p) {
            const int digit = base == 16 ? HexValue(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0) {
                return;
            }
            if (value < 256) {
                value =
                    value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
            }
        }
        code = value >= 256 ? '?' : static_cast<std::int32_t>(value);
    }
    if (code < 0) {
        return;
    }
    m_byte = static_cast<std::uint8_t>(code);
    consumed = nameLength + 2;
    outLen = 1;
    out = &m_byte;
}

namespace {

enum Action : std::uint8_t { kNone, kSkip, kAppend, kRestart };

struct Transition {
    std::uint8_t next = 0;
    Action action = kNone;
};

constexpr int kClasses = 17;
constexpr int kStates = 27;

int CharClass(std::uint8_t c) {
    switch (LowerAscii(c)) {
        case '/':
            return 0;
        case ':':
            return 1;
        case '@':
            return 2;
        case 'a':
            return 3;
        case 'f':
            return 4;
        case 'h':
            return 5;
        case 'i':
            return 6;
        case 'l':
            return 7;
        case 'm':
            return 8;
        case 'n':
            return 9;
        case 'o':
            return 10;
        case 'p':
            return 11;
        case 't':
            return 12;
        case 's':
            return 13;
        case '&':
        case '?':
            return 14;
        default:
            break;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (c != 0 && std::strchr("!'()*-._~", c) != nullptr)) {
        return 15;
    }
    return 16;
}

using Table = std::array<std::array<Transition, kClasses>, kStates>;

Table BuildTable() {
    Table t{};
    auto skip = [&t](int state, int cls, int next) { t[state][cls] = {std::uint8_t(next), kSkip}; };
    auto append = [&t](int state, int cls) { t[state][cls] = {std::uint8_t(state), kAppend}; };
    skip(0, 4, 20);
    skip(0, 5, 3);
    skip(0, 8, 12);
    skip(0, 9, 1);
    skip(1, 9, 2);
    skip(2, 12, 5);
    skip(3, 12, 4);
    skip(3, 13, 3);
    skip(4, 12, 5);
    skip(5, 11, 6);
    skip(6, 1, 8);
    skip(6, 13, 7);
    skip(7, 1, 8);
    skip(8, 0, 9);
    skip(9, 0, 10);
    skip(10, 0, 11);
    skip(10, 1, 11);
    skip(10, 14, 11);
    for (int cls = 2; cls <= 13; ++cls) {
        append(10, cls);
    }
    append(10, 15);
    for (int cls = 0; cls < kClasses; ++cls) {
        skip(11, cls, 11);
        skip(18, cls, 18);
    }
    skip(12, 3, 13);
    skip(13, 6, 14);
    skip(14, 7, 15);
    skip(15, 12, 16);
    skip(15, 13, 16);
    skip(16, 10, 17);
    skip(17, 1, 18);
    skip(18, 2, 19);
    for (int cls = 3; cls <= 13; ++cls) {
        append(19, cls);
        append(25, cls);
    }
    append(19, 15);
    append(25, 15);
    skip(20, 12, 21);
    skip(21, 11, 22);
    skip(22, 1, 23);
    skip(23, 0, 24);
    skip(24, 0, 25);
    skip(25, 0, 11);
    skip(25, 1, 26);
    t[25][2] = {10, kRestart};
    t[26][2] = {10, kRestart};
    for (int cls = 0; cls <= 15; ++cls) {
        if (cls != 2) {
            skip(26, cls, 26);
        }
    }
    return t;
}

}  // namespace

std::string TDomainExtractor::Extract(const std::string& url) {
    static const Table kTable = BuildTable();
    std::string domain;
    m_state = 0;
    for (char ch : url) {
        const auto c = static_cast<std::uint8_t>(ch == '\\' ? '/' : ch);
        const Transition& step = kTable[m_state][CharClass(c)];
        switch (step.action) {
            case kNone:
                throw EInvalidAddress();
            case kSkip:
                break;
            case kAppend:
                domain.push_back(static_cast<char>(c));
                break;
            case kRestart:
                domain.clear();
                break;
        }
        m_state = step.next;
    }
    switch (m_state) {
        case 10:
        case 11:
        case 19:
        case 25:
        case 26:
            return domain;
        default:
            throw EInvalidAddress();
    }
}

std::string EscapeMarkup(std::string_view text, unsigned rules) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                if ((rules & kEscapeApostrophe) != 0) {
                    out += "&#39;";
                    continue;
                }
                break;
            case '\t':
                if ((rules & kEscapeLineEnds) != 0) {
                    out += "&#9;";
                    continue;
                }
                break;
            case '\n':
                if ((rules & kLineEndsAsBreaks) != 0) {
                    continue;
                }
                if ((rules & kEscapeLineEnds) != 0) {
                    out += "&#10;";
                    continue;
                }
                break;
            case '\r':
                if ((rules & kLineEndsAsBreaks) != 0) {
                    out += "<br>";
                    continue;
                }
                if ((rules & kEscapeLineEnds) != 0) {
                    out += "&#13;";
                    continue;
                }
                break;
            default:
                break;
        }
        out += c;
    }
    return out;
}

}  // namespace Zem
