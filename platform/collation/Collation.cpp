#include "platform/Collation.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Collator {
    std::string locale;
    UCollator* collator = nullptr;  // none: by code unit
    ~Collator() {
        if (collator != nullptr) {
            ucol_close(collator);
        }
    }
};

struct State {
    std::mutex mutex;
    std::optional<std::string> override;
    std::shared_ptr<const Collator> current;
};

State& TheState() {
    static State state;
    return state;
}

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
    const std::string_view language = locale.substr(0, locale.find_first_of(".@"));
    if (language == "C" || language == "POSIX") {
        return {};
    }
    return std::string(language);
}

std::shared_ptr<const Collator> Make(const std::string& locale) {
    auto made = std::make_shared<Collator>();
    made->locale = locale;
    const std::string language = LanguageOf(locale);
    if (language.empty()) {
        return made;
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(language.c_str(), &status);
    if (U_FAILURE(status) || collator == nullptr) {
        if (collator != nullptr) {
            ucol_close(collator);
        }
        return made;
    }
    // Letters and accents count, case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    made->collator = collator;
    return made;
}

std::shared_ptr<const Collator> Current() {
    State& state = TheState();
    std::lock_guard<std::mutex> hold(state.mutex);
    if (!state.current) {
        state.current = Make(state.override ? *state.override : EnvironmentLocale());
    }
    return state.current;
}

const UChar* Units(std::u16string_view text) {
    static_assert(sizeof(UChar) == sizeof(char16_t));
    return reinterpret_cast<const UChar*>(text.data());
}

}  // namespace

bool CollationIsByCodeUnit() {
    return Current()->collator == nullptr;
}

void AppendCollationKey(std::u16string_view text, std::u16string& out) {
    const std::shared_ptr<const Collator> collator = Current();
    if (collator->collator == nullptr) {
        out.append(text);
        return;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    std::uint8_t small[256];
    std::vector<std::uint8_t> large;
    std::uint8_t* key = small;
    std::int32_t size =
        ucol_getSortKey(collator->collator, Units(text), length, small, sizeof small);
    if (size > static_cast<std::int32_t>(sizeof small)) {
        large.resize(static_cast<std::size_t>(size));
        key = large.data();
        size = ucol_getSortKey(collator->collator, Units(text), length, key, size);
    }
    // The key's bytes, without the zero that ends it, two to a code unit (the first the high
    // byte), so that the units compare as the bytes do; an odd last byte is followed by zero,
    // which no byte of a key is.
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) - 1 : 0;
    const std::size_t at = out.size();
    out.resize(at + (bytes + 1) / 2);
    char16_t* units = out.data() + at;
    for (std::size_t i = 0; i < bytes; i += 2) {
        const unsigned high = key[i];
        const unsigned low = i + 1 < bytes ? key[i + 1] : 0;
        units[i / 2] = static_cast<char16_t>(high << 8 | low);
    }
}

int CompareCollated(std::u16string_view a, std::u16string_view b) {
    const std::shared_ptr<const Collator> collator = Current();
    if (collator->collator == nullptr) {
        return a.compare(b);
    }
    switch (ucol_strcoll(collator->collator, Units(a), static_cast<std::int32_t>(a.size()),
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
    State& state = TheState();
    std::lock_guard<std::mutex> hold(state.mutex);
    state.override = std::move(locale);
    state.current.reset();
}

std::string CollationLocaleName() {
    return Current()->locale;
}

}  // namespace platform
