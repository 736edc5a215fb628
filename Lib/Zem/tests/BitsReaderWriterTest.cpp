/*
 * Checks the bit-level reader and writer and the Elias delta codes built on it, for single numbers
 * and for whole lists. The pattern is a write into a memory stream between BeginWrite and
 * EndWrite, a rewind of the stream, then a read that must give the same values. The list functions
 * are called without that bracket and must leave the stream on the byte after their data. Damaged
 * input has to end in an exception of a definite class and text.
 */
#include "Zem/BitsReaderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zem/IntegerStream.h"
#include "vcl/Exception.h"

namespace Zem {
namespace {

// Shows the first bits of the stream as text, the highest bit of each byte first: bit 0 is
// bytes[0] >> 7, bit 8 is bytes[1] >> 7. The caller must ask for no more bits than the stream
// holds.
std::string BitString(vcl::TMemoryStream& stream, std::int32_t bits) {
    std::string s;
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    for (std::int32_t i = 0; i < bits; ++i) {
        s += ((bytes[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
    }
    return s;
}

// A number of L bits is coded as M zeros, L in M + 1 bits and the number without its leading 1,
// where M is the bit length of L less one. For 17, binary 10001, L is 5 and M is 2: 00, 101, 0001.
TEST(EliasDeltaTest, SingleCodesAsBitStrings) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "1"}, {2, "0100"}, {4, "01100"}, {17, "001010001"}};
    for (const auto& [value, bits] : cases) {
        vcl::TMemoryStream stream;
        TBitsReaderWriter writer(&stream, false);
        writer.BeginWrite();
        std::int32_t length = EliasDeltaEncode(value, writer);
        writer.EndWrite();
        EXPECT_EQ(length, static_cast<std::int32_t>(std::string(bits).size()));
        EXPECT_EQ(BitString(stream, length), bits);
        stream.SetPosition(0);
        TBitsReaderWriter reader(&stream, false);
        reader.BeginRead();
        EXPECT_EQ(EliasDeltaDecode(reader), value);
    }
}

TEST(EliasDeltaTest, LargestLengthsRoundTrip) {
    for (std::uint32_t value : {0x80000000u, 0xFFFFFFFFu, 65535u, 65536u}) {
        vcl::TMemoryStream stream;
        TBitsReaderWriter writer(&stream, false);
        writer.BeginWrite();
        std::int32_t length = EliasDeltaEncode(value, writer);
        writer.EndWrite();
        if (value == 0x80000000u) {
            // 5 zeros, 6 bits for the length and 31 bits for the number below its leading 1 make
            // 42.
            EXPECT_EQ(length, 42);  // L = 32, M = 5
        }
        stream.SetPosition(0);
        TBitsReaderWriter reader(&stream, false);
        reader.BeginRead();
        EXPECT_EQ(EliasDeltaDecode(reader), value);
    }
}

TEST(EliasDeltaTest, StrictlyIncreasingListBytesAndInlineRead) {
    const std::uint32_t values[] = {5, 6, 9};
    vcl::TMemoryStream stream;
    TBitsReaderWriter writer(&stream, false);
    // The count comes first, then the gaps. The first gap is taken from one below the base, so a
    // value equal to the base can still be coded: 5 - 0 + 1 = 6, then 6 - 5 = 1 and 9 - 6 = 3. The
    // codes 0101, 01110, 1 and 0101 are 14 bits; two zero bits fill the second byte, giving 57 54.
    EXPECT_EQ(EliasDeltaEncodeList(values, 3, writer, 0, true, false), 14);
    ASSERT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(static_cast<const std::uint8_t*>(stream.Memory())[0], 0x57);
    EXPECT_EQ(static_cast<const std::uint8_t*>(stream.Memory())[1], 0x54);

    // The integer is read from its low byte up, so 0x5457 gives the bytes 57 54 in the order of
    // the memory stream.
    TIntegerStream inline_(0x5457u);
    TBitsReaderWriter reader(&inline_, false);
    std::vector<std::uint32_t> decoded;
    std::uint32_t counted = 0;
    EXPECT_EQ(EliasDeltaDecodeList(
                  reader, 0, true, false, [&](std::uint32_t n) { counted = n; },
                  [&](std::uint32_t v) { decoded.push_back(v); }),
              3u);
    EXPECT_EQ(counted, 3u);
    EXPECT_EQ(decoded, (std::vector<std::uint32_t>{5, 6, 9}));
    EXPECT_EQ(inline_.GetPosition(), 2);
}

TEST(EliasDeltaTest, EveryModeRoundTripsAcrossBufferRefills) {
    std::vector<std::uint32_t> values;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        // Neighbours differ by 38 or 35, so the list is strictly increasing and fits each mode
        // below. It starts with 0, which has no code of its own, so the list functions must shift
        // values to carry it.
        values.push_back(i * 37 + (i % 3));
    }
    struct Mode {
        bool gaps;
        bool nonDecreasing;
        std::uint32_t base;
    };
    for (Mode mode :
         {Mode{false, false, 0}, Mode{true, false, 0}, Mode{true, true, 0}, Mode{true, false, 0}}) {
        vcl::TMemoryStream stream;
        // Bytes before and after the list show that coding starts at the current position and that
        // the reader gives back what it buffered too far: it must stop at end, not behind "post".
        stream.WriteBuffer("pre", 3);
        TBitsReaderWriter writer(&stream, false);
        EliasDeltaEncodeList(values.data(), static_cast<std::int32_t>(values.size()), writer,
                             mode.base, mode.gaps, mode.nonDecreasing);
        std::int64_t end = stream.GetPosition();
        stream.WriteBuffer("post", 4);
        stream.SetPosition(3);
        TBitsReaderWriter reader(&stream, false);
        std::vector<std::uint32_t> decoded;
        EliasDeltaDecodeList(reader, mode.base, mode.gaps, mode.nonDecreasing, nullptr,
                             [&](std::uint32_t v) { decoded.push_back(v); });
        EXPECT_EQ(decoded, values);
        EXPECT_EQ(stream.GetPosition(), end);
    }
}

TEST(EliasDeltaTest, DamagedCodesRaiseTheirErrors) {
    // A stream that ends inside a code.
    TIntegerStream truncated(0x00000000u);
    // The stream is zero bits throughout, so the search for the 1 that closes the prefix runs out
    // of bytes first. That is a read error, not a code error.
    TBitsReaderWriter reader(&truncated, false);
    reader.BeginRead();
    try {
        EliasDeltaDecode(reader);
        FAIL();
    } catch (const vcl::EReadError& e) {
        EXPECT_EQ(e.Message(), "Out of bytes to read in bits reader/writer");
    }
    // Six zero bits before the length's leading 1.
    vcl::TMemoryStream bytes;
    // Six zeros announce a length of seven bits, at least 64, while a 32-bit number needs a length
    // of 32 at most, which takes five zeros.
    bytes.WriteBuffer("\x02\xFF\xFF", 3);  // 000000 1 0 ...
    bytes.SetPosition(0);
    TBitsReaderWriter prefixed(&bytes, false);
    prefixed.BeginRead();
    try {
        EliasDeltaDecode(prefixed);
        FAIL();
    } catch (const EEliasDeltaCodesError& e) {
        EXPECT_EQ(e.Message(), "Invalid Elias Delta Codes-compressed data");
    }
    // Zero has no code: refused instead of writing a broken one.
    vcl::TMemoryStream out;
    TBitsReaderWriter writer(&out, false);
    writer.BeginWrite();
    EXPECT_THROW(EliasDeltaEncode(0, writer), EEliasDeltaCodesError);
}

TEST(BitsReaderWriterTest, FieldsSkipsAndZeroRuns) {
    vcl::TMemoryStream stream;
    TBitsReaderWriter bits(&stream, false);
    bits.BeginWrite();
    bits.WriteBits(0b101, 3);
    // Skipped bits are written as zeros. With 3 + 20 + 1 + 32 = 56 bits the data fills exactly 7
    // bytes.
    bits.SkipBits(20);
    bits.WriteBits(1, 1);
    bits.WriteBits(0xDEADBEEF, 32);
    bits.EndWrite();
    EXPECT_EQ(stream.GetSize(), 7);
    stream.SetPosition(0);
    bits.BeginRead();
    EXPECT_EQ(bits.ReadBits(3), 0b101u);
    // Counting stops in front of the 1 and leaves it unread, so the next ReadBits(1) returns it.
    EXPECT_EQ(bits.CountZeroBits(), 20);
    EXPECT_EQ(bits.ReadBits(1), 1u);
    EXPECT_EQ(bits.ReadBits(32), 0xDEADBEEFu);
    EXPECT_EQ(bits.ReadBits(0), 0u);
    bits.EndRead();
    EXPECT_EQ(stream.GetPosition(), 7);
}

}  // namespace
}  // namespace Zem
