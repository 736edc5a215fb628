// TReadWriteSemaphore: the many-readers, one-writer lock of the index engine, re-entrant for
// readers and for the writer; the writer may read, a reader may upgrade, and BeginWrite tells
// whether another write ended while it waited. TZemSemaphore wraps a system semaphore.
// Thread-safe: every field of the lock changes under its critical section; one manual-reset
// event is the only wait object.
#pragma once

#include <cstdint>

#include "VrelMem/CriticalSection.h"
#include "Zem/SortedList.h"
#include "Zem/ZemException.h"
#include "platform/KernelHandle.h"
#include "vcl/SimpleRWSync.h"

namespace Zem {

class IZemReadWriteSyncEx : public vcl::IReadWriteSync {
public:
    virtual bool TryBeginRead() = 0;
    virtual bool TryBeginWrite() = 0;
};

#define ZEM_WINDOWS_ERROR(Name, Base)               \
    class Name : public ZemExceptionT<Name, Base> { \
    public:                                         \
        static constexpr char kClassName[] = #Name; \
        using ExceptionT::ExceptionT;               \
    };
ZEM_WINDOWS_ERROR(EReadWriteSemCantCreateEvent, EZemWindowsError)
ZEM_WINDOWS_ERROR(EZemSemaphoreWindowsError, EZemWindowsError)
ZEM_WINDOWS_ERROR(EZemSemaphoreCantCreateSemaphore, EZemSemaphoreWindowsError)
ZEM_WINDOWS_ERROR(EZemSemaphoreWaitFailed, EZemSemaphoreWindowsError)
ZEM_WINDOWS_ERROR(EZemSemaphoreReleaseFailed, EZemSemaphoreWindowsError)
#undef ZEM_WINDOWS_ERROR

// Records of (thread id, hold count), sorted by id.
class TIdCounterMap : public TObjectRecordList {
public:
    struct Record {
        std::int32_t id;
        std::int32_t counter;
    };
    TIdCounterMap() : TObjectRecordList(sizeof(Record)) {}
    Record* GetRecord(std::int32_t index) { return static_cast<Record*>(GetItem(index)); }
    // The record of the id, added with counter 0 when missing.
    Record* FindOrAdd(std::int32_t id);
};

class TReadWriteSemaphore : public vcl::TInterfacedObject, public IZemReadWriteSyncEx {
public:
    // Raises EReadWriteSemCantCreateEvent when the event cannot be made.
    TReadWriteSemaphore();
    ~TReadWriteSemaphore() override;

    void BeginRead() override;
    void EndRead() override;
    bool BeginWrite() override;
    void EndWrite() override;
    bool TryBeginRead() override;
    bool TryBeginWrite() override;

protected:
    // Waits for the next state change (the event); a seam for tests that need to know that a
    // thread is waiting.
    virtual void WaitForChange();

private:
    static std::int32_t CurrentThreadId();

    VrelThread::CriticalSection m_lock;
    platform::HANDLE m_event;
    TIdCounterMap m_readCounts;           // guarded by m_lock
    std::int32_t m_writeDepth = 0;        // guarded by m_lock
    std::int32_t m_writer = -1;           // guarded by m_lock
    std::uint32_t m_writeGeneration = 0;  // guarded by m_lock
};

class TZemSemaphore : public vcl::TObject {
public:
    // An empty name makes an unnamed semaphore; failure raises EZemSemaphoreCantCreateSemaphore.
    TZemSemaphore(std::int32_t initialCount, std::int32_t maximumCount, const std::string& name);
    ~TZemSemaphore() override;

    void Wait();
    bool TryWait();
    // The count after the release.
    std::int32_t Release(std::int32_t count);

private:
    platform::HANDLE m_handle;
};

class TZemSimpleSemaphore : public TZemSemaphore {
public:
    explicit TZemSimpleSemaphore(bool signalled) : TZemSemaphore(signalled ? 1 : 0, 1, {}) {}
};

}  // namespace Zem
