#include "vcl/Strings.h"

#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace vcl {
namespace {

TEST(StringCompareTest, OrdersOfTheComparisons) {
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_LT(CompareText("\xC9", "\xE9"), 0);  // CompareText folds ASCII only
    EXPECT_EQ(AnsiCompareText("\xC9t\xE9", "\xE9T\xC9"), 0);
    EXPECT_LT(AnsiCompareText("\xE9t\xE9", "f"), 0);  // accented e sorts with e
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);           // lower case first
    EXPECT_LT(AnsiCompareStr("A", "b"), 0);
    EXPECT_EQ(WideCompareText(u"\u0100B", u"\u0101b"), 0);
    EXPECT_LT(WideCompareStr(u"B", u"a"), 0);
    // The order follows the ANSI code page: Cyrillic letters fold their case in 1251.
    platform::SetAnsiCodePageOverride(1251);
    EXPECT_EQ(AnsiCompareText("\xA8", "\xB8"), 0);  // Io and io
    EXPECT_EQ(AnsiUpperCase("\xE0\xB8"), "\xC0\xA8");
    platform::SetAnsiCodePageOverride(1252);
    EXPECT_NE(AnsiCompareText("\xA8", "\xB8"), 0);  // diaeresis and cedilla
    EXPECT_EQ(AnsiUpperCase("\xE0\xB8"), "\xC0\xB8");
}

// A trail byte in the range of the ASCII letters was folded as a letter: katakana a (83 41)
// and chi (83 61) compared equal, and lowering changed one into the other.
TEST(StringCompareTest, DoubleByteCharactersNeverFoldTheirTrailByte) {
    const struct {
        const char* locale;
        const char* upper;  // a character whose trail byte is an upper-case ASCII letter
        const char* lower;  // the same lead byte with the lower-case letter
    } kCases[] = {
        {"ja_JP.UTF-8", "\x83\x41", "\x83\x61"},
        {"zh_CN.UTF-8", "\x81\x45", "\x81\x65"},
        {"ko_KR.UTF-8", "\x81\x53", "\x81\x73"},
        {"zh_TW.UTF-8", "\xA3\x45", "\xA3\x65"},
    };
    for (const auto& c : kCases) {
        platform::SetAnsiCodePageOverride(platform::AnsiCodePageOfLocale(c.locale));
        EXPECT_NE(AnsiCompareText(c.upper, c.lower), 0) << c.locale;
        EXPECT_FALSE(SameText(c.upper, c.lower)) << c.locale;
        EXPECT_NE(AnsiCompareStr(c.upper, c.lower), 0) << c.locale;
        EXPECT_EQ(AnsiLowerCase(std::string(c.upper) + "AB"), std::string(c.upper) + "ab");
        EXPECT_EQ(AnsiUpperCase(std::string(c.lower) + "ab"), std::string(c.lower) + "AB");
        // ASCII around the pairs still folds, and a lone lead byte at the end is kept.
        EXPECT_EQ(
            AnsiCompareText(std::string("X") + c.upper + "y", std::string("x") + c.upper + "Y"), 0);
        EXPECT_EQ(AnsiLowerCase(std::string("Q") + c.upper[0]), std::string("q") + c.upper[0]);
    }
    platform::SetAnsiCodePageOverride(1252);
}

TEST(StringListTest, SortedListsFollowTheDuplicateRule) {
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("B"), 1);  // dupIgnore, case-insensitive: the existing index
    EXPECT_EQ(list.GetCount(), 2);
    list.SetDuplicates(TDuplicates::dupError);
    try {
        list.Add("A");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    EXPECT_THROW(list.Insert(0, "c"), EStringListError);
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("b");
    std::int32_t index = -1;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 1);
}

TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak) {
    TStringList list;
    list.SetTextStr("a\r\nb\rc\nd");
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetTextStr(), "a\r\nb\r\nc\r\nd\r\n");
    list.SetTextStr("x=1\r\ny=2\r\n");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetValue("Y"), "2");
    EXPECT_EQ(list.IndexOfName("x"), 0);
}

}  // namespace
}  // namespace vcl
