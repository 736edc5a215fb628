/*
 * Exercises DateTime as a 32-bit count of seconds since 1970 in UTC: building it from fields,
 * moving it by deltas and setters, and converting it to system time types and bytes. Months, year
 * days and week days count from 0, month days from 1. Out-of-range input ends in one of three
 * ways, an exception, a clamped year or an invalid value of -1, and the tests fix which one
 * applies where. Tests that expect exact local fields set a ZoneScope first.
 */
#include "Vrel/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

#include "Vrel/VrelExceptions.h"
#include "VrelBase/BinaryStream.h"
#include "vrelbasetest/TestBuffers.h"
#include "vreltest/ZoneScope.h"

namespace {

using Vrel::DateTime;
using Vrel::DateTimeInvalidException;
using VrelTest::ZoneScope;

TEST(DateTimeTest, DefaultIsTheEpoch) {
    const DateTime epoch;
    EXPECT_EQ(epoch.UTCYearMonthDay(), 19700101);
    EXPECT_EQ(epoch.UTCHour(), 0);
    // The maximum lies one day below the 32-bit limit, on 18 January 2038.
    EXPECT_EQ(DateTime::maximum.UTCTime(), 2147483647 - 86400);
    EXPECT_EQ(DateTime::maximum.UTCYearMonthDay(), 20380118);
}

TEST(DateTimeTest, FieldConstructorChecksAndClamps) {
    ZoneScope zone("Europe/Berlin");
    EXPECT_THROW(DateTime(2004, 12, 1, 0, 0, 0, false), DateTimeInvalidException);
    EXPECT_THROW(DateTime(2004, 0, 1, 24, 0, 0, false), DateTimeInvalidException);
    EXPECT_THROW(DateTime(2004, 0, 1, 0, 60, 0, false), DateTimeInvalidException);
    EXPECT_THROW(DateTime(2004, 0, 1, 0, 0, 60, false), DateTimeInvalidException);
    EXPECT_THROW(DateTime(2004, 0, 0, 0, 0, 0, false), DateTimeInvalidException);
    // 30 February is not refused but rolls over: 2005 has 28 days in February, so the date becomes
    // 2 March.
    EXPECT_EQ(DateTime(2005, 1, 30, 12, 0, 0, false).LocalYearMonthDay(), 20050302);
    // Years outside 1970 to 2037 are moved to the nearer end instead of being refused.
    EXPECT_EQ(DateTime(1969, 5, 1, 12, 0, 0, false).LocalYear(), 1970);
    EXPECT_EQ(DateTime(2040, 5, 1, 12, 0, 0, false).LocalYear(), 2037);
    // 1970-01-01 00:30 in Berlin is before the epoch.
    EXPECT_THROW(DateTime(1970, 0, 1, 0, 30, 0, false), DateTimeInvalidException);
}

TEST(DateTimeTest, UtcFieldsGiveTheSameInstantInEveryZone) {
    // The zones include one with a half-hour offset, and the July date falls in daylight-saving
    // time for two of them, so a conversion that passes through local time would show.
    for (const char* name : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
        ZoneScope zone(name);
        const DateTime winter(2004, 0, 5, 10, 30, 0, true);
        EXPECT_EQ(winter.UTCTime(), 1073298600) << name;
        EXPECT_EQ(winter.UTCHour(), 10) << name;
        const DateTime summer(2004, 6, 5, 10, 30, 0, true);
        EXPECT_EQ(summer.UTCHour(), 10) << name;
    }
}

TEST(DateTimeTest, ThirtyTwoBitRules) {
    EXPECT_FALSE(DateTime(-1).IsValid());
    EXPECT_THROW(DateTime(-1).UTCYear(), DateTimeInvalidException);
    EXPECT_TRUE(DateTime(2147483647).IsValid());
    DateTime last(2037, 11, 31, 0, 0, 0, true);
    // Normalising past 2038-01-19 03:14:07 UTC fails with -1.
    last.LocalMonthDay(60);
    EXPECT_EQ(last.UTCTime(), -1);
    EXPECT_FALSE(last.IsValid());
    DateTime near(2038, 0, 1, 0, 0, 0, true);  // clamped to 2037
    EXPECT_EQ(near.UTCYear(), 2037);
    // 2147483000 + 86400 is above 2147483647. Unlike the setters, AddDelta throws.
    EXPECT_THROW(DateTime(2147483000).AddDelta(1, DateTime::DAY), DateTimeInvalidException);
    // Deltas whose field sums leave int are refused, never wrapped; far years clamp.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    for (const auto unit :
         {DateTime::SECOND, DateTime::MINUTE, DateTime::HOUR, DateTime::DAY, DateTime::MONTH}) {
        // The start is 9 September 2001, 01:46:40 UTC, so adding kMax to its seconds already
        // exceeds int: 40 + 2147483647.
        EXPECT_THROW(DateTime(1000000000).AddDelta(kMax, unit), DateTimeInvalidException);
        EXPECT_THROW(DateTime(1000000000).AddDelta(kMin, unit), DateTimeInvalidException);
    }
    DateTime farYear(1000000000);
    farYear.AddDelta(kMax, DateTime::YEAR);
    EXPECT_EQ(farYear.UTCYear(), 2037);
    farYear.AddDelta(kMin, DateTime::YEAR);
    EXPECT_EQ(farYear.UTCYear(), 1970);
    for (const int day : {kMax, kMin}) {
        DateTime yearDay(1000000000);
        yearDay.LocalYearDay(day);
        EXPECT_FALSE(yearDay.IsValid()) << day;
    }
}

TEST(DateTimeTest, Arithmetic) {
    ZoneScope zone("Europe/Berlin");
    DateTime january(2005, 0, 31, 10, 0, 0, false);
    january.AddDelta(1, DateTime::MONTH);
    // One month after 31 January is 31 February, which rolls over to 3 March in 2005 and to 2
    // March in the leap year 2004.
    EXPECT_EQ(january.LocalYearMonthDay(), 20050303);
    DateTime leap(2004, 0, 31, 10, 0, 0, false);
    leap.AddDelta(1, DateTime::MONTH);
    EXPECT_EQ(leap.LocalYearMonthDay(), 20040302);
    DateTime year(2004, 3, 1, 10, 0, 0, false);
    year.AddDelta(40, DateTime::YEAR);
    // 2044 is clamped to 2037.
    EXPECT_EQ(year.LocalYear(), 2037);
    // Runs through the whole of a leap-year February, including the last day itself, and checks
    // that the hour survives.
    for (int day = 1; day <= 29; ++day) {
        const DateTime last = DateTime::GetLastMonthDay(DateTime(2004, 1, day, 10, 30, 0, false));
        EXPECT_EQ(last.LocalYearMonthDay(), 20040229);
        EXPECT_EQ(last.LocalHour(), 10);
    }
    // December is the case where the following month lies in another year.
    EXPECT_EQ(DateTime::GetLastMonthDay(DateTime(2004, 11, 5, 10, 0, 0, false)).LocalYearMonthDay(),
              20041231);
    DateTime wednesday(2004, 0, 7, 10, 0, 0, false);
    ASSERT_EQ(wednesday.LocalWeekDay(), 3);
    const DateTime before = wednesday;
    // Setting a week day stays within the week that starts on Sunday, so Wednesday the 7th goes
    // back three days to the 4th.
    wednesday.LocalWeekDay(0);
    EXPECT_EQ(before - wednesday, 3 * 86400);
    // A week day far outside 0-6 leaves the range: the value is the failed normalisation's -1.
    for (const int day :
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 30000, -30000}) {
        DateTime moved = before;
        moved.LocalWeekDay(day);
        EXPECT_EQ(moved.UTCTime(), -1) << day;
        EXPECT_FALSE(moved.IsValid());
    }
    DateTime setters(2004, 0, 7, 10, 0, 0, false);
    setters.SetLocalDate(2010, 5, 15);
    setters.SetLocalTime(23, 59, 58);
    // Month 5 is June. The move from winter to summer time must not shift the clock time just set.
    EXPECT_EQ(setters.LocalYearMonthDay(), 20100615);
    EXPECT_EQ(setters.LocalHour(), 23);
    EXPECT_TRUE(setters.IsDST());
    setters.LocalYearDay(0);
    EXPECT_EQ(setters.LocalYearMonthDay(), 20100101);
    EXPECT_EQ(DateTime(100) + 5 - DateTime(100), 5);
}

TEST(DateTimeTest, FileSystemAndVariantTimes) {
    ZoneScope zone("Europe/Berlin");
    EXPECT_EQ(DateTime(platform::MakeFileTime(platform::kFileTimeUnixEpoch)).UTCTime(), 0);
    const DateTime date(2004, 0, 5, 10, 30, 0, true);
    EXPECT_EQ(DateTime(date.AsFileTimeUTC()), date);
    const platform::SYSTEMTIME local = date.AsSystemTimeLocal();
    // Berlin is one hour ahead in January. SYSTEMTIME counts months from 1, unlike the DateTime
    // constructor, and week days from Sunday as 0, so this Monday is 1.
    EXPECT_EQ(local.wHour, 11);
    EXPECT_EQ(local.wMonth, 1);
    EXPECT_EQ(local.wDayOfWeek, 1);
    EXPECT_EQ(DateTime(local, false), date);
    EXPECT_EQ(DateTime(date.AsSystemTimeUTC(), true), date);
    // Variant times count days from 30 December 1899; 10:30 is 10.5 / 24 = 0.4375 of a day.
    EXPECT_DOUBLE_EQ(date.AsVariantTimeUTC(), 37991.4375);
    // A variant time is local time.
    EXPECT_EQ(DateTime(date.AsVariantTimeLocal()), date);
    // A variant time beyond the supported dates gives the epoch, not an exception.
    EXPECT_EQ(DateTime(1e9).UTCTime(), 0);
    // Starts at a value that is not expected, so a conversion that writes nothing is noticed.
    std::int32_t seconds = 7;
    Vrel::FileTimeToUnixTime(
        platform::MakeFileTime(platform::kFileTimeUnixEpoch + 10000000ull * 86400), &seconds);
    EXPECT_EQ(seconds, 86400);
}

TEST(DateTimeTest, BinaryFormIsFourBytes) {
    VrelTest::VectorBuffer buffer;
    Vrel::BinaryStream stream(buffer);
    stream << DateTime(0x01020304);
    // The low byte comes first, whatever the machine.
    EXPECT_EQ(buffer.Bytes(), std::string("\x04\x03\x02\x01", 4));
    DateTime back;
    stream >> back;
    EXPECT_EQ(back.UTCTime(), 0x01020304);
    // The first read used up all four bytes.
    EXPECT_THROW(stream >> back, Vrel::BinaryStreamGetEOFException);
}

}  // namespace
