#include "platform/WaitableObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/SystemError.h"

namespace platform {
namespace {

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
    SetEvent(event);
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(event);
}

TEST(EventTest, NamedEventIsSharedAndReportsThatItExisted) {
    HANDLE first = CreateEvent(true, false, "zem-test-event");
    HANDLE second = CreateEvent(false, true, "zem-test-event");
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // still manual reset
    CloseHandle(first);
    CloseHandle(second);
    HANDLE fresh = CreateEvent(true, false, "zem-test-event");
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
    CloseHandle(fresh);
}

TEST(SemaphoreTest, CountsAndRefusesReleasePastMaximum) {
    HANDLE semaphore = CreateSemaphore(0, 2);
    ASSERT_NE(semaphore, nullptr);
    std::int32_t previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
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
    EXPECT_EQ(CreateSemaphore(0, 0), nullptr);
    HANDLE event = CreateEvent(true, true);
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

}  // namespace
}  // namespace platform
