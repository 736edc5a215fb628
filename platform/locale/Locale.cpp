/*
 * Converts text between UTF-16 and the ANSI code page that fits the user's locale, and formats and
 * parses short dates in the locale's style. The code page and the date format each come from an
 * override if one is set, else from the environment, read once and then kept. Conversions go to a
 * lazily built two-way table for the double-byte code pages and to a scan of a small constant
 * table for the others. Unknown code pages are treated as 1252, and characters that a code page
 * lacks become "?".
 */
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "AnsiTables.h"
#include "DbcsTables.h"
#include "platform/Time.h"

namespace platform {
namespace {

using locale_detail::AnsiTable;
using locale_detail::kAnsiTables;

// No code page here has the number 0, so 0 marks "no override".
std::atomic<std::uint32_t> g_codePageOverride{0};

// The format has more than one field, so the mutex keeps a reader from seeing it half replaced.
struct FormatOverride {
    std::mutex mutex;
    std::optional<ShortDateFormat> format;
};

// A static inside a function is built on first use, so the override also works when called while
// other globals are still being initialized.
FormatOverride& DateOverride() {
    static FormatOverride value;
    return value;
}

// The first of the variables that is set and not empty.
std::string LocaleVariable(const char* category) {
    // This is the POSIX order: LC_ALL beats the single category, which beats LANG. An empty value
    // counts as not set.
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// Falls back to the table of 1252 for an unknown number, so kAnsiTables must contain 1252. The
// result refers to an element of kAnsiTables itself, not a copy; AnsiCaseTablesOf derives an index
// from its address.
const AnsiTable& TableOf(std::uint32_t codePage) {
    const AnsiTable* latin = nullptr;
    for (const AnsiTable& table : kAnsiTables) {
        if (table.codePage == codePage) {
            return table;
        }
        if (table.codePage == 1252) {
            latin = &table;
        }
    }
    return *latin;
}

// An undefined byte keeps its own value as the unit: where high[1] is 0, byte 0x81 becomes U+0081.
// ToByte applies the same rule, so such bytes survive a round trip.
char16_t ToWide(const AnsiTable& table, unsigned char c) {
    if (c < 0x80 || table.high[c - 0x80] == 0) {
        return c;
    }
    return table.high[c - 0x80];
}

char ToByte(const AnsiTable& table, char16_t unit) {
    if (unit < 0x80) {
        return static_cast<char>(unit);
    }
    // The tables are ordered by byte, so the way back is a linear search over 128 entries. The
    // lowest matching byte wins.
    for (unsigned i = 0; i < 128; ++i) {
        const char16_t mapped =
            table.high[i] != 0 ? table.high[i] : static_cast<char16_t>(0x80 + i);
        if (mapped == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// A double-byte code page in both directions: the unit of every code (0 where the code page
// leaves it undefined) and the code of every unit (0 where it has none), built from its table
// on first use.
struct DbcsPage {
    std::uint32_t codePage = 0;
    // Indexed by byte value. Both sets are needed because a lead byte makes a pair only with a
    // valid trail byte after it.
    std::array<bool, 256> lead{};
    std::array<bool, 256> trail{};
    std::unique_ptr<char16_t[]> toWide;
    std::unique_ptr<std::uint16_t[]> toCode;
};

void MarkRange(std::array<bool, 256>& set, unsigned first, unsigned last) {
    for (unsigned c = first; c <= last; ++c) {
        set[c] = true;
    }
}

DbcsPage BuildDbcsPage(const locale_detail::DbcsTable& table) {
    DbcsPage page;
    page.codePage = table.codePage;
    // The lead and trail ranges as Windows reports them for each code page.
    switch (table.codePage) {
        case 932:
            MarkRange(page.lead, 0x81, 0x9F);
            MarkRange(page.lead, 0xE0, 0xFC);
            MarkRange(page.trail, 0x40, 0x7E);
            MarkRange(page.trail, 0x80, 0xFC);
            break;
        case 949:
            MarkRange(page.lead, 0x81, 0xFE);
            MarkRange(page.trail, 0x41, 0x5A);
            MarkRange(page.trail, 0x61, 0x7A);
            MarkRange(page.trail, 0x81, 0xFE);
            break;
        case 950:
            MarkRange(page.lead, 0x81, 0xFE);
            MarkRange(page.trail, 0x40, 0x7E);
            MarkRange(page.trail, 0xA1, 0xFE);
            break;
        default:  // 936
            MarkRange(page.lead, 0x81, 0xFE);
            MarkRange(page.trail, 0x40, 0x7E);
            MarkRange(page.trail, 0x80, 0xFE);
            break;
    }
    // With 65536 entries, every 16-bit code or unit is a valid index without a range check.
    // make_unique zeroes both arrays, and that 0 is the mark for "undefined" the lookups test for.
    page.toWide = std::make_unique<char16_t[]>(65536);
    page.toCode = std::make_unique<std::uint16_t[]>(65536);
    for (std::size_t i = 0; i < table.count; ++i) {
        // An entry of 0x30A28341 would be code 0x8341 with unit U+30A2.
        const auto code = static_cast<std::uint16_t>(table.entries[i] & 0xFFFF);
        const auto unit = static_cast<char16_t>(table.entries[i] >> 16);
        page.toWide[code] = unit;
        // Where two codes give one unit, the first (the lower code) is the one written.
        if (page.toCode[unit] == 0) {
            page.toCode[unit] = code;
        }
    }
    return page;
}

// The tables of the four pages are built one by one, when a conversion first needs them, and
// live until the process ends (no destructor runs for them at exit).
const DbcsPage* DbcsPageOf(std::uint32_t codePage) {
    if (!IsDoubleByteCodePage(codePage)) {
        return nullptr;
    }
    static std::once_flag once[locale_detail::kDbcsTableCount];
    static const DbcsPage* pages[locale_detail::kDbcsTableCount] = {};
    for (std::size_t t = 0; t < locale_detail::kDbcsTableCount; ++t) {
        if (locale_detail::kDbcsTables[t].codePage == codePage) {
            // Each page has its own flag: threads that need the same page wait for one build,
            // while a page that is not used costs no memory.
            std::call_once(once[t], [t] {
                pages[t] = new DbcsPage(BuildDbcsPage(locale_detail::kDbcsTables[t]));
            });
            return pages[t];
        }
    }
    return nullptr;
}

// Gives 2 only for a valid lead byte followed by a valid trail byte inside the text. In 932, 0x83
// 0x41 is one character, but 0x83 0x20, or 0x83 as the last byte, counts as 1. The casts matter
// because a plain char may be negative and would index outside the arrays.
std::size_t DbcsCharSize(const DbcsPage& page, std::string_view text, std::size_t at) {
    return at + 1 < text.size() && page.lead[static_cast<unsigned char>(text[at])] &&
                   page.trail[static_cast<unsigned char>(text[at + 1])]
               ? 2
               : 1;
}

char16_t DbcsSingleToWide(const DbcsPage& page, unsigned char c) {
    if (c < 0x80) {
        return c;
    }
    // A lead byte gets here only without its trail byte, so it stands for no character.
    if (page.lead[c]) {
        return u'?';
    }
    return page.toWide[c] != 0 ? page.toWide[c] : static_cast<char16_t>(c);
}

std::u16string DbcsToWide(const DbcsPage& page, std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (DbcsCharSize(page, text, i) == 2) {
            const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) << 8 |
                                                         static_cast<unsigned char>(text[i + 1]));
            // An undefined pair gives a single "?" and still consumes both bytes, so its trail
            // byte is not read again as a character.
            result.push_back(page.toWide[code] != 0 ? page.toWide[code] : u'?');
            i += 2;
        } else {
            result.push_back(DbcsSingleToWide(page, static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return result;
}

std::string WideToDbcs(const DbcsPage& page, std::u16string_view text) {
    std::string result;
    // Two bytes per unit is the most the loop can write.
    result.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Units are looked up one at a time, so the two halves of a surrogate pair are handled
        // separately. The table holds no codes below 128, which is why ASCII is tested before the
        // code is used.
        const std::uint16_t code = page.toCode[unit];
        if (unit < 0x80) {
            result.push_back(static_cast<char>(unit));
        } else if (code > 0xFF) {
            result.push_back(static_cast<char>(code >> 8));
            result.push_back(static_cast<char>(code & 0xFF));
        } else if (code != 0) {
            result.push_back(static_cast<char>(code));
        } else if (unit <= 0xFF && !page.lead[unit] && page.toWide[unit] == 0) {
            // The mirror of a single byte left undefined, which reads as its own value.
            result.push_back(static_cast<char>(unit));
        } else {
            result.push_back('?');
        }
    }
    return result;
}

}  // namespace

std::uint32_t AnsiCodePageOfLocale(std::string_view localeName) {
    // Cuts at the territory, charset or modifier: "ja_JP.UTF-8" gives "ja". Without any of these
    // marks the whole name is the language. The charset itself has no influence on the result.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    struct Group {
        std::uint32_t codePage;
        std::initializer_list<std::string_view> languages;
    };
    static const Group kGroups[] = {
        {1250, {"cs", "pl", "hu", "sk", "sl", "hr", "ro"}},
        {1251, {"ru", "uk", "bg", "sr", "be"}},
        {1253, {"el"}},
        {1254, {"tr"}},
        {1255, {"he"}},
        {1256, {"ar", "fa"}},
        {1257, {"et", "lv", "lt"}},
        {1258, {"vi"}},
        {874, {"th"}},
        {932, {"ja"}},
        {949, {"ko"}},
    };
    if (language == "zh") {
        // Traditional Chinese where it is written (Taiwan, Hong Kong, Macao), else Simplified.
        const std::string_view country = localeName.substr(language.size());
        for (std::string_view traditional : {"_TW", "_HK", "_MO"}) {
            if (country.substr(0, 3) == traditional) {
                return 950;
            }
        }
        return 936;
    }
    for (const Group& group : kGroups) {
        for (std::string_view name : group.languages) {
            if (name == language) {
                return group.codePage;
            }
        }
    }
    // Also the answer for "C", which LocaleVariable returns when no variable is set.
    return 1252;
}

std::uint32_t AnsiCodePage() {
    // The override is read at each call and so can change at any time, but the locale's code page
    // is fixed by the first call that gets past it. Later changes to the environment have no
    // effect.
    const std::uint32_t pinned = g_codePageOverride.load();
    if (pinned != 0) {
        return pinned;
    }
    static const std::uint32_t user = AnsiCodePageOfLocale(LocaleVariable("LC_CTYPE"));
    return user;
}

void SetAnsiCodePageOverride(std::optional<std::uint32_t> codePage) {
    g_codePageOverride.store(codePage.value_or(0));
}

// The span points into constant tables, so it never dangles. It is empty for a code page that is
// not double-byte.
std::span<const std::uint32_t> DoubleByteCodes(std::uint32_t codePage) {
    for (const auto& table : locale_detail::kDbcsTables) {
        if (table.codePage == codePage) {
            return {table.entries, table.count};
        }
    }
    return {};
}

bool IsDoubleByteCodePage(std::uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsLeadByteOf(std::uint32_t codePage, unsigned char c) {
    const DbcsPage* page = DbcsPageOf(codePage);
    return page != nullptr && page->lead[c];
}

std::size_t CharSizeOf(std::uint32_t codePage, std::string_view text, std::size_t at) {
    const DbcsPage* page = DbcsPageOf(codePage);
    return page != nullptr ? DbcsCharSize(*page, text, at) : 1;
}

bool IsAnsiLeadByte(unsigned char c) {
    return IsLeadByteOf(AnsiCodePage(), c);
}

std::size_t AnsiCharSize(std::string_view text, std::size_t at) {
    return CharSizeOf(AnsiCodePage(), text, at);
}

// Takes one byte alone, so a lead byte of a double-byte code page gives "?". Use AnsiToWide for
// text that may contain pairs.
char16_t AnsiCharToWide(unsigned char c) {
    const std::uint32_t codePage = AnsiCodePage();
    if (const DbcsPage* page = DbcsPageOf(codePage)) {
        return DbcsSingleToWide(*page, c);
    }
    return ToWide(TableOf(codePage), c);
}

std::u16string AnsiToWide(std::string_view text) {
    return CodePageToWide(AnsiCodePage(), text);
}

std::string WideToAnsi(std::u16string_view text) {
    return WideToCodePage(AnsiCodePage(), text);
}

// Both sets of tables are built once, on first use, and live until the process ends, so callers
// may keep the reference.
const AnsiCaseTables& AnsiCaseTablesOf(std::uint32_t codePage) {
    static const std::array<AnsiCaseTables, locale_detail::kAnsiTableCount> all = [] {
        std::array<AnsiCaseTables, locale_detail::kAnsiTableCount> built{};
        for (std::size_t t = 0; t < built.size(); ++t) {
            AnsiCaseTables& cases = built[t];
            for (int c = 0; c < 0x80; ++c) {
                const bool upperAscii = c >= 'A' && c <= 'Z';
                const bool lowerAscii = c >= 'a' && c <= 'z';
                cases.lower[c] = static_cast<unsigned char>(upperAscii ? c + 32 : c);
                cases.upper[c] = static_cast<unsigned char>(lowerAscii ? c - 32 : c);
                // ASCII letters have no accent to remove, so base equals lower here; above 0x7F it
                // comes from its own table.
                cases.base[c] = cases.lower[c];
            }
            for (int c = 0x80; c < 0x100; ++c) {
                cases.lower[c] = kAnsiTables[t].lower[c - 0x80];
                cases.upper[c] = kAnsiTables[t].upper[c - 0x80];
                cases.base[c] = kAnsiTables[t].base[c - 0x80];
            }
        }
        return built;
    }();
    if (IsDoubleByteCodePage(codePage)) {
        // ASCII folds; a byte of 128 and more is a lead or trail byte, or a character without
        // case (the half-width katakana of 932).
        static const AnsiCaseTables asciiOnly = [] {
            AnsiCaseTables cases{};
            for (int c = 0; c < 0x100; ++c) {
                const bool upperAscii = c >= 'A' && c <= 'Z';
                const bool lowerAscii = c >= 'a' && c <= 'z';
                cases.lower[c] = static_cast<unsigned char>(upperAscii ? c + 32 : c);
                cases.upper[c] = static_cast<unsigned char>(lowerAscii ? c - 32 : c);
                cases.base[c] = cases.lower[c];
            }
            return cases;
        }();
        return asciiOnly;
    }
    const AnsiTable& table = TableOf(codePage);
    // built was filled in the order of kAnsiTables, so the position of the found table is also the
    // index here. An unknown code page thus gets the case tables of 1252.
    return all[static_cast<std::size_t>(&table - kAnsiTables)];
}

const AnsiCaseTables& CurrentAnsiCaseTables() {
    return AnsiCaseTablesOf(AnsiCodePage());
}

std::u16string CodePageToWide(std::uint32_t codePage, std::string_view text) {
    if (const DbcsPage* page = DbcsPageOf(codePage)) {
        return DbcsToWide(*page, text);
    }
    const AnsiTable& table = TableOf(codePage);
    std::u16string result;
    result.reserve(text.size());
    for (char c : text) {
        result.push_back(ToWide(table, static_cast<unsigned char>(c)));
    }
    return result;
}

std::string WideToCodePage(std::uint32_t codePage, std::u16string_view text) {
    if (const DbcsPage* page = DbcsPageOf(codePage)) {
        return WideToDbcs(*page, text);
    }
    const AnsiTable& table = TableOf(codePage);
    std::string result;
    result.reserve(text.size());
    for (char16_t unit : text) {
        result.push_back(ToByte(table, unit));
    }
    return result;
}

// Reduces a strftime pattern to an order of d, m and y plus one separator. "%d.%m.%Y" gives "dmy"
// and ".". A pattern without exactly three fields, or without a separator, yields the default
// format.
ShortDateFormat ShortDateFormatOfPattern(std::string_view pattern) {
    // The fields in the order they appear, and the first separator after the first field.
    std::string fields;
    char separator = 0;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            // Blanks do not count, so "%d. %m. %Y" has the separator ".", while "%d %b %Y" has
            // none and falls back to the default.
            if (!fields.empty() && fields.size() < 3 && separator == 0 && pattern[i] != ' ') {
                separator = pattern[i];
            }
            continue;
        }
        std::size_t at = i + 1;
        // Skips the strftime modifiers and padding flags, so "%-d" and "%Od" read as "%d".
        while (at < pattern.size() && (pattern[at] == 'E' || pattern[at] == 'O' ||
                                       pattern[at] == '-' || pattern[at] == '0')) {
            ++at;
        }
        if (at >= pattern.size()) {
            break;
        }
        switch (pattern[at]) {
            case 'd':
            case 'e':
                fields += 'd';
                break;
            case 'm':
            case 'b':
            case 'h':
                fields += 'm';
                break;
            case 'y':
            case 'Y':
            case 'C':
                fields += 'y';
                break;
            // %F and %D stand for whole dates, so one conversion supplies all three fields and the
            // separator.
            case 'F':
                fields += "ymd";
                separator = '-';
                break;
            case 'D':
                fields += "mdy";
                separator = '/';
                break;
            default:
                break;
        }
        // Continues after the conversion letter, so that it is not mistaken for a separator.
        i = at;
    }
    const ShortDateFormat fallback;
    if (fields.size() != 3 || separator == 0) {
        return fallback;
    }
    ShortDateFormat format;
    // Dates are 8-bit text of the ANSI code page: a separator that is not a printable ASCII
    // character (the first byte of a UTF-8 sequence, say) becomes "/".
    const auto byte = static_cast<unsigned char>(separator);
    format.separator = byte > 0x20 && byte < 0x7F ? separator : '/';
    if (fields == "ymd") {
        format.order = DateOrder::kYearMonthDay;
    } else if (fields == "dmy") {
        format.order = DateOrder::kDayMonthYear;
    } else if (fields == "mdy") {
        format.order = DateOrder::kMonthDayYear;
    } else {
        return fallback;
    }
    return format;
}

ShortDateFormat UserShortDateFormat() {
    {
        FormatOverride& pinned = DateOverride();
        std::lock_guard lock(pinned.mutex);
        if (pinned.format) {
            return *pinned.format;
        }
    }
    static const ShortDateFormat user = [] {
        const std::string name = LocaleVariable("LC_TIME");
        // newlocale makes a separate locale object and leaves the process's own locale alone. It
        // fails for a name that is not installed, and the default format is then kept for good.
        locale_t locale = ::newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr)) {
            return ShortDateFormat{};
        }
        // The pattern text belongs to the locale object, so it must be parsed before freelocale.
        const ShortDateFormat format = ShortDateFormatOfPattern(::nl_langinfo_l(D_FMT, locale));
        ::freelocale(locale);
        return format;
    }();
    return user;
}

// An empty optional removes the override, and UserShortDateFormat returns to the locale's format.
void SetShortDateFormatOverride(std::optional<ShortDateFormat> format) {
    FormatOverride& pinned = DateOverride();
    std::lock_guard lock(pinned.mutex);
    pinned.format = format;
}

std::string FormatShortDate(int year, int month, int day, const ShortDateFormat& format) {
    // Room for three int values of up to 11 characters, two separators and the final zero.
    char buffer[48];
    const char s = format.separator;
    switch (format.order) {
        case DateOrder::kYearMonthDay:
            // Year first pads month and day, as in 2024-03-05; the other orders do not, as in
            // 5/3/2024. ParseShortDate accepts both widths.
            std::snprintf(buffer, sizeof buffer, "%04d%c%02d%c%02d", year, s, month, s, day);
            break;
        case DateOrder::kMonthDayYear:
            std::snprintf(buffer, sizeof buffer, "%d%c%d%c%04d", month, s, day, s, year);
            break;
        case DateOrder::kDayMonthYear:
            std::snprintf(buffer, sizeof buffer, "%d%c%d%c%04d", day, s, month, s, year);
            break;
    }
    return buffer;
}

// Accepts exactly three digit groups split by the format's separator, with no blanks or signs. The
// outputs are written only on success, so the caller's values survive a failure.
bool ParseShortDate(std::string_view text, const ShortDateFormat& format, int& year, int& month,
                    int& day) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // At most four digits per group, which also keeps the sum far from int overflow.
            if (digits[part] >= 4) {
                return false;
            }
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits[part];
        } else if (c == format.separator && part < 2 && digits[part] > 0) {
            ++part;
        } else {
            return false;
        }
    }
    // Catches too few groups and an empty last one, as in "5/3/".
    if (part != 2 || digits[2] == 0) {
        return false;
    }
    int y = 0;
    int m = 0;
    int d = 0;
    int yearDigits = 0;
    switch (format.order) {
        case DateOrder::kYearMonthDay:
            y = parts[0], m = parts[1], d = parts[2], yearDigits = digits[0];
            break;
        case DateOrder::kMonthDayYear:
            m = parts[0], d = parts[1], y = parts[2], yearDigits = digits[2];
            break;
        case DateOrder::kDayMonthYear:
            d = parts[0], m = parts[1], y = parts[2], yearDigits = digits[2];
            break;
    }
    // Short years fall in 1950 to 2049: 49 becomes 2049 and 50 becomes 1950. The count of typed
    // digits decides, not the value, so "0024" stays the year 24.
    if (yearDigits <= 2) {
        y += y < 50 ? 2000 : 1900;
    }
    // The month is checked before DaysInMonth is called, so that call only sees months 1 to 12. It
    // needs the full year, hence the century is added first.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
        return false;
    }
    year = y;
    month = m;
    day = d;
    return true;
}

}  // namespace platform
