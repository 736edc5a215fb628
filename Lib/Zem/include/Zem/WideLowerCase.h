// The lower-casing of UTF-16 text that the index engine's words and the core library's folding
// share: a fixed table over Basic Latin, Latin-1, Latin Extended-A, one Cyrillic ligature and
// the full-width Latin capitals.
// Thread-safe: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace Zem {

// Lower-cases one code unit in place; units outside the table are left unchanged.
void WideCharToLower(char16_t& c);
// Each code unit of the text through WideCharToLower.
std::u16string WideLowerCase(std::u16string_view text);

}  // namespace Zem
