/*
 * Builds Word piece tables from bytes made up in memory and checks the pieces, encodings and file
 * positions that come out. The helpers serialise a CLX little-endian, Table wraps the bytes in a
 * stream, and DOCPieceTable reads its pieces from that stream or makes a single piece from a plain
 * range. ReadText is tested apart from the table, on raw byte ranges. The last test looks up
 * registered message texts instead.
 */
#include "word/DOCPieceTable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ConverterExceptions.h"
#include "VrelBase/VrelMessages.h"
#include "VrelFile/MemoryBuffer.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {
namespace {

// Appends the lowest byte first, so 0x2400 becomes 00 24 00 00.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void PutU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// A CLX of one Pcdt with the given PCD file positions, each piece 10 characters long.
std::string Clx(const std::vector<std::uint32_t>& fcs) {
    std::string pcdt;
    // The loop runs to size() inclusive because n pieces need n + 1 positions: two pieces give 0,
    // 10, 20, and the last one closes the second piece.
    for (std::size_t i = 0; i <= fcs.size(); ++i) {
        PutU32(pcdt, static_cast<std::uint32_t>(10 * i));
    }
    for (std::uint32_t fc : fcs) {
        PutU16(pcdt, 0);
        PutU32(pcdt, fc);
        PutU16(pcdt, 0);
    }
    std::string clx(1, '\x02');
    // The length counts the positions and descriptors but not the five bytes before them. Two
    // pieces give 3 * 4 + 2 * 8 = 28.
    PutU32(clx, static_cast<std::uint32_t>(pcdt.size()));
    return clx + pcdt;
}

struct Table {
    // The stream is built from the buffer, so buffer has to stay declared first: members are
    // constructed in declaration order.
    explicit Table(const std::string& bytes)
        : buffer(bytes.data(), static_cast<unsigned>(bytes.size())), stream(buffer) {}
    VrelFile::StaticMemoryBuffer buffer;
    DOCStream stream;
};

TEST(DOCPieceTableTest, BitThirtyMarksAnEightBitPiece) {
    const std::string clx = Clx({0x40000000u | 0x2400u, 0x2400u});
    Table table(clx);
    DOCPieceTable pieces(true, 0, false);
    pieces.BuildFromClx(table.stream, 0, static_cast<std::uint32_t>(clx.size()));
    ASSERT_EQ(pieces.Pieces().size(), 2u);
    EXPECT_EQ(pieces.Pieces()[0].fc, 0x1200u);
    EXPECT_EQ(pieces.Pieces()[0].encoding, 0);
    EXPECT_EQ(pieces.Pieces()[0].byteLength, 10u);
    EXPECT_EQ(pieces.Pieces()[1].fc, 0x2400u);
    EXPECT_EQ(pieces.Pieces()[1].encoding, -1);
    EXPECT_EQ(pieces.Pieces()[1].byteLength, 20u);
    EXPECT_EQ(pieces.Pieces()[1].cp, 10u);
    EXPECT_EQ(pieces.CpToFc(3), 0x1203u);
    // Position 12 is the third character of the 16-bit piece that starts at 10, so 0x2400 + 2 * 2.
    // Position 20 lies behind the last piece and gives 0.
    EXPECT_EQ(pieces.CpToFc(12), 0x2404u);
    EXPECT_EQ(pieces.CpToFc(20), 0u);
}

TEST(DOCPieceTableTest, DamagedTablesAndCharsets) {
    EXPECT_THROW(DOCPieceTable(true, 1252, false), UnsupportedCharsetException);
    EXPECT_NO_THROW(DOCPieceTable(true, 222, false));
    const std::string unknownEntry("\x07\x00\x00", 3);
    Table table(unknownEntry);
    DOCPieceTable pieces(true, 256, false);
    EXPECT_THROW(pieces.BuildFromClx(table.stream, 0, 3), ErrorException);
    DOCPieceTable single(true, 0, false);
    EXPECT_THROW(single.BuildSingle(100, 100), CorruptedDocumentException);
    single.BuildSingle(0x400, 0x410);
    ASSERT_EQ(single.Pieces().size(), 1u);
    EXPECT_EQ(single.Pieces()[0].fc, 0x400u);
    EXPECT_EQ(single.Pieces()[0].encoding, 0);
    DOCPieceTable wide(true, 0, true);
    wide.BuildSingle(0x400, 0x410);
    EXPECT_EQ(wide.Pieces()[0].encoding, -1);
    // The 16 bytes from 0x400 to 0x410 hold 8 characters at two bytes each.
    EXPECT_EQ(wide.Pieces()[0].CharacterLength(), 8u);
}

TEST(DOCPieceTableTest, PositionsThatDoNotAdvanceCutTheTable) {
    std::string pcdt;
    // The second piece would run from 10 to 10. It is dropped together with the piece after it,
    // although that one advances from 10 to 20.
    for (std::uint32_t position : {0u, 10u, 10u, 20u}) {
        PutU32(pcdt, position);
    }
    for (int i = 0; i < 3; ++i) {
        PutU16(pcdt, 0);
        PutU32(pcdt, 0x40000000u | (0x100u * (i + 1)));
        PutU16(pcdt, 0);
    }
    std::string clx(1, '\x02');
    PutU32(clx, static_cast<std::uint32_t>(pcdt.size()));
    clx += pcdt;
    Table table(clx);
    DOCPieceTable pieces(true, 0, false);
    pieces.BuildFromClx(table.stream, 0, static_cast<std::uint32_t>(clx.size()));
    EXPECT_EQ(pieces.Pieces().size(), 1u);
}

TEST(DOCPieceTableTest, TextOfOddAndEightBitRanges) {
    // The explicit length keeps the embedded zero bytes. Bytes 0 to 4 are the 16-bit part, bytes 5
    // and 6 the 8-bit part.
    const std::string bytes = std::string("A\0B\0C", 5) + "\x80\xE9";
    Table document(bytes);
    Vrel::WString text;
    ReadText(document.stream, 0, 5, -1, text);  // an odd count loses its last byte
    EXPECT_EQ(text, u"AB");
    text.clear();
    ReadText(document.stream, 5, 2, 0, text);
    EXPECT_EQ(text, u"\u20ac\u00e9");
    text.clear();
    ReadText(document.stream, 5, 100, 0, text);  // past the end: shortened
    EXPECT_EQ(text, u"\u20ac\u00e9");
}

TEST(DocFiltersMessagesTest, TheLibrarysTableIsRegistered) {
    EXPECT_TRUE(VrelMessages::IsLoaded("DudovOduvuzaruvMsg_I"));
    EXPECT_EQ(VrelMessages::ReadMessage("DUDOVODUVUZARUV", 19, VrelMessages::English),
              u"Unknown exception");
    EXPECT_EQ(VrelMessages::ReadMessage("DUDOVODUVUZARUV", 8, VrelMessages::English),
              u"Factory connected (Pipe name: \"%1\")");
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
