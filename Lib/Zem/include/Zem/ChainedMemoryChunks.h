// A growable byte store made of a chain of chunks committed straight from virtual memory:
// TZemAllocableMemoryChunks hands out blocks that live as long as the store, TZemMemoryBuffer
// collects appended bytes to be copied out in one piece.
// Chunk layout (one committed block per chunk; pointers are 8 bytes here):
//   offset 0   size 8         next chunk (null at the end)
//   offset 8   size 4         capacity: usable bytes after the header
//   offset 12  size 4         used bytes
//   offset 16  size capacity  data
// A chunk's block is AlignUp(requested + 16, allocation granularity) bytes.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "vcl/Object.h"

namespace Zem {

class TZemChainedMemoryChunks : public vcl::TObject {
public:
    TZemChainedMemoryChunks();
    ~TZemChainedMemoryChunks() override;

    static std::int32_t GetChunkHeaderSize();
    virtual bool CanGrow() { return true; }

    // A contiguous block of size bytes (zero when its chunk is new).
    void* Allocate(std::int32_t size);
    void Write(const void* buffer, std::int32_t count);
    std::int32_t GetFreeInLastChunk() const;
    std::int64_t Size() const { return m_total; }
    // Copies Size() bytes into buffer.
    void CopyTo(void* buffer) const;
    // Keeps (emptied) the chunks whose capacities add up to less than keepBytes.
    void Reset(std::int64_t keepBytes);
    void Clear();

    // For tests and diagnostics: the chunks from the first.
    std::int32_t ChunkCount() const;
    std::int64_t ChunkBlockSize(std::int32_t index) const;

private:
    struct Chunk;
    Chunk* NewChunk(std::int64_t bytes);
    static void ReleaseChunk(Chunk* chunk);

    Chunk* m_first = nullptr;
    Chunk* m_current = nullptr;
    std::int64_t m_total = 0;
    std::int32_t m_pageSize;
    std::int32_t m_granularity;
};

class TZemAllocableMemoryChunks : public TZemChainedMemoryChunks {};
class TZemMemoryBuffer : public TZemChainedMemoryChunks {};

}  // namespace Zem
