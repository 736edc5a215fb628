#include "Zem/InternalStringList.h"

#include <cstring>

namespace Zem {

std::int32_t CompareStringsOrdinal(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    int rc = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (rc != 0) {
        return rc < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

TInternalStringList::TInternalStringList(bool exactMatch) : m_exactMatch(exactMatch) {
    SetDuplicates(vcl::TDuplicates::dupAccept);
}

bool TInternalStringList::Find(const std::string& s, std::int32_t& index) const {
    if (!GetSorted()) {
        index = IndexOf(s);
        return index >= 0;
    }
    if (!m_exactMatch) {
        return TStringList::Find(s, index);
    }
    return BinaryFind(s, index, CompareStringsOrdinal);
}

std::int32_t TInternalStringList::IndexOf(const std::string& s) const {
    if (!m_exactMatch) {
        return TStringList::IndexOf(s);
    }
    if (GetSorted()) {
        std::int32_t index;
        return Find(s, index) ? index : -1;
    }
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        if (CompareStringsOrdinal(Get(i), s) == 0) {
            return i;
        }
    }
    return -1;
}

void TInternalStringList::CustomSort(vcl::TStringListSortCompare) {
    TStringList::CustomSort(&OrdinalSortCompare);
}

std::int32_t TInternalStringList::OrdinalSortCompare(vcl::TStringList& list, std::int32_t index1,
                                                     std::int32_t index2) {
    return CompareStringsOrdinal(list.Get(index1), list.Get(index2));
}

}  // namespace Zem
