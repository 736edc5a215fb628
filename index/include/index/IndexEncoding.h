// Little-endian encoders of the index file formats: 32-bit words, IEEE doubles and UTF-16LE
// text, written into and read from byte buffers; the byte-order prefix that key sorts use and
// the hash of the tables that gather keys.
// Thread-safe: pure functions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace IndexEngine {

inline void PutInt32(std::uint8_t* out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::int32_t GetInt32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
        (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24));
}

inline void PutDouble(std::uint8_t* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    PutInt32(out, static_cast<std::int32_t>(bits & 0xFFFFFFFFu));
    PutInt32(out + 4, static_cast<std::int32_t>(bits >> 32));
}

inline double GetDouble(const std::uint8_t* in) {
    std::uint64_t bits =
        static_cast<std::uint32_t>(GetInt32(in)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(GetInt32(in + 4))) << 32);
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

inline void AppendUtf16LE(std::string& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

inline std::u16string DecodeUtf16LE(const std::uint8_t* in, std::size_t characters) {
    std::u16string text(characters, u'\0');
    for (std::size_t i = 0; i < characters; ++i) {
        text[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    return text;
}

// The first eight bytes of a text as a big-endian number, zeros after a shorter text: texts in
// the order of these numbers are in byte order wherever the numbers differ.
inline std::uint64_t BytePrefix8(std::string_view text) {
    std::uint64_t prefix = 0;
    const std::size_t n = text.size() < 8 ? text.size() : 8;
    for (std::size_t b = 0; b < n; ++b) {
        prefix |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(text[b])) << (56 - 8 * b);
    }
    return prefix;
}

// The hash of a key's text in the tables that gather keys (never stored): eight bytes a step,
// every bit of the text reaching the low bits that pick a slot.
inline std::size_t KeyTextHash(std::string_view text) {
    constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(text.size()) * kMix);
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        h = (h ^ word) * kMix;
        h ^= h >> 32;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < left; ++b) {
            word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(at[b])) << (8 * b);
        }
        h = (h ^ word) * kMix;
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

}  // namespace IndexEngine
