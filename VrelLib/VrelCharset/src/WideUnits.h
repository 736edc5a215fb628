// Reading and writing the units of the internal wide form (little-endian) in byte buffers.
#pragma once

#include <cstdint>

namespace VrelCharset::Conv::detail {

inline char16_t ReadUnit(const unsigned char* bytes) {
    return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
}

inline void WriteUnit(unsigned char* bytes, char16_t unit) {
    bytes[0] = static_cast<unsigned char>(unit & 0xFF);
    bytes[1] = static_cast<unsigned char>(unit >> 8);
}

inline bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
inline bool IsSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

constexpr char16_t kSpace = 0x0020;
constexpr char16_t kReplacement = 0xFFFD;

}  // namespace VrelCharset::Conv::detail
