// The file system as an object, for the storage engines (the index and the B-tree): opening,
// reading and writing files, their size and syncs, mapped views, names (attributes, renames,
// deletes), folders and free space. The POSIX implementation makes the calls of this module; the
// storage is opened on one (as an option of its owner), and a test may give it another (one that
// keeps what was not synced apart and loses it on demand, or one that holds every file in memory).
// Thread-safe: the POSIX implementation keeps no state; the lexicon library's instance is set
// before the storage is opened and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/KernelHandle.h"
#include "platform/SystemError.h"

namespace platform {

// Every call sets the calling thread's last error on failure, as the module's functions do.
class FileEnv {
public:
    virtual ~FileEnv() = default;

    // Files: CreateFile's access, share mode (the lock), disposition and flags.
    virtual HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t flags) = 0;
    virtual bool Read(HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) = 0;
    virtual bool Write(HANDLE file, const void* data, std::uint32_t size, std::uint32_t* done) = 0;
    // At an offset, the position left alone; a positioned write is made durable by Sync even on
    // a file opened write-through (ReadFileAt and WriteFileAt of the file module).
    virtual bool ReadAt(HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                        std::size_t* done) = 0;
    virtual bool WriteAt(HANDLE file, const void* data, std::size_t size, std::uint64_t offset) = 0;
    virtual bool Seek(HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
                      std::uint32_t method) = 0;
    virtual bool Size(HANDLE file, std::uint64_t* size) = 0;
    // Cuts or extends the file at its position.
    virtual bool Truncate(HANDLE file) = 0;
    // Makes every write of the file durable.
    virtual bool Sync(HANDLE file) = 0;
    // Starts writing the file's changed pages without waiting for them, so that the Sync of
    // several files that follows waits for all of them at once; makes nothing durable (by
    // default it does nothing).
    virtual bool StartSync(HANDLE file) {
        (void)file;
        return true;
    }
    virtual bool Close(HANDLE handle) = 0;

    // Mapped views of an open file.
    virtual HANDLE Map(HANDLE file, std::uint32_t protect, std::uint64_t size) = 0;
    virtual void* MapView(HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                          std::size_t length) = 0;
    // Writes the changed pages of `length` bytes from `address` (0: to the end of its view).
    virtual bool SyncView(const void* address, std::size_t length) = 0;
    virtual bool Unmap(const void* address) = 0;

    // Names and folders.
    virtual std::uint32_t Attributes(const char* path) = 0;
    // Fails when the target exists.
    virtual bool Rename(const char* from, const char* to) = 0;
    // Takes the target's place in one step when it exists (a file over a file). A file system
    // that cannot fails with kErrorNotSupported. (Defined here: the interface keeps no code of
    // its own, so that the tests' file systems need no copy of this module.)
    virtual bool RenameReplacing(const char* /*from*/, const char* /*to*/) {
        SetLastError(kErrorNotSupported);
        return false;
    }
    virtual bool Delete(const char* path) = 0;
    // One folder, its parent existing (mode 0700).
    virtual bool CreateFolder(const char* path) = 0;
    // Fails with kErrorDirNotEmpty when the folder holds entries.
    virtual bool RemoveFolder(const char* path) = 0;
    // Makes the entries of a folder durable.
    virtual bool SyncFolder(const char* path) = 0;
    // The bytes free to the user on the file system that holds `path`.
    virtual bool FreeSpace(const char* path, std::uint64_t* available) = 0;

    // Replaces the file at `path` by `size` bytes, so that a crash or a power cut at any point
    // leaves the old file or the new one whole: the bytes go to `temporary` (in the same folder;
    // one left there is replaced), which is synced and renamed over `path`, and the folder is
    // synced. `beforeRename`, when given, runs once the temporary file is durable; false from it
    // stops the replacement with its last error. Every result is checked: on failure the
    // last error says why, and the temporary file is removed and `path` is as it was, unless
    // only the folder's sync failed: the new file is in place then (*renamed, when asked, tells
    // which), but not yet durable.
    bool ReplaceFile(const std::string& path, const std::string& temporary, const void* data,
                     std::size_t size, const std::function<bool()>& beforeRename = nullptr,
                     bool* renamed = nullptr);
};

// Today's calls of the platform's file module, one for one.
FileEnv& PosixFileEnv();

// The file system of the lexicon library, whose fixed C interface carries none: its lexicons
// open their B-trees on this one, PosixFileEnv() unless a test set another through the file
// library's C export (VrelFile/FileSystemExports.h). Every other storage (the index, the B-tree,
// the mapped and core-library file streams) takes its file system from its owner.
// SetDefaultFileEnv(nullptr) goes back to the POSIX one; returns the one before.
FileEnv& DefaultFileEnv();
FileEnv* SetDefaultFileEnv(FileEnv* env);

}  // namespace platform
