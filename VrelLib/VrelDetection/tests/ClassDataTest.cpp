/*
 * Pins down the two embedded models and the classifiers that run on them. The loaded models are
 * compared with fixed counts, ids and weight ranges, and Serialize writes them back to be matched
 * byte for byte with the blocks they came from. Altered copies of the language block must be
 * refused by ClassData::Load. The classifier tests feed short texts through a buffer; a language
 * answer is an index into the model's classes and becomes a language id through ClassIds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ClassData.h"
#include "DetectionTestSupport.h"
#include "ModelBlocks.h"

namespace {

using namespace VrelDetectionImpl;
using detection_test::Buffer;
using detection_test::FromUtf8;

// The exact numbers describe the embedded data, so replacing a model means updating them here.
TEST(ClassDataTest, EmbeddedBlocksHaveTheirLayout) {
    EXPECT_EQ(kCharsetModelSize, 88268u);
    EXPECT_EQ(kLanguageModelSize, 133670u);
    const ClassData& charset = CharsetModel();
    EXPECT_EQ(charset.GramSize, 2u);
    EXPECT_EQ(charset.Mode, 0);
    EXPECT_EQ(charset.Grams.size(), 12599u);
    // Ids and names are parallel lists: position 2 is -1 here and "other" below.
    EXPECT_EQ(charset.ClassIds, (std::vector<std::int32_t>{1252, 850, -1, 1201, 65001}));
    EXPECT_EQ(charset.ClassNames,
              (std::vector<std::string>{"cp1252", "cp850", "other", "ucs2le", "utf8"}));
    EXPECT_EQ(charset.MinimumMatches, 5);
    EXPECT_FLOAT_EQ(charset.MinimumCoverage, 0.005f);
    EXPECT_EQ(charset.MarginThresholds, (std::vector<std::int8_t>(5, 10)));
    EXPECT_EQ(charset.TrailingParameter, 0);
    // A key holds the first byte of its n-gram in the lowest bits. Each charset n-gram has at
    // least one byte that is high, zero or 0x1B, so a pair of printable ASCII characters is never
    // in this model.
    for (const auto& [key, offset] : charset.Grams) {
        const unsigned char b0 = key & 0xFF;
        const unsigned char b1 = (key >> 8) & 0xFF;
        const auto marked = [](unsigned char b) { return b >= 0x80 || b == 0 || b == 0x1B; };
        ASSERT_TRUE(marked(b0) || marked(b1)) << key;
        // With two-byte n-grams the upper half of the key must stay empty.
        ASSERT_EQ(key >> 16, 0u);
    }
    const ClassData& language = LanguageModel();
    // The filter in front of the look-up never hides a key of either model, and passes over
    // most plain-text windows, which the charset model does not hold.
    for (const ClassData* model : {&charset, &language}) {
        for (const auto& [key, offset] : model->Grams) {
            ASSERT_TRUE(model->MayHold(key)) << key;
        }
    }
    // Since the model holds no printable ASCII pair, each hit counted here is a false one that
    // costs a look-up.
    int passed = 0;
    for (unsigned b0 = 0x20; b0 < 0x7F; ++b0) {
        for (unsigned b1 = 0x20; b1 < 0x7F; ++b1) {
            passed += charset.MayHold(b0 | b1 << 8) ? 1 : 0;
        }
    }
    // There are 95 printable characters and so 9,025 pairs; fewer than 2,256 of them may pass the
    // filter.
    EXPECT_LT(passed, 95 * 95 / 4);
    EXPECT_EQ(language.GramSize, 3u);
    EXPECT_EQ(language.Grams.size(), 11128u);
    EXPECT_EQ(language.ClassIds, (std::vector<std::int32_t>{11, 10, 1, 2, 4, 7, -1, 8, 5}));
    EXPECT_EQ(language.ClassNames[6], "other\\");
    EXPECT_EQ(language.TrailingParameter, 10);
    int penalties = 0;
    for (const auto& [key, offset] : language.Grams) {
        const std::int8_t* weights = language.Weights(key);
        for (unsigned c = 0; c < language.ClassCount; ++c) {
            // A weight is either the penalty -25 or lies between 0 and 100; the count afterwards
            // shows that penalties do occur.
            ASSERT_TRUE(weights[c] == -25 || (weights[c] >= 0 && weights[c] <= 100));
            penalties += weights[c] == -25 ? 1 : 0;
        }
    }
    EXPECT_GT(penalties, 0);
    // "the" is English above all.
    const std::int8_t* the = language.Weights('t' | ('h' << 8) | ('e' << 16));
    // The loop below reads through this pointer, so the test must stop here if the n-gram has no
    // weights.
    ASSERT_NE(the, nullptr);
    int best = 0;
    for (int c = 1; c < 9; ++c) {
        // The strict comparison keeps the earliest class when weights are equal.
        best = the[c] > the[best] ? c : best;
    }
    EXPECT_EQ(language.ClassIds[best], 1);
}

// The size is passed along because the block is binary and may hold zero bytes, at which a C
// string would end.
std::string Block(const unsigned char* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The tag is the one the caller expects; a block that carries another tag must not load.
bool Loads(const std::string& block, const char* tag) {
    ClassData model(tag);
    std::istringstream in(block);
    return model.Load(in);
}

TEST(ClassDataTest, DamagedBlocksFailToLoad) {
    const std::string good = Block(kLanguageModel, kLanguageModelSize);
    EXPECT_TRUE(Loads(good, "LANG"));
    EXPECT_FALSE(Loads(good, "CHAR"));
    std::string version = good;
    // Byte 0 is the tag's length, bytes 1 to 4 are the tag, and byte 5 is the version, which
    // Serialize writes as 2.
    version[5] = 3;
    EXPECT_FALSE(Loads(version, "LANG"));
    EXPECT_FALSE(Loads(good.substr(0, 50000), "LANG"));
    // One byte short loses just the trailing parameter, and that must be noticed too.
    EXPECT_FALSE(Loads(good.substr(0, good.size() - 1), "LANG"));
    EXPECT_FALSE(Loads("", "LANG"));
    // The second entry repeats the first one's n-gram.
    const std::size_t entries = 7 + 106 + 6;
    std::string repeated = good;
    // An entry is 3 n-gram bytes and 9 weights, so the second one starts 12 bytes after the first.
    // Its weights are left alone; the repeated n-gram by itself must be refused.
    repeated.replace(entries + 12, 3, good.substr(entries, 3));
    EXPECT_FALSE(Loads(repeated, "LANG"));
}

CharsetAnswer Charset(const std::string& bytes, unsigned maxBytes = 65536) {
    auto buffer = Buffer(bytes);
    return ClassifyCharset(buffer, maxBytes);
}

std::string Joined(const std::vector<std::string>& samples, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < samples.size() && i < count; ++i) {
        text += samples[i] + " ";
    }
    return text;
}

TEST(ClassDataTest, CharsetClassifier) {
    const std::string french = Joined(detection_test::Samples("french"), 6);
    const std::string english = Joined(detection_test::Samples("english"), 3);
    // Pure ASCII is answered as Windows-1252 and counts as sure, unless a UTF-8 mark precedes it.
    // A single byte, too short for a two-byte n-gram, also gets a sure answer.
    const struct {
        const char* what;
        std::string bytes;
        Vrel::CHARSET charset;
        bool sure;
    } cases[] = {
        {"ascii", "Plain ASCII text, nothing else.", Vrel::CHARSET_CP1252, true},
        {"ascii after the UTF-8 mark", "\xEF\xBB\xBFPlain ASCII text.", Vrel::CHARSET_UTF8, true},
        {"one byte", "\xE9", Vrel::CHARSET_CP1252, true},
        {"french in cp1252", FromUtf8(french, Vrel::CHARSET_CP1252), Vrel::CHARSET_CP1252, true},
        {"french in utf-8", french, Vrel::CHARSET_UTF8, true},
        {"english in ucs-2le", FromUtf8(english, Vrel::CHARSET_UCS2LE), Vrel::CHARSET_UCS2LE, true},
        {"english in ucs-2be", FromUtf8(english, Vrel::CHARSET_UCS2BE), Vrel::CHARSET_UCS2BE, true},
    };
    for (const auto& c : cases) {
        const CharsetAnswer answer = Charset(c.bytes);
        EXPECT_EQ(answer.charset, c.charset) << c.what;
        EXPECT_EQ(answer.sure, c.sure) << c.what;
    }
}

// The results are positions, not scores. An empty list gives -1 twice, so a caller must check
// before using them as an index.
TEST(ClassDataTest, TopTwoKeepsTheEarlierOfEqualScores) {
    int best = 0;
    int second = 0;
    TopTwo({1.0f, 3.0f, 3.0f, 2.0f}, best, second);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(second, 2);
    TopTwo({}, best, second);
    EXPECT_EQ(best, -1);
    EXPECT_EQ(second, -1);
    TopTwo({0.0f, 0.0f}, best, second);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(second, 1);
}

TEST(ClassDataTest, LanguageClassifier) {
    auto english = Buffer(
        "the quick brown fox jumps over the lazy dog while the children are playing in the "
        "garden");
    const LanguageAnswer answer = ClassifyLanguage(english, 65536);
    EXPECT_TRUE(answer.sure);
    EXPECT_EQ(LanguageModel().ClassIds[answer.best], 1);
    // A sure answer has no runner-up: second repeats best.
    EXPECT_EQ(answer.second, answer.best);

    // Two bytes hold no three-byte n-gram, so all scores stay 0. With equal scores the first two
    // classes are named, whose ids are 11 and 10.
    auto tiny = Buffer("ab");
    const LanguageAnswer none = ClassifyLanguage(tiny, 65536);
    EXPECT_FALSE(none.sure);
    EXPECT_EQ(LanguageModel().ClassIds[none.best], 11);
    EXPECT_EQ(LanguageModel().ClassIds[none.second], 10);
    EXPECT_EQ(none.bestScore, 0.0f);
    EXPECT_EQ(none.secondScore, 0.0f);
}

}  // namespace

namespace {

// Writes a model back in the block layout, its n-grams in byte order as the trainer writes
// them: the result must be the embedded block, byte for byte.
std::string Serialize(const ClassData& model) {
    std::string out;
    const auto u8 = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
    // Lowest byte first: 12599 is 0x3137 and is written as 37 31 00 00.
    const auto u32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            u8((value >> (8 * i)) & 0xFF);
        }
    };
    u8(static_cast<unsigned>(model.Tag.size()));
    out += model.Tag;
    u8(2);
    u8(model.ClassCount);
    for (unsigned c = 0; c < model.ClassCount; ++c) {
        // The id -1 of the "other" class becomes four 0xFF bytes.
        u32(static_cast<std::uint32_t>(model.ClassIds[c]));
        u8(static_cast<unsigned>(model.ClassNames[c].size()));
        out += model.ClassNames[c];
    }
    u8(model.GramSize);
    u8(model.Mode);
    u32(static_cast<std::uint32_t>(model.Grams.size()));
    std::vector<std::string> grams;
    // The n-grams are unpacked into strings because their order in the block goes by first byte,
    // whereas a key has its first byte in the lowest bits and would sort by the last one.
    for (const auto& [key, offset] : model.Grams) {
        std::string gram;
        for (unsigned i = 0; i < model.GramSize; ++i) {
            gram.push_back(static_cast<char>((key >> (8 * i)) & 0xFF));
        }
        grams.push_back(gram);
    }
    std::sort(grams.begin(), grams.end(), [](const std::string& a, const std::string& b) {
        // Bytes compare as unsigned, which puts 0xE9 after 'z'; as signed values it would come
        // first.
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    for (const std::string& gram : grams) {
        out += gram;
        // Packs the bytes again in the order used for unpacking, to find the weights of this
        // n-gram.
        std::uint32_t key = 0;
        for (unsigned i = 0; i < model.GramSize; ++i) {
            key |= static_cast<std::uint32_t>(static_cast<unsigned char>(gram[i])) << (8 * i);
        }
        const std::int8_t* weights = model.Weights(key);
        for (unsigned c = 0; c < model.ClassCount; ++c) {
            u8(static_cast<unsigned char>(weights[c]));
        }
    }
    u8(model.MinimumMatches);
    std::uint32_t coverage = 0;
    // Copies the float's bits unchanged; going through a decimal or integer value could alter them
    // and break the byte comparison.
    std::memcpy(&coverage, &model.MinimumCoverage, 4);
    u32(coverage);
    for (const std::int8_t margin : model.MarginThresholds) {
        u8(static_cast<unsigned char>(margin));
    }
    u8(model.TrailingParameter);
    return out;
}

TEST(ClassDataTest, ModelsWrittenBackAreTheEmbeddedBlocks) {
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary blocks.
    EXPECT_TRUE(Serialize(CharsetModel()) == Block(kCharsetModel, kCharsetModelSize));
    EXPECT_TRUE(Serialize(LanguageModel()) == Block(kLanguageModel, kLanguageModelSize));
}

}  // namespace
