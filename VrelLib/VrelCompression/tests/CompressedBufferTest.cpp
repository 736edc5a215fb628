/*
 * Exercises the compressing and decompressing stream buffers with LZW, zlib and raw deflate
 * codecs. Helpers push a string through a compressing buffer into memory and read it back through
 * a decompressing one, with the block size and the put size chosen by the test. The parameterised
 * tests run once per codec; the others cover positions, refused operations, targets that accept
 * too little, tiny blocks and damaged data. Fixtures supply both plain data and streams to decode.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#include "CompressionTestUtil.h"
#include "VrelCompression/CompressionException.h"
#include "VrelCompression/ICompressedBuffer.h"
#include "VrelCompression/LZW.h"
#include "VrelCompression/OCompressedBuffer.h"
#include "VrelCompression/ZLib.h"
#include "VrelFile/FileException.h"

namespace {

using CompressionTest::Fixture;
using VrelCompression::BaseCompression;
using VrelCompression::ICompressedBufferT;
using VrelCompression::OCompressedBufferT;
using VrelTest::VectorBuffer;
using Buf = Vrel::BinaryStreamBuf;

enum class Codec { kLZW, kZLib, kRaw };

std::unique_ptr<BaseCompression> MakeCodec(Codec kind) {
    switch (kind) {
        case Codec::kLZW:
            return std::make_unique<VrelCompression::LZW>();
        case Codec::kZLib:
            return std::make_unique<VrelCompression::ZLib>();
        case Codec::kRaw:
            break;
    }
    // The raw case leaves the switch and ends here, so that every path returns a codec.
    return std::make_unique<VrelCompression::ZIPZLib>();
}

// Puts the text in pieces of putSize bytes, the last one shorter if need be. putSize must not be
// 0, or the loop would not advance.
std::string Compress(Codec kind, const std::string& plain, unsigned bufferSize, unsigned putSize) {
    auto codec = MakeCodec(kind);
    VectorBuffer target;
    OCompressedBufferT<unsigned> out(target, codec.get(), bufferSize);
    for (std::size_t done = 0; done < plain.size(); done += putSize) {
        const std::string part = plain.substr(done, putSize);
        out.Write(part.data(), static_cast<unsigned>(part.size()));
    }
    // The flush ends the compressed stream and must come before the target's bytes are taken;
    // without it the result could lack its tail.
    out.Flush();
    return target.Bytes();
}

// Reads until Get returns 0, so a short count along the way does not end the loop. The step must
// be above 0, or the result is empty.
std::string ReadAll(Buf& buffer, unsigned step = 1000) {
    std::string out;
    std::string chunk(step, '\0');
    for (;;) {
        const unsigned got = buffer.Get(chunk.data(), step);
        out.append(chunk.data(), got);
        if (got == 0) {
            break;
        }
    }
    return out;
}

std::string Decompress(Codec kind, const std::string& compressed, unsigned bufferSize) {
    auto codec = MakeCodec(kind);
    VectorBuffer source(compressed);
    // A compressed size of 0 sets no limit, so the whole source is available to the decoder.
    ICompressedBufferT<unsigned> in(source, 0, codec.get(), bufferSize);
    // A step of 777 does not divide the block sizes in use, so reads also straddle block borders.
    std::string out = ReadAll(in, 777);
    EXPECT_TRUE(in.EndOfFile());
    return out;
}

class CompressedBufferTest : public testing::TestWithParam<Codec> {};

// Eight combinations of block and put size, each read back with two block sizes, make 16 round
// trips per codec. A put of 70000 bytes is larger than the largest block and has to be split
// inside a single call.
TEST_P(CompressedBufferTest, RoundTripsWithAnyBlockAndPutSizes) {
    const std::string plain = Fixture("text.bin");
    for (unsigned bufferSize : {64u, 4096u, 65536u}) {
        for (unsigned putSize : {1u, 1000u, 70000u}) {
            if (putSize == 1 && bufferSize == 64) {
                continue;
            }
            const std::string compressed = Compress(GetParam(), plain, bufferSize, putSize);
            // Equal text after decoding would not show whether anything was compressed, so the
            // size is checked too.
            EXPECT_LT(compressed.size(), plain.size());
            for (unsigned readSize : {64u, 16384u}) {
                EXPECT_EQ(Decompress(GetParam(), compressed, readSize), plain)
                    << bufferSize << " " << putSize << " " << readSize;
            }
        }
    }
}

// SeekableCompressedBuffer depends on this: it flushes once per block and decodes each block
// alone.
TEST_P(CompressedBufferTest, EachFlushEndsOneCompleteStream) {
    const std::string plain = Fixture("noise.bin");
    auto codec = MakeCodec(GetParam());
    VectorBuffer target;
    OCompressedBufferT<unsigned> out(target, codec.get(), 4096);
    out.Flush();
    EXPECT_TRUE(target.data.empty()) << "a flush with nothing put writes nothing";
    out.Write(plain.data(), 3000);
    out.Flush();
    // Length of the first stream, and therefore the position where the second begins.
    const unsigned first = static_cast<unsigned>(target.data.size());
    out.Write(plain.data() + 3000, 3000);
    out.Flush();
    ASSERT_GT(target.data.size(), first);
    // Two streams one behind the other; a compressed size keeps the first reader off the second.
    auto reader = MakeCodec(GetParam());
    VectorBuffer source(target.Bytes());
    // The 1024-byte block could otherwise pull bytes of the second stream into the first reader.
    ICompressedBufferT<unsigned> in1(source, first, reader.get(), 1024);
    EXPECT_EQ(ReadAll(in1), plain.substr(0, 3000));
    EXPECT_EQ(source.TellG(), first);
    // Starts where the first reader left the source and uses the same codec again, so constructing
    // a reader must also make the codec ready for a new stream.
    ICompressedBufferT<unsigned> in2(source, 0, reader.get(), 1024);
    EXPECT_EQ(ReadAll(in2), plain.substr(3000, 3000));
}

// Missing data is no error here: the bytes decoded must be a proper, non-empty prefix of the text.
// The helper also expects the reader to report its end.
TEST_P(CompressedBufferTest, DataWithoutItsEndDecodesAsFarAsItGoes) {
    const std::string plain = Fixture("text.bin");
    const std::string compressed = Compress(GetParam(), plain, 65536, 65536);
    const std::string cut = compressed.substr(0, compressed.size() / 2);
    const std::string got = Decompress(GetParam(), cut, 4096);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), plain.size());
    EXPECT_EQ(plain.compare(0, got.size(), got), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedBufferTest,
                         testing::Values(Codec::kLZW, Codec::kZLib, Codec::kRaw));

// Round trips alone would accept a codec whose two directions share the same mistake; decoding
// fixed streams against known plain data does not.
TEST(CompressedBuffer, ReadsStreamsOfOtherTools) {
    struct Case {
        const char* compressed;
        const char* plain;
        Codec codec;
    };
    for (const Case& c : {Case{"text.zlib", "text.bin", Codec::kZLib},
                          Case{"text.deflate", "text.bin", Codec::kRaw},
                          Case{"noise.lzw", "noise.raw", Codec::kLZW},
                          Case{"gradient.lzw", "gradient.raw", Codec::kLZW}}) {
        EXPECT_EQ(Decompress(c.codec, Fixture(c.compressed), 16384), Fixture(c.plain))
            << c.compressed;
    }
}

// The two calls use different units: SeekG counts decoded bytes, while TellG reports how far the
// compressed source has been read.
TEST(CompressedBuffer, TellGIsTheSourcePositionAndSeekGCountsDecodedBytes) {
    const std::string plain = Fixture("text.bin");
    const std::string compressed = Fixture("text.zlib");
    VrelCompression::ZLib codec;
    VectorBuffer source(compressed + "TRAILING BYTES");
    ICompressedBufferT<unsigned> in(source, static_cast<unsigned>(compressed.size()), &codec, 512);
    EXPECT_EQ(in.SeekG(1000, Buf::Current, Buf::Forward), 1000u);
    // Just bounds are checked, because how much input 1000 decoded bytes need depends on the data
    // and the block size.
    EXPECT_LE(in.TellG(), compressed.size());
    EXPECT_GT(in.TellG(), 0u);
    std::string next(10, '\0');
    in.Read(next.data(), 10);
    EXPECT_EQ(next, plain.substr(1000, 10));
    // Position 1000 plus 10 bytes read plus 5 skipped gives 1015.
    EXPECT_EQ(in.SeekG(5, Buf::Current, Buf::Forward), 1015u);
    // Skipping past the end stops there.
    EXPECT_EQ(in.SeekG(1000000, Buf::Current, Buf::Forward), plain.size());
    EXPECT_TRUE(in.EndOfFile());
    EXPECT_EQ(source.TellG(), compressed.size()) << "read beyond the compressed size";
    // Read throws when it cannot deliver everything, where Get would return a short count.
    EXPECT_THROW(in.Read(next.data(), 1), Vrel::BinaryStreamGetEOFException);
    // A forward-only decoder cannot step back from the current position, and seeking from the end
    // is refused even with offset 0.
    EXPECT_THROW(in.SeekG(1, Buf::Current, Buf::Backward), VrelFile::SeekOutOfRangeException);
    EXPECT_THROW(in.SeekG(0, Buf::End, Buf::Forward), VrelFile::SeekOutOfRangeException);
}

// Rewinding used to seek the source to 0 instead of to the start of the compressed data.
TEST(CompressedBuffer, SeekFromTheBeginningRewindsToTheStartOfTheCompressedData) {
    const std::string plain = Fixture("noise.raw");
    const std::string compressed = Fixture("noise.lzw");
    // The 5000 bytes read first exceed a 300-byte block many times over but fit into one of 65536
    // bytes, so rewinding is tried in both situations.
    for (unsigned bufferSize : {300u, 65536u}) {
        VrelCompression::LZW codec;
        VectorBuffer source("HEADER" + compressed);
        // Moves past the six bytes of HEADER, so the compressed data begins at source position 6.
        source.SeekG(6, Buf::Begin, Buf::Forward);
        ICompressedBufferT<unsigned> in(source, 0, &codec, bufferSize);
        std::string head(5000, '\0');
        in.Read(head.data(), 5000);
        EXPECT_EQ(in.SeekG(10, Buf::Begin, Buf::Forward), 10u);
        std::string got(100, '\0');
        in.Read(got.data(), 100);
        EXPECT_EQ(got, plain.substr(10, 100));
        // A second rewind, followed by a full read, shows that the first one left the codec and
        // the source reusable.
        EXPECT_EQ(in.SeekG(0, Buf::Begin, Buf::Forward), 0u);
        EXPECT_EQ(ReadAll(in), plain);
    }
}

// Both buffers can share one codec because ZLib keeps its compression and decompression streams
// apart.
TEST(CompressedBuffer, UnsupportedOperationsNameTheClassAndTheOperation) {
    VrelCompression::ZLib codec;
    VectorBuffer target;
    OCompressedBufferT<unsigned> out(target, &codec, 64);
    VectorBuffer source(Fixture("text.zlib"));
    ICompressedBufferT<unsigned> in(source, 0, &codec, 64);
    char byte = 0;
    const CompressionTest::ErrorCases cases = {
        {[&] { out.SeekP(0, Buf::Begin, Buf::Forward); },
         "OCompressedBufferT<T>::SeekP : Not implemented!"},
        {[&] { out.Get(&byte, 1); }, "OCompressedBufferT<T>::Get : Not implemented!"},
        {[&] { (void)out.TellG(); }, "OCompressedBufferT<T>::TellG : Not implemented!"},
        {[&] { out.SeekG(1, Buf::Begin, Buf::Forward); },
         "OCompressedBufferT<T>::SeekG : Not implemented!"},
        {[&] { out.ClearEnd(); }, "OCompressedBufferT<T>::ClearEnd : Not implemented!"},
        {[&] { (void)out.EndOfFile(); }, "OCompressedBufferT<T>::EndOfFile : Not implemented!"},
        {[&] { in.Put(&byte, 1); }, "ICompressedBufferT<T>::Put : Not implemented!"},
        {[&] { (void)in.TellP(); }, "ICompressedBufferT<T>::TellP : Not implemented!"},
        {[&] { in.SeekP(0, Buf::Begin, Buf::Forward); },
         "ICompressedBufferT<T>::SeekP : Not implemented!"},
        {[&] { in.Clear(); }, "ICompressedBufferT<T>::Clear : Not implemented!"},
        // ClearMemory clears first.
        {[&] { in.ClearMemory(); }, "ICompressedBufferT<T>::Clear : Not implemented!"},
        {[&] { in.ClearEnd(); }, "ICompressedBufferT<T>::ClearEnd : Not implemented!"},
    };
    CompressionTest::ExpectErrorTexts(cases);
}

TEST(CompressedBuffer, AShortTargetFailsInsteadOfLosingBytes) {
    VrelCompression::ZLib codec;
    VectorBuffer target;
    target.putLimit = 10;
    OCompressedBufferT<unsigned> out(target, &codec, 4096);
    const std::string plain = Fixture("noise.bin");
    // Either call may be the one that fails, depending on when a block is handed to the target, so
    // both stand inside the check.
    EXPECT_THROW(
        {
            out.Write(plain.data(), static_cast<unsigned>(plain.size()));
            out.Flush();
        },
        Vrel::BinaryStreamPutEOFException);
}

// A block too small for the codec's output used to make the compression step spin forever.
TEST(CompressedBuffer, ABlockTooSmallForTheCodecFailsInsteadOfSpinning) {
    const std::string plain = Fixture("text.bin");
    for (unsigned bufferSize : {4u, 10u}) {
        VrelCompression::LZW codec;
        VectorBuffer target;
        OCompressedBufferT<unsigned> out(target, &codec, bufferSize);
        // The error is a std::length_error and not a CompressionException, since the block size is
        // at fault and not the data.
        EXPECT_THROW(
            {
                out.Write(plain.data(), 100);
                out.Flush();
            },
            std::length_error)
            << bufferSize;
    }
    // Decoding through a block of one byte still works, a byte at a time.
    VrelCompression::ZLib codec;
    VectorBuffer source(Fixture("text.zlib"));
    ICompressedBufferT<unsigned> in(source, 0, &codec, 1);
    EXPECT_EQ(ReadAll(in), plain);
}

// Decodes shortened and altered streams with random block sizes. Finishing normally or throwing a
// CompressionException both pass; another exception type escapes and fails the test. The decoded
// bytes are not compared, as damage may go unnoticed by the codec.
TEST(CompressedBuffer, DamagedDataNeverHangsOrCrashes) {
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 rng(17);
    for (Codec kind : {Codec::kLZW, Codec::kZLib}) {
        const std::string good = kind == Codec::kLZW ? Fixture("noise.lzw") : Fixture("text.zlib");
        for (int round = 0; round < 100; ++round) {
            // The length starts at 20 and may exceed the data, in which case substr keeps all of
            // it. For 100 bytes it lies between 20 and 119, and values from 100 up cut nothing.
            std::string data = good.substr(0, 20 + rng() % good.size());
            for (int flips = 0; flips < 3; ++flips) {
                data[rng() % data.size()] = static_cast<char>(rng());
            }
            try {
                // Block sizes run from 1 to 5000; adding 1 rules out an empty block.
                Decompress(kind, data, 1 + rng() % 5000);
            } catch (const VrelCompression::CompressionException&) {
            }
        }
    }
}

}  // namespace
