// The benchmark's corpus and queries: Zipf-distributed words from the word list, fields drawn
// from fixed ranges, everything from seeded generators.
#include "BenchCorpus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/Utf16.h"

namespace IndexBench {

namespace {

// Changing either seed changes the documents or the queries, and timings taken before and after
// can no longer be compared.
constexpr std::uint64_t kCorpusSeed = 20240611;
constexpr std::uint64_t kQuerySeed = 777;
constexpr double kFirstDate = 36526;       // 2000-01-01
// 20 * 365 days and the 5 leap days of 2000 to 2016, so the last date drawn is 36526 + 7304 =
// 43830, which is 2019-12-31.
constexpr std::uint32_t kDateSpan = 7305;  // twenty years
// Both bounds go through std::log, so they must stay above zero.
constexpr double kMinSize = 100;
constexpr double kMaxSize = 10000000;

// The test goes byte by byte, and the bytes of a non-ASCII letter in UTF-8 lie outside both
// ranges, so a word with an accent fails.
bool IsAsciiWord(const std::string& word) {
    return word.size() >= 3 && std::all_of(word.begin(), word.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// Words that the query language reads as operators when they stand bare.
bool IsOperatorWord(const std::string& lower) {
    return lower == "and" || lower == "not" || lower == "or" || lower == "except";
}

}  // namespace

// The three shifts are the whole generator, and their order and widths fix the sequence. A state
// of zero would stay zero for ever; the constructor's added 1 keeps seed 0 from giving it.
std::uint64_t Random::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
}

double Random::Unit() {
    // The top 53 bits divided by 2^53: each value fits a double exactly, and the largest is (2^53
    // - 1) / 2^53, so 1 is never returned.
    return static_cast<double>(Next() >> 11) / 9007199254740992.0;
}

const char* QueryClassName(QueryClass queryClass) {
    switch (queryClass) {
        case QueryClass::kWord:
            return "word";
        case QueryClass::kAnd:
            return "two-word AND";
        case QueryClass::kOr:
            return "OR";
        case QueryClass::kNot:
            return "NOT";
        case QueryClass::kPhrase:
            return "phrase";
        case QueryClass::kPrefix:
            return "prefix";
        case QueryClass::kName:
            return "@FileName";
        case QueryClass::kSize:
            return "@FileSize>=";
        case QueryClass::kDate:
            return "@FileDate>=";
    }
    return "?";
}

std::string AsciiLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

Corpus::Corpus(const std::string& wordListPath) {
    std::ifstream in(wordListPath);
    if (!in) {
        throw std::runtime_error("cannot read the word list " + wordListPath);
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            m_words.push_back(line);
        }
    }
    // The minimum also keeps size() - 1 below from wrapping round on an empty list.
    if (m_words.size() < 1000) {
        throw std::runtime_error("the word list " + wordListPath + " has too few words");
    }
    Random random(kCorpusSeed);
    for (std::size_t i = m_words.size() - 1; i > 0; --i) {
        // A Fisher-Yates shuffle from the end: place i swaps with one of the places 0 to i, itself
        // included. The order of lines in the word list therefore matters to the corpus as much as
        // the seed does.
        std::swap(m_words[i], m_words[random.Next() % (i + 1)]);
    }
    m_cumulative.resize(m_words.size());
    double sum = 0;
    for (std::size_t rank = 0; rank < m_words.size(); ++rank) {
        // Running sums of 1, 1/2, 1/3 and so on: 1, 1.5, 1.833. They only rise, which the binary
        // search in ZipfWord relies on.
        sum += 1.0 / static_cast<double>(rank + 1);
        m_cumulative[rank] = sum;
    }
}

const std::string& Corpus::ZipfWord(Random& random) const {
    const double target = random.Unit() * m_cumulative.back();
    // The first sum above the target names the word, so each word is hit in proportion to its
    // weight. With the sums 1, 1.5, 1.833 a target of 1.2 gives index 1.
    auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), target);
    std::size_t rank = static_cast<std::size_t>(it - m_cumulative.begin());
    return m_words[std::min(rank, m_words.size() - 1)];
}

const std::string& Corpus::QueryWord(Random& random) const {
    const double limit = std::min<double>(50000, static_cast<double>(m_words.size()));
    for (;;) {
        // The exponential of a uniform draw makes common and rare words alike turn up: with a
        // limit of 50000, a draw of 0.5 gives 223.
        auto rank = static_cast<std::size_t>(std::exp(random.Unit() * std::log(limit)));
        const std::string& word = m_words[std::min(rank, m_words.size() - 1)];
        // Other words are drawn again, so the list must have ASCII words within the limit for the
        // loop to end.
        if (IsAsciiWord(word)) {
            return word;
        }
    }
}

BenchDocument Corpus::Document(std::int32_t i) const {
    // Each document has a generator of its own, seeded by its number, so it can be made alone and
    // in any order. The draws below share that generator: one more or one fewer changes everything
    // drawn after it.
    Random random(kCorpusSeed ^ (static_cast<std::uint64_t>(i) << 20));
    BenchDocument doc;
    // Below(261) gives 0 to 260, so a text has 20 to 280 words.
    const std::uint32_t length = 20 + random.Below(261);
    for (std::uint32_t k = 0; k < length; ++k) {
        if (k != 0) {
            doc.text += ' ';
        }
        doc.text += ZipfWord(random);
    }
    doc.name = ZipfWord(random) + "-" + ZipfWord(random) + ".txt";
    // A thousand documents to a folder: number 12345 goes to folder 12. The number before the name
    // keeps the location unique when two names are equal.
    doc.uri =
        "/home/bench/corpus/" + std::to_string(i / 1000) + "/" + std::to_string(i) + "-" + doc.name;
    // Uniform in the logarithm, so small sizes are as well represented as large ones: a draw of
    // 0.5 gives 31622, not five million.
    doc.size = static_cast<std::int32_t>(
        std::exp(std::log(kMinSize) + random.Unit() * (std::log(kMaxSize) - std::log(kMinSize))));
    doc.date = kFirstDate + random.Below(kDateSpan);
    doc.wideURI = platform::Utf8ToUtf16(doc.uri);
    doc.wideText = platform::Utf8ToUtf16(doc.text);
    doc.wideName = platform::Utf8ToUtf16(doc.name);
    return doc;
}

// documentCount must be above zero, since phrase and name queries take a document number modulo
// it. One generator serves all classes in turn, so another perClass also changes the queries of
// the later classes.
std::vector<BenchQuery> Corpus::Queries(std::int32_t documentCount, int perClass) const {
    Random random(kQuerySeed);
    std::vector<BenchQuery> queries;
    for (int c = 0; c < kQueryClassCount; ++c) {
        const auto queryClass = static_cast<QueryClass>(c);
        for (int q = 0; q < perClass; ++q) {
            BenchQuery query;
            query.queryClass = queryClass;
            switch (queryClass) {
                case QueryClass::kWord:
                    query.words = {QueryWord(random)};
                    break;
                case QueryClass::kAnd:
                case QueryClass::kOr:
                case QueryClass::kNot:
                    // The braces fix the order of the two draws, left to right.
                    query.words = {QueryWord(random), QueryWord(random)};
                    break;
                case QueryClass::kPhrase: {
                    // Two neighbours of a document of the corpus, both plain ASCII words.
                    for (;;) {
                        BenchDocument doc = Document(static_cast<std::int32_t>(
                            random.Below(static_cast<std::uint32_t>(documentCount))));
                        std::vector<std::string> words;
                        std::size_t start = 0;
                        // The last word has no blank after it; its end is the text's end, and
                        // start then moves one past that and stops the loop.
                        while (start <= doc.text.size()) {
                            std::size_t end = doc.text.find(' ', start);
                            if (end == std::string::npos) {
                                end = doc.text.size();
                            }
                            words.push_back(doc.text.substr(start, end - start));
                            start = end + 1;
                        }
                        // The last word has no right neighbour, so it is left out of the draw. A
                        // text has at least 20 words, so the bound is never zero.
                        std::size_t at = random.Below(static_cast<std::uint32_t>(words.size() - 1));
                        if (IsAsciiWord(words[at]) && IsAsciiWord(words[at + 1])) {
                            query.words = {words[at], words[at + 1]};
                            break;
                        }
                    }
                    break;
                }
                case QueryClass::kPrefix:
                    for (;;) {
                        const std::string& word = QueryWord(random);
                        std::string prefix = AsciiLower(word.substr(0, 3 + random.Below(2)));
                        // The prefix must be shorter than its word, so a three-letter word is
                        // drawn again. So is "android" cut to "and", which would be read as an
                        // operator.
                        if (word.size() > prefix.size() && !IsOperatorWord(prefix)) {
                            query.words = {prefix};
                            break;
                        }
                    }
                    break;
                case QueryClass::kName:
                    for (;;) {
                        BenchDocument doc = Document(static_cast<std::int32_t>(
                            random.Below(static_cast<std::uint32_t>(documentCount))));
                        // The name's first word, up to the first hyphen. A listed word with a
                        // hyphen of its own gives only its first part.
                        std::string word = doc.name.substr(0, doc.name.find('-'));
                        if (IsAsciiWord(word)) {
                            query.words = {word};
                            break;
                        }
                    }
                    break;
                case QueryClass::kSize:
                    // Drawn as Document draws its sizes, so the thresholds spread over the corpus:
                    // 31622 lets through about half of it.
                    query.size = static_cast<std::int32_t>(
                        std::exp(std::log(kMinSize) +
                                 random.Unit() * (std::log(kMaxSize) - std::log(kMinSize))));
                    break;
                case QueryClass::kDate:
                    query.date = kFirstDate + random.Below(kDateSpan);
                    break;
            }
            queries.push_back(query);
        }
    }
    return queries;
}

}  // namespace IndexBench
