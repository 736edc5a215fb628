/*
 * Implements events and counting semaphores as objects behind handles, each with its own mutex and
 * condition variable. The create calls go through CreateNamed, which shares a live object of the
 * same name or registers a new one; the other calls turn the handle back into a typed object with
 * Lookup. Waiters sleep in WaitUntil until their condition holds, while Set and Release change the
 * state under the object's mutex and then notify. The table of names has a separate mutex and
 * holds weak pointers, so it keeps no object alive.
 */
#include "platform/WaitableObject.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/SystemError.h"

namespace platform {
namespace {

// Windows' code for a release past a semaphore's maximum.
constexpr std::uint32_t kErrorTooManyPosts = 298;

// A derived type either supplies IsSignalled and Acquire and keeps this Wait, as the semaphore
// does, or replaces Wait whole, as the event does.
class WaitableObject : public KernelObject {
public:
    // Waits for the object; true when it was acquired before the deadline.
    virtual bool Wait(std::uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait returns with the lock held, so nothing can come between finding the object
        // signalled and acquiring it. Were the lock dropped here, two threads could both take a
        // semaphore's last count.
        if (!WaitUntil(lock, timeoutMs, [this] { return IsSignalled(); })) {
            return false;
        }
        Acquire();
        return true;
    }

    std::uint32_t Waiting() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

protected:
    virtual bool IsSignalled() const { return false; }
    virtual void Acquire() {}

    // Waits on the condition with the lock held, counting the thread among the waiters.
    template <class Ready>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs, Ready ready) {
        // Changed only under the lock, which the thread gives up just while it sleeps. Whoever
        // holds the mutex therefore reads a true number of waiters, and Set relies on that.
        ++m_waiting;
        bool got = true;
        // Needs its own branch: taken as milliseconds, 0xFFFFFFFF would end after about 49.7 days.
        if (timeoutMs == INFINITE) {
            m_changed.wait(lock, ready);
        } else {
            // Returns the condition's value at the end, so a thread whose time runs out just as
            // the object is signalled still gets it. A time-out of 0 just polls.
            got = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        }
        --m_waiting;
        return got;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint32_t m_waiting = 0;
};

// As on Windows, a Set releases the threads already waiting even when a Reset follows before
// they run: a manual-reset event every one of them (each Set is a numbered pulse that a waiter
// sees), an auto-reset event one of them (a grant that only a waiter can take).
class EventObject final : public WaitableObject {
public:
    EventObject(bool manualReset, bool signalled)
        : m_manualReset(manualReset), m_signalled(signalled) {}

    bool Wait(std::uint32_t timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Read under the lock before sleeping: a later Set makes the numbers differ, while an
        // earlier one does not count as a pulse for this thread.
        const std::uint64_t start = m_pulses;
        const bool got = WaitUntil(
            lock, timeoutMs, [&] { return m_signalled || m_grants > 0 || m_pulses != start; });
        // A manual-reset event is left as it is. An auto-reset one pays with a grant first, and
        // clears the signalled state only when there is no grant, so one wait uses up one Set.
        if (got && !m_manualReset) {
            if (m_grants > 0) {
                --m_grants;
            } else {
                m_signalled = false;
            }
        }
        if (m_grants > m_waiting) {
            // A granted waiter left on its time-out: the event stays set for the next one.
            m_grants = m_waiting;
            m_signalled = true;
        }
        return got;
    }

    void Set() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag serves threads that come later, the pulse those already waiting, which leave
        // even if the flag is cleared before they run.
        if (m_manualReset) {
            m_signalled = true;
            // Compared only for being different, never for size.
            ++m_pulses;
        } else if (m_waiting > m_grants) {
            // With two waiters and three Sets, the first two Sets each add a grant and the third
            // finds none left to serve, so it sets the flag.
            ++m_grants;
        } else {
            // A flag, not a count: several Sets with nobody waiting release one later wait.
            m_signalled = true;
        }
        // Wakes all of them and lets the condition sort them out; those with nothing to take go
        // back to sleep.
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Grants and pulses stay untouched, as they belong to threads that were released before
        // this Reset.
        m_signalled = false;
    }

private:
    const bool m_manualReset;
    bool m_signalled;
    std::uint64_t m_pulses = 0;
    std::uint32_t m_grants = 0;
};

class SemaphoreObject final : public WaitableObject {
public:
    // Expects 0 <= count <= maximum, which CreateSemaphore checks; Release relies on it.
    SemaphoreObject(std::int32_t count, std::int32_t maximum)
        : m_count(count), m_maximum(maximum) {}

    bool Release(std::int32_t releaseCount, std::int32_t* previousCount) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Compared with the room left, because adding first could overflow. With a count of 1 and
        // a maximum of 2, the room is 1 and a release of 2 is refused.
        if (releaseCount < 1 || releaseCount > m_maximum - m_count) {
            SetLastError(releaseCount < 1 ? kErrorInvalidParameter : kErrorTooManyPosts);
            return false;
        }
        // Written only once the release is sure to succeed, and before the count changes.
        if (previousCount != nullptr) {
            *previousCount = m_count;
        }
        m_count += releaseCount;
        // One unit can serve only one waiter. For more, all are woken and those that find the
        // count at 0 sleep again.
        if (releaseCount == 1) {
            m_changed.notify_one();
        } else {
            m_changed.notify_all();
        }
        return true;
    }

protected:
    bool IsSignalled() const override { return m_count > 0; }
    // Called by Wait under the lock right after IsSignalled held, so the count cannot fall below
    // 0.
    void Acquire() override { --m_count; }

    std::int32_t m_count;
    const std::int32_t m_maximum;
};

// Named objects of the process: a name stays taken while one handle to its object is open.
std::mutex g_namesMutex;
// An entry can outlast its object; it then fails to lock and is overwritten when the name is next
// created.
std::map<std::string, std::weak_ptr<WaitableObject>> g_names;

template <typename T, typename Make>
HANDLE CreateNamed(const std::string& name, Make make) {
    if (name.empty()) {
        return RegisterHandle(make());
    }
    // Held from the search to the registration, so that two threads creating the same name cannot
    // end up with two objects.
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto found = g_names.find(name);
    if (found != g_names.end()) {
        std::shared_ptr<WaitableObject> existing = found->second.lock();
        if (existing) {
            // Events and semaphores share one set of names: asking for a semaphore under a live
            // event's name fails.
            auto typed = std::dynamic_pointer_cast<T>(existing);
            if (!typed) {
                SetLastError(kErrorInvalidHandle);
                return nullptr;
            }
            HANDLE handle = RegisterHandle(typed);
            // Set after registering, so that it is the last word; the caller tells a shared object
            // from a new one by this code alone.
            SetLastError(kErrorAlreadyExists);
            return handle;
        }
    }
    std::shared_ptr<T> object = make();
    g_names[name] = object;
    // Clears an older kErrorAlreadyExists, which would make the new object look shared.
    SetLastError(kErrorSuccess);
    return RegisterHandle(object);
}

// Accepts a handle only if its object is a T; with WaitableObject as T both kinds pass. The
// returned pointer keeps the object alive for the whole call, even if its handle is closed
// meanwhile.
template <typename T>
std::shared_ptr<T> Lookup(HANDLE handle) {
    auto typed = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!typed) {
        SetLastError(kErrorInvalidHandle);
    }
    return typed;
}

}  // namespace

HANDLE CreateEvent(bool manualReset, bool initialState, const std::string& name) {
    return CreateNamed<EventObject>(
        name, [&] { return std::make_shared<EventObject>(manualReset, initialState); });
}

bool SetEvent(HANDLE event) {
    auto object = Lookup<EventObject>(event);
    if (!object) {
        return false;
    }
    object->Set();
    return true;
}

bool ResetEvent(HANDLE event) {
    auto object = Lookup<EventObject>(event);
    if (!object) {
        return false;
    }
    object->Reset();
    return true;
}

HANDLE CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                       const std::string& name) {
    // Checked before the name is looked up, so bad numbers fail even where the name already
    // exists.
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return CreateNamed<SemaphoreObject>(
        name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

bool ReleaseSemaphore(HANDLE semaphore, std::int32_t releaseCount, std::int32_t* previousCount) {
    auto object = Lookup<SemaphoreObject>(semaphore);
    if (!object) {
        return false;
    }
    return object->Release(releaseCount, previousCount);
}

std::uint32_t WaitForSingleObject(HANDLE object, std::uint32_t timeoutMs) {
    auto waitable = Lookup<WaitableObject>(object);
    if (!waitable) {
        return WAIT_FAILED;
    }
    return waitable->Wait(timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

std::uint32_t WaitingThreadCount(HANDLE object) {
    auto waitable = Lookup<WaitableObject>(object);
    return waitable ? waitable->Waiting() : 0;
}

}  // namespace platform
