// The point-in-time value of the libraries: a signed 32-bit count of seconds since 1970-01-01
// 00:00:00 UTC, with the calendar rules of a 32-bit time_t (breakdowns of negative values fail,
// normalisations outside 1970 ... 2038-01-19 03:14:07 UTC fail). Calendar views in UTC and in
// the process's local time (the tz database) are computed on demand. A value has no shared state
// and may be used on any thread; local time depends on the process-wide zone.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "VrelBase/BinaryStream.h"
#include "VrelBase/WString.h"
#include "platform/Time.h"

namespace Vrel {

class WideOutStream;
class WideInStream;

class DateTime {
public:
    enum DateModifier { SECOND = 0, MINUTE = 1, HOUR = 2, DAY = 3, MONTH = 4, YEAR = 5 };

    static const DateTime minimum;
    static const DateTime maximum;

    DateTime() : m_time(0) {}
    DateTime(std::int32_t seconds) : m_time(seconds) {}  // NOLINT: a count converts
    DateTime(const DateTime& other) = default;
    DateTime& operator=(const DateTime& other) = default;
    DateTime& operator=(const std::int32_t& seconds) {
        m_time = seconds;
        return *this;
    }
    // Month 0-11, day 1-31, hour 0-23, minute and second 0-59 (else DateTimeInvalidException);
    // the year is clamped into 1970-2037. The fields are local time unless utc is set.
    DateTime(int year, int month, int day, int hour, int minute, int second, bool utc);
    DateTime(const platform::SYSTEMTIME& time, bool utc);
    explicit DateTime(const platform::FILETIME& time);
    // A variant time, which is local time; 0 when it cannot be read.
    explicit DateTime(double variantTime);
    // Reads the text under the format; with an empty format the date grammar finds the format.
    DateTime(const std::string& text, const std::string& format, bool utc);

    int UTCYear() const;
    int LocalYear() const;
    int UTCYearDay() const;
    int LocalYearDay() const;
    int UTCMonth() const;
    int LocalMonth() const;
    int UTCMonthDay() const;
    int LocalMonthDay() const;
    int UTCWeekDay() const;
    int LocalWeekDay() const;
    int UTCHour() const;
    int LocalHour() const;
    int UTCMin() const;
    int LocalMin() const;
    int UTCSec() const;
    int LocalSec() const;
    int UTCYearMonthDay() const;
    int LocalYearMonthDay() const;

    const std::int32_t& UTCTime() const { return m_time; }
    void UTCTime(const std::int32_t& seconds) { m_time = seconds; }

    // The local setters normalise out-of-range fields; a normalisation that fails stores -1.
    void LocalYear(int year);
    void LocalYearDay(int day);
    void LocalMonth(int month);
    void LocalMonthDay(int day);
    void LocalWeekDay(int day);
    void LocalHour(int hour);
    void LocalMin(int minute);
    void LocalSec(int second);
    void SetLocalDate(int year, int month, int day);
    void SetLocalTime(int hour, int minute, int second);

    bool IsValid() const;
    bool IsDST() const;
    void AddDelta(int n, DateModifier unit);

    static DateTime GetCurrentDateTime();
    static DateTime GetLastMonthDay(const DateTime& date);

    platform::FILETIME AsFileTimeUTC() const;
    platform::FILETIME AsFileTimeLocal() const;
    platform::SYSTEMTIME AsSystemTimeUTC() const;
    platform::SYSTEMTIME AsSystemTimeLocal() const;
    double AsVariantTimeUTC() const;
    double AsVariantTimeLocal() const;

    // strftime patterns; an empty string when the text would pass 127 characters.
    std::string AsStringUTC(const std::string& format = ms_DefaultStringFormat) const;
    std::string AsStringLocal(const std::string& format = ms_DefaultStringFormat) const;
    WString AsWStringUTC(const WString& format = ms_DefaultWStringFormat) const;
    WString AsWStringLocal(const WString& format = ms_DefaultWStringFormat) const;

    DateTime& operator+=(std::int32_t seconds);
    DateTime& operator-=(std::int32_t seconds);

private:
    void LocalTimeToGMT();
    void Parse(const std::string& text, const std::string& format);
    [[noreturn]] static void ThrowInvalidDate();

    static const std::string ms_DefaultStringFormat;
    static const WString ms_DefaultWStringFormat;

    std::int32_t m_time;
};

bool operator==(const DateTime& a, const DateTime& b);
bool operator!=(const DateTime& a, const DateTime& b);
bool operator<(const DateTime& a, const DateTime& b);
bool operator>(const DateTime& a, const DateTime& b);
bool operator<=(const DateTime& a, const DateTime& b);
bool operator>=(const DateTime& a, const DateTime& b);
DateTime operator+(const DateTime& a, std::int32_t seconds);
DateTime operator-(const DateTime& a, std::int32_t seconds);
std::int32_t operator-(const DateTime& a, const DateTime& b);

// The low 32 bits of the seconds between 1970-01-01 and the file time.
void FileTimeToUnixTime(const platform::FILETIME& time, std::int32_t* out);

std::ostream& operator<<(std::ostream& stream, const DateTime& date);
std::istream& operator>>(std::istream& stream, DateTime& date);
WideOutStream& operator<<(WideOutStream& stream, const DateTime& date);
WideInStream& operator>>(WideInStream& stream, DateTime& date);
// Four bytes, little-endian.
BinaryStream& operator<<(BinaryStream& stream, const DateTime& date);
BinaryStream& operator>>(BinaryStream& stream, DateTime& date);

}  // namespace Vrel
