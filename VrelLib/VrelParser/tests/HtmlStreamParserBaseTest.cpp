/*
 * Checks how HtmlStreamParserBaseT takes one tag apart and how the attribute string it makes is
 * read back. ParseTag gives a lower-case wide name, a rewritten attribute string in the stream's
 * own character type, and two flags. That string is then the input of ParseAttributes and
 * FindSingleAttributeKey. The narrow tests use code page 1252, the wide one both UCS-2 byte
 * orders.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "VrelParser/HtmlStreamParserBase.h"

namespace {

using VrelParser::HtmlStreamParserBaseT;

struct Parsed {
    std::string name;
    std::string attributes;
    bool endTag;
    bool empty;
};

Parsed ParseNarrow(const std::string& tag) {
    const HtmlStreamParserBaseT<char> parser(Vrel::CHARSET_CP1252);
    Vrel::WString name;
    Parsed out;
    parser.ParseTag(tag, name, out.attributes, out.endTag, out.empty);
    // Narrows each UTF-16 unit to one char, which keeps the value only below 256. The names in the
    // table stay in that range, so U+00E9 compares equal to "\xe9".
    out.name.assign(name.begin(), name.end());
    return out;
}

TEST(HtmlStreamParserBaseTest, ParseTag) {
    // Values come out in double quotes unless they hold one themselves: c"d is written as 'c"d'. A
    // slash makes the tag empty only when it comes last and outside a value, so "<br / >" is
    // empty, "<a / href=x>" is not, and "<a href=x/y/>" keeps its slash in the value. Entities
    // stay undecoded, duplicates stay in order, and an unclosed quote runs up to the final ">".
    // The rest of a doctype is kept as written.
    const struct {
        const char* tag;
        const char* name;
        const char* attributes;
        bool endTag;
        bool empty;
    } cases[] = {
        {"<BR/>", "br", "", false, true},
        {"</P >", "p", "", true, false},
        {"<br / >", "br", "", false, true},
        {"<a / href=x>", "a", " href=\"x\"", false, false},
        {"<a HREF = \"X\">", "a", " href=\"X\"", false, false},
        {"<input disabled>", "input", " disabled=\"\"", false, false},
        {"<a b=c\"d>", "a", " b='c\"d'", false, false},
        {"<a b='c\"d&#39;' e=\"it's\">", "a", " b='c\"d&#39;' e=\"it's\"", false, false},
        {"<a href=x/y/>", "a", " href=\"x/y/\"", false, false},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "!doctype",
         " html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", false, false},
        {"<?xml version=\"1.0\"?>", "?xml", " version=\"1.0\" ?=\"\"", false, false},
        {"<a x=1 x=2>", "a", " x=\"1\" x=\"2\"", false, false},
        {"<IMG SRC='a b.png' ALT=\"Le caf\xe9\">", "img", " src=\"a b.png\" alt=\"Le caf\xe9\"",
         false, false},
        {"<p#x>", "p", " #x=\"\"", false, false},
        {"<>", "", "", false, false},
        {"</>", "", "", true, false},
        {"<a b=", "a", " b=\"\"", false, false},
        {"<a b=\"unclosed>", "a", " b=\"unclosed\"", false, false},
        {"<\xc9T\xc9>", "\xe9t\xe9", "", false, false},
    };
    for (const auto& c : cases) {
        const Parsed parsed = ParseNarrow(c.tag);
        EXPECT_EQ(parsed.name, c.name) << c.tag;
        EXPECT_EQ(parsed.attributes, c.attributes) << c.tag;
        EXPECT_EQ(parsed.endTag, c.endTag) << c.tag;
        EXPECT_EQ(parsed.empty, c.empty) << c.tag;
    }
}

TEST(HtmlStreamParserBaseTest, NamesComeOutWideAndLowerCase) {
    const HtmlStreamParserBaseT<char> parser(Vrel::CHARSET_CP1252);
    Vrel::WString name;
    std::string attributes;
    bool endTag = false;
    bool empty = false;
    parser.ParseTag("<\xc9T\xc9 x=1>", name, attributes, endTag, empty);
    EXPECT_EQ(name, u"\u00e9t\u00e9");
    // The name still holds the result of the first call here, so ParseTag has to replace it, not
    // append to it.
    parser.ParseTag("<DIV>", name, attributes, endTag, empty);
    EXPECT_EQ(name, u"div");
}

TEST(HtmlStreamParserBaseTest, AttributesReadBack) {
    const HtmlStreamParserBaseT<char> parser(Vrel::CHARSET_CP1252);
    Vrel::WString name;
    std::string attributes;
    bool endTag = false;
    bool empty = false;
    parser.ParseTag("<meta NAME=\"Author\" content='Jo \"J\" Smith' name=second>", name, attributes,
                    endTag, empty);
    std::map<std::string, std::string> all;
    parser.ParseAttributes(attributes, all);
    // Of the two "name" attributes the first one wins, in the map as well as in the single lookup
    // below.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all["name"], "Author");
    EXPECT_EQ(all["content"], "Jo \"J\" Smith");
    std::string value;
    EXPECT_TRUE(parser.FindSingleAttributeKey("name", attributes, value));
    EXPECT_EQ(value, "Author");
    // Keys are compared as they stand, and ParseTag has lower-cased those in the string, so "NAME"
    // finds nothing. A miss also clears the "Author" that the previous call left in the value.
    EXPECT_FALSE(parser.FindSingleAttributeKey("NAME", attributes, value));
    EXPECT_TRUE(value.empty());
    EXPECT_FALSE(parser.FindSingleAttributeKey("alt", attributes, value));
}

TEST(HtmlStreamParserBaseTest, ReadingOddStringsStaysInside) {
    const HtmlStreamParserBaseT<char> parser(Vrel::CHARSET_CP1252);
    std::map<std::string, std::string> all;
    // Strings that ParseTag need not have made: a name without a value, an open quote, two "="
    // signs. No result is compared; the test asks that both readers come back from every one of
    // them.
    for (const char* odd : {"", " ", " a", " a=", " a=\"x", "a=b=c", " html PUBLIC \"x\""}) {
        parser.ParseAttributes(odd, all);
        std::string value;
        parser.FindSingleAttributeKey("a", odd, value);
    }
    SUCCEED();
}

std::u16string Swapped(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& unit : out) {
        // The shift to the left is computed as int and the cast drops what lies above 16 bits:
        // 0x00C9 gives 0xC900.
        unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
    }
    return out;
}

TEST(HtmlStreamParserBaseTest, WideFormsInBothByteOrders) {
    for (const Vrel::CHARSET charset : {Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UCS2BE}) {
        const bool swap = charset == Vrel::CHARSET_UCS2BE;
        const HtmlStreamParserBaseT<char16_t> parser(charset);
        // The capital letter U+00C9 stands in a value and must survive, while the names around it
        // are lower-cased.
        const std::u16string tag = u"<IMG ALT=\"Caf\u00c9\" Src=x/>";
        Vrel::WString name;
        std::u16string attributes;
        bool endTag = false;
        bool empty = false;
        parser.ParseTag(swap ? Swapped(tag) : tag, name, attributes, endTag, empty);
        // The name arrives in native order for both charsets. Attributes keep the byte order of
        // the stream, so the key is passed, and the value compared, in that order too.
        EXPECT_EQ(name, u"img") << charset;
        const std::u16string expected = u" alt=\"Caf\u00c9\" src=\"x/\"";
        EXPECT_EQ(attributes, swap ? Swapped(expected) : expected) << charset;
        std::u16string value;
        EXPECT_TRUE(
            parser.FindSingleAttributeKey(swap ? Swapped(u"src") : u"src", attributes, value));
        EXPECT_EQ(value, swap ? Swapped(u"x/") : u"x/");
    }
}

}  // namespace
