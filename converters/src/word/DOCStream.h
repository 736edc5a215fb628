// Positioned little-endian reads from one stream of a Word document (a disk buffer holding a
// copy of it). Every read is bounded by the stream's size: a read past the end gives fewer
// bytes or false, never a fault. One conversion, one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"

namespace DudovOduvuzaruvNS {

class DOCStream {
public:
    explicit DOCStream(Vrel::BinaryStreamBuf& buffer) : m_buffer(buffer), m_size(buffer.Size()) {}

    unsigned Size() const { return m_size; }
    // Copies up to `count` bytes from `offset`; returns the bytes copied.
    unsigned Read(unsigned offset, void* out, unsigned count) const;
    // The bytes from offset, at most count and at most to the end.
    std::vector<std::uint8_t> Bytes(unsigned offset, unsigned count) const;
    bool U8(unsigned offset, std::uint8_t& value) const;
    bool U16(unsigned offset, std::uint16_t& value) const;
    bool U32(unsigned offset, std::uint32_t& value) const;

private:
    Vrel::BinaryStreamBuf& m_buffer;
    unsigned m_size;
};

inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A Word PLC: n entries and n + 1 positions, cut at the first entry whose start is not below its
// end. Entries are raw records of `entrySize` bytes.
struct DOCArray {
    std::vector<std::uint32_t> positions;
    std::vector<std::vector<std::uint8_t>> entries;

    std::size_t Count() const { return entries.size(); }
    // Reads `count` entries at offset; a table that does not fit is read as far as it goes.
    static DOCArray Read(const DOCStream& stream, unsigned offset, unsigned count,
                         unsigned entrySize);
    void Validate();
    // The entry i with positions[i] <= x < positions[i+1], or -1.
    long Find(std::uint32_t x) const;
};

}  // namespace DudovOduvuzaruvNS
