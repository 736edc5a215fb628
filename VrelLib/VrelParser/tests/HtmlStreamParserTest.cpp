/*
 * Drives HtmlStreamParserT over in-memory pages and checks how it cuts them into tags, comments,
 * text, raw text, server sections and marked sections. Most tests call GetNext until EndOfFile,
 * either directly or through Tokens, which turns the elements into one comparable string. The
 * others call Parse, which hands the elements to a Collector with the text converted to wide
 * characters. Positions are byte offsets in the buffer, whatever the character type. The parser
 * keeps state between calls, such as an open script element, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VrelFile/MemoryBuffer.h"
#include "VrelParser/HtmlStreamParser.h"

namespace {

using VrelParser::ElementType;
using VrelParser::HtmlStreamParserT;

// Gives one letter per element type for the expected strings. The switch has no default; "?" is
// left for a value outside the cases.
const char* TypeName(ElementType type) {
    switch (type) {
        case VrelParser::Tag:
            return "T";
        case VrelParser::Comment:
            return "C";
        case VrelParser::Text:
            return "X";
        case VrelParser::RawText:
            return "R";
        case VrelParser::ServerSection:
            return "S";
        case VrelParser::MarkedSection:
            return "M";
    }
    return "?";
}

// The elements as "type:text" joined by "|".
std::string Tokens(const std::string& input, bool sections = false) {
    VrelFile::MemoryBuffer buffer(input.data(), static_cast<unsigned>(input.size()), 65536);
    HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, buffer);
    parser.ParseSections(sections);
    std::string out;
    std::string text;
    unsigned previousEnd = 0;
    while (!parser.EndOfFile()) {
        unsigned start = 0;
        unsigned end = 0;
        const ElementType type = parser.GetNext(start, end, text);
        // Elements must join without a gap or overlap: each one starts where the one before ended.
        // With the check after the loop this proves that no byte of the input is lost or reported
        // twice, even where the text was changed or cut.
        EXPECT_EQ(start, previousEnd) << input;
        previousEnd = end;
        if (!out.empty()) {
            out += "|";
        }
        out += std::string(TypeName(type)) + ":" + text;
    }
    EXPECT_EQ(previousEnd, input.size()) << input;
    return out;
}

TEST(HtmlStreamParserTest, Elements) {
    // A quote opens a value only straight after "=", so b="x"c="y>" hides its ">" while b=x"y>
    // ends the tag there. A "<" that starts no complete element becomes text: "<p>a<b" ends in the
    // texts "a" and "<b". "<!-- open >" lacks a comment end and falls back to a tag. After script
    // or style, raw text runs to the matching end tag in upper or lower case; "</scriptx>" does
    // not match, and a comment inside may even hold "</script>". After plaintext nothing is markup
    // any more.
    const struct {
        const char* input;
        const char* tokens;
    } cases[] = {
        {"a < b", "X:a < b"},
        {"x<a>y", "X:x|T:<a>|X:y"},
        {"<a title=\"1>2\">t</a>", "T:<a title=\"1>2\">|X:t|T:</a>"},
        {"<a title=1>2>t", "T:<a title=1>|X:2>t"},
        {"<a b=\"x\"c=\"y>\">z", "T:<a b=\"x\"c=\"y>\">|X:z"},
        {"<a b=x\"y>\">z", "T:<a b=x\"y>|X:\">z"},
        {"<p>text", "T:<p>|X:text"},
        {"<p>a<b", "T:<p>|X:a|X:<b"},
        {"<!-- c -->x", "C:<!-- c -->|X:x"},
        {"<!-->x", "C:<!-->|X:x"},
        {"<!--->x", "C:<!--->|X:x"},
        {"<!-- open >x", "T:<!-- open >|X:x"},
        {"<!-- open", "X:<!-- open"},
        {"<% x %>y", "S:<% x %>|X:y"},
        {"<%>", "S:<%>"},
        {"<![CDATA[a]]>", "T:<![CDATA[a]]>"},
        {"<!DOCTYPE html><html>", "T:<!DOCTYPE html>|T:<html>"},
        {"<?xml version=\"1.0\"?><r/>", "T:<?xml version=\"1.0\"?>|T:<r/>"},
        {"<1a>", "X:<1a>"},
        {"a\0b", "X:a b"},
        {"<", "X:<"},
        {"", ""},
        {"<scripts>x</scripts>", "T:<scripts>|X:x|T:</scripts>"},
        {"<SCRIPT language=x>if (a<b) s='</scr'+'ipt>';</SCRIPT>z",
         "T:<SCRIPT language=x>|R:if (a<b) s='</scr'+'ipt>';|T:</SCRIPT>|X:z"},
        {"<script><!-- </script> --></script>", "T:<script>|C:<!-- </script> -->|T:</script>"},
        {"<script>a<% b %>c</script>", "T:<script>|R:a|S:<% b %>|R:c|T:</script>"},
        {"<style>p>a{}</style >", "T:<style>|R:p>a{}|T:</style >"},
        {"<script>x</scriptx>y", "T:<script>|R:x</scriptx>y"},
        {"<plaintext>a</plaintext><b>", "T:<plaintext>|X:a</plaintext><b>"},
    };
    for (const auto& c : cases) {
        // A C string ends at its first NUL, so the row "a\0b" reads as "a" with length 1. That row
        // gets 2 more bytes and reaches the parser with all 3; the other rows are passed at their
        // own length.
        const std::string input(c.input, c.input + std::char_traits<char>::length(c.input) +
                                             (std::string(c.input) == "a" ? 2 : 0));
        EXPECT_EQ(Tokens(input), c.tokens) << c.input;
    }
}

TEST(HtmlStreamParserTest, NulArrivesAsSpace) {
    // The explicit length 7 carries both NULs into the string. One lies in text and one inside a
    // tag, and both come out as spaces without moving any position.
    EXPECT_EQ(Tokens(std::string("a\0b<p\0>", 7)), "X:a b|T:<p >");
}

TEST(HtmlStreamParserTest, MarkedSectionsOnRequest) {
    // With sections on, the element runs to "]]>" and the "<" inside starts no tag. Without that
    // end, the opening falls back to text.
    EXPECT_EQ(Tokens("<![CDATA[a<b]]>x", true), "M:<![CDATA[a<b]]>|X:x");
    EXPECT_EQ(Tokens("<![CDATA[a", true), "X:<![CDATA[a");
}

TEST(HtmlStreamParserTest, LongElementsAreCut) {
    // The opening part has 10 characters and the closing part 3, so 150000 - 13 fillers give a tag
    // of exactly 150000.
    const std::string tag = "<a title=\"" + std::string(150000 - 13, 'x') + "\"/>";
    ASSERT_EQ(tag.size(), 150000u);
    VrelFile::MemoryBuffer buffer(tag.data(), static_cast<unsigned>(tag.size()), 65536);
    HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, buffer);
    std::string text;
    unsigned start = 0;
    unsigned end = 0;
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::Tag);
    // An overlong tag keeps its first 102400 characters and then its last two. The "/>" therefore
    // survives the cut, and the end position still covers the whole tag.
    EXPECT_EQ(text.size(), 102400u + 2);
    EXPECT_EQ(text.substr(102400), "/>");
    EXPECT_EQ(end, 150000u);
    EXPECT_TRUE(parser.EndOfFile());

    const std::string long_text(250000, 'y');
    VrelFile::MemoryBuffer textBuffer(long_text.data(), 250000, 65536);
    HtmlStreamParserT<char> textParser(Vrel::CHARSET_CP1252, textBuffer);
    std::vector<std::size_t> sizes;
    while (!textParser.EndOfFile()) {
        EXPECT_EQ(textParser.GetNext(start, end, text), VrelParser::Text);
        sizes.push_back(text.size());
    }
    // Long text is split, not cut: two pieces of 102400 and the remaining 45200 add up to 250000.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{102400, 102400, 45200}));
}

// Records what Parse reports: the calls and byte ranges in one string, the converted texts in a
// list.
class Collector : public VrelParser::HtmlStreamParserCallback {
public:
    void OnBeginParse() override { log += "begin;"; }
    void OnEndParse() override { log += "end;"; }
    bool OnElement(ElementType type, unsigned start, unsigned end,
                   const Vrel::WString& text) override {
        log +=
            std::string(TypeName(type)) + std::to_string(start) + "-" + std::to_string(end) + ";";
        texts.push_back(text);
        // Counts down before comparing, so the call that brings the counter to 0 is still recorded
        // and then asks for the stop. With 2 allowed, the first element returns true and the
        // second false.
        return --allowed > 0;
    }
    std::string log;
    std::vector<Vrel::WString> texts;
    int allowed = 1000;
};

TEST(HtmlStreamParserTest, ParseSkipsTheUtf8MarkAndConvertsTheText) {
    const std::string page = "\xEF\xBB\xBF<p>caf\xC3\xA9";
    VrelFile::MemoryBuffer buffer(page.data(), static_cast<unsigned>(page.size()), 1024);
    HtmlStreamParserT<char> parser(Vrel::CHARSET_UTF8, buffer);
    Collector collector;
    EXPECT_TRUE(parser.Parse(collector));
    // The mark takes bytes 0 to 3 and is not reported, yet positions still count it. The last text
    // covers 5 bytes, 6 to 11, but has 4 wide characters, as U+00E9 takes two bytes in UTF-8.
    EXPECT_EQ(collector.log, "begin;T3-6;X6-11;end;");
    EXPECT_EQ(collector.texts[1], u"caf\u00e9");
    // GetNext alone keeps the mark as the start of the first text.
    VrelFile::MemoryBuffer again(page.data(), static_cast<unsigned>(page.size()), 1024);
    HtmlStreamParserT<char> alone(Vrel::CHARSET_UTF8, again);
    std::string text;
    unsigned start = 0;
    unsigned end = 0;
    EXPECT_EQ(alone.GetNext(start, end, text), VrelParser::Text);
    EXPECT_EQ(text, "\xEF\xBB\xBF");
}

TEST(HtmlStreamParserTest, CallbackStopsTheParse) {
    const std::string page = "<a>b<c>d";
    VrelFile::MemoryBuffer buffer(page.data(), static_cast<unsigned>(page.size()), 1024);
    HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, buffer);
    Collector collector;
    collector.allowed = 2;
    EXPECT_FALSE(parser.Parse(collector));
    // A stopped parse returns false and leaves out OnEndParse, so no "end;" follows the second
    // element.
    EXPECT_EQ(collector.log, "begin;T0-3;X3-4;");
    // The buffer stands where the tokenizer stopped once released.
    parser.ReleaseBuffer();
    EXPECT_EQ(buffer.TellG(), 4u);
}

// Writes each unit as two bytes in the order asked for, whatever the order of the host: U+FEFF
// gives FF FE in little-endian and FE FF in big-endian.
std::string Bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(HtmlStreamParserTest, WideStreamsInBothByteOrders) {
    const std::u16string page = u"\uFEFF<P class=x>Gr\u00fc\u00dfe<script>a<b</SCRIPT>";
    for (const bool bigEndian : {false, true}) {
        const std::string bytes = Bytes(page, bigEndian);
        VrelFile::MemoryBuffer buffer(bytes.data(), static_cast<unsigned>(bytes.size()), 1024);
        HtmlStreamParserT<char16_t> parser(bigEndian ? Vrel::CHARSET_UCS2BE : Vrel::CHARSET_UCS2LE,
                                           buffer);
        Collector collector;
        EXPECT_TRUE(parser.Parse(collector));
        if (bigEndian) {
            // The big-endian mark is kept as text.
            EXPECT_EQ(collector.log, "begin;X0-2;T2-24;X24-34;T34-50;R50-56;T56-74;end;");
        } else {
            // Positions count bytes, two for each character: the mark ends at 2, the 11 characters
            // of the P tag at 24, the 5 letters at 34, the script tag at 50.
            EXPECT_EQ(collector.log, "begin;T2-24;X24-34;T34-50;R50-56;T56-74;end;");
        }
        // The kept mark is an element of its own and moves the later texts on by one.
        const std::size_t first = bigEndian ? 1 : 0;
        EXPECT_EQ(collector.texts[first], u"<P class=x>");
        EXPECT_EQ(collector.texts[first + 1], u"Gr\u00fc\u00dfe");
        EXPECT_EQ(collector.texts[first + 3], u"a<b");
    }
}

TEST(HtmlStreamParserTest, SetBufferKeepsTheRawTextState) {
    const std::string first = "<script>var a";
    const std::string second = " = 1;</script>x";
    VrelFile::MemoryBuffer one(first.data(), static_cast<unsigned>(first.size()), 1024);
    VrelFile::MemoryBuffer two(second.data(), static_cast<unsigned>(second.size()), 1024);
    HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, one);
    std::string text;
    unsigned start = 0;
    unsigned end = 0;
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::Tag);
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::RawText);
    EXPECT_TRUE(parser.EndOfFile());
    // The first buffer ended inside the script element. The parser must remember that across the
    // change, or " = 1;" would come back as plain text instead of raw text.
    parser.SetBuffer(two);
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::RawText);
    EXPECT_EQ(text, " = 1;");
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::Tag);
    EXPECT_EQ(parser.GetNext(start, end, text), VrelParser::Text);
}

// Many "<" that never close: each failed search leaves what it learnt, so the input is read a
// bounded number of times (bench/parser measures the time).
TEST(HtmlStreamParserTest, UnclosedTagsGiveTextOfEachPiece) {
    // The quote opened here is never closed and no ">" follows anywhere, so not one of the "<"
    // signs below can complete a tag.
    std::string input = "<a x='";
    for (int i = 0; i < 2000; ++i) {
        input += "<a y ";
    }
    input += "<!-- <% <x";
    const std::string tokens = Tokens(input);
    EXPECT_EQ(tokens.substr(0, 22), "X:<a x='|X:<a y |X:<a ");
    std::size_t pieces = 0;
    for (const char c : tokens) {
        pieces += c == '|' ? 1 : 0;
    }
    // There is one separator fewer than pieces. The opening gives 1 piece, the loop 2000, and the
    // tail 3: "<!-- ", "<% " and "<x".
    EXPECT_EQ(pieces + 1, 1u + 2000u + 3u);
}

}  // namespace
