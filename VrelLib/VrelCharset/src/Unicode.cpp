// The character table of the Unicode functions and the functions over it.
#include "VrelCharset/Unicode.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>

#include "VrelMem/CriticalSection.h"

namespace VrelCharset::Unicode {

namespace {

// Classifies and transforms UTF-16 text one 16-bit unit at a time. A table with one word of
// attribute bits per unit, plus maps for punctuation types, base characters and ligatures, is
// built from the constant rows and rules below on first use and only read afterwards. The
// predicates test bits in that table, and the string functions apply the single-character ones
// unit by unit. Case conversion works from code ranges of its own, which have to stay in step with
// the rules that set the case bits. Functions with a destination append to it, while the in-place
// ones overwrite their argument.
struct CodeRange {
    Char first;
    Char last;
};

// A row gives one type to several ranges, and both ends of a range belong to it. The list merely
// refers to its elements, so rows need static storage like the table below.
struct PunctRow {
    EnumPunctTypes type;
    std::initializer_list<CodeRange> codes;
};

// Every punctuation character with its type (142 characters).
const PunctRow kPunctuation[] = {
    {PunctSeparator, {{0x001D, 0x001E}}},
    {PunctComma, {{0x002C, 0x002C}, {0x060C, 0x060C}}},
    {PunctPeriod, {{0x002E, 0x002E}, {0x2024, 0x2026}}},
    {PunctSingleQuote,
     {{0x0027, 0x0027},
      {0x0091, 0x0092},
      {0x02B9, 0x02B9},
      {0x02BC, 0x02BC},
      {0x02C8, 0x02C8},
      {0x2018, 0x201B},
      {0x2032, 0x2032},
      {0x2035, 0x2035},
      {0x0060, 0x0060},
      {0x02CB, 0x02CB}}},
    {PunctDoubleQuote,
     {{0x0022, 0x0022},
      {0x0093, 0x0094},
      {0x00AB, 0x00AB},
      {0x00BB, 0x00BB},
      {0x201C, 0x201F},
      {0x2033, 0x2033},
      {0x2036, 0x2036},
      {0x3003, 0x3003}}},
    {PunctExclamation, {{0x0021, 0x0021}, {0x01C3, 0x01C3}, {0x203C, 0x203C}, {0x2762, 0x2762}}},
    {PunctQuestion, {{0x003F, 0x003F}, {0x203D, 0x203D}, {0x2048, 0x2049}}},
    {PunctColon, {{0x003A, 0x003A}, {0x0589, 0x0589}, {0x2236, 0x2236}}},
    {PunctSemicolon, {{0x003B, 0x003B}, {0x037E, 0x037E}, {0x061B, 0x061B}}},
    {PunctSymbol,
     {{0x0023, 0x0023},
      {0x002B, 0x002B},
      {0x005C, 0x005C},
      {0x005E, 0x005E},
      {0x007E, 0x007E},
      {0x00B1, 0x00B3},
      {0x00B6, 0x00B6},
      {0x00BC, 0x00BE},
      {0x00D7, 0x00D7},
      {0x00F7, 0x00F7},
      {0x02C6, 0x02C6},
      {0x02DC, 0x02DC},
      {0x203F, 0x203F},
      {0x003D, 0x003D}}},
    {PunctAsterisk, {{0x002A, 0x002A}, {0x066D, 0x066D}, {0x2217, 0x2217}, {0x2731, 0x2731}}},
    {PunctDash, {{0x002D, 0x002D}, {0x0096, 0x0097}, {0x2010, 0x2015}, {0x2212, 0x2212}}},
    {PunctSlash, {{0x002F, 0x002F}, {0x2044, 0x2044}}},
    {PunctBullet, {{0x00B7, 0x00B7}, {0x2022, 0x2022}, {0x2027, 0x2027}, {0x25E6, 0x25E6}}},
    {PunctOpenBracket,
     {{0x0028, 0x0028},
      {0x003C, 0x003C},
      {0x005B, 0x005B},
      {0x007B, 0x007B},
      {0x2039, 0x2039},
      {0x02C2, 0x02C2}}},
    {PunctCloseBracket,
     {{0x0029, 0x0029},
      {0x003E, 0x003E},
      {0x005D, 0x005D},
      {0x007D, 0x007D},
      {0x203A, 0x203A},
      {0x02C3, 0x02C3}}},
    {PunctCurrency,
     {{0x0024, 0x0024},
      {0x00A2, 0x00A5},
      {0x09F2, 0x09F3},
      {0x0E3F, 0x0E3F},
      {0x17DB, 0x17DB},
      {0x20A0, 0x20AF}}},
    {PunctCopySign, {{0x00A9, 0x00A9}, {0x24B8, 0x24B8}, {0x24D2, 0x24D2}}},
    {PunctTrademark, {{0x00AE, 0x00AE}, {0x2122, 0x2122}, {0x24C9, 0x24C9}}},
    {PunctAt, {{0x0040, 0x0040}}},
    {PunctPercent, {{0x0025, 0x0025}, {0x2030, 0x2030}}},
    {PunctAmpersand, {{0x0026, 0x0026}}},
    {PunctInverted, {{0x00BF, 0x00BF}, {0x00A1, 0x00A1}}},
    {PunctOther,
     {{0x007C, 0x007C},
      {0x01C0, 0x01C0},
      {0x2223, 0x2223},
      {0x005F, 0x005F},
      {0x02CD, 0x02CD},
      {0x00B4, 0x00B4},
      {0x02CA, 0x02CA}}},
};

// With accented set, the codes also get CharComposite, which is what ToBase looks at. ToBase
// therefore turns U+00E9 into e but leaves U+2019 alone; the punctuation rows take effect through
// PrepareString.
struct BaseRow {
    Char base;
    bool accented;
    std::initializer_list<CodeRange> codes;
};

// The base characters (103 entries): punctuation to ASCII, accented Latin-1 letters to plain
// ones.
const BaseRow kBases[] = {
    {0x002C, false, {{0x002C, 0x002C}, {0x060C, 0x060C}}},
    {0x002E, false, {{0x002E, 0x002E}, {0x2024, 0x2026}}},
    {0x0027,
     false,
     {{0x0027, 0x0027},
      {0x0091, 0x0092},
      {0x02B9, 0x02B9},
      {0x02BC, 0x02BC},
      {0x02C8, 0x02C8},
      {0x2018, 0x201B},
      {0x2032, 0x2032},
      {0x2035, 0x2035},
      {0x0060, 0x0060},
      {0x02CB, 0x02CB}}},
    {0x0022,
     false,
     {{0x0022, 0x0022},
      {0x0093, 0x0094},
      {0x00AB, 0x00AB},
      {0x00BB, 0x00BB},
      {0x201C, 0x201F},
      {0x2033, 0x2033},
      {0x2036, 0x2036},
      {0x3003, 0x3003}}},
    {0x002D, false, {{0x002D, 0x002D}, {0x0096, 0x0097}, {0x2010, 0x2015}, {0x2212, 0x2212}}},
    {0x002F, false, {{0x002F, 0x002F}, {0x2044, 0x2044}}},
    {u'A', true, {{0x00C0, 0x00C6}}},
    {u'C', true, {{0x00C7, 0x00C7}}},
    {u'E', true, {{0x00C8, 0x00CB}}},
    {u'I', true, {{0x00CC, 0x00CF}}},
    {u'D', true, {{0x00D0, 0x00D0}}},
    {u'N', true, {{0x00D1, 0x00D1}}},
    {u'O', true, {{0x00D2, 0x00D6}, {0x00D8, 0x00D8}}},
    {u'U', true, {{0x00D9, 0x00DC}}},
    {u'Y', true, {{0x00DD, 0x00DD}}},
    {u'a', true, {{0x00E0, 0x00E6}}},
    {u'c', true, {{0x00E7, 0x00E7}}},
    {u'e', true, {{0x00E8, 0x00EB}}},
    {u'i', true, {{0x00EC, 0x00EF}}},
    {u'd', true, {{0x00F0, 0x00F0}}},
    {u'n', true, {{0x00F1, 0x00F1}}},
    {u'o', true, {{0x00F2, 0x00F6}, {0x00F8, 0x00F8}}},
    {u'u', true, {{0x00F9, 0x00FC}}},
    {u'y', true, {{0x00FD, 0x00FD}, {0x00FF, 0x00FF}}},
};

// The table keeps pointers to these strings, so they must be literals or live as long. U+00C6 and
// U+00E6 also have a row in kBases, with a single letter as the result.
const std::pair<Char, const char16_t*> kLigatures[] = {
    {0x00C6, u"AE"}, {0x00E6, u"ae"},  {0x0132, u"IJ"},  {0x0133, u"ij"}, {0x0152, u"OE"},
    {0x0153, u"oe"}, {0x04D4, u"AE"},  {0x04D5, u"ae"},  {0xFB00, u"ff"}, {0xFB01, u"fi"},
    {0xFB02, u"fl"}, {0xFB03, u"ffi"}, {0xFB04, u"ffl"}, {0xFB06, u"st"}, {0x00DF, u"ss"},
};

// The accented letters that PrepareKeepAccents spares, in both cases. Others still lose their
// accent: U+00FC becomes u even with that flag.
const char16_t kKeptAccents[] =
    u"\u00C0\u00C7\u00C9\u00C8\u00CA\u00D1\u00E0\u00E7\u00E9\u00E8\u00EA\u00F1";
// Holds y as a vowel. Accented vowels are absent because ContainsVowels reduces them to their base
// first.
const char16_t kVowels[] = u"aeiouyAEIOUY";
// These get CharWord but not CharAlnum, so IsWordCharacter accepts them only when strict is false.
const char16_t kExtraWordCharacters[] = u"+#";

bool InRange(std::uint32_t c, std::uint32_t first, std::uint32_t last) {
    return c >= first && c <= last;
}
bool Even(std::uint32_t c) {
    return c % 2 == 0;
}

// Between U+0100 and U+017E upper and lower case alternate, but which parity is lower changes from
// block to block: U+0101 is lower and odd, U+013A lower and even. U+0138, U+0149 and U+0178 fall
// between the blocks and get no case. U+00F7, the division sign, is left out on purpose of the
// ranges around it.
bool RuleLower(std::uint32_t c) {
    return InRange(c, 0x61, 0x7A) || InRange(c, 0xDF, 0xF6) || InRange(c, 0xF8, 0xFF) ||
           (InRange(c, 0x101, 0x137) && !Even(c)) || (InRange(c, 0x13A, 0x148) && Even(c)) ||
           (InRange(c, 0x14B, 0x177) && !Even(c)) || (InRange(c, 0x17A, 0x17E) && Even(c)) ||
           c == 0x4D5 || InRange(c, 0xFB00, 0xFB04) || c == 0xFB06 || InRange(c, 0xFF41, 0xFF5A);
}

// Covers exactly the codes that ToLowerCase changes; extend both together, or text will be
// reported as upper case that cannot be lowered.
bool RuleUpper(std::uint32_t c) {
    return InRange(c, 0x41, 0x5A) || InRange(c, 0xC0, 0xD6) || InRange(c, 0xD8, 0xDE) ||
           (InRange(c, 0x100, 0x136) && Even(c)) || (InRange(c, 0x139, 0x147) && !Even(c)) ||
           (InRange(c, 0x14A, 0x176) && Even(c)) || (InRange(c, 0x179, 0x17D) && !Even(c)) ||
           c == 0x4D4 || InRange(c, 0xFF21, 0xFF3A);
}

// Superscript, subscript and full-width digits count too, so a digit by this rule cannot be turned
// into its value by subtracting 0x30.
bool RuleDigit(std::uint32_t c) {
    return InRange(c, 0x30, 0x39) || c == 0xB2 || c == 0xB3 || c == 0xB9 ||
           InRange(c, 0x2070, 0x2079) || InRange(c, 0x2080, 0x2089) || InRange(c, 0xFF10, 0xFF19);
}

// Includes the no-break space U+00A0, the zero-width space U+200B and the ideographic space
// U+3000, so the Strip functions remove these as well.
bool RuleWhite(std::uint32_t c) {
    return InRange(c, 0x09, 0x0D) || c == 0x20 || c == 0xA0 || InRange(c, 0x2000, 0x200B) ||
           c == 0x3000;
}

// Overlaps RuleWhite at U+0009 to U+000D; the table constructor decides which of the two applies.
bool RuleControl(std::uint32_t c) {
    return InRange(c, 0x00, 0x1F) || InRange(c, 0x7F, 0x9F) || InRange(c, 0x200C, 0x200F) ||
           InRange(c, 0x2028, 0x202E) || InRange(c, 0x206A, 0x206F) || c == 0xFEFF || c == 0xFFFE;
}

// Filled completely by its constructor and offering const members only, so threads can share it
// without a lock once it is published.
class CharTable {
public:
    CharTable() : m_attributes(new std::uint32_t[0x10000]()) {
        // The counter is wider than 16 bits because it has to reach 0x10000 to end the loop.
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            std::uint32_t bits = 0;
            if (RuleDigit(c)) {
                bits |= CharDigit;
            }
            // CharAlpha comes from the two case rules alone, so letters outside their ranges, such
            // as Greek U+03B1, are neither alphabetic nor word characters here.
            if (RuleLower(c)) {
                bits |= CharLower | CharAlpha;
            }
            if (RuleUpper(c)) {
                bits |= CharUpper | CharAlpha;
            }
            // White space takes precedence: a tab meets both rules and gets CharWhite without
            // CharControl.
            if (RuleWhite(c)) {
                bits |= CharWhite;
            } else if (RuleControl(c)) {
                bits |= CharControl;
            }
            if ((bits & (CharAlpha | CharDigit)) != 0) {
                bits |= CharWord | CharAlnum;
            }
            m_attributes[c] = bits;
        }
        // Has to follow the loop above, which assigns whole entries and would wipe out a bit set
        // earlier.
        for (const char16_t* p = kExtraWordCharacters; *p != 0; ++p) {
            m_attributes[*p] |= CharWord;
        }
        for (const PunctRow& row : kPunctuation) {
            for (const CodeRange& range : row.codes) {
                for (std::uint32_t c = range.first; c <= range.last; ++c) {
                    // Adds to the bits already there: U+0091 is a control character by rule and
                    // becomes punctuation as well.
                    m_attributes[c] |= CharPunctuation;
                    m_punctTypes[static_cast<Char>(c)] = row.type;
                }
            }
        }
        for (const BaseRow& row : kBases) {
            for (const CodeRange& range : row.codes) {
                for (std::uint32_t c = range.first; c <= range.last; ++c) {
                    if (row.accented) {
                        m_attributes[c] |= CharComposite;
                    }
                    m_bases[static_cast<Char>(c)] = row.base;
                }
            }
        }
        // Ligature bits are added to the case bits, so U+FB01 is a lower-case letter and a
        // ligature at once.
        for (const auto& [code, expansion] : kLigatures) {
            m_attributes[code] |= CharLigature;
            m_ligatures[code] = expansion;
        }
    }

    std::uint32_t Attributes(Char c) const { return m_attributes[c]; }
    // A character without a type gives zero, which matches no mask in CountPunctType.
    EnumPunctTypes PunctType(Char c) const {
        const auto it = m_punctTypes.find(c);
        return it != m_punctTypes.end() ? it->second : static_cast<EnumPunctTypes>(0);
    }
    // The base-character entry, or c itself.
    Char Base(Char c) const {
        const auto it = m_bases.find(c);
        return it != m_bases.end() ? it->second : c;
    }
    // Also true for characters that are their own base, such as the ASCII comma.
    bool HasBase(Char c) const { return m_bases.count(c) != 0; }
    const char16_t* Ligature(Char c) const {
        const auto it = m_ligatures.find(c);
        return it != m_ligatures.end() ? it->second : nullptr;
    }

private:
    std::unique_ptr<std::uint32_t[]> m_attributes;
    // The 100 is a minimum number of buckets, not an element; the maps grow beyond it when needed.
    std::unordered_map<Char, EnumPunctTypes> m_punctTypes{100};
    std::unordered_map<Char, Char> m_bases{100};
    std::unordered_map<Char, const char16_t*> m_ligatures{100};
};

// Null until the first query; Table() stores it while holding g_tableLock.
std::atomic<CharTable*> g_table{nullptr};
VrelThread::CriticalSection g_tableLock;

// Frees the table when the library is unloaded.
struct TableOwner {
    // The exchange leaves null behind, so a query made after this point would not find the freed
    // table.
    ~TableOwner() { delete g_table.exchange(nullptr); }
} g_tableOwner;

// Creates the table on first use with a double check. The common path is one atomic load without a
// lock, and the acquire pairs with the release below, so a thread that sees the pointer also sees
// the finished contents.
const CharTable& Table() {
    CharTable* table = g_table.load(std::memory_order_acquire);
    if (table == nullptr) {
        VrelThread::Lock lock(g_tableLock);
        // Looks again under the lock, because another thread may have built the table while this
        // one waited. The lock already gives the ordering, so a relaxed load is enough.
        table = g_table.load(std::memory_order_relaxed);
        if (table == nullptr) {
            table = new CharTable();
            // Stored after construction has finished; publishing earlier would let other threads
            // read a half-filled table.
            g_table.store(table, std::memory_order_release);
        }
    }
    return *table;
}

// The terminating zero ends the search, so U+0000 is never found.
bool Contains(const char16_t* list, Char c) {
    for (const char16_t* p = list; *p != 0; ++p) {
        if (*p == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Needs every bit of the mask, where IsAnyOfCharType needs one. For the letter A and CharUpper |
// CharLower this is false and the other true. A zero mask gives true here and false there.
bool IsCharType(Char c, std::uint32_t mask) {
    return (Table().Attributes(c) & mask) == mask;
}
bool IsAnyOfCharType(Char c, std::uint32_t mask) {
    return (Table().Attributes(c) & mask) != 0;
}
bool IsUpperCase(Char c) {
    return IsAnyOfCharType(c, CharUpper);
}
bool IsLowerCase(Char c) {
    return IsAnyOfCharType(c, CharLower);
}
bool IsCompositeCharacter(Char c) {
    return IsAnyOfCharType(c, CharComposite);
}
bool IsLigatureCharacter(Char c) {
    return IsAnyOfCharType(c, CharLigature);
}
bool IsPunctuation(Char c) {
    return IsAnyOfCharType(c, CharPunctuation);
}
bool IsRomanWhite(Char c) {
    return IsAnyOfCharType(c, CharWhite);
}
bool IsDigit(Char c) {
    return IsAnyOfCharType(c, CharDigit);
}
bool IsAlpha(Char c) {
    return IsAnyOfCharType(c, CharAlpha);
}
bool IsWordCharacter(Char c, bool strict) {
    return IsAnyOfCharType(c, strict ? CharAlnum : CharWord);
}

// Means that no lower-case letter occurs, not that an upper-case one does: an empty string or 123
// is both upper and lower case.
bool IsUpperCase(const Vrel::WString& text) {
    return ContainsNone(text, CharLower);
}
bool IsLowerCase(const Vrel::WString& text) {
    return ContainsNone(text, CharUpper);
}
// Each character needs at least one bit of the mask, not the whole mask. An empty text gives true.
bool ContainsOnly(const Vrel::WString& text, std::uint32_t mask) {
    for (Char c : text) {
        if (!IsAnyOfCharType(c, mask)) {
            return false;
        }
    }
    return true;
}
bool ContainsNone(const Vrel::WString& text, std::uint32_t mask) {
    return CountCharType(text, mask) == 0;
}
// True for one or more matches, not for exactly one.
bool ContainsOne(const Vrel::WString& text, std::uint32_t mask) {
    return CountCharType(text, mask) != 0;
}
std::uint32_t CountCharType(const Vrel::WString& text, std::uint32_t mask) {
    std::uint32_t count = 0;
    for (Char c : text) {
        if (IsAnyOfCharType(c, mask)) {
            ++count;
        }
    }
    return count;
}
// Punctuation types are tested as bits, so one mask can count several types in a single call.
std::uint32_t CountPunctType(const Vrel::WString& text, std::uint32_t punctMask) {
    std::uint32_t count = 0;
    for (Char c : text) {
        if (IsPunctuation(c) && (Table().PunctType(c) & punctMask) != 0) {
            ++count;
        }
    }
    return count;
}
// The first pass looks for plain vowels; the second, reached when there are none, compares base
// letters, so a text whose one vowel is U+00E9 still gives true.
bool ContainsVowels(const Vrel::WString& text) {
    for (Char c : text) {
        if (Contains(kVowels, c)) {
            return true;
        }
    }
    for (Char c : text) {
        if (Contains(kVowels, ToBase(c))) {
            return true;
        }
    }
    return false;
}

EnumPunctTypes GetPunctType(Char c) {
    return Table().PunctType(c);
}

// Two distances are in use: 0x20 for ASCII, Latin-1 and full-width letters, and 1 for the
// alternating pairs, so U+0139 becomes U+013A. Other characters come back unchanged.
Char ToLowerCase(Char c) {
    if (InRange(c, 0x41, 0x5A) || InRange(c, 0xC0, 0xD6) || InRange(c, 0xD8, 0xDE) ||
        InRange(c, 0xFF21, 0xFF3A)) {
        return static_cast<Char>(c + 0x20);
    }
    if ((InRange(c, 0x100, 0x136) && Even(c)) || (InRange(c, 0x139, 0x147) && !Even(c)) ||
        (InRange(c, 0x14A, 0x176) && Even(c)) || (InRange(c, 0x179, 0x17D) && !Even(c)) ||
        c == 0x4D4) {
        return static_cast<Char>(c + 1);
    }
    return c;
}

// Narrower than RuleLower: U+00DF, U+00FF and the ligatures from U+FB00 are lower case but have no
// partner here and stay as they are. Subtracting 0x20 from U+00FF would give U+00DF, a different
// letter.
Char ToUpperCase(Char c) {
    if (InRange(c, 0x61, 0x7A) || InRange(c, 0xE0, 0xF6) || InRange(c, 0xF8, 0xFE) ||
        InRange(c, 0xFF41, 0xFF5A)) {
        return static_cast<Char>(c - 0x20);
    }
    if ((InRange(c, 0x101, 0x137) && !Even(c)) || (InRange(c, 0x13A, 0x148) && Even(c)) ||
        (InRange(c, 0x14B, 0x177) && !Even(c)) || (InRange(c, 0x17A, 0x17E) && Even(c)) ||
        c == 0x4D5) {
        return static_cast<Char>(c - 1);
    }
    return c;
}

// Text already in the destination stays in front of the result, so clear it first if only the
// result is wanted.
void ToLowerCase(const Vrel::WString& source, Vrel::WString& destination) {
    destination.reserve(destination.size() + source.size());
    for (Char c : source) {
        destination.push_back(ToLowerCase(c));
    }
}
void ToUpperCase(const Vrel::WString& source, Vrel::WString& destination) {
    destination.reserve(destination.size() + source.size());
    for (Char c : source) {
        destination.push_back(ToUpperCase(c));
    }
}
// Overwriting works because the case mapping replaces one unit with exactly one unit.
void ToLowerCaseInPlace(Vrel::WString& text) {
    for (char16_t& c : text) {
        c = ToLowerCase(c);
    }
}
void ToUpperCaseInPlace(Vrel::WString& text) {
    for (char16_t& c : text) {
        c = ToUpperCase(c);
    }
}

// The composite test keeps punctuation out: U+2013 has a base entry but comes back unchanged.
Char ToBase(Char c) {
    return IsCompositeCharacter(c) ? Table().Base(c) : c;
}
void ToBase(const Vrel::WString& source, Vrel::WString& destination) {
    destination.reserve(destination.size() + source.size());
    for (Char c : source) {
        destination.push_back(ToBase(c));
    }
}
void ToBaseInPlace(Vrel::WString& text) {
    for (char16_t& c : text) {
        c = ToBase(c);
    }
}

// Appends two or three letters for a ligature, such as ffi for U+FB03, and the character itself
// otherwise, so a caller can pass whole texts through it.
void ExpandLigature(const Char& c, Vrel::WString& destination) {
    const char16_t* expansion = IsLigatureCharacter(c) ? Table().Ligature(c) : nullptr;
    if (expansion != nullptr) {
        destination.append(expansion);
    } else {
        destination.push_back(c);
    }
}

// Drops a character that has any bit of the mask; KeepOnlyCharType keeps exactly those. A zero
// mask removes nothing here and keeps nothing there.
void RemoveCharType(const Vrel::WString& source, Vrel::WString& destination, std::uint32_t mask) {
    for (Char c : source) {
        if (!IsAnyOfCharType(c, mask)) {
            destination.push_back(c);
        }
    }
}
void KeepOnlyCharType(const Vrel::WString& source, Vrel::WString& destination, std::uint32_t mask) {
    for (Char c : source) {
        if (IsAnyOfCharType(c, mask)) {
            destination.push_back(c);
        }
    }
}

void StripLeadingBlanks(Vrel::WString& text) {
    std::size_t start = 0;
    while (start < text.size() && IsRomanWhite(text[start])) {
        ++start;
    }
    text.erase(0, start);
}
// Counts down from the size and looks at end - 1, so the unsigned index cannot pass below zero on
// empty or all-blank text.
void StripTrailingBlanks(Vrel::WString& text) {
    std::size_t end = text.size();
    while (end > 0 && IsRomanWhite(text[end - 1])) {
        --end;
    }
    text.erase(end);
}
// With the tail removed first, fewer characters have to move when the front is erased.
void StripBlanks(Vrel::WString& text) {
    StripTrailingBlanks(text);
    StripLeadingBlanks(text);
}

// Applies the chosen steps to each character in a fixed order, and later steps see the result of
// earlier ones. The source is not changed, since c is a copy.
void PrepareString(const Vrel::WString& source, Vrel::WString& destination,
                   const std::uint32_t& flags) {
    const CharTable& table = Table();
    // A starting size only: expanded ligatures can make the result longer than the source.
    destination.reserve(destination.size() + source.size());
    for (Char c : source) {
        // The punctuation test matters because accented letters have a base too; without it this
        // step would strip their accents.
        if ((flags & PrepareNormalizePunctuation) != 0 && IsPunctuation(c) && table.HasBase(c)) {
            c = table.Base(c);
        }
        // Follows normalization, so with both flags an en dash U+2013 first becomes 0x2D and then
        // a blank. The underscore counts as a dash here.
        if ((flags & PrepareDashToBlank) != 0 && (c == 0x5F || c == 0x2D)) {
            destination.push_back(u' ');
            continue;
        }
        if ((flags & PrepareLowerCase) != 0) {
            c = ToLowerCase(c);
        }
        // Runs after the lower-case step, so upper case wins when both flags are set.
        if ((flags & PrepareUpperCase) != 0) {
            c = ToUpperCase(c);
        }
        // Comes before ligature expansion: with both flags U+00C6 is reduced to A and there is no
        // ligature left to expand. The kept letters are listed in both cases, so the case steps
        // above do not affect the exception.
        if ((flags & PrepareToBase) != 0 && IsCompositeCharacter(c)) {
            if ((flags & PrepareKeepAccents) == 0 || !Contains(kKeptAccents, c)) {
                c = ToBase(c);
            }
        }
        if ((flags & PrepareExpandLigatures) != 0) {
            // A separate string, so that the upper-case step below touches the new letters and not
            // what the destination already holds.
            Vrel::WString expansion;
            ExpandLigature(c, expansion);
            // The earlier case step cannot change a ligature such as U+FB01, so its letters are
            // raised here: fi becomes FI.
            if ((flags & PrepareUpperCase) != 0) {
                ToUpperCaseInPlace(expansion);
            }
            destination.append(expansion);
        } else {
            destination.push_back(c);
        }
    }
}

}  // namespace VrelCharset::Unicode
