/*
 * Checks the locale conversions against tables of literal results: code page by locale name, text
 * through single-byte and double-byte pages, case and accent folding, and short dates. Functions
 * that take a page or a format as an argument are tested directly; those that use the user's
 * settings are driven through the process-wide overrides. An override outlives the test that sets
 * it, so each test that pins a page leaves 1252 behind, the page of the C locale the tests run in.
 * The text streamed after a check names the row that failed.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The last rows begin like listed languages: csb and jam start with cs and ja yet give 1252, so
// the language must be compared whole, not by its first two letters. A bare zh gives 936, and only
// the region moves it to 950. The @latin modifier does not move sr away from 1251.
TEST(AnsiCodePageOfLocale, FollowsTheLanguageAsWindowsChoosesIt) {
    const struct {
        const char* locale;
        std::uint32_t codePage;
    } kCases[] = {
        {"C", 1252},           {"POSIX", 1252},       {"en_US.UTF-8", 1252}, {"de_DE", 1252},
        {"pt_BR.UTF-8", 1252}, {"cs_CZ.UTF-8", 1250}, {"pl", 1250},          {"hr_HR", 1250},
        {"ro_RO.UTF-8", 1250}, {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},       {"sr_RS@latin", 1251},
        {"be_BY", 1251},       {"el_GR", 1253},       {"tr_TR", 1254},       {"he_IL", 1255},
        {"ar_EG", 1256},       {"fa_IR", 1256},       {"lt_LT", 1257},       {"et_EE", 1257},
        {"vi_VN", 1258},       {"th_TH.UTF-8", 874},  {"ja_JP.UTF-8", 932},  {"ja", 932},
        {"zh_CN.UTF-8", 936},  {"zh_SG", 936},        {"zh", 936},           {"zh_TW.UTF-8", 950},
        {"zh_HK.UTF-8", 950},  {"zh_MO", 950},        {"ko_KR.UTF-8", 949},  {"", 1252},
        {"csb_PL", 1252},      {"jam_JM", 1252},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(AnsiCodePageOfLocale(c.locale), c.codePage) << c.locale;
    }
}

TEST(AnsiCodePage, TestsRunWithWindows1252) {
    // The test environment runs in the C locale.
    EXPECT_EQ(AnsiCodePage(), 1252u);
    // 0x81 has no character in 1252 and becomes U+0081; the next check turns that unit back into
    // 0x81. U+4E2D has no byte in the page and becomes a question mark.
    EXPECT_EQ(AnsiToWide("\x93q\x94\x80\x81"), u"\u201cq\u201d\u20ac\u0081");
    EXPECT_EQ(WideToAnsi(u"\u201cq\u201d\u20ac\u4e2d\u00e9\u0081"), "\x93q\x94\x80?\xe9\x81");
}

TEST(AnsiCodePage, AnOverrideChangesTheConversions) {
    SetAnsiCodePageOverride(1251);
    EXPECT_EQ(AnsiCodePage(), 1251u);
    EXPECT_EQ(AnsiCharToWide(0xC0), u'\u0410');
    // U+0416 lies six places after U+0410, which is byte 0xC0, so it is written as 0xC6. The
    // accented e is not in 1251.
    EXPECT_EQ(WideToAnsi(u"\u0416\u00e9"), "\xC6?");
    SetAnsiCodePageOverride(1252);
    // The byte read above as a Cyrillic letter now gives a Latin one, so the conversion must look
    // up the page at each call and not keep the first one.
    EXPECT_EQ(AnsiCharToWide(0xC0), u'\u00C0');
}

TEST(CodePages, EveryDefinedByteRoundTrips) {
    for (std::uint32_t page :
         {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        std::string all;
        // Starts at 1, so the string holds the 255 byte values other than zero. Bytes that a page
        // leaves undefined are among them and must come back unchanged through the unit of their
        // own value.
        for (int c = 1; c < 256; ++c) {
            all.push_back(static_cast<char>(c));
        }
        EXPECT_EQ(WideToCodePage(page, CodePageToWide(page, all)), all) << page;
    }
    // Bytes that differ between the code pages.
    EXPECT_EQ(CodePageToWide(1250, "\x8A\xB9"), u"\u0160\u0105");
    // The same byte is an A with acute accent in 1252 and the Greek capital alpha here.
    EXPECT_EQ(CodePageToWide(1253, "\xC1"), u"\u0391");
    EXPECT_EQ(CodePageToWide(874, "\xA1"), u"\u0E01");
    // An unknown code page is taken as 1252.
    EXPECT_EQ(CodePageToWide(437, "\x80"), u"\u20ac");
}

TEST(DoubleByteCodePages, ConvertTheirCharactersBothWays) {
    // Each row is checked in both directions, so it may use only a code that is also the one
    // written back for its character; a duplicate code of 932 could fail the second check.
    const struct {
        std::uint32_t page;
        const char* bytes;
        const char16_t* wide;
    } kCases[] = {
        // Japanese; katakana so and the kanji for "table" end in the byte of a backslash; a
        // half-width katakana is one byte.
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
        {932, "\x83\x5C\x95\x5C", u"\u30BD\u8868"},
        {932,
         "\xB1"
         "a",
         u"\uFF71a"},  // the escape ends before the letter
        {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        {949, "\xC7\xD1\xB1\xB9\xB0\xA1", u"\uD55C\uAD6D\uAC00"},
        // Korean's trail bytes include the ASCII letters.
        {949, "\x81\x41", u"\uAC02"},
        {950, "\xA4\xA4\xA4\xE5\xB3\x5C", u"\u4E2D\u6587\u8A31"},
        {950, "a\xA5\x5C@", u"a\u529F@"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CodePageToWide(c.page, c.bytes), c.wide) << c.page << " " << c.bytes;
        EXPECT_EQ(WideToCodePage(c.page, c.wide), c.bytes) << c.page << " " << c.bytes;
    }
    // A character of another script than the page's has no code.
    EXPECT_EQ(WideToCodePage(949, u"\u0E01\u05D0x"), "??x");
    EXPECT_EQ(WideToCodePage(932, u"\uD55C"), "?");
}

TEST(DoubleByteCodePages, EveryCodeOfTheTableRoundTrips) {
    for (std::uint32_t page : {932u, 936u, 949u, 950u}) {
        std::size_t pairs = 0;
        // The two loops offer 126 x 191 = 24066 byte pairs for each page, and CharSizeOf picks
        // those that form one character there.
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string_view text(code, 2);
                if (CharSizeOf(page, text, 0) != 2) {
                    continue;
                }
                ASSERT_TRUE(IsLeadByteOf(page, static_cast<unsigned char>(lead)));
                const std::u16string wide = CodePageToWide(page, text);
                ASSERT_EQ(wide.size(), 1u) << page << " " << lead << " " << trail;
                // A question mark here means a pair that is in range but undefined. It cannot be a
                // real one, which is the single byte 0x3F.
                if (wide != u"?") {
                    ++pairs;
                    // Codes with one unit of two (the duplicates of 932) write the first one,
                    // which reads back as the same unit.
                    EXPECT_EQ(CodePageToWide(page, WideToCodePage(page, wide)), wide)
                        << page << " " << lead << " " << trail;
                }
            }
        }
        // Pairs that do not convert are merely skipped, so without this bound the test would also
        // pass on an empty table.
        EXPECT_GT(pairs, 7000u) << page;
    }
}

TEST(DoubleByteCodePages, DamagedPairsNeverSwallowTheNextCharacter) {
    const struct {
        std::uint32_t page;
        // A std::string and not a plain pointer, because one row has a zero byte in the middle and
        // gives its length of 3; a pointer would end the text at that zero.
        std::string bytes;
        std::u16string wide;
        std::vector<std::size_t> sizes;  // of the characters from the start
    } kCases[] = {
        {932, "a\x93", u"a?", {1, 1}},         // a lead byte at the end
        {932, "\x93 b", u"? b", {1, 1, 1}},    // a blank is never a trail byte
        {932, "\x93\"x", u"?\"x", {1, 1, 1}},  // nor a quotation mark
        {932, std::string("\x93\0x", 3), std::u16string(u"?\0x", 3), {1, 1, 1}},
        {932, "\x93\x7F", u"?\x7F", {1, 1}},  // outside the trail range
        {932, "\x85\x40", u"?", {2}},         // in range but undefined
        {949, "\xB0\x5C", u"?\\", {1, 1}},    // no backslash trails in Korean
        {950, "\xA4\x80", u"?\x80", {1, 1}},
        {936, "\xFF\xD6\xD0", u"\xFF\u4E2D", {1, 2}},  // 0xFF is no lead byte
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CodePageToWide(c.page, c.bytes), c.wide) << c.page << " " << c.bytes;
        std::vector<std::size_t> sizes;
        // Steps from character to character by the size just found. For 0xFF 0xD6 0xD0 in 936,
        // position 0 gives 1, position 1 gives 2, and position 3 ends the loop. A size of 0 would
        // never end it.
        for (std::size_t at = 0; at < c.bytes.size(); at += sizes.back()) {
            sizes.push_back(CharSizeOf(c.page, c.bytes, at));
        }
        EXPECT_EQ(sizes, c.sizes) << c.page << " " << c.bytes;
    }
}

TEST(DoubleByteCodePages, AnsiConversionsFollowTheLocalesCodePage) {
    const struct {
        const char* locale;
        const char16_t* word;
        const char* bytes;
    } kCases[] = {
        {"ja_JP.UTF-8", u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
        {"zh_CN.UTF-8", u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {"zh_TW.UTF-8", u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
        {"ko_KR.UTF-8", u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9"},
    };
    for (const auto& c : kCases) {
        // Going through the locale name tests the choice of page together with the conversions:
        // zh_CN and zh_TW share a word here but write it in different bytes.
        SetAnsiCodePageOverride(AnsiCodePageOfLocale(c.locale));
        EXPECT_EQ(WideToAnsi(c.word), c.bytes) << c.locale;
        EXPECT_EQ(AnsiToWide(c.bytes), c.word) << c.locale;
        EXPECT_TRUE(IsAnsiLeadByte(static_cast<unsigned char>(c.bytes[0]))) << c.locale;
        EXPECT_EQ(AnsiCharSize(c.bytes, 0), 2u) << c.locale;
        // A lead byte alone is half a character, so converting it by itself can give only the
        // question mark.
        EXPECT_EQ(AnsiCharToWide(static_cast<unsigned char>(c.bytes[0])), u'?') << c.locale;
        // Only ASCII folds: a byte of 128 and more may be half of a pair.
        EXPECT_EQ(CurrentAnsiCaseTables().lower['Q'], 'q');
        // In 1252 this byte would fold to 0xE7; here it is left alone.
        EXPECT_EQ(CurrentAnsiCaseTables().lower[0xC7], 0xC7);
    }
    SetAnsiCodePageOverride(1252);
    // Back in 1252, 0x93 is a quotation mark of one byte, so the pair that was one character in
    // 932 now counts as two.
    EXPECT_FALSE(IsAnsiLeadByte(0x93));
    EXPECT_EQ(AnsiCharSize("\x93\xFA", 0), 1u);
}

TEST(AnsiCaseTables, FoldCaseAndAccentsOfEachCodePage) {
    // Taken before the tables of other pages are requested; the address check after the loop needs
    // those requests to leave this object in place.
    const AnsiCaseTables& latin = AnsiCaseTablesOf(1252);
    // The telling rows break the usual distance of 0x20 between the cases: 0xFF has its capital at
    // 0x9F, and 0xD7, the multiplication sign, must not become 0xF7, the division sign. 0xDF and
    // 0xB5 have no capital in 1252 and stay as they are. A stroke is dropped from 0xD8 in 1252,
    // whose base is o, but not from 0xA3 in 1250, whose base is 0xB3.
    const struct {
        std::uint32_t page;
        unsigned char c, lower, upper, base;
    } kCases[] = {
        {1252, 'A', 'a', 'A', 'a'},     {1252, 'z', 'z', 'Z', 'z'},
        {1252, 0xC9, 0xE9, 0xC9, 'e'},  {1252, 0xFF, 0xFF, 0x9F, 'y'},
        {1252, 0x8A, 0x9A, 0x8A, 's'},  {1252, 0xD8, 0xF8, 0xD8, 'o'},
        {1252, 0xDF, 0xDF, 0xDF, 0xDF}, {1252, 0xB5, 0xB5, 0xB5, 0xB5},
        {1252, 0xD7, 0xD7, 0xD7, 0xD7}, {1251, 0xC0, 0xE0, 0xC0, 0xE0},
        {1251, 0xA8, 0xB8, 0xA8, 0xE5},                                 // Cyrillic A; Io to ie
        {1250, 0xA3, 0xB3, 0xA3, 0xB3}, {1250, 0x8A, 0x9A, 0x8A, 's'},  // L with stroke; S caron
        {1253, 0xC1, 0xE1, 0xC1, 0xE1}, {874, 0xA1, 0xA1, 0xA1, 0xA1},
    };
    for (const auto& c : kCases) {
        const AnsiCaseTables& t = AnsiCaseTablesOf(c.page);
        EXPECT_EQ(t.lower[c.c], c.lower) << c.page << " " << int(c.c);
        EXPECT_EQ(t.upper[c.c], c.upper) << c.page << " " << int(c.c);
        EXPECT_EQ(t.base[c.c], c.base) << c.page << " " << int(c.c);
    }
    // Compares addresses, not contents: for the same page both functions must return the same
    // object.
    EXPECT_EQ(&CurrentAnsiCaseTables(), &latin);
    SetAnsiCodePageOverride(1251);
    EXPECT_EQ(&CurrentAnsiCaseTables(), &AnsiCaseTablesOf(1251));
    SetAnsiCodePageOverride(1252);
}

TEST(ShortDateFormatOfPattern, ReadsOrderAndSeparator) {
    using O = DateOrder;
    // Some rows cover conversions that stand for a whole date (%F, %D), a flag before the letter
    // (%-m), and a percent sign that ends the text with no letter after it.
    const struct {
        const char* pattern;
        ShortDateFormat format;
    } kCases[] = {
        {"%m/%d/%y", {O::kMonthDayYear, '/'}},  // C, en_US
        {"%d.%m.%Y", {O::kDayMonthYear, '.'}},  // de_DE
        {"%d/%m/%Y", {O::kDayMonthYear, '/'}},  // fr_FR
        {"%Y-%m-%d", {O::kYearMonthDay, '-'}},  // sv_SE
        {"%F", {O::kYearMonthDay, '-'}},        // a pattern of one conversion
        {"%D", {O::kMonthDayYear, '/'}},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d", {O::kYearMonthDay, '/'}},  // ja_JP
        {"%e. %-m. %Y", {O::kDayMonthYear, '.'}},                     // blanks after the separator
        {"%d %b %Y", {O::kMonthDayYear, '/'}},  // no separator: the C locale's
        {"%d.%m", {O::kMonthDayYear, '/'}},     // no year
        {"", {O::kMonthDayYear, '/'}},
        {"%", {O::kMonthDayYear, '/'}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ShortDateFormatOfPattern(c.pattern), c.format) << c.pattern;
    }
}

TEST(UserShortDateFormat, IsTheCLocalesUntilPinned) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(UserShortDateFormat(), (ShortDateFormat{DateOrder::kMonthDayYear, '/'}));
    SetShortDateFormatOverride(ShortDateFormat{DateOrder::kYearMonthDay, '-'});
    EXPECT_EQ(UserShortDateFormat(), (ShortDateFormat{DateOrder::kYearMonthDay, '-'}));
    // An empty optional lifts the pin, and the order is month first again.
    SetShortDateFormatOverride(std::nullopt);
    EXPECT_EQ(UserShortDateFormat().order, DateOrder::kMonthDayYear);
}

TEST(ShortDates, FormatAndParseInEachOrder) {
    using O = DateOrder;
    // Day and month differ so that a swap shows: 5.1.2004 read month first would give 20040501.
    const struct {
        ShortDateFormat format;
        const char* text;
    } kCases[] = {
        {{O::kYearMonthDay, '-'}, "2004-01-05"},
        {{O::kMonthDayYear, '/'}, "1/5/2004"},
        {{O::kDayMonthYear, '.'}, "5.1.2004"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FormatShortDate(2004, 1, 5, c.format), c.text);
        int y = 0;
        int m = 0;
        int d = 0;
        ASSERT_TRUE(ParseShortDate(c.text, c.format, y, m, d)) << c.text;
        EXPECT_EQ(y * 10000 + m * 100 + d, 20040105) << c.text;
    }
}

TEST(ShortDates, ParseRefusesWhatIsNotOneDate) {
    const ShortDateFormat dmy{DateOrder::kDayMonthYear, '.'};
    // The number of digits, not the value, decides the century: 49 becomes 2049 and 50 becomes
    // 1950, but 0099 has four digits and stays the year 99, so its ymd is 99 x 10000 + 101 =
    // 990101. The limit of four digits holds for the day too: 00001 is refused although its value
    // is 1.
    const struct {
        const char* text;
        bool valid;
        int ymd;
    } kCases[] = {
        {"29.2.2004", true, 20040229},
        {"29.2.2003", false, 0},
        {"31.4.2004", false, 0},
        {"1.13.2004", false, 0},
        {"0.1.2004", false, 0},
        {"1.1.0", true, 20000101},
        {"1.1.49", true, 20490101},
        {"1.1.50", true, 19500101},
        {"1.1.0099", true, 990101},
        {"1.1.12345", false, 0},
        {"1..2004", false, 0},
        {"1.1.", false, 0},
        {".1.2004", false, 0},
        {"1.1.2004.", false, 0},
        {"1/1/2004", false, 0},
        {" 1.1.2004", false, 0},
        {"", false, 0},
        {"1.1", false, 0},
        {"00001.1.2004", false, 0},
    };
    for (const auto& c : kCases) {
        // No valid date gives -1, so the check below can tell that a refused text left the year
        // untouched.
        int y = -1;
        int m = -1;
        int d = -1;
        EXPECT_EQ(ParseShortDate(c.text, dmy, y, m, d), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(y * 10000 + m * 100 + d, c.ymd) << c.text;
        } else {
            EXPECT_EQ(y, -1) << c.text;
        }
    }
}

}  // namespace
}  // namespace platform
