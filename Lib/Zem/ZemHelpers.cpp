/*
 * Small numeric helpers for alignment and bits, and system figures that are read once and then
 * served from a static copy.
 */
#include "Zem/ZemHelpers.h"

#include <unistd.h>

#include <bit>

namespace Zem {

std::int32_t AlignInteger(std::int32_t value, std::int32_t alignment, bool up) {
    return static_cast<std::int32_t>(AlignInt64(value, alignment, up));
}

// An alignment of 0 leaves the value alone. By 65536, 70000 goes down to 65536 or up to 131072,
// and a multiple stays put. Negative values round toward zero in both directions.
std::int64_t AlignInt64(std::int64_t value, std::int64_t alignment, bool up) {
    if (alignment == 0) {
        return value;
    }
    std::int64_t r = value - (value % alignment);
    if (up && r < value) {
        return r + alignment;
    }
    return r;
}

void GetSystemInfoCached(TSystemInfo& info) {
    // Filled once, on the first call, even with several threads; sysconf may return -1, hence the
    // fallbacks.
    static const TSystemInfo cached = [] {
        TSystemInfo i{};
        long page = ::sysconf(_SC_PAGESIZE);
        long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
        i.pageSize = page > 0 ? static_cast<std::uint32_t>(page) : 4096u;
        i.allocationGranularity = 65536;
        i.numberOfProcessors = cpus > 0 ? static_cast<std::uint32_t>(cpus) : 1u;
        return i;
    }();
    info = cached;
}

std::int32_t GetPageSize() {
    TSystemInfo info;
    GetSystemInfoCached(info);
    return static_cast<std::int32_t>(info.pageSize);
}

std::int32_t GetAllocationGranularity() {
    TSystemInfo info;
    GetSystemInfoCached(info);
    return static_cast<std::int32_t>(info.allocationGranularity);
}

// (3, 25) gives 3.25: two digits make the divisor 100. Leading zeros cannot be expressed, as 05
// arrives as 5 and counts as tenths.
double ComposeDecimal(std::int32_t intPart, std::uint32_t fracDigits) {
    double divisor = 1.0;
    for (std::uint32_t f = fracDigits; f != 0; f /= 10) {
        divisor *= 10.0;
    }
    return intPart + fracDigits / divisor;
}

std::uint32_t MinUnsigned(std::uint32_t a, std::uint32_t b) {
    return a < b ? a : b;
}

std::int32_t PopCount32(std::uint32_t value) {
    return std::popcount(value);
}

std::int32_t HighestBit(std::uint32_t value) {
    // 40 has 26 leading zeros, so the result is 5; zero has no set bit and gives -1.
    return value == 0 ? -1 : 31 - std::countl_zero(value);
}

std::uint32_t ByteSwap32(std::uint32_t value) {
    return __builtin_bswap32(value);
}

}  // namespace Zem
