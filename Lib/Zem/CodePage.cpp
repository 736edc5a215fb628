/*
 * Converts single 16-bit codes between code pages and Unicode through tables held in module
 * resources. A registry names the resource for a pair of ids, and a TZemCodePage loads its table
 * on the first Convert. Table entries are 32 bits wide, the key in the low half and the result in
 * the high half, so one table serves both directions: swapping the halves and sorting again turns
 * it round.
 */
#include "Zem/CodePage.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "CodePageTables.h"
#include "Zem/ModuleResource.h"

namespace Zem {

namespace {

struct TRegisteredCodePageRecord {
    std::uint8_t fromId;
    std::uint8_t toId;
    std::string resource;
};

// The position in this array is the code page id, so 949 has id 3, and a new order would renumber
// them.
constexpr std::array<std::int32_t, 14> kCodePages = {874,  932,  936,  949,  950,  1250, 1251,
                                                     1252, 1253, 1254, 1255, 1256, 1257, 1258};

// The registry of tables; the compiled-in tables register on first use.
class TCodePageConverters {
public:
    static TCodePageConverters& Instance() {
        static TCodePageConverters instance;
        return instance;
    }

    void Add(std::uint8_t fromId, std::uint8_t toId, const std::string& resource) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back({fromId, toId, resource});
    }

    // The resource of the record from -> to, else of to -> from (reverse set); false for none.
    bool Lookup(std::uint8_t fromId, std::uint8_t toId, std::string& resource, bool& reverse) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A record for the exact direction wins over a reversed one, whatever their order. Among
        // equal records the first wins, so the built-in ones, added by the constructor, stay ahead
        // of later additions.
        for (const auto& record : m_records) {
            if (record.fromId == fromId && record.toId == toId) {
                resource = record.resource;
                reverse = false;
                return true;
            }
        }
        for (const auto& record : m_records) {
            if (record.fromId == toId && record.toId == fromId) {
                resource = record.resource;
                reverse = true;
                return true;
            }
        }
        return false;
    }

private:
    // Fills m_records directly, because a call to Instance from here would re-enter its own
    // initialisation.
    TCodePageConverters() {
        RegisterCodePageTables();
        for (std::size_t id = 0; id < kCodePages.size(); ++id) {
            m_records.push_back({static_cast<std::uint8_t>(id), cpiUnicode,
                                 "CP" + std::to_string(kCodePages[id]) + "_STREAM"});
        }
    }

    std::mutex m_mutex;
    std::vector<TRegisteredCodePageRecord> m_records;
};

std::uint16_t KeyOf(std::uint32_t entry) {
    return static_cast<std::uint16_t>(entry & 0xFFFF);
}

}  // namespace

bool CodePageIdOf(std::int32_t codePage, std::uint8_t& id) {
    for (std::size_t i = 0; i < kCodePages.size(); ++i) {
        if (kCodePages[i] == codePage) {
            id = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The data is 8 or 9 (9 for a sorted table), then 2, 3 or 4 for a count of 1, 2 or 4 bytes, the
// little-endian count, a 1, four bytes per entry and a closing 0. The hex bytes 09 02 01 01 A1 B0
// 00 AC 00 hold one entry, 0xAC00B0A1, which maps 0xB0A1 to 0xAC00.
void TZemDoubleWordList::LoadFromResourceStream(std::string_view data, const std::string& name) {
    const auto damaged = [&name]() {
        return ECPConverterError("Resource " + name + " is damaged");
    };
    const auto byteAt = [&data](std::size_t at) { return static_cast<std::uint8_t>(data[at]); };
    if (data.size() < 2 || (byteAt(0) != 8 && byteAt(0) != 9)) {
        throw damaged();
    }
    const bool sorted = byteAt(0) == 9;
    std::size_t countSize;
    switch (byteAt(1)) {
        case 2:
            countSize = 1;
            break;
        case 3:
            countSize = 2;
            break;
        case 4:
            countSize = 4;
            break;
        default:
            throw damaged();
    }
    std::size_t at = 2;
    if (data.size() < at + countSize + 1) {
        throw damaged();
    }
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < countSize; ++i) {
        count |= static_cast<std::uint64_t>(byteAt(at + i)) << (8 * i);
    }
    if (countSize == 4 && (count & 0x80000000u) != 0) {
        throw damaged();  // a negative count
    }
    at += countSize;
    if (byteAt(at) != 1) {
        throw damaged();
    }
    ++at;
    // Dividing the bytes left avoids an overflow in count * 4, and the first test must pass before
    // the subtraction in the second means anything.
    if ((data.size() - at) / 4 < count || data.size() - at - count * 4 < 1 ||
        byteAt(at + count * 4) != 0) {
        throw damaged();
    }
    // Reached only after all the checks, so a damaged resource leaves the old entries in place.
    m_entries.clear();
    m_entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i, at += 4) {
        m_entries.push_back(static_cast<std::uint32_t>(byteAt(at)) |
                            static_cast<std::uint32_t>(byteAt(at + 1)) << 8 |
                            static_cast<std::uint32_t>(byteAt(at + 2)) << 16 |
                            static_cast<std::uint32_t>(byteAt(at + 3)) << 24);
    }
    if (!sorted) {
        SortByKey();
    }
}

void TZemDoubleWordList::SwapHalves() {
    for (auto& entry : m_entries) {
        entry = (entry >> 16) | (entry << 16);
    }
}

// Stable, so entries with the same key keep their order and Find returns the first of them.
void TZemDoubleWordList::SortByKey() {
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](std::uint32_t a, std::uint32_t b) { return KeyOf(a) < KeyOf(b); });
}

// A binary search, so the entries must be in key order; after SwapHalves that takes a SortByKey.
bool TZemDoubleWordList::Find(std::uint16_t key, std::uint32_t& entry) const {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](std::uint32_t e, std::uint16_t k) { return KeyOf(e) < k; });
    if (it == m_entries.end() || KeyOf(*it) != key) {
        return false;
    }
    entry = *it;
    return true;
}

void TZemCodePage::Load() {
    std::string resource;
    bool reverse = false;
    if (!TCodePageConverters::Instance().Lookup(m_fromId, m_toId, resource, reverse)) {
        throw ECPConverterErrorNoConverter("No converter found for the requested operation");
    }
    std::string data;
    if (!Zem::FindModuleResource("RC_DATA", resource, data)) {
        throw ECPConverterErrorNoResource("Resource " + resource +
                                          " not found, make sure you are using the right unit");
    }
    m_list.LoadFromResourceStream(data, resource);
    // The record describes the opposite direction: 0xAC00B0A1 becomes 0xB0A1AC00, so 0xAC00 now
    // finds 0xB0A1.
    if (reverse) {
        m_list.SwapHalves();
    }
    m_list.SortByKey();
    // Set last, so a load that raises is tried again by the next Convert.
    m_loaded = true;
}

// A code without an entry comes back unchanged with false, while a missing converter or resource
// raises. Loading takes no lock of its own, so one object must not be shared between threads
// unguarded.
bool TZemCodePage::Convert(std::uint16_t code, std::uint16_t& converted) {
    if (!m_loaded) {
        Load();
    }
    std::uint32_t entry = 0;
    if (!m_list.Find(code, entry)) {
        converted = code;
        return false;
    }
    converted = static_cast<std::uint16_t>(entry >> 16);
    return true;
}

void RegisterCodePageConverter(std::uint8_t fromId, std::uint8_t toId,
                               const std::string& resource) {
    TCodePageConverters::Instance().Add(fromId, toId, resource);
}

}  // namespace Zem
