// Texts in the order of the user's collation: the rules of the locale that LC_ALL, LC_COLLATE
// or LANG names (the first that is set), case ignored. Under the C and POSIX locales (or none)
// texts order by their UTF-16 code units, as the C library's collation orders them by code.
// Two ways to order texts that always agree: a comparison of two texts, or a sort key made once
// per text, keys comparing as code-unit strings (std::u16string::compare) in the order of their
// texts. A key costs more to make (about a microsecond and a half for a path) than a comparison
// of two texts (a tenth of that when they share a long beginning): lists sorted again and again
// keep keys, a single pass over many texts compares them.
// Thread-safe: collations are made once and only read (the override is for tests, which do not
// change it while it is in use elsewhere).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextCollation {
public:
    // The collation of the user's locale (or of the override). The object stays valid for the
    // life of the process.
    static const TextCollation& User();

    // The locale name it follows, as the environment (or the override) gives it.
    const std::string& LocaleName() const { return m_locale; }
    // Whether it is that of the code units: a text's key is then the text itself, so that a
    // caller can make keys of lower-cased text without this module.
    bool ByCodeUnit() const { return m_collator == nullptr; }
    // Callers pass lower-cased text, so that both kinds of collation ignore case.
    // Appends the key of the text to out.
    void AppendKey(std::u16string_view text, std::u16string& out) const;
    // Negative, 0 or positive, as the two texts' keys compare.
    int Compare(std::u16string_view a, std::u16string_view b) const;

    TextCollation(const TextCollation&) = delete;
    TextCollation& operator=(const TextCollation&) = delete;

private:
    explicit TextCollation(std::string locale);
    ~TextCollation();
    friend struct TextCollations;

    std::string m_locale;
    void* m_collator = nullptr;  // the ICU collator; none: by code unit
};

// The locale whose collation User() gives ("fr_FR.UTF-8", "C"), in place of the environment's;
// nullopt: the environment's again. For tests.
void SetCollationLocaleOverride(std::optional<std::string> locale);

}  // namespace platform
