// The GUIDs of the ASF objects that the Windows Media readers look at, in their stored byte
// order (the first three groups of the text form little-endian), and the reading helpers both
// readers share. Private to the media readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "readers/media/MediaInfo.h"

namespace ZemMedia::asf {

using Guid = std::uint8_t[16];

// The GUIDs in their stored byte order (the first three groups little-endian).
inline constexpr Guid kAsfHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
inline constexpr Guid kAsfFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                            0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
inline constexpr Guid kAsfStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
inline constexpr Guid kAsfVideoMedia = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                        0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
inline constexpr Guid kAsfAudioMedia = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                        0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
inline constexpr Guid kAsfCommandMedia = {0xC0, 0xCF, 0xDA, 0x59, 0xE6, 0x59, 0xD0, 0x11,
                                          0xA3, 0xAC, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
inline constexpr Guid kAsfContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
inline constexpr Guid kAsfExtendedContent = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                             0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
inline constexpr Guid kAsfData = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                  0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
inline constexpr Guid kAsfHeader2 = {0xD1, 0x29, 0xE2, 0xD6, 0xDA, 0x35, 0xD1, 0x11,
                                     0x90, 0x34, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xBE};

inline bool SameGuid(const std::uint8_t* a, const Guid& b) {
    return std::memcmp(a, b, 16) == 0;
}

// Reads exactly count bytes or raises the bad-format error.
inline void ReadOrFail(MediaStream& stream, void* buffer, std::size_t count) {
    if (!stream.ReadExact(buffer, count)) {
        throw EZemFileInfoBadFormatError("Read beyond the end of the stream");
    }
}

// Reads an object header (GUID, 64-bit size) and returns the size; an object smaller than its
// own 24-byte header, which a walk would never leave, is refused.
inline std::int64_t ReadObjectHeader(MediaStream& stream, std::uint8_t* header) {
    ReadOrFail(stream, header, 24);
    const std::uint64_t size = LittleEndian64(header + 16);
    if (size < 24 || size > static_cast<std::uint64_t>(INT64_MAX)) {
        throw EZemFileInfoBadFormatError("Invalid chunk size");
    }
    return static_cast<std::int64_t>(size);
}

// The file properties object's data (the 80 bytes after its header): play duration (64-bit at
// 40, 100 ns units), preroll (64-bit at 56, ms), flags (32-bit at 64, bit 0 broadcast), maximum
// bit rate (32-bit at 76).
inline constexpr std::size_t kFilePropertiesSize = 80;

// The play duration less the preroll in whole seconds; false for a broadcast file, whose
// duration the header does not know.
inline bool PlaySeconds(const std::uint8_t* properties, std::int32_t& seconds) {
    if ((LittleEndian32(properties + 64) & 1) != 0) {
        return false;
    }
    seconds = RoundHalfEven(static_cast<double>(LittleEndian64(properties + 40)) / 10000000.0 -
                            static_cast<double>(LittleEndian64(properties + 56)) / 1000.0);
    return true;
}

}  // namespace ZemMedia::asf
