// Arithmetic and system helpers shared by the containers of the core class library:
// alignment, the cached system information, bit counting, and one binary search for every
// key type.
// Thread-safe: pure functions; the system information is read once under a static guard.
#pragma once

#include <cstdint>

namespace Zem {

// Value rounded to a multiple of Alignment: up when Up (and not already aligned), else down.
// Alignment 0 returns Value.
std::int32_t AlignInteger(std::int32_t value, std::int32_t alignment, bool up);
std::int64_t AlignInt64(std::int64_t value, std::int64_t alignment, bool up);

struct TSystemInfo {
    std::uint32_t pageSize;
    std::uint32_t allocationGranularity;
    std::uint32_t numberOfProcessors;
};

// The process's system information: the page size of the system and an allocation
// granularity of 65,536 bytes; read on the first call.
void GetSystemInfoCached(TSystemInfo& info);
std::int32_t GetPageSize();
std::int32_t GetAllocationGranularity();

// IntPart + FracDigits / 10^d, d the number of decimal digits of FracDigits.
double ComposeDecimal(std::int32_t intPart, std::uint32_t fracDigits);
std::uint32_t MinUnsigned(std::uint32_t a, std::uint32_t b);
std::int32_t PopCount32(std::uint32_t value);
// The index of the highest 1 bit, -1 for 0.
std::int32_t HighestBit(std::uint32_t value);
std::uint32_t ByteSwap32(std::uint32_t value);

// Binary search over Lo ... Hi with Compare(Index, Key) < 0 when the element at Index sorts
// before Key. FirstMatch keeps searching left for the lowest equal index. Returns Lo (found
// or insertion place) with InsertionPoint, else the found index or the original Lo - 1.
template <typename Key, typename Compare>
std::int32_t BinarySearch(const Key& key, std::int32_t lo, std::int32_t hi, Compare compare,
                          bool firstMatch, bool insertionPoint) {
    const std::int32_t notFound = lo - 1;
    std::int32_t found = notFound;
    bool any = false;
    while (hi >= lo) {
        std::int32_t mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        std::int32_t c = compare(mid, key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = mid;
                any = true;
                if (!firstMatch) {
                    lo = mid;
                    break;
                }
            }
        }
    }
    if (insertionPoint) {
        return lo;
    }
    return any ? found : notFound;
}

// Three-way comparison of two values: -1, 0 or 1.
template <typename T>
std::int32_t CompareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace Zem
