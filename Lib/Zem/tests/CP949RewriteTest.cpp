/*
 * Checks the rewriting of RTF text whose bytes are in code page 949 into RTF with Unicode escapes.
 * Most tests compare the rewritten string itself; two feed it to TRTFParserMachine and compare the
 * text a reader gets. A false result means that the input is not of that code page, and the output
 * string is then left as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Zem/EscapeString.h"
#include "Zem/RTFParser.h"

namespace Zem {
namespace {

TEST(CP949Rewrite, OtherCodePagesAreLeftAlone) {
    std::string out = "untouched";
    EXPECT_FALSE(ConvertCP949RtfToUnicodeRtf("{\\rtf1\\ansi\\ansicpg1252 \\'b0\\'a1}", out, false));
    // The number is compared as a whole, so 9490 does not pass as 949. In the last call the code
    // page stands behind 120 blanks, too far from the start to be noticed.
    EXPECT_FALSE(ConvertCP949RtfToUnicodeRtf("{\\rtf1\\ansi\\ansicpg9490 x}", out, false));
    EXPECT_FALSE(ConvertCP949RtfToUnicodeRtf("{\\rtf1 no code page}", out, false));
    EXPECT_FALSE(ConvertCP949RtfToUnicodeRtf(std::string(120, ' ') + "\\ansicpg949 x", out, false));
    EXPECT_EQ(out, "untouched");
}

TEST(CP949Rewrite, DoubleByteCodesBecomeUnicodeEscapes) {
    std::string out;
    ASSERT_TRUE(ConvertCP949RtfToUnicodeRtf(
        "{\\rtf1\\ansi\\ansicpg949\\uc2 \\'b0\\'a1\\'41 a\\\\b\\'c7\\'d1}", out, false));
    EXPECT_EQ(out, "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\u-21504 ?\\'41 a\\\\b\\u-10916 ?}");
}

// The rewrite declared two replacement characters but wrote one, so a reader honouring the
// declaration dropped the character after each escape.
TEST(CP949Rewrite, RewrittenTextReadsBackWhole) {
    std::string out;
    ASSERT_TRUE(ConvertCP949RtfToUnicodeRtf(
        "{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1x\\'c7\\'d1\\'b1\\'b9y}", out, false));
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    parser.Parse(out);
    EXPECT_EQ(Zem::WideToUtf8(parser.GetWideText()), Zem::WideToUtf8(u"\uac00x\ud55c\uad6dy"));
}

TEST(CP949Rewrite, CodesOutsideTheTableStayByteEscapes) {
    std::string out;
    ASSERT_TRUE(ConvertCP949RtfToUnicodeRtf("{\\rtf1\\ansicpg949 \\'c9\\'a1\\'ff}", out, false));
    EXPECT_EQ(out, "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\'c9\\'a1\\'ff}");
}

TEST(CP949Rewrite, ReplacementIsTheCharacterWhenAsked) {
    std::string out;
    ASSERT_TRUE(
        ConvertCP949RtfToUnicodeRtf("{\\rtf1\\ansicpg949 \\'a1\\'a4\\'a8\\'a9}", out, true));
    // U+00B7 (middle dot) exists in the system code page, U+0141 does not.
    EXPECT_EQ(out, "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\u183 \xB7\\u321 ?}");
}

TEST(CP949Rewrite, TruncatedEscapesAreCopied) {
    std::string out;
    ASSERT_TRUE(ConvertCP949RtfToUnicodeRtf("{\\rtf1\\ansicpg949 \\'b0\\'a", out, false));
    // The lead byte b0 has no whole second byte to pair with, so both escapes go out as they came.
    EXPECT_EQ(out, "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\'b0\\'a");
}

std::string ReadFixture(const std::string& name) {
    // Binary mode keeps the line ends of the fixture as they are. A file that cannot be opened
    // gives an empty string.
    std::ifstream in(std::string(VREL_RTF_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Korean text that iconv encoded in code page 949, escaped byte by byte as mail programs do.
TEST(CP949Rewrite, IconvEncodedDocumentReadsBackAsTheText) {
    std::string rewritten;
    ASSERT_TRUE(ConvertCP949RtfToUnicodeRtf(ReadFixture("korean-949.rtf"), rewritten, false));
    TRTFParserMachine parser;
    parser.SetProduceText(true);
    ASSERT_GE(parser.Parse(rewritten), 0);
    EXPECT_EQ(Zem::WideToUtf8(parser.GetWideText()), ReadFixture("korean-949.txt") + "\r\n");
}

}  // namespace
}  // namespace Zem
