// Base64 over stream buffers, in fixed chunks on the stack: 24,576 bytes become 32,768
// characters and back.
#include <cstring>

#include "VrelBase/VrelMessages.h"
#include "VrelEncoding/Encoding.h"
#include "VrelEncodingMsg_I.h"

namespace VrelEncoding {
namespace {

constexpr std::uint32_t kBytesPerChunk = 24576;
constexpr std::uint32_t kCharsPerChunk = 32768;
constexpr unsigned char kNotInAlphabet = 255;

// Reads until `size` bytes are there or the input ends, so that a source delivering short
// reads still gives whole chunks.
std::uint32_t ReadChunk(Vrel::BinaryStreamBuf& input, void* data, std::uint32_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    std::uint32_t got = 0;
    while (got < size) {
        const std::uint32_t part = input.Get(bytes + got, size - got);
        if (part == 0) {
            break;
        }
        got += part;
    }
    return got;
}

[[noreturn]] void ThrowBadInput() {
    throw EncodingException(EncodingErrorText());
}

}  // namespace

const char* const Base64Codec::ms_pBase64Chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

Vrel::WString EncodingErrorText() {
    return VrelMessages::ReadMessage(VrelEncodingMsg_I::kModule, VrelEncodingMsg_I::ENCODING_ERROR,
                                     VrelMessages::Current);
}

unsigned char Base64Codec::Base64Index(char c, bool paddingAllowed) const {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 'a' + 26);
    }
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned char>(c - '0' + 52);
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    if (c == '=' && paddingAllowed) {
        return 0;
    }
    return kNotInAlphabet;
}

std::uint32_t Base64Codec::EncodeQuadBytes(std::uint32_t value) const {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t index = (value >> (18 - 6 * i)) & 0x3F;
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(ms_pBase64Chars[index]))
                << (8 * i);
    }
    return word;
}

std::uint32_t Base64Codec::DecodeQuadBytes(std::uint32_t characters, bool paddingAllowed) const {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char index =
            Base64Index(static_cast<char>((characters >> (8 * i)) & 0xFF), paddingAllowed);
        if (index == kNotInAlphabet) {
            return 0xFFFFFFFF;
        }
        value = (value << 6) | index;
    }
    return value;
}

std::uint32_t Base64Codec::CharsNeededToEncode(std::uint32_t bytes) const {
    return ((bytes + 2) / 3) * 4;
}

std::uint32_t Base64Codec::BytesNeededToDecode(std::uint32_t characters,
                                               std::uint32_t padding) const {
    if (characters == 0 || characters % 4 != 0 || padding > 2) {
        return 0;
    }
    return characters / 4 * 3 - padding;
}

std::uint32_t Base64Codec::CountEqualSigns(const char* buffer, std::uint32_t length) const {
    std::uint32_t count = 0;
    while (count < length && buffer[length - 1 - count] == '=') {
        ++count;
    }
    return count;
}

void Base64Codec::Encode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const {
    unsigned char in[kBytesPerChunk];
    char out[kCharsPerChunk];
    for (;;) {
        const std::uint32_t got = ReadChunk(input, in, kBytesPerChunk);
        if (got == 0) {
            return;
        }
        std::uint32_t written = 0;
        std::uint32_t i = 0;
        for (; i + 3 <= got; i += 3) {
            const std::uint32_t word = EncodeQuadBytes((static_cast<std::uint32_t>(in[i]) << 16) |
                                                       (in[i + 1] << 8) | in[i + 2]);
            std::memcpy(out + written, &word, 4);
            written += 4;
        }
        const std::uint32_t rest = got - i;
        if (rest != 0) {
            std::uint32_t value = static_cast<std::uint32_t>(in[i]) << 16;
            if (rest == 2) {
                value |= static_cast<std::uint32_t>(in[i + 1]) << 8;
            }
            const std::uint32_t word = EncodeQuadBytes(value);
            std::memcpy(out + written, &word, 4);
            out[written + 3] = '=';
            if (rest == 1) {
                out[written + 2] = '=';
            }
            written += 4;
        }
        output.Write(out, written);
    }
}

void Base64Codec::Decode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const {
    char in[kCharsPerChunk];
    unsigned char out[kBytesPerChunk];
    for (;;) {
        const std::uint32_t got = ReadChunk(input, in, kCharsPerChunk);
        if (got == 0) {
            return;
        }
        const std::uint32_t padding = CountEqualSigns(in, got);
        // A full chunk is the last one only when nothing follows it.
        unsigned char next = 0;
        const bool last = got < kCharsPerChunk || input.Peek(&next, 1) == 0;
        if (got % 4 != 0 || padding > 2 || (!last && padding != 0)) {
            ThrowBadInput();
        }
        std::uint32_t written = 0;
        for (std::uint32_t i = 0; i < got; i += 4) {
            const bool lastGroup = i + 4 == got;
            std::uint32_t characters = 0;
            std::memcpy(&characters, in + i, 4);
            const std::uint32_t value = DecodeQuadBytes(characters, lastGroup);
            if (value == 0xFFFFFFFF) {
                ThrowBadInput();
            }
            const std::uint32_t bytes = lastGroup ? 3 - padding : 3;
            for (std::uint32_t b = 0; b < bytes; ++b) {
                out[written++] = static_cast<unsigned char>(value >> (16 - 8 * b));
            }
        }
        output.Write(out, written);
    }
}

}  // namespace VrelEncoding
