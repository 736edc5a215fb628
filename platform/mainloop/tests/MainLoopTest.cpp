/*
 * Drives the main loop from worker threads that post calls, block in RunSync or wake it, while the
 * test's own thread owns the loop and pumps it through ProcessPending, WaitPumping or Run. The
 * timer tests hand the loop a TFakeClock, so time moves only through Advance and due times can be
 * checked to the millisecond. The last test turns to the clock itself and shows a timed wait on a
 * condition variable ending by fake time.
 */
#include "platform/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(MainLoopTest, PostedCallsRunInOrderOnTheLoopThread) {
    TMainLoop loop;
    std::vector<int> order;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            loop.Post([&order, i] { order.push_back(i); });
        }
    });
    // Joined before pumping, so that all three calls are queued and one ProcessPending must count
    // exactly 3.
    poster.join();
    EXPECT_EQ(loop.ProcessPending(), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(MainLoopTest, RunSyncWaitsForTheLoopAndPassesExceptionsBack) {
    TMainLoop loop;
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_TRUE(loop.RunSync([&] { ranOn = std::this_thread::get_id(); }));
        EXPECT_THROW(loop.RunSync([] { throw std::runtime_error("boom"); }), std::runtime_error);
        returned = true;
        // Woken after the flag is set: a loop asleep in WaitPumping then tests its condition again
        // and finds it true.
        loop.Wake();
    });
    // This pumping is what runs both RunSync calls; without it the worker would stay blocked and
    // the join below would never return.
    loop.WaitPumping([&] { return returned.load(); });
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainLoopTest, RunSyncOnTheLoopThreadRunsAtOnce) {
    TMainLoop loop;
    int runs = 0;
    // Queueing and waiting here would deadlock, because the waiting thread is the one that pumps.
    EXPECT_TRUE(loop.RunSync([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

// A worker blocked in RunSync while the loop is torn down must be released, not left waiting.
TEST(MainLoopTest, AbandonReleasesWaitingCallersWithoutRunningThem) {
    auto loop = std::make_unique<TMainLoop>();
    std::atomic<int> runs{0};
    // -1 stands for "RunSync has not returned yet"; its answer is then stored as 1 or 0.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = loop->RunSync([&] { ++runs; }) ? 1 : 0; });
    // The call is queued (or about to be); abandoning drops it either way.
    while (true) {
        loop->Abandon();
        if (result.load() != -1) {
            break;
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(runs.load(), 0);
    // An abandoned loop stays closed and refuses later calls.
    EXPECT_FALSE(loop->Post([] {}));
}

TEST(MainLoopTest, TimersTickOnTheFakeClock) {
    TFakeClock clock;
    TMainLoop loop(clock);
    std::vector<std::string> ticks;
    auto repeating = loop.StartTimer(100, [&] { ticks.push_back("r"); });
    loop.StartTimer(
        250, [&] { ticks.push_back("once"); }, false);
    EXPECT_EQ(loop.NextDueMs(), 100u);
    EXPECT_EQ(loop.ProcessPending(), 0);
    clock.Advance(99);
    EXPECT_EQ(loop.ProcessPending(), 0);
    clock.Advance(1);
    EXPECT_EQ(loop.ProcessPending(), 1);
    // The repeating timer ticked at 100 and was due again at 200, so its second "r" is expected
    // ahead of "once", due at 250.
    clock.Advance(150);  // 250: both due
    loop.ProcessPending();
    EXPECT_EQ(ticks, (std::vector<std::string>{"r", "r", "once"}));
    clock.Advance(1000);
    loop.ProcessPending();
    EXPECT_EQ(ticks.size(), 4u) << "a late repeating timer ticks once, not once per interval";
    // The new interval counts from the restart: 1250 + 40 makes the next tick due at 1290.
    loop.RestartTimer(repeating, 40);
    EXPECT_EQ(loop.TimerInterval(repeating), 40u);
    clock.Advance(40);
    loop.ProcessPending();
    EXPECT_EQ(ticks.size(), 5u);
    loop.StopTimer(repeating);
    EXPECT_FALSE(loop.TimerActive(repeating));
    // With one timer stopped and the other spent nothing is due, which NextDueMs tells by the
    // largest 32-bit value.
    EXPECT_EQ(loop.NextDueMs(), 0xFFFFFFFFu);
}

TEST(MainLoopTest, RunEndsOnQuitFromATimer) {
    TFakeClock clock;
    TMainLoop loop(clock);
    int ticks = 0;
    loop.StartTimer(10, [&] {
        if (++ticks == 3) {
            loop.Quit();
        }
    });
    std::atomic<bool> stop{false};
    // Run occupies the test's thread, so the time has to be moved from another one.
    std::thread advancer([&] {
        while (!stop) {
            clock.Advance(10);
            loop.Wake();
            std::this_thread::yield();
        }
    });
    loop.Run();
    stop = true;
    advancer.join();
    EXPECT_EQ(ticks, 3);
}

TEST(FakeClockTest, WaitsEndOnlyWhenFakeTimePasses) {
    TFakeClock clock(45000.0);
    EXPECT_DOUBLE_EQ(clock.NowDateTime(), 45000.0);
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> timedOut{false};
    bool entered = false;
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        timedOut = !clock.WaitFor(lock, cv, 500, [] { return false; });
    });
    // The waiter holds the lock from setting the flag until it waits, so once the flag is
    // seen its deadline is fixed.
    for (;;) {
        std::lock_guard<std::mutex> lock(mutex);
        if (entered) {
            break;
        }
    }
    clock.Advance(499);
    EXPECT_FALSE(timedOut.load());
    clock.Advance(1);
    // The join makes sure that the result of the wait has been stored before it is read.
    waiter.join();
    EXPECT_TRUE(timedOut.load());
    EXPECT_DOUBLE_EQ(clock.NowDateTime(), 45000.0 + 500.0 / kMsPerDay);
}

}  // namespace
}  // namespace platform
