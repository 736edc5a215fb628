// The process-wide table of kernel handles.
#include "platform/KernelHandle.h"

#include <mutex>
#include <unordered_map>

#include "platform/SystemError.h"

namespace platform {
namespace {

// Maps handle values to shared objects in one process-wide table, whose mutex is held for each
// access. Registering stores a reference under a fresh value, and a lookup hands out a further
// reference. Closing first removes the entry under the lock and then closes the object outside it,
// so an object found earlier stays in memory while its finder holds it, though it may already be
// closed.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values run 4, 8, 12 and so on; starting above 0 keeps null from being given out.
    std::uintptr_t next = 4;
};

// The first call creates the table, and the language makes that initialisation safe between
// threads.
HandleTable& Table() {
    static HandleTable* table = new HandleTable();  // outlives every static destructor
    return *table;
}

// The kind is checked in the same locked step as the removal, so of two threads closing one handle
// just one gets the object. A handle of the wrong kind stays open.
bool CloseOfKind(HANDLE handle, KernelObject::Kind kind) {
    // Declared outside the locked block so that the reference outlives the lock, and a destructor
    // run by dropping it does not run under the mutex.
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end() || it->second->GetKind() != kind) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        // The reference must be moved out before the erase, which destroys the entry and
        // invalidates the iterator.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // Runs unlocked because the mutex is not recursive: a Close that itself used the table would
    // otherwise deadlock. If it returns false, the handle is gone all the same.
    return object->Close();
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Success leaves the last error as it was, so only a null result makes it meaningful.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return it->second;
}

bool CloseHandle(HANDLE handle) {
    return CloseOfKind(handle, KernelObject::Kind::kOrdinary);
}

bool FindClose(HANDLE handle) {
    return CloseOfKind(handle, KernelObject::Kind::kFindSearch);
}

// Unlike a lookup, this leaves the last error alone. Another thread may close the handle right
// after the answer.
bool IsHandleOpen(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.objects.count(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

std::size_t OpenHandleCount() {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.objects.size();
}

}  // namespace platform
