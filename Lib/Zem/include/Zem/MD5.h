// The MD5 message digest of RFC 1321, for turning identifying texts into 16-byte keys.
// Thread-safe: a context belongs to its caller; no shared state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Zem {

using TMD5Digest = std::array<std::uint8_t, 16>;

struct TMD5Context {
    std::uint32_t state[4];
    std::uint32_t count[2];  // bits, low word first
    std::uint8_t buffer[64];
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, const void* buffer, std::uint32_t length);
// Pads, appends the bit count, writes the digest and clears the context.
void MD5Final(TMD5Context& context, TMD5Digest& digest);

void MD5OfString(const std::string& s, TMD5Digest& digest);
bool SameMD5Digest(const TMD5Digest& a, const TMD5Digest& b);

}  // namespace Zem
