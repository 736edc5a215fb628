// Class-level allocation for the library's polymorphic classes: objects come from the memory
// pool wherever they are made, so that the destructor compiled in this library frees them with
// the allocator that gave them. Thread-safe, as the pool is.
#pragma once

#include <cstddef>

namespace VrelCompression {

class PoolAllocated {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;
};

}  // namespace VrelCompression
