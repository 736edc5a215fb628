/*
 * Checks the string prefix, the VARIANT layout and the date conversions against fixed values. Each
 * date in the table is converted in both directions, so an error in one conversion cannot be
 * hidden by the opposite error in the other.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

using platform::SYSTEMTIME;

TEST(BstrTest, HoldsItsLengthBeforeTheText) {
    platform::BSTR text = platform::SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(platform::SysStringLen(text), 3u);
    std::uint32_t bytes = 0;
    // Reads the prefix directly: it counts bytes, so three UTF-16 characters give 6.
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(text[3], 0);
    platform::SysFreeString(text);
    EXPECT_EQ(platform::SysAllocString(nullptr), nullptr);
    EXPECT_EQ(platform::SysStringLen(nullptr), 0u);
}

TEST(VariantLayoutTest, MatchesWindows) {
    EXPECT_EQ(offsetof(platform::VARIANT, vt), 0u);
    EXPECT_EQ(offsetof(platform::VARIANT, llVal), 8u);
    // Only the type and the string are set, so the zero llVal checked below has to come from
    // VariantClear.
    platform::VARIANT v;
    v.vt = platform::VT_BSTR;
    v.bstrVal = platform::SysAllocString(u"x");
    platform::VariantClear(&v);
    EXPECT_EQ(v.vt, platform::VT_EMPTY);
    EXPECT_EQ(v.llVal, 0);
}

// The initializers list year, month, day of week, day, then the time, so {1899, 12, 6, 30} is
// Saturday the 30th.
struct VariantTimeCase {
    SYSTEMTIME time;
    double value;
};

TEST(VariantTimeTest, KnownValuesBothWays) {
    const VariantTimeCase cases[] = {
        {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},        {{1899, 12, 6, 30, 12, 0, 0, 0}, 0.5},
        {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},          {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
        {{2004, 1, 1, 5, 10, 30, 0, 0}, 37991.4375}, {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},
        {{9999, 12, 5, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const VariantTimeCase& c : cases) {
        // Not a value in the table, so a conversion that reported success without writing would be
        // noticed.
        double value = 99.0;
        ASSERT_EQ(platform::SystemTimeToVariantTime(&c.time, &value), 1) << c.value;
        EXPECT_DOUBLE_EQ(value, c.value);
        SYSTEMTIME back{};
        ASSERT_EQ(platform::VariantTimeToSystemTime(c.value, &back), 1) << c.value;
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek) << c.value;
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMinute, c.time.wMinute);
        EXPECT_EQ(back.wSecond, 0);
    }
}

// The first input lies 0.4 seconds before day 1; 86399.6 seconds round to 86400 and carry into
// 1899-12-31 at 00:00.
TEST(VariantTimeTest, RoundsToTheSecondAndRefusesOutOfRange) {
    SYSTEMTIME t{};
    // Half a second before midnight rounds up to the next day.
    ASSERT_EQ(platform::VariantTimeToSystemTime(1.0 - 0.4 / 86400, &t), 1);
    EXPECT_EQ(t.wDay, 31);
    EXPECT_EQ(t.wMonth, 12);
    EXPECT_EQ(t.wHour, 0);
    // These are the first whole values beyond each end of the range.
    EXPECT_EQ(platform::VariantTimeToSystemTime(2958466.0, &t), 0);
    EXPECT_EQ(platform::VariantTimeToSystemTime(-657435.0, &t), 0);
    // In turn: a year below 100, February 29 in a common year, and hour 24.
    const SYSTEMTIME bad[] = {
        {99, 12, 0, 31, 0, 0, 0, 0}, {2005, 2, 0, 29, 0, 0, 0, 0}, {2005, 1, 0, 1, 24, 0, 0, 0}};
    double value = 0;
    for (const SYSTEMTIME& b : bad) {
        EXPECT_EQ(platform::SystemTimeToVariantTime(&b, &value), 0);
    }
}

}  // namespace
