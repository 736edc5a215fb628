// The run-time library's string comparisons: ordinal (CompareStr, CompareText), locale-style
// over the ANSI code page (AnsiCompareStr, AnsiCompareText) and wide (WideCompareStr,
// WideCompareText). Each returns negative, 0 or positive.
// Thread-safe: pure functions over constant tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

// Byte by byte, case-sensitive; a prefix sorts first.
std::int32_t CompareStr(std::string_view a, std::string_view b);
// As CompareStr with the ASCII letters A to Z folded to lower case.
std::int32_t CompareText(std::string_view a, std::string_view b);
// Locale-style order over text of the ANSI code page (platform/Locale.h): letters compare
// without case and accents first, then accents, then case (lower before upper), then ordinal.
std::int32_t AnsiCompareStr(std::string_view a, std::string_view b);
// As AnsiCompareStr without the case level.
std::int32_t AnsiCompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// The lower-case and upper-case forms of a byte of the ANSI code page.
unsigned char AnsiLowerChar(unsigned char c);
unsigned char AnsiUpperChar(unsigned char c);
std::string AnsiLowerCase(std::string_view text);
// A..Z lowered, every other byte kept (schemes, names of formats and protocols).
std::string AsciiLowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);

// Code unit by code unit, case-sensitive.
std::int32_t WideCompareStr(std::u16string_view a, std::u16string_view b);
// Code unit by code unit after simple lower-casing of Latin letters (Basic Latin, Latin-1,
// Latin Extended-A and the full-width forms).
std::int32_t WideCompareText(std::u16string_view a, std::u16string_view b);

}  // namespace vcl
