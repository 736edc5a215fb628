// Compressed RTF, the form in which a message store keeps a message's RTF body: the published
// format's 16-byte header, its CRC, the LZ77 decoding over a 4096-byte dictionary primed with
// 207 fixed bytes, and the uncompressed form. Decoding is bounded: output never passes the
// header's raw size nor 17 bytes per 2 input bytes, and every step consumes input.
// Threading: no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace MailReaders {

// Header (little-endian, 16 bytes):
//   offset 0  COMPSIZE  bytes after this field (header rest and data)
//   offset 4  RAWSIZE   bytes of the uncompressed RTF
//   offset 8  COMPTYPE  "LZFu" compressed, "MELA" stored uncompressed
//   offset 12 CRC       of the data after the header ("LZFu"); 0 for "MELA" (not checked)
// Compressed data: a control byte, then 8 items, its bits from the lowest: 0 a literal byte,
// 1 a 2-byte big-endian reference (12 bits dictionary offset, 4 bits length - 2). A reference
// whose offset equals the dictionary's write position ends the data.
constexpr std::uint32_t kCompressedRtfHeaderSize = 16;
constexpr std::uint32_t kCompressedRtfTypeCompressed = 0x75465A4C;    // "LZFu"
constexpr std::uint32_t kCompressedRtfTypeUncompressed = 0x414C454D;  // "MELA"

enum class TCompressedRtfStatus : std::uint8_t {
    Ok,
    TooShort,     // fewer bytes than the header
    UnknownType,  // neither "LZFu" nor "MELA"
    Truncated,    // COMPSIZE names more data than there is
    BadCrc,       // the data's CRC differs from the header's
};

const char* CompressedRtfStatusText(TCompressedRtfStatus status);

// The CRC of the format (the CRC-32 polynomial, from 0, without the final inversion).
std::uint32_t CompressedRtfCrc(const std::uint8_t* data, std::size_t size);

// Decodes a whole compressed RTF stream into text.
TCompressedRtfStatus DecodeCompressedRtf(std::string_view stream, std::string& text);

// The 207 bytes the dictionary starts with.
std::string_view CompressedRtfInitialDictionary();

}  // namespace MailReaders
