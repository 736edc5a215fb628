/*
 * Puts file operations behind the FileEnv interface, with PosixEnv passing them to the platform's
 * functions or straight to the system. On top of these, ReplaceFile saves a whole file by writing
 * a temporary one and renaming it over the target. It goes through the virtual methods, so it
 * works the same with another environment. DefaultFileEnv picks the environment set by
 * SetDefaultFileEnv, or the POSIX one while none is set.
 */
#include "platform/FileEnv.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/File.h"
#include "platform/FileMapping.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace platform {

namespace {

// Made for "call == 0 || Failed()": it must come right after the failed call, while errno is still
// that call's.
bool Failed() {
    SetLastErrorFromErrno();
    return false;
}

class PosixEnv final : public FileEnv {
public:
    HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                    std::uint32_t disposition, std::uint32_t flags) override {
        return CreateFile(path, access, share, disposition, flags);
    }
    bool Read(HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) override {
        return ReadFile(file, data, size, done);
    }
    bool Write(HANDLE file, const void* data, std::uint32_t size, std::uint32_t* done) override {
        return WriteFile(file, data, size, done);
    }
    bool ReadAt(HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) override {
        return ReadFileAt(file, data, size, offset, done);
    }
    bool WriteAt(HANDLE file, const void* data, std::size_t size, std::uint64_t offset) override {
        return WriteFileAt(file, data, size, offset);
    }
    bool Seek(HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
              std::uint32_t method) override {
        return SetFilePointerEx(file, distance, newPosition, method);
    }
    bool Size(HANDLE file, std::uint64_t* size) override { return GetFileSizeEx(file, size); }
    bool Truncate(HANDLE file) override { return SetEndOfFile(file); }
    bool Sync(HANDLE file) override { return FlushFileBuffers(file); }
    bool StartSync(HANDLE file) override { return StartFlushFileBuffers(file); }
    bool Close(HANDLE handle) override { return CloseHandle(handle); }

    HANDLE Map(HANDLE file, std::uint32_t protect, std::uint64_t size) override {
        return CreateFileMapping(file, protect, size);
    }
    void* MapView(HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                  std::size_t length) override {
        return MapViewOfFile(mapping, access, offset, length);
    }
    bool SyncView(const void* address, std::size_t length) override {
        return FlushViewOfFile(address, length);
    }
    bool Unmap(const void* address) override { return UnmapViewOfFile(address); }

    std::uint32_t Attributes(const char* path) override { return GetFileAttributes(path); }
    bool Rename(const char* from, const char* to) override { return MoveFile(from, to); }
    bool RenameReplacing(const char* from, const char* to) override {
        // rename replaces an existing target in one step, so a reader finds the old file or the
        // new one.
        return ::rename(from, to) == 0 || Failed();
    }
    bool Delete(const char* path) override { return ::unlink(path) == 0 || Failed(); }
    bool CreateFolder(const char* path) override { return ::mkdir(path, 0700) == 0 || Failed(); }
    bool RemoveFolder(const char* path) override {
        if (::rmdir(path) == 0) {
            return true;
        }
        // POSIX lets rmdir report a folder with entries by either code.
        if (errno == ENOTEMPTY || errno == EEXIST) {
            SetLastError(kErrorDirNotEmpty);
            return false;
        }
        return Failed();
    }
    bool SyncFolder(const char* path) override { return FlushFolder(path); }
    bool FreeSpace(const char* path, std::uint64_t* available) override {
        return GetDiskFreeSpaceEx(path, available, nullptr, nullptr);
    }
};

std::atomic<FileEnv*> g_default{nullptr};

// The folder that holds `path`, with its trailing '/'.
std::string FolderOf(const std::string& path) {
    // "/a/b.txt" gives "/a/", "/b" gives "/", and a bare "b.txt" gives "./".
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

// Until the rename, path keeps its old content, so a failure up to then loses nothing. The
// temporary file must be on the same file system as path. False with *renamed true means the new
// content is in place but syncing the folder failed.
bool FileEnv::ReplaceFile(const std::string& path, const std::string& temporary, const void* data,
                          std::size_t size, const std::function<bool()>& beforeRename,
                          bool* renamed) {
    if (renamed != nullptr) {
        *renamed = false;
    }
    // Made anew: whatever has the name (a file left by a save cut off, a link) goes first.
    Delete(temporary.c_str());
    // CREATE_NEW fails if the name is still taken, so the result of the Delete before it needs no
    // check.
    const HANDLE file = OpenFile(temporary.c_str(), GENERIC_WRITE, 0, CREATE_NEW, 0);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A call that raises (a file system that stops at a cut) leaves no handle open behind it.
    struct OpenUntilClosed {
        FileEnv& env;
        HANDLE file;
        ~OpenUntilClosed() {
            if (file != INVALID_HANDLE_VALUE) {
                // An exception leaving a destructor during unwinding would end the program.
                try {
                    env.Close(file);
                } catch (...) {
                }
            }
        }
    } open{*this, file};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < size) {
        // Write takes a 32-bit size, so large data goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three.
        const auto piece =
            static_cast<std::uint32_t>(std::min<std::size_t>(size - written, 1u << 30));
        std::uint32_t done = 0;
        ok = Write(file, bytes + written, piece, &done);
        // A write that succeeds with 0 bytes would repeat forever, so it ends the loop as a full
        // disk.
        if (ok && done == 0) {
            ok = false;
            SetLastError(kErrorDiskFull);
        }
        written += done;
    }
    // The data must be on disk before the rename, or a crash could leave path naming an incomplete
    // file.
    ok = ok && Sync(file);
    // Kept aside because the Close and Delete that follow may overwrite the last error.
    std::uint32_t error = ok ? kErrorSuccess : GetLastError();
    // Cleared before Close, so the guard does not close the handle a second time if Close raises.
    open.file = INVALID_HANDLE_VALUE;
    if (!Close(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    // The caller's last chance to stop the replacement; its reason is taken from the last error.
    if (ok && beforeRename && !beforeRename()) {
        ok = false;
        error = GetLastError();
    }
    if (ok && !RenameReplacing(temporary.c_str(), path.c_str())) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        Delete(temporary.c_str());
        SetLastError(error);
        return false;
    }
    if (renamed != nullptr) {
        *renamed = true;
    }
    // The rename is an entry in the folder, so it survives a crash for certain only once the
    // folder is synced.
    return SyncFolder(FolderOf(path).c_str());
}

FileEnv& PosixFileEnv() {
    // Never destroyed: what runs at exit (an exit handler that saves settings, a static's
    // destructor) may still write through it after the statics made before it are gone.
    static PosixEnv* const env = new PosixEnv;
    return *env;
}

FileEnv& DefaultFileEnv() {
    // Acquire pairs with the exchange in SetDefaultFileEnv, so a thread that sees the pointer also
    // sees the finished object behind it.
    FileEnv* env = g_default.load(std::memory_order_acquire);
    return env != nullptr ? *env : PosixFileEnv();
}

// Returns the previous setting so that a caller can put it back; null selects the POSIX
// environment again. The object is not owned here and must live as long as it is set.
FileEnv* SetDefaultFileEnv(FileEnv* env) {
    return g_default.exchange(env, std::memory_order_acq_rel);
}

}  // namespace platform
