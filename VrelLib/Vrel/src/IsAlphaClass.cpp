/*
 * Builds a 256-entry table that is true for the ASCII letters alone and offers a byte search,
 * which finds candidates for the first byte with memchr and confirms them with memcmp.
 */
#include "Vrel/IsAlphaClass.h"

#include <cstring>

namespace Vrel {

namespace {

constexpr std::array<bool, 256> MakeAlphaTable() {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[c] = true;
        table[c + ('a' - 'A')] = true;
    }
    return table;
}

}  // namespace

const std::array<bool, 256> IsAlphaClass::ms_ISALPHA = MakeAlphaTable();

static_assert(sizeof(IsAlphaClass::ms_ISALPHA) == 256);

const unsigned char* MemFind(const unsigned char* buf, std::uint32_t bufLen,
                             const unsigned char* data, std::uint32_t dataLen) {
    const unsigned char* end = buf + bufLen;
    const unsigned char* start = buf;
    while (true) {
        // data[0] is read before dataLen is looked at, so the pattern must hold at least one byte.
        const auto* found = static_cast<const unsigned char*>(
            std::memchr(start, data[0], static_cast<std::size_t>(end - start)));
        // The remaining length is tested before memcmp, which would otherwise read past the
        // buffer.
        if (found == nullptr || static_cast<std::uint32_t>(end - found) < dataLen) {
            return nullptr;
        }
        if (std::memcmp(found, data, dataLen) == 0) {
            return found;
        }
        // Restarting one byte further keeps overlapping candidates: "aab" is found at offset 1 of
        // "aaab".
        start = found + 1;
        if (static_cast<std::uint32_t>(end - start) < dataLen) {
            return nullptr;
        }
    }
}

}  // namespace Vrel
