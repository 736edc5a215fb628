// Text buffers, case rules, white space, the beautifier and the digit reader.
#include "VrelBase/StringUtil.h"

#include <cstdint>
#include <type_traits>

namespace Vrel {
namespace {

// Latin Extended-A: the ranges where case partners are neighbours, upper case first.
struct PairRange {
    // Must be a capital: the letter tests take an even distance from first as upper case and an
    // odd one as lower case.
    WChar first;
    // Inclusive, and the lower case partner of the capital before it, so adding 1 to a capital
    // stays within the range.
    WChar last;
};
// The table is split where the parity changes: capitals are even from 0x0100 and 0x014A but odd
// from 0x0139 and 0x0179. 0x0138, 0x0149 and 0x0178 lie between the ranges and count as neither
// case.
constexpr PairRange kExtendedPairs[] = {
    {0x0100, 0x0137},
    {0x0139, 0x0148},
    {0x014A, 0x0177},
    {0x0179, 0x017E},
};

// The four plain ranges hold capitals whose partner is 32 higher. 0xD7, the multiplication sign,
// is left out, or ToLower would turn it into the division sign 0xF7.
bool IsWideUpperLetter(WChar c) {
    if ((c >= 0x0041 && c <= 0x005A) || (c >= 0x00C0 && c <= 0x00D6) ||
        (c >= 0x00D8 && c <= 0x00DE) || (c >= 0xFF21 && c <= 0xFF3A)) {
        return true;
    }
    for (const PairRange& range : kExtendedPairs) {
        if (c >= range.first && c <= range.last) {
            // 0x0139 is at distance 0 and upper case; 0x013A is at distance 1 and lower case.
            return ((c - range.first) % 2) == 0;
        }
    }
    return false;
}

// Mirrors IsWideUpperLetter, 32 higher for the plain ranges. 0xDF and 0xFF are in neither
// function, so case changes leave them as they are.
bool IsWideLowerLetter(WChar c) {
    if ((c >= 0x0061 && c <= 0x007A) || (c >= 0x00E0 && c <= 0x00F6) ||
        (c >= 0x00F8 && c <= 0x00FE) || (c >= 0xFF41 && c <= 0xFF5A)) {
        return true;
    }
    for (const PairRange& range : kExtendedPairs) {
        if (c >= range.first && c <= range.last) {
            return ((c - range.first) % 2) == 1;
        }
    }
    return false;
}

// Covers the gaps between the table's ranges as well, so it chooses the step between partners and
// is no letter test. ToLower and ToUpper ask it after the letter test has passed.
bool IsExtendedPair(WChar c) {
    return c >= 0x0100 && c <= 0x017E;
}

template <class Char, class Fn>
std::basic_string<Char> Mapped(const std::basic_string<Char>& text, Fn fn) {
    std::basic_string<Char> out(text);
    for (Char& c : out) {
        c = fn(c);
    }
    return out;
}

// An empty text passes, so IsLower and IsUpper are both true for it.
template <class String, class Fn>
bool AllPass(const String& text, Fn test) {
    for (auto c : text) {
        if (!test(c)) {
            return false;
        }
    }
    return true;
}

// The text must be non-null, writable and end in a zero, which is the loop's sole stop.
template <class Char, class Fn>
void MapZeroTerminated(Char* text, Fn fn) {
    for (; *text != 0; ++text) {
        *text = fn(*text);
    }
}

template <class String, class Fn>
void MapInPlace(String& text, Fn fn) {
    for (auto& c : text) {
        c = fn(c);
    }
}

// Because of the sign extension, narrow text loses just its ASCII blanks. Byte 0xA0 is looked up
// as U+FFA0, which is no blank, so the tail byte of a UTF-8 character is not cut off.
template <class Char>
bool IsNarrowOrWideBlank(Char c) {
    if constexpr (sizeof(Char) == 1) {
        // A byte is classified sign-extended: 0x80 and up land on U+FF80 to U+FFFF.
        return IsBlank(static_cast<WChar>(static_cast<signed char>(c)));
    } else {
        return IsBlank(c);
    }
}

template <class Char>
void StripLeading(std::basic_string<Char>& text) {
    std::size_t i = 0;
    while (i < text.size() && IsNarrowOrWideBlank(text[i])) {
        ++i;
    }
    // One erase after the count moves the remaining text once. For a text of nothing but blanks, i
    // equals the size and the result is empty.
    text.erase(0, i);
}

template <class Char>
void StripTrailing(std::basic_string<Char>& text) {
    std::size_t end = text.size();
    // end > 0 has to be tested first: with end at 0 the index end - 1 would wrap round to a huge
    // value.
    while (end > 0 && IsNarrowOrWideBlank(text[end - 1])) {
        --end;
    }
    text.erase(end);
}

// Takes at most one space from either end, which is enough for BeautifyString, whose output has
// its runs of spaces already collapsed.
template <class Char>
void TrimOneSpace(std::basic_string<Char>& out) {
    if (!out.empty() && out.front() == Char(' ')) {
        out.erase(0, 1);
    }
    // Empty is tested again because a text of one space has just been emptied by the erase above.
    if (!out.empty() && out.back() == Char(' ')) {
        out.pop_back();
    }
}

// Returns -1 for a character that is no digit. Up to base 10 the digits end at base - 1, so '8' is
// refused in base 8. Above 10, the letters a to f count in either case, whatever the exact base.
int DigitValue(unsigned c, unsigned base) {
    if (base > 10) {
        if (c >= '0' && c <= '9') {
            return static_cast<int>(c - '0');
        }
        if (c >= 'a' && c <= 'f') {
            return static_cast<int>(c - 'a' + 10);
        }
        if (c >= 'A' && c <= 'F') {
            return static_cast<int>(c - 'A' + 10);
        }
        return -1;
    }
    if (c >= '0' && c < '0' + base) {
        return static_cast<int>(c - '0');
    }
    return -1;
}

// Reads from the last character to the first, with weight growing by a factor of base. "1F" in
// base 16 gives 15 * 1 + 1 * 16 = 31. A length of 0 gives 0.
template <class Char>
int ReadInt(const Char* text, unsigned length, unsigned base) {
    // Unsigned arithmetic wraps at 32 bits as the format allows.
    std::uint32_t sum = 0;
    std::uint32_t weight = 1;
    bool negative = false;
    for (unsigned i = length; i > 0; --i) {
        const unsigned c =
            static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[i - 1]));
        // A minus sign counts wherever it stands and takes up no digit position, so "12-" gives
        // -12 just as "-12" does.
        if (c == '-') {
            negative = true;
            continue;
        }
        const int digit = DigitValue(c, base);
        if (digit >= 0) {
            sum += static_cast<std::uint32_t>(digit) * weight;
        }
        // The weight also grows for a character that is no digit, which therefore acts as a zero:
        // "1x2" in base 10 gives 2 + 1 * 100 = 102.
        weight *= base;
    }
    if (negative) {
        // Negating in unsigned arithmetic avoids signed overflow: a sum of 5 becomes 0xFFFFFFFB,
        // which converts to -5.
        sum = 0u - sum;
    }
    return static_cast<int>(sum);
}

}  // namespace

// Tests for the absence of a capital, not for a small letter, so digits, signs and bytes from 0x80
// up are both lower and upper.
bool IsLower(char c) {
    return !(c >= 'A' && c <= 'Z');
}
bool IsLower(WChar c) {
    return !IsWideUpperLetter(c);
}
bool IsUpper(char c) {
    return !(c >= 'a' && c <= 'z');
}
bool IsUpper(WChar c) {
    return !IsWideLowerLetter(c);
}

bool IsLower(const std::string& text) {
    return AllPass(text, [](char c) { return IsLower(c); });
}
bool IsLower(const WString& text) {
    return AllPass(text, [](WChar c) { return IsLower(c); });
}
bool IsUpper(const std::string& text) {
    return AllPass(text, [](char c) { return IsUpper(c); });
}
bool IsUpper(const WString& text) {
    return AllPass(text, [](WChar c) { return IsUpper(c); });
}

char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

WChar ToLower(WChar c) {
    if (!IsWideUpperLetter(c)) {
        return c;
    }
    // Neighbouring pairs are 1 apart, the plain ranges 32: 0x0141 becomes 0x0142, and 0x0041
    // becomes 0x0061.
    return static_cast<WChar>(IsExtendedPair(c) ? c + 1 : c + 32);
}

WChar ToUpper(WChar c) {
    if (!IsWideLowerLetter(c)) {
        return c;
    }
    return static_cast<WChar>(IsExtendedPair(c) ? c - 1 : c - 32);
}

std::string ToLower(const std::string& text) {
    return Mapped(text, [](char c) { return ToLower(c); });
}
// The pointer must be non-null, because a std::string is built from it.
std::string ToLower(const char* text) {
    return ToLower(std::string(text));
}
WString ToLower(const WString& text) {
    return Mapped(text, [](WChar c) { return ToLower(c); });
}
WString ToLower(const WChar* text) {
    return ToLower(WString(text));
}
// in and out may be the same string: the resize then changes nothing, and position i is read
// before it is written.
void ToLower(const WString& in, WString& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = ToLower(in[i]);
    }
}

std::string ToUpper(const std::string& text) {
    return Mapped(text, [](char c) { return ToUpper(c); });
}
std::string ToUpper(const char* text) {
    return ToUpper(std::string(text));
}
WString ToUpper(const WString& text) {
    return Mapped(text, [](WChar c) { return ToUpper(c); });
}
WString ToUpper(const WChar* text) {
    return ToUpper(WString(text));
}

void ToLowerInPlace(char* text) {
    MapZeroTerminated(text, [](char c) { return ToLower(c); });
}
void ToLowerInPlace(WChar* text) {
    MapZeroTerminated(text, [](WChar c) { return ToLower(c); });
}
void ToLowerInPlace(std::string& text) {
    MapInPlace(text, [](char c) { return ToLower(c); });
}
void ToLowerInPlace(WString& text) {
    MapInPlace(text, [](WChar c) { return ToLower(c); });
}
void ToUpperInPlace(char* text) {
    MapZeroTerminated(text, [](char c) { return ToUpper(c); });
}
void ToUpperInPlace(WChar* text) {
    MapZeroTerminated(text, [](WChar c) { return ToUpper(c); });
}
void ToUpperInPlace(std::string& text) {
    MapInPlace(text, [](char c) { return ToUpper(c); });
}
void ToUpperInPlace(WString& text) {
    MapInPlace(text, [](WChar c) { return ToUpper(c); });
}

bool IsBlank(WChar c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) {
        return true;
    }
    // The other characters with the Unicode White_Space property.
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void StripLeadingBlanks(std::string& text) {
    StripLeading(text);
}
void StripLeadingBlanks(WString& text) {
    StripLeading(text);
}
void StripTrailingBlanks(std::string& text) {
    StripTrailing(text);
}
void StripTrailingBlanks(WString& text) {
    StripTrailing(text);
}
void StripBlanks(std::string& text) {
    StripLeading(text);
    StripTrailing(text);
}
void StripBlanks(WString& text) {
    StripLeading(text);
    StripTrailing(text);
}

// Appends to out, so earlier content stays in front and trim acts on the joined text. in and out
// must be different strings, since the loop would otherwise chase its own growing end. "a\t b"
// gives "a b": the tab becomes a space and the space after it is dropped.
void BeautifyString(const std::string& in, std::string& out, bool trim, bool newlines) {
    bool lastWasSpace = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == 0) {
            // Zeros vanish without touching lastWasSpace, so spaces on both sides of a zero still
            // collapse into one.
            continue;
        }
        // 0xC2 0xA0 is the no-break space in UTF-8. The size test keeps a 0xC2 in last place from
        // being read past the end; it is copied as it is.
        if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < in.size() &&
            static_cast<unsigned char>(in[i + 1]) == 0xA0) {
            c = ' ';
            // Uses up the second byte, which would otherwise remain as a stray 0xA0.
            ++i;
        } else if (c == '\t' || c == '\f' || c == '\b' || c == '\a') {
            c = ' ';
        } else if (newlines && (c == '\n' || c == '\r')) {
            c = ' ';
        }
        if (c == ' ' && lastWasSpace) {
            continue;
        }
        out += c;
        // With newlines false, a line break is copied and resets this flag, so one space can
        // remain on either side of it.
        lastWasSpace = c == ' ';
    }
    if (trim) {
        TrimOneSpace(out);
    }
}

// Differs from the narrow form on zeros: a zero becomes a space here, so "a", zero, "b" gives "a
// b" and not "ab". The no-break space is a single unit and needs no look ahead.
void BeautifyString(const WString& in, WString& out, bool trim, bool newlines) {
    bool lastWasSpace = false;
    for (WChar c : in) {
        if (c == u'\t' || c == u'\f' || c == u'\b' || c == u'\a' || c == 0x00A0 || c == 0) {
            c = u' ';
        } else if (newlines && (c == u'\n' || c == u'\r')) {
            c = u' ';
        }
        if (c == u' ' && lastWasSpace) {
            continue;
        }
        out += c;
        lastWasSpace = c == u' ';
    }
    if (trim) {
        TrimOneSpace(out);
    }
}

// The text needs no closing zero, as length alone sets the end.
int StringToInt(const char* text, unsigned length, unsigned base) {
    return ReadInt(text, length, base);
}

int StringToInt(const WChar* text, unsigned length, unsigned base) {
    return ReadInt(text, length, base);
}

// maps a byte to the code point of the same number, as Latin-1 does, and does not decode UTF-8.
// Zeros inside the text are kept.
WString WidenBytes(const std::string& text, std::size_t maxLength) {
    const std::size_t length = text.size() < maxLength ? text.size() : maxLength;
    WString out(length, 0);
    for (std::size_t i = 0; i < length; ++i) {
        // Without the unsigned cast, 0xE9 would become U+FFE9 instead of U+00E9 where char is
        // signed.
        out[i] = static_cast<unsigned char>(text[i]);
    }
    return out;
}

// Null gives an empty text.
WString WidenBytes(const char* text, std::size_t maxLength) {
    if (text == nullptr) {
        return WString();
    }
    std::size_t length = 0;
    // The limit is tested before the character is read, so a buffer without a closing zero is read
    // no further than maxLength.
    while (length < maxLength && text[length] != 0) {
        ++length;
    }
    return WidenBytes(std::string(text, length));
}

}  // namespace Vrel
