// Global allocation operators of a library that allocates through the memory pool.
// The library links them with --exclude-libs, so that they bind inside it and nowhere else.
// A throwing operator new never returns null: when the pool has nothing (it has already
// called the new-handler once) it throws std::bad_alloc; the nothrow forms return null.
#include <new>

#include "VrelMem/MemoryPool.h"

namespace {
void* AllocateOrThrow(std::size_t size) {
    void* block = MemoryPool::New(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return MemoryPool::New(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return MemoryPool::New(size);
}
void operator delete(void* block) noexcept {
    MemoryPool::Delete(block);
}
void operator delete[](void* block) noexcept {
    MemoryPool::Delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    MemoryPool::Delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    MemoryPool::Delete(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    MemoryPool::Delete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    MemoryPool::Delete(block);
}
