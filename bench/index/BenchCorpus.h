// The benchmark's deterministic corpus and query set: documents of words drawn from a word list
// with a Zipf distribution, each with a date, a size and a name, and the queries of every class.
// Not thread-safe: one corpus per process, read by one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IndexBench {

// A 64-bit xorshift generator: the same seed gives the same corpus on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next();
    // Uniform in [0, 1).
    double Unit();
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

struct BenchDocument {
    std::string uri;   // UTF-8, unique
    std::string text;  // UTF-8 words separated by blanks
    std::string name;  // UTF-8 file name, "word-word.txt"
    // The location, the text and the name as UTF-16, as the program's converters hand text to the
    // index: made with the corpus, outside the timed adds.
    std::u16string wideURI;
    std::u16string wideText;
    std::u16string wideName;
    std::int32_t size = 0;
    double date = 0;  // whole days since 1899-12-30
};

enum class QueryClass { kWord, kAnd, kOr, kNot, kPhrase, kPrefix, kName, kSize, kDate };
constexpr int kQueryClassCount = 9;
const char* QueryClassName(QueryClass queryClass);

// The words are as the word list spells them (each engine folds them its own way); a prefix is
// lower case ASCII.
struct BenchQuery {
    QueryClass queryClass = QueryClass::kWord;
    std::vector<std::string> words;
    std::int32_t size = 0;
    double date = 0;
};

class Corpus {
public:
    // Reads the word list (one word a line); the Zipf ranks are a seeded shuffle of its order.
    // Throws std::runtime_error when the list cannot be read.
    explicit Corpus(const std::string& wordListPath);

    std::size_t WordCount() const { return m_words.size(); }
    // Document number i of any corpus: the same for every N.
    BenchDocument Document(std::int32_t i) const;
    // perClass queries of each class, drawn for a corpus of documentCount documents.
    std::vector<BenchQuery> Queries(std::int32_t documentCount, int perClass) const;

private:
    const std::string& ZipfWord(Random& random) const;
    // A word of three or more ASCII letters with a rank drawn log-uniformly from 1 to 50,000.
    const std::string& QueryWord(Random& random) const;

    std::vector<std::string> m_words;  // by rank
    std::vector<double> m_cumulative;  // Zipf weights 1/rank, summed
};

// ASCII lower case of a UTF-8 string (other bytes unchanged).
std::string AsciiLower(const std::string& text);

}  // namespace IndexBench
