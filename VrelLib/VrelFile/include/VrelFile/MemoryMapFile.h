// A file mapped into memory in views that the caller asks for by file offset; every view stays
// mapped until it is released, flushed away or the file is closed. The size of the mapping is the
// size of the file: a writable mapping grows the file to it; a read-only one maps exactly the file.
// An object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "VrelBase/Handle.h"
#include "platform/FileEnv.h"

namespace VrelFile {

class MemoryMapFile {
public:
    enum OpenMode { READ = 0, READ_WRITE = 1, CREATE = 2 };
    // FLUSH: the file's writes could not be made durable.
    enum Action { OPEN_READ = 0, OPEN_WRITE = 1, DELETE_FILE = 3, GET_VIEW = 4, FLUSH = 5 };

    // The file is on `env`, which outlives the object; without one, on the POSIX file system.
    MemoryMapFile(platform::FileEnv& env, const std::string& path);
    explicit MemoryMapFile(const std::string& path)
        : MemoryMapFile(platform::PosixFileEnv(), path) {}
    MemoryMapFile(const MemoryMapFile&) = delete;
    MemoryMapFile& operator=(const MemoryMapFile&) = delete;
    virtual ~MemoryMapFile();

    // Opens the file; a file that writes is mapped with at least one granularity unit.
    void Open(OpenMode mode);
    // The view that starts at `offset` (a multiple of the granularity), mapped when it is not
    // yet: `length` bytes, or one unit (no more than the file holds) when 0.
    void* GetView(std::uint64_t offset, unsigned length);
    bool IsViewExist(std::uint64_t offset) const { return m_views.count(offset) != 0; }
    void FlushView(std::uint64_t offset, unsigned length);
    void ReleaseView(std::uint64_t offset, bool flush);
    // Unmaps every view and makes the file's writes durable; the mapping stays.
    void Flush();
    // Starts writing the file's changed pages (of its views too) without waiting, so that the
    // Flush or FlushView of several files that follows waits for them all at once.
    void StartFlush();
    // A growth keeps the views that are mapped; a cut, or a growth that fails, unmaps them.
    void Resize(std::uint64_t newSize);
    // Syncs every view as it unmaps it.
    void Close();
    // flushViews false: the owner wrote nothing through the views since it last flushed them,
    // so they are unmapped without a sync.
    void Close(bool flushViews);
    void Delete();
    bool IsOpen() const { return IsValid(m_file); }
    std::uint64_t Size() const { return m_size; }
    unsigned NbrView() const { return static_cast<unsigned>(m_views.size()); }
    const std::string& GetFilename() const { return m_path; }
    unsigned Granularity() const { return m_granularity; }
    platform::FileEnv& Env() const { return m_env; }

private:
    [[noreturn]] void Throw(Action action) const;
    void CreateMapping();
    void UnmapAll(bool flush);
    void CheckFlushed(bool flushed);
    static bool IsValid(platform::HANDLE handle) {
        return handle != nullptr && handle != platform::INVALID_HANDLE_VALUE;
    }
    // Closes a valid handle through the file system and marks it closed.
    void CloseHandle(platform::HANDLE& handle);

    // The file system of the file; its handles are closed through it.
    platform::FileEnv& m_env;
    std::string m_path;
    platform::HANDLE m_file = platform::INVALID_HANDLE_VALUE;
    OpenMode m_mode;
    platform::HANDLE m_mapping = platform::INVALID_HANDLE_VALUE;
    std::map<std::uint64_t, void*> m_views;
    std::uint64_t m_size;
    unsigned m_granularity;
    std::uint32_t m_flushError = 0;  // the error of a failed flush, until the file is closed
};

}  // namespace VrelFile
