/*
 * Feeds RTF source to the parser and checks the plain text, the HTML and the information fields it
 * gives, from one-line cases up to whole documents compared with unrtf's output. Text and HTML are
 * asked for before Parse, and the helpers do so on a fresh parser, while some tests reuse one to
 * see that a new parse starts clean. A negative result means an error, but the text read so far
 * can still be fetched. Wide text is compared as UTF-8 so that failures print readably.
 */
#include "Zem/RTFParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Zem/EscapeString.h"

namespace Zem {
namespace {

// Returns the text even when the parse fails; a caller that cares about the result passes status.
std::u16string Text(const std::string& rtf, std::int32_t* status = nullptr) {
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    const std::int32_t result = parser.Parse(rtf);
    if (status != nullptr) {
        *status = result;
    }
    return parser.GetWideText();
}

std::string Html(const std::string& rtf) {
    TRTFParserMachine parser;
    parser.SetProduceHTML(true);
    parser.Parse(rtf);
    return parser.GetHTML();
}

std::string Utf8(const std::u16string& s) {
    return Zem::WideToUtf8(s);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
struct TextCase {
    const char* name;
    std::string rtf;
    std::u16string text;
};

class RTFText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RTFText, GivesThePlainText) {
    std::int32_t status = 0;
    EXPECT_EQ(Utf8(Text(GetParam().rtf, &status)), Utf8(GetParam().text));
    EXPECT_GE(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RTFText,
    ::testing::Values(
        TextCase{"Paragraphs", "{\\rtf1\\ansi Hello\\par World}", u"Hello\r\nWorld"},
        TextCase{"HexEscape1252", "{\\rtf1\\ansi caf\\'e9 \\'80}", u"caf\u00e9 \u20ac"},
        TextCase{"AnsiCodePage1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", u"\u0410\u0431"},
        TextCase{"UnknownCodePageIs1252", "{\\rtf1\\ansi\\ansicpg437 \\'e9}", u"\u00e9"},
        // One byte at a time: a double-byte code gives two characters without the rewrite.
        TextCase{"Cp949BytesOneByOne", "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1}", u"\u00b0\u00a1"},
        TextCase{"UnicodeSkipsReplacement", "{\\rtf1 a\\u8364 ?b}", u"a\u20acb"},
        TextCase{"UnicodeSkipsEscapeAsOne", "{\\rtf1 a\\u8364\\'80b}", u"a\u20acb"},
        TextCase{"UnicodeSkipCountTwo", "{\\rtf1\\uc2 a\\u8364 ??b}", u"a\u20acb"},
        TextCase{"UnicodeSkipCountZero", "{\\rtf1\\uc0 a\\u8364 b}", u"a\u20acb"},
        TextCase{"NegativeUnicode", "{\\rtf1 \\u-3913 ?}", u"\uf0b7"},
        TextCase{"SkipCountRestoredAfterGroup", "{\\rtf1 {\\uc2 \\u8364 ??}\\u8364 ?x}",
                 u"\u20ac\u20acx"},
        TextCase{"SurrogatePair", "{\\rtf1 \\u-10179 ?\\u-8704 ?}", u"\U0001F600"},
        TextCase{"FontTableSkipped", "{\\rtf1{\\fonttbl{\\f0 Arial;}}Body}", u"Body"},
        TextCase{"StylesheetSkipped", "{\\rtf1{\\stylesheet{\\s0 Normal;}}Body}", u"Body"},
        TextCase{"UnknownDestinationSkipped", "{\\rtf1{\\*\\generator Writer;}Body}", u"Body"},
        TextCase{"ColorTableGivesNothing", "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}Body}",
                 u"Body"},
        TextCase{"Symbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", u"a{b}c\\d e"},
        TextCase{"Tab", "{\\rtf1 a\\tab b}", u"a\tb"},
        TextCase{"FieldResult", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}}}",
                 u"Link"},
        TextCase{"BinarySkipped", "{\\rtf1 a\\bin3 }}}b}", u"ab"},
        TextCase{"BinaryInSkippedGroup", "{\\rtf1{\\*\\blob \\bin2 }}}b}", u"b"},
        TextCase{"TitleNotInText", "{\\rtf1{\\info{\\title My title}}Body}", u"Body"},
        TextCase{"Caps", "{\\rtf1 a{\\caps b\\'e9c}d}", u"aB\u00c9Cd"},
        TextCase{"HtmlTagNotInText",
                 "{\\rtf1\\fromhtml1 {\\*\\htmltag64 <p>}Hi{\\*\\htmltag72 </p>}}", u"Hi"},
        TextCase{"HtmlRtfReachesText", "{\\rtf1 a\\htmlrtf b\\htmlrtf0 c}", u"abc"},
        TextCase{"LineBreaksAroundRunsDropped", "{\\rtf1 \r\nab\r\n}", u"ab"},
        TextCase{"HeaderFirstFooterLast", "{\\rtf1{\\header Top}{\\footer Bottom}Body}",
                 u"Header: Top\r\nBody\r\nFooter: Bottom"},
        TextCase{"Annotation", "{\\rtf1 a{\\*\\annotation note}b}", u"a[Annotation: note]b"},
        TextCase{"EmptyText", "", u""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(RTFParser, RunsOfTheStateMachineReadTheSameText) {
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    EXPECT_GE(parser.Run("{\\rtf1 a\\par b}"), 0);
    // The parser is used again below, and its second text is "c" alone, so a run replaces the
    // earlier text instead of adding to it.
    EXPECT_EQ(Utf8(parser.GetWideText()), "a\r\nb");
    const std::string buffer = "{\\rtf1 c}";
    EXPECT_GE(parser.RunBuffer(buffer.data(), static_cast<std::int32_t>(buffer.size())), 0);
    EXPECT_EQ(Utf8(parser.GetWideText()), "c");
}

TEST(RTFParser, HtmlOfParagraphs) {
    // A paragraph end becomes a <br> and a line break. All characters are ASCII, so no character
    // set is declared.
    EXPECT_EQ(Html("{\\rtf1\\ansi Hello\\par World}"),
              "<html><body>Hello<br>\r\nWorld</body></html>");
}

TEST(RTFParser, HtmlUnicodeIsUtf8AndDeclared) {
    // The euro sign, U+20AC, is written as the bytes E2 82 AC, and its presence brings in the head
    // with the charset. The expected literal is split before "b" because the hex escape would
    // otherwise take that letter in.
    EXPECT_EQ(Html("{\\rtf1 a\\u8364 ?b}"),
              "<html><head><meta content=\"text/html; charset=utf-8\"></head><body>a\xE2\x82\xAC"
              "b</body></html>");
}

TEST(RTFParser, HtmlTagsReachHtmlOnlyAndHtmlRtfOnlyText) {
    // With \fromhtml the tags come from the document itself, so the parser adds no html or body
    // tags of its own.
    EXPECT_EQ(Html("{\\rtf1\\fromhtml1 {\\*\\htmltag64 <p>}Hi{\\*\\htmltag72 </p>}}"), "<p>Hi</p>");
    // The reverse of the plain-text case, where the same source gives "abc": what \htmlrtf
    // encloses is left out of the HTML.
    EXPECT_EQ(Html("{\\rtf1 a\\htmlrtf b\\htmlrtf0 c}"), "<html><body>ac</body></html>");
}

// Text of a plain RTF document was written into the HTML as markup.
TEST(RTFParser, HtmlEscapesPlainText) {
    EXPECT_EQ(Html("{\\rtf1 a<script>&b}"), "<html><body>a&lt;script&gt;&amp;b</body></html>");
}

TEST(RTFParser, HtmlWithoutBodyTextKeepsOnlyFootersAndClosingTags) {
    // No body text comes, so neither the opening tags nor the header text appears, while the
    // footer and the closing tags are still written.
    EXPECT_EQ(Html("{\\rtf1{\\header Top}{\\footer Bottom}}"), "\r\nFooter: Bottom</body></html>");
}

TEST(RTFParser, InformationFields) {
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    parser.Parse(
        "{\\rtf1{\\info{\\title My title}{\\subject Sub}{\\author Ann}{\\manager Bo}"
        "{\\company Co}{\\operator Op}{\\category Cat}{\\keywords k1 k2}{\\doccomm Note}}"
        "{\\*\\company Ignored? no}Body}");
    const TRTFDocumentInfo& info = parser.DocumentInfo();
    EXPECT_EQ(Utf8(info.Title), "My title");
    EXPECT_EQ(Utf8(info.Subject), "Sub");
    EXPECT_EQ(Utf8(info.Author), "Ann");
    EXPECT_EQ(Utf8(info.Manager), "Bo");
    EXPECT_EQ(Utf8(info.Operator), "Op");
    EXPECT_EQ(Utf8(info.Category), "Cat");
    EXPECT_EQ(Utf8(info.Keywords), "k1 k2");
    EXPECT_EQ(Utf8(info.Comments), "Note");
    // The later group, outside the information group, replaces "Co": the last value read wins.
    EXPECT_EQ(Utf8(info.Company), "Ignored? no");
    // None of the field contents leaks into the body text.
    EXPECT_EQ(Utf8(parser.GetWideText()), "Body");
}

TEST(RTFParser, EscapedTitleCharacters) {
    TRTFParserMachine parser;
    // The title holds an escape and a nested formatting group; the text of both belongs to it.
    parser.Parse("{\\rtf1{\\info{\\title Caf\\'e9 {\\b bold}}}x}");
    EXPECT_EQ(Utf8(parser.DocumentInfo().Title), "Caf\xC3\xA9 bold");
}

// A remembered group was read again in code page 1252 whatever the document declared.
TEST(RTFParser, InformationFieldsUseTheDocumentsCodePage) {
    TRTFParserMachine parser;
    // In code page 1251 the bytes CF, F0 and E8 are three Cyrillic letters.
    parser.Parse("{\\rtf1\\ansi\\ansicpg1251{\\info{\\title \\'cf\\'f0\\'e8}}x}");
    EXPECT_EQ(Utf8(parser.DocumentInfo().Title), "\u041f\u0440\u0438");
    // The same parser reads a document that declares no code page. CF now gives U+00CF as in 1252,
    // so the earlier declaration must not carry over.
    parser.Parse("{\\rtf1{\\info{\\title \\'cf}}x}");
    EXPECT_EQ(Utf8(parser.DocumentInfo().Title), "\u00cf");
}

// Every remembered group is read by one reused nested machine.
TEST(RTFParser, ManyRememberedGroupsAreReadInLinearWork) {
    std::string rtf = "{\\rtf1 ";
    // Each group replaces the title, so only the last one shows in the result. The number is large
    // so that rereading the text for each group would be felt in the run time.
    for (int i = 0; i < 20000; ++i) {
        rtf += "{\\title t\\'e9}";
    }
    rtf += "}";
    TRTFParserMachine parser;
    EXPECT_GE(parser.Parse(rtf), 0);
    EXPECT_EQ(Utf8(parser.DocumentInfo().Title), "t\u00e9");
}

TEST(RTFParser, EndingInsideASkippedGroupIsAnErrorWithTheTextSoFar) {
    std::int32_t status = 0;
    // The source ends inside the skipped font table: nothing of the table reaches the text, but
    // the body before it does.
    const std::u16string text = Text("{\\rtf1 Hello\\par{\\fonttbl{\\f0 Ari", &status);
    EXPECT_LT(status, 0);
    EXPECT_EQ(Utf8(text), "Hello\r\n");
}

TEST(RTFParser, DeepNestingStopsWithAnError) {
    std::string rtf = "{\\rtf1 a";
    // Far more open groups than the parser accepts. It must stop with the error state instead of
    // exhausting memory or stack, so the "b" behind them is never read.
    rtf += std::string(200000, '{');
    rtf += "b";
    std::int32_t status = 0;
    const std::u16string text = Text(rtf, &status);
    EXPECT_EQ(status, Zem::kStateMachineErrorState);
    EXPECT_EQ(Utf8(text), "a");
}

TEST(RTFParser, DeeplyNestedRememberedGroupsAreBounded) {
    // Each level would be parsed again by the level above it.
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 400; ++i) {
        rtf += "{\\title x";
    }
    // Closes all 400 title groups and the document, so the source is well formed. Reaching the
    // nesting limit for remembered groups is therefore no error, unlike the plain braces above.
    rtf += std::string(400, '}') + "}";
    TRTFParserMachine parser;
    EXPECT_GE(parser.Parse(rtf), 0);
}

TEST(RTFParser, HugeCountsStayInsideTheText) {
    // Counts beyond the integer range, a negative count, and sources cut off inside an escape or a
    // group. A count taken at face value would move the reader outside the string.
    for (const std::string& rtf :
         {std::string("{\\rtf1 a\\bin99999999999999999999 xyz}"), std::string("{\\rtf1 \\bin-5 x}"),
          std::string("{\\rtf1 \\uc99999999999 \\u8364 abc}"),
          std::string("{\\rtf1 \\u99999999999999999999"), std::string("{\\rtf1 \\'"),
          std::string("{\\rtf1 \\'4"), std::string("{\\rtf1 {\\*\\"), std::string("\\"),
          std::string("}}}}a{"), std::string("{\\rtf1{\\*\\x \\bin999999999 }")}) {
        TRTFParserMachine parser;
        parser.SetProduceText(true);
        // Both outputs are on, so the damaged input passes through the text and the HTML writer.
        parser.SetProduceHTML(true);
        parser.Parse(rtf);
        EXPECT_LE(parser.GetWideText().size(), rtf.size()) << rtf;
    }
}

// Every prefix and a set of one-byte damages of a real document: never a crash, and the text
// never grows past what the input can give.
TEST(RTFParser, DamagedDocumentsAreReadSafely) {
    std::ifstream in(std::string(VREL_RTF_TESTDATA) + "/libreoffice-letter.rtf", std::ios::binary);
    // Without this check a missing document would leave the loops with nothing to damage, and the
    // test would pass.
    ASSERT_TRUE(in);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string rtf = buffer.str();
    // Cuts at every seventh byte, starting with the empty text.
    for (std::size_t cut = 0; cut <= rtf.size(); cut += 7) {
        TRTFParserMachine parser;
        parser.SetProduceText(true);
        parser.SetProduceHTML(true);
        parser.Parse(rtf.substr(0, cut));
        // The text can hold words that the source lacks, such as "Header: ", so the limit is the
        // cut plus a margin of 64.
        ASSERT_LE(parser.GetWideText().size(), cut + 64) << cut;
    }
    const char damages[] = {'{', '}', '\\', '\'', ' ', '\0', '\xff', '9'};
    for (std::size_t at = 0; at < rtf.size(); at += 13) {
        std::string damaged = rtf;
        // The offsets go up by 13, which shares no factor with the 8 damages, so all of them take
        // turns: 0, 5, 2, 7, 4, 1, 6, 3.
        damaged[at] = damages[at % sizeof damages];
        TRTFParserMachine parser;
        parser.SetProduceText(true);
        parser.SetProduceHTML(true);
        // The result is not checked, as damage may or may not be an error; the parse only has to
        // return.
        parser.Parse(damaged);
    }
}

// Binary mode keeps the bytes and line ends as they are in the file. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& name) {
    std::ifstream in(std::string(VREL_RTF_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Words of unrtf's text, without its "###" comments and the header it prints.
std::vector<std::string> UnrtfWords(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string body;
    bool inBody = false;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests for a prefix. The first dashed line ends the header, and
        // later dashed lines are dropped as well.
        if (line.rfind("-----------------", 0) == 0) {
            inBody = true;
            continue;
        }
        if (inBody && line.rfind("###", 0) != 0) {
            // getline removes the line break; putting it back keeps the last word of one line
            // apart from the first of the next.
            body += line + "\n";
        }
    }
    std::vector<std::string> words;
    std::istringstream split(body);
    for (std::string w; split >> w;) {
        words.push_back(w);
    }
    return words;
}

// unrtf prints "?" (or a wrong byte) for characters outside its output character set: every
// byte of 128 and more is compared as "?".
std::vector<std::string> Comparable(std::vector<std::string> words) {
    for (auto& w : words) {
        for (auto& c : w) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and never pass the comparison. Both sides go through this function, so it shows how
            // many such bytes a word has but not which ones.
            if (static_cast<unsigned char>(c) >= 0x80) {
                c = '?';
            }
        }
    }
    return words;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream split(text);
    for (std::string w; split >> w;) {
        // List bullets: unrtf leaves out the list text groups, this reader keeps them.
        if (w != "\x95") {
            words.push_back(w);
        }
    }
    return words;
}

class RTFFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(RTFFixture, TextAgreesWithUnrtf) {
    const std::string name = GetParam();
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    EXPECT_GE(parser.Parse(ReadFile(name + ".rtf")), 0);
    // Comparing words makes spacing and line breaks irrelevant. This uses the narrow GetText,
    // where a character outside ASCII has to be one byte to match a single "?" of unrtf.
    EXPECT_EQ(Comparable(Words(parser.GetText())),
              Comparable(UnrtfWords(ReadFile(name + ".unrtf.txt"))));
}

// unrtf prints the same title and author from the information group.
TEST(RTFParser, InformationOfALibreOfficeDocument) {
    TRTFParserMachine parser;
    parser.Parse(ReadFile("libreoffice-letter.rtf"));
    EXPECT_EQ(Utf8(parser.DocumentInfo().Title), "Quarterly letter");
    EXPECT_EQ(Utf8(parser.DocumentInfo().Author), "Ana Lindqvist");
}

TEST(RTFParser, HtmlOfALibreOfficeDocument) {
    TRTFParserMachine parser;
    parser.SetProduceHTML(true);
    ASSERT_GE(parser.Parse(ReadFile("libreoffice-letter.rtf")), 0);
    const std::string html = parser.GetHTML();
    // Tests that the HTML begins with this text; the charset is declared because the letter holds
    // characters outside ASCII.
    EXPECT_EQ(html.rfind("<html><head><meta content=\"text/html; charset=utf-8\"></head><body>", 0),
              0u);
    EXPECT_NE(html.find("Dear reader,<br>"), std::string::npos);
    EXPECT_NE(html.find("\xCE\xB1\xCE\xB2\xCE\xB3"), std::string::npos);  // Greek, as UTF-8
    // Braces escaped in the source must come out as plain braces, not as group marks.
    EXPECT_NE(html.find("{braces}"), std::string::npos);
}

// unrtf's text loses what its output character set lacks; these lines are the documents' own.
TEST(RTFParser, WritersUnicodeTextIsKeptWhole) {
    // Each line includes its closing line break, so the end of the paragraph is checked along with
    // the characters.
    struct Case {
        const char* file;
        const char* line;
    };
    for (const Case& c :
         {Case{"libreoffice-letter.rtf",
               "The caf\u00e9 on M\u00fcllerstra\u00dfe charges 4 \u20ac for a cr\u00e8me "
               "br\u00fbl\u00e9e.\r\n"},
          Case{"libreoffice-letter.rtf",
               "Greek: \u03b1\u03b2\u03b3 \u03b4\u03ad\u03bb\u03c4\u03b1. Russian: "
               "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440.\r\n"},
          Case{"pandoc-notes.rtf",
               "Accents: na\u00efve fa\u00e7ade, \u00c6r\u00f8; the euro sign \u20ac; Korean "
               "\ud55c\uad6d\uc5b4.\r\n"}}) {
        TRTFParserMachine parser;
        parser.SetProduceText(true);
        parser.Parse(ReadFile(c.file));
        EXPECT_NE(Utf8(parser.GetWideText()).find(c.line), std::string::npos) << c.file;
    }
}

// A further document needs both of its files in the test data folder and its base name here.
INSTANTIATE_TEST_SUITE_P(Writers, RTFFixture,
                         ::testing::Values("libreoffice-letter", "pandoc-notes"));

}  // namespace
}  // namespace Zem
