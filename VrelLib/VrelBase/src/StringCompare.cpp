// Case-insensitive and plain orders, and the FNV-1 hash.
#include "VrelBase/StringCompare.h"

#include <cstdint>
#include <type_traits>

#include "VrelBase/StringUtil.h"

namespace Vrel {
namespace {

constexpr std::uint32_t kFnvOffsetBasis = 0x811C9DC5u;
constexpr std::uint32_t kFnvPrime = 0x01000193u;

// Folds to upper case, which decides where the characters between the two letter ranges sort: '_'
// (0x5F) comes after 'a', because 'a' is compared as 0x41. Bytes outside a to z pass unchanged.
char FoldNarrow(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Multiplies before the XOR, which is the FNV-1 order; swapping the two steps would give FNV-1a
// and different hashes. For "a" the product is 0x050C5D1F, and XOR with 0x61 gives 0x050C5D7E. No
// data yields the offset basis.
template <class Unit>
std::uint32_t Fnv1(const Unit* data, unsigned length) {
    std::uint32_t hash = kFnvOffsetBasis;
    for (unsigned i = 0; i < length; ++i) {
        hash *= kFnvPrime;
        if constexpr (sizeof(Unit) == 1) {
            // Bytes are sign-extended: 0x80 and up count as 0xFFFFFF80 and up.
            hash ^= static_cast<std::uint32_t>(
                static_cast<std::int32_t>(static_cast<signed char>(data[i])));
        } else {
            // A wide unit goes in whole in one round, not as two bytes, so ASCII text has the same
            // hash in narrow and wide form.
            hash ^= static_cast<std::uint32_t>(data[i]);
        }
    }
    return hash;
}

// Compares units as unsigned numbers, so byte 0x80 sorts after 0x7F even where char is signed. If
// one text is the start of the other, the shorter is less: "ab" comes before "abc".
template <class String>
bool PlainLess(const String& a, const String& b) {
    using Unsigned = std::make_unsigned_t<typename String::value_type>;
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<Unsigned>(a[i]);
        const auto cb = static_cast<Unsigned>(b[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

}  // namespace

// Skips the common part that matches after folding, then decides on the first difference. Two
// texts that differ just in case are less in neither direction, which agrees with IsEqual and
// makes them one key in an ordered container.
bool NoCase::operator()(const std::string& a, const std::string& b) const {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && FoldNarrow(a[i]) == FoldNarrow(b[i])) {
        ++i;
    }
    if (i == a.size()) {
        // a has run out: it is less if b still has characters, and equal texts give false, as a
        // strict order needs.
        return i != b.size();
    }
    if (i == b.size()) {
        return false;
    }
    // Bytes compare as signed here, so 0x80 and up are negative and sort before ASCII: 0xE9 counts
    // as -23 and comes before 'A' at 65. PlainLess puts the same byte after it.
    return static_cast<signed char>(FoldNarrow(a[i])) < static_cast<signed char>(FoldNarrow(b[i]));
}

// The size test comes first, so the loop can index b with a's positions.
bool NoCase::IsEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldNarrow(a[i]) != FoldNarrow(b[i])) {
            return false;
        }
    }
    return true;
}

// Same walk as NoCase, but folding goes through the wide ToUpper, so accented Latin letters also
// match their partners. The last comparison is on unsigned 16-bit values and has no negative
// range.
bool WNoCase::operator()(const WString& a, const WString& b) const {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && ToUpper(a[i]) == ToUpper(b[i])) {
        ++i;
    }
    if (i == a.size()) {
        return i != b.size();
    }
    if (i == b.size()) {
        return false;
    }
    return ToUpper(a[i]) < ToUpper(b[i]);
}

bool WNoCase::IsEqual(const WString& a, const WString& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToUpper(a[i]) != ToUpper(b[i])) {
            return false;
        }
    }
    return true;
}

bool NoCaseEQ(const std::string& a, const std::string& b) {
    return NoCase::IsEqual(a, b);
}
bool NoCaseNE(const std::string& a, const std::string& b) {
    return !NoCase::IsEqual(a, b);
}
bool NoCaseLT(const std::string& a, const std::string& b) {
    return NoCase()(a, b);
}
// LE and GE join the strict order with IsEqual, and GT swaps the arguments, so the six functions
// rest on the same folding and cannot disagree.
bool NoCaseLE(const std::string& a, const std::string& b) {
    return NoCase()(a, b) || NoCase::IsEqual(a, b);
}
bool NoCaseGT(const std::string& a, const std::string& b) {
    return NoCase()(b, a);
}
bool NoCaseGE(const std::string& a, const std::string& b) {
    return NoCase()(b, a) || NoCase::IsEqual(a, b);
}
bool WNoCaseEQ(const WString& a, const WString& b) {
    return WNoCase::IsEqual(a, b);
}
bool WNoCaseNE(const WString& a, const WString& b) {
    return !WNoCase::IsEqual(a, b);
}
bool WNoCaseLT(const WString& a, const WString& b) {
    return WNoCase()(a, b);
}
bool WNoCaseLE(const WString& a, const WString& b) {
    return WNoCase()(a, b) || WNoCase::IsEqual(a, b);
}
bool WNoCaseGT(const WString& a, const WString& b) {
    return WNoCase()(b, a);
}
bool WNoCaseGE(const WString& a, const WString& b) {
    return WNoCase()(b, a) || WNoCase::IsEqual(a, b);
}

// Gives the full 32-bit hash, for callers that do their own reduction to a table size.
unsigned HashStringFullTable(const char* data, unsigned length) {
    return Fnv1(data, length);
}
// The result lies in 0 to size - 1, so it can index a table of size buckets. size must not be
// zero, since it is the divisor.
unsigned HashString(const char* data, unsigned length, unsigned size) {
    return Fnv1(data, length) % size;
}
unsigned HashString(const std::string& text, unsigned size) {
    return Fnv1(text.data(), static_cast<unsigned>(text.size())) % size;
}
unsigned HashWStringFullTable(const WChar* data, unsigned length) {
    return Fnv1(data, length);
}
// length counts 16-bit units, not bytes.
unsigned HashWString(const WChar* data, unsigned length, unsigned size) {
    return Fnv1(data, length) % size;
}
unsigned HashWString(const WString& text, unsigned size) {
    return Fnv1(text.data(), static_cast<unsigned>(text.size())) % size;
}

// Case matters here, unlike in NoCase: "A" and "a" are two different keys.
bool StringHashCompare::operator()(const std::string& a, const std::string& b) const {
    return PlainLess(a, b);
}

bool WStringHashCompare::operator()(const WString& a, const WString& b) const {
    return PlainLess(a, b);
}

}  // namespace Vrel
