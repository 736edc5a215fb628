/*
 * Supplies real time to the program and hand-moved time to tests behind one interface. The system
 * clock sleeps on the condition variable against the steady clock, while the fake one polls its
 * own counter. In both, the caller holds the lock and done is tested under it.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {
namespace {

constexpr std::uint32_t kNoTimeout = 0xFFFFFFFFu;
// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

class TSystemClock : public IClock {
public:
    std::uint64_t NowMs() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }

    double NowDateTime() override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::tm local{};
        const std::time_t seconds = now.tv_sec;
        ::localtime_r(&seconds, &local);
        // tm_gmtoff is the local offset from UTC in seconds, daylight saving included. Local noon
        // on 1970-01-01 gives 43200 / 86400 = 0.5, so the result is 25569.5.
        const double localSeconds =
            static_cast<double>(seconds + local.tm_gmtoff) + static_cast<double>(now.tv_nsec) / 1e9;
        return kUnixEpochDays + localSeconds / 86400.0;
    }

    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 std::uint32_t timeoutMs, const std::function<bool()>& done) override {
        if (timeoutMs == kNoTimeout) {
            cv.wait(lock, done);
            return true;
        }
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }

    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::uint64_t deadlineMs, const std::function<bool()>& done) override {
        if (deadlineMs == kNoDeadline) {
            cv.wait(lock, done);
            return true;
        }
        const std::uint64_t now = NowMs();
        // A deadline already passed gives 0, where the unsigned difference would wrap to a huge
        // wait.
        const std::uint64_t wait = deadlineMs > now ? deadlineMs - now : 0;
        return cv.wait_until(
            lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait), done);
    }
};

}  // namespace

IClock& SystemClock() {
    static TSystemClock clock;
    return clock;
}

TFakeClock::TFakeClock(double startDateTime) : m_startDateTime(startDateTime) {}

double TFakeClock::NowDateTime() {
    // Advancing by 43200000 ms adds half a day.
    return m_startDateTime + static_cast<double>(m_ms.load() - kStartMs) / kMsPerDay;
}

bool TFakeClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         std::uint32_t timeoutMs, const std::function<bool()>& done) {
    return WaitUntil(lock, cv, timeoutMs == kNoTimeout ? kNoDeadline : NowMs() + timeoutMs, done);
}

bool TFakeClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           std::uint64_t deadline, const std::function<bool()>& done) {
    // done is tested before the deadline, so a condition that holds at the deadline still counts
    // as met.
    while (!done()) {
        if (NowMs() >= deadline) {
            return false;
        }
        // Releases the lock for up to a real millisecond, so that another thread can change the
        // state; Advance notifies nobody.
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace platform
