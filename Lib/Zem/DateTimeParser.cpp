#include <cctype>
#include <optional>

#include "Zem/DateTimeHelpers.h"
#include "vcl/StringCompare.h"

namespace Zem {

const TDateFormats& DefaultDateFormats() {
    static const TDateFormats formats;
    return formats;
}

namespace {

bool IsSeparator(unsigned char c) {
    return (c >= 1 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 127);
}

bool IsWordChar(unsigned char c) {
    return std::isalpha(c) != 0 || c >= 128;
}

bool ContainsIgnoreCase(const std::string& text, const std::string& part) {
    return vcl::AnsiLowerCase(text).find(vcl::AnsiLowerCase(part)) != std::string::npos;
}

[[noreturn]] void RefersToItself(const char* formatName, const char* token) {
    throw vcl::EConvertError(
        vcl::FormatText("%s refers to itself: \"%s\" token found in format", formatName, token));
}

class DateTimeParser {
public:
    DateTimeParser(const std::string& text, const std::vector<std::string>& monthNames,
                   const std::string& am, const std::string& pm, const TDateFormats& formats)
        : m_text(text), m_monthNames(monthNames), m_am(am), m_pm(pm), m_formats(formats) {}

    TDateTime Parse(std::string format);

private:
    unsigned char At(std::size_t pos) const {
        return pos < m_text.size() ? static_cast<unsigned char>(m_text[pos]) : 0;
    }
    // Skips what is not a digit, then takes the run of digits; nothing at the end of the text.
    void ReadNumber(std::optional<std::int64_t>& field) {
        while (m_pos < m_text.size() && std::isdigit(At(m_pos)) == 0) {
            ++m_pos;
        }
        if (m_pos >= m_text.size()) {
            return;
        }
        std::int64_t value = 0;
        while (std::isdigit(At(m_pos)) != 0) {
            value = std::min<std::int64_t>(value * 10 + (At(m_pos) - '0'), 1000000000);
            ++m_pos;
        }
        field = value;
    }
    void SkipSeparators() {
        while (m_pos < m_text.size() && IsSeparator(At(m_pos))) {
            ++m_pos;
        }
    }
    std::string TakeWord() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsWordChar(At(m_pos))) {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }
    bool TextContinuesWith(const std::string& s) const {
        return !s.empty() && vcl::AnsiCompareText(m_text.substr(m_pos, s.size()), s) == 0;
    }

    const std::string& m_text;
    const std::vector<std::string>& m_monthNames;
    std::string m_am;
    std::string m_pm;
    const TDateFormats& m_formats;
    std::size_t m_pos = 0;
    std::optional<std::int64_t> m_year, m_month, m_day, m_hour, m_minute, m_second, m_ms;
    bool m_amFound = false;
    bool m_pmFound = false;
    bool m_twoDigitYear = false;
};

TDateTime DateTimeParser::Parse(std::string format) {
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        std::size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == c) {
            ++run;
        }
        const std::string rest = format.substr(i + run);
        const std::string lowerAhead = vcl::AnsiLowerCase(format.substr(i, 5));
        switch (c) {
            case 'c':
                if (ContainsIgnoreCase(m_formats.shortDateFormat, "c")) {
                    RefersToItself("ShortDateFormat", "C");
                }
                if (ContainsIgnoreCase(m_formats.longTimeFormat, "c")) {
                    RefersToItself("LongTimeFormat", "C");
                }
                format = m_formats.shortDateFormat + " " + m_formats.longTimeFormat + " " +
                         format.substr(i + 1);
                i = 0;
                continue;
            case 'd':
                afterHour = false;
                if (run <= 2) {
                    ReadNumber(m_day);
                } else if (run <= 4) {
                    SkipSeparators();
                    TakeWord();
                } else if (run == 5) {
                    if (ContainsIgnoreCase(m_formats.shortDateFormat, "ddddd")) {
                        RefersToItself("ShortDateFormat", "DDDDD");
                    }
                    format = m_formats.shortDateFormat + " " + rest;
                    i = 0;
                    continue;
                } else {
                    if (ContainsIgnoreCase(m_formats.longDateFormat, "dddddd")) {
                        RefersToItself("LongDateFormat", "DDDDDD");
                    }
                    format = m_formats.longDateFormat + " " + rest;
                    i = 0;
                    continue;
                }
                break;
            case 'm':
                if (run <= 2) {
                    ReadNumber(afterHour ? m_minute : m_month);
                } else {
                    SkipSeparators();
                    const std::string word = TakeWord();
                    for (std::size_t k = 0; k < m_monthNames.size(); ++k) {
                        if (!word.empty() && vcl::AnsiCompareText(word, m_monthNames[k]) == 0) {
                            m_month = static_cast<std::int64_t>(k) + 1;
                        }
                    }
                }
                afterHour = false;
                break;
            case 'y':
                afterHour = false;
                ReadNumber(m_year);
                m_twoDigitYear = run == 2;
                break;
            case 'h':
                ReadNumber(m_hour);
                afterHour = true;
                break;
            case 'n':
                afterHour = false;
                ReadNumber(m_minute);
                break;
            case 's':
                afterHour = false;
                ReadNumber(m_second);
                break;
            case 'z':
                afterHour = false;
                ReadNumber(m_ms);
                break;
            case 't':
                if (run == 1) {
                    if (ContainsIgnoreCase(m_formats.shortTimeFormat, "t")) {
                        RefersToItself("ShortTimeFormat", "T");
                    }
                    format = m_formats.shortTimeFormat + " " + rest;
                } else {
                    if (ContainsIgnoreCase(m_formats.longTimeFormat, "t")) {
                        RefersToItself("LongTimeFormat", "TT");
                    }
                    format = m_formats.longTimeFormat + " " + rest;
                }
                i = 0;
                continue;
            case 'a': {
                std::size_t length = 0;
                if (lowerAhead == "am/pm") {
                    length = 5;
                } else if (lowerAhead.compare(0, 4, "ampm") == 0) {
                    length = 4;
                }
                if (length > 0) {
                    if (TextContinuesWith(m_am)) {
                        m_amFound = true;
                        m_pos += m_am.size();
                    } else if (TextContinuesWith(m_pm)) {
                        m_pmFound = true;
                        m_pos += m_pm.size();
                    }
                    i += length;
                    continue;
                }
                if (lowerAhead.compare(0, 3, "a/p") == 0) {
                    const unsigned char t = At(m_pos);
                    if (t == 'a' || t == 'A') {
                        m_amFound = true;
                        ++m_pos;
                    } else if (t == 'p' || t == 'P') {
                        m_pmFound = true;
                        ++m_pos;
                    }
                    i += 3;
                    continue;
                }
                i += 1;
                continue;
            }
            case '\'':
            case '"': {
                const std::size_t close = format.find(format[i], i + 1);
                const std::size_t end = close == std::string::npos ? format.size() : close;
                for (std::size_t j = i; j < end; ++j) {
                    if (m_pos < m_text.size() && format[j] == m_text[m_pos]) {
                        ++m_pos;
                    }
                }
                i = end + 1;
                continue;
            }
            default:
                i += 1;
                SkipSeparators();
                continue;
        }
        i += run;
    }

    std::int64_t year = m_year.value_or(1900);
    if (m_twoDigitYear && year <= 99) {
        year += year <= 50 ? 2000 : 1900;
    }
    std::int64_t hour = m_hour.value_or(0);
    if (m_amFound && hour > 11) {
        throw vcl::EConvertError(
            std::string("Hour value is higher than 12 and AM is found in time expression"));
    }
    if (m_pmFound && hour < 12) {
        hour += 12;
    }
    if (m_amFound && m_pmFound) {
        throw vcl::EConvertError(std::string("Both AM and Pm seems to be found in expression"));
    }
    std::int64_t extraDays = 0;
    if (hour == 24) {
        hour = 0;
    } else if (hour > 24) {
        hour -= 24;
        extraDays = 1;
    }
    auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(v, 1000000000));
    };
    const TDateTime date =
        EncodeDate(narrow(year), narrow(m_month.value_or(1)), narrow(m_day.value_or(1))) +
        static_cast<double>(extraDays);
    const TDateTime time = EncodeTime(narrow(hour), narrow(m_minute.value_or(0)),
                                      narrow(m_second.value_or(0)), narrow(m_ms.value_or(0)));
    return date >= 0 ? date + time : date - time;
}

}  // namespace

TDateTime ParseDateTimeWithFormat(const std::string& text, const std::string& format,
                                  const std::vector<std::string>& monthNames, bool detectGmt,
                                  std::int32_t amPmSource, const std::string amPmStrings[2],
                                  const TDateFormats& formats) {
    std::string am = amPmSource == 1 && amPmStrings != nullptr ? amPmStrings[0] : formats.amString;
    std::string pm = amPmSource == 1 && amPmStrings != nullptr ? amPmStrings[1] : formats.pmString;
    if (am.empty()) {
        am = "AM";
    }
    if (pm.empty()) {
        pm = "PM";
    }
    DateTimeParser parser(text, monthNames, am, pm, formats);
    TDateTime value = parser.Parse(format);
    if (detectGmt && ContainsIgnoreCase(text, "GMT")) {
        value = UTCToLocalDateTime(value);
    }
    return value;
}

}  // namespace Zem
