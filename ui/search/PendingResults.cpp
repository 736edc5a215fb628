#include "search/PendingResults.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/Collation.h"
#include "search/BaseViewItem.h"
#include "search/ResultIdsDiff.h"

namespace search {

namespace {

// The sign of a.compare(b), code unit by code unit, four units a step: sort texts share long
// beginnings (a folder's path), which a unit a step walks slowly.
int CompareUnits(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= common; i += 4) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            if (x != y) {
                // The lowest differing bits belong to the first differing unit.
                i += static_cast<std::size_t>(std::countr_zero(x ^ y) / 16);
                return a[i] < b[i] ? -1 : 1;
            }
        }
    }
    for (; i < common; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

void TPendingResults::Assign(const TResultIdsDiff& diff, std::int32_t arrangeBy,
                             const TCachedItem& cachedItem, const TKeyReader& readKeys,
                             const TItemMaker& makeItems) {
    Clear();
    const std::vector<std::int32_t>& added = diff.Added();
    m_results.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        m_results.push_back(
            TResult{diff.IsCached(i) ? cachedItem(added[i]) : nullptr, added[i], {}});
    }
    if (m_keysArrangeBy != arrangeBy) {
        ForgetKeys();
        m_keysArrangeBy = arrangeBy;
    }
    std::vector<std::int32_t> fresh;
    std::vector<std::size_t> freshAt;
    for (std::size_t i = 0; i < diff.Fresh().size(); ++i) {
        const std::int32_t id = diff.Fresh()[i];
        if (auto known = m_keys.find(id); known != m_keys.end()) {
            m_results[diff.FreshAt()[i]].key = known->second;
        } else {
            fresh.push_back(id);
            freshAt.push_back(diff.FreshAt()[i]);
        }
    }
    if (fresh.empty()) {
        return;
    }
    std::vector<TSortKey> keys;
    if (readKeys && readKeys(fresh, keys, m_texts)) {
        m_keys.reserve(m_keys.size() + fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            m_results[freshAt[i]].key = keys[i];
            m_keys.emplace(fresh[i], keys[i]);
        }
        return;
    }
    try {
        const std::vector<TViewItem*> made = makeItems(fresh);
        for (std::size_t i = 0; i < made.size(); ++i) {
            m_results[freshAt[i]].item = made[i];
        }
    } catch (...) {
        m_results.erase(std::remove_if(m_results.begin(), m_results.end(),
                                       [](const TResult& r) { return r.item == nullptr; }),
                        m_results.end());
        throw;
    }
}

void TPendingResults::SortFront(std::size_t count) {
    count = std::min(count, m_results.size());
    if (m_sorted >= count) {
        return;
    }
    // The keys of the unsorted part read once, then compared as the list compares items; equal
    // keys are ordered by document id.
    struct TSortEntry {
        std::int32_t first;
        std::int32_t second;
        std::u16string_view text;
        std::int32_t id;
        std::uint32_t at;  // in m_results
    };
    std::vector<TSortEntry> entries;
    entries.reserve(m_results.size() - m_sorted);
    for (std::size_t i = m_sorted; i < m_results.size(); ++i) {
        const TResult& result = m_results[i];
        const auto at = static_cast<std::uint32_t>(i);
        if (const TViewItem* item = result.item) {
            entries.push_back(TSortEntry{item->sortedFieldInt, item->sortedFieldInt2,
                                         item->SortText(), result.id, at});
        } else {
            const std::u16string_view text =
                std::u16string_view(m_texts).substr(result.key.textAt, result.key.textLength);
            entries.push_back(TSortEntry{result.key.first, result.key.second, text, result.id, at});
        }
    }
    // The texts compare by the user's collation, as the items' keys do; under the C locale's
    // rules by their code units.
    const platform::TextCollation& collation = platform::TextCollation::User();
    const bool byCodeUnit = collation.ByCodeUnit();
    auto less = [&collation, byCodeUnit](const TSortEntry& a, const TSortEntry& b) {
        if (a.first != b.first) {
            return a.first > b.first;
        }
        if (const int c =
                byCodeUnit ? CompareUnits(a.text, b.text) : collation.Compare(a.text, b.text);
            c != 0) {
            return c < 0;
        }
        if (a.second != b.second) {
            return a.second > b.second;
        }
        return a.id < b.id;
    };
    // Only the front that is asked for is put in order; the rest follows when it is needed. The
    // front is kept in a heap that most entries pass with one comparison: the results come in
    // the index's order, whose repeating patterns (folders taking turns) drive a partition's
    // pivots badly enough to cost it many passes over the whole list.
    const std::size_t needed = count - m_sorted;
    if (needed < entries.size()) {
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(needed),
                          entries.end(), less);
    } else {
        std::sort(entries.begin(), entries.end(), less);
    }
    std::vector<TResult> ordered;
    ordered.reserve(entries.size());
    for (const TSortEntry& entry : entries) {
        ordered.push_back(m_results[entry.at]);
    }
    std::copy(ordered.begin(), ordered.end(),
              m_results.begin() + static_cast<std::ptrdiff_t>(m_sorted));
    m_sorted = needed < entries.size() ? count : m_results.size();
}

void TPendingResults::MakeItems(std::size_t count, const TItemMaker& makeItems) {
    count = std::min(count, m_results.size());
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_results[i].item == nullptr) {
            ids.push_back(m_results[i].id);
        }
    }
    if (ids.empty()) {
        return;
    }
    const std::vector<TViewItem*> made = makeItems(ids);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_results[i].item == nullptr) {
            m_results[i].item = made[next++];
        }
    }
}

void TPendingResults::DropFront(std::size_t count) {
    count = std::min(count, m_results.size());
    m_results.erase(m_results.begin(), m_results.begin() + static_cast<std::ptrdiff_t>(count));
    m_sorted -= std::min(count, m_sorted);
}

void TPendingResults::Clear() {
    m_results.clear();
    m_sorted = 0;
}

void TPendingResults::ForgetKeys() {
    m_keys.clear();
    m_texts.clear();
    m_keysArrangeBy = -1;
}

}  // namespace search
