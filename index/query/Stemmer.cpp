#include "index/Stemmer.h"

#include "platform/Locale.h"

namespace IndexEngine {

namespace {

bool IsPlainVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

}  // namespace

// "y" is a vowel unless it is the first letter or follows a, e, i, o or u.
bool TStemmerENG::IsVowel(std::int32_t i) const {
    char c = m_word[i];
    if (IsPlainVowel(c)) {
        return true;
    }
    return c == 'y' && i > 0 && !IsPlainVowel(m_word[i - 1]);
}

// Vowel-run-then-consonant-run pairs in word[0 .. m_stem].
std::int32_t TStemmerENG::Measure() const {
    std::int32_t n = 0;
    std::int32_t i = 0;
    while (i <= m_stem && IsConsonant(i)) {
        ++i;
    }
    while (i <= m_stem) {
        while (i <= m_stem && IsVowel(i)) {
            ++i;
        }
        if (i > m_stem) {
            break;
        }
        while (i <= m_stem && IsConsonant(i)) {
            ++i;
        }
        ++n;
    }
    return n;
}

bool TStemmerENG::VowelInStem() const {
    for (std::int32_t i = 0; i <= m_stem; ++i) {
        if (IsVowel(i)) {
            return true;
        }
    }
    return false;
}

// The two letters ending at i are equal (vowels included).
bool TStemmerENG::DoubleAt(std::int32_t i) const {
    return i >= 1 && m_word[i] == m_word[i - 1];
}

// Consonant-vowel-consonant ending at i, the last not "w" or "y".
bool TStemmerENG::CvcAt(std::int32_t i) const {
    if (i < 2 || !IsConsonant(i) || IsConsonant(i - 1) || !IsConsonant(i - 2)) {
        return false;
    }
    char c = m_word[i];
    return c != 'w' && c != 'y';
}

bool TStemmerENG::EndsWith(std::string_view suffix) {
    std::int32_t length = static_cast<std::int32_t>(suffix.size());
    if (length > m_end + 1) {
        return false;
    }
    if (std::string_view(m_word).substr(m_end + 1 - length, length) != suffix) {
        return false;
    }
    m_stem = m_end - length;
    return true;
}

void TStemmerENG::SetTo(std::string_view replacement) {
    m_word.replace(m_stem + 1, m_end - m_stem, replacement);
    m_end = m_stem + static_cast<std::int32_t>(replacement.size());
}

void TStemmerENG::ReplaceIfMeasure(std::string_view replacement) {
    if (Measure() > 0) {
        SetTo(replacement);
    }
}

void TStemmerENG::Step1a() {
    if (m_word[m_end] != 's') {
        return;
    }
    if (EndsWith("sses")) {
        m_end -= 2;
    } else if (EndsWith("ies")) {
        SetTo("i");
    } else if (m_word[m_end - 1] != 's') {
        --m_end;
    }
}

void TStemmerENG::Step1b() {
    if (EndsWith("eed")) {
        if (Measure() > 0) {
            --m_end;
        }
        return;
    }
    if (EndsWith("er")) {
        if (Measure() > 0) {
            m_end = m_stem;
        }
        return;
    }
    if (!((EndsWith("ed") || EndsWith("ing")) && VowelInStem())) {
        return;
    }
    m_end = m_stem;
    if (EndsWith("at")) {
        SetTo("ate");
    } else if (EndsWith("bl")) {
        SetTo("ble");
    } else if (EndsWith("iz")) {
        SetTo("ize");
    } else if (DoubleAt(m_end)) {
        char c = m_word[m_end];
        if (c != 'l' && c != 's' && c != 'z') {
            --m_end;
        }
    } else {
        m_stem = m_end;
        if (Measure() == 1 && CvcAt(m_end)) {
            m_word.resize(m_end + 1);
            m_word.push_back('e');
            ++m_end;
        }
    }
}

void TStemmerENG::Step1c() {
    if (EndsWith("y") && VowelInStem()) {
        m_word[m_end] = 'i';
    }
}

void TStemmerENG::Step2() {
    struct Rule {
        char key;
        const char* from;
        const char* to;
    };
    static constexpr Rule kRules[] = {
        {'a', "ational", "ate"}, {'a', "tional", "tion"}, {'c', "enci", "ence"},
        {'c', "anci", "ance"},   {'e', "izer", "ize"},    {'g', "logi", "log"},
        {'l', "bli", "ble"},     {'l', "alli", "al"},     {'l', "entli", "ent"},
        {'l', "eli", "e"},       {'l', "ousli", "ous"},   {'o', "ization", "ize"},
        {'o', "ation", "ate"},   {'o', "ator", "ate"},    {'s', "alism", "al"},
        {'s', "iveness", "ive"}, {'s', "fulness", "ful"}, {'s', "ousness", "ous"},
        {'t', "aliti", "al"},    {'t', "iviti", "ive"},   {'t', "biliti", "ble"}};
    char key = m_word[m_end - 1];
    for (const Rule& rule : kRules) {
        if (rule.key == key && EndsWith(rule.from)) {
            ReplaceIfMeasure(rule.to);
            return;
        }
    }
}

void TStemmerENG::Step3() {
    struct Rule {
        char key;
        const char* from;
        const char* to;
    };
    static constexpr Rule kRules[] = {
        {'e', "icate", "ic"}, {'e', "ative", ""}, {'e', "alize", "al"}, {'i', "iciti", "ic"},
        {'l', "ical", "ic"},  {'l', "ful", ""},   {'s', "ness", ""}};
    char key = m_word[m_end];
    for (const Rule& rule : kRules) {
        if (rule.key == key && EndsWith(rule.from)) {
            ReplaceIfMeasure(rule.to);
            return;
        }
    }
}

void TStemmerENG::Step4() {
    struct Rule {
        char key;
        const char* suffix;
    };
    static constexpr Rule kRules[] = {
        {'a', "al"},  {'c', "ance"},  {'c', "ence"}, {'i', "ic"},  {'l', "able"}, {'l', "ible"},
        {'n', "ant"}, {'n', "ement"}, {'n', "ment"}, {'n', "ent"}, {'o', "ion"},  {'o', "ou"},
        {'s', "ism"}, {'t', "ate"},   {'t', "iti"},  {'u', "ous"}, {'v', "ive"},  {'z', "ize"}};
    char key = m_word[m_end - 1];
    for (const Rule& rule : kRules) {
        if (rule.key == key && EndsWith(rule.suffix)) {
            if (Measure() > 1) {
                m_end = m_stem;
            }
            return;
        }
    }
}

void TStemmerENG::Step5() {
    m_stem = m_end;
    if (m_word[m_end] == 'e') {
        m_stem = m_end - 1;
        std::int32_t m = Measure();
        if (m > 1 || (m == 1 && !CvcAt(m_end - 1))) {
            --m_end;
        }
    }
    m_stem = m_end;
    if (m_word[m_end] == 'l' && DoubleAt(m_end) && Measure() > 1) {
        --m_end;
    }
}

std::string TStemmerENG::Stem(std::string_view word) {
    if (word.size() <= 2) {
        return std::string(word);
    }
    m_word.assign(word);
    m_end = static_cast<std::int32_t>(word.size()) - 1;
    m_stem = m_end;
    Step1a();
    if (m_end > 0) {
        Step1b();
    }
    if (m_end > 0) {
        Step1c();
    }
    if (m_end > 0) {
        Step2();
    }
    if (m_end > 0) {
        Step3();
    }
    if (m_end > 0) {
        Step4();
    }
    if (m_end > 0) {
        Step5();
    }
    return m_word.substr(0, m_end + 1);
}

std::u16string StemWord(std::u16string_view word) {
    const std::string ansi = platform::WideToAnsi(word);
    // The English rules read bytes: the trail byte of a double-byte character ("s", "e", "y" in
    // some code pages) would be cut as a suffix. A word that holds one keeps its form.
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        if (platform::AnsiCharSize(ansi, i) == 2) {
            return std::u16string(word);
        }
    }
    TStemmerENG stemmer;
    return platform::AnsiToWide(stemmer.Stem(ansi));
}

}  // namespace IndexEngine
