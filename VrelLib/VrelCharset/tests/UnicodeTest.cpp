#include "VrelCharset/Unicode.h"

#include <gtest/gtest.h>

namespace {

using namespace VrelCharset::Unicode;

TEST(UnicodeTest, CharacterTypes) {
    EXPECT_TRUE(IsUpperCase(Vrel::WString(u"123")));
    EXPECT_TRUE(IsUpperCase(Vrel::WString()));
    EXPECT_FALSE(IsUpperCase(Vrel::WString(u"Ab")));
    EXPECT_TRUE(ContainsOnly(Vrel::WString(), CharDigit));
    EXPECT_FALSE(ContainsOne(Vrel::WString(), CharDigit));
    EXPECT_TRUE(IsWordCharacter(u'+', false));
    EXPECT_FALSE(IsWordCharacter(u'+', true));
    EXPECT_TRUE(IsDigit(0x00B2));
    EXPECT_TRUE(IsPunctuation(0x00B2));
    EXPECT_TRUE(IsRomanWhite(0x3000));
    EXPECT_FALSE(IsAnyOfCharType(0x000A, CharControl));
    EXPECT_TRUE(IsAnyOfCharType(0x0000, CharControl));
    EXPECT_TRUE(IsCharType(u'a', CharAlpha | CharLower | CharWord | CharAlnum));
    EXPECT_TRUE(IsLigatureCharacter(0x00DF));
    EXPECT_EQ(GetPunctType(u'@'), PunctAt);
    EXPECT_EQ(GetPunctType(u'a'), 0u);
    EXPECT_EQ(CountPunctType(Vrel::WString(u"a, b; c!"), PunctComma | PunctSemicolon), 2u);
    EXPECT_EQ(CountCharType(Vrel::WString(u"a1 b"), CharAlpha), 2u);
}

TEST(UnicodeTest, CaseAndFolding) {
    EXPECT_EQ(ToLowerCase(0x00D7), 0x00D7);
    EXPECT_EQ(ToUpperCase(0x00F7), 0x00F7);
    EXPECT_EQ(ToUpperCase(0x00FF), 0x00FF);
    EXPECT_EQ(ToLowerCase(0x0130), 0x0131);
    EXPECT_EQ(ToUpperCase(0x0131), 0x0130);
    EXPECT_EQ(ToBase(0x00E9), u'e');
    EXPECT_EQ(ToBase(0x00DF), 0x00DF);
    EXPECT_EQ(ToBase(0x0153), 0x0153);
    EXPECT_EQ(ToBase(0x2013), 0x2013);  // punctuation folds only in PrepareString
    Vrel::WString out;
    ExpandLigature(0x0153, out);
    ExpandLigature(0x00DF, out);
    ExpandLigature(u'x', out);
    EXPECT_EQ(out, u"oessx");
    EXPECT_TRUE(ContainsVowels(u"n\u00E9"));
    EXPECT_FALSE(ContainsVowels(u"nth"));
    EXPECT_TRUE(ContainsVowels(u"sky"));
    Vrel::WString appended = u"x";
    ToLowerCase(Vrel::WString(u"AB"), appended);
    EXPECT_EQ(appended, u"xab");
    Vrel::WString blanks = u"\u3000 a b\t\u00A0";
    StripBlanks(blanks);
    EXPECT_EQ(blanks, u"a b");
}

TEST(UnicodeTest, PrepareString) {
    const struct {
        const char16_t* source;
        std::uint32_t flags;
        const char16_t* expected;
    } cases[] = {
        {u"\u0152uvre\u2013\u00C9t\u00E9", 0x01 | 0x04 | 0x08 | 0x10 | 0x20, u"oeuvre ete"},
        {u"\u0152uvre\u2013\u00C9t\u00E9", 0x01 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40,
         u"oeuvre \u00E9t\u00E9"},
        {u"\uFB01n", 0x02 | 0x10, u"FIN"},
        {u"\u00C6", 0x04 | 0x10, u"A"},
        {u"\u00C6", 0x10, u"AE"},
        {u"a_b-c\u2013d", 0x08, u"a b c\u2013d"},
        {u"\u201Cq\u201D", 0x20, u"\"q\""},
        {u"aB", 0x01 | 0x02, u"AB"},
    };
    for (const auto& c : cases) {
        Vrel::WString out = u">";
        PrepareString(c.source, out, c.flags);
        EXPECT_EQ(out, Vrel::WString(u">") + c.expected) << c.flags;
    }
}

}  // namespace
