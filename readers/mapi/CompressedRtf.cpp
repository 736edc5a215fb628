#include "mapi/CompressedRtf.h"

#include <algorithm>

#include <zlib.h>

namespace MailReaders {
namespace {

constexpr std::size_t kDictionarySize = 4096;

constexpr char kInitialDictionary[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
static_assert(sizeof kInitialDictionary - 1 == 207);

std::uint32_t ReadLE32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + 3])) << 24;
}

// Decodes the data after the header until its end reference, its last byte or rawSize bytes
// of output, whichever comes first.
void Decompress(std::string_view data, std::uint32_t rawSize, std::string& text) {
    char dictionary[kDictionarySize];
    std::size_t write = sizeof kInitialDictionary - 1;
    std::copy(kInitialDictionary, kInitialDictionary + write, dictionary);
    std::fill(dictionary + write, dictionary + kDictionarySize, '\0');
    auto emit = [&](char c) {
        text.push_back(c);
        dictionary[write] = c;
        write = (write + 1) % kDictionarySize;
    };
    std::size_t in = 0;
    while (in < data.size() && text.size() < rawSize) {
        const auto control = static_cast<std::uint8_t>(data[in++]);
        for (int bit = 0; bit < 8 && in < data.size() && text.size() < rawSize; ++bit) {
            if ((control & (1u << bit)) == 0) {
                emit(data[in++]);
                continue;
            }
            if (in + 1 >= data.size()) {
                return;  // half a reference: the data ends here
            }
            const std::uint32_t reference =
                static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[in])) << 8 |
                static_cast<std::uint8_t>(data[in + 1]);
            in += 2;
            const std::size_t offset = reference >> 4;
            const std::size_t length = (reference & 0xF) + 2;
            if (offset == write) {
                return;  // the end of the data
            }
            for (std::size_t i = 0; i < length && text.size() < rawSize; ++i) {
                emit(dictionary[(offset + i) % kDictionarySize]);
            }
        }
    }
}

}  // namespace

const char* CompressedRtfStatusText(TCompressedRtfStatus status) {
    switch (status) {
        case TCompressedRtfStatus::Ok:
            return "ok";
        case TCompressedRtfStatus::TooShort:
            return "shorter than its header";
        case TCompressedRtfStatus::UnknownType:
            return "unknown compression type";
        case TCompressedRtfStatus::Truncated:
            return "truncated";
        case TCompressedRtfStatus::BadCrc:
            return "CRC mismatch";
    }
    return "?";
}

std::uint32_t CompressedRtfCrc(const std::uint8_t* data, std::size_t size) {
    // zlib's CRC-32 inverts before and after; the format's starts from 0 and does not.
    uLong crc = 0xFFFFFFFFu;
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(~crc);
}

std::string_view CompressedRtfInitialDictionary() {
    return {kInitialDictionary, sizeof kInitialDictionary - 1};
}

TCompressedRtfStatus DecodeCompressedRtf(std::string_view stream, std::string& text) {
    text.clear();
    if (stream.size() < kCompressedRtfHeaderSize) {
        return TCompressedRtfStatus::TooShort;
    }
    const std::uint32_t compSize = ReadLE32(stream, 0);
    const std::uint32_t rawSize = ReadLE32(stream, 4);
    const std::uint32_t type = ReadLE32(stream, 8);
    const std::uint32_t crc = ReadLE32(stream, 12);
    const std::string_view data = stream.substr(kCompressedRtfHeaderSize);
    if (type == kCompressedRtfTypeUncompressed) {
        // Stored: the raw bytes follow the header (as many of them as there are).
        text.assign(data.substr(0, rawSize));
        return TCompressedRtfStatus::Ok;
    }
    if (type != kCompressedRtfTypeCompressed) {
        return TCompressedRtfStatus::UnknownType;
    }
    if (compSize < kCompressedRtfHeaderSize - 4 ||
        compSize - (kCompressedRtfHeaderSize - 4) > data.size()) {
        return TCompressedRtfStatus::Truncated;
    }
    const std::string_view compressed = data.substr(0, compSize - (kCompressedRtfHeaderSize - 4));
    if (CompressedRtfCrc(reinterpret_cast<const std::uint8_t*>(compressed.data()),
                         compressed.size()) != crc) {
        return TCompressedRtfStatus::BadCrc;
    }
    // Output is bounded by the header's raw size and by the input (at most 17 bytes for the
    // 2 bytes of a reference), whatever that size claims.
    text.reserve(std::min<std::size_t>(rawSize, compressed.size() * 9));
    Decompress(compressed, rawSize, text);
    return TCompressedRtfStatus::Ok;
}

}  // namespace MailReaders
