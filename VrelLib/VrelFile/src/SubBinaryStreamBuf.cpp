// Windows over a parent buffer.
#include "VrelFile/SubBinaryStreamBuf.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "VrelFile/FileException.h"

namespace VrelFile {

SubBinaryStreamBuf::SubBinaryStreamBuf(const unsigned& begin, const unsigned& end,
                                       Vrel::BinaryStreamBuf& parent)
    : BinaryStreamBufT(kSeekableFlags), m_begin(begin), m_end(end), m_parent(&parent) {
    if (m_begin == 0) {
        m_parent->ClearLookAhead();
    }
    m_parent->SeekG(m_begin, Begin, Forward);
}

unsigned SubBinaryStreamBuf::vTellG() const {
    return m_parent->TellG() - m_begin;
}

unsigned SubBinaryStreamBuf::vTellP() const {
    return m_parent->TellP() - m_begin;
}

bool SubBinaryStreamBuf::vEndOfFile() const {
    return static_cast<std::uint64_t>(m_begin) + TellG() >= m_end;
}

unsigned SubBinaryStreamBuf::vGet(void* data, unsigned size) {
    const unsigned position = TellG();
    const unsigned left = vSize() > position ? vSize() - position : 0;
    size = std::min(size, left);
    return size == 0 ? 0 : m_parent->Get(data, size);
}

unsigned SubBinaryStreamBuf::vPut(const void* data, unsigned size) {
    return m_parent->Put(data, size);
}

unsigned SubBinaryStreamBuf::Target(unsigned offset, Origin origin, Direction direction,
                                    unsigned current) const {
    const bool backward = direction == Backward;
    std::uint64_t target = 0;
    if (origin == Begin) {
        if (backward) {
            throw SeekOutOfRangeException();
        }
        target = static_cast<std::uint64_t>(m_begin) + offset;
    } else if (origin == End) {
        if (backward && offset > vSize()) {
            throw SeekOutOfRangeException();
        }
        target = backward ? m_end - offset : static_cast<std::uint64_t>(m_end) + offset;
    } else if (backward) {
        if (offset > current || current - offset < m_begin) {
            throw SeekOutOfRangeException();
        }
        target = current - offset;
    } else {
        if (current > m_end || offset > m_end - current) {
            throw SeekOutOfRangeException();
        }
        target = static_cast<std::uint64_t>(current) + offset;
    }
    if (target > m_end) {
        throw SeekOutOfRangeException();
    }
    return static_cast<unsigned>(target);
}

unsigned SubBinaryStreamBuf::vSeekG(unsigned offset, Origin origin, Direction direction) {
    const unsigned target = Target(offset, origin, direction, m_parent->TellG());
    return m_parent->SeekG(target, Begin, Forward) - m_begin;
}

unsigned SubBinaryStreamBuf::vSeekP(unsigned offset, Origin origin, Direction direction) {
    const unsigned target = Target(offset, origin, direction, m_parent->TellP());
    return m_parent->SeekP(target, Begin, Forward) - m_begin;
}

void SubBinaryStreamBuf::vFlush() {
    m_parent->Flush();
}

void SubBinaryStreamBuf::vClear() {
    throw std::runtime_error("SubBinaryStreamBuf::Clear: Not implemented!");
}

void SubBinaryStreamBuf::vClearMemory() {
    throw std::runtime_error("SubBinaryStreamBuf::ClearMemory: Not implemented!");
}

void SubBinaryStreamBuf::vClearEnd() {
    throw std::runtime_error("SubBinaryStreamBuf::ClearEnd: Not implemented!");
}

}  // namespace VrelFile
