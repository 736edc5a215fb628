/*
 * Turns ID lists into a bit set and back, where bit n stands for ID n. Negative IDs are dropped
 * and duplicates merge, so a list comes back ascending and without repeats.
 */
#include "index/DesktopIndexBits.h"

#include <algorithm>
#include <bit>

namespace IndexEngine {

void TDesktopIndexBits::FromList(const std::vector<std::int32_t>& ids) {
    SetSize(0);
    // A sorted list shows its highest ID at once: {3, 40} gives size 41 before the first bit is
    // set.
    if (!ids.empty() && std::is_sorted(ids.begin(), ids.end()) && ids.back() >= 0) {
        SetSize(ids.back() + 1);
    }
    for (std::int32_t id : ids) {
        if (id >= 0) {
            SetBit(id, true);
        }
    }
}

void TDesktopIndexBits::ToList(std::vector<std::int32_t>& ids) const {
    ids.clear();
    const std::vector<std::uint32_t>& words = Words();
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::uint32_t bits = words[w];
        while (bits != 0) {
            std::int32_t bit = std::countr_zero(bits);
            std::int32_t id = static_cast<std::int32_t>(w * 32) + bit;
            if (id >= Size()) {
                return;
            }
            ids.push_back(id);
            bits &= bits - 1;
        }
    }
}

}  // namespace IndexEngine
