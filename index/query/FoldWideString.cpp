/*
 * Folds UTF-16 text so that case, accents and typographic punctuation drop out of it. FoldChar
 * does the work one code unit at a time, and FoldWideString applies it to a copy, so the result
 * has as many units as the input and positions in one hold for the other.
 */
#include "index/FoldWideString.h"

#include "index/WideLowerCase.h"

namespace IndexEngine {

namespace {

// Base letters of U+00E0 to U+00FF (after lower-casing); 0 keeps the unit.
constexpr char kLatin1[] = "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
// Base letters of U+0100 to U+017F; 0 keeps the unit.
constexpr char kLatinA[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii\0\0jjkk\0llll"
    "llllllnnnnnnn\0\0oooooo\0\0rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

char16_t FoldChar(char16_t c) {
    WideCharToLower(c);
    if (c >= 0xE0 && c <= 0xFF) {
        // Lower-casing comes first, so capitals reach these tables too: U+00C9 becomes U+00E9,
        // index 9, and gives 'e', while U+00E6 at index 6 finds 0 and stays.
        char base = kLatin1[c - 0xE0];
        return base != 0 ? static_cast<char16_t>(base) : c;
    }
    if (c >= 0x100 && c <= 0x17F) {
        char base = kLatinA[c - 0x100];
        return base != 0 ? static_cast<char16_t>(base) : c;
    }
    switch (c) {
        case 0x2018:
        case 0x2019:
        case 0x201B:
        case 0x2032:
            return u'\'';
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x2033:
            return u'"';
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            return u'-';
        case 0x201A:
        case 0xFF0C:
            return u',';
        case 0x2024:
        case 0xFF0E:
            return u'.';
        case 0x2044:
        case 0x2215:
        case 0xFF0F:
            return u'/';
        default:
            return c;
    }
}

}  // namespace

std::u16string FoldWideString(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result) {
        c = FoldChar(c);
    }
    return result;
}

}  // namespace IndexEngine
