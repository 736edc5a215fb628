// Owners of kernel handles.
#include "VrelBase/Handle.h"

namespace Vrel {

Handle::~Handle() {
    Handle::Close();
    m_handle = nullptr;
}

bool Handle::Close() {
    if (!IsValid()) {
        return false;
    }
    const bool closed = platform::CloseHandle(m_handle);
    m_handle = platform::INVALID_HANDLE_VALUE;
    return closed;
}

Handle& Handle::operator=(HANDLE handle) {
    if (IsValid()) {
        platform::CloseHandle(m_handle);
    }
    m_handle = handle;
    return *this;
}

FindHandle::~FindHandle() {
    FindHandle::Close();
}

bool FindHandle::Close() {
    if (!IsValid()) {
        return false;
    }
    const bool closed = platform::FindClose(m_handle);
    m_handle = platform::INVALID_HANDLE_VALUE;
    return closed;
}

FindHandle& FindHandle::operator=(HANDLE handle) {
    if (IsValid()) {
        Close();
    }
    m_handle = handle;
    return *this;
}

}  // namespace Vrel
