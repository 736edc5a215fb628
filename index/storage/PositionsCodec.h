// The Elias-delta codes of the keywords' position lists (count, first + 1, gaps): a writer bit by
// bit and a reader 64 bits at a time.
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

// Elias-delta codes written and read bit by bit, most significant bit first, as the core
// library's bit coder lays them out.
class TDeltaCodeWriter {
public:
    explicit TDeltaCodeWriter(std::vector<std::uint8_t>& out) : m_out(out) { m_out.clear(); }
    void Code(std::uint32_t value) {
        if (value == 0) {
            throw Zem::EEliasDeltaCodesError();  // 0 has no code
        }
        const std::int32_t l = std::bit_width(value);
        const std::int32_t m = std::bit_width(static_cast<std::uint32_t>(l)) - 1;
        Put(0, m);
        Put(static_cast<std::uint32_t>(l), m + 1);
        Put(value, l - 1);
    }
    std::int32_t Bits() const { return m_bits; }

private:
    void Put(std::uint32_t value, std::int32_t count) {
        for (std::int32_t i = count - 1; i >= 0; --i) {
            if (m_bits % 8 == 0) {
                m_out.push_back(0);
            }
            if (((value >> i) & 1u) != 0) {
                m_out.back() |= static_cast<std::uint8_t>(0x80u >> (m_bits % 8));
            }
            ++m_bits;
        }
    }
    std::vector<std::uint8_t>& m_out;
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
