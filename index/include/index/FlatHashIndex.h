// An open-addressing table of item numbers by hash, for sets of keys kept in a caller's vector in
// the order of their first add: no node per key, a probe reads one slot array and the item.
// Not thread-safe: a table belongs to its owner's lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace IndexEngine {

class TFlatHashIndex {
public:
    // The number of the item under the hash that equal(number) accepts, or -1.
    template <typename Equal>
    std::int64_t Find(std::uint32_t hash, Equal equal) const {
        if (m_slots.empty()) {
            return -1;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask; m_slots[at] != 0; at = (at + 1) & mask) {
            const std::uint32_t item = m_slots[at] - 1;
            if (m_hashes[item] == hash && equal(item)) {
                return item;
            }
        }
        return -1;
    }
    // Records Count() as the number of a new item under the hash (the caller has appended the
    // item, after a Find that did not find it). On an exception nothing is recorded.
    void Add(std::uint32_t hash) {
        // At most half the slots are used, so that a probe always ends at a free one.
        if ((m_hashes.size() + 1) * 2 > m_slots.size()) {
            Grow();
        }
        m_hashes.push_back(hash);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at] != 0) {
            at = (at + 1) & mask;
        }
        m_slots[at] = static_cast<std::uint32_t>(m_hashes.size());
    }
    // The number of the item that equal accepts, else of a new one, make(), appended to items
    // and recorded (on an exception neither changes); the flag tells whether it was added.
    template <typename Items, typename Equal, typename Make>
    std::pair<std::size_t, bool> FindOrAppend(Items& items, std::uint32_t hash, Equal equal,
                                              Make make) {
        const std::int64_t found = Find(hash, equal);
        if (found >= 0) {
            return {static_cast<std::size_t>(found), false};
        }
        items.push_back(make());
        try {
            Add(hash);
        } catch (...) {
            items.pop_back();
            throw;
        }
        return {items.size() - 1, true};
    }
    std::size_t Count() const { return m_hashes.size(); }
    void Clear() {
        m_hashes.clear();
        m_slots.clear();
    }
    // Bytes held, for memory budgets.
    std::size_t Bytes() const { return (m_hashes.capacity() + m_slots.capacity()) * 4; }

private:
    void Grow() {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = 0; i < m_hashes.size(); ++i) {
            std::size_t at = m_hashes[i] & mask;
            while (m_slots[at] != 0) {
                at = (at + 1) & mask;
            }
            m_slots[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<std::uint32_t> m_hashes;  // of each item, by number
    std::vector<std::uint32_t> m_slots;   // item number + 1, 0 for a free slot; a power of two
};

}  // namespace IndexEngine
