/*
 * Checks that a watch raises its caller's flag once its time budget is used up, and that ending
 * the watch tells whether it did. Two tests supply their own clock and poll by hand, so no real
 * waiting is involved; one relies on the watchdog's thread.
 */
#include "readers/extractors/ConversionWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Readers::TConversionWatchdog;

TEST(ConversionWatchdogTest, FlagsRaisedOnceTheirBudgetHasPassed) {
    auto now = std::chrono::steady_clock::time_point();
    TConversionWatchdog watchdog(false, [&now] { return now; });
    bool first = false;
    bool second = false;
    bool third = false;
    const auto a = watchdog.Arm(&first, 5s);
    const auto b = watchdog.Arm(&second, 10s);
    const auto c = watchdog.Arm(&third, 1s);
    EXPECT_FALSE(watchdog.Disarm(c));  // ended in time
    now += 4999ms;
    watchdog.Poll();
    EXPECT_FALSE(first);
    // 4999 ms left the flag alone; at exactly 5000 ms the budget counts as passed.
    now += 1ms;
    watchdog.Poll();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(third);
    EXPECT_TRUE(watchdog.Disarm(a));
    EXPECT_FALSE(watchdog.Disarm(a));  // a watch ends once
    now += 1h;
    EXPECT_FALSE(watchdog.Disarm(b));  // not polled: not raised
    EXPECT_FALSE(second);
}

TEST(ConversionWatchdogTest, ItsThreadRaisesAFlagThatNobodyPolls) {
    TConversionWatchdog watchdog(true);
    bool stop = false;
    const auto id = watchdog.Arm(&stop, 1ms);
    // The flag is a plain bool written by another thread, so it is read atomically.
    while (!std::atomic_ref<bool>(stop).load()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(watchdog.Disarm(id));
}

TEST(ConversionWatchdogTest, BudgetOfZeroWatchesNothing) {
    auto now = std::chrono::steady_clock::time_point();
    // Each reading advances the clock an hour, so 30 s have passed by the next one.
    TConversionWatchdog watchdog(false, [&now] { return now += 1h; });
    TConversionWatchdog::SetSharedForTesting(&watchdog);
    bool stop = false;
    {
        Readers::TConversionBudget none(&stop, 0ms);
        none.Poll();
        EXPECT_FALSE(none.End());
    }
    EXPECT_FALSE(stop);
    {
        Readers::TConversionBudget budget(&stop, 30s);
        budget.Poll();
        EXPECT_TRUE(stop);
        EXPECT_TRUE(budget.End());
        EXPECT_TRUE(budget.End());
    }
    TConversionWatchdog::SetSharedForTesting(nullptr);
}

}  // namespace
