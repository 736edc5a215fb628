// The byte charsets: reading through a table of 256 characters, writing through its inverse
// (sorted by unit, built once on first use), with the transliteration tables for 1252 and
// 28591 when the caller asks for them.
#include "ByteCharsets.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ByteCharsetTables.h"
#include "VrelCharset/UnicodeConverter.h"
#include "WideUnits.h"

namespace VrelCharset::Conv::detail {

namespace {

// A unit that is written differently from the inverse of the table: the byte, or 0 for a unit
// that is written as a space.
struct WriteRule {
    char16_t unit;
    unsigned char byte;
};

class InverseTable {
    using Entry = std::pair<char16_t, unsigned char>;

public:
    InverseTable(const char16_t* table, std::initializer_list<WriteRule> rules) {
        for (int byte = 0; byte < 256; ++byte) {
            if (table[byte] != kUndefined) {
                m_entries.emplace_back(table[byte], static_cast<unsigned char>(byte));
            }
        }
        // Of several bytes that read as one character, the first is written.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        m_entries.erase(
            std::unique(m_entries.begin(), m_entries.end(),
                        [](const Entry& a, const Entry& b) { return a.first == b.first; }),
            m_entries.end());
        for (const WriteRule& rule : rules) {
            auto* entry = Find(rule.unit);
            if (entry != nullptr) {
                entry->second = rule.byte;
            }
        }
    }

    // The byte of a unit; a space for a unit the charset cannot represent.
    unsigned char Byte(char16_t unit) const {
        const auto* entry = Find(unit);
        if (entry == nullptr || entry->second == 0) {
            return 0x20;
        }
        return entry->second;
    }

private:
    const Entry* Find(char16_t unit) const {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), unit,
                                   [](const Entry& e, char16_t u) { return e.first < u; });
        return it != m_entries.end() && it->first == unit ? &*it : nullptr;
    }
    Entry* Find(char16_t unit) {
        return const_cast<Entry*>(static_cast<const InverseTable*>(this)->Find(unit));
    }

    std::vector<Entry> m_entries;
};

void ReadTable(const char16_t* table, const unsigned char* in, std::uint32_t inLength,
               std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
               std::uint32_t& outWritten, bool singleCharacter) {
    inUsed = 0;
    outWritten = 0;
    while (inUsed < inLength && outWritten + 2 <= outLength) {
        const char16_t unit = table[in[inUsed]];
        WriteUnit(out + outWritten, unit == kUndefined ? kSpace : unit);
        ++inUsed;
        outWritten += 2;
        if (singleCharacter) {
            break;
        }
    }
}

void WriteTable(const InverseTable& inverse, const UnicodeConverter* mapping,
                const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten,
                bool singleCharacter) {
    inUsed = 0;
    outWritten = 0;
    while (inLength - inUsed >= 2 && outWritten < outLength) {
        const char16_t unit = ReadUnit(in + inUsed);
        if (mapping != nullptr && mapping->HasAConversion(unit)) {
            const std::string& bytes = mapping->Convert(unit);
            if (bytes.size() > outLength - outWritten) {
                break;
            }
            std::copy(bytes.begin(), bytes.end(), out + outWritten);
            outWritten += static_cast<std::uint32_t>(bytes.size());
        } else {
            out[outWritten++] = inverse.Byte(unit);
        }
        inUsed += 2;
        if (singleCharacter) {
            break;
        }
    }
}

const UnicodeConverter* MappingFor(Vrel::CHARSET charset, bool useCharacterMapping) {
    if (!useCharacterMapping) {
        return nullptr;
    }
    return &UnicodeConverterMappings::GetInstance()->FindMapping(charset);
}

}  // namespace

namespace {

struct ByteCharset {
    Vrel::CHARSET charset;
    const char16_t* table;
    bool transliterates;
};

constexpr ByteCharset kByteCharsets[] = {
    {Vrel::CHARSET_PDF_STANDARD, kStandardEncoding, false},
    {Vrel::CHARSET_PDF_DOC, kPdfDocEncoding, false},
    {Vrel::CHARSET_PDF_WINANSI, kWinAnsiEncoding, false},
    {Vrel::CHARSET_IBM437, kIbm437, false},
    {Vrel::CHARSET_IBM850, kIbm850, false},
    {Vrel::CHARSET_CP1250, kCp1250, false},
    {Vrel::CHARSET_CP1252, kCp1252, true},
    {Vrel::CHARSET_MAC, kMacRoman, false},
    {Vrel::CHARSET_US_ASCII, kUsAscii, false},
    {Vrel::CHARSET_ISO_8859_1, kIso8859_1, true},
    {Vrel::CHARSET_ISO_8859_2, kIso8859_2, false},
};
constexpr std::size_t kByteCharsetCount = sizeof kByteCharsets / sizeof kByteCharsets[0];

std::size_t IndexOf(Vrel::CHARSET charset) {
    for (std::size_t i = 0; i < kByteCharsetCount; ++i) {
        if (kByteCharsets[i].charset == charset) {
            return i;
        }
    }
    return kByteCharsetCount;
}

std::vector<InverseTable> BuildInverseTables() {
    std::vector<InverseTable> tables;
    tables.reserve(kByteCharsetCount);
    for (const ByteCharset& charset : kByteCharsets) {
        switch (charset.charset) {
            case Vrel::CHARSET_PDF_DOC:
                tables.emplace_back(charset.table, std::initializer_list<WriteRule>{{0x007F, 0}});
                break;
            case Vrel::CHARSET_PDF_WINANSI:
                // Seven bytes read as the bullet; it is written as 0x95.
                tables.emplace_back(charset.table,
                                    std::initializer_list<WriteRule>{{0x2022, 0x95}, {0x007F, 0}});
                break;
            default:
                tables.emplace_back(charset.table, std::initializer_list<WriteRule>{});
                break;
        }
    }
    return tables;
}

const InverseTable& InverseOf(std::size_t index) {
    static const std::vector<InverseTable> tables = BuildInverseTables();
    return tables[index];
}

}  // namespace

bool IsByteCharset(Vrel::CHARSET charset) {
    return IndexOf(charset) < kByteCharsetCount;
}

void ReadByteCharset(Vrel::CHARSET charset, const unsigned char* in, std::uint32_t inLength,
                     std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
                     std::uint32_t& outWritten, bool singleCharacter) {
    ReadTable(kByteCharsets[IndexOf(charset)].table, in, inLength, inUsed, out, outLength,
              outWritten, singleCharacter);
}

void WriteByteCharset(Vrel::CHARSET charset, const unsigned char* in, std::uint32_t inLength,
                      std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
                      std::uint32_t& outWritten, bool useCharacterMapping, bool singleCharacter) {
    const std::size_t index = IndexOf(charset);
    const bool transliterate = useCharacterMapping && kByteCharsets[index].transliterates;
    WriteTable(InverseOf(index), MappingFor(charset, transliterate), in, inLength, inUsed, out,
               outLength, outWritten, singleCharacter);
}

void Cp1252ToUtf8(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                  unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                  bool) {
    inUsed = 0;
    outWritten = 0;
    while (inUsed < inLength && outWritten < outLength) {
        const unsigned char byte = in[inUsed];
        const char16_t unit = kCp1252[byte];
        unsigned char bytes[3];
        std::uint32_t count = 0;
        if (unit == kUndefined) {
            bytes[count++] = '?';
        } else if (unit < 0x80) {
            bytes[count++] = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            bytes[count++] = static_cast<unsigned char>(0xC0 | (unit >> 6));
            bytes[count++] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else {
            bytes[count++] = static_cast<unsigned char>(0xE0 | (unit >> 12));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
        if (count > outLength - outWritten) {
            break;
        }
        std::copy(bytes, bytes + count, out + outWritten);
        outWritten += count;
        ++inUsed;
    }
}

}  // namespace VrelCharset::Conv::detail
