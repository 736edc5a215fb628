// The bit set of document IDs of the index: deleted IDs and query results, with its exchange
// to and from ascending ID lists.
// Not thread-safe: a set belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Zem/ZemFastBits.h"

namespace IndexEngine {

class TDesktopIndexBits : public Zem::TZemFastBits {
public:
    // Emptied, sized to the last ID + 1 when the list is sorted and not empty, and every
    // non-negative ID set.
    void FromList(const std::vector<std::int32_t>& ids);
    // The list cleared and filled with every set bit's index, ascending.
    void ToList(std::vector<std::int32_t>& ids) const;
};

}  // namespace IndexEngine
