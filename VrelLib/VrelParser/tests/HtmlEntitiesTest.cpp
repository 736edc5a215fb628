/*
 * Checks the shared HtmlEntities instance in both directions, escaping text and reading references
 * back. Tables pair an input with its exact output and, for reading, with the reported change
 * flag. Small helpers widen ASCII input and turn results into printable text for the failure
 * messages. Further tests compare the names with a data file, send a sample of characters through
 * both directions and fetch the instance from several threads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "VrelParser/HtmlEntities.h"

namespace {

using VrelParser::HtmlEntities;

// Copies byte by byte without decoding, so the input has to be ASCII.
Vrel::WString Wide(const std::string& text) {
    return Vrel::WString(text.begin(), text.end());
}

// Makes other characters visible in a failure message. The number is decimal despite the prefix:
// U+2013 is shown as {U+8211}.
std::string Narrow(const Vrel::WString& text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 128) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "{U+" + std::to_string(c) + "}";
        }
    }
    return out;
}

Vrel::WString Escaped(const Vrel::WString& in, bool tags, bool numeric) {
    Vrel::WString out;
    HtmlEntities::GetInstance()->Escape(in, out, tags, numeric);
    return out;
}

TEST(HtmlEntitiesTest, EscapeOneCharacter) {
    // The tags flag governs "<", ">" and "&", while the double quote is escaped either way. The
    // numeric flag matters only for characters without a name: 0x2667 becomes "&#9831;" with it
    // and stays as it is without, whereas 0x20AC is "&euro;" even when it is off. Control
    // characters turn into a space, except tab, line feed and carriage return.
    const struct {
        char16_t c;
        bool tags;
        bool numeric;
        const char16_t* expected;
    } cases[] = {
        {u'"', true, false, u"&quot;"},    {u'"', false, false, u"&quot;"},
        {u'\'', true, true, u"'"},         {u'%', true, true, u"%"},
        {u'<', false, true, u"<"},         {u'>', false, true, u">"},
        {u'&', false, true, u"&"},         {u'<', true, false, u"&lt;"},
        {u'>', true, false, u"&gt;"},      {u'&', true, false, u"&amp;"},
        {0x00A0, false, false, u"&nbsp;"}, {0x2666, false, false, u"&diams;"},
        {0x2667, true, true, u"&#9831;"},  {0x2667, true, false, u"\u2667"},
        {0x00B9, true, false, u"&sup1;"},  {0x00BC, true, false, u"&frac14;"},
        {0x01, true, true, u" "},          {0x1F, true, true, u" "},
        {0x7F, true, true, u" "},          {0x85, true, true, u" "},
        {0x00, true, true, u" "},          {0x9F, true, true, u" "},
        {u'\t', true, true, u"\t"},        {u'\n', true, true, u"\n"},
        {u'\r', true, true, u"\r"},        {u'a', true, true, u"a"},
        {0x0100, true, true, u"&#256;"},   {0xFFFF, true, true, u"&#65535;"},
        {0x0100, true, false, u"\u0100"},  {0x20AC, true, false, u"&euro;"},
        {0x00FF, true, true, u"&yuml;"},   {0x2013, true, false, u"&ndash;"},
    };
    for (const auto& c : cases) {
        // The text already there has to survive, which shows that Escape appends instead of
        // replacing.
        Vrel::WString out = u"x";
        HtmlEntities::GetInstance()->Escape(static_cast<Vrel::WChar>(c.c), out, c.tags, c.numeric);
        EXPECT_EQ(out, Vrel::WString(u"x") + c.expected) << "U+" << static_cast<int>(c.c);
    }
}

TEST(HtmlEntitiesTest, EscapeStringAppends) {
    EXPECT_EQ(Escaped(u"a<b & \"c\"\u00e9", true, true), u"a&lt;b &amp; &quot;c&quot;&eacute;");
    Vrel::WString out = u"keep:";
    HtmlEntities::GetInstance()->Escape(u"<", out, false, false);
    EXPECT_EQ(out, u"keep:<");
}

// A surrogate pair was escaped one unit at a time, as two references that are not XML.
TEST(HtmlEntitiesTest, EscapeWritesOneReferencePerCharacterBeyondTheBmp) {
    // The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is 128512.
    // Half a pair is written as 65533, the replacement character. In the last case the first D83D
    // has no partner, but the second must still find its own.
    const struct {
        Vrel::WString in;
        bool numeric;
        Vrel::WString expected;
    } cases[] = {
        {u"a\U0001F600b", true, u"a&#128512;b"},
        {u"\U00010000\U0010FFFF", true, u"&#65536;&#1114111;"},
        {u"a\U0001F600b", false, u"a\U0001F600b"},
        {Vrel::WString{u'a', 0xD83D}, true, u"a&#65533;"},
        {Vrel::WString{0xDE00, 0xD83D}, true, u"&#65533;&#65533;"},
        {Vrel::WString{0xD83D, 0xD83D, 0xDE00}, true, u"&#65533;&#128512;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escaped(c.in, true, c.numeric), c.expected);
    }
}

// One row for both reading tests: ASCII input, expected output and the expected return value.
struct UnescapeCase {
    const char* in;
    const char16_t* expected;
    bool changed;
};

// Results are appended to existing text, and the return value tells whether a reference was
// decoded.
TEST(HtmlEntitiesTest, Unescape) {
    // A name is the whole run of letters, and its semicolon may be missing: "&amp b" is read,
    // "&ampx" is not, and "&sup2;" is read as "&sup" followed by "2;". Up to eight hexadecimal or
    // ten decimal digits can be accepted. Of an oversized number the low 16 bits remain:
    // 1234567890 is 0x499602D2 and gives 0x02D2. Codes such as 150 are read as Windows-1252, hence
    // the en dash U+2013.
    const UnescapeCase cases[] = {
        {"a &amp b", u"a & b", true},
        {"&ampx", u"&ampx", false},
        {"&AMP;", u"&", true},
        {"&Amp;", u"&Amp;", false},
        {"&amp&lt;", u"&<", true},
        {"&#65;", u"A", true},
        {"&#x41;", u"A", true},
        {"&#X41;", u"A", true},
        {"&#65", u"A", true},
        {"&#0;", u"&#0;", false},
        {"&#;", u"&#;", false},
        {"&#x;", u"&#x;", false},
        {"&#xG1;", u"&#xG1;", false},
        {"&#x12345678;", u"\u5678", true},
        {"&#x123456789;", u"&#x123456789;", false},
        {"&#1234567890;", u"\u02d2", true},
        {"&#12345678901;", u"&#12345678901;", false},
        {"&frac14;", u"&frac14;", false},
        {"&sup2;", u"\u22832;", true},
        {"&#150;", u"\u2013", true},
        {"&#x96;", u"\u2013", true},
        {"&#129;", u"\u0081", true},
        {"x &", u"x &", false},
        {"&", u"&", false},
        {"&&amp;", u"&&", true},
        {"&#", u"&#", false},
        {"&abcdefgh;", u"&abcdefgh;", false},
        {"&abcdefghi;", u"&abcdefghi;", false},
        {"&thetasym;", u"\u03d1", true},
        {"&copia;&laqno;&eactue;", u"\u00a9\u00ab\u00e9", true},
        {"&apos;&percnt;", u"'%", true},
        {"&nbsp;x", u"\u00a0x", true},
        {"&#-5;", u"&#-5;", false},
        {"&#4294967295;", u"&#4294967295;", false},
        {"&#x7fffffff;", u"\uffff", true},
        // A character beyond U+FFFF becomes its surrogate pair; the last one of Unicode too.
        {"&#128512;", u"\U0001F600", true},
        {"&#x1F600;x", u"\U0001F600x", true},
        {"&#x10FFFF;", u"\U0010FFFF", true},
        {"no references", u"no references", false},
        {"& amp;", u"& amp;", false},
    };
    for (const auto& c : cases) {
        Vrel::WString out = u"=";
        const bool changed = HtmlEntities::GetInstance()->Unescape(Wide(c.in), out);
        EXPECT_EQ(Narrow(out), Narrow(Vrel::WString(u"=") + c.expected)) << c.in;
        EXPECT_EQ(changed, c.changed) << c.in;
    }
}

TEST(HtmlEntitiesTest, UnescapeURI) {
    // The rules change at the first "?". Before it "&euro;" is decoded, after it only codes below
    // 255 are: 254 is, 255 is not. The semicolon is required throughout, so "&copy=2" in a query
    // stays whole. A "?" at the very end is dropped, and the return value does not report that as
    // a change.
    const UnescapeCase cases[] = {
        {"x&amp;y?a=&amp;&yuml;&copy", u"x&y?a=&&yuml;&copy", true},
        {"page?", u"page", false},
        {"a=1&copy=2", u"a=1&copy=2", false},
        {"&sup2;", u"&sup2;", false},
        {"&amp", u"&amp", false},
        {"&amp;", u"&", true},
        {"?&lt;", u"?<", true},
        {"?&#255;&#254;", u"?&#255;\u00fe", true},
        {"&euro;?&euro;", u"\u20ac?&euro;", true},
        {"?", u"", false},
        {"a?b?&amp;", u"a?b?&", true},
    };
    for (const auto& c : cases) {
        Vrel::WString out;
        const bool changed = HtmlEntities::GetInstance()->UnescapeURI(Wide(c.in), out);
        EXPECT_EQ(Narrow(out), Narrow(c.expected)) << c.in;
        EXPECT_EQ(changed, c.changed) << c.in;
    }
}

// The entity sets of HTML 4.01 as the W3C publishes them (testdata/entities).
TEST(HtmlEntitiesTest, EveryHtml4EntityAgainstTheW3CSets) {
    // The path is joined from adjacent literals, so the macro has to expand to a string literal.
    std::ifstream file(VREL_PARSER_TESTDATA "/entities/html4-entities.txt");
    ASSERT_TRUE(file);
    std::string name;
    unsigned code = 0;
    int count = 0;
    const HtmlEntities& entities = *HtmlEntities::GetInstance();
    // Each entry is a name and a decimal code. Reading stops at the first pair that does not
    // parse, and the count after the loop reveals a file that was cut short or damaged.
    while (file >> name >> code) {
        ++count;
        const Vrel::WString reference = u"&" + Wide(name) + u";";
        Vrel::WString escaped;
        // With numeric on, a character whose name is missing from the table comes out as "&#...;"
        // and fails the comparison.
        entities.Escape(static_cast<Vrel::WChar>(code), escaped, true, true);
        EXPECT_EQ(escaped, reference) << name;
        const bool hasDigit = name.find_first_of("0123456789") != std::string::npos;
        Vrel::WString decoded;
        const bool changed = entities.Unescape(reference, decoded);
        if (hasDigit) {
            // A name is a run of letters, so these are written but never read back whole.
            EXPECT_NE(decoded, Vrel::WString(1, static_cast<Vrel::WChar>(code))) << name;
        } else {
            EXPECT_TRUE(changed) << name;
            EXPECT_EQ(decoded, Vrel::WString(1, static_cast<Vrel::WChar>(code))) << name;
        }
    }
    EXPECT_EQ(count, 252);
}

TEST(HtmlEntitiesTest, EscapeThenUnescapeGivesTheTextBack) {
    Vrel::WString text;
    // Steps of seven take a sample across the range. Stopping below 0xD800 keeps surrogates out,
    // which have no meaning as single units.
    for (unsigned c = 1; c < 0xD800; c += 7) {
        // Escape turns these controls into spaces, so they could not come back. Tab, line feed and
        // carriage return are kept and stay in the text.
        const bool control = (c < 32 && c != 9 && c != 10 && c != 13) || (c >= 127 && c < 160);
        // Their names hold digits (sup1, frac34, there4...): written, never read back.
        const bool digitName =
            c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE) || c == 0x2234;
        if (!control && !digitName) {
            text.push_back(static_cast<Vrel::WChar>(c));
        }
    }
    const HtmlEntities& entities = *HtmlEntities::GetInstance();
    // Numeric references to 128-159 would be read as Windows-1252; those codes are controls
    // and are not in the text.
    Vrel::WString escaped;
    entities.Escape(text, escaped, true, true);
    Vrel::WString back;
    entities.Unescape(escaped, back);
    EXPECT_EQ(back, text);
}

TEST(HtmlEntitiesTest, ConcurrentFirstUseBuildsOneInstance) {
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts, so each thread writes to its
    // own element, nothing is moved and no lock is needed.
    std::vector<HtmlEntities*> seen(8, nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value, because the loop goes on changing its own while the
        // thread may not have run yet.
        threads.emplace_back([&seen, i] { seen[i] = HtmlEntities::GetInstance(); });
    }
    // Joining comes before the comparison: only then are all the writes to seen finished and
    // visible here.
    for (auto& thread : threads) {
        thread.join();
    }
    for (HtmlEntities* instance : seen) {
        EXPECT_EQ(instance, seen[0]);
    }
    EXPECT_TRUE(HtmlEntities::IsCreated());
}

}  // namespace
