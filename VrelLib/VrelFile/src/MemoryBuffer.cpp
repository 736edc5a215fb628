// Memory buffers: chunked growable storage and fixed views.
#include "VrelFile/MemoryBuffer.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "VrelFile/FileException.h"
#include "VrelMem/MemoryPool.h"

namespace VrelFile {
namespace {

using Buf = Vrel::BinaryStreamBuf;

// The seek rules of both buffers: the target of a seek of `position` against `size`, or a
// SeekOutOfRangeException. `allowBeyond` lets the target pass `size`.
unsigned SeekTarget(unsigned offset, Buf::Origin origin, Buf::Direction direction,
                    unsigned position, unsigned size, bool allowBeyond) {
    std::uint64_t target = 0;
    const bool backward = direction == Buf::Backward;
    if (origin == Buf::Begin) {
        if (backward) {
            throw SeekOutOfRangeException();
        }
        target = offset;
    } else {
        const unsigned base = origin == Buf::End ? size : position;
        if (backward) {
            if (offset > base) {
                throw SeekOutOfRangeException();
            }
            target = base - offset;
        } else {
            target = static_cast<std::uint64_t>(base) + offset;
            if (target > 0xFFFFFFFFu) {
                throw SeekOutOfRangeException();
            }
        }
    }
    if (target > size && !allowBeyond) {
        throw SeekOutOfRangeException();
    }
    return static_cast<unsigned>(target);
}

void AppendPairs(Vrel::WString& destination, const unsigned char* bytes, unsigned count) {
    for (unsigned i = 0; i + 1 < count; i += 2) {
        destination += static_cast<Vrel::WChar>(bytes[i] | (bytes[i + 1] << 8));
    }
}

}  // namespace

MemoryBuffer::MemoryBuffer(unsigned chunkSize)
    : Buf(kSeekableFlags),
      m_chunkSize(chunkSize == 0 ? 1024 : chunkSize),
      m_size(0),
      m_getPosition(0),
      m_putPosition(0) {}

MemoryBuffer::MemoryBuffer(const void* data, unsigned size, unsigned chunkSize)
    : MemoryBuffer(chunkSize) {
    SetFromBuffer(data, size);
}

MemoryBuffer::~MemoryBuffer() {
    FreeChunks(0);
}

void MemoryBuffer::SetFromBuffer(const void* data, unsigned size) {
    if (data != nullptr) {
        Clear();
        Write(data, size);
    } else {
        ClearMemory();
    }
}

void MemoryBuffer::FreeChunks(std::size_t keep) {
    while (m_chunks.Size() > keep) {
        MemoryPool::Delete(m_chunks.Back());
        m_chunks.PopBack();
    }
}

unsigned MemoryBuffer::vPut(const void* data, unsigned size) {
    if (static_cast<std::uint64_t>(m_putPosition) + size > 0xFFFFFFFFu) {
        size = 0xFFFFFFFFu - m_putPosition;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned done = 0;
    while (done < size) {
        const std::size_t index = m_putPosition / m_chunkSize;
        const unsigned inChunk = m_putPosition % m_chunkSize;
        if (index == m_chunks.Size()) {
            auto* chunk = static_cast<unsigned char*>(MemoryPool::New(m_chunkSize));
            if (chunk == nullptr) {
                throw std::bad_alloc();
            }
            m_chunks.PushBack(chunk);
        }
        const unsigned step = std::min(size - done, m_chunkSize - inChunk);
        if (bytes != nullptr) {
            std::memcpy(m_chunks[index] + inChunk, bytes + done, step);
        } else {
            std::memset(m_chunks[index] + inChunk, 0, step);
        }
        done += step;
        m_putPosition += step;
    }
    if (m_size < m_putPosition) {
        m_size = m_putPosition;
    }
    return done;
}

unsigned MemoryBuffer::vSeekP(unsigned offset, Origin origin, Direction direction) {
    const unsigned target = SeekTarget(offset, origin, direction, m_putPosition, m_size, true);
    if (target > m_size) {
        m_putPosition = m_size;
        Write(nullptr, target - m_size);
    }
    m_putPosition = target;
    return target;
}

template <class Sink>
unsigned MemoryBuffer::Consume(unsigned bytes, Sink sink) {
    const unsigned available = m_size - m_getPosition;
    const unsigned count = std::min(bytes, available);
    unsigned done = 0;
    while (done < count) {
        const std::size_t index = m_getPosition / m_chunkSize;
        const unsigned inChunk = m_getPosition % m_chunkSize;
        const unsigned step = std::min(count - done, m_chunkSize - inChunk);
        sink(m_chunks[index] + inChunk, step);
        done += step;
        m_getPosition += step;
    }
    return done;
}

unsigned MemoryBuffer::vGet(void* data, unsigned size) {
    auto* out = static_cast<unsigned char*>(data);
    return Consume(size, [&](const unsigned char* piece, unsigned step) {
        std::memcpy(out, piece, step);
        out += step;
    });
}

unsigned MemoryBuffer::vSeekG(unsigned offset, Origin origin, Direction direction) {
    m_getPosition = SeekTarget(offset, origin, direction, m_getPosition, m_size, false);
    return m_getPosition;
}

void MemoryBuffer::vClear() {
    m_size = 0;
    m_getPosition = 0;
    m_putPosition = 0;
}

void MemoryBuffer::vClearMemory() {
    FreeChunks(0);
    vClear();
}

void MemoryBuffer::vClearEnd() {
    const std::size_t keep =
        (static_cast<std::size_t>(m_putPosition) + m_chunkSize - 1) / m_chunkSize;
    FreeChunks(keep);
    m_size = m_putPosition;
    if (m_getPosition > m_size) {
        m_getPosition = m_size;
    }
}

unsigned MemoryBuffer::vCopy(Vrel::WString& destination, unsigned bytes) {
    const unsigned count = std::min(bytes, m_size - m_getPosition);
    unsigned char pending = 0;
    bool hasPending = false;
    Consume(count, [&](const unsigned char* piece, unsigned step) {
        unsigned i = 0;
        if (hasPending && step > 0) {
            destination += static_cast<Vrel::WChar>(pending | (piece[0] << 8));
            hasPending = false;
            i = 1;
        }
        AppendPairs(destination, piece + i, step - i);
        if ((step - i) % 2 != 0) {
            pending = piece[step - 1];
            hasPending = true;
        }
    });
    return count;
}

unsigned MemoryBuffer::vCopy(std::string& destination, unsigned bytes) {
    return Consume(bytes, [&](const unsigned char* piece, unsigned step) {
        destination.append(reinterpret_cast<const char*>(piece), step);
    });
}

unsigned MemoryBuffer::vCopy(Vrel::BaseBinaryStreamBuf& destination, unsigned bytes) {
    auto& target = static_cast<Buf&>(destination);
    return Consume(bytes,
                   [&](const unsigned char* piece, unsigned step) { target.Write(piece, step); });
}

StaticMemoryBuffer::StaticMemoryBuffer(void* data, unsigned size)
    : Buf(kSeekableFlags),
      m_size(size),
      m_getPosition(0),
      m_putPosition(0),
      m_data(static_cast<unsigned char*>(data)),
      m_isConst(false) {}

StaticMemoryBuffer::StaticMemoryBuffer(const void* data, unsigned size)
    : Buf(kSeekableFlags),
      m_size(size),
      m_getPosition(0),
      m_putPosition(0),
      m_data(static_cast<unsigned char*>(const_cast<void*>(data))),
      m_isConst(true) {}

unsigned StaticMemoryBuffer::vPut(const void* data, unsigned size) {
    if (m_isConst) {
        throw std::runtime_error("StaticMemoryBuffer::Put: Buffer is const!");
    }
    const unsigned count = std::min(size, m_size - m_putPosition);
    if (data != nullptr) {
        std::memcpy(m_data + m_putPosition, data, count);
    } else {
        std::memset(m_data + m_putPosition, 0, count);
    }
    m_putPosition += count;
    return count;
}

unsigned StaticMemoryBuffer::vTellP() const {
    if (m_isConst) {
        throw std::runtime_error("StaticMemoryBuffer::TellP: Buffer is const!");
    }
    return m_putPosition;
}

unsigned StaticMemoryBuffer::vSeekP(unsigned offset, Origin origin, Direction direction) {
    if (m_isConst) {
        throw std::runtime_error("StaticMemoryBuffer::SeekP: Buffer is const!");
    }
    m_putPosition = SeekTarget(offset, origin, direction, m_putPosition, m_size, false);
    return m_putPosition;
}

unsigned StaticMemoryBuffer::vGet(void* data, unsigned size) {
    const unsigned count = std::min(size, m_size - m_getPosition);
    std::memcpy(data, m_data + m_getPosition, count);
    m_getPosition += count;
    return count;
}

unsigned StaticMemoryBuffer::vSeekG(unsigned offset, Origin origin, Direction direction) {
    m_getPosition = SeekTarget(offset, origin, direction, m_getPosition, m_size, false);
    return m_getPosition;
}

void StaticMemoryBuffer::vClear() {
    throw std::runtime_error("StaticMemoryBuffer::Clear: Not implemented!");
}

void StaticMemoryBuffer::vClearMemory() {
    throw std::runtime_error("StaticMemoryBuffer::ClearMemory: Not implemented!");
}

void StaticMemoryBuffer::vClearEnd() {
    throw std::runtime_error("StaticMemoryBuffer::ClearEnd: Not implemented!");
}

unsigned StaticMemoryBuffer::vCopy(Vrel::WString& destination, unsigned bytes) {
    const unsigned count = std::min(bytes, m_size - m_getPosition);
    AppendPairs(destination, m_data + m_getPosition, count);
    m_getPosition += count;
    return count;
}

unsigned StaticMemoryBuffer::vCopy(std::string& destination, unsigned bytes) {
    const unsigned count = std::min(bytes, m_size - m_getPosition);
    destination.append(reinterpret_cast<const char*>(m_data + m_getPosition), count);
    m_getPosition += count;
    return count;
}

unsigned StaticMemoryBuffer::vCopy(Vrel::BaseBinaryStreamBuf& destination, unsigned bytes) {
    const unsigned count = std::min(bytes, m_size - m_getPosition);
    static_cast<Buf&>(destination).Write(m_data + m_getPosition, count);
    m_getPosition += count;
    return count;
}

}  // namespace VrelFile
