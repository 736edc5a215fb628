#include "Zem/ReadWriteSemaphore.h"

#include "platform/ProcessInfo.h"

#include <unistd.h>

#include "platform/SystemError.h"
#include "platform/WaitableObject.h"

namespace Zem {

TIdCounterMap::Record* TIdCounterMap::FindOrAdd(std::int32_t id) {
    std::int32_t index = IndexOfKey(id);
    if (index >= 0) {
        return GetRecord(index);
    }
    auto* record = static_cast<Record*>(AddRecord(id));
    record->counter = 0;
    return record;
}

TReadWriteSemaphore::TReadWriteSemaphore() {
    m_event = platform::CreateEvent(true, true);
    if (m_event == nullptr) {
        throw EReadWriteSemCantCreateEvent(EZemWindowsError::LastError());
    }
}

TReadWriteSemaphore::~TReadWriteSemaphore() {
    platform::CloseHandle(m_event);
}

std::int32_t TReadWriteSemaphore::CurrentThreadId() {
    return static_cast<std::int32_t>(platform::CurrentThreadId());
}

void TReadWriteSemaphore::WaitForChange() {
    platform::WaitForSingleObject(m_event, platform::INFINITE);
}

bool TReadWriteSemaphore::TryBeginRead() {
    VrelThread::Lock lock(m_lock);
    std::int32_t self = CurrentThreadId();
    if (m_writer != -1 && m_writer != self) {
        return false;
    }
    ++m_readCounts.FindOrAdd(self)->counter;
    return true;
}

void TReadWriteSemaphore::BeginRead() {
    while (!TryBeginRead()) {
        WaitForChange();
    }
}

void TReadWriteSemaphore::EndRead() {
    VrelThread::Lock lock(m_lock);
    std::int32_t index = m_readCounts.IndexOfKey(CurrentThreadId());
    if (index < 0) {
        return;  // no read hold: a caller error
    }
    if (--m_readCounts.GetRecord(index)->counter > 0) {
        return;
    }
    m_readCounts.Delete(index);
    if (m_writer == -1 && m_readCounts.Count() == 0) {
        platform::SetEvent(m_event);
    }
}

bool TReadWriteSemaphore::TryBeginWrite() {
    VrelThread::Lock lock(m_lock);
    std::int32_t self = CurrentThreadId();
    bool allowed = m_writer == -1 || m_writer == self;
    if (allowed) {
        std::int32_t readers = m_readCounts.Count();
        allowed = readers == 0 || (readers == 1 && m_readCounts.GetRecord(0)->id == self);
    }
    if (allowed) {
        m_writer = self;
        ++m_writeDepth;
    }
    platform::ResetEvent(m_event);
    return allowed;
}

bool TReadWriteSemaphore::BeginWrite() {
    std::int32_t self = CurrentThreadId();
    std::uint32_t generation;
    std::int32_t setAside = 0;
    {
        VrelThread::Lock lock(m_lock);
        generation = m_writeGeneration;
        std::int32_t index = m_readCounts.IndexOfKey(self);
        if (index >= 0) {
            setAside = m_readCounts.GetRecord(index)->counter;
            m_readCounts.Delete(index);
        }
    }
    while (!TryBeginWrite()) {
        WaitForChange();
    }
    VrelThread::Lock lock(m_lock);
    if (setAside > 0) {
        m_readCounts.FindOrAdd(self)->counter += setAside;
    }
    return m_writeGeneration == generation;
}

void TReadWriteSemaphore::EndWrite() {
    VrelThread::Lock lock(m_lock);
    if (m_writer != CurrentThreadId()) {
        return;
    }
    ++m_writeGeneration;
    if (--m_writeDepth == 0) {
        m_writer = -1;
        platform::SetEvent(m_event);
    }
}

TZemSemaphore::TZemSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                             const std::string& name) {
    m_handle = platform::CreateSemaphore(initialCount, maximumCount, name);
    if (m_handle == nullptr) {
        throw EZemSemaphoreCantCreateSemaphore(EZemWindowsError::LastError());
    }
}

TZemSemaphore::~TZemSemaphore() {
    if (m_handle != nullptr) {
        platform::CloseHandle(m_handle);
    }
}

void TZemSemaphore::Wait() {
    std::uint32_t result = platform::WaitForSingleObject(m_handle, platform::INFINITE);
    if (result == platform::WAIT_OBJECT_0) {
        return;
    }
    if (result == platform::WAIT_FAILED) {
        throw EZemSemaphoreWaitFailed(EZemWindowsError::LastError());
    }
    throw EZemSemaphoreWaitFailed(1u);
}

bool TZemSemaphore::TryWait() {
    std::uint32_t result = platform::WaitForSingleObject(m_handle, 0);
    if (result == platform::WAIT_OBJECT_0) {
        return true;
    }
    if (result == platform::WAIT_TIMEOUT) {
        return false;
    }
    if (result == platform::WAIT_FAILED) {
        throw EZemSemaphoreWaitFailed(EZemWindowsError::LastError());
    }
    throw EZemSemaphoreWaitFailed(1u);
}

std::int32_t TZemSemaphore::Release(std::int32_t count) {
    std::int32_t previous = 0;
    if (!platform::ReleaseSemaphore(m_handle, count, &previous)) {
        throw EZemSemaphoreReleaseFailed(EZemWindowsError::LastError());
    }
    return previous + count;
}

}  // namespace Zem
