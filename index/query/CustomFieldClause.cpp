/*
 * Splits a field clause such as @Size>=10 into name, operator and value, and turns the text of a
 * date value into a day number. The two parsers are independent: the clause parser leaves the
 * value as text, and the date parser takes such text without knowing its field. A date is a short
 * date or a keyword, optionally followed by one signed offset in whole days. Today's date comes
 * from a clock that can be replaced and is shared by all threads under a mutex.
 */
#include "index/CustomFieldClause.h"

#include <cmath>
#include <mutex>

#include "Zem/DateTimeHelpers.h"
#include "platform/Locale.h"

namespace IndexEngine {

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsValueBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDateBlank(char c) {
    return c == ' ' || c == '\t';
}

bool SameTextAscii(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y + 32);
        }
        if (x != y) {
            return false;
        }
    }
    // Both texts must end together, so "day" does not match "days".
    return i == a.size() && b[i] == 0;
}

// Days in count months counted from 1899-12-30, the day clamped to the end of a shorter month.
bool MonthsInDays(std::int64_t count, std::int64_t& days) {
    // The length is the same whatever date it is later applied to. A count of 2 gives month 14,
    // hence year 1900 and m 2; day 30 is lowered to 28, and 1900-02-28 is day 60. A count of 12
    // gives 1900-12-30, day 365.
    std::int64_t month = 12 + count;  // months after January of year 1899, 0-based from 1899-01
    std::int64_t year = 1899 + (month - 1) / 12;
    std::int64_t m = (month - 1) % 12 + 1;
    // Has to come before the loop, which ends only once a day encodes. The largest count that
    // passes is 97200 months, which lands in December 9999.
    if (year > 9999) {
        return false;
    }
    int day = 30;
    double probe = 0;
    while (!Zem::TryEncodeDate(static_cast<std::int32_t>(year), static_cast<std::int32_t>(m), day,
                               probe)) {
        --day;
    }
    days = static_cast<std::int64_t>(probe);
    return true;
}

bool UnitOffset(const std::string& unit, std::int64_t count, std::int64_t& days) {
    if (SameTextAscii(unit, "second") || SameTextAscii(unit, "seconds")) {
        // Integer division keeps whole days only, here and for minutes and hours: 36 hours count
        // as 1 day and 23 hours as 0.
        days = count / 86400;
    } else if (SameTextAscii(unit, "minute") || SameTextAscii(unit, "minutes")) {
        days = count / 1440;
    } else if (SameTextAscii(unit, "hour") || SameTextAscii(unit, "hours")) {
        days = count / 24;
    } else if (SameTextAscii(unit, "day") || SameTextAscii(unit, "days")) {
        days = count;
    } else if (SameTextAscii(unit, "week") || SameTextAscii(unit, "weeks")) {
        days = 7 * count;
    } else if (SameTextAscii(unit, "month") || SameTextAscii(unit, "months")) {
        return MonthsInDays(count, days);
    } else if (SameTextAscii(unit, "year") || SameTextAscii(unit, "years")) {
        return MonthsInDays(12 * count, days);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool ParseCustomFieldClause(const std::string& text, std::string& fieldName, std::string& value,
                            std::uint8_t& op) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (n == 0 || text[0] != '@') {
        return false;
    }
    i = 1;
    std::size_t mark = i;
    // The name may be empty: "@=x" passes this loop with no characters read, and the caller gets
    // an empty field name.
    while (i < n && IsNameChar(text[i])) {
        ++i;
    }
    std::string name = text.substr(mark, i - mark);
    if (i >= n) {
        return false;
    }
    std::uint8_t parsedOp = kOpEqual;
    char c = text[i++];
    char next = i < n ? text[i] : '\0';
    bool atEnd = i >= n;
    // At this point i is just past the first operator character; the two-character operators
    // advance it once more, so that it ends on the first character of the value. Doubled or
    // reversed signs such as "==", "<<" or "><" are refused rather than read as part of the value;
    // a value that starts with such a sign can be given in quotation marks.
    switch (c) {
        case '<':
            if (atEnd || next == '<') {
                return false;
            }
            if (next == '=') {
                parsedOp = kOpLowerOrEqual, ++i;
            } else if (next == '>') {
                parsedOp = kOpNotEqual, ++i;
            } else {
                parsedOp = kOpLower;
            }
            break;
        case '.':
            if (atEnd || next != '=') {
                return false;
            }
            parsedOp = kOpPrefix, ++i;
            break;
        case '>':
            if (atEnd || next == '<' || next == '>') {
                return false;
            }
            if (next == '=') {
                parsedOp = kOpHigherOrEqual, ++i;
            } else {
                parsedOp = kOpHigher;
            }
            break;
        case '=':
            if (atEnd || next == '<' || next == '>' || next == '=') {
                return false;
            }
            parsedOp = kOpEqual;
            break;
        default:
            return false;
    }
    // Catches a two-character operator with nothing after it, such as "@Size<=". An empty value
    // can only be written as a pair of quotation marks.
    if (i >= n) {
        return false;
    }
    std::string parsedValue;
    if (text[i] == '"') {
        // Two quotation marks inside the quoted value stand for one.
        for (++i;; ++i) {
            if (i >= n) {
                return false;  // unclosed
            }
            if (text[i] == '"') {
                // The pair is tested before the closing mark, since both start alike: "a ""b"""
                // yields a "b". The loop is left with i on the closing mark, which the check after
                // it relies on.
                if (i + 1 < n && text[i + 1] == '"') {
                    parsedValue += '"';
                    ++i;
                    continue;
                }
                break;
            }
            parsedValue += text[i];
        }
        if (i + 1 != n) {
            return false;  // something after the closing quotation mark
        }
    } else {
        mark = i;
        // Quotation marks are special only at the start of a value, so a"b is kept as it stands,
        // while a blank anywhere refuses the whole clause.
        for (; i < n; ++i) {
            if (IsValueBlank(text[i])) {
                return false;
            }
        }
        parsedValue = text.substr(mark);
    }
    // The outputs are written only here, so a refused clause leaves the caller's variables
    // untouched.
    fieldName = std::move(name);
    value = std::move(parsedValue);
    op = parsedOp;
    return true;
}

bool ParseQueryDate(const std::string& text, double& result) {
    const char dateSeparator = platform::UserShortDateFormat().separator;
    // When dates are themselves written with a sign, as in 2024-05-01, a sign directly after a
    // digit belongs to the date, and only a blank can end it.
    const bool signSeparator = dateSeparator == '+' || dateSeparator == '-';
    const std::size_t n = text.size();
    double date = 0;
    bool plus = false;
    std::int64_t count = 0;
    std::size_t mark = 0;
    std::size_t i = 0;
    // States: 0 leading blanks, 1 short date, 2 and 4 waiting for the sign, 3 keyword, 5 waiting
    // for the count, 6 count, 7 waiting for the unit, 8 unit, 9 trailing blanks. With "-" as
    // separator, "2024-05-01 - 3 days" runs through 0, 1, 2, 4, 5, 6, 7, 8 and gives 2024-04-28.
    int state = 0;

    auto absolute = [&](std::size_t end) {
        return TryShortDateToDate(text.substr(mark, end - mark), date);
    };
    auto keyword = [&](std::size_t end) {
        std::string word = text.substr(mark, end - mark);
        // Both words mean the start of the day, so "Now - 5 hours" is still today.
        if (SameTextAscii(word, "Today") || SameTextAscii(word, "Now")) {
            date = TodayLocal();
            return true;
        }
        if (SameTextAscii(word, "Yesterday")) {
            date = TodayLocal() - 1;
            return true;
        }
        return false;
    };
    auto readCount = [&](std::size_t end) {
        count = 0;
        for (std::size_t k = mark; k < end; ++k) {
            count = count * 10 + (text[k] - '0');
            // Tested after each digit, so the 64-bit count cannot overflow however long the digits
            // run, nor can the later multiplication by 7 or 12.
            if (count > 2147483647) {
                return false;
            }
        }
        return true;
    };
    auto unit = [&](std::size_t end) {
        std::int64_t days = 0;
        if (!UnitOffset(text.substr(mark, end - mark), count, days)) {
            return false;
        }
        date += plus ? static_cast<double>(days) : -static_cast<double>(days);
        return true;
    };

    for (;;) {
        if (i >= n) {
            // The end of the text closes whatever was being read. States 2, 4 and 9 have nothing
            // pending; the others refuse, so blank text fails, and so does "Today - 3", which
            // lacks its unit.
            switch (state) {
                case 1:
                    if (!absolute(i)) {
                        return false;
                    }
                    break;
                case 3:
                    if (!keyword(i)) {
                        return false;
                    }
                    break;
                case 8:
                    if (!unit(i)) {
                        return false;
                    }
                    break;
                case 2:
                case 4:
                case 9:
                    break;
                default:
                    return false;
            }
            result = date;
            return true;
        }
        char c = text[i];
        switch (state) {
            case 0:
                if (IsDigit(c)) {
                    mark = i++, state = 1;
                } else if (IsLetter(c)) {
                    mark = i++, state = 3;
                } else if (IsDateBlank(c)) {
                    ++i;
                } else {
                    return false;
                }
                break;
            case 1:
                if (IsDateBlank(c)) {
                    if (!absolute(i)) {
                        return false;
                    }
                    ++i, state = signSeparator ? 2 : 4;
                } else if ((c == '+' || c == '-') && !signSeparator) {
                    if (!absolute(i)) {
                        return false;
                    }
                    // The sign is not consumed: state 4 reads it again and sets the direction.
                    // States 2 and 3 hand their sign over in the same way.
                    state = 4;
                } else {
                    ++i;
                }
                break;
            case 2:
                if (IsDateBlank(c)) {
                    ++i;
                } else if (c == '+' || c == '-') {
                    state = 4;
                } else {
                    return false;
                }
                break;
            case 3:
                if (IsLetter(c)) {
                    ++i;
                } else if (IsDateBlank(c) || c == '+' || c == '-') {
                    if (!keyword(i)) {
                        return false;
                    }
                    if (IsDateBlank(c)) {
                        ++i;
                    }
                    state = 4;
                } else {
                    return false;
                }
                break;
            case 4:
                if (IsDateBlank(c)) {
                    ++i;
                } else if (c == '-' || c == '+') {
                    plus = c == '+';
                    ++i, state = 5;
                } else {
                    return false;
                }
                break;
            case 5:
                if (IsDateBlank(c)) {
                    ++i;
                } else if (IsDigit(c)) {
                    mark = i++, state = 6;
                } else {
                    return false;
                }
                break;
            case 6:
                if (IsDigit(c)) {
                    ++i;
                } else if (IsDateBlank(c) || IsLetter(c)) {
                    if (!readCount(i)) {
                        return false;
                    }
                    // A letter stays unread, because state 7 must mark it as the start of the
                    // unit; this is what lets "3days" work like "3 days".
                    if (IsDateBlank(c)) {
                        ++i;
                    }
                    state = 7;
                } else {
                    return false;
                }
                break;
            case 7:
                if (IsDateBlank(c)) {
                    ++i;
                } else if (IsLetter(c)) {
                    mark = i++, state = 8;
                } else {
                    return false;
                }
                break;
            case 8:
                if (IsLetter(c)) {
                    ++i;
                } else if (IsDateBlank(c)) {
                    if (!unit(i)) {
                        return false;
                    }
                    ++i, state = 9;
                } else {
                    return false;
                }
                break;
            case 9:
                if (IsDateBlank(c)) {
                    ++i;
                } else {
                    return false;
                }
                break;
            default:
                return false;
        }
    }
}

namespace {

struct TodayClock {
    std::mutex mutex;
    std::function<double()> provider;
};

TodayClock& Clock() {
    // Built on the first call, so it is ready even when used during the start-up of other static
    // objects.
    static TodayClock clock;
    return clock;
}

}  // namespace

double TodayLocal() {
    {
        TodayClock& clock = Clock();
        std::lock_guard lock(clock.mutex);
        if (clock.provider) {
            // The provider runs with the mutex held, so it must not call TodayLocal or
            // SetTodayProvider itself. Its result is returned unrounded, so it has to supply a
            // midnight value.
            return clock.provider();
        }
    }
    return std::floor(Zem::NowLocal());
}

void SetTodayProvider(std::function<double()> provider) {
    TodayClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    clock.provider = std::move(provider);
}

std::string FormatShortDate(double date) {
    // Drops the time of day first: 45000.75 is written as day 45000.
    const Zem::TDateTimeFields fields = Zem::DecodeDateTime(std::floor(date));
    return platform::FormatShortDate(fields.year, fields.month, fields.day,
                                     platform::UserShortDateFormat());
}

bool TryShortDateToDate(const std::string& text, double& date) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The encoding also checks the calendar, so a day that its month does not have is refused even
    // when the text could be split into numbers.
    return platform::ParseShortDate(text, platform::UserShortDateFormat(), year, month, day) &&
           Zem::TryEncodeDate(year, month, day, date);
}

}  // namespace IndexEngine
