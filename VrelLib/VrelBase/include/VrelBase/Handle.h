// Owners of kernel handles: Handle closes with CloseHandle, FindHandle (folder searches) with
// FindClose. An owner closes its handle on Close, on assignment of another and on destruction;
// owners are not copied. Not synchronised: an owner belongs to one thread at a time.
#pragma once

#include "platform/KernelHandle.h"

namespace Vrel {

using platform::HANDLE;

class Handle {
public:
    Handle() : m_handle(platform::INVALID_HANDLE_VALUE) {}
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    virtual ~Handle();

    bool IsValid() const {
        return m_handle != nullptr && m_handle != platform::INVALID_HANDLE_VALUE;
    }
    // Closes a valid handle; false when there was none or the close failed.
    virtual bool Close();
    const HANDLE& Ref() const { return m_handle; }
    HANDLE* Ptr() { return &m_handle; }

    Handle& operator=(HANDLE handle);
    bool operator==(HANDLE handle) const { return m_handle == handle; }
    bool operator!=(HANDLE handle) const { return m_handle != handle; }

protected:
    HANDLE m_handle;
};

class FindHandle : public Handle {
public:
    FindHandle() = default;
    explicit FindHandle(HANDLE handle) : Handle(handle) {}
    ~FindHandle() override;

    bool Close() override;
    FindHandle& operator=(HANDLE handle);
};

}  // namespace Vrel
