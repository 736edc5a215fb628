// The user-interface thread's main loop: calls posted from any thread, timers on a clock, and
// a blocking "run this on the loop's thread" for background threads. Usable without a window
// toolkit; a toolkit binding drives it through ProcessPending and NextDueMs.
// Threading: Post, RunSync, Quit and Abandon from any thread; timers, Run, ProcessPending and
// WaitPumping on the loop's thread only (the thread that made the loop, or BindToCurrentThread).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace platform {

class TMainLoop {
public:
    using TimerId = std::uint64_t;

    explicit TMainLoop(IClock& clock = SystemClock());
    ~TMainLoop();
    TMainLoop(const TMainLoop&) = delete;
    TMainLoop& operator=(const TMainLoop&) = delete;

    IClock& Clock() const { return m_clock; }
    void BindToCurrentThread();
    bool IsLoopThread() const;

    // Queues fn for the loop's thread; calls run in the order posted. False once abandoned.
    bool Post(std::function<void()> fn);
    // Runs fn on the loop's thread and waits for it; on the loop's own thread it runs at once.
    // False, fn not run, when the loop is abandoned before it ran it. An exception of fn is
    // passed back to the caller.
    bool RunSync(const std::function<void()>& fn);
    // From now on nothing posted runs: pending and later RunSync calls answer false at once.
    void Abandon();

    // A timer ticks every intervalMs of the clock (once when not repeating) until stopped.
    TimerId StartTimer(std::uint32_t intervalMs, std::function<void()> tick, bool repeat = true);
    // Restarts the interval from now with a new length.
    void RestartTimer(TimerId id, std::uint32_t intervalMs);
    void StopTimer(TimerId id);
    bool TimerActive(TimerId id) const;
    std::uint32_t TimerInterval(TimerId id) const;

    // Runs the posted calls and the due timers; the number of calls and ticks run.
    int ProcessPending();
    // Milliseconds of the clock until the next timer is due (0 when one is due now), or
    // 0xFFFFFFFF when none runs.
    std::uint32_t NextDueMs() const;
    // Runs calls and timers until Quit.
    void Run();
    void Quit();
    // Runs posted calls (and timers) until done() holds: the loop's thread waits for another
    // thread that may need it meanwhile. done is tested after every wake-up; the other thread
    // wakes the loop by posting or by Wake.
    void WaitPumping(const std::function<bool()>& done);
    void Wake();

private:
    struct TTimer {
        std::uint32_t interval;
        std::uint64_t due;
        bool repeat;
        std::function<void()> tick;
    };

    bool RunOneTimer();
    std::uint64_t WakeCount() const;

    IClock& m_clock;
    std::thread::id m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_posted;  // guarded by m_mutex
    bool m_abandoned = false;                    // guarded by m_mutex
    bool m_quit = false;                         // guarded by m_mutex
    std::uint64_t m_wakeCount = 0;               // guarded by m_mutex
    // Loop thread only.
    std::map<TimerId, TTimer> m_timers;
    TimerId m_nextTimer = 1;
};

}  // namespace platform
