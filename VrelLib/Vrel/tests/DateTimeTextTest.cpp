/*
 * Covers the text side of DateTime in both directions: formatting in local time and UTC, and
 * reading under a given format or from real date texts. Reading takes fields from the text,
 * applies pm and zone words as hour adjustments, and settles on a UTC instant. A text that names
 * its zone must therefore give the same instant under every ZoneScope, while one without a zone
 * follows the reader's local time or the UTC flag.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Vrel/DateTime.h"
#include "Vrel/VrelExceptions.h"
#include "VrelBase/VrelMessages.h"
#include "vreltest/ZoneScope.h"

namespace {

using Vrel::DateTime;
using Vrel::DateTimeInvalidException;
using VrelTest::ZoneScope;

TEST(DateTimeTextTest, Formatting) {
    ZoneScope zone("Europe/Berlin");
    const DateTime date(2004, 0, 5, 10, 30, 0, true);
    EXPECT_EQ(date.AsStringLocal(), "2004/01/05 11:30:00");
    EXPECT_EQ(date.AsStringUTC(), "2004/01/05 10:30:00");
    EXPECT_EQ(date.AsWStringUTC(), u"2004/01/05 10:30:00");
    // A character outside ASCII in the format must pass through unchanged between the fields.
    EXPECT_EQ(date.AsWStringUTC(u"%d\u00E9%m"), u"05\u00E901");
    EXPECT_EQ(date.AsStringUTC(std::string(130, 'x')), "");
    // A result of 127 characters comes back whole, while the 128 wide ones below do not.
    EXPECT_EQ(date.AsStringUTC(std::string(127, 'x')), std::string(127, 'x'));
    EXPECT_EQ(date.AsWStringUTC(Vrel::WString(128, u'x')), u"");
    EXPECT_THROW(DateTime(-5).AsStringUTC(), DateTimeInvalidException);
}

struct ParseCase {
    const char* text;
    const char* format;
    const char* expected;  // UTC, %Y-%m-%d %H:%M:%S
};

TEST(DateTimeTextTest, ReadsUnderAFormat) {
    ZoneScope zone("UTC");
    // Fields missing from the format or the text keep their 1970-01-01 00:00:00 defaults. The year
    // "69" means 2069 and is clamped to 2037. Zone offsets are subtracted, so 10:30 at +0100 is
    // 09:30 UTC, and NZST at +12 hours falls on the day before. In "100%" the day takes two digits
    // and gives 10. A zoned time just before the epoch gives the epoch.
    const ParseCase cases[] = {
        {"  2004/01/05", "%Y/%m/%d", "2004-01-05 00:00:00"},
        {"2004/1/5 9:05:00", "%Y/%m/%d %H:%M:%S", "2004-01-05 09:05:00"},
        {"04/1/5", "%y/%m/%d", "2004-01-05 00:00:00"},
        {"69/1/5", "%y/%m/%d", "2037-01-05 00:00:00"},
        {"Jan 05 2004", "%o %d %Y", "2004-01-05 00:00:00"},
        {"JAN 05 2004", "%o %d %Y", "2004-01-05 00:00:00"},
        {"10:30pm", "%H:%M%p", "1970-01-01 22:30:00"},
        {"2004/01/05 10:30:00 +0100", "%Y/%m/%d %H:%M:%S %G", "2004-01-05 09:30:00"},
        {"2004/01/05 10:30:00 +0800", "%Y/%m/%d %H:%M:%S %G", "2004-01-05 02:30:00"},
        {"2004/01/05 10:30:00 NZST", "%Y/%m/%d %H:%M:%S %G", "2004-01-04 22:30:00"},
        {"2004/01/05 10:30:00 ACST", "%Y/%m/%d %H:%M:%S %G", "2004-01-05 01:00:00"},
        {"20040105103000", "%Y%m%d%H%M%S", "2004-01-05 10:30:00"},
        {"2004/01/05", "%Y/%m/%d %H:%M:%S", "2004-01-05 00:00:00"},
        {"1970/01/01 00:30:00 +0100", "%Y/%m/%d %H:%M:%S %G", "1970-01-01 00:00:00"},
        {"100%", "%d%%", "1970-01-10 00:00:00"},
    };
    for (const ParseCase& c : cases) {
        const DateTime date(c.text, c.format, false);
        EXPECT_EQ(date.AsStringUTC("%Y-%m-%d %H:%M:%S"), c.expected) << c.text;
    }
}

TEST(DateTimeTextTest, ZonesAreCaseSensitiveAndLocalTimeStaysLocal) {
    ZoneScope zone("America/New_York");
    const DateTime gmt("2004/01/05 10:30:00 GMT", "%Y/%m/%d %H:%M:%S %G", false);
    EXPECT_EQ(gmt.UTCHour(), 10);
    const DateTime lower("2004/01/05 10:30:00 gmt", "%Y/%m/%d %H:%M:%S %G", false);
    // "gmt" is not taken as a zone, so 10:30 counts as New York winter time, five hours behind
    // UTC.
    EXPECT_EQ(lower.UTCHour(), 15);
    EXPECT_EQ(lower.LocalHour(), 10);
    // The zone is read as UTC arithmetic, whatever the daylight-saving state of local time.
    const DateTime summer("2004/07/05 10:30:00 +0100", "%Y/%m/%d %H:%M:%S %G", false);
    EXPECT_EQ(summer.UTCHour(), 9);
}

TEST(DateTimeTextTest, Failures) {
    ZoneScope zone("UTC");
    EXPECT_THROW(DateTime("Jax 05 2004", "%o %d %Y", false), DateTimeInvalidException);
    VrelMessagesInit messages;
    // EXPECT_THROW cannot look at the message, hence the try block; FAIL() is reached only if the
    // constructor accepts the text.
    try {
        DateTime("2037/99/01", "%Y/%m/%d", false);
        FAIL();
    } catch (const DateTimeInvalidException& e) {
        EXPECT_EQ(e.What(), u"Invalid date time '2037/99/01'.");
    }
    try {
        DateTime("Jan 2004", "", false);
        FAIL();
    } catch (const Vrel::DateTimeException& e) {
        EXPECT_EQ(e.What(), u"");
    }
}

TEST(DateTimeTextTest, DefaultTextReadsBack) {
    ZoneScope zone("Europe/Berlin");
    const DateTime date(2004, 6, 5, 10, 30, 0, false);
    // The last argument must match the way the text was written: 10:30 in Berlin in July is 08:30
    // UTC, so mixing the two would shift the instant by two hours.
    EXPECT_EQ(DateTime(date.AsStringLocal(), "", false), date);
    EXPECT_EQ(DateTime(date.AsStringUTC(), "", true), date);
}

// The Date headers of Python's email package and the output of date -R, written in several
// zones, read back as their instants wherever the reader is.
TEST(DateTimeTextTest, RealDateTexts) {
    std::ifstream fixture(VREL_TESTDATA "/dates/real-dates.txt");
    ASSERT_TRUE(fixture);
    int checked = 0;
    for (const char* local : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Asia/Tokyo",
                              "America/New_York", "Australia/Sydney"}) {
        ZoneScope zone(local);
        // The previous pass ended at the end of the file and left the fail bit set, and seekg does
        // nothing until it is cleared.
        fixture.clear();
        fixture.seekg(0);
        std::string line;
        while (std::getline(fixture, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // Each line holds the expected instant, a middle column used only in the failure
            // message, and the date text, separated by tabs.
            const auto tab1 = line.find('\t');
            const auto tab2 = line.find('\t', tab1 + 1);
            const std::int32_t instant = std::stoi(line.substr(0, tab1));
            const std::string text = line.substr(tab2 + 1);
            EXPECT_EQ(DateTime(text, "", false).UTCTime(), instant)
                << local << ": " << line.substr(tab1 + 1);
            ++checked;
        }
    }
    // Guards against a fixture that is nearly empty: with six zones, more than 1500 checks means
    // over 250 lines.
    EXPECT_GT(checked, 1500);
}

// A text that names its zone is one instant wherever it is read, also when its clock time falls
// in the reader's daylight-saving gap or fold; sums that leave the 32-bit range are refused or
// clamped, never wrapped.
TEST(DateTimeTextTest, ZonedTextsAreOneInstantInEveryZone) {
    struct Case {
        const char* text;
        std::int64_t instant;
    };
    // 02:30 on 29 March, 8 March and 4 October 2020 does not exist on the clocks of Berlin, New
    // York and Sydney. On 25 October it occurs twice in Berlin, and the two offsets give instants
    // 3600 seconds apart. For the clamped entries the year goes from 2038 to 2037, so 2147483648
    // becomes 2147483648 - 31536000 = 2115947648.
    const Case cases[] = {
        {"Sun, 29 Mar 2020 02:30:00 +0000", 1585449000},
        {"Sun, 08 Mar 2020 02:30:00 +0000", 1583634600},
        {"Sun, 04 Oct 2020 02:30:00 +0000", 1601778600},
        {"Sun, 25 Oct 2020 02:30:00 +0200", 1603585800},
        {"Sun, 25 Oct 2020 02:30:00 +0100", 1603589400},
        {"Tue, 19 Jan 2038 03:14:07 +0000", 2147483647},
        {"Tue, 19 Jan 2038 04:14:07 +0100", 2147483647},
        // One second past the range: the year is clamped to 2037, as for local fields.
        {"Tue, 19 Jan 2038 03:14:07 -0100", 2115951247},
        {"Tue, 19 Jan 2038 03:14:08 +0000", 2115947648},
        {"Thu, 01 Jan 1970 00:30:00 +0100", 0},
        {"Wed, 31 Dec 1969 23:30:00 -0100", 1800},
    };
    VrelMessagesInit messages;
    // Kiritimati at +14 hours and Niue at -11 put the reader near both ends of the zone offsets.
    for (const char* local : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Sydney",
                              "Pacific/Kiritimati", "Pacific/Niue"}) {
        ZoneScope zone(local);
        for (const Case& c : cases) {
            EXPECT_EQ(DateTime(c.text, "", false).UTCTime(), c.instant) << local << ": " << c.text;
        }
        EXPECT_THROW(DateTime("2037/99/01 00:00:00 +0000", "%Y/%m/%d %H:%M:%S %G", false),
                     DateTimeInvalidException);
    }
}

// The hour adjustment of many zone words or of pm near the end of the range cannot overflow.
TEST(DateTimeTextTest, LargeHourAdjustmentsStayInRange) {
    ZoneScope zone("UTC");
    std::string format = "%Y";
    std::string text = "2004";
    // Every zone word in the text counts, so 100000 times -1200 adds 1200000 hours, about 137
    // years, and the date is refused as too late.
    for (int i = 0; i < 100000; ++i) {
        format += " %G";
        text += " -1200";
    }
    EXPECT_THROW(DateTime(text, format, false), DateTimeInvalidException);
    text = "2004";
    for (int i = 0; i < 100000; ++i) {
        text += " +1300";
    }
    // 1300000 hours back leads far before 1970. Too early gives the epoch, whereas too late
    // throws.
    EXPECT_EQ(DateTime(text, format, false).UTCTime(), 0);
    // 15:14:07 on the 19th is twelve hours past the last 32-bit second; the same time on the 18th
    // is 2147483647 - 43200.
    EXPECT_THROW(DateTime("2038/01/19 03:14:07pm", "%Y/%m/%d %H:%M:%S%p", false),
                 DateTimeInvalidException);
    EXPECT_EQ(DateTime("2038/01/18 03:14:07pm", "%Y/%m/%d %H:%M:%S%p", false).UTCTime(),
              2147440447);
}

}  // namespace
