// The text forms of dates: strftime formatting, reading under a format, and reading through
// the date grammar.
//
// Reading language: %Y four-digit year, %y two-digit year (00-69 are 2000-2069), %m month, %o
// month word, %d / %D day, %H / %h hour, %M minute, %S second, %p am or pm, %G zone word, %%
// nothing; every other format character steps over one text character without comparing it.
#include <antlr/ANTLRException.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include "CalendarRules.h"
#include "DateGrammar.h"
#include "Vrel/DateTime.h"
#include "Vrel/VrelExceptions.h"
#include "VrelBase/MessageInfo.h"
#include "VrelMsg_I.h"
#include "platform/Utf16.h"

namespace Vrel {

// Parse can read back what this layout writes, since each field is padded to a fixed width:
// 2024/03/05 07:08:09. The narrow and wide forms must stay the same layout.
const std::string DateTime::ms_DefaultStringFormat = "%Y/%m/%d %H:%M:%S";
const WString DateTime::ms_DefaultWStringFormat = u"%Y/%m/%d %H:%M:%S";

namespace {

// Zone words and their offsets from UTC in hours; case-sensitive.
const std::map<std::string, float> g_TimeZoneOffsets = [] {
    // Words left out of a row are null pointers. The first row for offset 1 fills all eleven
    // places, which is why that offset has a second row.
    struct Row {
        float offset;
        const char* words[11];
    };
    const Row rows[] = {
        {13, {"+1300", "+13:00", "NZDT"}},
        {12, {"+1200", "+12:00", "M", "IDLE", "NZST", "NZT"}},
        {11, {"+1100", "+11:00", "L", "AESST"}},
        {10.5f, {"ACSST", "CADT", "SADT"}},
        {10, {"+1000", "+10:00", "K", "AEST", "EAST", "LIGT"}},
        {9.5f, {"ACST", "CAST", "SAT"}},
        {9, {"+0900", "+09:00", "I", "AWSST", "JST", "KST", "WDT"}},
        {8.5f, {"MT"}},
        {8, {"+0800", "+08:00", "H", "AWST", "CCT", "WADT", "WST"}},
        {7.5f, {"JT"}},
        {7, {"+0700", "+07:00", "G", "WAST"}},
        {6, {"+0600", "+06:00", "F"}},
        {5, {"+0500", "+05:00", "E"}},
        {4, {"+0400", "+04:00", "D"}},
        {3.5f, {"IT"}},
        {3, {"+0300", "+03:00", "C", "BT", "EETDST", "GST"}},
        {2, {"+0200", "+02:00", "B", "CETDST", "EET", "FWT", "IST", "MEST", "METDST", "SST"}},
        {1, {"+0100", "+01:00", "A", "BST", "CET", "DNT", "DST", "FST", "MET", "MEWT", "MEZ"}},
        {1, {"NOR", "SET", "SWT", "WETDST"}},
        {0, {"+0000", "+00:00", "Z", "UT", "UTC", "GMT", "WET"}},
        {-1, {"-0100", "-01:00", "N", "WAT"}},
        {-2, {"-0200", "-02:00", "O"}},
        {-2.5f, {"NDT"}},
        {-3, {"-0300", "-03:00", "P", "ADT"}},
        {-3.5f, {"NFT", "NST"}},
        {-4, {"-0400", "-04:00", "Q", "AST", "EDT", "ZP4"}},
        {-5, {"-0500", "-05:00", "R", "CDT", "EST", "ZP5"}},
        {-6, {"-0600", "-06:00", "S", "CST", "MDT", "ZP6"}},
        {-7, {"-0700", "-07:00", "T", "MST", "PDT"}},
        {-8, {"-0800", "-08:00", "U", "PST", "YDT"}},
        {-9, {"-0900", "-09:00", "V", "HDT", "YST"}},
        {-10, {"-1000", "-10:00", "W", "HST", "BDT", "AHST", "CAT"}},
        {-11, {"-1100", "-11:00", "X", "NT"}},
        {-12, {"-1200", "-12:00", "Y", "IDLW"}},
    };
    // Filled during static initialisation, so a static object in another source file must not
    // count on the table when it parses a zone word.
    std::map<std::string, float> table;
    for (const Row& row : rows) {
        for (const char* word : row.words) {
            if (word != nullptr) {
                // emplace keeps the entry already there, so if a word stood in two rows the
                // earlier row would win.
                table.emplace(word, row.offset);
            }
        }
    }
    return table;
}();

// The offset of a zone word: a word of the table, or a numeric offset +hhmm / -hhmm (mail and
// date -R write any offset so, -0000 included).
std::optional<float> ZoneOffset(const std::string& word) {
    const auto found = g_TimeZoneOffsets.find(word);
    if (found != g_TimeZoneOffsets.end()) {
        return found->second;
    }
    // The length test comes first and keeps the index accesses below within the word.
    if (word.size() == 5 && (word[0] == '+' || word[0] == '-') &&
        std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int hours = (word[1] - '0') * 10 + (word[2] - '0');
        const int minutes = (word[3] - '0') * 10 + (word[4] - '0');
        if (hours <= 23 && minutes <= 59) {
            // Minutes become a fraction of an hour: +0530 gives 5 + 30 / 60 = 5.5, and -0530 gives
            // -5.5.
            const float offset = static_cast<float>(hours) + static_cast<float>(minutes) / 60.0f;
            return word[0] == '-' ? -offset : offset;
        }
    }
    return std::nullopt;
}

// Counts the terminating null, so a formatted date has at most 127 characters.
constexpr std::size_t kFormatBuffer = 128;

std::string Format(std::int32_t value, bool utc, const std::string& format) {
    const auto fields = detail::BreakDown(value, utc);
    if (!fields.has_value()) {
        throw DateTimeInvalidException();
    }
    char buffer[kFormatBuffer];
    // strftime returns 0 when the text and its null do not fit, and the buffer contents are then
    // unspecified. Building the string from the length gives an empty result in that case.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &*fields);
    return std::string(buffer, length);
}

// The wide form: the pattern goes through strftime in UTF-8; the result must fit in 127 wide
// characters.
WString FormatWide(std::int32_t value, bool utc, const WString& format) {
    const auto fields = detail::BreakDown(value, utc);
    if (!fields.has_value()) {
        throw DateTimeInvalidException();
    }
    const std::string narrowFormat = platform::Utf16ToUtf8(format);
    // A UTF-16 unit takes at most three bytes in UTF-8, so 127 wide characters need at most 381
    // bytes and fit in these 512.
    char buffer[kFormatBuffer * 4];
    const std::size_t length = std::strftime(buffer, sizeof buffer, narrowFormat.c_str(), &*fields);
    const WString result = platform::Utf8ToUtf16(std::string_view(buffer, length));
    // A result that is too long becomes empty, as in the narrow form, and is not cut short.
    return result.size() < kFormatBuffer ? result : WString();
}

// 2 when the character after p is a digit, else 1.
std::size_t OneOrTwo(const std::string& text, std::size_t p) {
    // Lets days, months and hours come with or without a leading zero: at the 3 of "3/12" the next
    // character is no digit, so the step is 1; at the 1 of "12" it is 2.
    return p + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[p + 1])) != 0 ? 2
                                                                                             : 1;
}

// The width in the pattern stops the read inside a run of digits: "%04d" takes 2024 from
// "20240305". When no number is found the field keeps its value, so a missing number is not an
// error here.
void ReadNumber(const char* at, const char* pattern, int& field) {
    int value = 0;
    if (std::sscanf(at, pattern, &value) == 1) {
        field = value;
    }
}

int MonthOfWord(const char* at) {
    static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    // "%3c" writes no terminating null; the zeroed fourth character supplies it for strcmp.
    char word[4] = {};
    if (std::sscanf(at, "%3c", word) != 1) {
        throw DateTimeInvalidException();
    }
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Only the first three letters count, in either case: "March" gives 2. The caller steps over
    // three characters, so the format must account for the remaining "ch".
    for (int month = 0; month < 12; ++month) {
        if (std::strcmp(word, kMonths[month]) == 0) {
            return month;
        }
    }
    throw DateTimeInvalidException();
}

}  // namespace

std::string DateTime::AsStringUTC(const std::string& format) const {
    return Format(m_time, true, format);
}
std::string DateTime::AsStringLocal(const std::string& format) const {
    return Format(m_time, false, format);
}
WString DateTime::AsWStringUTC(const WString& format) const {
    return FormatWide(m_time, true, format);
}
WString DateTime::AsWStringLocal(const WString& format) const {
    return FormatWide(m_time, false, format);
}

// The date starts as invalid, and Parse gives it a value or throws. An empty format means that the
// grammar works out the format from the text first; its exceptions are turned into the date
// exception, so callers handle one type.
DateTime::DateTime(const std::string& text, const std::string& format, bool utc) : m_time(-1) {
    if (format.empty()) {
        std::string recognised;
        try {
            recognised = detail::RecogniseDateFormat(text);
        } catch (const antlr::ANTLRException&) {
            throw DateTimeInvalidException();
        }
        Parse(text, recognised);
    } else {
        Parse(text, format);
    }
    // For a text without a zone word, Parse has read the digits as local time; this shift makes
    // them count as UTC.
    if (utc) {
        LocalTimeToGMT();
    }
}

// Walks text and format side by side, collects the fields, then turns them into a count. The
// fields are not checked one by one: 31 February 2024 normalises to 2 March. m_time is written
// last, so a throw leaves it alone.
void DateTime::Parse(const std::string& text, const std::string& format) {
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ') {
        ++p;
    }
    std::tm fields{};
    // A tm day of 0 would mean the last day of the previous month, so a format without a day needs
    // 1 as its default.
    fields.tm_mday = 1;
    fields.tm_isdst = -1;
    // Sums the offsets to take off the fields at the end, in hours east of UTC. An am/pm marker
    // uses it too: pm adds -12, which becomes +43200 seconds, so 3 pm gives 15:00.
    float hours = 0.0f;
    bool zone = false;
    // Ends when either side runs out, without an error. Fields not reached keep their defaults, so
    // "2024/03/05" under the default format is midnight, and text left over is ignored.
    for (std::size_t i = 0; p < text.size() && i < format.size(); ++i) {
        // The number of text characters this format character uses up; a plain character keeps the
        // 1 and is not compared.
        std::size_t n = 1;
        const char* at = text.c_str() + p;
        if (format[i] == '%') {
            ++i;
            const char directive = i < format.size() ? format[i] : '\0';
            switch (directive) {
                case 'Y': {
                    // Seeded with the current year so that a failed read changes nothing; the
                    // month below does the same.
                    int year = fields.tm_year + 1900;
                    ReadNumber(at, "%04d", year);
                    fields.tm_year = year - 1900;
                    n = 4;
                    break;
                }
                case 'y':
                    ReadNumber(at, "%02d", fields.tm_year);
                    // tm_year counts from 1900: 24 becomes 124, the year 2024, while 85 stays
                    // 1985.
                    if (fields.tm_year < 70) {
                        fields.tm_year += 100;
                    }
                    n = 2;
                    break;
                case 'm': {
                    int month = fields.tm_mon + 1;
                    ReadNumber(at, "%02d", month);
                    fields.tm_mon = month - 1;
                    n = OneOrTwo(text, p);
                    break;
                }
                case 'o':
                    fields.tm_mon = MonthOfWord(at);
                    n = 3;
                    break;
                case 'd':
                    ReadNumber(at, "%02d", fields.tm_mday);
                    n = OneOrTwo(text, p);
                    break;
                case 'D':
                    ReadNumber(at, "%01d", fields.tm_mday);
                    n = 1;
                    break;
                case 'H':
                    ReadNumber(at, "%02d", fields.tm_hour);
                    n = OneOrTwo(text, p);
                    break;
                case 'h':
                    ReadNumber(at, "%01d", fields.tm_hour);
                    n = 1;
                    break;
                case 'M':
                    ReadNumber(at, "%02d", fields.tm_min);
                    n = 2;
                    break;
                case 'S':
                    ReadNumber(at, "%02d", fields.tm_sec);
                    n = 2;
                    break;
                case 'p': {
                    char marker[3] = {};
                    if (std::sscanf(at, "%2c", marker) == 1) {
                        for (char& c : marker) {
                            if (c >= 'A' && c <= 'Z') {
                                c = static_cast<char>(c - 'A' + 'a');
                            }
                        }
                        if (std::strcmp(marker, "pm") == 0) {
                            hours -= 12;
                        }
                    }
                    n = 2;
                    break;
                }
                case 'G': {
                    std::size_t start = p;
                    while (start < text.size() &&
                           std::isspace(static_cast<unsigned char>(text[start])) != 0) {
                        ++start;
                    }
                    std::size_t end = start;
                    while (end < text.size() &&
                           std::isspace(static_cast<unsigned char>(text[end])) == 0) {
                        ++end;
                    }
                    // The word runs up to the next white space, so punctuation attached to it is
                    // part of the lookup.
                    const auto offset = ZoneOffset(text.substr(start, end - start));
                    if (offset.has_value()) {
                        hours += *offset;
                        zone = true;
                        n = end - start;
                    } else {
                        // An unknown word is not an error: it uses up no text, and unless another
                        // zone word was found the fields are read as local time.
                        n = 0;
                    }
                    break;
                }
                case '%':
                    n = 1;
                    break;
                default:
                    // An unknown directive, or a lone % at the end of the format, uses up no text.
                    n = 0;
                    break;
            }
        }
        // Stops at the end of the text, because a fixed step such as the 4 of %Y may reach past it
        // and the next read starts at p.
        p = p + n < text.size() ? p + n : text.size();
    }
    // Builds the exception with the whole text as its message parameter. __LINE__ is expanded
    // here, so each throw below reports this same place.
    const auto invalid = [&text] {
        SmartPtr<MessageInfo> info(
            new MessageInfo(VrelMsg_I::kModule, VrelMsg_I::INVALID_DATE_TIME, __FILE__, __LINE__));
        info->AddParameter(text);
        return DateTimeInvalidException(info);
    };
    // The hour adjustment in seconds, truncated toward zero. Many zone words in one format can
    // make it large; beyond 2^40 seconds every result is out of range anyway.
    constexpr float kShiftLimit = 1099511627776.0f;
    // Offsets east of UTC are subtracted, hence the minus sign: 5.5 hours gives -19800 seconds.
    const float product = std::trunc(hours * -3600.0f);
    // The clamp comes before the cast because converting a float outside the integer's range is
    // undefined.
    const std::int64_t shift =
        static_cast<std::int64_t>(std::clamp(product, -kShiftLimit, kShiftLimit));
    constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    if (zone) {
        // The fields are the zone's wall-clock time: read them as UTC and take the zone's offset
        // off. The local zone never comes in, so its daylight-saving gaps cannot move the fields,
        // and the text gives one instant wherever it is read. The 32-bit range is tested on the
        // instant; outside it the year is clamped as for local fields.
        const auto instant = [&](std::tm copy) -> std::optional<std::int64_t> {
            const auto utc = platform::MakeUtc(copy);
            if (!utc.has_value()) {
                return std::nullopt;
            }
            return *utc + shift;
        };
        // The year is tried as written first, since the offset may bring it into range: 1969-12-31
        // 23:00 -0200 is -3600 + 7200 = 3600. Clamping at once would move that date to December
        // 1970.
        auto result = instant(fields);
        if (!result.has_value() || *result < 0 || *result > kLast) {
            fields.tm_year = detail::ClampYear(fields.tm_year + 1900) - 1900;
            result = instant(fields);
        }
        // A negative instant is let through here and raised to 0 at the end; only one past the
        // last second is refused.
        if (!result.has_value() || *result > kLast) {
            throw invalid();
        }
        value = *result;
    } else {
        std::int32_t local = detail::Normalise(fields);
        // A text without a year arrives here as 1900, so "10:30" under %H:%M becomes 1 January
        // 1970, 10:30 local time. Normalise leaves the fields untouched on failure, so the second
        // attempt starts from the parsed values.
        if (local == -1) {
            fields.tm_year = detail::ClampYear(fields.tm_year + 1900) - 1900;
            local = detail::Normalise(fields);
            if (local == -1) {
                throw invalid();
            }
        }
        // Without a zone word the shift can only come from a pm marker.
        value = std::int64_t{local} + shift;
        if (value > kLast) {
            throw invalid();
        }
    }
    // Instants shortly before 1970 become 0: 1970-01-01 00:30 +0100 gives 1800 - 3600 = -1800 and
    // is stored as 0.
    m_time = value < 0 ? 0 : static_cast<std::int32_t>(value);
}

}  // namespace Vrel
