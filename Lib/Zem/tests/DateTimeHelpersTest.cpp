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
    EXPECT_EQ(ft, 116444736000000000ull);
    EXPECT_EQ(FileTimeToDateTime(ft), 25569);
    EXPECT_THROW(DateTimeToFileTime(ft, EncodeDate(1600, 12, 31)), vcl::EConvertError);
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
    const Row rows[] = {
        {"Europe/Berlin", EncodeDate(2004, 7, 1) + 0.5, 2, true},
        {"Europe/Berlin", EncodeDate(2004, 1, 15) + 0.5, 1, false},
        {"Australia/Sydney", EncodeDate(2004, 1, 15) + 0.5, 11, true},
        {"Australia/Sydney", EncodeDate(2004, 7, 1) + 0.5, 10, false},
        {"America/New_York", EncodeDate(2004, 7, 1) + 0.5, -4, true},
        {"Asia/Tokyo", EncodeDate(2004, 7, 1) + 0.5, 9, false},
    };
    for (const Row& row : rows) {
        ZoneScope zone(row.zone);
        const TDateTime local = UTCToLocalDateTime(row.utc);
        EXPECT_NEAR((local - row.utc) * 24, row.hoursAhead, 1e-6) << row.zone;
        EXPECT_NEAR(LocalToUTCDateTime(local), row.utc, 1e-8) << row.zone;
        std::int32_t bias = 99;
        EXPECT_EQ(GetDaylightBias(bias, local), row.daylight) << row.zone;
        EXPECT_EQ(bias, row.daylight ? -60 : 0) << row.zone;
        EXPECT_EQ(GetTimeZoneBias(local), static_cast<std::int32_t>(-row.hoursAhead * 60))
            << row.zone;
    }
}

}  // namespace
}  // namespace Zem
