// Kernel handles: opaque values that stand for objects of the platform layer (open files,
// mappings, folder searches, events), closed with CloseHandle, or FindClose for searches.
// Thread-safe: the table of handles is guarded by its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

using HANDLE = void*;

// The value that no handle ever has, besides null.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

class KernelObject {
public:
    enum class Kind { kOrdinary, kFindSearch };

    virtual ~KernelObject() = default;
    virtual Kind GetKind() const { return Kind::kOrdinary; }
    // Releases what the object holds; false with the last error set when that failed.
    virtual bool Close() { return true; }
};

// Gives the object a new handle value (never null, never INVALID_HANDLE_VALUE, never reused).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null with the last error ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// Closes an ordinary handle; a search handle, an unknown or an already closed one is refused
// with ERROR_INVALID_HANDLE.
bool CloseHandle(HANDLE handle);

// Closes a search handle; any other handle is refused with ERROR_INVALID_HANDLE.
bool FindClose(HANDLE handle);

bool IsHandleOpen(HANDLE handle);
std::size_t OpenHandleCount();

}  // namespace platform
