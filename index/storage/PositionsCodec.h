// The Elias-delta codes of the keywords' position lists (count, first + 1, gaps): a writer a code
// at a time and a reader 64 bits at a time.
// Not thread-safe: a writer or reader belongs to its caller.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Zem/BitsReaderWriter.h"

namespace IndexEngine {

// The positions value of an entry without positions.
constexpr std::uint32_t kNoPositions = 1;

// Elias-delta codes written most significant bit first, as the core library's bit coder lays
// them out: each code goes in as one number of its bits (at most 42), whole bytes at a time.
class TDeltaCodeWriter {
public:
    explicit TDeltaCodeWriter(std::vector<std::uint8_t>& out) : m_out(out) { m_out.clear(); }
    void Code(std::uint32_t value) {
        if (value == 0) {
            throw Zem::EEliasDeltaCodesError();  // 0 has no code
        }
        // m zeros, the length l in m + 1 bits, then the l - 1 bits of the value below its top.
        const std::int32_t l = std::bit_width(value);
        const std::int32_t m = std::bit_width(static_cast<std::uint32_t>(l)) - 1;
        const std::uint64_t low = value & ((std::uint64_t{1} << (l - 1)) - 1);
        Put((static_cast<std::uint64_t>(l) << (l - 1)) | low, 2 * m + l);
    }
    std::int32_t Bits() const { return m_bits; }

private:
    // The count low bits of bits (count <= 56), appended; the last byte of the output holds the
    // bits of a byte begun, zeros after them.
    void Put(std::uint64_t bits, std::int32_t count) {
        if (m_held > 0) {
            m_out.pop_back();  // the byte begun is written again below
        }
        m_acc = (m_acc << count) | bits;
        m_held += count;
        while (m_held >= 8) {
            m_held -= 8;
            m_out.push_back(static_cast<std::uint8_t>(m_acc >> m_held));
        }
        if (m_held > 0) {
            m_out.push_back(static_cast<std::uint8_t>(m_acc << (8 - m_held)));
        }
        m_bits += count;
    }
    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_acc = 0;  // its m_held low bits are those of the byte begun
    std::int32_t m_held = 0;
    std::int32_t m_bits = 0;
};

struct TCodesCutShort {};

// Reads 64 bits at a time: a code has at most 5 zeros, 6 length bits and 31 value bits.
class TDeltaCodeReader {
public:
    TDeltaCodeReader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
    std::uint32_t Code() {
        const std::uint64_t bits = Peek();
        const std::size_t available = m_size * 8 - m_bit;
        const std::int32_t zeros = std::countl_zero(bits);
        if (zeros > 5) {
            if (available < 6) {
                throw TCodesCutShort{};
            }
            throw Zem::EEliasDeltaCodesError();
        }
        const auto lengthBits = static_cast<std::size_t>(2 * zeros + 1);
        if (lengthBits > available) {
            throw TCodesCutShort{};
        }
        const auto l = static_cast<std::uint32_t>((bits << zeros) >> (64 - (zeros + 1)));
        if (l > 32) {
            throw Zem::EEliasDeltaCodesError();
        }
        const std::size_t total = lengthBits + l - 1;
        if (total > available) {
            throw TCodesCutShort{};
        }
        std::uint64_t value = 1;
        if (l > 1) {
            value = (std::uint64_t{1} << (l - 1)) |
                    ((bits << lengthBits) >> (64 - static_cast<std::int32_t>(l - 1)));
        }
        m_bit += total;
        return static_cast<std::uint32_t>(value);
    }

private:
    // The next 64 bits from the current one, most significant first, zeros past the end.
    std::uint64_t Peek() const {
        const std::size_t byte = m_bit / 8;
        std::uint64_t word = 0;
        if (byte + 8 <= m_size) {
            std::uint8_t eight[8];
            std::memcpy(eight, m_bytes + byte, 8);
            for (std::uint8_t b : eight) {
                word = (word << 8) | b;
            }
        } else {
            for (std::size_t i = 0; i < 8; ++i) {
                word = (word << 8) | (byte + i < m_size ? m_bytes[byte + i] : 0u);
            }
        }
        const std::uint32_t shift = m_bit % 8;
        if (shift == 0) {
            return word;
        }
        // The byte after the eight fills the low bits the shift frees.
        const std::uint8_t ninth = byte + 8 < m_size ? m_bytes[byte + 8] : 0u;
        return (word << shift) | (ninth >> (8 - shift));
    }
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_bit = 0;
};

}  // namespace IndexEngine
