/*
 * Checks the decoder for compressed RTF on known samples, on streams made by the fixture's
 * encoder, on damaged input and on a corpus of files, and then the MAPI stream wrapper built on
 * it. A stream is a 16-byte header of four little-endian words (size, raw size, type, checksum)
 * followed by the data. The helpers build that header so that a test can falsify one field and
 * keep the rest valid. The decoder reports a status and fills a string; the wrapper turns failure
 * into a MAPI error code.
 */
#include "mapi/CompressedRtf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "MapiTestProvider.h"

namespace MailReaders::testing {
namespace {

// Takes ints so that byte values above 0x7F can be listed without a narrowing error where char is
// signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Writes the lowest byte first whatever the byte order of the host: 45 becomes 2D 00 00 00.
void PutLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A header with a correct CRC over the data.
std::string WithHeader(const std::string& data, std::uint32_t rawSize,
                       std::uint32_t type = kCompressedRtfTypeCompressed) {
    std::string stream;
    // The size field does not count itself but does count the other three header words, hence the
    // 12. With 33 bytes of data it holds 45, and the whole stream is 49 bytes long.
    PutLE32(stream, static_cast<std::uint32_t>(data.size() + 12));
    PutLE32(stream, rawSize);
    PutLE32(stream, type);
    // The stored form gets 0 here; a checksum is computed for compressed data alone.
    PutLE32(stream,
            type == kCompressedRtfTypeCompressed
                ? CompressedRtfCrc(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())
                : 0);
    return stream + data;
}

// The two examples of the published format.
const std::string kHelloWorld =
    Bytes({0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1,
           0xc5, 0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32,
           0x35, 0x42, 0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62,
           0x77, 0x05, 0xb0, 0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0});
const std::string kRepeated = Bytes({0x1a, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x4c, 0x5a,
                                     0x46, 0x75, 0xe2, 0xd4, 0x4b, 0x51, 0x41, 0x00, 0x04, 0x20,
                                     0x57, 0x58, 0x59, 0x5a, 0x0d, 0x6e, 0x7d, 0x01, 0x0e, 0xb0});

TEST(CompressedRtfTest, ThePublishedExamplesDecode) {
    // The dictionary is filled before decoding starts, so a reference may point at text that the
    // stream itself never spelled out.
    EXPECT_EQ(CompressedRtfInitialDictionary().size(), 207u);
    std::string text;
    ASSERT_EQ(DecodeCompressedRtf(kHelloWorld, text), TCompressedRtfStatus::Ok);
    EXPECT_EQ(text, "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
    // A reference that overlaps the bytes it is writing repeats them.
    ASSERT_EQ(DecodeCompressedRtf(kRepeated, text), TCompressedRtfStatus::Ok);
    EXPECT_EQ(text, "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}");
}

TEST(CompressedRtfTest, OurStreamsDecodeToTheirText) {
    std::string large;
    // The number repeats after 37 lines, which gives the encoder plenty to refer back to. The text
    // comes to more than 9000 bytes, over twice the dictionary.
    for (int i = 0; i < 700; ++i) {
        large += "{\\par line " + std::to_string(i % 37) + "}";
    }
    const std::string cases[] = {
        "",
        "{\\rtf1}",
        std::string(300, 'a'),  // runs that copy what they write
        "{\\rtf1\\ansi\\mac\\deff0\\deftab720 \\b\\i\\u\\tab\\tx}",  // dictionary words
        large,  // past the dictionary's 4096 bytes: its positions wrap
    };
    for (const auto& original : cases) {
        const std::string stream = fixture::EncodeCompressedRtf(original);
        std::string text;
        ASSERT_EQ(DecodeCompressedRtf(stream, text), TCompressedRtfStatus::Ok) << original.size();
        EXPECT_EQ(text, original);
        // Just the large case is long enough for this check. Literals alone would make a stream
        // longer than its text, so a third of the size proves that the round trip went through
        // references.
        if (original.size() > 1000) {
            EXPECT_LT(stream.size(), original.size() / 3) << "references were used";
        }
    }
}

TEST(CompressedRtfTest, TheStoredFormIsTakenAsItIs) {
    std::string text;
    ASSERT_EQ(
        DecodeCompressedRtf(WithHeader("{\\rtf1 plain}", 13, kCompressedRtfTypeUncompressed), text),
        TCompressedRtfStatus::Ok);
    EXPECT_EQ(text, "{\\rtf1 plain}");
    // The raw size claims 1000000 bytes where 7 are present; the output follows the data.
    ASSERT_EQ(
        DecodeCompressedRtf(WithHeader("{\\rtf1}", 1000000, kCompressedRtfTypeUncompressed), text),
        TCompressedRtfStatus::Ok);
    EXPECT_EQ(text, "{\\rtf1}") << "no more than there is";
}

TEST(CompressedRtfTest, DamagedStreamsAreRefusedOrBounded) {
    // The old content shows that a refused stream also clears the output.
    std::string text = "stale";
    // One byte short of the header.
    EXPECT_EQ(DecodeCompressedRtf(kHelloWorld.substr(0, 15), text), TCompressedRtfStatus::TooShort);
    EXPECT_TRUE(text.empty());
    std::string unknown = kHelloWorld;
    // Byte 8 is the first byte of the type word.
    unknown[8] = 'X';
    EXPECT_EQ(DecodeCompressedRtf(unknown, text), TCompressedRtfStatus::UnknownType);
    std::string flipped = kHelloWorld;
    // Byte 30 lies in the data, past the 16 header bytes, so the header stays intact and the
    // checksum has to catch the change.
    flipped[30] ^= 0x01;
    EXPECT_EQ(DecodeCompressedRtf(flipped, text), TCompressedRtfStatus::BadCrc);
    std::string tooLong = kHelloWorld;
    tooLong[0] = 0x7F;  // COMPSIZE beyond the data
    EXPECT_EQ(DecodeCompressedRtf(tooLong, text), TCompressedRtfStatus::Truncated);
    std::string tiny = kHelloWorld;
    tiny[0] = 0x02;  // COMPSIZE smaller than the header's rest
    EXPECT_EQ(DecodeCompressedRtf(tiny, text), TCompressedRtfStatus::Truncated);

    // Every truncation of a valid stream fails cleanly (the CRC covers the data).
    const std::string stream = fixture::EncodeCompressedRtf(std::string(500, 'z') + "{\\rtf1}");
    for (std::size_t size = 0; size < stream.size(); ++size) {
        EXPECT_NE(DecodeCompressedRtf(stream.substr(0, size), text), TCompressedRtfStatus::Ok)
            << size;
    }

    // A raw size that claims 4 GiB: output is bounded by the input (17 bytes a reference).
    std::string references;
    // A block is one control byte with its eight bits set, followed by eight two-byte references:
    // 17 bytes in and 8 * 17 = 136 out.
    for (int block = 0; block < 100; ++block) {
        references.push_back(static_cast<char>(0xFF));
        for (int i = 0; i < 8; ++i) {
            // The low four bits hold the length less 2, so 15 stands for 17 bytes; the upper
            // twelve bits are the offset, here 0.
            references += Bytes({0x00, 0x0F});  // 17 bytes from offset 0
        }
    }
    ASSERT_EQ(DecodeCompressedRtf(WithHeader(references, 0xFFFFFFFFu), text),
              TCompressedRtfStatus::Ok);
    EXPECT_EQ(text.size(), 100u * 8 * 17) << "no end reference: the data's end ends it";
    // A raw size smaller than the data: output stops there.
    ASSERT_EQ(DecodeCompressedRtf(WithHeader(references, 10), text), TCompressedRtfStatus::Ok);
    // Offset 0 is the start of the prefilled dictionary, and the limit cuts the first reference
    // after 10 of its 17 bytes.
    EXPECT_EQ(text, "{\\rtf1\\ans");
    // Half a reference at the end.
    ASSERT_EQ(DecodeCompressedRtf(WithHeader(Bytes({0x02, 'A', 0x00}), 100), text),
              TCompressedRtfStatus::Ok);
    // In the control byte 0x02 the lowest bit is clear, which makes 'A' a literal, and the next is
    // set and calls for a two-byte reference. One byte is left, so decoding ends there and keeps
    // what it has.
    EXPECT_EQ(text, "A");
}

// The fuzzer's seeds and every crasher it found decode without fault.
TEST(CompressedRtfTest, TheFuzzCorpusReplays) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VREL_COMPRESSED_RTF_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string stream((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        std::string text;
        // The status is ignored because corpus files may be damaged; returning at all and keeping
        // to the size bound is what counts.
        DecodeCompressedRtf(stream, text);
        // A two-byte reference yields at most 17 bytes, which is 8.5 for one byte of input, so 9
        // is a bound that valid output cannot pass.
        EXPECT_LE(text.size(), 9 * stream.size()) << entry.path();
        ++files;
    }
    // An empty corpus folder would otherwise pass without testing anything.
    EXPECT_GE(files, 3);
}

using WrapCompressedRtfTest = MapiFixtureTest;

TEST_F(WrapCompressedRtfTest, TheWrappedStreamReadsTheText) {
    std::shared_ptr<IMapiStream> uncompressed;
    ASSERT_EQ(
        WrapCompressedRTFStream(std::make_shared<TMapiMemoryStream>(kHelloWorld), 0, uncompressed),
        S_OK);
    // Shorter than the 43 bytes of text, so the loop needs several reads and the stream must keep
    // its position between them.
    char buffer[8];
    std::string text;
    for (;;) {
        std::uint32_t read = 0;
        ASSERT_EQ(uncompressed->Read(buffer, sizeof buffer, &read), S_OK);
        // The end shows as a successful read of zero bytes, not as an error code.
        if (read == 0) {
            break;
        }
        text.append(buffer, read);
    }
    EXPECT_EQ(text, "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
    std::string damaged = kHelloWorld;
    damaged[20] ^= 0x40;
    EXPECT_EQ(
        WrapCompressedRTFStream(std::make_shared<TMapiMemoryStream>(damaged), 0, uncompressed),
        MAPI_E_CORRUPT_DATA);
    // The pointer still held the stream from the first call, so this shows that a failed call
    // clears it.
    EXPECT_EQ(uncompressed, nullptr);
    EXPECT_EQ(WrapCompressedRTFStream(std::make_shared<TMapiMemoryStream>(kHelloWorld), MAPI_MODIFY,
                                      uncompressed),
              MAPI_E_NO_SUPPORT)
        << "read-only";
    EXPECT_EQ(WrapCompressedRTFStream(nullptr, 0, uncompressed), MAPI_E_INVALID_PARAMETER);
}

}  // namespace
}  // namespace MailReaders::testing
