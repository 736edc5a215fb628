/*
 * Orders and case-folds strings, with results of -1, 0 or 1 for the comparisons. The byte versions
 * share one scheme: a map turns a character into a rank, and the first differing rank decides,
 * then the length. The ANSI functions take their maps from the tables of the current code page and
 * stack several passes, from base letter to case to raw bytes, where a later pass runs only on a
 * tie. The ASCII and UTF-16 functions use fixed ranges and do not depend on those tables.
 */
#include "vcl/StringCompare.h"

#include <array>

#include "platform/Locale.h"

namespace vcl {
namespace {

// The case and accent folding of the ANSI code page.
using AnsiTables = platform::AnsiCaseTables;

const AnsiTables& Tables() {
    return platform::CurrentAnsiCaseTables();
}

// The text with each character of one byte mapped; in a double-byte code page a lead byte with
// its trail byte is kept as it is (neither half is a letter of its own).
template <typename Map>
std::string MapSingleBytes(std::string_view text, Map map) {
    // Width is measured on the untouched text while the copy changes, so a mapped byte cannot
    // alter how later bytes are split. The length stays the same.
    std::string mapped(text);
    for (std::size_t at = 0; at < mapped.size();) {
        const std::size_t width = platform::AnsiCharSize(text, at);
        if (width == 1) {
            mapped[at] = static_cast<char>(map(static_cast<unsigned char>(text[at])));
        }
        at += width;
    }
    return mapped;
}

std::int32_t CompareBytes(std::string_view a, std::string_view b);

template <typename Map>
std::int32_t CompareMapped(std::string_view a, std::string_view b, Map map) {
    // Here a character may span two bytes, so both texts are mapped as whole strings first; a
    // trail byte that looks like a letter must not be folded.
    if (platform::IsDoubleByteCodePage(platform::AnsiCodePage())) {
        return CompareBytes(MapSingleBytes(a, map), MapSingleBytes(b, map));
    }
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned keeps a table index valid: byte 0xE9 becomes 233, where a signed
        // char would give -23.
        int ca = map(static_cast<unsigned char>(a[i]));
        int cb = map(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // With equal ranks over the common length the shorter text comes first: "ab" against "abc"
    // gives -1.
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::int32_t CompareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned comparison puts bytes from 0x80 up after ASCII, whether or not char is signed.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

// Folds by ranges instead of a table. ASCII, Latin-1 (without the multiplication sign 0xD7) and
// full-width capitals lie 32 below their small letters. In Latin Extended-A the pairs are
// neighbours: 0x100 becomes 0x101 where capitals are even, 0x139 becomes 0x13A where they are odd.
// Characters outside these ranges, such as Greek or Cyrillic, are returned unchanged.
char16_t WideLower(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0xFF21 && c <= 0xFF3A)) {
        return static_cast<char16_t>(c + 32);
    }
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c % 2) == 0) {
        return static_cast<char16_t>(c + 1);
    }
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c % 2) == 1) {
        return static_cast<char16_t>(c + 1);
    }
    return c;
}

template <typename Map>
std::int32_t CompareWide(std::u16string_view a, std::u16string_view b, Map map) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t ca = map(a[i]);
        char16_t cb = map(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::int32_t CompareStr(std::string_view a, std::string_view b) {
    return CompareBytes(a, b);
}

std::int32_t CompareText(std::string_view a, std::string_view b) {
    // Folding goes to lower case, which matters for the signs between 'Z' and 'a': "A" against "_"
    // compares 97 with 95 and gives 1, while the raw bytes would give -1.
    return CompareMapped(a, b, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : static_cast<int>(c);
    });
}

std::int32_t AnsiCompareText(std::string_view a, std::string_view b) {
    const AnsiTables& t = Tables();
    // The base pass covers the whole text before accents count, so a later difference in base
    // letters outranks an earlier one in accents alone.
    std::int32_t rc = CompareMapped(a, b, [&](unsigned char c) { return t.base[c]; });
    if (rc != 0) {
        return rc;
    }
    rc = CompareMapped(a, b, [&](unsigned char c) { return t.lower[c]; });
    return rc;
}

std::int32_t AnsiCompareStr(std::string_view a, std::string_view b) {
    std::int32_t rc = AnsiCompareText(a, b);
    if (rc != 0) {
        return rc;
    }
    // Case level: at the first difference, lower case sorts before upper case.
    const AnsiTables& t = Tables();
    // Ranks a character 0 if lowering leaves it alone and 1 otherwise. "aB" against "Ab" ties in
    // the text passes, then compares 0 with 1 and gives -1.
    rc = CompareMapped(a, b, [&](unsigned char c) { return t.lower[c] == c ? 0 : 1; });
    if (rc != 0) {
        return rc;
    }
    // Settles remaining ties by raw bytes, so 0 is returned only for identical texts.
    return CompareStr(a, b);
}

bool SameText(std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b) == 0;
}

unsigned char AnsiLowerChar(unsigned char c) {
    return Tables().lower[c];
}

unsigned char AnsiUpperChar(unsigned char c) {
    return Tables().upper[c];
}

std::string AnsiLowerCase(std::string_view text) {
    return MapSingleBytes(text, AnsiLowerChar);
}

std::string AnsiUpperCase(std::string_view text) {
    return MapSingleBytes(text, AnsiUpperChar);
}

std::int32_t WideCompareStr(std::u16string_view a, std::u16string_view b) {
    return CompareWide(a, b, [](char16_t c) { return c; });
}

std::int32_t WideCompareText(std::u16string_view a, std::u16string_view b) {
    return CompareWide(a, b, WideLower);
}

std::string AsciiLowerCase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Bytes from 0x80 up fail this test with signed and unsigned char alike, so the result
        // does not depend on the code page.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return lowered;
}

}  // namespace vcl
