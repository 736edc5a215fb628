#include "Zem/InternalStringList.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

TEST(CompareStringsOrdinalTest, ComparesBytesUnsignedWithPrefixFirst) {
    EXPECT_EQ(CompareStringsOrdinal("abc", "abc"), 0);
    EXPECT_EQ(CompareStringsOrdinal("ab", "abc"), -1);
    EXPECT_EQ(CompareStringsOrdinal("abc", "ab"), 1);
    EXPECT_EQ(CompareStringsOrdinal("B", "a"), -1);
    EXPECT_EQ(CompareStringsOrdinal("\xE9", "z"), 1);  // bytes above 127 sort last
    EXPECT_EQ(CompareStringsOrdinal("", ""), 0);
}

TEST(InternalStringListTest, StartsUnsortedAcceptingDuplicates) {
    TInternalStringList list(true);
    EXPECT_FALSE(list.GetSorted());
    EXPECT_EQ(list.GetDuplicates(), vcl::TDuplicates::dupAccept);
    list.Add("x");
    list.Add("x");
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(InternalStringListTest, ExactMatchTellsCaseApart) {
    TInternalStringList exact(true);
    exact.Add("Word");
    exact.Add("word");
    EXPECT_EQ(exact.IndexOf("word"), 1);
    EXPECT_EQ(exact.IndexOf("WORD"), -1);

    TInternalStringList loose(false);
    loose.Add("Word");
    loose.Add("word");
    EXPECT_EQ(loose.IndexOf("word"), 0);
    EXPECT_EQ(loose.IndexOf("WORD"), 0);
}

TEST(InternalStringListTest, SortIsOrdinalEvenWithoutExactMatch) {
    for (bool exact : {true, false}) {
        TInternalStringList list(exact);
        for (const char* s : {"b", "a", "B", "A"}) {
            list.Add(s);
        }
        list.Sort();
        EXPECT_EQ(list.GetTextStr(), "A\r\nB\r\na\r\nb\r\n") << exact;
    }
}

TEST(InternalStringListTest, SortedExactFindGivesLowestEqualOrInsertionPlace) {
    TInternalStringList list(true);
    for (const char* s : {"c", "a", "b", "b", "B"}) {
        list.Add(s);
    }
    list.SetSorted(true);  // B a b b c
    std::int32_t index = -1;
    EXPECT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("B"), 0);
    EXPECT_EQ(list.Add("b"), 2);  // duplicates go before the equal ones
}

TEST(InternalStringListTest, UnsortedFindScans) {
    TInternalStringList list(true);
    list.Add("z");
    list.Add("y");
    std::int32_t index = -1;
    EXPECT_TRUE(list.Find("y", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("Y", index));
    EXPECT_EQ(index, -1);
}

}  // namespace
}  // namespace Zem
