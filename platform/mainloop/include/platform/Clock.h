// Clocks for timers, deadlines and waits: the system's (monotonic milliseconds, local date-time)
// and a fake one that tests move by hand, so that nothing timed depends on the machine's speed.
// Thread-safe: every clock may be read and waited on from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds of a monotonic clock (never goes back).
    virtual std::uint64_t NowMs() = 0;
    // The local date-time: days since 1899-12-30, the fraction the time of day.
    virtual double NowDateTime() = 0;
    // Waits on cv (lock held by the caller) until done() holds or timeoutMs of this clock
    // passed (0xFFFFFFFF: no time-out); the caller notifies cv when done() may have changed.
    // Returns done().
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         std::uint32_t timeoutMs, const std::function<bool()>& done) = 0;
    // As WaitFor, until the clock reaches deadlineMs (kNoDeadline: none). A deadline fixed
    // before the wait is not moved by time that passes before the wait begins.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           std::uint64_t deadlineMs, const std::function<bool()>& done) = 0;
};

constexpr std::uint64_t kNoDeadline = UINT64_MAX;

// The process-wide system clock.
IClock& SystemClock();

// A clock that stands still until Advance. Its waits look at the fake time only: a wait with a
// time-out ends once Advance has passed its deadline (waiters poll the fake time every
// millisecond of real time, so they need no registration).
class TFakeClock : public IClock {
public:
    // Starts at the given date-time (default 2026-01-05 12:00, a Monday) and 1,000,000 ms.
    explicit TFakeClock(double startDateTime = 46027.5);

    std::uint64_t NowMs() override { return m_ms.load(); }
    double NowDateTime() override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint32_t timeoutMs, const std::function<bool()>& done) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::uint64_t deadlineMs, const std::function<bool()>& done) override;

    void Advance(std::uint64_t ms) { m_ms.fetch_add(ms); }

private:
    const double m_startDateTime;
    static constexpr std::uint64_t kStartMs = 1000000;
    std::atomic<std::uint64_t> m_ms{kStartMs};
};

constexpr double kMsPerDay = 86400000.0;

}  // namespace platform
