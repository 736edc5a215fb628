// The byte-to-UTF-16 tables of the single-byte Windows code pages (bytes 0x80 to 0xFF; a 0
// marks a byte that the code page leaves undefined). Generated: see tools/MakeAnsiTables.py.
// Thread-safe: constant data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::locale_detail {

struct AnsiTable {
    std::uint32_t codePage;
    char16_t high[128];
};

constexpr std::size_t kAnsiTableCount = 10;
extern const AnsiTable kAnsiTables[kAnsiTableCount];

}  // namespace platform::locale_detail
