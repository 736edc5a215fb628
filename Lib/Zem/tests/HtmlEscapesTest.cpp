#include "Zem/HtmlEscapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace Zem {
namespace {

// A decoder with a small table: two names for one code, a name given twice.
class TestEntities : public TBaseHTMLConvertion {
public:
    void FillBindings(THTMLBindingsList& list, std::int32_t& maxNameLength) override {
        list.Add({"amp", '&'});
        list.Add({"nbsp", ' '});
        list.Add({"agrave", 192});
        list.Add({"agrave", 224});
        list.Add({"eacute", 233});
        maxNameLength = 6;
        ++fills;
    }
    int fills = 0;
};

TEST(HtmlEscapesTest, EightBitStripperReplacesTagsByOneBlank) {
    struct Row {
        std::string html;
        std::string text;
    };
    const Row rows[] = {
        {"a<b>c", "a c"},
        {"a<b><i>c", "a c"},  // two tags in a row still give one blank
        {"a<script>x<y>z</script>c", "a c"},
        {"a<STYLE type=x>p{}</Style >c", "a c"},
        {"a<script>only opening", "a only opening"},
        {"a<b", "ab"},  // a "<" without ">" is dropped alone
        {"<p>", " "},
        {"x<>y", "x y"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>(row.html), row.text) << row.html;
    }
}

// A tag that separates words as a browser shows them leaves a blank; an inline tag none.
TEST(HtmlEscapesTest, WideStripperBreaksWordsAtBlockTagsOnly) {
    struct Row {
        std::u16string html;
        std::u16string text;
    };
    const Row rows[] = {
        {u"a<b>c", u"ac"},
        {u"w<SPAN class=x>or</span>d", u"word"},
        {u"a<script>x</script>c\u00e9", u"a c\u00e9"},
        {u"a<b", u"a<b"},  // kept
        {u"\u4e2d<i>\u6587</i>", u"\u4e2d\u6587"},
        {u"<title>Ledger</title><body>Quarterly", u" Ledger  Quarterly"},
        {u"one<br>two<br/>three<BR />four", u"one two three four"},
        {u"cell</td><td>next", u"cell  next"},
        {u"para</p>next<!-- note -->last", u"para next last"},
        {u"long<blockquote>name", u"long name"},
        // A following tag counts only when its ">" comes before another "<".
        {u"a<script>x</sc<b>ript>y</script>z", u"a z"},
        {u"", u""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EscapeWideText<TEscapeWideStringHTMLToText>(row.html), row.text);
    }
}

// Text between tags goes through as whole runs: units whose bytes hold the code of "<" without
// being one (U+3C00, U+013C), runs at the start and the end, a long run, and a wide buffer
// with an odd last byte, which stays as it is.
TEST(HtmlEscapesTest, TextRunsBetweenTagsAreKeptWhole) {
    const std::u16string longRun(70000, u'x');
    struct Row {
        std::u16string html;
        std::u16string text;
    };
    const Row rows[] = {
        {u"㰀ļ<p>㰼", u"㰀ļ 㰼"},
        {u"lead<br>", u"lead "},
        {u"<br>trail", u" trail"},
        {longRun + u"<p>" + longRun, longRun + u" " + longRun},
        {u"no tags at all", u"no tags at all"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EscapeWideText<TEscapeWideStringHTMLToText>(row.html), row.text);
    }
    std::string bytes = WideToUnitBytes(u"ab<p>cd");
    bytes.push_back('z');
    TEscapeWideStringHTMLToText wide;
    wide.ProcessBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(wide.GetResult(), WideToUnitBytes(u"ab cd") + "z");

    const std::string narrowRun(70000, 'y');
    EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>(narrowRun + "<b>" + narrowRun + "<i"),
              narrowRun + " " + narrowRun + "i");
    EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>("<b>x"), " x");
}

// Every inline name joins the words beside it, opening, closing or empty; a name that only
// begins or ends like one, or holds more, separates them.
TEST(HtmlEscapesTest, InlineTagNamesAreMatchedWhole) {
    const char* const inlineNames[] = {
        "a",     "abbr", "acronym", "b",      "bdi", "bdo", "big",  "cite", "code", "data", "del",
        "dfn",   "em",   "font",    "i",      "ins", "kbd", "mark", "nobr", "q",    "s",    "samp",
        "small", "span", "strike",  "strong", "sub", "sup", "time", "tt",   "u",    "var",  "wbr"};
    for (const char* name : inlineNames) {
        const std::u16string wide(name, name + std::strlen(name));
        for (const std::u16string& tag : {u"<" + wide + u">", u"</" + wide + u">",
                                          u"<" + wide + u"/>", u"<" + wide + u" class=x>"}) {
            EXPECT_EQ(EscapeWideText<TEscapeWideStringHTMLToText>(u"x" + tag + u"y"), u"xy")
                << name;
        }
    }
    const std::u16string separating[] = {
        u"<abbrx>", u"<acronyms>", u"<ab>",  u"<stron>",      u"<strongest>", u"<spa>", u"<bb>",
        u"<aé>",    u"<p>",        u"<div>", u"<blockquote>", u"</>",         u"<//>",  u"<table>"};
    for (const std::u16string& tag : separating) {
        EXPECT_EQ(EscapeWideText<TEscapeWideStringHTMLToText>(u"x" + tag + u"y"), u"x y")
            << std::string(tag.begin(), tag.end());
    }
}

// The in-place stripper gives what the escaper gives: hand-picked pages, and pages mixed from
// fragments (unclosed tags and blocks, a "<" inside a tag, long runs) by a fixed seed.
TEST(HtmlEscapesTest, InPlaceStrippingMatchesTheEscaper) {
    std::vector<std::u16string> pages = {
        u"",
        u"<",
        u"plain text",
        u"<p>a</p><b>b</b>c<br/>d",
        u"a<script>x</sc<b>ript>y</script>z",
        u"a<style>p{}</style>b<script>never closed",
        u"x<<<p>y<<",
        u"\u65e5<span>\u00e9</span><td>&amp;</td>",
        std::u16string(70000, u'x') + u"<p>" + std::u16string(70000, u'y'),
        std::u16string(5000, u'<') + u">",
    };
    const std::u16string fragments[] = {
        u"<p>",     u"</p>",         u"<b>",   u"</b>", u"text ", u"<script>",   u"</script>",
        u"<style>", u"</style>",     u"<",     u">",    u"&amp;", u"<!-- c -->", u"<a href=\"x\">",
        u"</a>",    u"\u00e9\u65e5", u"<br/>", u"<td>", u"</sc",  u"ript>"};
    std::uint32_t state = 12345;
    for (int page = 0; page < 300; ++page) {
        std::u16string html;
        const int parts = 1 + page % 40;
        for (int i = 0; i < parts; ++i) {
            state = state * 1103515245u + 12345u;
            html += fragments[(state >> 16) % std::size(fragments)];
        }
        pages.push_back(html);
    }
    for (const std::u16string& html : pages) {
        std::u16string inPlace = html;
        StripHtmlTags(inPlace);
        EXPECT_EQ(inPlace, EscapeWideText<TEscapeWideStringHTMLToText>(html))
            << std::string(html.begin(), html.end());
    }
}

TEST(HtmlEscapesTest, PageTextHasWordBreaksAndDecodedReferences) {
    struct Row {
        std::u16string html;
        std::u16string text;
    };
    const Row rows[] = {
        {u"<title>Caf&eacute;</title><p>&#x41;&#66;c &amp; d</p>", u" Caf\u00e9  ABc & d "},
        {u"&lt;b&gt; stays text", u"<b> stays text"},  // decoded after the tags went
        {u"&nosuchname; &", u"&nosuchname; &"},
        {u"\u65e5&eacute;", u"\u65e5\u00e9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HtmlToText(row.html), row.text);
    }
}

TEST(HtmlEscapesTest, EscaperInstanceForgetsThePreviousBuffer) {
    // A reused instance must not take the positions it remembered from the last run.
    TEscapeStringHTMLToText escaper;
    std::string first = "aaaa<script>bbbb";
    EXPECT_EQ(escaper.Escape(first), "aaaa bbbb");
    first = "aaaa<script>b</script>";
    EXPECT_EQ(escaper.Escape(first), "aaaa ");
}

TEST(HtmlEscapesTest, UnclosedTagsAndReferencesStayLinear) {
    // Hostile pages: many "<" or "&" before the one ">" or ";" at the end, many unclosed script
    // tags. Each result is checked; the input is large enough that quadratic work would show as
    // a test run of minutes, never as a failure of this test alone.
    const std::string lts(200000, '<');
    EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>(lts + ">"), " ");
    std::string scripts;
    for (int i = 0; i < 20000; ++i) {
        scripts += "<script>";
    }
    // Each unclosed opening tag goes alone; only the last, which no "<" follows, leaves a blank.
    EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>(scripts), " ");
    EXPECT_EQ(TEscapeString::Convert<TEscapeStringHTMLToText>(scripts + "x" + scripts + "y"),
              " x y");
    const std::string amps = std::string(200000, '&') + ";";
    EXPECT_EQ(TEscapeString::Convert<TestEntities>(amps), amps);
    const std::u16string wide(100000, u'<');
    EXPECT_EQ(EscapeWideText<TEscapeWideStringHTMLToText>(wide), wide);
}

TEST(HtmlEscapesTest, ReferencesDecodeThroughTheTableAndNumbers) {
    struct Row {
        std::string html;
        std::string text;
    };
    const Row rows[] = {
        {"a &amp; b", "a & b"},
        {"&AMP;", "&"},
        {"&Agrave;&agrave;", "\xC0\xC0"},  // the first entry of a name wins
        {"&nbsp;", " "},
        {"&#65;&#066;", "AB"},
        {"&#300;", "?"},
        {"&#x41;&#X6a;", "Aj"},  // hexadecimal references
        {"&#xZZ;", "&#xZZ;"},    // invalid references stay as written
        {"&#;", "&#;"},
        {"&#12a;", "&#12a;"},
        {"&unknown;", "&unknown;"},
        {"AT&T", "AT&T"},
        {"&amp", "&amp"},
        {"&#99999999999999999999;", "?"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TEscapeString::Convert<TestEntities>(row.html), row.text) << row.html;
    }
    TestEntities entities;
    entities.Escape("&amp;");
    entities.Escape("&amp;");
    EXPECT_EQ(entities.fills, 1);
}

TEST(HtmlEscapesTest, PercentDecoding) {
    struct Row {
        std::string url;
        std::string text;
    };
    const Row rows[] = {
        {"%41", "A"},   {"%4a%4A", "JJ"}, {"%4g", "%4g"},  // not hexadecimal: kept
        {"%zz", "%zz"}, {"%4", "%4"},     {"%", "%"},     {"a%20b%", "a b%"}, {"%%41", "%A"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TEscapeString::Convert<TEscapeStringURLToIso>(row.url), row.text) << row.url;
    }
}

TEST(HtmlEscapesTest, DomainExtraction) {
    struct Row {
        std::string url;
        std::string domain;  // empty: EInvalidAddress
    };
    const Row rows[] = {
        {"http://www.example.com/a/b.html", "www.example.com"},
        {"HTTPS://Example.COM:8080/x", "Example.COM"},
        {"http://host?q=1", "host"},
        {"http:\\\\host\\path", "host"},
        {"nntp://news.example.org/group", "news.example.org"},
        {"mailto:someone@mail.example.net", "mail.example.net"},
        {"ftp://user:secret@ftp.example.com/pub", "ftp.example.com"},
        {"ftp://ftp.example.com:21", "ftp.example.com"},
        {"ftp://ftp.example.com", "ftp.example.com"},
        {"about:blank", ""},
        {"file:///home/u/a.html", ""},
        {"http://bad host/", ""},
        {"http:/", ""},
        {"gopher://x", ""},
    };
    for (const Row& row : rows) {
        TDomainExtractor extractor;
        if (row.domain.empty()) {
            EXPECT_THROW(extractor.Extract(row.url), EInvalidAddress) << row.url;
        } else {
            EXPECT_EQ(extractor.Extract(row.url), row.domain) << row.url;
        }
    }
    try {
        TDomainExtractor().Extract("about:blank");
    } catch (const EInvalidAddress& e) {
        EXPECT_STREQ(e.what(), "Invalid address");
    }
}

}  // namespace
}  // namespace Zem

TEST(HtmlEscapesTest, MarkupEscapeRules) {
    struct Case {
        const char* text;
        unsigned rules;
        const char* escaped;
    };
    const Case cases[] = {
        {"<a href=\"x\">'&'</a>", Zem::kEscapeMarkupOnly,
         "&lt;a href=&quot;x&quot;&gt;'&amp;'&lt;/a&gt;"},
        {"<a href=\"x\">'&'</a>", Zem::kEscapeApostrophe,
         "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
        {"a\tb\r\nc", Zem::kEscapeMarkupOnly, "a\tb\r\nc"},
        {"a\tb\r\nc", Zem::kEscapeLineEnds, "a&#9;b&#13;&#10;c"},
        {"one\r\ntwo\rthree\nfour", Zem::kLineEndsAsBreaks, "one<br>two<br>threefour"},
        // Bytes of UTF-8 and 8-bit text pass as they are; an entity already there is escaped.
        {"d\xc3\xa9j\xe0 &amp;", Zem::kEscapeMarkupOnly, "d\xc3\xa9j\xe0 &amp;amp;"},
        {"", Zem::kEscapeApostrophe | Zem::kEscapeLineEnds, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zem::EscapeMarkup(c.text, c.rules), c.escaped) << c.text << " rules " << c.rules;
    }
}
