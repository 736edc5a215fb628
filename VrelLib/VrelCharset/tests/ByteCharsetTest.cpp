#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ConvertHelpers.h"
#include "VrelCharset/Charset.h"

namespace {

using namespace VrelCharset::Conv;
using VrelTest::Convert;
using VrelTest::Wide;

char16_t ReadByte(Vrel::CHARSET charset, unsigned byte) {
    const auto result =
        Convert(MbToWcConversionFunction(charset), std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(result.used, 1u);
    return static_cast<char16_t>(static_cast<unsigned char>(result.bytes[0]) |
                                 (static_cast<unsigned char>(result.bytes[1]) << 8));
}

std::string WriteUnit(Vrel::CHARSET charset, char16_t unit, bool mapping = false) {
    return Convert(WcToMbConversionFunction(charset), Wide(std::u16string(1, unit)), 16, mapping)
        .bytes;
}

// Where the library reads a byte differently from glibc on purpose.
const std::map<std::pair<int, unsigned>, char16_t> kDifferences = {
    {{10000, 0xBD}, 0x2126},  // the ohm sign
    {{10000, 0xDB}, 0x00A4},  // the currency sign of the older Mac OS Roman
    {{10000, 0xF0}, 0x0020},  // the Apple logo is undefined
    {{10000, 0xC6}, 0x2206},  // Apple's table has the increment sign where glibc has delta
};

// Every byte of the byte charsets that glibc knows reads as iconv reads it (an undefined byte
// as a space), and the writer maps the character back to the byte.
TEST(ByteCharsetTest, TablesMatchGlibcIconv) {
    std::ifstream fixture(VREL_TESTDATA "/charset/iconv-bytes.txt");
    ASSERT_TRUE(fixture) << "missing fixture";
    std::string line;
    int checked = 0;
    std::map<int, std::set<char16_t>> seen;
    while (std::getline(fixture, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int page = 0;
        std::string byteText;
        std::string unitText;
        fields >> page >> byteText >> unitText;
        const unsigned byte = std::stoul(byteText, nullptr, 16);
        const auto charset = static_cast<Vrel::CHARSET>(page);
        char16_t expected =
            unitText == "-" ? u' ' : static_cast<char16_t>(std::stoul(unitText, nullptr, 16));
        const auto difference = kDifferences.find({page, byte});
        if (difference != kDifferences.end()) {
            expected = difference->second;
        }
        EXPECT_EQ(ReadByte(charset, byte), expected) << page << " byte " << byteText;
        if (expected != u' ' && expected != 0 && seen[page].insert(expected).second) {
            EXPECT_EQ(WriteUnit(charset, expected), std::string(1, static_cast<char>(byte)))
                << page << " byte " << byteText;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 8 * 256);
}

TEST(ByteCharsetTest, PdfEncodings) {
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_STANDARD, 0x27), 0x2019);
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_STANDARD, 0x60), 0x2018);
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_STANDARD, 0xE8), 0x0141);
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_STANDARD, 0xA0), u' ');
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_STANDARD, u'\''), "\xA9");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_STANDARD, u'`'), "\xC1");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_STANDARD, 0x2019), "'");
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_DOC, 0x80), 0x2022);
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_DOC, 0x9F), u' ');
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_DOC, 0xA0), 0x20AC);
    EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_DOC, 0xE9), 0x00E9);
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_DOC, 0x7F), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_DOC, 0x2212), "\x8A");
    for (unsigned byte : {0x7Fu, 0x81u, 0x8Du, 0x8Fu, 0x90u, 0x95u, 0x9Du}) {
        EXPECT_EQ(ReadByte(Vrel::CHARSET_PDF_WINANSI, byte), 0x2022) << byte;
    }
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_WINANSI, 0x2022), "\x95");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_WINANSI, 0x7F), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_PDF_WINANSI, 0x20AC), "\x80");
}

TEST(ByteCharsetTest, WritingRules) {
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_CP1252, 0x20AC), "\x80");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_ISO_8859_1, 0x20AC), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_ISO_8859_1, 0x20AC, true), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_ISO_8859_1, 0x2026, true), "...");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_ISO_8859_1, 0x00A0, true), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_ISO_8859_1, 0x00A0), "\xA0");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_CP1252, 0x0153), "\x9C");
    EXPECT_THROW(WriteUnit(Vrel::CHARSET_CP1252, 0x0153, true), std::invalid_argument);
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_US_ASCII, 0x00E9), " ");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_MAC, 0x2126), "\xBD");
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_MAC, 0x03A9), " ");
    // A table hit on byte 0 is written as a space.
    EXPECT_EQ(WriteUnit(Vrel::CHARSET_CP1250, 0), " ");
    // A transliteration that does not fit stops the call without using the unit.
    const auto full =
        Convert(WcToMbConversionFunction(Vrel::CHARSET_ISO_8859_1), Wide(u"a\u2122"), 3, true);
    EXPECT_EQ(full.bytes, "a");
    EXPECT_EQ(full.used, 2u);
    // An odd trailing byte is left alone.
    const auto odd =
        Convert(WcToMbConversionFunction(Vrel::CHARSET_CP1250), std::string("a\0b", 3));
    EXPECT_EQ(odd.bytes, "a");
    EXPECT_EQ(odd.used, 2u);
}

}  // namespace
