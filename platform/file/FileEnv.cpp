#include "platform/FileEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/File.h"
#include "platform/FileMapping.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace platform {

namespace {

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
    bool Delete(const char* path) override { return ::unlink(path) == 0 || Failed(); }
    bool CreateFolder(const char* path) override { return ::mkdir(path, 0700) == 0 || Failed(); }
    bool RemoveFolder(const char* path) override {
        if (::rmdir(path) == 0) {
            return true;
        }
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

}  // namespace

FileEnv& PosixFileEnv() {
    static PosixEnv env;
    return env;
}

FileEnv& DefaultFileEnv() {
    FileEnv* env = g_default.load(std::memory_order_acquire);
    return env != nullptr ? *env : PosixFileEnv();
}

FileEnv* SetDefaultFileEnv(FileEnv* env) {
    return g_default.exchange(env, std::memory_order_acq_rel);
}

}  // namespace platform
