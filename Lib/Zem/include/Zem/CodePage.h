// Code page conversion through tables compiled into the program: single- and double-byte Windows
// code pages to UTF-16 and back, one code at a time, independent of the machine's locales.
// The registry of tables is process-wide and locked; a TZemCodePage belongs to one thread.
//
// Table resource stream (RC_DATA "CPnnn_STREAM"; little-endian):
//   offset 0  size 1        Boolean value type: 8 false, 9 true (true: already sorted by code)
//   offset 1  size 1        value type of the count: 2 (8-bit), 3 (16-bit) or 4 (32-bit)
//   offset 2  size 1/2/4    count of entries
//   then      size 1        1, start of the list
//   then      size 4*count  entries: low 16 bits the code page code, high 16 bits the UTF-16 unit
//   then      size 1        0, end of the list
// Single-byte codes are 0 to 255, double-byte codes lead byte * 256 + trail byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Zem/ZemException.h"

namespace Zem {

// Code page ids of the registry and the converters.
enum TCodePageId : std::uint8_t {
    cpi874 = 0,
    cpi932 = 1,
    cpi936 = 2,
    cpi949 = 3,
    cpi950 = 4,
    cpi1250 = 5,
    cpi1251 = 6,
    cpi1252 = 7,
    cpi1253 = 8,
    cpi1254 = 9,
    cpi1255 = 10,
    cpi1256 = 11,
    cpi1257 = 12,
    cpi1258 = 13,
    cpiUnicode = 14,
};

// The id of a Windows code page number; false for a page without a table.
bool CodePageIdOf(std::int32_t codePage, std::uint8_t& id);

class ECPConverterError : public Zem::ZemExceptionT<ECPConverterError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "ECPConverterError";
    using ExceptionT::ExceptionT;
};

class ECPConverterErrorNoConverter
    : public Zem::ZemExceptionT<ECPConverterErrorNoConverter, ECPConverterError> {
public:
    static constexpr char kClassName[] = "ECPConverterErrorNoConverter";
    using ExceptionT::ExceptionT;
};

class ECPConverterErrorNoResource
    : public Zem::ZemExceptionT<ECPConverterErrorNoResource, ECPConverterError> {
public:
    static constexpr char kClassName[] = "ECPConverterErrorNoResource";
    using ExceptionT::ExceptionT;
};

// One table: 32-bit entries keyed by their low 16 bits.
class TZemDoubleWordList {
public:
    // Reads the stream format above; raises ECPConverterError naming `name` when the stream is
    // damaged (a bad value type, a count beyond the data, a missing list marker).
    void LoadFromResourceStream(std::string_view data, const std::string& name);
    // Exchanges the two halves of every entry.
    void SwapHalves();
    // Sorts by key; entries with equal keys keep their order, so lookups find the first.
    void SortByKey();
    // The entry whose key is key (binary search over a sorted list).
    bool Find(std::uint16_t key, std::uint32_t& entry) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(m_entries.size()); }
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::uint32_t> m_entries;
};

class TZemCodePageBase {
public:
    virtual ~TZemCodePageBase() = default;

protected:
    TZemDoubleWordList m_list;
};

class TZemCodePage : public TZemCodePageBase {
public:
    TZemCodePage(std::uint8_t fromId, std::uint8_t toId) : m_fromId(fromId), m_toId(toId) {}

    // True with the mapped code when code is in the table, else false with code unchanged.
    // The first call loads the table; load errors propagate and leave the converter unloaded.
    bool Convert(std::uint16_t code, std::uint16_t& converted);
    std::uint8_t FromId() const { return m_fromId; }
    std::uint8_t ToId() const { return m_toId; }
    bool Loaded() const { return m_loaded; }
    std::int32_t EntryCount() const { return m_list.Count(); }

private:
    void Load();

    std::uint8_t m_fromId;
    std::uint8_t m_toId;
    bool m_loaded = false;
};

// Adds a record to the process-wide registry of tables.
void RegisterCodePageConverter(std::uint8_t fromId, std::uint8_t toId, const std::string& resource);

}  // namespace Zem
