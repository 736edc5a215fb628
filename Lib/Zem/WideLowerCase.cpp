#include "Zem/WideLowerCase.h"

namespace Zem {

void WideCharToLower(char16_t& c) {
    const bool even = (c % 2) == 0;
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) ||
        (c >= 0xFF21 && c <= 0xFF3A)) {
        c = static_cast<char16_t>(c + 32);
    } else if ((c >= 0x100 && c <= 0x136 && even) || (c >= 0x139 && c <= 0x147 && !even) ||
               (c >= 0x14A && c <= 0x176 && even) || (c >= 0x179 && c <= 0x17D && !even) ||
               c == 0x4D4) {
        c = static_cast<char16_t>(c + 1);
    }
}

std::u16string WideLowerCase(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result) {
        WideCharToLower(c);
    }
    return result;
}

}  // namespace Zem
