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

class WaitableObject : public KernelObject {
public:
    // Waits for the object; true when it was acquired before the deadline.
    bool Wait(std::uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ready = [this] { return IsSignalled(); };
        if (timeoutMs == INFINITE) {
            m_changed.wait(lock, ready);
        } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return false;
        }
        Acquire();
        return true;
    }

protected:
    virtual bool IsSignalled() const = 0;
    virtual void Acquire() = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class EventObject final : public WaitableObject {
public:
    EventObject(bool manualReset, bool signalled)
        : m_manualReset(manualReset), m_signalled(signalled) {}

    void Set() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
        if (m_manualReset) {
            m_changed.notify_all();
        } else {
            m_changed.notify_one();
        }
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = false;
    }

private:
    bool IsSignalled() const override { return m_signalled; }
    void Acquire() override {
        if (!m_manualReset) {
            m_signalled = false;
        }
    }

    const bool m_manualReset;
    bool m_signalled;
};

class SemaphoreObject final : public WaitableObject {
public:
    SemaphoreObject(std::int32_t count, std::int32_t maximum)
        : m_count(count), m_maximum(maximum) {}

    bool Release(std::int32_t releaseCount, std::int32_t* previousCount) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (releaseCount < 1 || releaseCount > m_maximum - m_count) {
            SetLastError(releaseCount < 1 ? kErrorInvalidParameter : kErrorTooManyPosts);
            return false;
        }
        if (previousCount != nullptr) {
            *previousCount = m_count;
        }
        m_count += releaseCount;
        if (releaseCount == 1) {
            m_changed.notify_one();
        } else {
            m_changed.notify_all();
        }
        return true;
    }

private:
    bool IsSignalled() const override { return m_count > 0; }
    void Acquire() override { --m_count; }

    std::int32_t m_count;
    const std::int32_t m_maximum;
};

// Named objects of the process: a name stays taken while one handle to its object is open.
std::mutex g_namesMutex;
std::map<std::string, std::weak_ptr<WaitableObject>> g_names;

template <typename T, typename Make>
HANDLE CreateNamed(const std::string& name, Make make) {
    if (name.empty()) {
        return RegisterHandle(make());
    }
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto found = g_names.find(name);
    if (found != g_names.end()) {
        std::shared_ptr<WaitableObject> existing = found->second.lock();
        if (existing) {
            auto typed = std::dynamic_pointer_cast<T>(existing);
            if (!typed) {
                SetLastError(kErrorInvalidHandle);
                return nullptr;
            }
            HANDLE handle = RegisterHandle(typed);
            SetLastError(kErrorAlreadyExists);
            return handle;
        }
    }
    std::shared_ptr<T> object = make();
    g_names[name] = object;
    SetLastError(kErrorSuccess);
    return RegisterHandle(object);
}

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

}  // namespace platform
