/*
 * Tests a writer that cuts plain bytes into separately compressed blocks and a reader that seeks
 * and reads in the plain bytes by way of an index. Most tests build a stream in memory with the
 * write helper, attach a reader to a buffer holding it and compare what comes back with the plain
 * data. Writer and reader borrow the codec and the underlying buffer, so both are declared first
 * and outlive them. A stream is finished by CompressEnd before it is read, and a reader is
 * attached with the source's get position at the stream's first byte.
 */
#include "VrelCompression/SeekableCompressedBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

#include "CompressionTestUtil.h"
#include "VrelCompression/CompressionException.h"
#include "VrelCompression/LZW.h"
#include "VrelCompression/ZLib.h"
#include "VrelFile/FileException.h"

namespace {

using CompressionTest::Fixture;
using VrelCompression::ISeekableCompressedBuffer;
using VrelCompression::OSeekableCompressedBuffer;
using VrelTest::VectorBuffer;
using Buf = Vrel::BinaryStreamBuf;

// A zlib codec that counts the blocks it starts to decode.
class CountingZLib : public VrelCompression::ZLib {
public:
    // Runs from construction and is not reset, so tests compare running totals, and the block
    // loaded on attaching is part of them.
    int decoded = 0;

protected:
    void vDecompressInit(BuffersInfo& buffers) override {
        // Counted before the base class runs, so a block whose decoding fails counts too.
        ++decoded;
        ZLib::vDecompressInit(buffers);
    }
};

// The result depends only on position: a shorter result is a prefix of a longer one. The loop ends
// only if the fixture is not empty.
std::string Plain(std::size_t size) {
    const std::string text = Fixture("text.bin");
    std::string out;
    while (out.size() < size) {
        out += text;
    }
    out.resize(size);
    // Mark every 4 KiB, so that a byte from the wrong place shows.
    for (std::size_t i = 0; i < size; i += 4096) {
        // The mark wraps after 256 steps (1 MiB). The largest size used here, 200,000, needs marks
        // 0 to 48, so they stay distinct.
        out[i] = static_cast<char>(i / 4096);
    }
    return out;
}

// Reads a little-endian value, last byte first: 01 02 00 00 gives 0x0201 = 513. The caller makes
// sure that four bytes exist at the position.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set
        // the upper bits.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Overwrites four bytes in place, low byte first, so the length and the other fields' positions
// stay as they are.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// Returns the whole target, prefix included, so offsets in the result shift by the prefix length.
std::string Write(VrelCompression::BaseCompression& codec, const std::string& plain,
                  unsigned blockSize, const std::string& prefix = std::string()) {
    VectorBuffer target;
    target.Write(prefix.data(), static_cast<unsigned>(prefix.size()));
    OSeekableCompressedBuffer out(target, &codec, blockSize);
    // Pieces of 10,007 bytes do not line up with the block sizes used. With blocks of 20,000, the
    // second piece covers bytes 10,007 to 20,013 and crosses a block border.
    for (std::size_t done = 0; done < plain.size(); done += 10007) {
        const std::string part = plain.substr(done, 10007);
        out.Write(part.data(), static_cast<unsigned>(part.size()));
    }
    // Size counts plain bytes, and is checked while the last block may still be incomplete.
    EXPECT_EQ(out.Size(), plain.size());
    out.CompressEnd();
    return target.Bytes();
}

// Reads from the current position, so the buffer sized for everything may be filled only partly;
// the result is cut to what Get delivered.
std::string ReadAll(Buf& in) {
    std::string out(in.Size(), '\0');
    const unsigned got = in.Get(out.data(), static_cast<unsigned>(out.size()));
    out.resize(got);
    return out;
}

TEST(SeekableCompressedBuffer, TheStreamHoldsBlocksThenTotalBlockSizeCountAndIndex) {
    const std::string plain = Plain(200000);
    VrelCompression::ZLib codec;
    const std::string stream = Write(codec, plain, 65536);
    // The first four bytes hold the length of the block area, which starts at 4. The trailer
    // therefore starts at 4 + distance, with total, block size and count in its first 12 bytes and
    // the index from 16 + distance.
    const std::uint32_t distance = U32(stream, 0);
    // Stops the test before the fixed trailer fields are read from outside the string.
    ASSERT_LE(16u + distance, stream.size());
    EXPECT_EQ(U32(stream, 4 + distance), 200000u);
    EXPECT_EQ(U32(stream, 8 + distance), 65536u);
    const std::uint32_t count = U32(stream, 12 + distance);
    // 200,000 = 3 * 65,536 + 3,392, so three full blocks and a short one.
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(stream.size(), 16u + distance + 8u * count);
    // Offsets count from the start of the stream, so block 0 sits at 4, behind the distance field.
    // Adding up the lengths shows that the blocks touch, and the final check that they end exactly
    // at the trailer.
    std::uint32_t expected = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = U32(stream, 16 + distance + 8 * i);
        const std::uint32_t length = U32(stream, 20 + distance + 8 * i);
        EXPECT_EQ(offset, expected) << "block " << i;
        // Each block is a complete zlib stream of its bytes (the last holds 3,392).
        VectorBuffer one(stream.substr(offset, length));
        VectorBuffer decoded;
        // A new decoder for each block shows that no state from the block before is needed.
        VrelCompression::ZLib decoder(one, decoded, 1, 8, 15);
        decoder.Decompress();
        EXPECT_EQ(decoded.Bytes(), plain.substr(i * 65536, 65536)) << "block " << i;
        expected += length;
    }
    EXPECT_EQ(expected, 4 + distance);
}

TEST(SeekableCompressedBuffer, OnlyTheBlocksThatAreReadAreDecompressed) {
    const std::string plain = Plain(200000);
    VrelCompression::ZLib writer;
    VectorBuffer source(Write(writer, plain, 65536));
    CountingZLib codec;
    ISeekableCompressedBuffer in(source, &codec, 4);
    EXPECT_EQ(codec.decoded, 1) << "block 0 is loaded on attaching";
    EXPECT_EQ(in.Size(), 200000u);
    // 131,072 = 2 * 65,536 is the first byte of block 2. The count rises before anything is read,
    // so the seek itself loads the block.
    EXPECT_EQ(in.SeekG(131072, Buf::Begin, Buf::Forward), 131072u);
    EXPECT_EQ(codec.decoded, 2);
    std::string got(100, '\0');
    in.Read(got.data(), 100);
    EXPECT_EQ(got, plain.substr(131072, 100));
    EXPECT_EQ(in.TellG(), 131172u);
    // Back to block 0: still in the cache.
    in.SeekG(131072, Buf::Current, Buf::Backward);
    EXPECT_EQ(in.TellG(), 100u);
    EXPECT_EQ(codec.decoded, 2);
    // Reading across blocks to the end loads blocks 1 and 3 (2 is cached).
    in.SeekG(0, Buf::Begin, Buf::Forward);
    EXPECT_EQ(ReadAll(in), plain);
    EXPECT_EQ(codec.decoded, 4);
    EXPECT_TRUE(in.EndOfFile());
}

TEST(SeekableCompressedBuffer, SeeksAndReadsMatchThePlainBytes) {
    const std::string plain = Plain(150001);
    for (bool lzw : {false, true}) {
        VrelCompression::LZW lzwCodec;
        VrelCompression::ZLib zlibCodec;
        // The cast gives both branches the common base type; the two codec classes have no direct
        // conversion to each other.
        VrelCompression::BaseCompression& codec =
            lzw ? static_cast<VrelCompression::BaseCompression&>(lzwCodec) : zlibCodec;
        VectorBuffer source(Write(codec, plain, 20000));
        ISeekableCompressedBuffer in(source, &codec, 2);
        std::mt19937 rng(lzw ? 1 : 2);
        for (int round = 0; round < 200; ++round) {
            // The range includes the size itself, so a seek to the very end occurs as a legal
            // position; substr then gives an empty string, matching a Get of 0 bytes.
            const unsigned position = rng() % (plain.size() + 1);
            ASSERT_EQ(in.SeekG(position, Buf::Begin, Buf::Forward), position);
            // Up to 49,999 bytes can touch four blocks of 20,000 (from 19,999, blocks 0 to 3),
            // more than the cache of two holds.
            const unsigned want = rng() % 50000;
            std::string got(want, '\0');
            got.resize(in.Get(got.data(), want));
            ASSERT_EQ(got, plain.substr(position, want)) << position << " " << want;
            ASSERT_EQ(in.TellG(), position + got.size());
        }
    }
}

TEST(SeekableCompressedBuffer, SeekRulesAndTheirErrors) {
    const std::string plain = Plain(65536);
    VrelCompression::ZLib codec;
    VectorBuffer source(Write(codec, plain, 65536));
    CountingZLib counting;
    ISeekableCompressedBuffer in(source, &counting, 1);
    // Exactly one block: its end stays in block 0 and loads nothing more.
    EXPECT_EQ(in.SeekG(0, Buf::End, Buf::Forward), 65536u);
    EXPECT_TRUE(in.EndOfFile());
    EXPECT_EQ(counting.decoded, 1);
    char byte = 0;
    EXPECT_EQ(in.Get(&byte, 1), 0u);
    EXPECT_EQ(in.SeekG(10, Buf::End, Buf::Backward), 65526u);
    EXPECT_EQ(in.SeekG(6, Buf::Current, Buf::Forward), 65532u);
    EXPECT_EQ(in.SeekG(32, Buf::Current, Buf::Backward), 65500u);
    struct Case {
        unsigned offset;
        Buf::Origin origin;
        Buf::Direction direction;
    };
    // These start from position 65,500, which must survive each failure for the later cases to
    // hold. From there 36 forward would just reach the end and 37 passes it. The last case wraps
    // in 32 bits: 65,536 + 0xFFFFFFFF gives 65,535, which would look like a valid position.
    for (const Case& c :
         {Case{0, Buf::Begin, Buf::Backward}, Case{65537, Buf::Begin, Buf::Forward},
          Case{1, Buf::End, Buf::Forward}, Case{65537, Buf::End, Buf::Backward},
          Case{37, Buf::Current, Buf::Forward}, Case{65501, Buf::Current, Buf::Backward},
          Case{0xFFFFFFFFu, Buf::End, Buf::Forward}}) {
        EXPECT_THROW(in.SeekG(c.offset, c.origin, c.direction), VrelFile::SeekOutOfRangeException)
            << c.offset << " " << c.origin << " " << c.direction;
        EXPECT_EQ(in.TellG(), 65500u) << "a failed seek moved";
    }
}

TEST(SeekableCompressedBuffer, NothingWrittenLeavesTheTargetUntouched) {
    VrelCompression::ZLib codec;
    VectorBuffer target("KEEP");
    target.SeekP(4, Buf::Begin, Buf::Forward);
    OSeekableCompressedBuffer out(target, &codec, 1000);
    out.CompressEnd();
    EXPECT_EQ(target.Bytes(), "KEEP");
    // Nothing follows the get position, not even a distance field, and the reader must take that
    // as an empty stream.
    target.SeekG(4, Buf::Begin, Buf::Forward);
    ISeekableCompressedBuffer in(target, &codec, 1);
    EXPECT_EQ(in.Size(), 0u);
    EXPECT_TRUE(in.EndOfFile());
    char byte = 0;
    EXPECT_EQ(in.Get(&byte, 1), 0u);
}

TEST(SeekableCompressedBuffer, AStreamBehindOtherDataReadsBackFromItsStart) {
    const std::string plain = Plain(30000);
    VrelCompression::LZW codec;
    const std::string stream = Write(codec, plain, 7000, "PREFIX");
    EXPECT_EQ(stream.substr(0, 6), "PREFIX");
    // This position, S + 16 + distance with S = 6, is the offset in the first index entry. It is 4
    // although the block lies at byte 10 of the target.
    EXPECT_EQ(U32(stream, 6 + 4 + U32(stream, 6) + 12), 4u) << "offsets count from S";
    VectorBuffer source(stream);
    source.SeekG(6, Buf::Begin, Buf::Forward);
    ISeekableCompressedBuffer in(source, &codec, 3);
    EXPECT_EQ(ReadAll(in), plain);
}

TEST(SeekableCompressedBuffer, ClearDiscardsTheStreamAndStartsAnother) {
    VrelCompression::ZLib codec;
    VectorBuffer target("HEAD");
    target.SeekP(4, Buf::Begin, Buf::Forward);
    OSeekableCompressedBuffer out(target, &codec, 1000);
    const std::string first = Plain(5000);
    out.Write(first.data(), 5000);
    // Five blocks' worth of data has been written by now, so whatever reached the target has to
    // go, while the four bytes before the stream stay.
    out.Clear();
    EXPECT_EQ(target.Bytes(), "HEAD");
    EXPECT_EQ(out.Size(), 0u);
    // Shifted by 100 bytes against the first data, so remains of the discarded stream would show
    // in the comparison.
    const std::string second = Plain(2500).substr(100);
    out.Write(second.data(), static_cast<unsigned>(second.size()));
    out.CompressEnd();
    target.SeekG(4, Buf::Begin, Buf::Forward);
    ISeekableCompressedBuffer in(target, &codec, 1);
    EXPECT_EQ(ReadAll(in), second);
}

TEST(SeekableCompressedBuffer, ACacheOfOneDecompressesAlternatingBlocksEachTime) {
    const std::string plain = Plain(4000);
    VrelCompression::ZLib writer;
    VectorBuffer source(Write(writer, plain, 1000));
    for (unsigned cache : {1u, 2u}) {
        CountingZLib codec;
        // The second reader needs the get position back at the stream's start.
        source.SeekG(0, Buf::Begin, Buf::Forward);
        ISeekableCompressedBuffer in(source, &codec, cache);
        for (int round = 0; round < 3; ++round) {
            in.SeekG(1500, Buf::Begin, Buf::Forward);
            in.SeekG(10, Buf::Begin, Buf::Forward);
        }
        // Positions 1,500 and 10 lie in blocks 1 and 0. With one slot each seek evicts the other
        // block: 1 on attaching + 3 * 2 = 7. With two slots only block 1 is added: 1 + 1 = 2.
        EXPECT_EQ(codec.decoded, cache == 1 ? 7 : 2) << cache;
    }
}

TEST(SeekableCompressedBuffer, DamagedTrailersAreReportedAndNeverTrusted) {
    const std::string plain = Plain(5000);
    VrelCompression::ZLib codec;
    const std::string good = Write(codec, plain, 2000);
    const std::uint32_t distance = U32(good, 0);
    const std::size_t trailer = 4 + distance;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // From the trailer start, total is at +0, block size at +4, count at +8, and index entries of
    // offset and length follow from +12. The good stream has blocks of 2,000, 2,000 and 1,000
    // bytes: a total of 7,000 would need four blocks, one of 3,000 only two. A distance of
    // 0xFFFFFFF0 plus the 16 fixed bytes is 0 in 32 bits, so a wrapping bounds check would let it
    // pass.
    const std::vector<Case> cases = {
        {"D beyond the source", [&](std::string& s) { PutU32(s, 0, 0xFFFFFFF0u); }},
        {"trailer cut short", [&](std::string& s) { s.resize(s.size() - 3); }},
        {"block count beyond the index", [&](std::string& s) { PutU32(s, trailer + 8, 1000000); }},
        {"block size 0", [&](std::string& s) { PutU32(s, trailer + 4, 0); }},
        {"total larger than the blocks", [&](std::string& s) { PutU32(s, trailer, 7000); }},
        {"total too small for the blocks", [&](std::string& s) { PutU32(s, trailer, 3000); }},
        {"offset outside the blocks", [&](std::string& s) { PutU32(s, trailer + 12, distance); }},
        {"empty block", [&](std::string& s) { PutU32(s, trailer + 16, 0); }},
        {"length past the blocks",
         [&](std::string& s) { PutU32(s, trailer + 16 + 8, distance + 1); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damage does not add up.
        std::string bad = good;
        c.damage(bad);
        VectorBuffer source(bad);
        try {
            // Damage may show on attaching or only when a block is read, so both steps are inside
            // the try. Exceptions of other types escape and fail the test.
            ISeekableCompressedBuffer in(source, &codec, 2);
            std::string all(in.Size(), '\0');
            in.Read(all.data(), in.Size());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const VrelCompression::CompressionException&) {
        } catch (const Vrel::BinaryStreamGetEOFException&) {
        }
    }
}

TEST(SeekableCompressedBuffer, AClaimedHugeBlockSizeAllocatesOnlyWhatDecodes) {
    const std::string plain = Plain(3000);
    VrelCompression::ZLib codec;
    std::string stream = Write(codec, plain, 3000);
    const std::uint32_t distance = U32(stream, 0);
    // Overwrites the block size field. 3,000 bytes still make one block, so total and count agree
    // and the stream must read back normally.
    PutU32(stream, 4 + distance + 4, 0xFFFFFFFFu);
    VectorBuffer source(stream);
    ISeekableCompressedBuffer in(source, &codec, 1);
    EXPECT_EQ(ReadAll(in), plain);
}

TEST(SeekableCompressedBuffer, ABlockThatDecodesShortIsCorrupt) {
    const std::string plain = Plain(5000);
    VrelCompression::ZLib codec;
    std::string stream = Write(codec, plain, 2000);
    const std::uint32_t distance = U32(stream, 0);
    // Block 1 and block 0 swap places in the index: block 2 (1,000 bytes) stands for block 0.
    const std::size_t index = 4 + distance + 12;
    // Saved first, because the next line overwrites it. Entries are 8 bytes long, so index + 16 is
    // the third one, and the equal lengths keep the trailer in place.
    const std::string first = stream.substr(index, 8);
    stream.replace(index, 8, stream.substr(index + 16, 8));
    stream.replace(index + 16, 8, first);
    VectorBuffer source(stream);
    // Attaching loads block 0, so the constructor already throws: 1,000 bytes come out where a
    // block that is not the last must give 2,000.
    EXPECT_THROW(ISeekableCompressedBuffer(source, &codec, 1),
                 VrelCompression::CompressionException);
}

TEST(SeekableCompressedBuffer, UnsupportedOperationsNameTheClassAndTheOperation) {
    VrelCompression::ZLib codec;
    VectorBuffer target;
    OSeekableCompressedBuffer out(target, &codec, 100);
    // An empty source is enough to attach a reader, since none of the calls below gets as far as
    // data.
    VectorBuffer source;
    ISeekableCompressedBuffer in(source, &codec, 1);
    char byte = 0;
    const CompressionTest::ErrorCases cases = {
        {[&] { (void)out.TellP(); }, "OSeekableCompressedBuffer::TellP : Not implemented!"},
        {[&] { out.SeekP(0, Buf::Begin, Buf::Forward); },
         "OSeekableCompressedBuffer::SeekP : Not implemented!"},
        {[&] { out.Get(&byte, 1); }, "OSeekableCompressedBuffer::Get : Not implemented!"},
        {[&] { (void)out.TellG(); }, "OSeekableCompressedBuffer::TellG : Not implemented!"},
        {[&] { out.SeekG(1, Buf::Begin, Buf::Forward); },
         "OSeekableCompressedBuffer::SeekG : Not implemented!"},
        {[&] { out.ClearEnd(); }, "OSeekableCompressedBuffer::ClearEnd : Not implemented!"},
        {[&] { (void)out.EndOfFile(); }, "OSeekableCompressedBuffer::EndOfFile : Not implemented!"},
        {[&] { in.Put(&byte, 1); }, "ISeekableCompressedBuffer::Put : Not implemented!"},
        {[&] { (void)in.TellP(); }, "ISeekableCompressedBuffer::TellP : Not implemented!"},
        {[&] { in.SeekP(0, Buf::Begin, Buf::Forward); },
         "ISeekableCompressedBuffer::SeekP : Not implemented!"},
        {[&] { in.Clear(); }, "ISeekableCompressedBuffer::Clear : Not implemented!"},
        // ClearMemory clears first.
        {[&] { in.ClearMemory(); }, "ISeekableCompressedBuffer::Clear : Not implemented!"},
        {[&] { in.ClearEnd(); }, "ISeekableCompressedBuffer::ClearEnd : Not implemented!"},
        {[&] { in.Flush(); }, "ISeekableCompressedBuffer::Flush : Not implemented!"},
    };
    // The calls run only here, on the buffers captured by reference, and the whole text is
    // compared, so a renamed class or operation fails the test.
    CompressionTest::ExpectErrorTexts(cases);
}

}  // namespace
