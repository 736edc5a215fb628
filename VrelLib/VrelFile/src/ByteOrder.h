// Little-endian decoding of the stored formats that the compound-document and property-set
// readers take apart. Pure functions; usable from any thread.
#pragma once

#include <cstdint>

namespace VrelFile::ByteOrder {

inline std::uint16_t U16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t U32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline std::uint64_t U64(const unsigned char* bytes) {
    return static_cast<std::uint64_t>(U32(bytes)) |
           (static_cast<std::uint64_t>(U32(bytes + 4)) << 32);
}

}  // namespace VrelFile::ByteOrder
