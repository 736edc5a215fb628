/*
 * Runs queued calls and due timers on one thread. Other threads add calls under m_mutex and raise
 * m_wakeCount; Run and WaitPumping note that count, process what is pending, then sleep until the
 * count differs or a timer is due. Posted functions, ticks and WaitPumping's done run with the
 * mutex released, so they may post calls themselves. The timers have no lock and belong to the
 * loop's thread.
 */
#include "platform/MainLoop.h"

#include <exception>
#include <memory>

namespace platform {
namespace {
constexpr std::uint32_t kNoTimeout = 0xFFFFFFFFu;
}

TMainLoop::TMainLoop(IClock& clock) : m_clock(clock), m_thread(std::this_thread::get_id()) {}

TMainLoop::~TMainLoop() {
    Abandon();
}

// m_thread is not guarded, so bind before other threads use the loop.
void TMainLoop::BindToCurrentThread() {
    m_thread = std::this_thread::get_id();
}

bool TMainLoop::IsLoopThread() const {
    return std::this_thread::get_id() == m_thread;
}

bool TMainLoop::Post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_abandoned) {
            return false;
        }
        m_posted.push_back(std::move(fn));
        ++m_wakeCount;
    }
    m_wake.notify_all();
    return true;
}

bool TMainLoop::RunSync(const std::function<void()>& fn) {
    // Queueing here would make the loop's thread wait for a call that only it can run.
    if (IsLoopThread()) {
        fn();
        return true;
    }
    struct TCall {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
        std::exception_ptr error;
    };
    // Shared, so that the mutex and the condition variable outlive a caller that wakes and returns
    // while the finisher is still unlocking.
    auto call = std::make_shared<TCall>();
    // The posted call holds the state; when the loop is abandoned, the queued calls are
    // destroyed without running, which marks them finished.
    struct TFinisher {
        explicit TFinisher(std::shared_ptr<TCall> c) : call(std::move(c)) {}
        TFinisher(const TFinisher&) = delete;
        TFinisher& operator=(const TFinisher&) = delete;
        std::shared_ptr<TCall> call;
        ~TFinisher() {
            if (call) {
                std::lock_guard<std::mutex> lock(call->mutex);
                call->finished = true;
                call->done.notify_all();
            }
        }
    };
    auto finisher = std::make_shared<TFinisher>(call);
    // fn can be captured by reference because the caller stays here until the closure is
    // destroyed. The finisher goes in by shared_ptr, since std::function needs a copyable closure.
    const bool posted = Post([finisher, &fn]() {
        try {
            fn();
        } catch (...) {
            finisher->call->error = std::current_exception();
        }
        finisher->call->ran = true;
    });
    // Leaves the queued closure as the finisher's only owner. If this reference were kept, the
    // destructor would not run and the wait below would never end.
    finisher.reset();
    if (!posted) {
        return false;
    }
    std::unique_lock<std::mutex> lock(call->mutex);
    call->done.wait(lock, [&] { return call->finished; });
    if (call->error) {
        std::rethrow_exception(call->error);
    }
    // Still false when the closure was destroyed without being run.
    return call->ran;
}

void TMainLoop::Abandon() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = true;
        // Destroying a closure can run code that takes m_mutex again, so the queue is only swapped
        // out under the lock.
        dropped.swap(m_posted);
        ++m_wakeCount;
    }
    m_wake.notify_all();
    // The dropped calls are destroyed here, outside the lock, releasing their waiters.
}

TMainLoop::TimerId TMainLoop::StartTimer(std::uint32_t intervalMs, std::function<void()> tick,
                                         bool repeat) {
    // Ids count up from 1 and are not reused, so a stale id cannot reach a newer timer.
    const TimerId id = m_nextTimer++;
    m_timers[id] = TTimer{intervalMs, m_clock.NowMs() + intervalMs, repeat, std::move(tick)};
    return id;
}

void TMainLoop::RestartTimer(TimerId id, std::uint32_t intervalMs) {
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second.interval = intervalMs;
        it->second.due = m_clock.NowMs() + intervalMs;
    }
}

void TMainLoop::StopTimer(TimerId id) {
    m_timers.erase(id);
}

bool TMainLoop::TimerActive(TimerId id) const {
    return m_timers.count(id) != 0;
}

std::uint32_t TMainLoop::TimerInterval(TimerId id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.interval;
}

bool TMainLoop::RunOneTimer() {
    const std::uint64_t now = m_clock.NowMs();
    auto due = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        // The strict comparison gives timers with equal due times to the lower id, as the map is
        // walked in id order.
        if (it->second.due <= now && (due == m_timers.end() || it->second.due < due->second.due)) {
            due = it;
        }
    }
    if (due == m_timers.end()) {
        return false;
    }
    // A copy, because the tick may stop its own timer and so destroy the stored function while it
    // runs. Rescheduling comes before the tick, so that a restart or stop made inside it has the
    // last word. With an interval of 100, due at 1100 and run at 1350, the next tick is due at
    // 1450.
    std::function<void()> tick = due->second.tick;
    if (due->second.repeat) {
        // One tick per call, even when several intervals passed.
        due->second.due = now + due->second.interval;
    } else {
        m_timers.erase(due);
    }
    tick();
    return true;
}

int TMainLoop::ProcessPending() {
    int count = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_posted.empty()) {
                break;
            }
            fn = std::move(m_posted.front());
            m_posted.pop_front();
        }
        fn();
        ++count;
    }
    // Timers that are due now, each once; a tick that restarts its own timer waits its turn.
    std::size_t budget = m_timers.size();
    // The budget ends the pass even for a repeating timer of interval 0, which is due again at
    // once.
    while (budget-- > 0 && RunOneTimer()) {
        ++count;
    }
    return count;
}

std::uint32_t TMainLoop::NextDueMs() const {
    if (m_timers.empty()) {
        return kNoTimeout;
    }
    const std::uint64_t now = m_clock.NowMs();
    std::uint64_t next = UINT64_MAX;
    for (const auto& [id, timer] : m_timers) {
        next = std::min(next, timer.due);
    }
    if (next <= now) {
        return 0;
    }
    const std::uint64_t distance = next - now;
    // A very distant timer is cut to one below kNoTimeout, so that it is not taken for "no timer".
    return distance >= kNoTimeout ? kNoTimeout - 1 : static_cast<std::uint32_t>(distance);
}

std::uint64_t TMainLoop::WakeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wakeCount;
}

void TMainLoop::Run() {
    for (;;) {
        // Read before the pending work, so that a call posted after the queue was emptied changes
        // the count and prevents the sleep.
        const std::uint64_t seen = WakeCount();
        ProcessPending();
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_quit || m_abandoned) {
            // Cleared so that Run can be called again. A Quit made before Run ends it after one
            // pass.
            m_quit = false;
            return;
        }
        // The condition runs with m_mutex held, so it reads m_wakeCount directly; WakeCount would
        // lock the mutex a second time.
        m_clock.WaitFor(lock, m_wake, NextDueMs(),
                        [&] { return m_wakeCount != seen || NextDueMs() == 0; });
    }
}

void TMainLoop::Quit() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        ++m_wakeCount;
    }
    m_wake.notify_all();
}

void TMainLoop::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A bare notification would not end the sleep, because the waiting condition looks at the
        // count.
        ++m_wakeCount;
    }
    m_wake.notify_all();
}

void TMainLoop::WaitPumping(const std::function<bool()>& done) {
    for (;;) {
        // Taken before done() is tested, so that a wake-up in between is not missed.
        const std::uint64_t seen = WakeCount();
        ProcessPending();
        // Only done() ends this wait: Quit and Abandon wake it, but m_quit stays set for Run to
        // see.
        if (done()) {
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_clock.WaitFor(lock, m_wake, NextDueMs(),
                        [&] { return m_wakeCount != seen || NextDueMs() == 0; });
    }
}

}  // namespace platform
