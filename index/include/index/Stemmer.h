// The English stemmer of the index and the query language: a suffix-stripping algorithm over one
// lower-case 8-bit word, so that query words and stored words meet.
// Not thread-safe per object: a stemmer serves one word at a time; StemWord makes its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace IndexEngine {

class TStemmer {
public:
    virtual ~TStemmer() = default;
    virtual bool IsVowel(std::int32_t) const { return false; }

protected:
    std::string m_word;
    std::int32_t m_end = 0;   // index of the last character of the word
    std::int32_t m_stem = 0;  // index of the last character of the current stem
};

class TStemmerENG : public TStemmer {
public:
    std::string Stem(std::string_view word);
    bool IsVowel(std::int32_t i) const override;

private:
    bool IsConsonant(std::int32_t i) const { return !IsVowel(i); }
    std::int32_t Measure() const;
    bool VowelInStem() const;
    bool DoubleAt(std::int32_t i) const;
    bool CvcAt(std::int32_t i) const;
    bool EndsWith(std::string_view suffix);
    void SetTo(std::string_view replacement);
    void ReplaceIfMeasure(std::string_view replacement);

    void Step1a();
    void Step1b();
    void Step1c();
    void Step2();
    void Step3();
    void Step4();
    void Step5();
};

// Converts the word to the system 8-bit code page, stems it and converts the stem back.
std::u16string StemWord(std::u16string_view word);

}  // namespace IndexEngine
