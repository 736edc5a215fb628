// For tests: a whole file system in memory, so that storage runs without touching the disk. It
// answers as the POSIX one does where storage relies on it: folders must exist before what they
// hold, a rename fails when its target exists, a deleted file stays readable through the handles
// and views still open on it, share modes refuse a second opener as the POSIX locks do (a writer
// that does not share both reading and writing excludes everyone, a reader excludes such a
// writer), mapped views see the file's writes and the file sees theirs, and a writable mapping
// grows its file. Each file's bytes are an anonymous memory file (memfd), so that views are real
// mappings. Syncs do nothing: nothing is ever lost. Its handles are its own values, reached only
// through this object.
// Thread-safe: one mutex serialises the calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileEnv.h"

namespace vreltest {

class MemoryFileEnv final : public platform::FileEnv {
public:
    // An empty tree: the root folder "/" alone.
    MemoryFileEnv();
    ~MemoryFileEnv() override;
    MemoryFileEnv(const MemoryFileEnv&) = delete;
    MemoryFileEnv& operator=(const MemoryFileEnv&) = delete;

    platform::HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flags) override;
    bool Read(platform::HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) override;
    bool Write(platform::HANDLE file, const void* data, std::uint32_t size,
               std::uint32_t* done) override;
    bool ReadAt(platform::HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) override;
    bool WriteAt(platform::HANDLE file, const void* data, std::size_t size,
                 std::uint64_t offset) override;
    bool Seek(platform::HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
              std::uint32_t method) override;
    bool Size(platform::HANDLE file, std::uint64_t* size) override;
    bool Truncate(platform::HANDLE file) override;
    bool Sync(platform::HANDLE file) override;
    bool Close(platform::HANDLE handle) override;
    platform::HANDLE Map(platform::HANDLE file, std::uint32_t protect, std::uint64_t size) override;
    void* MapView(platform::HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                  std::size_t length) override;
    bool SyncView(const void* address, std::size_t length) override;
    bool Unmap(const void* address) override;
    std::uint32_t Attributes(const char* path) override;
    bool Rename(const char* from, const char* to) override;
    bool RenameReplacing(const char* from, const char* to) override;
    bool Delete(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool RemoveFolder(const char* path) override;
    bool SyncFolder(const char* path) override;
    bool FreeSpace(const char* path, std::uint64_t* available) override;

    // What a test looks at: every path in the tree but the root (folders too), in order; the
    // bytes of a file (empty when there is none); the handles and views still open.
    std::vector<std::string> Paths() const;
    std::string Contents(const std::string& path) const;
    std::size_t OpenHandles() const;
    std::size_t OpenViews() const;
    // What FreeSpace answers (1 TiB at first).
    void SetFreeSpace(std::uint64_t bytes);

    // The path as the tree keys it: absolute, no empty, "." or ".." parts, no trailing '/'.
    static std::string Normal(const std::string& path);

private:
    struct Inode;
    struct Object;
    struct Entry {
        bool folder = false;
        std::shared_ptr<Inode> inode;  // a file's bytes and locks
    };
    struct View {
        std::size_t length;
        std::shared_ptr<Inode> inode;
    };

    Object* Find(platform::HANDLE handle, bool mapping) const;
    const Entry* Lookup(const std::string& path) const;
    // Fails with the POSIX one's error when the parent of `path` is not a folder.
    bool ParentIsFolder(const std::string& path) const;
    bool HasChildren(const std::string& path) const;
    // The entry of a path that is there; end() with the POSIX one's error when it is not.
    std::map<std::string, Entry>::iterator Existing(const std::string& name);
    const View* ViewAt(const void* address) const;
    // A read or write of the handle's file at `offset` or (atPosition) at its position, which
    // it moves on.
    bool Transfer(platform::HANDLE file, bool write, void* data, std::size_t size,
                  std::uint64_t offset, std::size_t* done, bool atPosition);

    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
    std::map<platform::HANDLE, std::unique_ptr<Object>> m_handles;
    std::map<const void*, View> m_views;
    std::uint64_t m_freeSpace = 1ull << 40;
};

}  // namespace vreltest
