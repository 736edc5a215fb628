// The memory pool over the run-time allocator.
#include "VrelMem/MemoryPool.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts successful New calls less non-null Delete calls.
std::atomic<std::int64_t> g_liveBlocks{0};
}

void* MemoryPool::New(std::size_t size) noexcept {
    // malloc(0) may return null, which would be taken for a failure, so one byte is asked for.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        if (std::new_handler handler = std::get_new_handler()) {
            handler();
        }
        return nullptr;
    }
    // Relaxed order suffices: the counter publishes no other data.
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void MemoryPool::Delete(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

std::int64_t MemoryPool::LiveBlocks() noexcept {
    return g_liveBlocks.load(std::memory_order_relaxed);
}
