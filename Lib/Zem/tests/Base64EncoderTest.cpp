/*
 * Checks that bytes become Base64 text and come back unchanged. Encode and Decode each fill or
 * empty a fresh memory stream through a new TBase64Encoder and fail the test if the call returns
 * false. The tests compare their results with fixed vectors, with text broken into lines and with
 * damaged text.
 */
#include "Zem/Base64Encoder.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

std::string Encode(const std::string& bytes, bool lineBreaks = false) {
    vcl::TMemoryStream source;
    source.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TBase64Encoder encoder;
    encoder.SetLineBreaks(lineBreaks);
    std::string text;
    EXPECT_TRUE(encoder.EncodeToString(source, text));
    return text;
}

std::string Decode(const std::string& text) {
    vcl::TMemoryStream target;
    TBase64Encoder encoder;
    EXPECT_TRUE(encoder.DecodeString(text, target));
    std::string bytes(static_cast<std::size_t>(target.GetSize()), '\0');
    target.SetPosition(0);
    target.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

TEST(Base64EncoderTest, Rfc4648Vectors) {
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Man", "TWFu"},
        {"M", "TQ=="},
        {"Ma", "TWE="},
    };
    for (const auto& [bytes, text] : rows) {
        EXPECT_EQ(Encode(bytes), text) << bytes;
        EXPECT_EQ(Decode(text), bytes) << text;
    }
}

TEST(Base64EncoderTest, EveryByteRoundTripsAndLineBreaksDecode) {
    std::string bytes;
    // 769 bytes: 7 is odd, so i * 7 gives all 256 byte values in each run of 256, and the one byte
    // beyond a multiple of 3 makes the text end in a padded group.
    for (int i = 0; i < 256 * 3 + 1; ++i) {
        bytes += static_cast<char>(i * 7);
    }
    const std::string plain = Encode(bytes);
    EXPECT_EQ(plain.find('\r'), std::string::npos);
    EXPECT_EQ(Decode(plain), bytes);

    const std::string broken = Encode(bytes, true);
    ASSERT_GT(broken.size(), 76u);
    EXPECT_EQ(broken.substr(76, 2), "\r\n");
    // The second line starts at 78, after 76 characters and the two-byte break, so the next break
    // is at 78 + 76 = 154.
    EXPECT_EQ(broken.find("\r\n", 78), 76u + 2 + 76);
    EXPECT_EQ(Decode(broken), bytes);
}

TEST(Base64EncoderTest, DamagedGroupsAreSkippedExceptAtTheEnd) {
    EXPECT_EQ(Decode("TW*uTWFu"), "Man");   // a broken group in the middle is skipped
    EXPECT_EQ(Decode("TWFuTWE"), "ManMa");  // a short group at the very end keeps its bytes
    EXPECT_EQ(Decode("TWFu!"), "Man");
}

TEST(Base64EncoderTest, DecodeLeavesTargetEndingAfterTheBytes) {
    vcl::TMemoryStream target;
    target.WriteBuffer("0123456789", 10);
    target.SetPosition(0);
    TBase64Encoder encoder;
    // Writing three bytes over ten must also cut the stream, or the old digits 3456789 would
    // follow the result.
    encoder.DecodeString("TWFu", target);
    EXPECT_EQ(target.GetSize(), 3);
}

}  // namespace
}  // namespace Zem
