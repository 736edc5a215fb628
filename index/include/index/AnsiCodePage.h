// The system 8-bit (ANSI) code page of the query language and text analysis: conversions between
// it and UTF-16. Stand-in until the platform reports the user's ANSI code page: Windows-1252.
// Thread-safe: pure functions over constant tables.
#pragma once

#include <string>
#include <string_view>

namespace IndexEngine {

// Characters that the code page cannot represent become "?".
std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
char16_t AnsiCharToWide(unsigned char c);

}  // namespace IndexEngine
