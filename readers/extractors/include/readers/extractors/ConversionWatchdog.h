// The time budget of document conversions: a conversion armed with a budget has its stop flag
// raised once the budget has passed, by a thread of the watchdog's own (so a converter that
// writes nothing for a long time is stopped too) or by any Poll before that. The converter
// then stops at its next check of the flag.
// Threading: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Readers {

class TConversionWatchdog {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // With a thread (the program's), or without one, polled by hand (tests); the clock is the
    // monotonic one unless given.
    explicit TConversionWatchdog(bool withThread, TClock clock = {});
    ~TConversionWatchdog();
    TConversionWatchdog(const TConversionWatchdog&) = delete;
    TConversionWatchdog& operator=(const TConversionWatchdog&) = delete;

    // Watches *stop until Disarm; returns the watch's id.
    std::uint64_t Arm(bool* stop, std::chrono::milliseconds budget);
    // Ends the watch; true when its budget had passed and its flag was raised.
    bool Disarm(std::uint64_t id);
    // Raises the flags of the watches whose budget has passed.
    void Poll();

    // The watchdog of the program's conversions (made on first use, with its thread); a test
    // may put one of its own in its place (null: back to the program's).
    static TConversionWatchdog& Shared();
    static void SetSharedForTesting(TConversionWatchdog* watchdog);

private:
    struct TWatch {
        bool* stop;
        std::chrono::steady_clock::time_point deadline;
        bool fired;
    };

    void Run();
    void PollLocked(std::chrono::steady_clock::time_point now);

    TClock m_clock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, TWatch> m_watches;  // guarded by m_mutex
    std::uint64_t m_nextId = 1;                 // guarded by m_mutex
    bool m_ending = false;                      // guarded by m_mutex
    std::thread m_thread;
};

// The budget of one document's conversion on the watchdog: armed for the object's lifetime;
// a budget of 0 watches nothing.
class TConversionBudget {
public:
    TConversionBudget(bool* stop, std::chrono::milliseconds budget);
    ~TConversionBudget();
    TConversionBudget(const TConversionBudget&) = delete;
    TConversionBudget& operator=(const TConversionBudget&) = delete;

    // Looks at the clock now (the output of a conversion calls it as it writes).
    void Poll();
    // Ends the watch; true when the budget has passed (by now). Later calls give the same
    // answer.
    bool End();

private:
    TConversionWatchdog* m_watchdog = nullptr;
    std::uint64_t m_id = 0;
    bool m_ended = false;
    bool m_expired = false;
};

// The configured budget of one document's conversion (0: none).
std::chrono::milliseconds ConfiguredConversionTimeout();

}  // namespace Readers
