// The statistical n-gram models of detection (the charset model over byte pairs and the
// language model over lower-cased UTF-8 byte triples), their scoring and the two classifiers.
// The models are loaded when the library loads and are read-only afterwards: any thread may
// score at once; every classification has its own counters.
//
// Model block (little-endian; nothing follows the last field):
//   offset  size              field
//   0       1                 tag length T
//   1       T                 tag ("CHAR" or "LANG")
//   1+T     1                 version (2)
//   2+T     1                 class count C
//   3+T     C records         class id (i32), name length (u8), name
//   ...     1                 gram size G
//   ...     1                 mode (0)
//   ...     4                 entry count N (u32)
//   ...     N * (G + C)       n-gram bytes, then one signed weight byte per class
//   ...     1                 minimum matches
//   ...     4                 minimum coverage (IEEE single)
//   ...     C                 margin thresholds (signed percent, one per class)
//   ...     1                 trailing parameter
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelCharset/Charset.h"

namespace VrelDetectionImpl {

class ClassData {
public:
    explicit ClassData(std::string tag) : Tag(std::move(tag)) {}
    virtual ~ClassData() = default;

    // Reads one model block; false at the first fault (what was read is kept).
    virtual bool Load(std::istream& in);

    // The weights of an n-gram key, or null.
    const std::int8_t* Weights(std::uint32_t key) const;
    // False when the key is surely not in Grams (a bit per hash of the keys, set at loading):
    // most windows of a text are passed over without a look-up.
    bool MayHold(std::uint32_t key) const {
        if (m_gramFilter.empty()) {
            return true;
        }
        const std::uint32_t bit = (key * 0x9E3779B1u) >> 16;
        return ((m_gramFilter[bit >> 6] >> (bit & 63)) & 1) != 0;
    }

    std::string Tag;
    unsigned GramSize = 0;
    std::uint8_t Mode = 0;
    unsigned ClassCount = 0;
    std::uint8_t MinimumMatches = 0;
    float MinimumCoverage = 0;
    std::uint8_t TrailingParameter = 0;
    std::vector<std::string> ClassNames;
    std::vector<std::int32_t> ClassIds;
    // Key (the n-gram's first byte lowest) to the offset of its weights in m_weights.
    std::unordered_map<std::uint32_t, std::uint32_t> Grams;
    std::vector<std::int8_t> MarginThresholds;

private:
    std::vector<std::int8_t> m_weights;
    std::vector<std::uint64_t> m_gramFilter;  // 65,536 bits, or empty
};

struct GramStatistics {
    std::uint32_t Windows = 0;
    std::uint32_t MarkedWindows = 0;
    std::uint32_t MatchedWindows = 0;
    std::uint32_t ZeroFirstWindows = 0;
    std::uint32_t HighFirstWindows = 0;
    std::uint32_t ZeroSecondWindows = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> MatchedCounts;
};

const ClassData& CharsetModel();
const ClassData& LanguageModel();

// At most 65,536 bytes are examined per classification.
constexpr unsigned kMaxExaminedBytes = 65536;

// Reads up to min(maxBytes, 65,536) bytes from the buffer's position (consuming them), cuts
// them into windows and scores them: one score per class, in class order.
std::vector<float> ScoreGrams(const ClassData& model, Vrel::BinaryStreamBuf& buffer,
                              unsigned maxBytes, GramStatistics& statistics);
// The same over bytes in memory.
std::vector<float> ScoreBytes(const ClassData& model, const unsigned char* data, unsigned length,
                              GramStatistics& statistics);
// The best and second class indices (-1 for none); equal scores keep the earlier class.
void TopTwo(const std::vector<float>& scores, int& best, int& second);

struct CharsetAnswer {
    Vrel::CHARSET charset = Vrel::CHARSET_UNSUPPORTED;
    bool sure = true;
};
// The buffer is read from its start.
CharsetAnswer ClassifyCharset(Vrel::BinaryStreamBuf& buffer, unsigned maxBytes);

struct LanguageAnswer {
    int best = -1;
    float bestScore = 0;
    bool sure = false;
    int second = -1;
    float secondScore = 0;
};
LanguageAnswer ClassifyLanguage(Vrel::BinaryStreamBuf& buffer, unsigned maxBytes);

}  // namespace VrelDetectionImpl
