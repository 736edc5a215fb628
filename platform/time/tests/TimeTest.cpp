#include "platform/Time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "vreltest/ZoneScope.h"

namespace {

using platform::FILETIME;
using platform::SYSTEMTIME;

using VrelTest::ZoneScope;

TEST(FileTimeTest, UnixEpochAndRoundTrip) {
    SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
    FILETIME ft{};
    ASSERT_TRUE(platform::SystemTimeToFileTime(epoch, &ft));
    EXPECT_EQ(platform::FileTimeTicks(ft), platform::kFileTimeUnixEpoch);

    SYSTEMTIME leap{2004, 2, 0, 29, 23, 59, 58, 123};
    ASSERT_TRUE(platform::SystemTimeToFileTime(leap, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(platform::FileTimeToSystemTime(ft, &back));
    EXPECT_EQ(back.wYear, 2004);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(back.wHour, 23);
    EXPECT_EQ(back.wMinute, 59);
    EXPECT_EQ(back.wSecond, 58);
    EXPECT_EQ(back.wMilliseconds, 123);

    SYSTEMTIME first{};
    ASSERT_TRUE(platform::FileTimeToSystemTime(platform::MakeFileTime(0), &first));
    EXPECT_EQ(first.wYear, 1601);
    EXPECT_EQ(first.wDayOfWeek, 1);  // a Monday
}

TEST(FileTimeTest, RejectsFieldsOutOfRange) {
    FILETIME ft{7, 7};
    const SYSTEMTIME bad[] = {
        {2005, 2, 0, 29, 0, 0, 0, 0},  {2004, 13, 0, 1, 0, 0, 0, 0}, {2004, 0, 0, 1, 0, 0, 0, 0},
        {2004, 1, 0, 1, 24, 0, 0, 0},  {2004, 1, 0, 1, 0, 60, 0, 0}, {2004, 1, 0, 1, 0, 0, 60, 0},
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2004, 1, 0, 0, 0, 0, 0, 0},  {2004, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& t : bad) {
        EXPECT_FALSE(platform::SystemTimeToFileTime(t, &ft)) << t.wYear << "-" << t.wMonth;
    }
    EXPECT_EQ(ft.dwLowDateTime, 7u);
    SYSTEMTIME st{};
    EXPECT_FALSE(platform::FileTimeToSystemTime(platform::MakeFileTime(1ull << 63), &st));
}

TEST(LocalTimeTest, FollowsTheTzDatabase) {
    ZoneScope zone("Europe/Berlin");
    // 2004-07-01 12:00:00 UTC is 14:00 summer time in Berlin.
    const auto summer = platform::BreakDownLocal(1088683200);
    ASSERT_TRUE(summer.has_value());
    EXPECT_EQ(summer->tm_hour, 14);
    EXPECT_EQ(summer->tm_isdst, 1);
    EXPECT_EQ(platform::StandardOffsetMinutesWest(), -60);

    std::tm fields{};
    fields.tm_year = 104;
    fields.tm_mon = 0;
    fields.tm_mday = 5;
    fields.tm_hour = 10;
    fields.tm_isdst = -1;
    const auto instant = platform::MakeLocal(fields);
    ASSERT_TRUE(instant.has_value());
    EXPECT_EQ(*instant, 1073296800 - 3600);  // 2004-01-05 10:00 CET is 09:00 UTC
}

TEST(LocalTimeTest, TheSecondBefore1970IsNoFailure) {
    ZoneScope zone("UTC");
    std::tm fields{};
    fields.tm_year = 69;
    fields.tm_mon = 11;
    fields.tm_mday = 31;
    fields.tm_hour = 23;
    fields.tm_min = 59;
    fields.tm_sec = 59;
    fields.tm_isdst = -1;
    const auto instant = platform::MakeLocal(fields);
    ASSERT_TRUE(instant.has_value());
    EXPECT_EQ(*instant, -1);
}

std::uint32_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

// The tick is the monotonic clock in milliseconds: it lies between two readings taken around it.
TEST(TickCountTest, IsTheMonotonicClockInMilliseconds) {
    const std::uint32_t before = MonotonicMilliseconds();
    const std::uint32_t first = platform::GetTickCount();
    const std::uint32_t after = MonotonicMilliseconds();
    EXPECT_LE(static_cast<std::uint32_t>(first - before),
              static_cast<std::uint32_t>(after - before));
}

// Readings become whole milliseconds that move forward with the clock and wrap at 2^32.
TEST(TickCountTest, ReadingsBecomeWrappingMilliseconds) {
    struct Row {
        std::int64_t seconds, nanoseconds;
        std::uint32_t tick;
    };
    const Row rows[] = {
        {0, 0, 0u},
        {0, 999999, 0u},
        {0, 1000000, 1u},
        {1, 500000000, 1500u},
        {4294967, 295000000, 4294967295u},  // the last tick before the wrap
        {4294967, 296000000, 0u},           // the wrap
        {4294968, 0, 704u},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::TickCountOf(row.seconds, row.nanoseconds), row.tick)
            << row.seconds << "." << row.nanoseconds;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(platform::TickCountOf(4294968, 0) -
                                         platform::TickCountOf(4294967, 295000000)),
              705u);  // an interval across the wrap stays right
}

}  // namespace

// The ticks are the real-time clock: between two readings of it taken around the call (time()
// reads a coarser clock that can lag a few milliseconds behind, so it cannot bracket the call).
TEST(CurrentFileTimeTicks, IsTheWallClockInFileTimeTicks) {
    const auto realTicks = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return platform::kFileTimeUnixEpoch + static_cast<std::uint64_t>(now.tv_sec) * 10000000u +
               static_cast<std::uint64_t>(now.tv_nsec) / 100u;
    };
    const std::uint64_t before = realTicks();
    const std::uint64_t ticks = platform::CurrentFileTimeTicks();
    const std::uint64_t after = realTicks();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
}
