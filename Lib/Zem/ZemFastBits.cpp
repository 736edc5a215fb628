/*
 * Holds a growable set of bits in 32-bit words, lowest bit first, and saves and loads it through
 * streams. Bits of the last word beyond the size are kept zero: counting, combining and later
 * growth rely on this, so operations that can set or leave such bits end in ClearTail. A saved set
 * is its bit bytes from the start of the stream and the bit count in the last four bytes.
 */
#include "Zem/ZemFastBits.h"

#include <algorithm>
#include <bit>

#include "vcl/Exception.h"

namespace Zem {

bool TZemFastBits::GetBit(std::int32_t index) const {
    if (index < 0 || index >= m_size) {
        return false;
    }
    // Index 37 is bit 5 of word 1.
    return ((m_words[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u) != 0;
}

void TZemFastBits::SetBit(std::int32_t index, bool value) {
    // Setting a bit past the end grows the set, even when the value is false.
    if (index >= m_size) {
        SetSize(index + 1);
    }
    std::uint32_t& word = m_words[static_cast<std::size_t>(index / 32)];
    std::uint32_t mask = 1u << (index % 32);
    word = value ? (word | mask) : (word & ~mask);
}

void TZemFastBits::ClearTail() {
    // With 35 bits, 3 are used in the last word and the mask is 7. A full last word is skipped, as
    // its mask would come out as 0 and erase it.
    if (m_size % 32 != 0) {
        m_words.back() &= (1u << (m_size % 32)) - 1;
    }
}

void TZemFastBits::SetSize(std::int32_t size) {
    if (size == m_size) {
        return;
    }
    if (size <= 0) {
        m_words.clear();
        m_size = 0;
        return;
    }
    bool shrinking = size < m_size;
    // 32 bits need one word and 33 need two; added words are zero.
    m_words.resize(static_cast<std::size_t>((size - 1) / 32 + 1), 0);
    m_size = size;
    if (shrinking) {
        ClearTail();
    }
}

void TZemFastBits::AndWith(const TZemFastBits& other) {
    // Bits missing from the shorter set count as zero, so the part beyond it is dropped.
    SetSize(std::min(m_size, other.m_size));
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        m_words[i] &= other.m_words[i];
    }
}

void TZemFastBits::OrWith(const TZemFastBits& other) {
    if (other.m_size > m_size) {
        SetSize(other.m_size);
    }
    for (std::size_t i = 0; i < other.m_words.size(); ++i) {
        m_words[i] |= other.m_words[i];
    }
}

void TZemFastBits::Invert() {
    if (m_size == 0) {
        return;
    }
    for (std::uint32_t& word : m_words) {
        word = ~word;
    }
    ClearTail();
}

std::int32_t TZemFastBits::CountSetBits() const {
    std::int32_t count = 0;
    for (std::uint32_t word : m_words) {
        count += std::popcount(word);
    }
    return count;
}

void TZemFastBits::Assign(const TZemFastBits* other) {
    if (other == nullptr) {
        SetSize(0);
        return;
    }
    SetSize(other->m_size);
    m_words = other->m_words;
}

std::int32_t TZemFastBits::WriteBitBytes(vcl::TStream& stream, bool skipBits) const {
    if (m_size == 0 || skipBits) {
        return m_size;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ByteCount(m_size)));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Shifting puts the low byte first whatever the machine's byte order: byte 5 is bits 8 to
        // 15 of word 1.
        bytes[i] = static_cast<std::uint8_t>(m_words[i / 4] >> (8 * (i % 4)));
    }
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return m_size;
}

void TZemFastBits::ReadBitBytes(std::int32_t n, vcl::TStream& stream, bool skipBits) {
    // The bytes go straight into the words that they make (the low byte first), read whole
    // before anything changes: a failed read leaves the bits as they were.
    std::vector<std::uint32_t> words;
    if (n > 0 && !skipBits) {
        std::int64_t count = ByteCount(n);
        // Checked before allocating, so a bit count larger than the data cannot claim memory for
        // it.
        if (count > stream.GetSize() - stream.GetPosition()) {
            throw vcl::EReadError(std::string("Stream read error"));
        }
        words.assign(static_cast<std::size_t>((n - 1) / 32 + 1), 0u);
        stream.ReadBuffer(words.data(), static_cast<std::int32_t>(count));
        if constexpr (std::endian::native == std::endian::big) {
            for (std::uint32_t& word : words) {
                word = ((word & 0xFFu) << 24) | ((word & 0xFF00u) << 8) | ((word >> 8) & 0xFF00u) |
                       (word >> 24);
            }
        }
    }
    // With skipBits only the size changes, and bits inside both the old and new size keep their
    // values.
    SetSize(n);
    if (words.empty()) {
        return;
    }
    m_words.swap(words);
    ClearTail();
}

void TZemFastBits::SaveToStream(vcl::TStream& stream, bool skipBits) const {
    if (m_size < 1) {
        return;
    }
    stream.SetPosition(0);
    WriteBitBytes(stream, skipBits);
    stream.Seek(0, vcl::TSeekOrigin::soEnd);
    // The count is stored low byte first: 40 bits give the bytes 40, 0, 0, 0.
    std::uint8_t count[4];
    for (int i = 0; i < 4; ++i) {
        count[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(m_size) >> (8 * i));
    }
    stream.WriteBuffer(count, 4);
}

void TZemFastBits::LoadFromStream(vcl::TStream& stream, bool skipBits) {
    std::int64_t size = stream.GetSize();
    if (size == 0) {
        return;
    }
    if (size < 4) {
        throw vcl::EReadError(std::string("Stream read error"));
    }
    stream.Seek(-4, vcl::TSeekOrigin::soEnd);
    std::uint8_t bytes[4];
    stream.ReadBuffer(bytes, 4);
    auto count = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                           (static_cast<std::uint32_t>(bytes[3]) << 24));
    // Unless the bits are skipped, their bytes must fit in front of the four count bytes.
    if (count < 0 || (!skipBits && ByteCount(count) > size - 4)) {
        throw vcl::EReadError(std::string("Invalid bit set size"));
    }
    stream.SetPosition(0);
    ReadBitBytes(count, stream, skipBits);
}

}  // namespace Zem
