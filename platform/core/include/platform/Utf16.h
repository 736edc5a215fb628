// Conversions between UTF-8 (paths, the system's text) and UTF-16 (the libraries' wide text),
// and the one UTF-8 decoder that every library uses. Characters beyond the Basic Multilingual
// Plane are surrogate pairs; malformed input gives one U+FFFD per maximal bad prefix, as the
// WHATWG encoding standard does. Thread-safe, no state.
#pragma once

#include <cstddef>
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

// One UTF-8 sequence at the start of `bytes` (size at least 1). A well-formed one gives its code
// point and length. A malformed one gives valid false and the length of its maximal bad prefix:
// the lead byte and the continuation bytes that could still have begun a well-formed sequence
// (at least one byte), for one U+FFFD. Overlong forms, encoded surrogates, codes past U+10FFFF
// and 5- and 6-byte forms are malformed. When the input ends inside a sequence that is
// well-formed so far, complete is false and length counts the bytes present: a streaming reader
// waits for more, a whole-text reader replaces them.
struct Utf8Sequence {
    char32_t code;
    std::size_t length;
    bool valid;
    bool complete;
};
Utf8Sequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t size);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// A file-system path as a document's location and back, losslessly: a name need not be valid
// UTF-8, so each byte that is not part of a well-formed sequence becomes the lone surrogate
// U+DC80 + byte (U+DC80..U+DCFF), which no well-formed text holds, and turns back into that
// byte; every other unit converts as above. Utf16ToPath(PathToUtf16(p)) == p for every p.
// Text that is no path keeps the conversions above (one U+FFFD per bad sequence).
std::u16string PathToUtf16(std::string_view path);
std::string Utf16ToPath(std::u16string_view text);

}  // namespace platform
