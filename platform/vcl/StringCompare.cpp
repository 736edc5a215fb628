#include "vcl/StringCompare.h"

#include <array>

namespace vcl {
namespace {

// Primary weights of Windows-1252 letters: the letter without case and accent.
struct AnsiTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> base{};  // lower case with the accent removed
};

const AnsiTables& Tables() {
    static const AnsiTables tables = [] {
        AnsiTables t;
        for (int c = 0; c < 256; ++c) {
            t.lower[c] = static_cast<unsigned char>(c);
            t.upper[c] = static_cast<unsigned char>(c);
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            t.lower[c] = static_cast<unsigned char>(c + 32);
            t.upper[c + 32] = static_cast<unsigned char>(c);
        }
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) {
                t.lower[c] = static_cast<unsigned char>(c + 32);
                t.upper[c + 32] = static_cast<unsigned char>(c);
            }
        }
        const std::pair<int, int> pairs[] = {
            {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
        for (auto [up, low] : pairs) {
            t.lower[up] = static_cast<unsigned char>(low);
            t.upper[low] = static_cast<unsigned char>(up);
        }
        std::array<unsigned char, 256> unaccent{};
        for (int c = 0; c < 256; ++c) {
            unaccent[c] = static_cast<unsigned char>(c);
        }
        const char* accented =
            "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1"
            "\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFF\x9A\x9E";
        const char* plain = "aaaaaaceeeeiiiinoooooouuuuyysz";
        for (int i = 0; accented[i] != 0; ++i) {
            unaccent[static_cast<unsigned char>(accented[i])] =
                static_cast<unsigned char>(plain[i]);
        }
        for (int c = 0; c < 256; ++c) {
            t.base[c] = unaccent[t.lower[c]];
        }
        return t;
    }();
    return tables;
}

template <typename Map>
std::int32_t CompareMapped(std::string_view a, std::string_view b, Map map) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = map(static_cast<unsigned char>(a[i]));
        int cb = map(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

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
    return CompareMapped(a, b, [](unsigned char c) { return c; });
}

std::int32_t CompareText(std::string_view a, std::string_view b) {
    return CompareMapped(a, b, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : static_cast<int>(c);
    });
}

std::int32_t AnsiCompareText(std::string_view a, std::string_view b) {
    const AnsiTables& t = Tables();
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
    rc = CompareMapped(a, b, [&](unsigned char c) { return t.lower[c] == c ? 0 : 1; });
    if (rc != 0) {
        return rc;
    }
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
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(AnsiLowerChar(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string AnsiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    }
    return result;
}

std::int32_t WideCompareStr(std::u16string_view a, std::u16string_view b) {
    return CompareWide(a, b, [](char16_t c) { return c; });
}

std::int32_t WideCompareText(std::u16string_view a, std::u16string_view b) {
    return CompareWide(a, b, WideLower);
}

}  // namespace vcl
