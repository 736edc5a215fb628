/*
 * Sets a caller's bool stop flag once a time budget has passed; nothing is interrupted by force,
 * so the running work has to read the flag itself. A budget object arms a watch when constructed
 * and disarms it in End, which its destructor also calls. Deadlines are checked by a background
 * thread and by explicit polls, and one mutex guards the watches for both.
 */
#include "readers/extractors/ConversionWatchdog.h"

#include <algorithm>
#include <atomic>

#include "appconfig/AppConfig.h"

namespace Readers {

namespace {

std::mutex g_sharedMutex;
TConversionWatchdog* g_testWatchdog = nullptr;  // guarded by g_sharedMutex

}  // namespace

TConversionWatchdog::TConversionWatchdog(bool withThread, TClock clock)
    : m_clock(clock ? std::move(clock) : TClock([] { return std::chrono::steady_clock::now(); })) {
    if (withThread) {
        m_thread = std::thread([this] { Run(); });
    }
}

TConversionWatchdog::~TConversionWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// The pointer is kept until Disarm, so the flag must live at least that long. The wake-up makes
// Run work out its nearest deadline again, as the new one may come first.
std::uint64_t TConversionWatchdog::Arm(bool* stop, std::chrono::milliseconds budget) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_watches.emplace(id, TWatch{stop, m_clock() + budget, false});
    }
    m_changed.notify_all();
    return id;
}

// Erasing under the mutex that PollLocked runs under means the flag is not written after this
// returns. Run needs no wake-up: at the old deadline it finds nothing due and waits again.
bool TConversionWatchdog::Disarm(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_watches.find(id);
    if (found == m_watches.end()) {
        return false;
    }
    const bool fired = found->second.fired;
    m_watches.erase(found);
    return fired;
}

void TConversionWatchdog::Poll() {
    std::lock_guard lock(m_mutex);
    PollLocked(m_clock());
}

void TConversionWatchdog::PollLocked(std::chrono::steady_clock::time_point now) {
    for (auto& [id, watch] : m_watches) {
        if (!watch.fired && now >= watch.deadline) {
            watch.fired = true;
            std::atomic_ref<bool>(*watch.stop).store(true);
        }
    }
}

void TConversionWatchdog::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        auto next = std::chrono::steady_clock::time_point::max();
        for (const auto& [id, watch] : m_watches) {
            // Fired watches stay in the map until disarmed; their past deadlines would make
            // wait_until return at once, again and again.
            if (!watch.fired) {
                next = std::min(next, watch.deadline);
            }
        }
        if (next == std::chrono::steady_clock::time_point::max()) {
            m_changed.wait(lock);
        } else {
            m_changed.wait_until(lock, next);
        }
        PollLocked(m_clock());
    }
}

TConversionWatchdog& TConversionWatchdog::Shared() {
    {
        std::lock_guard lock(g_sharedMutex);
        if (g_testWatchdog != nullptr) {
            return *g_testWatchdog;
        }
    }
    static TConversionWatchdog watchdog(true);
    return watchdog;
}

void TConversionWatchdog::SetSharedForTesting(TConversionWatchdog* watchdog) {
    std::lock_guard lock(g_sharedMutex);
    g_testWatchdog = watchdog;
}

TConversionBudget::TConversionBudget(bool* stop, std::chrono::milliseconds budget) {
    if (stop != nullptr && budget.count() > 0) {
        m_watchdog = &TConversionWatchdog::Shared();
        m_id = m_watchdog->Arm(stop, budget);
    }
}

TConversionBudget::~TConversionBudget() {
    End();
}

void TConversionBudget::Poll() {
    if (m_watchdog != nullptr && !m_ended) {
        m_watchdog->Poll();
    }
}

// The outcome is stored, so a later call, such as the destructor's, returns it without disarming
// twice.
bool TConversionBudget::End() {
    if (!m_ended) {
        // A conversion that ended past its budget counts as one that ran out of it.
        Poll();
        m_ended = true;
        m_expired = m_watchdog != nullptr && m_watchdog->Disarm(m_id);
    }
    return m_expired;
}

std::chrono::milliseconds ConfiguredConversionTimeout() {
    const std::int32_t seconds = App::RecentUserInteger(App::UserKeys::DocumentConversionTimeout);
    // Widened before multiplying: 3,000,000 seconds become 3,000,000,000 ms, too much for 32 bits.
    // Zero or less gives 0, for which TConversionBudget arms nothing.
    return std::chrono::milliseconds(seconds > 0 ? static_cast<std::int64_t>(seconds) * 1000 : 0);
}

}  // namespace Readers
