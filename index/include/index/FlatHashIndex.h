// An open-addressing table of item numbers by hash, for sets of keys kept in a caller's vector in
// the order of their first add: no node per key, a probe reads one slot array and the item.
// Not thread-safe: a table belongs to its owner's lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace IndexEngine {

// Reads a value that nobody uses, so that its cache line comes in. Unlike a prefetch hint, which
// the processor may drop (one whose page is not in the TLB, for one), the read is done; many of
// them in a row, independent of each other, overlap their waits for memory.
template <typename T>
inline void LoadIntoCache(const T& value) {
    asm volatile("" : : "r"(value));
}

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
            // The slot holds the hash beside the number: most other keys are passed over
            // without reading their item.
            if (static_cast<std::uint32_t>(m_slots[at] >> 32) == hash) {
                const auto item = static_cast<std::uint32_t>(m_slots[at]) - 1;
                if (equal(item)) {
                    return item;
                }
            }
        }
        return -1;
    }
    // Reads the first slot that a Find of the hash reads, so that it is in the cache.
    void LoadSlot(std::uint32_t hash) const {
        if (!m_slots.empty()) {
            LoadIntoCache(m_slots[hash & (m_slots.size() - 1)]);
        }
    }
    // Calls visit(number) for every item whose slot carries the hash, without reading the items:
    // to bring them into the cache before a Find.
    template <typename Visit>
    void VisitItems(std::uint32_t hash, Visit visit) const {
        if (m_slots.empty()) {
            return;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask; m_slots[at] != 0; at = (at + 1) & mask) {
            if (static_cast<std::uint32_t>(m_slots[at] >> 32) == hash) {
                visit(static_cast<std::uint32_t>(m_slots[at]) - 1);
            }
        }
    }
    // Records Count() as the number of a new item under the hash (the caller has appended the
    // item, after a Find that did not find it). On an exception nothing is recorded.
    void Add(std::uint32_t hash) {
        // At most half the slots are used, so that a probe always ends at a free one.
        if ((m_count + 1) * 2 > m_slots.size()) {
            Grow();
        }
        Place(m_slots, (static_cast<std::uint64_t>(hash) << 32) | (m_count + 1));
        ++m_count;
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
    std::size_t Count() const { return m_count; }
    // The slots that hold an item, counted (for checks).
    std::size_t UsedSlots() const {
        return static_cast<std::size_t>(
            std::count_if(m_slots.begin(), m_slots.end(), [](std::uint64_t s) { return s != 0; }));
    }
    void Clear() {
        m_slots.clear();
        m_count = 0;
    }
    // Clear, keeping the slots when there are at most keepSlots of them. hashOf(number) gives
    // the hash of each item recorded: a table that holds few items for its size frees only the
    // slots they use instead of writing every slot.
    template <typename HashOf>
    void Reset(std::size_t keepSlots, HashOf hashOf) {
        if (m_slots.size() > keepSlots) {
            Clear();
            return;
        }
        if (m_count * 8 >= m_slots.size()) {
            std::fill(m_slots.begin(), m_slots.end(), 0);
        } else {
            // Every item lies in the run of used slots that begins at its hash's slot, and
            // freeing from there to the run's end leaves the rest of the run to items whose
            // hashes lie before it: freeing from each item's hash slot to the next free slot
            // frees every used slot, in any order of items, each slot once.
            const std::size_t mask = m_slots.size() - 1;
            for (std::size_t item = 0; item < m_count; ++item) {
                for (std::size_t at = static_cast<std::uint32_t>(hashOf(item)) & mask;
                     m_slots[at] != 0; at = (at + 1) & mask) {
                    m_slots[at] = 0;
                }
            }
        }
        m_count = 0;
    }

private:
    static void Place(std::vector<std::uint64_t>& slots, std::uint64_t slot) {
        const std::size_t mask = slots.size() - 1;
        std::size_t at = static_cast<std::uint32_t>(slot >> 32) & mask;
        while (slots[at] != 0) {
            at = (at + 1) & mask;
        }
        slots[at] = slot;
    }
    void Grow() {
        std::vector<std::uint64_t> slots(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        for (std::uint64_t slot : m_slots) {
            if (slot != 0) {
                Place(slots, slot);
            }
        }
        m_slots.swap(slots);
    }

    // The hash in the high half, the item number + 1 in the low half; 0 for a free slot. A power
    // of two in size.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

}  // namespace IndexEngine
