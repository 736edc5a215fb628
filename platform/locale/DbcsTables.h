// The tables of the double-byte Windows code pages: every code of 128 and more (a single byte,
// or lead byte x 256 + trail byte) with its UTF-16 unit, in ascending order of the code, each
// entry the code in its low half and the unit in its high half. Generated: see
// tools/MakeDbcsTables.py. Thread-safe: constant data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::locale_detail {

struct DbcsTable {
    std::uint32_t codePage;
    const std::uint32_t* entries;
    std::size_t count;
};

constexpr std::size_t kDbcsTableCount = 4;
extern const DbcsTable kDbcsTables[kDbcsTableCount];

}  // namespace platform::locale_detail
