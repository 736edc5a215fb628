#include "Zem/XorEncoder.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

const std::string kGuidKey = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

std::string Transform(const std::string& text, const std::string& key, std::uint16_t block) {
    TBaseEncoderStreamAdapter encoder;
    encoder.SetKey(key);
    encoder.SetBufferSize(block);
    TZemStringStream source(text);
    TZemStringStream target;
    EXPECT_TRUE(encoder.Encode(source, target));
    return target.DataString();
}

TEST(XorEncoderTest, RoundTripAcrossBlockSizes) {
    for (std::size_t length : {0u, 1u, 37u, 38u, 39u, 2047u, 2048u, 2049u, 5000u}) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = static_cast<char>(i * 7 + 3);
        }
        for (std::uint16_t block : {std::uint16_t(1), std::uint16_t(38), std::uint16_t(2048)}) {
            const std::string coded = Transform(text, kGuidKey, block);
            ASSERT_EQ(coded.size(), length);
            EXPECT_EQ(Transform(coded, kGuidKey, block), text) << length << " " << block;
        }
    }
}

TEST(XorEncoderTest, KeyCyclesWithoutItsLastCharacter) {
    const std::string zeros(80, '\0');
    const std::string coded = XorEncodeString(zeros, kGuidKey);
    ASSERT_EQ(coded.size(), 80u);
    for (std::size_t i = 0; i < coded.size(); ++i) {
        EXPECT_EQ(coded[i], kGuidKey[i % 37]) << i;  // byte 38 meets "{" again, never "}"
    }
    EXPECT_EQ(coded.find('}'), std::string::npos);
    EXPECT_EQ(XorDecodeString(coded, kGuidKey), zeros);
    EXPECT_EQ(XorEncodeString("", kGuidKey), "");
}

TEST(XorEncoderTest, TargetHoldsExactlyTheOutput) {
    TBaseEncoderStreamAdapter encoder;
    encoder.SetKey(kGuidKey);
    TZemStringStream source("abc");
    TZemStringStream target("left-over content");
    EXPECT_TRUE(encoder.Decode(source, target));
    EXPECT_EQ(target.DataString().size(), 3u);
}

TEST(XorEncoderTest, FailedWriteReportsFalse) {
    class Refusing : public TZemStringStream {
    public:
        std::int32_t Write(const void*, std::int32_t) override { return 0; }
    };
    TBaseEncoderStreamAdapter encoder;
    encoder.SetKey(kGuidKey);
    TZemStringStream source("some text");
    Refusing target;
    EXPECT_FALSE(encoder.Encode(source, target));
}

TEST(XorEncoderTest, StringStreamWritesNeverShorten) {
    TZemStringStream s("0123456789");
    s.Seek(2, vcl::TSeekOrigin::soBeginning);
    EXPECT_EQ(s.Write("abc", 3), 3);
    EXPECT_EQ(s.DataString(), "01abc56789");
    s.Seek(9, vcl::TSeekOrigin::soBeginning);
    s.Write("xyz", 3);
    EXPECT_EQ(s.DataString(), "01abc5678xyz");
    EXPECT_EQ(s.Seek(100, vcl::TSeekOrigin::soBeginning), 12);
    EXPECT_EQ(s.Seek(-100, vcl::TSeekOrigin::soCurrent), 0);
    EXPECT_EQ(s.Seek(-2, vcl::TSeekOrigin::soEnd), 10);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "yz");
    s.SetSize(4);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.DataString(), "01ab");
}

}  // namespace
}  // namespace Zem
