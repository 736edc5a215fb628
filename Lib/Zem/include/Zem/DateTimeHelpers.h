// Date-time values (TDateTime: days since 1899-12-30, the fraction the time of day), their
// calendar fields, Windows file times, and local time through the tz database, right for every
// zone and both hemispheres.
// Thread-safe: no state of its own (the time zone is the process's TZ).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Exception.h"

namespace Zem {

using TDateTime = double;
// 100-nanosecond intervals since 1601-01-01 UTC.
using TFileTime = std::uint64_t;

struct TDateTimeFields {
    std::int32_t year, month, day, hour, minute, second, millisecond;
};

// EConvertError for a date or time outside the calendar.
TDateTime EncodeDate(std::int32_t year, std::int32_t month, std::int32_t day);
TDateTime EncodeTime(std::int32_t hour, std::int32_t minute, std::int32_t second,
                     std::int32_t millisecond);
bool TryEncodeDate(std::int32_t year, std::int32_t month, std::int32_t day, TDateTime& value);
TDateTimeFields DecodeDateTime(TDateTime value);
// The whole day of a value.
std::int32_t DayOf(TDateTime value);
// "yyyymmdd" and "yyyy-mm-dd hh:nn:ss".
std::string FormatDayStamp(TDateTime value);
std::string FormatDateTimeText(TDateTime value);

TDateTime UnixToDateTime(std::int64_t seconds);
std::int64_t DateTimeToUnix(TDateTime value);

// EConvertError "Failed call to system call '%s'" naming SystemTimeToFileTime or
// FileTimeToSystemTime when the value is outside what a file time holds.
void DateTimeToFileTime(TFileTime& fileTime, TDateTime value);
TDateTime FileTimeToDateTime(TFileTime fileTime);
TDateTime FileTimeToDateTimeDef(TFileTime fileTime, TDateTime def);

TDateTime NowUTC();
TDateTime NowLocal();
TDateTime UTCToLocalDateTime(TDateTime value);
TDateTime LocalToUTCDateTime(TDateTime value);
TDateTime UTCToLocalDateTimeDef(TDateTime value, TDateTime def);
void ConvertUTCToLocal(TDateTime& value);
// True with the daylight bias in minutes (standard offset minus daylight offset, -60 for most
// zones) when the local value lies in daylight saving time; false when it does not or the zone
// has none.
bool GetDaylightBias(std::int32_t& bias, TDateTime value);
// The zone's bias at a local value in minutes: UTC = local + bias.
std::int32_t GetTimeZoneBias(TDateTime localValue);

// The date and time formats that the parser's "c", "ddddd", "dddddd", "t" and "tt" stand for,
// and the AM and PM strings: those of US English, the build's language.
struct TDateFormats {
    std::string shortDateFormat = "m/d/yyyy";
    std::string longDateFormat = "dddd, mmmm d, yyyy";
    std::string shortTimeFormat = "h:nn ampm";
    std::string longTimeFormat = "h:nn:ss ampm";
    std::string amString = "AM";
    std::string pmString = "PM";
};
const TDateFormats& DefaultDateFormats();

// Reads a date-time from text along a format pattern (letters d m y h n s z, c t, am/pm, ampm,
// a/p, quoted text), case-insensitively; monthNames[0] is January. amPmSource 1 takes the AM
// and PM strings from amPmStrings. With detectGmt, a text that contains "GMT" is converted to
// local time. EConvertError for contradictions and invalid dates.
TDateTime ParseDateTimeWithFormat(const std::string& text, const std::string& format,
                                  const std::vector<std::string>& monthNames, bool detectGmt,
                                  std::int32_t amPmSource, const std::string amPmStrings[2],
                                  const TDateFormats& formats = DefaultDateFormats());

}  // namespace Zem
