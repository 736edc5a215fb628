#include "Zem/EscapeString.h"

#include <gtest/gtest.h>

#include "Zem/SplitString.h"
#include "vcl/Exception.h"
#include "vreltest/Utf8Cases.h"

namespace Zem {
namespace {

TEST(EscapeStringTest, HtmlFileNameAndUrlEscapes) {
    struct Row {
        std::string input;
        std::string html;
        std::string fileName;
        std::string url;
    };
    const Row rows[] = {
        {"a<b & c", "a&lt;b &amp; c", "a b & c", "a%3cb%20&%20c"},
        {"\xE9", "&#233;", "\xE9", "%e9"},
        {"\x85\"", "\x85&quot;", "\x85 ", "%85%22"},
        {"a:b?c", "a:b?c", "a b c", "a:b?c"},
        {"x\ty/z", "x\ty/z", "x y z", "x%09y/z"},
        {"#%~\x7F\x01", "#%~\x7F\x01", "#%~\x7F ", "%23%25%7e%7f%01"},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TEscapeString::Convert<TEscapeStringAnsiToIso>(row.input), row.html) << row.input;
        EXPECT_EQ(TEscapeString::Convert<TEscapeStringFolderAndFileName>(row.input), row.fileName)
            << row.input;
        EXPECT_EQ(TEscapeString::Convert<TEscapeStringURL>(row.input), row.url) << row.input;
    }
}

TEST(EscapeStringTest, Utf8DecodesToUtf16WithSurrogatesAndReplacement) {
    struct Row {
        std::string utf8;
        std::u16string wide;
    };
    const Row rows[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"a\xF0\x9F\x98\x80z", u"a\U0001F600z"},  // a 4-byte sequence is a surrogate pair
        {"\xC3", u"\uFFFD"},                      // truncated at the end
        {"\xC3x", u"\uFFFDx"},
        {"\x80", u"\uFFFD"},                                // a stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82", u"\uFFFD"},
        {"", u""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Utf8ToWide(row.utf8), row.wide) << row.utf8;
    }
}

TEST(EscapeStringTest, Utf8DecodesAsEveryDecoderOfTheSystem) {
    for (const auto& c : VrelTest::kUtf8Cases) {
        const std::u16string expected = c.wide + (c.tail > 0 ? u"\uFFFD" : u"");
        EXPECT_EQ(Utf8ToWide(c.utf8), expected) << c.utf8;
    }
}

TEST(EscapeStringTest, Utf16EncodesToUtf8) {
    EXPECT_EQ(WideToUtf8(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(WideToUtf8(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");  // one 4-byte sequence
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(u""), "");
    const std::u16string mixed = u"Gr\u00FC\u00DFe \u4E2D\U00010348!";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(mixed)), mixed);
}

TEST(EscapeStringTest, OddUcs2ByteRaises) {
    try {
        TEscapeString::Convert<TEscapeStringUnicodeToUTF8>("abc");
        FAIL() << "no exception";
    } catch (const vcl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "Malformed UCS-2 data detected");
    }
}

TEST(EscapeStringTest, EscaperIsReusableAndKeepsLongRuns) {
    TEscapeStringAnsiToIso escaper;
    const std::string plain(100000, 'x');
    EXPECT_EQ(escaper.Escape(plain + "&"), plain + "&amp;");
    EXPECT_EQ(escaper.Escape("<"), "&lt;");
}

TEST(EscapeStringTest, FoldingLowersDropsAccentsAndNormalisesPunctuation) {
    std::u16string w = u"\u00C9t\u00E9 \u201Cx\u201D \u2014 \u2026 \u00DF\u00D7\u0100";
    FoldWideString(w);
    EXPECT_EQ(w, u"ete \"x\" - . \u00DF\u00D7\u0101");
    EXPECT_EQ(FoldWideChar(u'\u060C'), u',');
    EXPECT_EQ(FoldWideChar(u'\u00DD'), u'y');
    EXPECT_EQ(FoldWideChar(u'Q'), u'q');
}

TEST(SplitStringTest, SplitAndJoin) {
    struct Row {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a|b", {"a", "b"}},
        {"a||b|", {"a", "", "b", ""}},
    };
    for (const Row& row : rows) {
        vcl::TStringList list;
        list.Add("kept");
        SplitString(row.text, '|', list);
        ASSERT_EQ(list.GetCount(), static_cast<std::int32_t>(row.pieces.size()) + 1) << row.text;
        for (std::size_t i = 0; i < row.pieces.size(); ++i) {
            EXPECT_EQ(list.Get(static_cast<std::int32_t>(i) + 1), row.pieces[i]);
        }
        list.Delete(0);
        std::string joined = "old";
        JoinStrings(list, "|", joined);
        EXPECT_EQ(joined, row.text);
    }
    vcl::TStringList empty;
    std::string text = "old";
    JoinStrings(empty, ", ", text);
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace Zem
