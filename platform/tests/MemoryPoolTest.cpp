/*
 * Exercises the pool directly and through library functions that use operator new and delete.
 * LiveBlocks is compared with a value taken at the start of a test, since other code may hold
 * blocks already. Failure is provoked with a request that cannot be met, under a new-handler that
 * the test chooses.
 */
#include "VrelMem/MemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

extern "C" int* PoolTestAllocate(std::size_t count);
extern "C" int* PoolTestAllocateNoThrow(std::size_t count);
extern "C" void PoolTestFree(int* block);

namespace {

int g_handlerCalls = 0;
void CountingHandler() {
    ++g_handlerCalls;
}

// Far more than any machine has, but small enough not to overflow the size computation.
constexpr std::size_t kImpossibleSize = std::size_t(1) << 60;

// Installs a handler for one test and puts the previous one back even when an assertion leaves
// early. The count restarts at zero, so each scope sees its own calls.
class NewHandlerScope {
public:
    explicit NewHandlerScope(std::new_handler handler) : m_previous(std::set_new_handler(handler)) {
        g_handlerCalls = 0;
    }
    ~NewHandlerScope() { std::set_new_handler(m_previous); }

private:
    std::new_handler m_previous;
};

TEST(MemoryPool, NewGivesAWritableBlockAndDeleteGivesItBack) {
    const std::int64_t before = MemoryPool::LiveBlocks();
    auto* block = static_cast<unsigned char*>(MemoryPool::New(100));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    block[99] = 2;
    EXPECT_EQ(MemoryPool::LiveBlocks(), before + 1);
    MemoryPool::Delete(block);
    EXPECT_EQ(MemoryPool::LiveBlocks(), before);
    MemoryPool::Delete(nullptr);
    EXPECT_EQ(MemoryPool::LiveBlocks(), before);
}

TEST(MemoryPool, ZeroBytesStillGiveADistinctBlock) {
    void* block = MemoryPool::New(0);
    ASSERT_NE(block, nullptr);
    MemoryPool::Delete(block);
}

TEST(MemoryPool, FailureCallsTheNewHandlerOnceAndReturnsNull) {
    NewHandlerScope scope(CountingHandler);
    EXPECT_EQ(MemoryPool::New(kImpossibleSize), nullptr);
    // The handler returns without freeing anything. A standard operator new would call it again
    // and again; the pool calls it once and gives up.
    EXPECT_EQ(g_handlerCalls, 1);
}

TEST(MemoryPool, FailureWithoutNewHandlerReturnsNull) {
    NewHandlerScope scope(nullptr);
    EXPECT_EQ(MemoryPool::New(kImpossibleSize), nullptr);
}

TEST(PoolAllocation, LibraryAllocationsGoThroughThePool) {
    const std::int64_t before = MemoryPool::LiveBlocks();
    int* block = PoolTestAllocate(10);
    block[9] = 7;
    EXPECT_EQ(MemoryPool::LiveBlocks(), before + 1);
    PoolTestFree(block);
    EXPECT_EQ(MemoryPool::LiveBlocks(), before);
}

TEST(PoolAllocation, ThrowingNewThrowsBadAllocInsteadOfReturningNull) {
    NewHandlerScope scope(CountingHandler);
    // The count is in ints: 2^60 / 4 is 2^58 elements, which multiply back to 2^60 bytes without
    // overflow.
    EXPECT_THROW(PoolTestAllocate(kImpossibleSize / sizeof(int)), std::bad_alloc);
    EXPECT_EQ(g_handlerCalls, 1);
}

TEST(PoolAllocation, NoThrowNewReturnsNull) {
    NewHandlerScope scope(nullptr);
    EXPECT_EQ(PoolTestAllocateNoThrow(kImpossibleSize / sizeof(int)), nullptr);
}

}  // namespace
