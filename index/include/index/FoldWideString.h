// Folding of UTF-16 words for the index: lower case, accents dropped, typographic quotes,
// dashes, commas, periods and slashes mapped to ASCII. Stand-in for the core class library's
// FoldWideString until it is committed; the same contract.
// Thread-safe: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace IndexEngine {

std::u16string FoldWideString(std::u16string_view text);

}  // namespace IndexEngine
