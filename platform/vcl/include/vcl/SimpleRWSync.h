// The read-write lock interface of the run-time library and its simplest implementation:
// TSimpleRWSync, one recursive mutex for readers and writers alike.
// Thread-safe: that is its purpose; a thread may nest any mix of read and write holds.
#pragma once

#include <mutex>

#include "vcl/Object.h"

namespace vcl {

class IReadWriteSync : public virtual IInterface {
public:
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    // True when no other thread wrote between the call and the grant (always, for this lock).
    virtual bool BeginWrite() = 0;
    virtual void EndWrite() = 0;
};

class TSimpleRWSync : public TInterfacedObject, public IReadWriteSync {
public:
    void BeginRead() override { m_mutex.lock(); }
    void EndRead() override { m_mutex.unlock(); }
    bool BeginWrite() override {
        m_mutex.lock();
        return true;
    }
    void EndWrite() override { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace vcl
