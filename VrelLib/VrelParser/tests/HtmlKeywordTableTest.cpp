/*
 * Checks that the shared HtmlKeywordTable maps element names to type numbers, and type numbers to
 * the white space written around an element. Both tests only read the single instance that
 * GetInstance returns.
 */
#include <gtest/gtest.h>

#include "VrelParser/HtmlKeywordTable.h"

namespace {

using VrelNewParser::HtmlKeywordTable;

// Names are looked up exactly as given and 0 means unknown: "P" and "p " both give 0, so a caller
// has to lower-case and trim first. Different names may share a number, as "sub" and "subscript"
// share 89.
TEST(HtmlKeywordTableTest, NodeTypes) {
    const struct {
        const char16_t* name;
        int type;
    } cases[] = {
        {u"p", 76},
        {u"P", 0},
        {u"foo", 0},
        {u"!--", 23},
        {u"?xml:namespace", 105},
        {u"?xml", 105},
        {u"a", 1},
        {u"img", 54},
        {u"meta", 66},
        {u"ins", 50},
        {u"input", 53},
        {u"image", 55},
        {u"noindex", 69},
        {u"noframes", 70},
        {u"span", 84},
        {u"spacer", 85},
        {u"subscript", 89},
        {u"sub", 89},
        {u"superscript", 90},
        {u"xmp", 107},
        {u"!doctype", 30},
        {u"", 0},
        {u"p ", 0},
    };
    const HtmlKeywordTable& table = *HtmlKeywordTable::GetInstance();
    for (const auto& c : cases) {
        EXPECT_EQ(table.NodeType(c.name), c.type);
    }
}

TEST(HtmlKeywordTableTest, Spacing) {
    const HtmlKeywordTable& table = *HtmlKeywordTable::GetInstance();
    EXPECT_FALSE(table.IsSpaceTag(96));
    EXPECT_TRUE(table.IsSpaceTag(93));
    // The flag picks one side of the element: 93 has space for true alone, 54 for false alone, and
    // 93 without a flag still answers true.
    EXPECT_FALSE(table.IsSpaceTag(93, false));
    EXPECT_TRUE(table.IsSpaceTag(93, true));
    EXPECT_TRUE(table.IsSpaceTag(54, false));
    EXPECT_FALSE(table.IsSpaceTag(54, true));
    EXPECT_EQ(table.KeywordPrefixSpaces(54), u" ");
    EXPECT_EQ(table.KeywordPrefixSpaces(13), u"\n\n\t");
    EXPECT_EQ(table.KeywordPostfixSpaces(13), u"\n\n");
    EXPECT_EQ(table.KeywordPrefixSpaces(75), u"\t");
    EXPECT_TRUE(table.KeywordPrefixSpaces(96).empty());
    int rows = 0;
    // The count over 0 to 110 notices a row gained or lost among the types not named above.
    for (int type = 0; type <= 110; ++type) {
        rows += table.IsSpaceTag(type) ? 1 : 0;
    }
    EXPECT_EQ(rows, 35);
}

}  // namespace
