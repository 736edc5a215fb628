/*
 * Turns stream offsets into bytes, little-endian integers and position tables, with requests cut
 * to what the stream holds. The integer readers and Bytes go through Read, the one place that
 * moves the shared buffer's position. DOCArray loads its whole block with Bytes, splits it, then
 * trims it so that Find can search it.
 */
#include "word/DOCStream.h"

#include <algorithm>

namespace DudovOduvuzaruvNS {

unsigned DOCStream::Read(unsigned offset, void* out, unsigned count) const {
    if (offset >= m_size || count == 0) {
        return 0;
    }
    // offset is below m_size here, so the subtraction cannot wrap: with size 10, offset 8 and
    // count 4, count becomes 2.
    count = std::min(count, m_size - offset);
    m_buffer.SeekG(offset, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    return m_buffer.Get(out, count);
}

std::vector<std::uint8_t> DOCStream::Bytes(unsigned offset, unsigned count) const {
    if (offset >= m_size) {
        return {};
    }
    std::vector<std::uint8_t> bytes(std::min(count, m_size - offset));
    bytes.resize(Read(offset, bytes.data(), static_cast<unsigned>(bytes.size())));
    return bytes;
}

bool DOCStream::U8(unsigned offset, std::uint8_t& value) const {
    return Read(offset, &value, 1) == 1;
}

bool DOCStream::U16(unsigned offset, std::uint16_t& value) const {
    std::uint8_t bytes[2];
    if (Read(offset, bytes, 2) != 2) {
        return false;
    }
    value = GetU16(bytes);
    return true;
}

bool DOCStream::U32(unsigned offset, std::uint32_t& value) const {
    std::uint8_t bytes[4];
    if (Read(offset, bytes, 4) != 4) {
        return false;
    }
    value = GetU32(bytes);
    return true;
}

DOCArray DOCArray::Read(const DOCStream& stream, unsigned offset, unsigned count,
                        unsigned entrySize) {
    DOCArray table;
    if (count == 0) {
        return table;
    }
    // Never more entries than the stream can hold.
    const std::uint64_t need =
        (static_cast<std::uint64_t>(count) + 1) * 4 + static_cast<std::uint64_t>(count) * entrySize;
    // Two entries of 8 bytes need 3 * 4 + 2 * 8 = 28 bytes; a table that does not fit whole comes
    // back empty.
    if (offset >= stream.Size() || need > stream.Size() - offset) {
        return table;
    }
    const std::vector<std::uint8_t> bytes = stream.Bytes(offset, static_cast<unsigned>(need));
    if (bytes.size() != need) {
        return table;
    }
    table.positions.resize(count + 1);
    for (unsigned i = 0; i <= count; ++i) {
        table.positions[i] = GetU32(&bytes[4 * i]);
    }
    table.entries.resize(count);
    const std::uint8_t* base = bytes.data() + 4 * (count + 1);
    for (unsigned i = 0; i < count; ++i) {
        table.entries[i].assign(base + i * entrySize, base + (i + 1) * entrySize);
    }
    table.Validate();
    return table;
}

void DOCArray::Validate() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Cutting at i keeps i entries and i + 1 positions, so the positions left rise strictly,
        // as the binary search in Find needs.
        if (positions[i] >= positions[i + 1]) {
            entries.resize(i);
            positions.resize(i + 1);
            return;
        }
    }
}

long DOCArray::Find(std::uint32_t x) const {
    if (entries.empty() || x < positions.front() || x >= positions[entries.size()]) {
        return -1;
    }
    // With positions 0, 5, 9 and x = 5, upper_bound stops at 9, index 2, which gives entry 1; x =
    // 9 was already refused above.
    auto it = std::upper_bound(positions.begin(), positions.begin() + entries.size() + 1, x);
    return static_cast<long>(it - positions.begin()) - 1;
}

}  // namespace DudovOduvuzaruvNS
