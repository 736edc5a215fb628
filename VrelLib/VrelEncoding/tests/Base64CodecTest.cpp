#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "VrelEncoding/Encoding.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

using VrelEncoding::Base64Codec;
using VrelEncoding::EncodingException;

std::string ReadAll(Vrel::BinaryStreamBuf& buffer) {
    std::string bytes;
    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    buffer.Copy(bytes, buffer.Size());
    return bytes;
}

std::string Encode(const std::string& bytes) {
    VrelFile::MemoryBuffer in(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
    VrelFile::MemoryBuffer out(65536);
    Base64Codec().Encode(in, out);
    return ReadAll(out);
}

std::string Decode(const std::string& text) {
    VrelFile::MemoryBuffer in(text.data(), static_cast<unsigned>(text.size()), 65536);
    VrelFile::MemoryBuffer out(65536);
    Base64Codec().Decode(in, out);
    return ReadAll(out);
}

std::string FileText(const std::string& name) {
    std::ifstream file(std::string(VREL_ENCODING_TESTDATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(Base64CodecTest, EncodeAndDecodeShortForms) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"Man", "TWFu"},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"", ""},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text);
        EXPECT_EQ(Decode(c.text), c.bytes);
    }
}

TEST(Base64CodecTest, BadTextIsRefusedWithTheLibraryMessage) {
    for (const char* text :
         {"TW Fu", "TWFu\n", "TWFuT", "TQ=ATWFu", "TQ===", "TW=u====", "T*Fu", "===="}) {
        try {
            Decode(text);
            ADD_FAILURE() << text;
        } catch (const EncodingException& e) {
            EXPECT_EQ(e.What(), u"An error occurred while encrypting the data.") << text;
        }
    }
}

TEST(Base64CodecTest, PaddingInTheLastGroupCountsAsZero) {
    EXPECT_EQ(Decode("TQ=A"), std::string("M\x00\x00", 3));
}

TEST(Base64CodecTest, Sizes) {
    const Base64Codec codec;
    EXPECT_EQ(codec.CharsNeededToEncode(0), 0u);
    EXPECT_EQ(codec.CharsNeededToEncode(1), 4u);
    EXPECT_EQ(codec.CharsNeededToEncode(3), 4u);
    EXPECT_EQ(codec.CharsNeededToEncode(4), 8u);
    EXPECT_EQ(codec.BytesNeededToDecode(8, 1), 5u);
    EXPECT_EQ(codec.BytesNeededToDecode(6, 0), 0u);
    EXPECT_EQ(codec.BytesNeededToDecode(0, 0), 0u);
    EXPECT_EQ(codec.BytesNeededToDecode(8, 3), 0u);
}

// Inputs encoded by coreutils' base64 (testdata/encoding).
TEST(Base64CodecTest, AgreesWithCoreutils) {
    for (const char* name : {"fox", "empty", "bytes", "long"}) {
        const std::string bytes = FileText(std::string(name) + ".bin");
        const std::string text = FileText(std::string(name) + ".b64");
        EXPECT_EQ(Encode(bytes), text) << name;
        EXPECT_EQ(Decode(text), bytes) << name;
    }
}

// A text of exactly one full chunk that ends in padding is the whole input, not a middle chunk.
TEST(Base64CodecTest, FullLastChunkWithPaddingIsAccepted) {
    std::string bytes(24575, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    const std::string text = Encode(bytes);
    ASSERT_EQ(text.size(), 32768u);
    ASSERT_EQ(text.back(), '=');
    EXPECT_EQ(Decode(text), bytes);
    // Followed by more text, the same chunk is a middle chunk and its padding is refused.
    EXPECT_THROW(Decode(text + "TWFu"), EncodingException);
}

TEST(Base64CodecTest, ReleaseOfTheLastReferenceDeletesTheCodec) {
    auto* codec = new Base64Codec();
    EXPECT_EQ(codec->AddRef(), 1);
    EXPECT_EQ(codec->NbRef(), 1);
    EXPECT_EQ(codec->Release(), 0);
}

}  // namespace
