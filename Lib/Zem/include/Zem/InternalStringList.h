// The inner string list of the index engine and of the smart string list: a TStringList that
// accepts duplicates and, with exact match on, finds strings by their bytes (case-sensitive) and
// always sorts by byte order. Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "vcl/Strings.h"

namespace Zem {

// Byte-wise comparison: -1, 0 or 1; a prefix sorts before the longer string.
std::int32_t CompareStringsOrdinal(std::string_view a, std::string_view b);

class TInternalStringList : public vcl::TStringList {
public:
    // Not sorted, duplicates accepted, objects not owned.
    explicit TInternalStringList(bool exactMatch);

    bool ExactMatch() const { return m_exactMatch; }
    std::int32_t GetCount() const override { return TStringList::GetCount(); }

    bool Find(const std::string& s, std::int32_t& index) const override;
    std::int32_t IndexOf(const std::string& s) const override;
    // Sorts by CompareStringsOrdinal whatever compare is given.
    void CustomSort(vcl::TStringListSortCompare compare) override;

    // CompareStringsOrdinal of the strings at the two indexes.
    static std::int32_t OrdinalSortCompare(vcl::TStringList& list, std::int32_t index1,
                                           std::int32_t index2);

private:
    bool m_exactMatch;
};

}  // namespace Zem
