/*
 * Covers the text helpers: case conversion, blank stripping, whitespace clean-up, number parsing
 * and strings with reserved room. Most of them exist for narrow and wide text, and the two forms
 * do not always agree: narrow case rules touch ASCII letters alone, while the wide ones know
 * further ranges. Tables of cases hold the rules, so a changed rule shows up as one failing row.
 */
#include "VrelBase/StringUtil.h"

#include <gtest/gtest.h>

namespace {

using Vrel::WChar;
using Vrel::WString;

TEST(CaseRules, WideLettersAndTheirPartners) {
    struct Case {
        WChar upper;
        WChar lower;
    };
    // Up to 0xDE and in the 0xFF21 block the lower-case partner lies 0x20 higher; from 0x0100 on
    // it is the next code. The upper-case code is even in the rows from 0x0100 to 0x0136 and from
    // 0x014A to 0x0176, but odd from 0x0139 to 0x0147 and from 0x0179 to 0x017D.
    const Case pairs[] = {
        {0x0041, 0x0061}, {0x005A, 0x007A}, {0x00C0, 0x00E0}, {0x00D6, 0x00F6}, {0x00D8, 0x00F8},
        {0x00DE, 0x00FE}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0x0100, 0x0101}, {0x0136, 0x0137},
        {0x0139, 0x013A}, {0x0147, 0x0148}, {0x014A, 0x014B}, {0x0176, 0x0177}, {0x0179, 0x017A},
        {0x017D, 0x017E}, {0x0130, 0x0131},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(Vrel::ToLower(c.upper), c.lower) << std::hex << int(c.upper);
        EXPECT_EQ(Vrel::ToUpper(c.lower), c.upper) << std::hex << int(c.lower);
        EXPECT_FALSE(Vrel::IsLower(c.upper));
        EXPECT_FALSE(Vrel::IsUpper(c.lower));
    }
    // 0xD7 and 0xF7, like 0xDF and 0xFF, are 0x20 apart, so a plain range rule would wrongly pair
    // them. A character without a partner counts as both lower and upper case.
    for (WChar caseless : {WChar(0x00D7), WChar(0x00DF), WChar(0x00F7), WChar(0x00FF),
                           WChar(0x0138), WChar(0x0149), WChar(0x0178), WChar(0x0180)}) {
        EXPECT_EQ(Vrel::ToLower(caseless), caseless) << std::hex << int(caseless);
        EXPECT_EQ(Vrel::ToUpper(caseless), caseless) << std::hex << int(caseless);
        EXPECT_TRUE(Vrel::IsLower(caseless));
        EXPECT_TRUE(Vrel::IsUpper(caseless));
    }
}

TEST(CaseRules, NarrowTextFoldsAsciiOnly) {
    // The literal is split because "\xC0B" would be read as one longer hex escape.
    EXPECT_EQ(Vrel::ToLower(std::string("\xC0"
                                        "B")),
              "\xC0"
              "b");
    EXPECT_EQ(Vrel::ToUpper("a\xE0z"), "A\xE0Z");
    char text[] = "MiXeD";
    Vrel::ToLowerInPlace(text);
    EXPECT_STREQ(text, "mixed");
}

TEST(CaseRules, WideConversionsFromEveryForm) {
    const WChar raw[] = {0x00C0, 0x0042, 0};
    const WString expected = {0x00E0, 0x0062};
    EXPECT_EQ(Vrel::ToLower(WString(raw)), expected);
    EXPECT_EQ(Vrel::ToLower(raw), expected);
    // The output is replaced, not appended to, so nothing of the longer old content may remain.
    WString out = u"previous content that is longer";
    Vrel::ToLower(WString(raw), out);
    EXPECT_EQ(out, expected);
    WChar inPlace[] = {0x00E0, 0x0101, 0};
    Vrel::ToUpperInPlace(inPlace);
    EXPECT_EQ(WString(inPlace), (WString{0x00C0, 0x0100}));
}

TEST(CaseRules, WholeStringTests) {
    EXPECT_TRUE(Vrel::IsLower(std::string()));
    EXPECT_TRUE(Vrel::IsUpper(WString()));
    EXPECT_TRUE(Vrel::IsLower(std::string("abc123")));
    EXPECT_FALSE(Vrel::IsLower(std::string("abC123")));
    EXPECT_TRUE(Vrel::IsUpper(WString(u"ABC 1")));
    EXPECT_FALSE(Vrel::IsUpper(WString(u"AB\u00E9")));
}

TEST(Blanks, StripBothEnds) {
    std::string narrow = "  a b  ";
    Vrel::StripBlanks(narrow);
    EXPECT_EQ(narrow, "a b");
    std::string blanks = " \t\r\n\v\f";
    Vrel::StripBlanks(blanks);
    EXPECT_EQ(blanks, "");
    // Wide blanks include U+3000 and U+00A0, and each strip function leaves the other end alone.
    WString wide = u"\u3000\t x \u00A0";
    Vrel::StripLeadingBlanks(wide);
    EXPECT_EQ(wide, u"x \u00A0");
    Vrel::StripTrailingBlanks(wide);
    EXPECT_EQ(wide, u"x");
}

TEST(Blanks, HighNarrowBytesAreNoBlanks) {
    // 0xA0 is classified sign-extended (as U+FFA0), not as a no-break space.
    std::string text = "\xA0x\xA0";
    Vrel::StripBlanks(text);
    EXPECT_EQ(text, "\xA0x\xA0");
}

TEST(BeautifyString, NarrowCases) {
    struct Case {
        std::string in;
        bool trim;
        bool newlines;
        std::string expected;
    };
    // A run of blanks becomes one space, and zero characters vanish. CR LF stays unless newlines
    // is set. The byte pair C2 A0 counts as one blank, but a C2 without its A0 is kept.
    const Case cases[] = {
        {"a\t\t b", false, false, "a b"},
        {" a ", true, false, "a"},
        {" a ", false, false, " a "},
        {"a\r\nb", false, false, "a\r\nb"},
        {"a\r\nb", false, true, "a b"},
        {std::string("a\0b", 3), false, false, "ab"},
        {"a\xC2\xA0\xC2\xA0"
         "b",
         false, false, "a b"},
        {"a\xC2"
         "b",
         false, false,
         "a\xC2"
         "b"},
        {"\a\b\f", true, false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        Vrel::BeautifyString(c.in, out, c.trim, c.newlines);
        EXPECT_EQ(out, c.expected) << c.in;
    }
}

TEST(BeautifyString, AppendsAndTrimsTheWholeOutput) {
    std::string out = " x";
    Vrel::BeautifyString(std::string(" y "), out, true, false);
    // The run memory starts empty at each call, so the space after x stays; then the whole
    // output loses one space at each end.
    EXPECT_EQ(out, "x y");
}

TEST(BeautifyString, WideCases) {
    WString out;
    // The no-break space and the tab form one run, the zero is dropped, and the final newline
    // becomes a space that stays because trim is off.
    Vrel::BeautifyString(WString(u"a\u00A0\t") + WChar(0) + u"b\n", out, false, true);
    EXPECT_EQ(out, u"a b ");
    WString kept;
    Vrel::BeautifyString(WString(u"a\r\nb"), kept, true, false);
    EXPECT_EQ(kept, u"a\r\nb");
}

TEST(StringToInt, Cases) {
    struct Case {
        const char* text;
        unsigned base;
        int expected;
    };
    // A minus sign counts wherever it stands and takes no digit place. A character that is no
    // digit counts as 0 in its place: "1x2" gives 1*100 + 0*10 + 2 = 102, and the 9 of "19" in
    // base 8 gives 8 + 0. Base 12 still takes f as 15, so "ff" is 15*12 + 15 = 195. Large values
    // wrap at 32 bits.
    const Case cases[] = {
        {"1a", 16, 26},  {"-12", 10, -12},       {"12-", 10, -12}, {"1x2", 10, 102},
        {"ff", 12, 195}, {"FF", 16, 255},        {"777", 8, 511},  {"19", 8, 8},
        {"", 10, 0},     {"4294967295", 10, -1},
    };
    for (const Case& c : cases) {
        const unsigned length = static_cast<unsigned>(std::char_traits<char>::length(c.text));
        EXPECT_EQ(Vrel::StringToInt(c.text, length, c.base), c.expected) << c.text;
        const WString wide = Vrel::WidenBytes(c.text);
        EXPECT_EQ(Vrel::StringToInt(wide.c_str(), length, c.base), c.expected) << c.text;
    }
    EXPECT_EQ(Vrel::StringToInt("12345", 2, 10), 12);  // only the given length is read
}

TEST(AllocString, StartsEmptyWithRoom) {
    Vrel::AllocString text;
    EXPECT_TRUE(text.empty());
    EXPECT_GE(text.capacity(), 128u);
    text += "ab";
    text += 'c';
    EXPECT_EQ(text, "abc");
    // The argument reserves room and is not a length, so the first append lands at the start.
    Vrel::AllocWString wide(1000);
    EXPECT_GE(wide.capacity(), 1000u);
    wide += u"x";
    EXPECT_EQ(wide, u"x");
}

}  // namespace
