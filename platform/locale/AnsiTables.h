// The tables of the single-byte Windows code pages for bytes 0x80 to 0xFF: the UTF-16 unit (0
// marks a byte that the code page leaves undefined), the bytes of the lower and upper case, and
// of the lower case without its accent. Generated: see tools/MakeAnsiTables.py.
// Thread-safe: constant data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::locale_detail {

struct AnsiTable {
    std::uint32_t codePage;
    char16_t high[128];
    unsigned char lower[128];
    unsigned char upper[128];
    unsigned char base[128];
};

constexpr std::size_t kAnsiTableCount = 10;
extern const AnsiTable kAnsiTables[kAnsiTableCount];

}  // namespace platform::locale_detail
