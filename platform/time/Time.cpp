/*
 * Converts between calendar fields, 100-ns ticks since 1601 and seconds since 1970, and reads the
 * system clocks. The FILETIME conversions go through a day number relative to 1970, computed by a
 * pair of inverse functions, and shift it by the days between the two epochs. The breakdowns and
 * their inverses rely on the C library, and the local ones depend on the process's time zone.
 */
#include "platform/Time.h"

#include <time.h>

#include <cerrno>

namespace platform {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are moved down by 399 first: year -1 gives
    // era -1 and year 399 of it.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    // Gives the days before a month counted from March: 31 for April (1), 61 for May (2).
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468, which gives 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years.
void CivilFromDays(std::int64_t days, std::int64_t* year, int* month, int* day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; the plain division would give 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 306 gives month 10, which is January of the following
    // calendar year.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134774;

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    // The month indexes the table unchecked, so it must be 1 to 12.
    return kDays[month - 1];
}

bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME* fileTime) {
    const SYSTEMTIME& t = systemTime;
    // The month is tested before DaysInMonth is called, which keeps its table index in range.
    // Years up to 30827 keep the tick count below 2^63.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59 || t.wMilliseconds > 999) {
        return false;
    }
    // Not negative, since the year is at least 1601; the cast to unsigned below relies on it.
    const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDays1601To1970;
    const std::uint64_t seconds = static_cast<std::uint64_t>(days) * kSecondsPerDay +
                                  t.wHour * 3600u + t.wMinute * 60u + t.wSecond;
    *fileTime = MakeFileTime(seconds * kTicksPerSecond + t.wMilliseconds * 10000ull);
    return true;
}

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME* systemTime) {
    const std::uint64_t ticks = FileTimeTicks(fileTime);
    // Refused before anything is written to the output.
    if (ticks >= (1ull << 63)) {
        return false;
    }
    const std::uint64_t seconds = ticks / kTicksPerSecond;
    const std::int64_t days = static_cast<std::int64_t>(seconds / kSecondsPerDay);
    const std::uint64_t secondOfDay = seconds % kSecondsPerDay;
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days - kDays1601To1970, &year, &month, &day);
    systemTime->wYear = static_cast<std::uint16_t>(year);
    systemTime->wMonth = static_cast<std::uint16_t>(month);
    systemTime->wDay = static_cast<std::uint16_t>(day);
    // 1601-01-01 was a Monday.
    systemTime->wDayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);
    systemTime->wHour = static_cast<std::uint16_t>(secondOfDay / 3600);
    systemTime->wMinute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    systemTime->wSecond = static_cast<std::uint16_t>(secondOfDay % 60);
    // Ticks below a millisecond are dropped, so a round trip through SYSTEMTIME can lose up to
    // 9999 ticks.
    systemTime->wMilliseconds = static_cast<std::uint16_t>(ticks % kTicksPerSecond / 10000);
    return true;
}

std::uint64_t CurrentFileTimeTicks() {
    timespec now{};
    // The wall clock can be set, so later readings may be smaller than earlier ones.
    clock_gettime(CLOCK_REALTIME, &now);
    return kFileTimeUnixEpoch + static_cast<std::uint64_t>(now.tv_sec) * 10000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 100u;
}

std::uint32_t TickCountOf(std::int64_t seconds, std::int64_t nanoseconds) {
    // Computed in 64 bits and cut afterwards: 4294967 s and 296000000 ns make 2^32 ms, which
    // returns 0. Unsigned 32-bit differences stay right across the wrap for spans shorter than
    // 2^32 ms, about 49 days.
    const std::uint64_t ms = static_cast<std::uint64_t>(seconds) * 1000u +
                             static_cast<std::uint64_t>(nanoseconds) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TickCountOf(now.tv_sec, now.tv_nsec);
}

std::optional<std::tm> BreakDownUtc(std::int64_t seconds) {
    const time_t value = static_cast<time_t>(seconds);
    std::tm fields{};
    // The _r form fills the caller's own structure instead of a shared one; it fails when the year
    // does not fit the field.
    if (gmtime_r(&value, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields;
}

std::optional<std::tm> BreakDownLocal(std::int64_t seconds) {
    const time_t value = static_cast<time_t>(seconds);
    std::tm fields{};
    if (localtime_r(&value, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields;
}

std::optional<std::int64_t> MakeLocal(std::tm& fields) {
    // mktime gives -1 both for failure and for the second before 1970; errno tells them apart.
    std::tm copy = fields;
    // A successful mktime need not clear errno, so an old value would make a valid -1 look like a
    // failure.
    errno = 0;
    const time_t value = mktime(&copy);
    if (value == static_cast<time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    fields = copy;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> MakeUtc(std::tm& fields) {
    // Works on a copy so that the caller's fields stay as they were on failure. As in MakeLocal,
    // -1 alone is no failure: 1969-12-31 23:59:59 returns it with errno still 0.
    std::tm copy = fields;
    errno = 0;
    const time_t value = timegm(&copy);
    if (value == static_cast<time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    fields = copy;
    return static_cast<std::int64_t>(value);
}

std::int32_t StandardOffsetMinutesWest() {
    // Sets the C library's timezone variable from TZ, in seconds west of UTC and without daylight
    // saving; a zone one hour east gives -3600 / 60 = -60.
    tzset();
    return static_cast<std::int32_t>(timezone / 60);
}

}  // namespace platform
