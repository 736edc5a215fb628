#include "Zem/DateTimeHelpers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/Time.h"

namespace Zem {

namespace {

constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a TDateTime
constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<std::int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeap(std::int32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The milliseconds since 1899-12-30 of a value: a negative value's fraction counts forward
// from its whole day, as the platform's convention has it.
std::int64_t ToMilliseconds(TDateTime value) {
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    return static_cast<std::int64_t>(whole) * kSecondsPerDay * 1000 +
           static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay * 1000));
}

TDateTime FromMilliseconds(std::int64_t ms) {
    std::int64_t day = ms / (kSecondsPerDay * 1000);
    std::int64_t rest = ms % (kSecondsPerDay * 1000);
    if (rest < 0) {
        day -= 1;
        rest += kSecondsPerDay * 1000;
    }
    const double fraction = static_cast<double>(rest) / (kSecondsPerDay * 1000.0);
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day + 1) - fraction;
}

[[noreturn]] void FailedCall(const char* name) {
    throw vcl::EConvertError(vcl::FormatText("Failed call to system call '%s'", name));
}

}  // namespace

bool TryEncodeDate(std::int32_t year, std::int32_t month, std::int32_t day, TDateTime& value) {
    static const std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const std::int32_t last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    if (day > last) {
        return false;
    }
    value = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
    return true;
}

TDateTime EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    TDateTime value;
    if (!TryEncodeDate(year, month, day, value)) {
        throw vcl::EConvertError(std::string("Invalid argument to date encode"));
    }
    return value;
}

TDateTime EncodeTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                     std::int32_t millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        throw vcl::EConvertError(std::string("Invalid argument to time encode"));
    }
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millisecond) /
           (kSecondsPerDay * 1000.0);
}

TDateTimeFields DecodeDateTime(TDateTime value) {
    const std::int64_t ms = ToMilliseconds(value);
    std::int64_t day = ms / (kSecondsPerDay * 1000);
    std::int64_t rest = ms % (kSecondsPerDay * 1000);
    if (rest < 0) {
        day -= 1;
        rest += kSecondsPerDay * 1000;
    }
    TDateTimeFields f{};
    CivilFromDays(day - kUnixEpochDay, f.year, f.month, f.day);
    f.hour = static_cast<std::int32_t>(rest / 3600000);
    f.minute = static_cast<std::int32_t>(rest / 60000 % 60);
    f.second = static_cast<std::int32_t>(rest / 1000 % 60);
    f.millisecond = static_cast<std::int32_t>(rest % 1000);
    return f;
}

std::int32_t DayOf(TDateTime value) {
    const TDateTimeFields f = DecodeDateTime(value);
    return static_cast<std::int32_t>(DaysFromCivil(f.year, f.month, f.day) + kUnixEpochDay);
}

std::string FormatDayStamp(TDateTime value) {
    const TDateTimeFields f = DecodeDateTime(value);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", f.year, f.month, f.day);
    return text;
}

std::string FormatDateTimeText(TDateTime value) {
    const TDateTimeFields f = DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

TDateTime UnixToDateTime(std::int64_t seconds) {
    return FromMilliseconds((seconds + kUnixEpochDay * kSecondsPerDay) * 1000);
}

std::int64_t DateTimeToUnix(TDateTime value) {
    std::int64_t ms = ToMilliseconds(value) - kUnixEpochDay * kSecondsPerDay * 1000;
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void DateTimeToFileTime(TFileTime& fileTime, TDateTime value) {
    const TDateTimeFields f = DecodeDateTime(value);
    if (f.year < 1601 || f.year > 30827) {
        FailedCall("SystemTimeToFileTime");
    }
    const std::int64_t ms = ToMilliseconds(value) - kUnixEpochDay * kSecondsPerDay * 1000;
    fileTime = static_cast<TFileTime>(static_cast<std::int64_t>(platform::kFileTimeUnixEpoch) +
                                      ms * 10000);
}

TDateTime FileTimeToDateTime(TFileTime fileTime) {
    if (fileTime >= 0x8000000000000000ull) {
        FailedCall("FileTimeToSystemTime");
    }
    const auto ms = (static_cast<std::int64_t>(fileTime) -
                     static_cast<std::int64_t>(platform::kFileTimeUnixEpoch)) /
                    10000;
    const TDateTime value = FromMilliseconds(ms + kUnixEpochDay * kSecondsPerDay * 1000);
    if (DecodeDateTime(value).year > 9999) {
        FailedCall("FileTimeToSystemTime");
    }
    return value;
}

TDateTime FileTimeToDateTimeDef(TFileTime fileTime, TDateTime def) {
    try {
        return FileTimeToDateTime(fileTime);
    } catch (const vcl::EConvertError&) {
        return def;
    }
}

TDateTime NowUTC() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return FromMilliseconds(ms + kUnixEpochDay * kSecondsPerDay * 1000);
}

TDateTime NowLocal() {
    return UTCToLocalDateTime(NowUTC());
}

namespace {

// The UTC offset (seconds east) in force at a UTC instant, and whether it is daylight time.
long OffsetAtUtc(std::time_t t, bool* dst) {
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) {
        FailedCall("FileTimeToLocalFileTime");
    }
    if (dst != nullptr) {
        *dst = local.tm_isdst > 0;
    }
    return local.tm_gmtoff;
}

// The UTC instant of a local wall-clock value (an ambiguous hour takes the first meaning).
std::time_t LocalToUtcSeconds(TDateTime value, bool* dst) {
    const TDateTimeFields f = DecodeDateTime(value);
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && !(f.year == 1969 || f.year == 1970)) {
        FailedCall("LocalFileTimeToFileTime");
    }
    if (dst != nullptr) {
        *dst = tm.tm_isdst > 0;
    }
    return t;
}

}  // namespace

TDateTime UTCToLocalDateTime(TDateTime value) {
    const std::int64_t ms = ToMilliseconds(value);
    const std::int64_t seconds = DateTimeToUnix(value);
    const long offset = OffsetAtUtc(static_cast<std::time_t>(seconds), nullptr);
    return FromMilliseconds(ms + static_cast<std::int64_t>(offset) * 1000);
}

TDateTime LocalToUTCDateTime(TDateTime value) {
    const std::int64_t ms = ToMilliseconds(value);
    const std::time_t t = LocalToUtcSeconds(value, nullptr);
    const long offset = OffsetAtUtc(t, nullptr);
    return FromMilliseconds(ms - static_cast<std::int64_t>(offset) * 1000);
}

TDateTime UTCToLocalDateTimeDef(TDateTime value, TDateTime def) {
    try {
        return UTCToLocalDateTime(value);
    } catch (const vcl::EConvertError&) {
        return def;
    }
}

void ConvertUTCToLocal(TDateTime& value) {
    value = UTCToLocalDateTime(value);
}

std::int32_t GetTimeZoneBias(TDateTime localValue) {
    const std::time_t t = LocalToUtcSeconds(localValue, nullptr);
    return static_cast<std::int32_t>(-OffsetAtUtc(t, nullptr) / 60);
}

bool GetDaylightBias(std::int32_t& bias, TDateTime value) {
    bias = 0;
    bool dst = false;
    std::time_t t;
    long offset = 0;
    try {
        t = LocalToUtcSeconds(value, &dst);
        offset = OffsetAtUtc(t, nullptr);
    } catch (const vcl::EConvertError&) {
        return false;
    }
    // Daylight time is the clock set forward: of the two offsets of the zone's year, the larger
    // one, whichever the tz data flags (some zones, Europe/Dublin and Africa/Casablanca among
    // them, flag their winter or Ramadan time instead). The other offset comes from the nearest
    // instant, either side, whose flag differs (the year's other half in either hemisphere).
    for (int months = 1; months <= 11; ++months) {
        for (int sign : {-1, 1}) {
            bool otherDst = dst;
            long other = 0;
            try {
                other = OffsetAtUtc(
                    t + sign * static_cast<std::time_t>(months) * 30 * kSecondsPerDay, &otherDst);
            } catch (const vcl::EConvertError&) {
                continue;
            }
            if (otherDst != dst && other != offset) {
                if (offset < other) {
                    return false;
                }
                bias = static_cast<std::int32_t>((other - offset) / 60);
                return true;
            }
        }
    }
    return false;
}

}  // namespace Zem
