#include "VrelBase/BinaryStream.h"

#include <gtest/gtest.h>

#include "vrelbasetest/TestBuffers.h"

namespace {

using Vrel::BinaryStream;
using Vrel::WString;
using VrelTest::OneWaySource;
using VrelTest::VectorBuffer;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

template <class Value>
std::string Encoded(const Value& value) {
    VectorBuffer buffer;
    BinaryStream stream(buffer);
    stream << value;
    return Hex(buffer.Bytes());
}

TEST(BinaryStream, BinaryFormsOfTheBuiltInTypes) {
    EXPECT_EQ(Encoded(std::int32_t(1)), "01 00 00 00");
    EXPECT_EQ(Encoded(std::uint32_t(0xA1B2C3D4)), "D4 C3 B2 A1");
    EXPECT_EQ(Encoded(std::int16_t(-2)), "FE FF");
    EXPECT_EQ(Encoded(std::uint8_t(0x7F)), "7F");
    EXPECT_EQ(Encoded(true), "01");
    EXPECT_EQ(Encoded(1.0), "00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(Encoded(1.0f), "00 00 80 3F");
    EXPECT_EQ(Encoded(std::string()), "00 00");
    EXPECT_EQ(Encoded(WString(u"ab")), "02 00 61 00 62 00");
    EXPECT_EQ(Encoded("hi"), "02 00 68 69");
}

TEST(BinaryStream, LengthPrefixSwitchesToSixBytesAt65535) {
    EXPECT_EQ(Encoded(std::string(65534, 'x')).substr(0, 5), "FE FF");
    EXPECT_EQ(Encoded(std::string(65535, 'x')).substr(0, 17), "FF FF FF FF 00 00");
}

TEST(BinaryStream, ValuesRoundTrip) {
    VectorBuffer buffer;
    BinaryStream out(buffer);
    const std::string longText(70000, 'q');
    const WString wide = u"\u00E9\U0001F600";
    out << std::int32_t(-5) << std::uint16_t(65000) << 3.25 << 2.5f << false << longText << wide
        << std::string("tail") << std::int64_t(-1234567890123);
    BinaryStream in(buffer);
    std::int32_t i = 0;
    std::uint16_t u = 0;
    double d = 0;
    float f = 0;
    bool b = true;
    std::string text;
    WString wideText;
    std::string tail;
    std::int64_t big = 0;
    in >> i >> u >> d >> f >> b >> text >> wideText >> tail >> big;
    EXPECT_EQ(i, -5);
    EXPECT_EQ(u, 65000);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(f, 2.5f);
    EXPECT_FALSE(b);
    EXPECT_EQ(text, longText);
    EXPECT_EQ(wideText, wide);
    EXPECT_EQ(tail, "tail");
    EXPECT_EQ(big, -1234567890123);
}

TEST(BinaryStream, AShortBufferThrowsOnReadAndWrite) {
    VectorBuffer buffer(
        "\x05\x00"
        "abc");
    BinaryStream in(buffer);
    std::string text;
    EXPECT_THROW(in >> text, Vrel::BinaryStreamGetEOFException);

    VectorBuffer limited;
    limited.putLimit = 3;
    BinaryStream out(limited);
    EXPECT_THROW(out << std::int32_t(7), Vrel::BinaryStreamPutEOFException);
}

TEST(BinaryStream, AHugeLengthPrefixOverFewBytesFailsWithoutAHugeAllocation) {
    // A damaged prefix promises 4 billion characters; only 6 bytes follow.
    struct Case {
        std::string bytes;
    };
    for (const Case& c : {Case{std::string("\xFF\xFF\xFF\xFF\xFF\xFF"
                                           "abcdef",
                                           12)},
                          Case{std::string("\xFF\xFF\x00\x00\x00\x80"
                                           "abcdef",
                                           12)}}) {
        OneWaySource source(c.bytes);
        BinaryStream in(source);
        std::string text;
        EXPECT_THROW(in >> text, Vrel::BinaryStreamGetEOFException);
        EXPECT_LE(text.capacity(), 1u << 17);

        OneWaySource wideSource(c.bytes);
        BinaryStream wideIn(wideSource);
        WString wide;
        EXPECT_THROW(wideIn >> wide, Vrel::BinaryStreamGetEOFException);
    }
}

TEST(BinaryStream, CopyIntoATypedStreamWritesItsBuffer) {
    VectorBuffer source("payload");
    VectorBuffer target;
    BinaryStream stream(target);
    EXPECT_EQ(source.Copy(stream, 7), 7u);
    EXPECT_EQ(target.Bytes(), "payload");
}

TEST(BinaryStream, AnOwningStreamDeletesItsBuffer) {
    struct Watched : VectorBuffer {
        explicit Watched(bool* gone) : gone(gone) {}
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    { BinaryStream stream(new Watched(&gone), true); }
    EXPECT_TRUE(gone);
}

}  // namespace
