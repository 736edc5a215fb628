/*
 * Keeps one current text collation for the process and uses ICU to compare texts and build sort
 * keys by it. User() reads an atomic pointer and takes the mutex only when that is null, to make a
 * collation from the override or else from the environment. SetCollationLocaleOverride only clears
 * the pointer, so the next User() builds the new collation while earlier references go on with the
 * old one. Without an ICU collator, both comparing and keys fall back to plain code unit order.
 */
#include "platform/Collation.h"

#include <unicode/ucol.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Follows the POSIX precedence, the first non-empty variable winning: an empty LC_ALL with
// LANG=fr_FR.UTF-8 gives the latter.
std::string EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// "fr_FR.UTF-8@euro" gives "fr_FR"; the C and POSIX locales give "".
std::string LanguageOf(std::string_view locale) {
    // The cut comes before the test below, so "C.UTF-8" counts as C too. With neither mark present
    // the whole name is kept.
    const std::string_view language = locale.substr(0, locale.find_first_of(".@"));
    if (language == "C" || language == "POSIX") {
        return {};
    }
    return std::string(language);
}

// ICU's ucol_close takes a mutable pointer, so the const has to be cast away along with the
// untyped pointer.
UCollator* Collator(const void* collator) {
    return static_cast<UCollator*>(const_cast<void*>(collator));
}

const UChar* Units(std::u16string_view text) {
    static_assert(sizeof(UChar) == sizeof(char16_t));
    return reinterpret_cast<const UChar*>(text.data());
}

}  // namespace

// Every collation made stays until the process ends, so that a reference handed out stays
// valid when the override changes.
struct TextCollations {
    std::mutex mutex;
    std::optional<std::string> override;
    // Holds pointers, not objects: growth of the vector moves the pointers while the collations
    // stay where references expect them.
    std::vector<std::unique_ptr<TextCollation, void (*)(TextCollation*)>> made;
    std::atomic<const TextCollation*> current{nullptr};

    static TextCollations& Instance() {
        // Deliberately not deleted, so it can still be used from destructors of static objects at
        // exit.
        static TextCollations* collations = new TextCollations();
        return *collations;
    }
    const TextCollation& Current() {
        // The acquire pairs with the release store below: a thread that sees the pointer also sees
        // the finished collation.
        if (const TextCollation* collation = current.load(std::memory_order_acquire)) {
            return *collation;
        }
        std::lock_guard<std::mutex> hold(mutex);
        // Another thread may have made the collation while this one waited for the lock. Relaxed
        // order is enough here, as the mutex already orders the two.
        if (const TextCollation* collation = current.load(std::memory_order_relaxed)) {
            return *collation;
        }
        made.emplace_back(new TextCollation(override ? *override : EnvironmentLocale()),
                          [](TextCollation* collation) { delete collation; });
        current.store(made.back().get(), std::memory_order_release);
        return *made.back();
    }
};

TextCollation::TextCollation(std::string locale) : m_locale(std::move(locale)) {
    const std::string language = LanguageOf(m_locale);
    if (language.empty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(language.c_str(), &status);
    // Only real errors count: for a language ICU does not know it falls back to its root collation
    // with a warning, and that collator is kept.
    if (U_FAILURE(status) || collator == nullptr) {
        if (collator != nullptr) {
            ucol_close(collator);
        }
        return;
    }
    // Letters and accents count, case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    m_collator = collator;
}

TextCollation::~TextCollation() {
    if (m_collator != nullptr) {
        ucol_close(Collator(m_collator));
    }
}

const TextCollation& TextCollation::User() {
    return TextCollations::Instance().Current();
}

// Appends to out and leaves what it already holds, so keys can be built up behind other data.
// Comparing two keys unit by unit gives the same order as Compare on the texts.
void TextCollation::AppendKey(std::u16string_view text, std::u16string& out) const {
    if (m_collator == nullptr) {
        out.append(text);
        return;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    std::uint8_t small[256];
    std::vector<std::uint8_t> large;
    std::uint8_t* key = small;
    // ICU returns the size the whole key needs, its ending zero included, even when the buffer is
    // too small. Short keys thus need one call and no allocation; longer ones are made again in a
    // buffer of exactly that size.
    std::int32_t size =
        ucol_getSortKey(Collator(m_collator), Units(text), length, small, sizeof small);
    if (size > static_cast<std::int32_t>(sizeof small)) {
        large.resize(static_cast<std::size_t>(size));
        key = large.data();
        size = ucol_getSortKey(Collator(m_collator), Units(text), length, key, size);
    }
    // The key's bytes, without the zero that ends it, two to a code unit (the first the high
    // byte), so that the units compare as the bytes do; an odd last byte is followed by zero,
    // which no byte of a key is.
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) - 1 : 0;
    const std::size_t at = out.size();
    // Rounds up: key bytes 2A 2C 05 take (3 + 1) / 2 = 2 units, 2A2C and 0500.
    out.resize(at + (bytes + 1) / 2);
    char16_t* units = out.data() + at;
    for (std::size_t i = 0; i < bytes; i += 2) {
        const unsigned high = key[i];
        const unsigned low = i + 1 < bytes ? key[i + 1] : 0;
        units[i / 2] = static_cast<char16_t>(high << 8 | low);
    }
}

int TextCollation::Compare(std::u16string_view a, std::u16string_view b) const {
    if (m_collator == nullptr) {
        // May return any negative or positive number, not just -1 or 1, so callers should test the
        // sign.
        return a.compare(b);
    }
    switch (ucol_strcoll(Collator(m_collator), Units(a), static_cast<std::int32_t>(a.size()),
                         Units(b), static_cast<std::int32_t>(b.size()))) {
        case UCOL_LESS:
            return -1;
        case UCOL_GREATER:
            return 1;
        default:
            return 0;
    }
}

void SetCollationLocaleOverride(std::optional<std::string> locale) {
    TextCollations& collations = TextCollations::Instance();
    // Current() builds under the same mutex. Without it, a collation being made from the old
    // override could be stored after the null below and stay current. An empty optional goes back
    // to the environment's locale.
    std::lock_guard<std::mutex> hold(collations.mutex);
    collations.override = std::move(locale);
    collations.current.store(nullptr, std::memory_order_release);
}

}  // namespace platform
