/*
 * Checks the exact markup HTMLGenerator writes. A Writer ties one generator to a fresh in-memory
 * buffer; a test calls the writing methods and compares the buffer, or a part of it, with literal
 * text. Tests that loop over cases build a new Writer per case, so output can't carry over from
 * one case to the next. Where several calls share a Writer, their order is the order of the
 * expected text, and state such as the alignment stack or preformatted mode carries from call to
 * call.
 */
#include "HTMLGenerator.h"

#include <gtest/gtest.h>

#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

using testing::Contents;

// The buffer must stay declared before html: members are initialised in declaration order, and
// html is constructed from buffer.
struct Writer {
    VrelFile::MemoryBuffer buffer{1024};
    HTMLGenerator html{buffer};
    std::string Out() { return Contents(buffer); }
};

TEST(HTMLGeneratorTest, TextRunsAreEscapedWithLineBreaksAndTags) {
    struct Case {
        std::u16string text;
        unsigned attributes;
        std::u16string link;
        std::string expected;
    };
    // CR LF counts as one break, but a lone CR or LF is a break of its own, so "\n\r" gives two.
    // U+2667 comes out as its decimal code, 9831, where é and € get named entities. Tags are
    // written even around empty text. They nest as bold, then italic or underline, with the link
    // innermost, and close in reverse. The link's "&" is escaped too, and "MAILTO:" is accepted
    // with its capitals kept.
    const Case cases[] = {
        {u"a<b & c>", 0, u"", "a&lt;b &amp; c&gt;"},
        {u"x\ty", 0, u"", "x&#09;y"},
        {u"a\r\nb", 0, u"", "a<br />\nb"},
        {u"a\rb\nc", 0, u"", "a<br />\nb<br />\nc"},
        {u"a\n\rb", 0, u"", "a<br />\n<br />\nb"},
        {u"caf\u00e9 \u20ac \u2667", 0, u"", "caf&eacute; &euro; &#9831;"},
        {u"\"q\"", 0, u"", "&quot;q&quot;"},
        {u"", ConverterString::kBold | ConverterString::kItalic, u"", "<b><i></i></b>"},
        {u"w", ConverterString::kBold | ConverterString::kUnderline, u"http://x.org/?a=1&b=2",
         "<b><span style=\"text-decoration:underline;\"><a href=\"http://x.org/?a=1&amp;b=2\">w"
         "</a></span></b>"},
        {u"mail", 0, u"MAILTO:me@example.org", "<a href=\"MAILTO:me@example.org\">mail</a>"},
        {u"f", 0, u"file:///tmp/x", "<a href=\"file:///tmp/x\">f</a>"},
        {u"s", 0, u"ftp://host/f", "<a href=\"ftp://host/f\">s</a>"},
    };
    for (const Case& c : cases) {
        Writer w;
        ConverterString run(c.text, c.attributes, ConverterString::kNotPlaced,
                            ConverterString::kNotPlaced, 0, 0);
        w.html.WriteText(run, c.link, u"");
        EXPECT_EQ(w.Out(), c.expected);
    }
}

// Regression: document link targets went into href unchecked, so a "javascript:" link reached
// the preview. Only http, https, ftp, mailto and file targets become links.
TEST(HTMLGeneratorTest, LinksOfOtherSchemesAreWrittenAsPlainText) {
    // The near misses matter here: a leading space or mixed case must not get a scheme through,
    // "httpx" must not pass for starting with "http", and a relative path has no scheme at all.
    // The text itself is still written, just without the tag.
    for (const char16_t* link : {u"javascript:alert(1)", u" JavaScript:alert(1)", u"vbscript:x",
                                 u"data:text/html,<script>", u"relative/page.html", u"httpx://a"}) {
        Writer w;
        ConverterString run(u"click");
        w.html.WriteText(run, link, u"");
        EXPECT_EQ(w.Out(), "click");
    }
}

TEST(HTMLGeneratorTest, PreformattedTextKeepsLineEndsAsCharacters) {
    Writer w;
    // The mode is held by the generator, not passed with the text. Between these two calls CR LF
    // goes out unchanged instead of as "<br />\n", while a tab still becomes "&#09;".
    w.html.StartPreformatted();
    ConverterString run(u"a\r\nb\tc");
    w.html.WriteText(run, u"", u"");
    w.html.EndPreformatted();
    EXPECT_EQ(w.Out(), "<pre>a\r\nb&#09;c</pre>");
}

TEST(HTMLGeneratorTest, PlacedTextStyles) {
    struct Case {
        float x;
        float y;
        bool fromTop;
        std::string style;
    };
    // A coordinate that is kNotPlaced drops its property, and with neither set the positioning
    // goes too. Fractions are cut off, not rounded (10.7 gives 10), and 7000 is held to 5000.
    const Case cases[] = {
        {ConverterString::kNotPlaced, ConverterString::kNotPlaced, false, "white-space:nowrap;"},
        {10.7f, ConverterString::kNotPlaced, false,
         "white-space:nowrap; POSITION:absolute; left:10px;"},
        {7000.0f, 20.0f, true, "white-space:nowrap; POSITION:absolute; left:5000px; top:20px;"},
        // Measured from the bottom of a 100-high page: 100 - 30 - 10.
        {0.0f, 30.0f, false, "white-space:nowrap; POSITION:absolute; left:0px; top:60px;"},
        // Above the page top: 0.
        {0.0f, 200.0f, false, "white-space:nowrap; POSITION:absolute; left:0px; top:0px;"},
    };
    for (const Case& c : cases) {
        Writer w;
        // The 10.0f is the size subtracted when y is measured from the page bottom; with fromTop
        // set, y is used as it is, so 20 stays 20.
        ConverterString run(u"t", 0, c.x, c.y, 10.0f, 5.0f);
        w.html.WritePlacedText(run, u"", c.fromTop, 100, 1.0f, 1.0f);
        EXPECT_EQ(w.Out(), "<span style=\"" + c.style + "\">t</span>");
    }
}

TEST(HTMLGeneratorTest, PageStartsWithAndWithoutHeader) {
    {
        Writer w;
        // With both sizes unset the inner div has no height or width. Two divs are opened and left
        // open.
        w.html.StartPage(3, kNotSet, kNotSet, u"", {}, false, false);
        EXPECT_EQ(w.Out(), "<div>\n<div style=\"POSITION:relative;\">");
    }
    {
        Writer w;
        // The first number after the page number is the height, held to 5000, and the second is
        // the width. An empty title leaves "Page 2" alone, without the " - " separator.
        w.html.StartPage(2, 9000, 300, u"", {"p"}, true, true);
        EXPECT_EQ(w.Out(),
                  "<div>\n<table class=\"documentPageHeader\"><tr><td>Page 2</td></tr></table>\n"
                  "<hr class=\"documentPageHeaderSeperator\" />\n<br />\n"
                  "<div class=\"p\" style=\"POSITION:relative; height:5000px; width:300px;\">");
    }
    {
        Writer w;
        // The first flag asks for the header and the second for the page number in it. With the
        // second off, the title stands alone, escaped.
        w.html.StartPage(2, kNotSet, kNotSet, u"H&", {}, true, false);
        EXPECT_NE(w.Out().find("<td>H&amp;</td>"), std::string::npos);
    }
    {
        Writer w;
        w.html.StartPage(4, kNotSet, kNotSet, u"H", {}, true, true);
        EXPECT_NE(w.Out().find("<td>Page 4 - H</td>"), std::string::npos);
    }
}

TEST(HTMLGeneratorTest, TableStartAttributes) {
    {
        Writer w;
        w.html.StartTable(kNotSet, kNotSet, kNotSet, {});
        EXPECT_EQ(w.Out(), "<table>");
    }
    {
        Writer w;
        // The table takes its alignment class from the top of this stack, so it has to be pushed
        // before StartTable. The class list runs in the order style id, caller's classes,
        // alignment: "tS4 x aC".
        w.html.AlignmentStack().push_back(ALIGN_CENTER);
        w.html.StartTable(4, 10, kNotSet, {"x"});
        EXPECT_EQ(w.Out(),
                  "<table width=\"100%\" class=\"tS4 x aC\" cellspacing=\"0\" "
                  "style=\"POSITION:absolute; left:10px;\">");
    }
    {
        Writer w;
        // Left alignment adds no class, so the tag is the same as with an empty stack.
        w.html.AlignmentStack().push_back(ALIGN_LEFT);
        w.html.StartTable(kNotSet, kNotSet, kNotSet, {});
        EXPECT_EQ(w.Out(), "<table>");
    }
}

TEST(HTMLGeneratorTest, HeadOfTheDocument) {
    Writer w;
    // The DTD address selects the public identifier in the DOCTYPE. The output ends inside an open
    // style element, so that rules can follow directly; closing it and the head is left to later
    // calls.
    w.html.WriteHead(u"A<B", "my sheet.css", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd");
    EXPECT_EQ(w.Out(),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
              "\t<head>\n"
              "\t\t<title>A&lt;B</title>\n"
              "\t\t<meta name=\"GENERATOR\" content=\"DudovOduvuzaruv 1.10 (Build 858)\" />\n"
              "\t\t<meta name=\"DESCRIPTION\" content=\"Generated HTML Document\" />\n"
              "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
              "\t\t<link rel=\"Stylesheet\" href=\"my sheet.css\" />\n"
              "\t\t<style type=\"text/css\">\n");
}

TEST(HTMLGeneratorTest, RuleLines) {
    Writer w;
    // Colours hold red in the lowest byte, so 0x0000FF is written as #ff0000 and 0x010203 below as
    // #030201.
    w.html.WriteFontRule(0, "arial", 10, 0x0000FF);
    w.html.WriteFontRule(1, "times", 12, kNotSet);
    w.html.WriteTableRule(0, 8000, 8000, 0x010203, kNotSet);
    // An unset width and a zero border leave nothing to say, yet the rule is still written with an
    // empty body.
    w.html.WriteTableRule(1, kNotSet, 0, 0, kNotSet);
    w.html.WriteRowRule(2, 30);
    // The ten values are width, background, then four pairs of border width and colour. Four equal
    // pairs collapse into a single "border" property.
    const unsigned uniform[10] = {8000, kNotSet, 2, 0xFF, 2, 0xFF, 2, 0xFF, 2, 0xFF};
    // Pairs that differ are written side by side. The second pair is dropped for its zero width
    // and the third for its unset colour, leaving left and bottom.
    const unsigned mixed[10] = {kNotSet, 0x00FF00, 2, 0xFF, 0, 0xFF, 3, kNotSet, 1, 0xFF0000};
    w.html.WriteCellRule(0, uniform);
    w.html.WriteCellRule(1, mixed);
    EXPECT_EQ(w.Out(),
              ".f0 { font-family:arial; font-size:10pt; color:#ff0000; }\n"
              ".f1 { font-family:times; font-size:12pt; }\n"
              ".tS0 { width:5000px; border:8000px solid #030201; }\n"
              ".tS1 { }\n"
              ".rS2 { height:30px; }\n"
              ".cS0 { width:5000px; border:2px solid #ff0000; }\n"
              ".cS1 { background-color:#00ff00; border-left:2px solid #ff0000; "
              "border-bottom:1px solid #0000ff; }\n");
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
