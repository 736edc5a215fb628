#include "VirtualMemory.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/SystemError.h"

namespace Zem {
namespace {

std::uint32_t ErrorOf(int errnoValue) {
    if (errnoValue == ENOMEM) {
        return kErrorNotEnoughMemory;
    }
    if (errnoValue == EEXIST) {
        return kErrorInvalidAddress;
    }
    return platform::ErrorFromErrno(errnoValue);
}

}  // namespace

void* ReserveAddressSpace(void* address, std::size_t size, std::uint32_t& error) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    if (address != nullptr) {
        flags |= MAP_FIXED_NOREPLACE;
    }
    void* result = ::mmap(address, size, PROT_NONE, flags, -1, 0);
    if (result == MAP_FAILED) {
        error = ErrorOf(errno);
        return nullptr;
    }
    if (address != nullptr && result != address) {
        // A kernel without MAP_FIXED_NOREPLACE takes the address as a hint only.
        ::munmap(result, size);
        error = kErrorInvalidAddress;
        return nullptr;
    }
    return result;
}

bool CommitPages(void* address, std::size_t size, std::uint32_t& error) {
    if (::mprotect(address, size, PROT_READ | PROT_WRITE) != 0) {
        error = ErrorOf(errno);
        return false;
    }
    return true;
}

bool DecommitPages(void* address, std::size_t size, std::uint32_t& error) {
    if (::madvise(address, size, MADV_DONTNEED) != 0 || ::mprotect(address, size, PROT_NONE) != 0) {
        error = ErrorOf(errno);
        return false;
    }
    return true;
}

bool ReleaseAddressSpace(void* address, std::size_t size, std::uint32_t& error) {
    if (::munmap(address, size) != 0) {
        error = ErrorOf(errno);
        return false;
    }
    return true;
}

}  // namespace Zem
