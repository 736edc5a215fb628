/*
 * Checks the conversion of byte streams of a given content type into wide text, HTML and document
 * properties. One fixture goes through the shared conversion tools with the built libraries; the
 * other makes its own tools for each test and runs its RTF cases both with the libraries and
 * without them. Both fill an in-memory source, lend it and the outputs as IStream interfaces and
 * look at the bytes that come back. Expected text comes from reference files, from literals or
 * from a direct call of the parser that the conversion must agree with.
 */
#include "readers/extractors/ConversionTools.h"

#include <gtest/gtest.h>

#include "ExtractorsTestSupport.h"
#include "Zem/HtmlEscapes.h"
#include "Zem/RTFParser.h"
#include "converters/DocFilters.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/extractors/StreamHelpers.h"

namespace {

using ExtractorsTest::Bytes;
using ExtractorsTest::Fill;
using ExtractorsTest::Fixture;
using ExtractorsTest::ReadFile;
using ExtractorsTest::Utf8OfWideBytes;
using ExtractorsTest::WideBytes;
using Readers::TStreamInterface;

// The streams are members and outlive each Convert call, because TStreamInterface only borrows the
// stream it wraps.
class ConversionToolsTest : public ::testing::Test {
protected:
    void SetUp() override { ExtractorsTest::UseBuiltLibraries(); }

    // Converts the bytes; the result code, the text and HTML outputs.
    platform::HRESULT Convert(const std::u16string& type, const std::string& bytes,
                              std::string* text, std::string* html,
                              Zem::TZemStringValueMap* properties = nullptr, bool* stop = nullptr) {
        Fill(m_source, bytes);
        // A test may call Convert several times, so both outputs are emptied first; otherwise a
        // shorter result could keep the tail of a longer one.
        m_text.Clear();
        m_html.Clear();
        TStreamInterface source(m_source);
        TStreamInterface textOut(m_text);
        TStreamInterface htmlOut(m_html);
        // A null string means that the output is not wanted: the tools then get a null stream, not
        // an empty one.
        const platform::HRESULT result = Readers::GetConversionTools().Convert(
            type, source.Get(), text != nullptr ? textOut.Get() : nullptr,
            html != nullptr ? htmlOut.Get() : nullptr, properties, stop);
        if (text != nullptr) {
            *text = Bytes(m_text);
        }
        if (html != nullptr) {
            *html = Bytes(m_html);
        }
        return result;
    }

    vcl::TMemoryStream m_source;
    vcl::TMemoryStream m_text;
    vcl::TMemoryStream m_html;
};

// A failed load must not be remembered as final. The same tools object fails for three content
// types while its folder does not exist, then succeeds as soon as the folder is changed. The
// source and output streams serve all four calls without being refilled or cleared, so the exact
// text at the end also shows that the failed calls left nothing harmful in them.
TEST(ConversionToolsMissingLibraryTest, EveryConversionFailsAndIsTriedAgain) {
    Readers::TVrelConversionTools tools;
    tools.SetLibraryFolder(::testing::TempDir() + "no-such-folder");
    vcl::TMemoryStream source;
    Fill(source, "plain words");
    vcl::TMemoryStream text;
    TStreamInterface in(source);
    TStreamInterface out(text);
    for (const char16_t* type : {u"text/text", u"text/html", u"application/msword"}) {
        EXPECT_EQ(tools.Convert(type, in.Get(), out.Get(), nullptr, nullptr, nullptr),
                  platform::E_FAIL);
    }
    EXPECT_FALSE(tools.Loaded());
    // The libraries appear: the next conversion loads them.
    tools.SetLibraryFolder(VREL_LIBRARY_FOLDER);
    EXPECT_EQ(tools.Convert(u"text/text", in.Get(), out.Get(), nullptr, nullptr, nullptr),
              platform::S_OK);
    EXPECT_TRUE(tools.Loaded());
    EXPECT_EQ(Utf8OfWideBytes(Bytes(text)), "plain words");
}

// One source file, the UTF-8 file that holds the same text, and the code page in force during the
// conversion.
struct CharsetCase {
    const char* file;
    const char* reference;
    std::uint32_t ansiCodePage;  // the user's code page, for what detection cannot tell
};

class CharsetTextTest : public ConversionToolsTest,
                        public ::testing::WithParamInterface<CharsetCase> {};

// Compares in UTF-8: the wide output is turned back into UTF-8 and must equal the reference file
// byte for byte.
TEST_P(CharsetTextTest, TextOfEveryCharsetComesOutAsWideText) {
    platform::SetAnsiCodePageOverride(GetParam().ansiCodePage);
    std::string text;
    ASSERT_EQ(Convert(u"text/text", ReadFile(Fixture(GetParam().file)), &text, nullptr),
              platform::S_OK);
    std::string expected = ReadFile(Fixture(GetParam().reference));
    std::string got = Utf8OfWideBytes(text);
    // In the wide output the mark is the code unit FEFF, which becomes the three bytes EF BB BF
    // here; the reference file has none.
    if (got.rfind("\xEF\xBB\xBF", 0) == 0) {
        got.erase(0, 3);  // the byte-order mark of a UTF-16 source stays
    }
    EXPECT_EQ(got, expected);
    // The override belongs to no fixture and would otherwise carry over into later tests.
    platform::SetAnsiCodePageOverride(std::nullopt);
}

// The code page differs from the file's charset on purpose in several cases. french.cp1252 under
// 1251 must still come out French, so detection wins over the user's code page there; the UTF-8
// files under 1252 would show two or more wrong characters for each accented or Cyrillic letter if
// the code page were used.
INSTANTIATE_TEST_SUITE_P(Charsets, CharsetTextTest,
                         ::testing::Values(CharsetCase{"french.cp1252", "french.utf8", 1252},
                                           CharsetCase{"french.utf8", "french.utf8", 1252},
                                           CharsetCase{"french.cp1252", "french.utf8", 1251},
                                           // The detection library cannot tell 8-bit
                                           // Cyrillic: the user's code page reads it.
                                           CharsetCase{"russian.cp1251", "russian.utf8", 1251},
                                           CharsetCase{"russian.utf8", "russian.utf8", 1252},
                                           CharsetCase{"german.utf8", "german.utf8", 1252},
                                           CharsetCase{"german.utf16le", "german.utf8", 1252}));

// UTF-16 input is already in the output's form, so it is neither decoded nor parsed, and the HTML
// output gets the same bytes as the text.
TEST_F(ConversionToolsTest, WideTextIsCopiedByteForByteToBothOutputs) {
    const std::string source = ReadFile(Fixture("german.utf16le"));
    std::string text;
    std::string html;
    ASSERT_EQ(Convert(u"text/text", source, &text, &html), platform::S_OK);
    EXPECT_EQ(text, source);
    EXPECT_EQ(html, source);
}

// The two outputs differ in form here: the text becomes wide through the user's code page, while
// the HTML output keeps the 8-bit source bytes.
TEST_F(ConversionToolsTest, UndetectedTextIsStillConvertedAndItsHtmlCopied) {
    platform::SetAnsiCodePageOverride(1251);
    const std::string source = ReadFile(Fixture("russian.cp1251"));
    std::string text;
    std::string html;
    ASSERT_EQ(Convert(u"text/text", source, &text, &html), platform::S_OK);
    platform::SetAnsiCodePageOverride(std::nullopt);
    EXPECT_EQ(Utf8OfWideBytes(text), ReadFile(Fixture("russian.utf8")));
    EXPECT_EQ(html, source);  // copied unchanged
}

TEST_F(ConversionToolsTest, ShortUtf8TextIsReadAsUtf8) {
    // The detection library answers 1252 for it.
    std::string text;
    // C3 A9 is a complete UTF-8 sequence, so it is read as one letter and not as the two
    // characters that 1252 gives.
    ASSERT_EQ(Convert(u"text/text", "caf\xC3\xA9", &text, nullptr), platform::S_OK);
    EXPECT_EQ(Utf8OfWideBytes(text), "caf\xC3\xA9");
    // E9 alone opens a three-byte UTF-8 sequence that never follows, so the input is not valid
    // UTF-8 and the code page decides. Both spellings end as the same word.
    ASSERT_EQ(Convert(u"text/text", "caf\xE9", &text, nullptr), platform::S_OK);
    EXPECT_EQ(Utf8OfWideBytes(text), "caf\xC3\xA9");  // the ANSI code page, 1252 in tests
}

// The text output drops script, style and tags, but the HTML output keeps the script. Unlike the
// HTML of plain text, this page is decoded to wide text too, which is why it is read back through
// Utf8OfWideBytes. Byte 9C of code page 1252 is the letter that UTF-8 writes as C5 93.
TEST_F(ConversionToolsTest, HtmlTextHoldsOnlyTheWordsOutsideTagsScriptAndStyle) {
    std::string text;
    std::string html;
    ASSERT_EQ(Convert(u"text/html", ReadFile(Fixture("french.cp1252.html")), &text, &html),
              platform::S_OK);
    const std::string words = Utf8OfWideBytes(text);
    EXPECT_NE(words.find("Le c\xC5\x93ur de la ville"), std::string::npos) << words;
    EXPECT_NE(words.find("vieux quartier"), std::string::npos);
    EXPECT_EQ(words.find("hidden"), std::string::npos);
    EXPECT_EQ(words.find("color"), std::string::npos);
    EXPECT_EQ(words.find("<p>"), std::string::npos);
    const std::string page = Utf8OfWideBytes(html);
    EXPECT_NE(page.find("<script>var hidden"), std::string::npos);
    EXPECT_NE(page.find("l'\xC3\xA9glise"), std::string::npos);
}

// A page's text is the page with its tags removed and its references decoded, whatever its
// charset and size: UTF-8, UTF-16 with its byte-order mark (which stays) and with an odd last
// byte (which goes), and a page of a few megabytes.
TEST_F(ConversionToolsTest, HtmlTextIsThePageWithoutTagsInEveryCharset) {
    // The block gathers awkward cases: a tag inside a script string, a word split by an inline
    // tag, named and numeric references (&#x41; is "A"), three-byte characters and a "<" that
    // opens no tag.
    const std::string block =
        "<html><head><title>Caf\xC3\xA9 &amp; th\xC3\xA9</title><style>p{}</style></head>"
        "<body><p>Le <b>c\xC5\x93</b>ur &eacute;<script>var x = '<p>';</script> &#x41;"
        "<br>\xE6\x97\xA5\xE6\x9C\xAC < 3</p></body></html>\n";
    std::string large;
    // Grows to at least 3 << 20 = 3145728 bytes. Whole blocks are appended, so the page never ends
    // inside a tag or a character.
    while (large.size() < (3 << 20)) {
        large += block;
    }
    for (const std::string& utf8 : {block, large}) {
        const std::u16string page = platform::Utf8ToUtf16(utf8);
        // The parser is run once over the whole page, so the conversion must give the same result
        // however it reads the stream.
        const std::u16string expected = Zem::HtmlToText(page);
        std::string text;
        ASSERT_EQ(Convert(u"text/html", utf8, &text, nullptr), platform::S_OK);
        EXPECT_EQ(platform::Utf8ToUtf16(Utf8OfWideBytes(text)), expected);

        // FF FE is the little-endian byte-order mark, the same as the FEFF put before the page for
        // the expected text.
        const std::string wide = "\xFF\xFE" + WideBytes(utf8);
        const std::u16string withMark = Zem::HtmlToText(u"\uFEFF" + page);
        // The added "z" makes the byte count odd. It is half a code unit, so the same text is
        // expected with it and without it.
        for (const std::string& source : {wide, wide + "z"}) {
            ASSERT_EQ(Convert(u"text/html", source, &text, nullptr), platform::S_OK);
            EXPECT_EQ(platform::Utf8ToUtf16(Utf8OfWideBytes(text)), withMark);
        }
    }
}

// One call gives both the text and the properties, which are stored under their English field
// names.
TEST_F(ConversionToolsTest, WordDocumentGivesTextAndProperties) {
    std::string text;
    Zem::TZemStringValueMap properties(false);
    ASSERT_EQ(Convert(u"application/msword",
                      ReadFile(std::string(VREL_TESTDATA_ROOT) + "/docfilters/features.doc"), &text,
                      nullptr, &properties),
              platform::S_OK);
    EXPECT_NE(Utf8OfWideBytes(text).find("Introduction heading"), std::string::npos);
    EXPECT_EQ(properties.GetValue("Title"), "Feature tour");
    EXPECT_EQ(properties.GetValue("Author"), "Ada Tester");
    EXPECT_EQ(properties.GetValue("Company"), "Talvoren Testing");
}

// The library's own code must reach the caller unchanged and not turn into the E_FAIL of a missing
// library, so that a protected document can be told from other failures.
TEST_F(ConversionToolsTest, EncryptedWordDocumentGivesTheLibrarysCode) {
    std::string text;
    EXPECT_EQ(Convert(u"application/msword",
                      ReadFile(std::string(VREL_TESTDATA_ROOT) + "/docfilters/encrypted.doc"),
                      &text, nullptr),
              docfilters::kEncrypted);
}

// Empty input is a success with empty output: no error, and no byte-order mark added.
TEST_F(ConversionToolsTest, EmptyTextConvertsToNothing) {
    std::string text;
    ASSERT_EQ(Convert(u"text/text", "", &text, nullptr), platform::S_OK);
    EXPECT_TRUE(text.empty());
}

std::string Rtf(const std::string& name) {
    return ReadFile(std::string(VREL_TESTDATA_ROOT) + "/rtf/" + name);
}

// With the conversion library (whose RTF converter reads through the same RTF reader) and
// without it, the documents give the reader's text, an HTML form and their information fields.
class RtfConversionTest : public ::testing::TestWithParam<bool> {
protected:
    // With false the folder does not exist, so the libraries cannot load and RTF has to be
    // converted without them. Each test has its own tools, so libraries loaded by the shared ones
    // do not count.
    void SetUp() override {
        m_tools.SetLibraryFolder(GetParam() ? std::string(VREL_LIBRARY_FOLDER)
                                            : ::testing::TempDir() + "no-such-folder");
    }

    // The text comes back already as UTF-8 while the HTML stays as written, because RTF gives
    // 8-bit HTML that can be searched directly.
    platform::HRESULT Convert(const std::string& bytes, std::string* text, std::string* html,
                              Zem::TZemStringValueMap* properties, bool* stop = nullptr) {
        vcl::TMemoryStream source;
        vcl::TMemoryStream textStream;
        vcl::TMemoryStream htmlStream;
        Fill(source, bytes);
        TStreamInterface in(source);
        TStreamInterface textOut(textStream);
        TStreamInterface htmlOut(htmlStream);
        const platform::HRESULT result =
            m_tools.Convert(u"application/rtf", in.Get(), text != nullptr ? textOut.Get() : nullptr,
                            html != nullptr ? htmlOut.Get() : nullptr, properties, stop);
        if (text != nullptr) {
            *text = Utf8OfWideBytes(Bytes(textStream));
        }
        if (html != nullptr) {
            *html = Bytes(htmlStream);
        }
        return result;
    }

    Readers::TVrelConversionTools m_tools;
};

TEST_P(RtfConversionTest, WritersDocumentsGiveTheirTextHtmlAndFields) {
    for (const char* file : {"libreoffice-letter.rtf", "pandoc-notes.rtf"}) {
        // The direct parse is the standard for both parameter values, so the two ways of
        // converting must also agree with each other. A negative Parse result would make the
        // comparison worthless, hence the assertion.
        Zem::TRTFParserMachine reader;
        reader.SetProduceText(true);
        ASSERT_GE(reader.Parse(Rtf(file)), 0);
        std::string text;
        ASSERT_EQ(Convert(Rtf(file), &text, nullptr, nullptr), platform::S_OK) << file;
        EXPECT_EQ(text, platform::Utf16ToUtf8(reader.GetWideText())) << file;
    }
    // Equality with the reader would not reveal characters that the reader itself loses, so a line
    // with the euro sign and Hangul is checked literally.
    std::string korean;
    ASSERT_EQ(Convert(Rtf("pandoc-notes.rtf"), &korean, nullptr, nullptr), platform::S_OK);
    EXPECT_NE(korean.find("the euro sign \u20ac; Korean \ud55c\uad6d\uc5b4.\r\n"),
              std::string::npos);
    std::string text;
    std::string html;
    Zem::TZemStringValueMap properties(false);
    ASSERT_EQ(Convert(Rtf("libreoffice-letter.rtf"), &text, &html, &properties), platform::S_OK);
    // rfind with position 0 looks only at the start, so this tests a prefix; paragraphs end in CR
    // LF.
    EXPECT_EQ(text.rfind("Dear reader,\r\n", 0), 0u);
    // The conversion library writes each paragraph as a block, the reader a line break.
    EXPECT_NE(html.find(GetParam() ? ">Dear reader,</span></div><br />" : "Dear reader,<br"),
              std::string::npos);
    // Braces delimit groups in RTF, so literal ones are escaped in the source and must come out as
    // plain characters.
    EXPECT_NE(html.find("{braces}"), std::string::npos);
    EXPECT_EQ(properties.GetValue("Title"), "Quarterly letter");
    EXPECT_EQ(properties.GetValue("Author"), "Ana Lindqvist");
}

TEST_P(RtfConversionTest, CodePage949DocumentIsRepairedFirst) {
    std::string text;
    ASSERT_EQ(Convert(Rtf("korean-949.rtf"), &text, nullptr, nullptr), platform::S_OK);
    // The conversion ends the last paragraph with a line break that the reference file does not
    // have.
    EXPECT_EQ(text, Rtf("korean-949.txt") + "\r\n");
}

TEST_P(RtfConversionTest, TextWithoutAnRtfHeaderIsLoggedAndNotConverted) {
    // Three ways to lack the header: plain text, a PNG signature (its length of 10 is given
    // because it contains zero bytes) and a real document without its opening brace. Each must
    // leave both outputs empty.
    for (const std::string& bytes :
         {std::string("plain words, not RTF"), std::string("\x89PNG\r\n\x1a\n\0\0", 10),
          Rtf("libreoffice-letter.rtf").substr(1)}) {
        std::string text;
        std::string html;
        EXPECT_EQ(Convert(bytes, &text, &html, nullptr), docfilters::kCorrupted);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(html.empty());
        EXPECT_NE(ExtractorsTest::LastLogLine().find("RTF text is damaged"), std::string::npos);
    }
}

// The cut leaves the outermost group open. Unlike a missing header this is no error: the
// conversion succeeds with what was read up to that point.
TEST_P(RtfConversionTest, CutDocumentGivesTheTextBeforeTheCut) {
    const std::string rtf = Rtf("libreoffice-letter.rtf");
    const std::size_t cut = rtf.find("Greek");
    ASSERT_NE(cut, std::string::npos);
    std::string text;
    ASSERT_EQ(Convert(rtf.substr(0, cut), &text, nullptr, nullptr), platform::S_OK);
    EXPECT_NE(text.find("Dear reader,"), std::string::npos);
    EXPECT_EQ(text.find("Greek"), std::string::npos);
}

// The flag is already raised when the conversion starts. S_FALSE is a success code in COM, so a
// caller has to compare with S_OK to notice that nothing was converted.
TEST_P(RtfConversionTest, StoppedConversionWritesNothing) {
    bool stop = true;
    std::string text;
    EXPECT_EQ(Convert(Rtf("pandoc-notes.rtf"), &text, nullptr, nullptr, &stop), platform::S_FALSE);
    EXPECT_TRUE(text.empty());
}

INSTANTIATE_TEST_SUITE_P(LibrariesLoadedAndMissing, RtfConversionTest, ::testing::Bool());

}  // namespace
