/*
 * Checks the zlib-wrapped codec and the raw deflate codec along two routes: whole streams through
 * Compress and Decompress, and piecewise through the Encode and Decode helpers on a codec built
 * without streams. Output is compared with stored fixtures and with zlib's own inflate, so an
 * error that compression and decompression share cannot cancel itself out. The remaining tests pin
 * down the container format, level checks, error details, truncated input, reuse after a failure
 * and random damage.
 */
#include "VrelCompression/ZLib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>

#include "CompressionErrors.h"
#include "CompressionTestUtil.h"
#include "VrelBase/MessageInfo.h"

namespace {

using CompressionTest::Fixture;
using VrelCompression::CompressionException;
using VrelCompression::ZIPZLib;
using VrelCompression::ZLib;

enum class Kind { kZLib, kRaw };

// Decoding needs no level, but the stream constructors refuse 0, so a valid 1 is passed.
std::string DecodeStream(Kind kind, const std::string& data) {
    std::istringstream in(data);
    std::ostringstream out;
    if (kind == Kind::kZLib) {
        ZLib codec(in, out, 1, 8, 15);
        codec.Decompress();
    } else {
        ZIPZLib codec(in, out, 1);
        codec.Decompress();
    }
    return out.str();
}

std::string EncodeStream(Kind kind, const std::string& data, int level = 6) {
    std::istringstream in(data);
    std::ostringstream out;
    if (kind == Kind::kZLib) {
        ZLib codec(in, out, level, 8, 15);
        codec.Compress();
    } else {
        ZIPZLib codec(in, out, level);
        codec.Compress();
    }
    return out.str();
}

// zlib's own one-shot inflate, independent of the codec.
std::string Inflate(const std::string& data, int windowBits, std::size_t expected) {
    // Positive windowBits make inflate expect the zlib header and verify the Adler-32 trailer;
    // negative ones select raw deflate, which has neither.
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, windowBits), Z_OK);
    // The 16 spare bytes let slightly overlong output appear as a size mismatch; anything longer
    // fails the Z_STREAM_END check below.
    std::string out(expected + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for everything in one call, so any result but Z_STREAM_END means the stream is
    // incomplete, damaged or larger than the room given.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::string ErrorText(const CompressionException& e) {
    // Narrows the text unit by unit, which is enough for the ASCII parts the tests look for. Both
    // What() calls must refer to the same string, since their iterators form one range.
    return std::string(e.What().begin(), e.What().end());
}

struct FixtureCase {
    const char* compressed;
    const char* plain;
    Kind kind;
};

class ZLibFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(ZLibFixtureTest, DecodesStreamsOfPythonsZlib) {
    const FixtureCase& c = GetParam();
    const std::string compressed = Fixture(c.compressed);
    const std::string plain = Fixture(c.plain);
    EXPECT_EQ(DecodeStream(c.kind, compressed), plain);
    // Steps of one byte split headers, codes and trailer between calls, and one byte of room
    // leaves output pending, so the codec has to carry its state across steps. Each of the nine
    // combinations gets a new codec.
    for (unsigned step : {1u, 100u, 16384u}) {
        for (unsigned room : {1u, 333u, 16384u}) {
            std::unique_ptr<ZLib> codec =
                c.kind == Kind::kZLib ? std::make_unique<ZLib>() : std::make_unique<ZIPZLib>();
            EXPECT_EQ(CompressionTest::Decode(*codec, compressed, step, room), plain)
                << "input step " << step << ", output block " << room;
        }
    }
}

TEST_P(ZLibFixtureTest, OwnOutputInflatesWithZlibItself) {
    const FixtureCase& c = GetParam();
    const std::string plain = Fixture(c.plain);
    const int windowBits = c.kind == Kind::kZLib ? 15 : -15;
    for (int level : {1, 9}) {
        const std::string encoded = EncodeStream(c.kind, plain, level);
        EXPECT_EQ(Inflate(encoded, windowBits, plain.size()), plain) << level;
        EXPECT_EQ(DecodeStream(c.kind, encoded), plain) << level;
    }
    std::unique_ptr<ZLib> codec =
        c.kind == Kind::kZLib ? std::make_unique<ZLib>() : std::make_unique<ZIPZLib>();
    // The small sizes make the encoder hand out its result in many pieces, which together must
    // still form one valid stream.
    const std::string small = CompressionTest::Encode(*codec, plain, 1000, 64);
    EXPECT_EQ(Inflate(small, windowBits, plain.size()), plain);
}

INSTANTIATE_TEST_SUITE_P(Python, ZLibFixtureTest,
                         testing::Values(FixtureCase{"text.zlib", "text.bin", Kind::kZLib},
                                         FixtureCase{"noise.zlib", "noise.bin", Kind::kZLib},
                                         FixtureCase{"text.deflate", "text.bin", Kind::kRaw}));

TEST(ZLibTest, RawDeflateHasNoHeaderNorChecksumAndTheTwoFormsDoNotMix) {
    const std::string plain = Fixture("text.bin");
    const std::string zlibData = EncodeStream(Kind::kZLib, plain);
    const std::string raw = EncodeStream(Kind::kRaw, plain);
    // The zlib form is the raw form between a two-byte header and an Adler-32 trailer.
    ASSERT_EQ(zlibData.size(), raw.size() + 6);
    EXPECT_EQ(zlibData.substr(2, raw.size()), raw);
    // adler32 with a null buffer returns the checksum's starting value, 1.
    const uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(plain.data()),
                static_cast<uInt>(plain.size()));
    const std::string trailer = zlibData.substr(zlibData.size() - 4);
    // The trailer is stored most significant byte first, so its first byte is the checksum's top
    // byte and its last the lowest.
    EXPECT_EQ(static_cast<unsigned char>(trailer[0]), (adler >> 24) & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(trailer[3]), adler & 0xFF);
    EXPECT_THROW(DecodeStream(Kind::kZLib, raw), CompressionException);
    // A zlib header's first byte ends in the method number 8, as in 0x78. Read as raw deflate, its
    // low three bits 000 announce a stored block, whose length and complement then do not match.
    EXPECT_THROW(DecodeStream(Kind::kRaw, zlibData), CompressionException);
}

TEST(ZLibTest, EachDrainedStepEndsWithASyncFlushMarker) {
    const std::string plain = Fixture("text.bin");
    ZLib codec;
    const std::string encoded = CompressionTest::Encode(codec, plain, 16384, 65536);
    // A sync flush ends with an empty stored block: length 0000, then its complement FFFF. The
    // explicit 4 is needed because the literal starts with a zero byte; without it the search text
    // would be empty and found in any string.
    EXPECT_NE(encoded.find(std::string("\x00\x00\xFF\xFF", 4)), std::string::npos);
    EXPECT_EQ(Inflate(encoded, 15, plain.size()), plain);
}

TEST(ZLibTest, LevelZeroStoresAndTheStreamFormsRefuseBadLevels) {
    const std::string plain = Fixture("noise.bin");
    // The constructor without streams takes level 0, which the stream constructors below refuse.
    ZLib store(0, 8, 15);
    const std::string stored = CompressionTest::Encode(store, plain, 65536, 65536);
    EXPECT_GT(stored.size(), plain.size());
    // The stored block holds the bytes unchanged.
    EXPECT_NE(stored.find(plain.substr(0, 100)), std::string::npos);
    EXPECT_EQ(Inflate(stored, 15, plain.size()), plain);

    std::istringstream in(plain);
    std::ostringstream out;
    // The refusal comes from the constructor itself, before any Compress call. -1 is zlib's own
    // "default level" value and is refused too.
    for (int level : {0, 10, -1}) {
        EXPECT_THROW(ZLib(in, out, level, 8, 15),
                     VrelCompression::CompressionInvalidCompressionLevelException)
            << level;
        EXPECT_THROW(ZIPZLib(in, out, level),
                     VrelCompression::CompressionInvalidCompressionLevelException)
            << level;
    }
}

TEST(ZLibTest, ZlibFailuresCarryTheFileLineAndResult) {
    // A level that zlib refuses fails at the first step.
    ZLib badLevel(10, 8, 15);
    VrelCompression::BaseCompression::BuffersInfo buffers(64);
    try {
        badLevel.CompressInit(buffers);
        FAIL() << "level 10 accepted";
    } catch (const CompressionException& e) {
        const std::string text = ErrorText(e);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(text.rfind("There is an error in ZLib ZLib.cpp:", 0), 0u) << text;
        // -2 is Z_STREAM_ERROR, zlib's answer to a parameter out of range.
        EXPECT_NE(text.find("(-2)."), std::string::npos) << text;
        ASSERT_TRUE(e.GetMessageInfo());
        EXPECT_STREQ(e.GetMessageInfo()->GetModule(), "VrelCompression");
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 0);
        ASSERT_EQ(e.GetMessageInfo()->GetParameters().size(), 3u);
        EXPECT_EQ(e.GetMessageInfo()->GetParameters()[2], u"-2");
    }
    // A stream that needs a preset dictionary.
    try {
        DecodeStream(Kind::kZLib, Fixture("dictionary.zlib"));
        FAIL() << "dictionary stream accepted";
    } catch (const CompressionException& e) {
        // 2 is Z_NEED_DICT, a positive result, so the codec must not treat only negative codes as
        // failures.
        EXPECT_NE(ErrorText(e).find("(2)."), std::string::npos) << ErrorText(e);
    }
    // Corrupt data.
    std::string corrupt = Fixture("text.zlib");
    // Byte 2 is the first after the zlib header. The low three bits of 0xFF announce a final block
    // of the reserved type 3, which inflate rejects with Z_DATA_ERROR, -3.
    corrupt[2] = static_cast<char>(0xFF);
    try {
        DecodeStream(Kind::kZLib, corrupt);
        FAIL() << "corrupt stream accepted";
    } catch (const CompressionException& e) {
        EXPECT_NE(ErrorText(e).find("(-3)."), std::string::npos) << ErrorText(e);
    }
}

TEST(ZLibTest, TruncatedDataIsANormalEndAndTrailingBytesAreIgnored) {
    const std::string plain = Fixture("text.bin");
    const std::string compressed = Fixture("text.zlib");
    const std::string cut = DecodeStream(Kind::kZLib, compressed.substr(0, compressed.size() / 2));
    EXPECT_GT(cut.size(), 0u);
    EXPECT_LT(cut.size(), plain.size());
    // What was decoded before the cut must be an exact prefix of the plain text.
    EXPECT_EQ(plain.compare(0, cut.size(), cut), 0);
    EXPECT_EQ(DecodeStream(Kind::kZLib, compressed + std::string(300, '\n')), plain);
}

TEST(ZLibTest, ACodecIsUsableAgainAfterAnError) {
    const std::string compressed = Fixture("text.zlib");
    std::string corrupt = compressed;
    corrupt[2] = static_cast<char>(0xFF);
    ZLib codec;
    // The same codec object serves both calls, so the failed one must not leave state behind that
    // spoils the next.
    EXPECT_THROW(CompressionTest::Decode(codec, corrupt, 4096, 4096), CompressionException);
    EXPECT_EQ(CompressionTest::Decode(codec, compressed, 4096, 4096), Fixture("text.bin"));
}

TEST(ZLibTest, RandomDamageNeverCrashes) {
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    const std::string compressed = Fixture("text.deflate");
    for (int round = 0; round < 200; ++round) {
        // The requested length runs from 50 to 49 past the end, and substr clamps it, so some
        // rounds keep the full length and others are truncated.
        std::string data = compressed.substr(0, 50 + rng() % compressed.size());
        for (int flips = 0; flips < 3; ++flips) {
            data[rng() % data.size()] = static_cast<char>(rng());
        }
        try {
            ZIPZLib codec;
            // Decoding may succeed or throw CompressionException; another exception type would
            // fail the test.
            CompressionTest::Decode(codec, data, 700, 900);
        } catch (const CompressionException&) {
        }
    }
}

}  // namespace
