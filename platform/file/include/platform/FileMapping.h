// Mapped views of files: a mapping object over an open file and views of it at offsets that are
// multiples of the allocation granularity (65,536). No view reaches past the end of its file: a
// writable mapping extends the file to its size, a read-only one may not be larger than it.
// Thread-safe: the table of views is guarded by its own lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/KernelHandle.h"

namespace platform {

constexpr std::uint32_t PAGE_READONLY = 0x02;
constexpr std::uint32_t PAGE_READWRITE = 0x04;
constexpr std::uint32_t FILE_MAP_WRITE = 0x02;
constexpr std::uint32_t FILE_MAP_READ = 0x04;

constexpr std::uint32_t kErrorFileInvalid = 1006;
constexpr std::uint32_t kErrorMappedAlignment = 1132;
constexpr std::uint32_t kErrorInvalidAddress = 487;

// The unit in which views are placed.
std::uint32_t GetAllocationGranularity();

// A mapping of `size` bytes of an open file (0: the file's length, which must not be 0).
// PAGE_READWRITE grows a shorter file to `size`; PAGE_READONLY of more than the file holds fails
// with kErrorFileInvalid. The mapping keeps the file open until it is closed itself.
HANDLE CreateFileMapping(HANDLE file, std::uint32_t protect, std::uint64_t size);

// A view of `length` bytes at `offset` (0: up to the end of the mapping). The offset must be a
// multiple of the granularity (kErrorMappedAlignment) and the view must lie inside the mapping
// (kErrorInvalidParameter). The view stays valid until it is unmapped, also after the mapping
// handle is closed. Null with the last error on failure.
void* MapViewOfFile(HANDLE mapping, std::uint32_t access, std::uint64_t offset, std::size_t length);
// Writes the changed pages of `length` bytes from `address` (0: to the end of its view) to the
// file and waits for them.
bool FlushViewOfFile(const void* address, std::size_t length);
// Unmaps the view that starts at `address`.
bool UnmapViewOfFile(const void* address);
std::size_t MappedViewCount();
// Copies `length` bytes out of a mapped view; false when the pages are no longer backed by
// the file (another program cut the file short while it was mapped), where a plain copy would
// end the process with SIGBUS. Any thread; the first call installs a SIGBUS handler that
// passes signals it does not expect on to the handler before it. An empty copy touches neither
// pointer (either may be null).
bool CopyFromView(void* target, const void* view, std::size_t length);

// Fault injection for tests: a function called before every flush of a view and of a file's
// buffers (FlushViewOfFile, FlushFileBuffers), in the calling thread. Null removes it.
using FileSyncHook = void (*)();
void SetFileSyncHook(FileSyncHook hook);
void RunFileSyncHook();
// Fault injection for tests: while `error` (an errno value) is not 0, FlushViewOfFile fails
// with it after the hook has run, as msync does after a write error.
void SetViewFlushFault(int error);

}  // namespace platform
