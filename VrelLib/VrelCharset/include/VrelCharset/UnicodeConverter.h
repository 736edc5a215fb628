// Character mapping tables: how to write a character that a byte charset lacks as a short byte
// string (oe for U+0153), read from a small text format, and the process-wide registry of
// tables by charset, which holds the built-in table of ISO-8859-1 from its creation. A loaded
// table is read-only and may be read from any thread; the registry guards itself.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VrelCharset/Charset.h"
#include "VrelMem/CriticalSection.h"

namespace VrelCharset {

class UnicodeConverter {
public:
    UnicodeConverter();
    // Throws std::invalid_argument "Could not load character map." for a stream that has
    // already failed, and the standard range error for a line without a colon.
    explicit UnicodeConverter(std::istream& stream);
    UnicodeConverter(const UnicodeConverter& other) = default;
    UnicodeConverter& operator=(const UnicodeConverter& other) = default;

    void Init(std::istream& stream);

    std::uint16_t MinValue() const { return m_minValue; }
    bool HasAConversion(const std::uint16_t& code) const;
    // The bytes of a code; the empty string for a code without an entry.
    const std::string& Convert(const std::uint16_t& code) const;

private:
    using Entry = std::pair<std::uint16_t, std::string>;

    const Entry* Find(std::uint16_t code) const;

    std::vector<Entry> m_entries;
    std::uint16_t m_minValue;
};

class UnicodeConverterMappings {
public:
    static UnicodeConverterMappings* GetInstance();
    static bool IsCreated();

    // Adds a table for the charset; a charset keeps the first table it was given.
    void LoadCharacterMapping(Vrel::CHARSET charset, std::istream& stream);
    void LoadCharacterMapping(Vrel::CHARSET charset, const std::string& fileName);
    // Throws std::invalid_argument "No character mapping data loaded for this charset".
    const UnicodeConverter& FindMapping(Vrel::CHARSET charset) const;

private:
    friend struct MappingsOwner;

    UnicodeConverterMappings();
    ~UnicodeConverterMappings();
    UnicodeConverterMappings(const UnicodeConverterMappings&) = delete;
    UnicodeConverterMappings& operator=(const UnicodeConverterMappings&) = delete;

    std::map<Vrel::CHARSET, UnicodeConverter> m_mappings;  // guarded by m_lock
    mutable VrelThread::CriticalSection m_lock;

    static UnicodeConverterMappings* ms_pInstance;
    static VrelThread::CriticalSection ms_Lock;
};

}  // namespace VrelCharset
