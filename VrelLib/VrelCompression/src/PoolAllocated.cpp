/*
 * Routes class-level new and delete through MemoryPool, and turns a null block into std::bad_alloc
 * because a throwing operator new may not return null.
 */
#include "VrelCompression/PoolAllocated.h"

#include <new>

#include "VrelMem/MemoryPool.h"

namespace VrelCompression {

void* PoolAllocated::operator new(std::size_t size) {
    void* block = MemoryPool::New(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void PoolAllocated::operator delete(void* block) noexcept {
    MemoryPool::Delete(block);
}

}  // namespace VrelCompression
