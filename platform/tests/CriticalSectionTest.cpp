/*
 * Checks three rules of the section: its owner may enter again, another thread is kept out while
 * it is held, and increments made under it by several threads are not lost.
 */
#include "VrelMem/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, IsRecursive) {
    VrelThread::CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    section.Leave();
}

TEST(CriticalSection, ExcludesOtherThreads) {
    VrelThread::CriticalSection section;
    VrelThread::Lock outer(section);
    bool entered = true;
    std::thread other([&] {
        entered = section.TryEnter();
        if (entered) {
            section.Leave();
        }
    });
    // Joining first makes the write to entered visible here, while outer still holds the section.
    other.join();
    EXPECT_FALSE(entered);
}

TEST(CriticalSection, GuardsACounterAcrossThreads) {
    VrelThread::CriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                VrelThread::Lock lock(section);
                // Enters a second time, so destroying again must not yet release the section.
                VrelThread::Lock again(section);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 40000);
}

}  // namespace
