// Mappings and views: a mapping keeps its own descriptor of the file; views are recorded by
// address so that they can be flushed and unmapped by address alone.
#include "platform/FileMapping.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/File.h"
#include "platform/SystemError.h"

namespace platform {
namespace {

constexpr std::uint32_t kGranularity = 65536;

class MappingObject : public KernelObject {
public:
    MappingObject(int fd, std::uint64_t size, bool writable)
        : m_fd(fd), m_size(size), m_writable(writable) {}
    ~MappingObject() override { Close(); }

    bool Close() override {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return true;
    }

    int Fd() const { return m_fd; }
    std::uint64_t Size() const { return m_size; }
    bool Writable() const { return m_writable; }

private:
    int m_fd;
    std::uint64_t m_size;
    bool m_writable;
};

struct ViewTable {
    std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> views;  // start address -> length
};

// Never destroyed: views are unmapped by objects that static destruction or exit() may end
// after this file's statics (an index singleton, a library's cache).
ViewTable& Views() {
    static auto* table = new ViewTable();
    return *table;
}

std::size_t SystemPageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

FileSyncHook g_syncHook = nullptr;
int g_viewFlushFault = 0;

}  // namespace

void SetFileSyncHook(FileSyncHook hook) {
    g_syncHook = hook;
}

void SetViewFlushFault(int error) {
    g_viewFlushFault = error;
}

void RunFileSyncHook() {
    if (g_syncHook != nullptr) {
        g_syncHook();
    }
}

std::uint32_t GetAllocationGranularity() {
    return kGranularity;
}

HANDLE CreateFileMapping(HANDLE file, std::uint32_t protect, std::uint64_t size) {
    const int fd = FileDescriptor(file);
    if (fd < 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    const bool writable = protect == PAGE_READWRITE;
    if (!writable && protect != PAGE_READONLY) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    if (size == 0) {
        if (length == 0) {
            SetLastError(kErrorFileInvalid);
            return nullptr;
        }
        size = length;
    }
    if (size > length) {
        if (!writable) {
            SetLastError(kErrorFileInvalid);
            return nullptr;
        }
        // The blocks are allocated now, so that a store into the view never meets a full disk
        // (which would be a fault, not an error).
        const int result =
            ::posix_fallocate(fd, static_cast<off_t>(length), static_cast<off_t>(size - length));
        if (result == EOPNOTSUPP || result == EINVAL) {
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                SetLastErrorFromErrno();
                return nullptr;
            }
        } else if (result != 0) {
            SetLastErrorFromErrno(result);
            return nullptr;
        }
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    return RegisterHandle(std::make_shared<MappingObject>(own, size, writable));
}

void* MapViewOfFile(HANDLE handle, std::uint32_t access, std::uint64_t offset, std::size_t length) {
    auto mapping = std::dynamic_pointer_cast<MappingObject>(LookupHandle(handle));
    if (!mapping || mapping->Fd() < 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    const bool write = (access & FILE_MAP_WRITE) != 0;
    if (write && !mapping->Writable()) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    if (offset % kGranularity != 0) {
        SetLastError(kErrorMappedAlignment);
        return nullptr;
    }
    if (offset >= mapping->Size()) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    if (length == 0) {
        length = static_cast<std::size_t>(mapping->Size() - offset);
    }
    if (length > mapping->Size() - offset) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const int protection = write ? PROT_READ | PROT_WRITE : PROT_READ;
    void* address =
        ::mmap(nullptr, length, protection, MAP_SHARED, mapping->Fd(), static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    ViewTable& table = Views();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.views[reinterpret_cast<std::uintptr_t>(address)] = length;
    return address;
}

bool FlushViewOfFile(const void* address, std::size_t length) {
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    std::uintptr_t viewStart = 0;
    std::size_t viewLength = 0;
    {
        ViewTable& table = Views();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.views.upper_bound(start);
        if (it == table.views.begin()) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        --it;
        viewStart = it->first;
        viewLength = it->second;
    }
    if (start >= viewStart + viewLength) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::uintptr_t end = length == 0 || length > viewStart + viewLength - start
                                   ? viewStart + viewLength
                                   : start + length;
    const std::uintptr_t pageStart = start - (start - viewStart) % SystemPageSize();
    RunFileSyncHook();
    if (g_viewFlushFault != 0) {
        errno = g_viewFlushFault;
        SetLastErrorFromErrno();
        return false;
    }
    if (::msync(reinterpret_cast<void*>(pageStart), end - pageStart, MS_SYNC) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool UnmapViewOfFile(const void* address) {
    std::size_t length = 0;
    {
        ViewTable& table = Views();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.views.find(reinterpret_cast<std::uintptr_t>(address));
        if (it == table.views.end()) {
            SetLastError(kErrorInvalidAddress);
            return false;
        }
        length = it->second;
        table.views.erase(it);
    }
    if (::munmap(const_cast<void*>(address), length) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

std::size_t MappedViewCount() {
    ViewTable& table = Views();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.views.size();
}

namespace {

// The copy a thread guards now; the handler jumps back to it on SIGBUS.
thread_local sigjmp_buf* t_copyGuard = nullptr;
struct sigaction g_previousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = t_copyGuard) {
        t_copyGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Not ours: as the handler before would have done.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0 &&
        g_previousBusAction.sa_sigaction != nullptr) {
        g_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN &&
        g_previousBusAction.sa_handler != nullptr) {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void InstallBusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

}  // namespace

bool CopyFromView(void* target, const void* view, std::size_t length) {
    // Nothing to copy: the target of an empty read may be no buffer at all (an empty vector's).
    if (length == 0) {
        return true;
    }
    InstallBusHandler();
    sigjmp_buf guard;
    // The signal mask is not saved (that would be a system call on every read): the handler
    // runs with SIGBUS unblocked (SA_NODEFER), so there is nothing to restore after the jump.
    if (sigsetjmp(guard, 0) != 0) {
        return false;
    }
    // The fences keep the guard set around the copy as the handler sees it (the stores would
    // otherwise be merged away).
    t_copyGuard = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(target, view, length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copyGuard = nullptr;
    return true;
}

}  // namespace platform
