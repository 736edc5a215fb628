/*
 * Checks the conversion of character codes between code pages and Unicode, and the resource
 * streams that hold its tables. A TZemCodePage is made from two ids and loads its table on the
 * first Convert, so errors about a missing record or resource come from that call and not from the
 * constructor. The later tests feed hand-made streams to TZemDoubleWordList, which parses and
 * searches such tables. Tables for the parameterized tests follow their test bodies.
 */
#include "Zem/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#include "Zem/ModuleResource.h"

namespace Zem {
namespace {

// One lookup and its outcome. When found is false, expected repeats code, because a failed lookup
// hands the input back.
struct ConversionCase {
    std::uint8_t from;
    std::uint8_t to;
    std::uint16_t code;
    bool found;
    std::uint16_t expected;
};

class CodePageConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CodePageConversion, MapsOneCode) {
    const ConversionCase& c = GetParam();
    TZemCodePage page(c.from, c.to);
    // Starts at 0, so a failed conversion that did not write its output would be seen in the
    // second check.
    std::uint16_t out = 0;
    EXPECT_EQ(page.Convert(c.code, out), c.found);
    EXPECT_EQ(out, c.expected);
}

// The rows cover single-byte and double-byte codes, gaps in the tables and both directions. With
// cpiUnicode as the source, the same table is searched by its Unicode side, and a character the
// code page lacks, such as U+0410 in 1252, comes back unchanged with false.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodePageConversion,
    ::testing::Values(ConversionCase{cpi1252, cpiUnicode, 0xE9, true, 0x00E9},
                      ConversionCase{cpi1252, cpiUnicode, 0x80, true, 0x20AC},
                      ConversionCase{cpi1252, cpiUnicode, 0x41, true, 0x0041},
                      // Undefined in 1252: back unchanged.
                      ConversionCase{cpi1252, cpiUnicode, 0x81, false, 0x0081},
                      ConversionCase{cpi949, cpiUnicode, 0xB0A1, true, 0xAC00},
                      ConversionCase{cpi932, cpiUnicode, 0x82A0, true, 0x3042},
                      ConversionCase{cpi932, cpiUnicode, 0xB1, true, 0xFF71},
                      // The user-defined area is not in the tables.
                      ConversionCase{cpi932, cpiUnicode, 0xF040, false, 0xF040},
                      ConversionCase{cpi936, cpiUnicode, 0x80, true, 0x20AC},
                      ConversionCase{cpi936, cpiUnicode, 0xB0A1, true, 0x554A},
                      ConversionCase{cpi950, cpiUnicode, 0xA440, true, 0x4E00},
                      ConversionCase{cpi950, cpiUnicode, 0x80, false, 0x80},
                      ConversionCase{cpi1251, cpiUnicode, 0xC0, true, 0x0410},
                      ConversionCase{cpi1253, cpiUnicode, 0xC1, true, 0x0391},
                      ConversionCase{cpi874, cpiUnicode, 0xA1, true, 0x0E01},
                      // Reverse direction: the record 7 -> 14 read backwards.
                      ConversionCase{cpiUnicode, cpi1252, 0x20AC, true, 0x80},
                      ConversionCase{cpiUnicode, cpi1252, 0x0410, false, 0x0410},
                      ConversionCase{cpiUnicode, cpi949, 0xAC00, true, 0xB0A1},
                      // Two codes of 932 give U+2252; the reverse lookup takes the lower one.
                      ConversionCase{cpiUnicode, cpi932, 0x2252, true, 0x81E0}));

struct CountCase {
    std::uint8_t id;
    std::int32_t entries;
};

class CodePageCount : public ::testing::TestWithParam<CountCase> {};

// Guards against a table that lost or gained entries, which the few sample codes above would not
// show.
TEST_P(CodePageCount, TableHoldsTheStandardEntries) {
    TZemCodePage page(GetParam().id, cpiUnicode);
    std::uint16_t out = 0;
    // Loaded and EntryCount say something only after a conversion has brought the table in, so one
    // is made first and its result ignored.
    page.Convert(0, out);
    ASSERT_TRUE(page.Loaded());
    EXPECT_EQ(page.EntryCount(), GetParam().entries);
    // 0 to 127 map to themselves in every table.
    for (std::uint16_t c = 0; c < 128; ++c) {
        ASSERT_TRUE(page.Convert(c, out));
        ASSERT_EQ(out, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CodePageCount,
                         ::testing::Values(CountCase{cpi874, 225}, CountCase{cpi932, 7915},
                                           CountCase{cpi936, 21920}, CountCase{cpi949, 17176},
                                           CountCase{cpi950, 13631}, CountCase{cpi1250, 251},
                                           CountCase{cpi1251, 255}, CountCase{cpi1252, 251},
                                           CountCase{cpi1253, 239}, CountCase{cpi1254, 249},
                                           CountCase{cpi1255, 233}, CountCase{cpi1256, 256},
                                           CountCase{cpi1257, 244}, CountCase{cpi1258, 247}));

TEST(CodePage, StreamsAreShippedUnsortedWithSixteenBitCounts) {
    // The compiled-in resources register on the registry's first use.
    TZemCodePage page(cpi1252, cpiUnicode);
    std::uint16_t out = 0;
    // This conversion has to come before the lookup below, since it brings about the first use of
    // the registry.
    page.Convert(0, out);
    std::string data;
    ASSERT_TRUE(Zem::FindModuleResource("RC_DATA", "CP1252_STREAM", data));
    // Two leading bytes, a count of two bytes, the list start, 251 entries of four bytes and the
    // list end: 1010 bytes. The first byte marks the list as unsorted, the second gives the width
    // of the count, and the count is stored low byte first.
    ASSERT_EQ(data.size(), 2u + 2u + 1u + 251u * 4u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 8);
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 3);
    EXPECT_EQ(static_cast<unsigned char>(data[2]) | static_cast<unsigned char>(data[3]) << 8, 251);
}

TEST(CodePage, NoRecordRaisesNoConverterAndStaysUnloaded) {
    TZemCodePage page(cpi1252, cpi1251);
    std::uint16_t out = 0;
    // The second round shows that a failed load leaves nothing behind: the page raises the same
    // error again instead of searching an empty table.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            page.Convert(0x41, out);
            FAIL() << "no error";
        } catch (const ECPConverterErrorNoConverter& e) {
            EXPECT_STREQ(e.what(), "No converter found for the requested operation");
        }
        EXPECT_FALSE(page.Loaded());
    }
}

TEST(CodePage, RecordWithoutResourceRaisesNoResource) {
    // The record exists but names a resource that is not registered here, so the search gets past
    // the record and fails at the stream. This separates the error from the one of a missing
    // record.
    RegisterCodePageConverter(200, cpiUnicode, "CP9999_STREAM");
    TZemCodePage page(200, cpiUnicode);
    std::uint16_t out = 0;
    try {
        page.Convert(0x41, out);
        FAIL() << "no error";
    } catch (const ECPConverterErrorNoResource& e) {
        EXPECT_STREQ(e.what(),
                     "Resource CP9999_STREAM not found, make sure you are using the right unit");
    }
    EXPECT_FALSE(page.Loaded());
}

TEST(CodePage, IdsOfCodePageNumbers) {
    // 99 is a start value that differs from the expected ids, so each successful call must really
    // write id.
    std::uint8_t id = 99;
    EXPECT_TRUE(CodePageIdOf(949, id));
    EXPECT_EQ(id, cpi949);
    EXPECT_TRUE(CodePageIdOf(1258, id));
    EXPECT_EQ(id, cpi1258);
    EXPECT_FALSE(CodePageIdOf(65001, id));
    EXPECT_FALSE(CodePageIdOf(437, id));
}

// Builds one table entry of four bytes, code first and then the Unicode unit, each low byte first.
// Read as one 32-bit number, the code is the low half and the unit the high half: Entry(0x41,
// 0x61) is 0x00610041. That is why the tests below get the unit with entry >> 16.
std::string Entry(std::uint16_t code, std::uint16_t unit) {
    std::string s;
    for (int i = 0; i < 2; ++i) {
        s.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    }
    for (int i = 0; i < 2; ++i) {
        s.push_back(static_cast<char>((unit >> (8 * i)) & 0xFF));
    }
    return s;
}

// The three streams hold the same two entries and differ in the count, which takes one, two or
// four bytes after the type bytes 02, 03 and 04. The entries stand in falling order, 42 before 41,
// so finding both depends on the sort after loading.
TEST(DoubleWordList, ReadsEveryCountWidthAndSortsUnsortedStreams) {
    const std::string entries = Entry(0x42, 0x62) + Entry(0x41, 0x61);
    const std::string streams[] = {
        std::string("\x08\x02\x02\x01", 4) + entries + std::string(1, '\0'),
        std::string("\x08\x03\x02\x00\x01", 5) + entries + std::string(1, '\0'),
        std::string("\x08\x04\x02\x00\x00\x00\x01", 7) + entries + std::string(1, '\0'),
    };
    for (const auto& stream : streams) {
        TZemDoubleWordList list;
        list.LoadFromResourceStream(stream, "T");
        ASSERT_EQ(list.Count(), 2);
        std::uint32_t entry = 0;
        ASSERT_TRUE(list.Find(0x41, entry));
        EXPECT_EQ(entry >> 16, 0x61u);
        ASSERT_TRUE(list.Find(0x42, entry));
        EXPECT_EQ(entry >> 16, 0x62u);
        EXPECT_FALSE(list.Find(0x43, entry));
    }
}

// Each stream is a good one-entry stream with one part damaged. The counts of FF bytes must be
// refused before they are used for a size: four of them are 4294967295, or -1 as a signed number,
// and times four either can wrap in 32 bits. The lengths are passed to the string constructor
// because the data contains zero bytes.
TEST(DoubleWordList, DamagedStreamsAreRefused) {
    const std::string one = Entry(0x41, 0x61);
    const std::string cases[] = {
        "",
        std::string("\x07\x03\x01\x00\x01", 5) + one + std::string(1, '\0'),  // not a Boolean
        std::string("\x08\x05\x01\x00\x01", 5) + one + std::string(1, '\0'),  // count type
        std::string("\x08\x03\x02\x00\x01", 5) + one + std::string(1, '\0'),  // count too big
        std::string("\x08\x03\xFF\xFF\x01", 5) + one + std::string(1, '\0'),  // far too big
        std::string("\x08\x04\xFF\xFF\xFF\xFF\x01", 7) + one + std::string(1, '\0'),
        std::string("\x08\x03\x01\x00\x02", 5) + one + std::string(1, '\0'),  // list start
        std::string("\x08\x03\x01\x00\x01", 5) + one,                         // no list end
        std::string("\x08\x03\x01\x00\x01", 5) + one + "\x01",                // wrong end
        std::string("\x08\x03\x01", 3),                                       // cut count
    };
    for (const auto& stream : cases) {
        TZemDoubleWordList list;
        // The printed form shows which stream failed, as most bytes in it are not readable text.
        EXPECT_THROW(list.LoadFromResourceStream(stream, "T"), ECPConverterError)
            << ::testing::PrintToString(stream);
    }
}

}  // namespace
}  // namespace Zem
