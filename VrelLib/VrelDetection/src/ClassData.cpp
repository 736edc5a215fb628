// Loading, scoring and the two classifiers over the embedded models.
#include "ClassData.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "ModelBlocks.h"

namespace VrelDetectionImpl {
namespace {

// Tells bytes that hint at something other than plain ASCII text: high bytes, the zeros of 16-bit
// text, and escape, with which charsets such as ISO-2022-JP switch sets. ClassifyCharset skips the
// model's verdict when no window holds one.
bool Marked(unsigned char byte) {
    return byte >= 0x80 || byte == 0x00 || byte == 0x1B;
}

// Reads a value stored low byte first. T may have at most four bytes, since they are gathered in
// 32 bits, and the memcpy carries a bit pattern over unchanged, so a float works as well as an
// integer. On a short read the value is left as it was.
template <class T>
bool ReadValue(std::istream& in, T& value) {
    unsigned char bytes[sizeof(T)];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T))) {
        return false;
    }
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        raw |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    std::memcpy(&value, &raw, sizeof(T));
    return true;
}

ClassData LoadBlock(const char* tag, const unsigned char* data, std::size_t size) {
    ClassData model(tag);
    // Copied by the stream itself, so that the stream frees what it allocated (a string of
    // this library's memory pool moved into it would be freed by the standard library's).
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    model.Load(in);
    return model;
}

void Rewind(Vrel::BinaryStreamBuf& buffer) {
    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
}

}  // namespace

// Reads the block strictly in order: tag, version, classes, gram table, then thresholds. Members
// are filled as the reading goes on, so a false result can leave the model partly loaded.
bool ClassData::Load(std::istream& in) {
    if (!in) {
        return false;
    }
    std::uint8_t tagLength = 0;
    if (!ReadValue(in, tagLength)) {
        return false;
    }
    std::string tag(tagLength, '\0');
    if (!in.read(tag.data(), tagLength) || tag != Tag) {
        return false;
    }
    std::uint8_t version = 0;
    std::uint8_t classes = 0;
    if (!ReadValue(in, version) || version != 2 || !ReadValue(in, classes)) {
        return false;
    }
    ClassCount = classes;
    ClassNames.assign(classes, std::string());
    ClassIds.assign(classes, 0);
    for (unsigned c = 0; c < classes; ++c) {
        std::uint8_t nameLength = 0;
        if (!ReadValue(in, ClassIds[c]) || !ReadValue(in, nameLength)) {
            return false;
        }
        ClassNames[c].resize(nameLength);
        if (!in.read(ClassNames[c].data(), nameLength)) {
            return false;
        }
    }
    std::uint8_t gramSize = 0;
    std::uint32_t entries = 0;
    // A gram has one to four bytes because its key must fit in 32 bits.
    if (!ReadValue(in, gramSize) || !ReadValue(in, Mode) || !ReadValue(in, entries) ||
        gramSize == 0 || gramSize > 4) {
        return false;
    }
    GramSize = gramSize;
    Grams.clear();
    m_weights.clear();
    m_gramFilter.clear();
    std::uint32_t read = 0;
    // A record is the gram's bytes followed by one signed weight per class: 3-byte grams with 10
    // classes take 13 bytes.
    std::vector<char> record(GramSize + ClassCount);
    while (read < entries && in.read(record.data(), static_cast<std::streamsize>(record.size()))) {
        std::uint32_t key = 0;
        for (unsigned i = 0; i < GramSize; ++i) {
            // The first byte goes lowest, so 41 42 43 becomes 0x00434241. ScoreBytes builds its
            // keys the same way, and the two must stay in step or no gram would match as intended.
            key |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[i])) << (8 * i);
        }
        // The map keeps the index where the gram's row of weights starts, not a pointer, because
        // m_weights may move as it grows. With 10 classes the third record starts at 20.
        Grams.emplace(key, static_cast<std::uint32_t>(m_weights.size()));
        for (unsigned c = 0; c < ClassCount; ++c) {
            m_weights.push_back(static_cast<std::int8_t>(record[GramSize + c]));
        }
        ++read;
    }
    // emplace ignores a key already present, so a map smaller than the entry count reveals
    // duplicate grams, which are refused like a short table.
    if (read < entries || Grams.size() < entries) {
        return false;
    }
    // A filter of 1024 words of 64 bits, 65,536 in all, indexed by the top 16 bits of a
    // multiplicative hash. Key 1 gives 0x9E37 = 40503, which is word 632, bit 55. Different keys
    // may share a bit, so a set bit only means "perhaps"; a lookup must use the same hash or it
    // would miss grams that are present.
    m_gramFilter.assign(1024, 0);
    for (const auto& entry : Grams) {
        const std::uint32_t bit = (entry.first * 0x9E3779B1u) >> 16;
        m_gramFilter[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    // One threshold per class, used by the classifiers as a percentage of the best score.
    MarginThresholds.assign(ClassCount, 0);
    if (!ReadValue(in, MinimumMatches) || !ReadValue(in, MinimumCoverage) ||
        !in.read(reinterpret_cast<char*>(MarginThresholds.data()), ClassCount)) {
        return false;
    }
    return static_cast<bool>(ReadValue(in, TrailingParameter));
}

// Returns the gram's row of ClassCount weights, or null for an unknown gram. The pointer goes into
// m_weights, so a new Load invalidates it.
const std::int8_t* ClassData::Weights(std::uint32_t key) const {
    const auto found = Grams.find(key);
    return found == Grams.end() ? nullptr : m_weights.data() + found->second;
}

const ClassData& CharsetModel() {
    // Being local to the function, the model is built on the first call, even if that comes from
    // another static initializer that runs before g_loaded.
    static const ClassData model = LoadBlock("CHAR", kCharsetModel, kCharsetModelSize);
    return model;
}

const ClassData& LanguageModel() {
    static const ClassData model = LoadBlock("LANG", kLanguageModel, kLanguageModelSize);
    return model;
}

namespace {
// Both models are loaded when the library loads.
[[maybe_unused]] const bool g_loaded = (CharsetModel(), LanguageModel(), true);
}  // namespace

// Slides a window over the bytes, counts the known grams, then gives each class the sum of weight
// times the gram's share of all windows. A gram of weight 40 seen 5 times in 100 windows adds 2.0.
// The counts are added to the statistics passed in, so the caller must start with fresh ones.
std::vector<float> ScoreBytes(const ClassData& model, const unsigned char* data, unsigned length,
                              GramStatistics& statistics) {
    std::vector<float> scores(model.ClassCount, 0.0f);
    const unsigned gram = model.GramSize;
    // Without a full window the scores stay zero, and returning here also avoids dividing by zero
    // windows below.
    if (gram == 0 || length < gram) {
        return scores;
    }
    // Windows overlap, moving one byte at a time: 10 bytes with 3-byte grams give 8 windows.
    for (unsigned p = 0; p + gram <= length; ++p) {
        ++statistics.Windows;
        std::uint32_t key = 0;
        bool marked = false;
        for (unsigned i = 0; i < gram; ++i) {
            key |= static_cast<std::uint32_t>(data[p + i]) << (8 * i);
            marked = marked || Marked(data[p + i]);
        }
        if (marked) {
            ++statistics.MarkedWindows;
        }
        const unsigned char b0 = data[p];
        const unsigned char b1 = gram > 1 ? data[p + 1] : 1;
        // A window with both bytes zero counts as zero-first only.
        if (b0 == 0x00) {
            ++statistics.ZeroFirstWindows;
        } else if (b1 == 0x00) {
            ++statistics.ZeroSecondWindows;
        }
        if (b0 == 0xFE || b0 == 0xFF) {
            ++statistics.HighFirstWindows;
        }
        // The filter is asked first so that most unknown grams need no map lookup.
        if (model.MayHold(key) && model.Grams.count(key) != 0) {
            ++statistics.MatchedWindows;
            ++statistics.MatchedCounts[key];
        }
    }
    const float windows = static_cast<float>(statistics.Windows);
    for (const auto& [key, count] : statistics.MatchedCounts) {
        // Only keys found in Grams were counted, so this is not null as long as the statistics
        // come from the same model.
        const std::int8_t* weights = model.Weights(key);
        const float share = static_cast<float>(count) / windows;
        for (unsigned c = 0; c < model.ClassCount; ++c) {
            scores[c] += static_cast<float>(weights[c]) * share;
        }
    }
    return scores;
}

// Reads from the buffer's current position, up to the smaller of maxBytes and kMaxExaminedBytes,
// and leaves the position after what it read.
std::vector<float> ScoreGrams(const ClassData& model, Vrel::BinaryStreamBuf& buffer,
                              unsigned maxBytes, GramStatistics& statistics) {
    std::vector<unsigned char> window(std::min(maxBytes, kMaxExaminedBytes));
    unsigned length = 0;
    // Get may deliver less than requested, so reading goes on until the window is full or nothing
    // more comes.
    while (length < window.size()) {
        const unsigned got =
            buffer.Get(window.data() + length, static_cast<unsigned>(window.size()) - length);
        if (got == 0) {
            break;
        }
        length += got;
    }
    return ScoreBytes(model, window.data(), length, statistics);
}

// Finds the indexes of the two highest scores in one pass. On a tie the earlier class stays best
// and the later can become second: 3, 5, 5 gives best 1 and second 2. Without scores both are -1;
// with a single one second stays -1, which callers replace by best.
void TopTwo(const std::vector<float>& scores, int& best, int& second) {
    best = -1;
    second = -1;
    float bestScore = std::numeric_limits<float>::lowest();
    float secondScore = std::numeric_limits<float>::lowest();
    for (std::size_t c = 0; c < scores.size(); ++c) {
        if (scores[c] > bestScore) {
            second = best;
            secondScore = bestScore;
            best = static_cast<int>(c);
            bestScore = scores[c];
        } else if (scores[c] > secondScore) {
            second = static_cast<int>(c);
            secondScore = scores[c];
        }
    }
}

// Scores the bytes against the charset model, then settles the weak cases in order: plain text,
// close scores, low coverage, and finally the byte order of 16-bit text. The byte-order mark is
// only a hint and does not override a clear model answer.
CharsetAnswer ClassifyCharset(Vrel::BinaryStreamBuf& buffer, unsigned maxBytes) {
    const ClassData& model = CharsetModel();
    Vrel::CHARSET bom = Vrel::CHARSET_UNSURE;
    unsigned char mark[3] = {};
    // Peek leaves the position alone, so the mark is also scored. With fewer than three bytes no
    // mark is recognised.
    if (buffer.Peek(mark, 3) == 3) {
        if (mark[0] == 0xFF && mark[1] == 0xFE) {
            bom = Vrel::CHARSET_UCS2LE;
        } else if (mark[0] == 0xFE && mark[1] == 0xFF) {
            bom = Vrel::CHARSET_UCS2BE;
        } else if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
            bom = Vrel::CHARSET_UTF8;
        }
    }
    GramStatistics stats;
    const std::vector<float> scores = ScoreGrams(model, buffer, maxBytes, stats);
    CharsetAnswer answer;
    // The exits below all pass through here, so a CP1252 answer becomes UTF-8 whenever the buffer
    // began with the UTF-8 mark.
    const auto finish = [&](Vrel::CHARSET charset, bool sure) {
        answer.charset = charset;
        answer.sure = sure;
        if (answer.charset == Vrel::CHARSET_CP1252 && bom == Vrel::CHARSET_UTF8) {
            answer.charset = Vrel::CHARSET_UTF8;
        }
        return answer;
    };
    // Text without marked bytes, or with too few known grams, is answered as CP1252 and called
    // sure. The test for no classes also keeps the -1 of TopTwo from being used as an index below.
    if (stats.MarkedWindows == 0 || stats.MatchedWindows < model.MinimumMatches ||
        model.ClassCount == 0) {
        return finish(Vrel::CHARSET_CP1252, true);
    }
    int best = 0;
    int second = 0;
    TopTwo(scores, best, second);
    if (second < 0) {
        second = best;
    }
    const float sb = scores[best];
    const float ss = scores[second];
    const bool lowCoverage = stats.Windows == 0 || static_cast<float>(stats.MatchedWindows) /
                                                           static_cast<float>(stats.Windows) <
                                                       model.MinimumCoverage;
    // The lead over the second is taken relative to the best score: 2.0 against 1.9 is 0.05,
    // ambiguous under a threshold of 10. A best score near or below zero skips the division and is
    // not ambiguous here, unlike in ClassifyLanguage.
    const bool ambiguous =
        sb > 0.00001f && (sb - ss) / sb < static_cast<float>(model.MarginThresholds[best]) / 100.0f;
    const auto charset = static_cast<Vrel::CHARSET>(model.ClassIds[best]);
    if (ambiguous && !lowCoverage) {
        return finish(charset, false);
    }
    // With low coverage the model's choice goes on only if IsWCCS accepts it; otherwise CP1252 is
    // the fallback.
    if (lowCoverage &&
        (charset == Vrel::CHARSET_UNSUPPORTED || !VrelCharset::Conv::IsWCCS(charset))) {
        return finish(Vrel::CHARSET_CP1252, true);
    }
    if (charset != Vrel::CHARSET_UCS2LE && charset != Vrel::CHARSET_UCS2BE) {
        return finish(charset, true);
    }
    // Which half of the 16-bit units holds the zeros.
    Rewind(buffer);
    std::uint32_t total = 0;
    std::uint32_t beBytes = 0;
    std::uint32_t leBytes = 0;
    unsigned char pair[2];
    while (total < maxBytes && buffer.Get(pair, 2) == 2) {
        total += 2;
        // Latin letters have a zero high byte: "A" is 00 41 in big-endian and 41 00 in
        // little-endian order. Pairs with two zeros or none count for neither side.
        if (pair[0] == 0 && pair[1] != 0) {
            beBytes += 2;
        } else if (pair[0] != 0 && pair[1] == 0) {
            leBytes += 2;
        }
    }
    // Using 1 for an empty pass avoids a division by zero.
    const float all = static_cast<float>(total == 0 ? 1 : total);
    const float high = static_cast<float>(stats.HighFirstWindows);
    // Windows starting with FE or FF support both orders, and big-endian is tried first. With 1000
    // bytes, 880 in big-endian pairs and 30 such windows, the share is 0.91 and passes.
    if ((static_cast<float>(beBytes) + high) / all >= 0.9f) {
        return finish(Vrel::CHARSET_UCS2BE, true);
    }
    if ((static_cast<float>(leBytes) + high) / all >= 0.9f) {
        return finish(Vrel::CHARSET_UCS2LE, true);
    }
    // When the zeros do not decide, the byte-order mark does, but the answer is marked as not
    // sure.
    if (bom == Vrel::CHARSET_UCS2BE || bom == Vrel::CHARSET_UCS2LE) {
        return finish(bom, false);
    }
    // Many zeros in neither clear order are reported as unsupported rather than as CP1252.
    if (static_cast<float>(stats.ZeroFirstWindows) / all >= 0.1f) {
        return finish(Vrel::CHARSET_UNSUPPORTED, true);
    }
    return finish(Vrel::CHARSET_CP1252, true);
}

// Same scoring as for charsets, but the answer holds class indexes and scores, and doubt clears
// the sure flag instead of switching to a fallback.
LanguageAnswer ClassifyLanguage(Vrel::BinaryStreamBuf& buffer, unsigned maxBytes) {
    const ClassData& model = LanguageModel();
    GramStatistics stats;
    const std::vector<float> scores = ScoreGrams(model, buffer, maxBytes, stats);
    LanguageAnswer answer;
    if (scores.empty()) {
        return answer;
    }
    int best = 0;
    int second = 0;
    TopTwo(scores, best, second);
    if (second < 0) {
        second = best;
    }
    const bool lowMatch = stats.MatchedWindows < model.MinimumMatches;
    const bool lowCoverage = stats.Windows == 0 || static_cast<float>(stats.MatchedWindows) /
                                                           static_cast<float>(stats.Windows) <
                                                       model.MinimumCoverage;
    // A best score near or below zero is itself ambiguous, and testing it first prevents the
    // division. Scores 1.0 and 0.8 give a margin of 0.2, too small for a threshold of 25.
    const bool ambiguous =
        scores[best] <= 0.00001f || (scores[best] - scores[second]) / scores[best] <
                                        static_cast<float>(model.MarginThresholds[best]) / 100.0f;
    answer.best = best;
    answer.bestScore = scores[best];
    answer.secondScore = scores[second];
    answer.sure = !lowMatch && !lowCoverage && !ambiguous;
    // A sure answer repeats best as second, while secondScore still holds the runner-up's score.
    answer.second = answer.sure ? best : second;
    return answer;
}

}  // namespace VrelDetectionImpl
