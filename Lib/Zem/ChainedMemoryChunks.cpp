/*
 * Hands out and collects bytes in a singly linked chain of large memory blocks. Allocate returns
 * contiguous pieces, while Write treats the chain as one byte stream, and CopyTo joins the
 * contents in order. m_current is the chunk being filled: chunks before it are finished, and
 * chunks after it are empty ones kept by Reset. Pieces cannot be freed one by one; they last until
 * Reset or Clear.
 */
#include "Zem/ChainedMemoryChunks.h"

#include <cstring>

#include "VirtualMemory.h"
#include "Zem/ZemHelpers.h"
#include "vcl/Exception.h"

namespace Zem {

// The header sits at the start of the block it describes and the data follows directly, so the
// chunk pointer is also the address to release.
struct TZemChainedMemoryChunks::Chunk {
    Chunk* next;
    std::uint32_t capacity;
    std::uint32_t used;
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + sizeof(Chunk); }
    std::int64_t BlockSize() const { return static_cast<std::int64_t>(capacity) + sizeof(Chunk); }
};

static_assert(sizeof(void*) + 8 == 16, "the chunk header is 16 bytes");

TZemChainedMemoryChunks::TZemChainedMemoryChunks()
    : m_pageSize(GetPageSize()), m_granularity(GetAllocationGranularity()) {}

TZemChainedMemoryChunks::~TZemChainedMemoryChunks() {
    Clear();
}

std::int32_t TZemChainedMemoryChunks::GetChunkHeaderSize() {
    return static_cast<std::int32_t>(sizeof(Chunk));
}

// Rounding up to the granularity turns the slack into capacity: with 65536, a request for 100
// bytes yields a block of 65536 and a capacity of 65520.
TZemChainedMemoryChunks::Chunk* TZemChainedMemoryChunks::NewChunk(std::int64_t bytes) {
    std::int64_t block = AlignInt64(bytes + GetChunkHeaderSize(), m_granularity, true);
    if (block > 0x7FFFFFFF) {
        throw vcl::EOSError(kErrorNotEnoughMemory);
    }
    std::uint32_t error = 0;
    void* memory = ReserveAddressSpace(nullptr, static_cast<std::size_t>(block), error);
    if (memory == nullptr) {
        throw vcl::EOSError(error);
    }
    if (!CommitPages(memory, static_cast<std::size_t>(block), error)) {
        std::uint32_t ignored = 0;
        // A separate variable keeps the commit error intact for the exception.
        ReleaseAddressSpace(memory, static_cast<std::size_t>(block), ignored);
        throw vcl::EOSError(error);
    }
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->next = nullptr;
    chunk->capacity = static_cast<std::uint32_t>(block - GetChunkHeaderSize());
    chunk->used = 0;
    return chunk;
}

void TZemChainedMemoryChunks::ReleaseChunk(Chunk* chunk) {
    std::uint32_t error = 0;
    ReleaseAddressSpace(chunk, static_cast<std::size_t>(chunk->BlockSize()), error);
}

// size must not be negative. Pieces are packed without padding, so their alignment depends on the
// sizes asked for before.
void* TZemChainedMemoryChunks::Allocate(std::int32_t size) {
    if (m_current == nullptr ||
        m_current->capacity - m_current->used < static_cast<std::uint32_t>(size)) {
        Chunk* chunk = NewChunk(size);
        if (m_current == nullptr) {
            m_first = chunk;
        } else {
            // Inserted right behind the current chunk, so that spare chunks stay linked; the room
            // left in the old chunk stays unused.
            chunk->next = m_current->next;
            m_current->next = chunk;
        }
        m_current = chunk;
    }
    void* block = m_current->Data() + m_current->used;
    m_current->used += static_cast<std::uint32_t>(size);
    m_total += size;
    return block;
}

void TZemChainedMemoryChunks::Write(const void* buffer, std::int32_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        if (m_current == nullptr) {
            m_first = m_current = NewChunk(count);
        } else if (m_current->used == m_current->capacity) {
            if (m_current->next == nullptr) {
                m_current->next = NewChunk(count);
            }
            m_current = m_current->next;
        }
        // With 10 bytes free, a write of 30 puts 10 here and the other 20 into the next chunk.
        std::uint32_t room = m_current->capacity - m_current->used;
        std::uint32_t n =
            room < static_cast<std::uint32_t>(count) ? room : static_cast<std::uint32_t>(count);
        std::memcpy(m_current->Data() + m_current->used, bytes, n);
        m_current->used += n;
        m_total += n;
        bytes += n;
        count -= static_cast<std::int32_t>(n);
    }
}

// Measures the chunk being filled, which after Reset need not be the last of the chain.
std::int32_t TZemChainedMemoryChunks::GetFreeInLastChunk() const {
    return m_current == nullptr ? 0
                                : static_cast<std::int32_t>(m_current->capacity - m_current->used);
}

// buffer must have room for m_total bytes.
void TZemChainedMemoryChunks::CopyTo(void* buffer) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t left = m_total;
    for (Chunk* chunk = m_first; chunk != nullptr && left > 0; chunk = chunk->next) {
        std::int64_t n = chunk->used < left ? chunk->used : left;
        std::memcpy(out, chunk->Data(), static_cast<std::size_t>(n));
        out += n;
        left -= n;
    }
}

// Keeps leading chunks while their capacities sum to less than keepBytes and releases the rest:
// with two of 65520 and keepBytes 131040, only the first stays. Pieces handed out earlier must no
// longer be used.
void TZemChainedMemoryChunks::Reset(std::int64_t keepBytes) {
    std::int64_t sum = 0;
    Chunk* previous = nullptr;
    for (Chunk* chunk = m_first; chunk != nullptr;) {
        sum += chunk->capacity;
        if (sum >= keepBytes) {
            // This chunk and all after it go.
            if (previous == nullptr) {
                m_first = nullptr;
            } else {
                previous->next = nullptr;
            }
            while (chunk != nullptr) {
                Chunk* next = chunk->next;
                ReleaseChunk(chunk);
                chunk = next;
            }
            break;
        }
        // Clearing the used bytes is enough, since nothing was stored beyond them.
        std::memset(chunk->Data(), 0, chunk->used);
        chunk->used = 0;
        previous = chunk;
        chunk = chunk->next;
    }
    m_current = m_first;
    m_total = 0;
}

void TZemChainedMemoryChunks::Clear() {
    while (m_first != nullptr) {
        Chunk* next = m_first->next;
        ReleaseChunk(m_first);
        m_first = next;
    }
    m_current = nullptr;
    m_total = 0;
}

std::int32_t TZemChainedMemoryChunks::ChunkCount() const {
    std::int32_t count = 0;
    for (Chunk* chunk = m_first; chunk != nullptr; chunk = chunk->next) {
        ++count;
    }
    return count;
}

// Gives 0 for an index past the end of the chain.
std::int64_t TZemChainedMemoryChunks::ChunkBlockSize(std::int32_t index) const {
    Chunk* chunk = m_first;
    for (std::int32_t i = 0; i < index && chunk != nullptr; ++i) {
        chunk = chunk->next;
    }
    return chunk == nullptr ? 0 : chunk->BlockSize();
}

}  // namespace Zem
