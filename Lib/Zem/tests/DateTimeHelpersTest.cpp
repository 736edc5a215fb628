/*
 * Checks conversions between day-count date values and calendar fields, file times, Unix seconds
 * and local time, then the parser that reads text along a format pattern. A date value holds whole
 * days before the point and the time of day after it, so the tests build expected values by adding
 * EncodeDate and EncodeTime. Tests that depend on a time zone hold a ZoneScope while they convert,
 * because the zone is a setting of the whole process. Parser tests go through Parse, which
 * supplies the English month names.
 */
#include "Zem/DateTimeHelpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

namespace Zem {
namespace {

// Sets TZ for one test and restores UTC after it.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Goes back to UTC, not to the zone set before, so scopes must not be nested: the inner one's
    // end would change the zone under the outer one.
    ~ZoneScope() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST(DateTimeHelpersTest, CalendarFieldsAndFileTimes) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(2004, 1, 15), 38001);
    EXPECT_THROW(EncodeDate(2003, 2, 29), vcl::EConvertError);
    const TDateTime value = EncodeDate(2004, 1, 15) + EncodeTime(10, 20, 30, 500);
    const TDateTimeFields f = DecodeDateTime(value);
    EXPECT_EQ(f.year, 2004);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(f.minute, 20);
    EXPECT_EQ(f.millisecond, 500);
    EXPECT_EQ(FormatDayStamp(value), "20040115");
    EXPECT_EQ(DayOf(value), 38001);
    // A negative value's fraction counts forward from its whole day: -1.25 is 1899-12-29 06:00.
    const TDateTimeFields before = DecodeDateTime(-1.25);
    EXPECT_EQ(before.day, 29);
    EXPECT_EQ(before.hour, 6);

    TFileTime ft = 0;
    DateTimeToFileTime(ft, EncodeDate(1970, 1, 1));
    // File times count 100-nanosecond steps from 1601-01-01; 1970 begins 134774 days later, and
    // each day has 864000000000 steps.
    EXPECT_EQ(ft, 116444736000000000ull);
    EXPECT_EQ(FileTimeToDateTime(ft), 25569);
    // One day before the first file time the unsigned count would be negative, so the conversion
    // raises.
    EXPECT_THROW(DateTimeToFileTime(ft, EncodeDate(1600, 12, 31)), vcl::EConvertError);
    // A file time out of range gives the caller's default, here 7, instead of an exception.
    EXPECT_EQ(FileTimeToDateTimeDef(0xFFFFFFFFFFFFFFFFull, 7), 7);
    EXPECT_EQ(UnixToDateTime(86400), 25570);
    EXPECT_EQ(DateTimeToUnix(25570.5), 86400 + 43200);
}

TEST(DateTimeHelpersTest, LocalTimeFollowsTheZoneInBothHemispheres) {
    struct Row {
        const char* zone;
        TDateTime utc;
        double hoursAhead;
        bool daylight;
    };
    // The times are noon UTC on days well away from the clock changes, so each local time stands
    // for just one UTC time and the way back is exact.
    const Row rows[] = {
        {"Europe/Berlin", EncodeDate(2004, 7, 1) + 0.5, 2, true},
        {"Europe/Berlin", EncodeDate(2004, 1, 15) + 0.5, 1, false},
        {"Australia/Sydney", EncodeDate(2004, 1, 15) + 0.5, 11, true},
        {"Australia/Sydney", EncodeDate(2004, 7, 1) + 0.5, 10, false},
        {"America/New_York", EncodeDate(2004, 7, 1) + 0.5, -4, true},
        {"Asia/Tokyo", EncodeDate(2004, 7, 1) + 0.5, 9, false},
        // The tz data flags these zones' winter (Ramadan) time as daylight time; the clock set
        // forward is the daylight time all the same.
        {"Europe/Dublin", EncodeDate(2004, 7, 1) + 0.5, 1, true},
        {"Europe/Dublin", EncodeDate(2004, 1, 15) + 0.5, 0, false},
        {"Africa/Casablanca", EncodeDate(2020, 7, 1) + 0.5, 1, true},
        {"Africa/Casablanca", EncodeDate(2020, 5, 1) + 0.5, 0, false},
        {"Africa/Casablanca", EncodeDate(2004, 7, 1) + 0.5, 0, false},
    };
    for (const Row& row : rows) {
        // Declared inside the loop, so each row sets its zone before the first conversion and
        // leaves UTC behind.
        ZoneScope zone(row.zone);
        const TDateTime local = UTCToLocalDateTime(row.utc);
        EXPECT_NEAR((local - row.utc) * 24, row.hoursAhead, 1e-6) << row.zone;
        EXPECT_NEAR(LocalToUTCDateTime(local), row.utc, 1e-8) << row.zone;
        // 99 is neither expected result, so the check also shows that the bias is written when the
        // function returns false.
        std::int32_t bias = 99;
        EXPECT_EQ(GetDaylightBias(bias, local), row.daylight) << row.zone;
        EXPECT_EQ(bias, row.daylight ? -60 : 0) << row.zone;
        // This bias is what must be added to local time to reach UTC, in minutes and with daylight
        // time included: -120 for Berlin in July, 240 for New York.
        EXPECT_EQ(GetTimeZoneBias(local), static_cast<std::int32_t>(-row.hoursAhead * 60))
            << row.zone;
    }
}

}  // namespace
}  // namespace Zem

namespace Zem {
namespace {

// The position gives the month number, so the order matters; "MAR" in a row below shows that case
// does not.
const std::vector<std::string> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TDateTime Parse(const std::string& text, const std::string& format, bool gmt = false,
                std::int32_t amPmSource = 0, const std::string* amPm = nullptr) {
    return ParseDateTimeWithFormat(text, format, kMonths, gmt, amPmSource, amPm);
}

TEST(ParseDateTimeWithFormatTest, ReadsAlongThePattern) {
    struct Row {
        std::string text;
        std::string format;
        TDateTime expected;
    };
    // The weekday is read but not checked: 15 January 2004 was a Thursday. "mm" after hours means
    // minutes, missing date parts become 1 January, and a missing year 1900. Hour 25 after a full
    // date runs into the next day at 01:00.
    const Row rows[] = {
        {"Mon, 15 Jan 2004 10:20:30", "ddd, dd mmm yyyy hh:nn:ss",
         EncodeDate(2004, 1, 15) + EncodeTime(10, 20, 30, 0)},
        {"15.01.2004 10:20", "dd.mm.yyyy hh:mm",
         EncodeDate(2004, 1, 15) + EncodeTime(10, 20, 0, 0)},
        {"04-3-9", "yy-m-d", EncodeDate(2004, 3, 9)},
        {"75-3-9", "yy-m-d", EncodeDate(1975, 3, 9)},
        {"3:05 PM", "h:nn ampm", EncodeDate(1900, 1, 1) + EncodeTime(15, 5, 0, 0)},
        {"11:59 am", "h:nn am/pm", EncodeDate(1900, 1, 1) + EncodeTime(11, 59, 0, 0)},
        {"7p", "ha/p", EncodeDate(1900, 1, 1) + EncodeTime(19, 0, 0, 0)},
        {"at 2004", "'at' yyyy", EncodeDate(2004, 1, 1)},
        {"1/2/2003 4:05:06 PM", "c", EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 6, 0)},
        {"2004 24:10", "yyyy hh:nn", EncodeDate(2004, 1, 1) + EncodeTime(0, 10, 0, 0)},
        {"2004-01-31 25:00", "yyyy-mm-dd hh:nn", EncodeDate(2004, 2, 1) + EncodeTime(1, 0, 0, 0)},
        {"MAR 5", "mmm d", EncodeDate(1900, 3, 5)},
    };
    for (const Row& row : rows) {
        // The tolerance is about 0.09 milliseconds, enough for rounding in the sum of date and
        // time.
        EXPECT_NEAR(Parse(row.text, row.format), row.expected, 1e-9) << row.text;
    }
    // The morning text comes first and the afternoon text second, so "3 nachm" gives 15:00.
    const std::string custom[2] = {"vorm", "nachm"};
    EXPECT_NEAR(Parse("3 nachm", "h ampm", false, 1, custom),
                EncodeDate(1900, 1, 1) + EncodeTime(15, 0, 0, 0), 1e-9);
}

TEST(ParseDateTimeWithFormatTest, ContradictionsAndInvalidDatesRaise) {
    EXPECT_THROW(Parse("13:00 AM", "hh:nn ampm"), vcl::EConvertError);
    EXPECT_THROW(Parse("31 Feb 2004", "dd mmm yyyy"), vcl::EConvertError);
    // Parses again to read the message, since EXPECT_THROW checks only the type.
    try {
        Parse("13:00 AM", "hh:nn ampm");
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "Hour value is higher than 12 and AM is found in time expression");
    }
    TDateFormats looping;
    // "t" stands for the short time format, which is again "t", so expanding it would never end;
    // the parser must refuse.
    looping.shortTimeFormat = "t";
    try {
        ParseDateTimeWithFormat("1", "t", kMonths, false, 0, nullptr, looping);
        // Needed here because no EXPECT_THROW precedes it: without an exception the catch block
        // would be skipped and the test would pass.
        FAIL();
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "ShortTimeFormat refers to itself: \"T\" token found in format");
    }
}

TEST(ParseDateTimeWithFormatTest, GmtTextsBecomeLocalTime) {
    ZoneScope zone("Europe/Berlin");
    const TDateTime value = Parse("15 Jan 2004 10:00 GMT", "dd mmm yyyy hh:nn", true);
    EXPECT_NEAR(value, EncodeDate(2004, 1, 15) + EncodeTime(11, 0, 0, 0), 1e-9);
    const TDateTime summer = Parse("15 Jul 2004 10:00 gmt", "dd mmm yyyy hh:nn", true);
    EXPECT_NEAR(summer, EncodeDate(2004, 7, 15) + EncodeTime(12, 0, 0, 0), 1e-9);
    // The flag alone shifts nothing: without GMT in the text, 10:00 is taken as local time
    // already.
    EXPECT_NEAR(Parse("15 Jul 2004 10:00", "dd mmm yyyy hh:nn", true),
                EncodeDate(2004, 7, 15) + EncodeTime(10, 0, 0, 0), 1e-9);
}

}  // namespace
}  // namespace Zem
