// Time of the platform layer: FILETIME and SYSTEMTIME with their Windows layouts and rules, a
// wrapping 32-bit millisecond tick from the monotonic clock, and calendar breakdowns in UTC and
// in local time through the tz database (the process's TZ). Thread-safe, no state of its own.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

// 100-ns ticks since 1601-01-01 00:00:00 UTC, as two 32-bit halves.
struct FILETIME {
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

// Calendar fields: month 1-12, day of week 0-6 with 0 = Sunday.
struct SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek;
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};

static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(SYSTEMTIME) == 16);

// Ticks between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

inline std::uint64_t FileTimeTicks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME MakeFileTime(std::uint64_t ticks) {
    return FILETIME{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}

// Fails (false, the output untouched) for fields out of range: year 1601-30827, month 1-12,
// the day within its month, hour, minute, second and milliseconds within their ranges. The day
// of week is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME* fileTime);
// Fails for a count at or above 2^63.
bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME* systemTime);

bool IsLeapYear(int year);
// Days in a month 1-12 of a year.
int DaysInMonth(int year, int month);

// The current time (UTC) in file-time ticks.
std::uint64_t CurrentFileTimeTicks();

// Milliseconds since an arbitrary start, from the monotonic clock, wrapping at 2^32.
std::uint32_t GetTickCount();
// The tick of a monotonic-clock reading (seconds and nanoseconds): whole milliseconds, wrapping.
std::uint32_t TickCountOf(std::int64_t seconds, std::int64_t nanoseconds);

// Breakdowns of seconds since 1970-01-01 00:00:00 UTC (the C library's rules; local time from
// the tz database). Nothing when the value cannot be broken down.
std::optional<std::tm> BreakDownUtc(std::int64_t seconds);
std::optional<std::tm> BreakDownLocal(std::int64_t seconds);
// The instant of local calendar fields (mktime): out-of-range fields normalise, tm_isdst < 0
// lets the zone decide; `fields` receives the normalised values. Nothing when it fails.
std::optional<std::int64_t> MakeLocal(std::tm& fields);
// The instant of UTC calendar fields (timegm), normalised the same way.
std::optional<std::int64_t> MakeUtc(std::tm& fields);

// The local zone's standard offset, in minutes west of UTC (east is negative).
std::int32_t StandardOffsetMinutesWest();

}  // namespace platform
