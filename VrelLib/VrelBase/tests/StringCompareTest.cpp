/*
 * Pins down the string hashes and the orderings used as keys for containers. The hash tests
 * compare full 32-bit values and their remainders for a table size; the ordering tests cover
 * case-blind and plain comparison of narrow and wide text. Signed or unsigned treatment of bytes
 * from 0x80 up differs between the comparers, and several cases depend on it.
 */
#include "VrelBase/StringCompare.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Vrel::WString;

TEST(Hash, Fnv1Values) {
    EXPECT_EQ(Vrel::HashStringFullTable("abc", 3), 0x439C2F4Bu);
    EXPECT_EQ(Vrel::HashWStringFullTable(u"abc", 3), 0x439C2F4Bu);
    // The table size reduces the full hash: 0x439C2F4B is 1134309195, and its remainder by 101 is
    // 11.
    EXPECT_EQ(Vrel::HashString(std::string("abc"), 101), 11u);
    EXPECT_EQ(Vrel::HashWString(WString(u"abc"), 101), 11u);
    // The byte is sign-extended before the XOR: 0x050C5D1F ^ 0xFFFFFFE9 gives 0xFAF3A2F6.
    EXPECT_EQ(Vrel::HashStringFullTable("\xE9", 1), 0xFAF3A2F6u);
    EXPECT_EQ(Vrel::HashStringFullTable("", 0), 0x811C9DC5u);
    Vrel::StringHashCompare compare(101);
    EXPECT_EQ(compare(std::string("abc")), 11u);
}

TEST(NoCase, OrderAndEquality) {
    Vrel::NoCase less;
    EXPECT_FALSE(less("ABC", "abc"));
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_TRUE(Vrel::NoCase::IsEqual("ABC", "abc"));
    EXPECT_TRUE(less("ab", "ABC"));
    EXPECT_FALSE(less("ABC", "ab"));
    EXPECT_TRUE(less("x\xE9", "xa"));  // a high byte sorts before an ASCII byte
    EXPECT_FALSE(less("xa", "x\xE9"));
    EXPECT_TRUE(Vrel::NoCaseLE("Abc", "aBC"));
    EXPECT_TRUE(Vrel::NoCaseGE("Abc", "aBC"));
    EXPECT_FALSE(Vrel::NoCaseLT("Abc", "aBC"));
    EXPECT_TRUE(Vrel::NoCaseGT("b", "A"));
    EXPECT_TRUE(Vrel::NoCaseNE("a", "ab"));

    std::map<std::string, int, Vrel::NoCase> names;
    names["Title"] = 1;
    names["TITLE"] = 2;
    EXPECT_EQ(names.size(), 1u);
}

TEST(WNoCase, OrderAndEquality) {
    Vrel::WNoCase less;
    EXPECT_TRUE(Vrel::WNoCase::IsEqual(u"\u00E9", u"\u00C9"));
    // The raw codes would give the opposite result, 0xE9 being above 0xCA; after folding, 0xC9 is
    // compared with 0xCA.
    EXPECT_TRUE(less(u"\u00E9", u"\u00CA"));
    EXPECT_TRUE(less(u"\u00C9", u"\u00CA"));
    EXPECT_TRUE(less(u"E", u"\u00E9"));
    EXPECT_FALSE(less(u"\u00E9", u"E"));
    EXPECT_TRUE(Vrel::WNoCaseEQ(u"\u0101bc", u"\u0100BC"));
    EXPECT_TRUE(Vrel::WNoCaseLE(u"ab", u"AB"));
    EXPECT_TRUE(Vrel::WNoCaseGE(u"ab", u"AB"));
}

TEST(PlainOrder, CommonLengthThenShorterFirst) {
    Vrel::StringHashCompare compare(7);
    EXPECT_TRUE(compare(std::string("ab"), std::string("abc")));
    EXPECT_TRUE(compare(std::string("a"), std::string("\xE9")));  // unsigned bytes
    EXPECT_FALSE(compare(std::string("b"), std::string("abc")));
    Vrel::WStringHashCompare wide(7);
    EXPECT_TRUE(wide(WString(u"z"), WString(u"\u00E9")));
    Vrel::StringCompareBase<char> zeroTerminated;
    // As a signed byte 0xE9 is -23, below 'a' at 97, whereas StringHashCompare above reads it as
    // 233.
    EXPECT_TRUE(zeroTerminated("\xE9", "a"));  // signed bytes
    EXPECT_TRUE(zeroTerminated("ab", "abc"));
    EXPECT_FALSE(zeroTerminated("abc", "abc"));
    Vrel::StringCompareBase<char16_t> wideZero;
    EXPECT_TRUE(wideZero(u"a", u"\u00E9"));
}

}  // namespace
