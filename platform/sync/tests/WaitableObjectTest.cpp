/*
 * Checks events and semaphores through their handles alone, as a caller would use them. A wait
 * with time-out 0 serves as a probe of the present state; the tests of waking use real threads
 * that count themselves in an atomic. Where a Set must find threads already asleep, StartWaiters
 * watches WaitingThreadCount first, so the outcome does not hang on scheduling.
 */
#include "platform/WaitableObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/SystemError.h"

namespace platform {
namespace {

// Half a minute in milliseconds: a thread that is never released times out and goes uncounted, so
// the test fails instead of hanging.
constexpr std::uint32_t kLongWait = 30000;

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEvent(true, false);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

// Created signalled, which is worth one Set: the first wait uses it up and the second finds
// nothing.
TEST(EventTest, AutoResetReleasesOneWaiterPerSet) {
    HANDLE event = CreateEvent(false, true);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(EventTest, SetWakesEveryWaiterOfAManualEvent) {
    HANDLE event = CreateEvent(true, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, kLongWait) == WAIT_OBJECT_0) {
                ++woken;
            }
        });
    }
    // Some threads may not be waiting yet. That does no harm here, as the event stays signalled
    // and late ones pass straight through.
    SetEvent(event);
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(event);
}

// Starts `count` threads waiting on the event and returns once every one of them waits.
std::vector<std::thread> StartWaiters(HANDLE event, int count, std::atomic<int>& woken) {
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i) {
        // The handle is copied because the parameter ends with this function, while the counter is
        // the caller's and must outlive the threads.
        waiters.emplace_back([event, &woken] {
            if (WaitForSingleObject(event, kLongWait) == WAIT_OBJECT_0) {
                ++woken;
            }
        });
    }
    while (WaitingThreadCount(event) < static_cast<std::uint32_t>(count)) {
        std::this_thread::yield();
    }
    // The caller has to join these threads: destroying a std::thread that is still joinable ends
    // the program.
    return waiters;
}

// A Set releases the threads that already wait even when a Reset follows before they run;
// threads that come to wait afterwards find the event reset.
TEST(EventTest, SetThenResetReleasesTheThreadsAlreadyWaiting) {
    // The number released is what the Sets alone must achieve before the Reset, out of all the
    // waiters.
    struct Case {
        bool manualReset;
        int waiters;
        int sets;
        int released;
    };
    // One Set frees all four waiters of a manual-reset event but a single one of an auto-reset
    // event, and three Sets free three. In the last row two Sets serve the two waiters; the third
    // only leaves the event signalled, which the Reset clears.
    const Case cases[] = {{true, 4, 1, 4}, {false, 4, 1, 1}, {false, 4, 3, 3}, {false, 2, 3, 2}};
    for (const Case& c : cases) {
        HANDLE event = CreateEvent(c.manualReset, false);
        std::atomic<int> woken{0};
        std::vector<std::thread> waiters = StartWaiters(event, c.waiters, woken);
        for (int i = 0; i < c.sets; ++i) {
            ASSERT_TRUE(SetEvent(event));
        }
        ASSERT_TRUE(ResetEvent(event));
        // The released threads leave; the others still wait.
        while (woken.load() < c.released ||
               WaitingThreadCount(event) > static_cast<std::uint32_t>(c.waiters - c.released)) {
            std::this_thread::yield();
        }
        // The loop ends at this number or above it, so the equality is what catches a thread too
        // many.
        EXPECT_EQ(woken.load(), c.released) << c.manualReset << " " << c.sets;
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << c.manualReset << " " << c.sets;
        // Lets the rest go, one Set each: three for the row with four waiters and one released,
        // none for the manual-reset row.
        for (int i = c.released; i < c.waiters; ++i) {
            SetEvent(event);
        }
        for (auto& waiter : waiters) {
            waiter.join();
        }
        EXPECT_EQ(woken.load(), c.waiters);
        CloseHandle(event);
    }
}

TEST(EventTest, NamedEventIsSharedAndReportsThatItExisted) {
    HANDLE first = CreateEvent(true, false, "zem-test-event");
    // Asks for auto-reset and signalled, but gets the first event as it is; both arguments are
    // ignored.
    HANDLE second = CreateEvent(false, true, "zem-test-event");
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // still manual reset
    CloseHandle(first);
    // The name is free only after this second close. Had the old event survived, it would still be
    // signalled and the wait below would not time out.
    CloseHandle(second);
    HANDLE fresh = CreateEvent(true, false, "zem-test-event");
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
}

TEST(SemaphoreTest, CountsAndRefusesReleasePastMaximum) {
    HANDLE semaphore = CreateSemaphore(0, 2);
    ASSERT_NE(semaphore, nullptr);
    // No count can be -1, so the 0 expected below must have been written by the call.
    std::int32_t previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    // The count is already at its maximum of 2. The refusal must leave it there, which the waits
    // below show: two succeed and the third times out.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), 298u);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

TEST(SemaphoreTest, BadParametersAndHandlesFail) {
    EXPECT_EQ(CreateSemaphore(2, 1), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    // The initial count is within range here; it is the maximum below 1 that is refused.
    EXPECT_EQ(CreateSemaphore(0, 0), nullptr);
    HANDLE event = CreateEvent(true, true);
    // The handle is good but belongs to an event, so the lookup by type fails.
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    CloseHandle(event);
    // A closed handle no longer leads to an object, and that is reported as a failure, not as a
    // time-out.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

}  // namespace
}  // namespace platform
