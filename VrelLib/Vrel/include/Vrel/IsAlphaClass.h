// Byte functions of the generic library: the ASCII letter table that other libraries read as
// data, and the search for a byte pattern in a buffer. Constant data and pure functions.
#pragma once

#include <array>
#include <cstdint>

namespace Vrel {

class IsAlphaClass {
public:
    // One byte per byte value, indexed by it: true exactly for A-Z and a-z.
    static const std::array<bool, 256> ms_ISALPHA;
};

inline bool IsAlpha(unsigned char c) {
    return IsAlphaClass::ms_ISALPHA[c];
}

// The first place in the bufLen bytes at buf where the dataLen bytes at data occur, or null.
// dataLen must be at least 1.
const unsigned char* MemFind(const unsigned char* buf, std::uint32_t bufLen,
                             const unsigned char* data, std::uint32_t dataLen);

}  // namespace Vrel
