/*
 * Converts text between Windows-1252 bytes and UTF-16 code units, one for one, so a position in
 * one form holds in the other. Every byte survives the trip to wide and back; the opposite trip
 * loses the characters that the code page lacks.
 */
#include "index/AnsiCodePage.h"

#include <array>

namespace IndexEngine {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 for the five undefined bytes, which map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char16_t AnsiCharToWide(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) {
        return kHigh[c - 0x80];
    }
    return c;
}

std::u16string AnsiToWide(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char c : text) {
        result.push_back(AnsiCharToWide(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string WideToAnsi(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        // Looks the character up by value: U+20AC gives 0x80, and U+0081 gives 0x81 through its 0
        // entry. A code unit without a match stays a question mark, so a surrogate pair becomes
        // two.
        for (std::size_t i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        result.push_back(mapped);
    }
    return result;
}

}  // namespace IndexEngine
