/*
 * Checks how ConverterString cleans its text and reports size and position. The cleaning tests
 * compare a run before and after Clean, first by single code units, then by surrogate pairs, then
 * across repeated calls with changes between them.
 */
#include "ConverterString.h"

#include <gtest/gtest.h>

namespace DudovOduvuzaruvNS {
namespace {

// The values sit on both sides of each limit: tab, line feed and carriage return are the only
// characters below 0x20 that XML 1.0 allows, and 0xD800 to 0xDFFF are surrogates.
TEST(ConverterStringTest, CleanKeepsWhatXmlCarriesAndBlanksTheRest) {
    struct Case {
        char16_t in;
        char16_t out;
    };
    const Case cases[] = {{0x09, 0x09},   {0x0A, 0x0A},   {0x0D, 0x0D},     {0x0C, u' '},
                          {0x00, u' '},   {0x1F, u' '},   {0x20, 0x20},     {0xD7FF, 0xD7FF},
                          {0xD800, u' '}, {0xDFFF, u' '}, {0xE000, 0xE000}, {0xFFFD, 0xFFFD},
                          {0xFFFE, u' '}, {0xFFFF, u' '}};
    for (const Case& c : cases) {
        ConverterString run(std::u16string(1, c.in));
        run.Clean();
        EXPECT_EQ(run.String()[0], c.out) << std::hex << static_cast<int>(c.in);
    }
}

// Each surrogate became a blank, so every character beyond U+FFFF (an emoji) was lost.
TEST(ConverterStringTest, CleanKeepsSurrogatePairsAndBlanksLoneSurrogates) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // Pairing goes by neighbours: in D83D D83D DE00 the first unit is alone and becomes a blank,
    // while the second joins DE00.
    const Case cases[] = {
        {u"a\U0001F600b", u"a\U0001F600b"},
        {u"\U0001F600\U0010FFFF", u"\U0001F600\U0010FFFF"},
        {std::u16string{u'a', 0xD83D}, u"a "},
        {std::u16string{0xDE00, u'b'}, u" b"},
        {std::u16string{0xDE00, 0xD83D}, u"  "},
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, u" \U0001F600"},
        {std::u16string{0xD83D, 0xDE00, 0xDE00}, u"\U0001F600 "},
    };
    for (const Case& c : cases) {
        ConverterString run(c.in);
        run.Clean();
        EXPECT_EQ(run.String(), c.out);
    }
}

TEST(ConverterStringTest, CleanRunsAgainOnlyAfterTheTextWasHandedOut) {
    ConverterString run(u"x");
    run.Clean();
    const ConverterString& constRun = run;
    // Reading through the const form keeps the run cleaned; the mutable form does not.
    EXPECT_EQ(constRun.String(), u"x");
    // Calling the non-const String() must make the run count as uncleaned, or the next Clean would
    // leave the \x01 in place.
    run.String() += u'\x01';
    run.Clean();
    EXPECT_EQ(run.String(), u"x ");
}

TEST(ConverterStringTest, BigTextBySizeOrAttribute) {
    // 13 points is the inclusive limit, and kBig alone suffices at any size, here 1 point.
    EXPECT_TRUE(ConverterString(u"a", 0, 0, 0, 13.0f, 1).IsBigger());
    EXPECT_FALSE(ConverterString(u"a", 0, 0, 0, 12.99f, 1).IsBigger());
    EXPECT_TRUE(ConverterString(u"a", ConverterString::kBig, 0, 0, 1.0f, 1).IsBigger());
    const ConverterString unplaced(u"a");
    EXPECT_EQ(unplaced.X(), ConverterString::kNotPlaced);
    EXPECT_EQ(unplaced.Y(), 4294967296.0f);
    EXPECT_EQ(unplaced.FontSize(), 0.0f);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
