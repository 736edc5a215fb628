#include "VrelCompression/LZW.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "CompressionErrors.h"
#include "CompressionTestUtil.h"

namespace {

using CompressionTest::BitWriter;
using CompressionTest::Fixture;
using VrelCompression::LZW;

std::string DecodeStream(const std::string& data, LZW::TableSize size = LZW::kTableSize4K) {
    std::istringstream in(data);
    std::ostringstream out;
    LZW codec(in, out, size);
    codec.Decompress();
    return out.str();
}

std::string EncodeStream(const std::string& data, LZW::TableSize size = LZW::kTableSize4K) {
    std::istringstream in(data);
    std::ostringstream out;
    LZW codec(in, out, size);
    codec.Compress();
    return out.str();
}

struct Code {
    unsigned value;
    unsigned width;
};

// The codes of a stream, read with the widths a decoder uses, up to the end code.
std::vector<Code> ReadCodes(const std::string& bytes) {
    std::vector<Code> codes;
    std::size_t bitPos = 0;
    unsigned width = 9;
    unsigned next = 258;
    bool first = true;
    while (bitPos + width <= bytes.size() * 8) {
        unsigned value = 0;
        for (unsigned i = 0; i < width; ++i, ++bitPos) {
            const auto byte = static_cast<unsigned char>(bytes[bitPos / 8]);
            value = (value << 1) | ((byte >> (7 - bitPos % 8)) & 1);
        }
        codes.push_back({value, width});
        if (value == 257) {
            break;
        }
        if (value == 256) {
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        if (!first) {
            ++next;
            if (next == (1u << width) - 1 && width < 12) {
                ++width;
            }
        }
        first = false;
    }
    return codes;
}

// Strips written by the TIFF tools, against the pixels they decode to.
class LZWFixtureTest : public testing::TestWithParam<const char*> {};

TEST_P(LZWFixtureTest, DecodesTiffStrips) {
    const std::string name = GetParam();
    const std::string raw = Fixture(name + ".raw");
    const std::string lzw = Fixture(name + ".lzw");
    EXPECT_EQ(DecodeStream(lzw), raw);
    // Blocks that end inside codes and inside decoded strings give the same bytes.
    for (unsigned step : {1u, 3u, 1000u}) {
        for (unsigned room : {1u, 7u, 4096u}) {
            LZW codec;
            EXPECT_EQ(CompressionTest::Decode(codec, lzw, step, room), raw)
                << "input step " << step << ", output block " << room;
        }
    }
}

TEST_P(LZWFixtureTest, EncodesAsTheTiffWriterDoesUpToItsFirstClear) {
    const std::string raw = Fixture(std::string(GetParam()) + ".raw");
    const std::string encoded = EncodeStream(raw);
    EXPECT_EQ(DecodeStream(encoded), raw);
    // The TIFF writer starts its strip with a clear code and clears one entry earlier (it
    // never creates entry 4,094); up to its first clear the codes are the same.
    std::vector<Code> tiff = ReadCodes(Fixture(std::string(GetParam()) + ".lzw"));
    const std::vector<Code> ours = ReadCodes(encoded);
    ASSERT_FALSE(tiff.empty());
    EXPECT_EQ(tiff.front().value, 256u);
    tiff.erase(tiff.begin());
    std::size_t same = 0;
    while (same < tiff.size() && tiff[same].value != 256) {
        ++same;
    }
    ASSERT_LE(same, ours.size());
    for (std::size_t i = 0; i < same; ++i) {
        ASSERT_EQ(ours[i].value, tiff[i].value) << "code " << i;
        ASSERT_EQ(ours[i].width, tiff[i].width) << "code " << i;
    }
    if (same < tiff.size()) {
        ASSERT_LT(same + 1, ours.size());
        EXPECT_EQ(ours[same + 1].value, 256u);
    }
    // Small blocks make the same stream.
    LZW codec;
    EXPECT_EQ(CompressionTest::Encode(codec, raw, 5, 11), encoded);
}

INSTANTIATE_TEST_SUITE_P(Tiff, LZWFixtureTest, testing::Values("gradient", "noise"));

TEST(LZWTest, OneByteIsANineBitCodeTheEndCodeAndPadding) {
    // 'A' = 0 0100 0001, end = 1 0000 0001, then six zero bits.
    EXPECT_EQ(EncodeStream("A"), std::string("\x20\xC0\x40", 3));
    EXPECT_EQ(DecodeStream(std::string("\x20\xC0\x40", 3)), "A");
}

TEST(LZWTest, CodeNotYetInTheTableDecodes) {
    // Six equal bytes: a, then 258 (aa) and 259 (aaa) each arrive before the decoder has them.
    BitWriter bits;
    for (unsigned code : {97u, 258u, 259u, 257u}) {
        bits.Put(code, 9);
    }
    EXPECT_EQ(EncodeStream("aaaaaa"), bits.Bytes());
    EXPECT_EQ(DecodeStream(bits.Bytes()), "aaaaaa");
}

// A megabyte of clear codes, each followed by two literals (one table entry): every clear
// resets only the entry made since the one before, not the whole 65,536-entry table.
TEST(LZWTest, ClearCodesResetOnlyTheEntriesMadeSinceTheLastClear) {
    BitWriter bits;
    const unsigned rounds = 8 * 1024 * 1024 / 27;
    for (unsigned i = 0; i < rounds; ++i) {
        bits.Put(256, 9);
        bits.Put('a', 9);
        bits.Put('b', 9);
    }
    bits.Put(257, 9);
    std::istringstream in(bits.Bytes());
    std::ostringstream out;
    LZW codec(in, out, LZW::kTableSize64K);
    codec.Decompress();
    ASSERT_EQ(out.str().size(), 2u * rounds);
    EXPECT_EQ(out.str().substr(0, 4), "abab");
    EXPECT_LE(codec.TableEntriesReset(), 65536u + rounds);
}

TEST(LZWTest, LeadingClearCodesAreSkippedAndAnEndCodeFirstGivesNothing) {
    BitWriter bits;
    bits.Put(256, 9);
    bits.Put(256, 9);
    bits.Put('x', 9);
    bits.Put(257, 9);
    EXPECT_EQ(DecodeStream(bits.Bytes()), "x");

    BitWriter endOnly;
    endOnly.Put(257, 9);
    EXPECT_EQ(DecodeStream(endOnly.Bytes()), "");
    LZW codec;
    VrelCompression::BaseCompression::BuffersInfo buffers(16);
    const std::string bytes = endOnly.Bytes();
    std::copy(bytes.begin(), bytes.end(), buffers.input);
    buffers.inputLength = static_cast<unsigned>(bytes.size());
    codec.DecompressInit(buffers);
    EXPECT_TRUE(codec.Decompress(buffers));
    EXPECT_EQ(buffers.outputLength, 0u);
}

TEST(LZWTest, CodeWidthGrowsEarlyAndTheTableClearsBeforeItOverflows) {
    // Noise makes about one new entry per byte, so the table fills many times.
    std::mt19937 rng(5);
    std::string data(70000, '\0');
    for (char& c : data) {
        c = static_cast<char>(rng());
    }
    const std::string encoded = EncodeStream(data);
    EXPECT_EQ(DecodeStream(encoded), data);

    // The first 10-bit code follows the creation of entry 511 (code 254 after a clear), and
    // the clear code follows the creation of entry 4,094 (after 3,837 codes).
    const std::vector<Code> codes = ReadCodes(encoded);
    ASSERT_EQ(codes.back().value, 257u);
    unsigned clears = 0;
    std::size_t sinceClear = 0;
    for (const Code& code : codes) {
        if (code.value == 256) {
            ++clears;
            EXPECT_EQ(sinceClear, 3837u);
            sinceClear = 0;
            continue;
        }
        if (code.value != 257) {
            // Read with early change, every code names a string that exists.
            ASSERT_LE(code.value, sinceClear == 0 ? 255u : 257u + sinceClear);
            if (sinceClear == 253 || sinceClear == 254) {
                EXPECT_EQ(code.width, sinceClear == 253 ? 9u : 10u);
            }
        }
        ++sinceClear;
    }
    EXPECT_GE(clears, 10u);
}

TEST(LZWTest, LargeTablesRoundTrip) {
    std::mt19937 rng(9);
    std::string data(200000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Repetitive enough to build long strings, noisy enough to fill the table.
        data[i] = static_cast<char>(rng() % 3 == 0 ? rng() : i % 13);
    }
    for (auto size : {LZW::kTableSize8K, LZW::kTableSize64K}) {
        EXPECT_EQ(DecodeStream(EncodeStream(data, size), size), data) << size;
    }
    const std::string zeros(300000, '\0');
    EXPECT_EQ(DecodeStream(EncodeStream(zeros, LZW::kTableSize64K), LZW::kTableSize64K), zeros);
}

TEST(LZWTest, TableSizesOutsideTheRangeAreRefused) {
    for (std::uint32_t size : {0u, 4095u, 65537u}) {
        EXPECT_THROW(LZW(static_cast<LZW::TableSize>(size)),
                     VrelCompression::CompressionInvalidTableSizeException)
            << size;
    }
}

TEST(LZWTest, DataWithoutAnEndCodeDecodesAsFarAsItGoes) {
    const std::string raw = Fixture("gradient.raw");
    const std::string lzw = Fixture("gradient.lzw");
    const std::string cut = DecodeStream(lzw.substr(0, lzw.size() / 2));
    EXPECT_GT(cut.size(), 0u);
    EXPECT_LT(cut.size(), raw.size());
    EXPECT_EQ(raw.compare(0, cut.size(), cut), 0);
}

TEST(LZWTest, BadStreamsRaiseTheirErrors) {
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, unsigned>> codes;  // (code, width)
        bool corrupted;                                    // else: empty input
    };
    const std::vector<Case> cases = {
        {"first code after a clear above 257", {{300, 9}}, true},
        {"code beyond the next free code", {{'a', 9}, {260, 9}}, false},
        {"less than one code", {}, false},
    };
    for (const Case& c : cases) {
        BitWriter bits;
        for (auto [code, width] : c.codes) {
            bits.Put(code, width);
        }
        std::string bytes = bits.Bytes();
        if (c.codes.empty()) {
            bytes = "\x01";
        }
        if (c.corrupted) {
            EXPECT_THROW(DecodeStream(bytes), VrelCompression::CompressionCorruptedStreamException)
                << c.what;
        } else {
            EXPECT_THROW(DecodeStream(bytes), VrelCompression::CompressionEmptyInputStreamException)
                << c.what;
        }
    }
}

TEST(LZWTest, ADataCodeWhenTheTableIsFullIsCorrupt) {
    BitWriter bits;
    unsigned width = 9;
    unsigned next = 258;
    bits.Put('a', width);
    for (; next <= 4095; ++next) {
        bits.Put('b', width);
        if (next + 1 == (1u << width) - 1 && width < 12) {
            ++width;
        }
    }
    bits.Put(257, width);
    // Entries 258..4095 are all there; one more data code cannot be added.
    std::string full = bits.Bytes();
    EXPECT_NO_THROW(DecodeStream(full));
    BitWriter over;
    width = 9;
    over.Put('a', width);
    for (next = 258; next <= 4096; ++next) {
        over.Put('b', width);
        if (next + 1 == (1u << width) - 1 && width < 12) {
            ++width;
        }
    }
    EXPECT_THROW(DecodeStream(over.Bytes()), VrelCompression::CompressionCorruptedStreamException);
}

TEST(LZWTest, EncodingNothingIsRefused) {
    LZW codec;
    VrelCompression::BaseCompression::BuffersInfo buffers(64);
    EXPECT_THROW(codec.CompressInit(buffers),
                 VrelCompression::CompressionEmptyInputStreamException);
}

// Damaged input must end in a library error or a short result, never a crash or a hang.
TEST(LZWTest, RandomBytesNeverCrash) {
    std::mt19937 rng(11);
    const std::string lzw = Fixture("noise.lzw");
    for (int round = 0; round < 300; ++round) {
        std::string data = lzw.substr(0, 200 + rng() % 3000);
        for (int flips = 0; flips < 4; ++flips) {
            data[rng() % data.size()] = static_cast<char>(rng());
        }
        if (round % 3 == 0) {
            for (char& c : data) {
                c = static_cast<char>(rng());
            }
        }
        try {
            LZW codec;
            const std::string out = CompressionTest::Decode(codec, data, 97, 501);
            EXPECT_LE(out.size(), data.size() * 400);
        } catch (const VrelCompression::CompressionException&) {
        }
    }
}

}  // namespace
