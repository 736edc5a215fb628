// The character tables of the byte charsets: for each byte the UTF-16 unit it reads as, 0xFFFF
// for a byte that the charset leaves undefined. Constant data, read from any thread.
#pragma once

namespace VrelCharset::Conv::detail {

constexpr char16_t kUndefined = 0xFFFF;

extern const char16_t kStandardEncoding[256];
extern const char16_t kPdfDocEncoding[256];
extern const char16_t kWinAnsiEncoding[256];
extern const char16_t kIbm437[256];
extern const char16_t kIbm850[256];
extern const char16_t kCp1250[256];
extern const char16_t kCp1252[256];
extern const char16_t kMacRoman[256];
extern const char16_t kUsAscii[256];
extern const char16_t kIso8859_1[256];
extern const char16_t kIso8859_2[256];

}  // namespace VrelCharset::Conv::detail
