// Files of the platform layer: open with access, share mode and disposition, read, write, move
// the position, cut, flush. Share modes are open-file-description locks, so a second opener that
// the share modes exclude is refused with a sharing violation, in this process or another.
// Thread-safe as far as the handle table is; one handle belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "platform/KernelHandle.h"

namespace platform {

constexpr std::uint32_t GENERIC_READ = 0x80000000u;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;

constexpr std::uint32_t FILE_SHARE_READ = 0x1;
constexpr std::uint32_t FILE_SHARE_WRITE = 0x2;

constexpr std::uint32_t CREATE_NEW = 1;
constexpr std::uint32_t CREATE_ALWAYS = 2;
constexpr std::uint32_t OPEN_EXISTING = 3;
constexpr std::uint32_t OPEN_ALWAYS = 4;
constexpr std::uint32_t TRUNCATE_EXISTING = 5;

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr std::uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr std::uint32_t FILE_ATTRIBUTE_OFFLINE = 0x1000;
constexpr std::uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;

constexpr std::uint32_t FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr std::uint32_t FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr std::uint32_t FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

constexpr std::uint32_t FILE_BEGIN = 0;
constexpr std::uint32_t FILE_CURRENT = 1;
constexpr std::uint32_t FILE_END = 2;

// Opens or creates a file. A writer whose share mode lacks FILE_SHARE_READ or FILE_SHARE_WRITE
// takes an exclusive lock, every other opener a shared one; a lock that another opener
// excludes fails with kErrorSharingViolation and leaves the file as it was (CREATE_ALWAYS
// empties it only once the lock is held). FILE_FLAG_WRITE_THROUGH writes with O_DSYNC;
// FILE_FLAG_DELETE_ON_CLOSE removes the file when the handle is closed. A folder cannot be
// opened (kErrorAccessDenied). Returns INVALID_HANDLE_VALUE with the last error on failure.
HANDLE CreateFile(const char* path, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flags);

// Read and write at the handle's position and move it on; false with the last error on failure.
bool ReadFile(HANDLE file, void* data, std::uint32_t size, std::uint32_t* done);
bool WriteFile(HANDLE file, const void* data, std::uint32_t size, std::uint32_t* done);
// Read and write at an offset, leaving the handle's position alone. A read past the end gives
// what is there (*done below size). A positioned write goes to the file's pages without
// write-through, even on a file opened with FILE_FLAG_WRITE_THROUGH: it becomes durable with the
// next FlushFileBuffers, as the writes of a mapped view do (where the file cannot be opened a
// second time without write-through, the write is made through the handle and is durable at
// once). False with the last error on failure.
bool ReadFileAt(HANDLE file, void* data, std::size_t size, std::uint64_t offset, std::size_t* done);
bool WriteFileAt(HANDLE file, const void* data, std::size_t size, std::uint64_t offset);
// Moves the position by a signed distance from FILE_BEGIN, FILE_CURRENT or FILE_END; a target
// below 0 fails with kErrorNegativeSeek.
bool SetFilePointerEx(HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
                      std::uint32_t method);
// Cuts or extends the file at the position.
bool SetEndOfFile(HANDLE file);
// Makes every write of the file durable (fsync).
bool FlushFileBuffers(HANDLE file);
// Starts the write-back of the file's changed pages and returns without waiting (nothing is
// durable before FlushFileBuffers).
bool StartFlushFileBuffers(HANDLE file);
bool GetFileSizeEx(HANDLE file, std::uint64_t* size);

// The descriptor behind a file handle, -1 when the handle is not a file.
int FileDescriptor(HANDLE file);

constexpr std::uint32_t kErrorNegativeSeek = 131;

}  // namespace platform
