// Texts in the order of the user's collation: the rules of the locale that LC_ALL, LC_COLLATE
// or LANG names (the first that is set), case ignored. Under the C and POSIX locales (or none)
// texts order by their UTF-16 code units, as the C library's collation orders them by code.
// A sort key is made once per text, and keys compare as code-unit strings
// (std::u16string::compare) in the order of the texts they were made from; lists that sort
// many times keep keys instead of comparing texts.
// Thread-safe: the collator is shared and only read; changing the override is not meant to
// race with its use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether the collation is that of the code units: a text's key is then the text itself, so
// that a caller can make keys of lower-cased text without this module.
bool CollationIsByCodeUnit();
// Appends the key of the text to out. Callers pass lower-cased text, so that both collations
// ignore case.
void AppendCollationKey(std::u16string_view text, std::u16string& out);
// Compares two texts by the collation: negative, 0 or positive.
int CompareCollated(std::u16string_view a, std::u16string_view b);
// The locale whose collation is used ("fr_FR.UTF-8", "C"), in place of the environment's;
// nullopt: the environment's again. For tests.
void SetCollationLocaleOverride(std::optional<std::string> locale);
// The locale name that the collation follows, as the environment (or the override) gives it.
std::string CollationLocaleName();

}  // namespace platform
