// The memory pool that the libraries send their global allocations to.
// Thread-safe: New and Delete may be called from any thread at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryPool {
public:
    // A block of at least `size` bytes, or null when none can be had. On failure the current
    // new-handler, when there is one, is called once before null is returned.
    static void* New(std::size_t size) noexcept;

    // Releases a block that New gave; null is ignored.
    static void Delete(void* block) noexcept;

    // Blocks handed out by New and not yet given back, over the whole process.
    static std::int64_t LiveBlocks() noexcept;
};
