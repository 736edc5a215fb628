// Conversions between UTF-8 (paths, the system's text) and UTF-16 (the libraries' wide text).
// Characters beyond the Basic Multilingual Plane are surrogate pairs; malformed input gives
// U+FFFD. Thread-safe, no state.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char16_t kReplacementCharacter = 0xFFFD;

inline bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
