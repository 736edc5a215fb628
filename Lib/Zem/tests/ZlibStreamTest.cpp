/*
 * Exercises the stream and file forms of zlib compression and decompression against stored
 * fixtures. Fixture, Fill and Bytes carry data from disk into a memory stream and back into a
 * string, so the tests compare whole byte strings. A false result means the input isn't in the
 * compressed format, while damage behind a valid prefix raises EZDecompressionError. Stream
 * positions matter throughout, since compression starts at the source's current position.
 */
#include "Zem/ZlibStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Zem {
namespace {

// Opens in binary mode so that no newline translation alters the bytes. A missing file records a
// failure but doesn't stop the test, which goes on with an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(ZEM_TESTDATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
    // Dropping the old contents first keeps a shorter text from leaving a tail of the previous
    // one.
    stream.SetSize(0);
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    stream.SetPosition(0);
}

std::string Bytes(vcl::TMemoryStream& stream) {
    if (stream.GetSize() == 0) {
        return {};
    }
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

TEST(ZlibStreamTest, DecompressesFixturesMadeByPythonZlib) {
    for (const std::string name : {"empty", "text", "noise"}) {
        vcl::TMemoryStream source;
        Fill(source, Fixture(name + ".zs"));
        vcl::TMemoryStream target;
        ASSERT_TRUE(ZlibDecompressStream(source, target)) << name;
        EXPECT_EQ(Bytes(target), Fixture(name + ".bin")) << name;
    }
}

// Comparing bytes rather than round-tripping pins the exact output: a different level or header
// fails here even if the result still decompresses.
TEST(ZlibStreamTest, CompressesAsZlibDoesAtTheDefaultLevel) {
    for (const std::string name : {"empty", "text", "noise"}) {
        vcl::TMemoryStream source;
        Fill(source, Fixture(name + ".bin"));
        vcl::TMemoryStream target;
        ASSERT_TRUE(ZlibCompressStream(source, target));
        EXPECT_EQ(Bytes(target), Fixture(name + ".zs")) << name;
    }
}

TEST(ZlibStreamTest, CompressesFromTheSourcePositionAndOverwritesTheTarget) {
    vcl::TMemoryStream source;
    Fill(source, "skipped|kept content");
    // "skipped|" is 8 bytes long, so compression starts at the "k" of "kept".
    source.SetPosition(8);
    vcl::TMemoryStream target;
    Fill(target, "old data of the target");
    target.SetPosition(5);
    ASSERT_TRUE(ZlibCompressStream(source, target));
    // The explicit length 4 is needed because the literal contains a null byte, at which a plain C
    // string would end after 3.
    EXPECT_EQ(Bytes(target).substr(0, 4), std::string("ZS\x01\x00", 4));
    target.SetPosition(0);
    vcl::TMemoryStream back;
    ASSERT_TRUE(ZlibDecompressStream(target, back));
    EXPECT_EQ(Bytes(back), "kept content");
}

TEST(ZlibStreamTest, PlainAndShortStreamsAreNotCompressedAndKeepTheirPosition) {
    for (const std::string& bytes : {std::string("plain text"), std::string("ZS\x01"),
                                     std::string("ZS\x02\x00xxxx", 8), std::string()}) {
        vcl::TMemoryStream source;
        Fill(source, bytes);
        // The starting positions are 5, 1, 4 and 0, so a call that rewinds to 0 or leaves the
        // position after the bytes it probed is caught.
        source.SetPosition(bytes.size() / 2);
        vcl::TMemoryStream target;
        EXPECT_FALSE(ZlibDecompressStream(source, target));
        EXPECT_EQ(source.GetPosition(), static_cast<std::int64_t>(bytes.size() / 2));
        EXPECT_EQ(target.GetSize(), 0);
    }
}

TEST(ZlibStreamTest, DamagedDataRaisesAClearError) {
    for (const std::string name : {"truncated", "badcheck"}) {
        vcl::TMemoryStream source;
        Fill(source, Fixture(name + ".zs"));
        vcl::TMemoryStream target;
        EXPECT_THROW(ZlibDecompressStream(source, target), EZDecompressionError) << name;
    }
}

TEST(ZlibStreamTest, FilesRoundTrip) {
    const std::string folder = ::testing::TempDir();
    const std::string plain = folder + "zs-plain.bin";
    {
        // The enclosing block closes and flushes the file before ZlibCompressFile reads it.
        std::ofstream out(plain, std::ios::binary);
        out << Fixture("text.bin");
    }
    vcl::TMemoryStream packed;
    ASSERT_TRUE(ZlibCompressFile(plain, packed));
    packed.SetPosition(0);
    const std::string unpacked = folder + "zs-unpacked.bin";
    ASSERT_TRUE(ZlibDecompressToFile(packed, unpacked));
    std::ifstream in(unpacked, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              Fixture("text.bin"));
    EXPECT_THROW(ZlibCompressFile(folder + "zs-missing", packed), vcl::EFOpenError);
}

}  // namespace
}  // namespace Zem

namespace Zem {
namespace {

// Every single-byte change and every cut of a valid stream either decompresses or raises the
// decompression error; nothing else escapes and nothing crashes.
TEST(ZlibStreamTest, DamagedStreamsNeverCrash) {
    const std::string good = Fixture("text.zs");
    // The returned bool is ignored because either answer is acceptable; an exception of another
    // type leaves the lambda and fails the test.
    auto attempt = [](const std::string& bytes) {
        vcl::TMemoryStream source;
        Fill(source, bytes);
        vcl::TMemoryStream target;
        try {
            ZlibDecompressStream(source, target);
        } catch (const EZDecompressionError&) {
        }
    };
    // Starting at 4 leaves the four-byte prefix intact, so the damage lands in the data behind it.
    // The cuts run from the bare prefix to one byte short of the full stream.
    for (std::size_t i = 4; i < good.size(); ++i) {
        std::string damaged = good;
        // XOR with a nonzero constant changes the byte whatever its value, so no pass tests
        // undamaged data by accident.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        attempt(damaged);
        attempt(good.substr(0, i));
    }
}

}  // namespace
}  // namespace Zem
