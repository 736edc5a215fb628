// A library whose global allocations go to the memory pool, for the tests.
#include <cstddef>
#include <new>

extern "C" int* PoolTestAllocate(std::size_t count) {
    return new int[count];
}
extern "C" int* PoolTestAllocateNoThrow(std::size_t count) {
    return new (std::nothrow) int[count];
}
extern "C" void PoolTestFree(int* block) {
    delete[] block;
}
