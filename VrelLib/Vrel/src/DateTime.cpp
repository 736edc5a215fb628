/*
 * Holds a date as one signed 32-bit count of seconds since the start of 1970 UTC and turns it into
 * calendar fields and back. Reads break the count down through Fields, which throws for a negative
 * count. The local setters store -1 when their result leaves the range, so a caller tests IsValid
 * afterwards, while AddDelta and the field constructor throw. The arithmetic operators work on the
 * bare count and check nothing. Conversions to SYSTEMTIME, FILETIME and variant time start from
 * the same breakdown, and the stream operators carry only the count.
 */
#include "Vrel/DateTime.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>

#include "CalendarRules.h"
#include "Vrel/VrelExceptions.h"
#include "Vrel/WideStream.h"
#include "platform/Variant.h"

namespace Vrel {

using detail::BreakDown;
using detail::ClampYear;
using detail::Normalise;

const DateTime DateTime::minimum(0);
// One day below the largest 32-bit count: 2147483647 - 86400 = 2147397247, so a day can still be
// added without leaving the range.
const DateTime DateTime::maximum(2147397247);

namespace {

// A field of a breakdown, or the invalid-date exception.
std::tm Fields(std::int32_t value, bool utc) {
    const auto fields = BreakDown(value, utc);
    // BreakDown refuses a negative count, so the -1 left by a failed setter turns into an
    // exception here, at the next read.
    if (!fields.has_value()) {
        throw DateTimeInvalidException();
    }
    return *fields;
}

// Whether a sum on a value's seconds is a count of the 32-bit range; outside it the value is
// the failed normalisation's -1.
bool InRange(std::int64_t value) {
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max();
}

// A tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 2 become 2024 and 3.
// The count has whole seconds, hence the zero milliseconds.
platform::SYSTEMTIME ToSystemTime(const std::tm& t) {
    platform::SYSTEMTIME s{};
    s.wYear = static_cast<std::uint16_t>(t.tm_year + 1900);
    s.wMonth = static_cast<std::uint16_t>(t.tm_mon + 1);
    s.wDayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
    s.wDay = static_cast<std::uint16_t>(t.tm_mday);
    s.wHour = static_cast<std::uint16_t>(t.tm_hour);
    s.wMinute = static_cast<std::uint16_t>(t.tm_min);
    s.wSecond = static_cast<std::uint16_t>(t.tm_sec);
    s.wMilliseconds = 0;
    return s;
}

}  // namespace

void DateTime::ThrowInvalidDate() {
    throw DateTimeInvalidException();
}

// Months run from 0 to 11. Each field is checked alone, so 31 February passes and is normalised:
// 2023, 1, 31 becomes 3 March 2023. A year outside 1970 to 2037 moves to the nearer end and is not
// rejected.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, bool utc)
    : m_time(0) {
    if (month < 0 || month > 11 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        throw DateTimeInvalidException();
    }
    std::tm fields{};
    fields.tm_year = ClampYear(year) - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 leaves it to the platform to decide whether daylight saving holds at that local time.
    fields.tm_isdst = -1;
    m_time = Normalise(fields);
    // Normalise has read the fields as local time; the shift makes the same digits count as UTC.
    // If Normalise gave -1, the breakdown inside LocalTimeToGMT already throws.
    if (utc) {
        LocalTimeToGMT();
    }
    if (m_time < 0) {
        throw DateTimeInvalidException();
    }
}

// SYSTEMTIME months start at 1, hence the subtraction; a month of 0 becomes -1 and is rejected.
// Milliseconds are dropped.
DateTime::DateTime(const platform::SYSTEMTIME& time, bool utc)
    : DateTime(time.wYear, time.wMonth - 1, time.wDay, time.wHour, time.wMinute, time.wSecond,
               utc) {}

DateTime::DateTime(const platform::FILETIME& time) : m_time(0) {
    FileTimeToUnixTime(time, &m_time);
}

// Takes the number as local time, the counterpart of AsVariantTimeLocal. When the platform cannot
// convert it, the date stays at 0 and nothing is thrown.
DateTime::DateTime(double variantTime) : m_time(0) {
    platform::SYSTEMTIME fields{};
    if (platform::VariantTimeToSystemTime(variantTime, &fields) == 1) {
        *this = DateTime(fields, false);
    }
}

// Moves the count so that its local wall-clock digits become its UTC digits. With a standard
// offset of -60, 12:00 local in winter is stored as 11:00 UTC and gains 3600 seconds; in summer it
// is stored as 10:00 UTC and needs the second hour added for daylight saving.
void DateTime::LocalTimeToGMT() {
    const std::tm before = Fields(m_time, false);
    std::int64_t value = m_time;
    value += -60 * std::int64_t{platform::StandardOffsetMinutesWest()};
    if (before.tm_isdst > 0) {
        value += 3600;
    }
    m_time = InRange(value) ? static_cast<std::int32_t>(value) : -1;
}

int DateTime::UTCYear() const {
    return Fields(m_time, true).tm_year + 1900;
}
int DateTime::LocalYear() const {
    return Fields(m_time, false).tm_year + 1900;
}
int DateTime::UTCYearDay() const {
    return Fields(m_time, true).tm_yday;
}
int DateTime::LocalYearDay() const {
    return Fields(m_time, false).tm_yday;
}
int DateTime::UTCMonth() const {
    return Fields(m_time, true).tm_mon;
}
int DateTime::LocalMonth() const {
    return Fields(m_time, false).tm_mon;
}
int DateTime::UTCMonthDay() const {
    return Fields(m_time, true).tm_mday;
}
int DateTime::LocalMonthDay() const {
    return Fields(m_time, false).tm_mday;
}
int DateTime::UTCWeekDay() const {
    return Fields(m_time, true).tm_wday;
}
int DateTime::LocalWeekDay() const {
    return Fields(m_time, false).tm_wday;
}
int DateTime::UTCHour() const {
    return Fields(m_time, true).tm_hour;
}
int DateTime::LocalHour() const {
    return Fields(m_time, false).tm_hour;
}
int DateTime::UTCMin() const {
    return Fields(m_time, true).tm_min;
}
int DateTime::LocalMin() const {
    return Fields(m_time, false).tm_min;
}
int DateTime::UTCSec() const {
    return Fields(m_time, true).tm_sec;
}
int DateTime::LocalSec() const {
    return Fields(m_time, false).tm_sec;
}
// Packs the date as a decimal number, so 5 March 2024 gives 20240305 and later days compare
// greater.
int DateTime::UTCYearMonthDay() const {
    const std::tm t = Fields(m_time, true);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}
int DateTime::LocalYearMonthDay() const {
    const std::tm t = Fields(m_time, false);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

namespace {

// Breaks the value down in local time, lets `change` alter the fields and stores the
// normalisation (with the daylight flag of the old value).
template <class Change>
void ChangeLocal(std::int32_t& value, Change change) {
    // Throws when the date is already invalid, so a setter cannot repair a stored -1; a new value
    // must be assigned.
    std::tm fields = Fields(value, false);
    change(fields);
    // Fields beyond their limits carry over, so month 12 gives January of the next year. A result
    // outside the range is stored as -1 without an exception.
    value = Normalise(fields);
}

}  // namespace

void DateTime::LocalYear(int year) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_year = ClampYear(year) - 1900; });
}
// Days count from 0. The target is written as a day of the current month: on 1 March 2023 tm_yday
// is 59, so day 0 gives 1 + 0 - 59 = -58, which normalises to 1 January.
void DateTime::LocalYearDay(int day) {
    ChangeLocal(m_time, [&](std::tm& t) {
        // Far outside a year the sum leaves int; any day that far off cannot be normalised.
        const std::int64_t mday = std::int64_t{t.tm_mday} + day - t.tm_yday;
        t.tm_mday = static_cast<int>(std::clamp<std::int64_t>(mday, -1000000, 1000000));
    });
}
void DateTime::LocalMonth(int month) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_mon = month; });
}
void DateTime::LocalMonthDay(int day) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_mday = day; });
}
// Sunday is 0, so on a Wednesday (3) day 1 goes back two days. Whole days of 86400 seconds are
// added to the count, so the local hour can differ after a daylight-saving change.
void DateTime::LocalWeekDay(int day) {
    const std::tm t = Fields(m_time, false);
    const std::int64_t value = m_time + (std::int64_t{day} - t.tm_wday) * 86400;
    m_time = InRange(value) ? static_cast<std::int32_t>(value) : -1;
}
void DateTime::LocalHour(int hour) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_hour = hour; });
}
void DateTime::LocalMin(int minute) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_min = minute; });
}
void DateTime::LocalSec(int second) {
    ChangeLocal(m_time, [&](std::tm& t) { t.tm_sec = second; });
}
// Changes the three fields before a single normalisation; set one by one, they could pass through
// a date such as 31 February and carry into March.
void DateTime::SetLocalDate(int year, int month, int day) {
    ChangeLocal(m_time, [&](std::tm& t) {
        t.tm_year = ClampYear(year) - 1900;
        t.tm_mon = month;
        t.tm_mday = day;
    });
}
void DateTime::SetLocalTime(int hour, int minute, int second) {
    ChangeLocal(m_time, [&](std::tm& t) {
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
    });
}

// Asks BreakDown directly, so an invalid date gives false where the accessors throw.
bool DateTime::IsValid() const {
    return BreakDown(m_time, false).has_value();
}

bool DateTime::IsDST() const {
    return Fields(m_time, false).tm_isdst == 1;
}

// Adds in local calendar terms and stores the result last, so a throw leaves the date unchanged. A
// month step keeps the day number: 31 January 2023 plus one month is 31 February, which normalises
// to 3 March.
void DateTime::AddDelta(int n, DateModifier unit) {
    const auto broken = BreakDown(m_time, false);
    if (!broken.has_value()) {
        ThrowInvalidDate();
    }
    std::tm fields = *broken;
    // A field plus n that leaves int cannot be normalised into the range either.
    const auto add = [n](int& field) {
        const std::int64_t sum = std::int64_t{field} + n;
        if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
            ThrowInvalidDate();
        }
        field = static_cast<int>(sum);
    };
    switch (unit) {
        case SECOND:
            add(fields.tm_sec);
            break;
        case MINUTE:
            add(fields.tm_min);
            break;
        case HOUR:
            add(fields.tm_hour);
            break;
        case DAY:
            add(fields.tm_mday);
            break;
        case MONTH:
            add(fields.tm_mon);
            break;
        case YEAR: {
            // Years are limited where the other units throw: the sum is held to 0 ... 9999 so that
            // the cast is exact, then to 1970 ... 2037. 2020 plus 100 gives 2037.
            const std::int64_t year = std::int64_t{fields.tm_year} + 1900 + n;
            fields.tm_year =
                ClampYear(static_cast<int>(std::clamp<std::int64_t>(year, 0, 9999))) - 1900;
            break;
        }
    }
    const std::int32_t value = Normalise(fields);
    if (value == -1) {
        ThrowInvalidDate();
    }
    m_time = value;
}

DateTime DateTime::GetCurrentDateTime() {
    return DateTime(static_cast<std::int32_t>(std::time(nullptr)));
}

DateTime DateTime::GetLastMonthDay(const DateTime& date) {
    DateTime result(date);
    // The day goes to 1 first, because a 31st carried into a shorter month would skip that month.
    // From 10 February 2024 the steps are 1 February, 1 March and, one day back, 29 February.
    result.LocalMonthDay(1);
    if (result.LocalMonth() == 11) {
        result.LocalMonth(0);
        result.LocalYear(result.LocalYear() + 1);
    } else {
        result.LocalMonth(result.LocalMonth() + 1);
    }
    return result - 86400;
}

platform::SYSTEMTIME DateTime::AsSystemTimeUTC() const {
    return ToSystemTime(Fields(m_time, true));
}
platform::SYSTEMTIME DateTime::AsSystemTimeLocal() const {
    return ToSystemTime(Fields(m_time, false));
}

platform::FILETIME DateTime::AsFileTimeUTC() const {
    platform::FILETIME time{};
    if (!platform::SystemTimeToFileTime(AsSystemTimeUTC(), &time)) {
        ThrowInvalidDate();
    }
    return time;
}
// The result holds local wall-clock fields, not an instant; the FILETIME constructor would read
// them as UTC.
platform::FILETIME DateTime::AsFileTimeLocal() const {
    platform::FILETIME time{};
    if (!platform::SystemTimeToFileTime(AsSystemTimeLocal(), &time)) {
        ThrowInvalidDate();
    }
    return time;
}

double DateTime::AsVariantTimeUTC() const {
    double value = 0.0;
    const platform::SYSTEMTIME time = AsSystemTimeUTC();
    platform::SystemTimeToVariantTime(&time, &value);
    return value;
}
double DateTime::AsVariantTimeLocal() const {
    double value = 0.0;
    const platform::SYSTEMTIME time = AsSystemTimeLocal();
    platform::SystemTimeToVariantTime(&time, &value);
    return value;
}

// Unsigned addition wraps modulo 2^32, where signed overflow would be undefined. A sum past
// 2147483647 turns negative, and the next breakdown throws.
DateTime& DateTime::operator+=(std::int32_t seconds) {
    m_time = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_time) +
                                       static_cast<std::uint32_t>(seconds));
    return *this;
}
DateTime& DateTime::operator-=(std::int32_t seconds) {
    m_time = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_time) -
                                       static_cast<std::uint32_t>(seconds));
    return *this;
}

bool operator==(const DateTime& a, const DateTime& b) {
    return a.UTCTime() == b.UTCTime();
}
bool operator!=(const DateTime& a, const DateTime& b) {
    return a.UTCTime() != b.UTCTime();
}
bool operator<(const DateTime& a, const DateTime& b) {
    return a.UTCTime() < b.UTCTime();
}
bool operator>(const DateTime& a, const DateTime& b) {
    return a.UTCTime() > b.UTCTime();
}
bool operator<=(const DateTime& a, const DateTime& b) {
    return a.UTCTime() <= b.UTCTime();
}
bool operator>=(const DateTime& a, const DateTime& b) {
    return a.UTCTime() >= b.UTCTime();
}
DateTime operator+(const DateTime& a, std::int32_t seconds) {
    DateTime result(a);
    result += seconds;
    return result;
}
DateTime operator-(const DateTime& a, std::int32_t seconds) {
    DateTime result(a);
    result -= seconds;
    return result;
}
std::int32_t operator-(const DateTime& a, const DateTime& b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a.UTCTime()) -
                                     static_cast<std::uint32_t>(b.UTCTime()));
}

void FileTimeToUnixTime(const platform::FILETIME& time, std::int32_t* out) {
    // A FILETIME tick is 100 nanoseconds, so 10000000 of them make a second; the fraction is
    // dropped.
    const std::uint64_t seconds =
        (platform::FileTimeTicks(time) - platform::kFileTimeUnixEpoch) / 10000000u;
    *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

std::ostream& operator<<(std::ostream& stream, const DateTime& date) {
    return stream << date.UTCTime();
}
std::istream& operator>>(std::istream& stream, DateTime& date) {
    // The number is read into a local first, so a failed read leaves the date as it was.
    std::int32_t seconds = 0;
    if (stream >> seconds) {
        date.UTCTime(seconds);
    }
    return stream;
}
WideOutStream& operator<<(WideOutStream& stream, const DateTime& date) {
    return stream << date.UTCTime();
}
WideInStream& operator>>(WideInStream& stream, DateTime& date) {
    std::int32_t seconds = 0;
    stream >> seconds;
    if (!stream.fail()) {
        date.UTCTime(seconds);
    }
    return stream;
}
BinaryStream& operator<<(BinaryStream& stream, const DateTime& date) {
    return stream << date.UTCTime();
}
BinaryStream& operator>>(BinaryStream& stream, DateTime& date) {
    // The local must have the width that the output operator writes, or later reads from the
    // stream would be out of step.
    std::int32_t seconds = 0;
    stream >> seconds;
    date.UTCTime(seconds);
    return stream;
}

}  // namespace Vrel
