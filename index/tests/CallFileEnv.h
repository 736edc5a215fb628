// For the index's crash tests: a file system over another that shows each call that changes or
// syncs a file or a folder to the test before it is made, with its kind and path: 'w' a write
// (a creation, a size change), 's' a sync of a file or a view, 'f' a sync of a folder, 'r' a
// rename (the new name), 'd' a delete, 'm' a new folder. The test may refuse a call (it fails,
// as a failed write would, with nothing made) or end the process there.
// Not thread-safe: one thread makes the calls while a test watches them.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/SystemError.h"

namespace IndexEngine::testing {

class CallFileEnv final : public platform::FileEnv {
public:
    // Returns false to refuse the call.
    using Watch = std::function<bool(char kind, const std::string& path)>;

    explicit CallFileEnv(platform::FileEnv& base, Watch watch = {})
        : m_base(base), m_watch(std::move(watch)) {}
    void SetWatch(Watch watch) { m_watch = std::move(watch); }

    platform::HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flags) override {
        const bool creates =
            disposition != platform::OPEN_EXISTING &&
            (disposition != platform::OPEN_ALWAYS || m_base.Attributes(path) == 0xFFFFFFFFu);
        if (creates && !Allow('w', path)) {
            return platform::INVALID_HANDLE_VALUE;
        }
        const platform::HANDLE file = m_base.OpenFile(path, access, share, disposition, flags);
        if (file != platform::INVALID_HANDLE_VALUE) {
            m_paths[file] = path;
        }
        return file;
    }
    bool Read(platform::HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) override {
        return m_base.Read(file, data, size, done);
    }
    bool Write(platform::HANDLE file, const void* data, std::uint32_t size,
               std::uint32_t* done) override {
        return Allow('w', PathOf(file)) && m_base.Write(file, data, size, done);
    }
    bool ReadAt(platform::HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) override {
        return m_base.ReadAt(file, data, size, offset, done);
    }
    bool WriteAt(platform::HANDLE file, const void* data, std::size_t size,
                 std::uint64_t offset) override {
        return Allow('w', PathOf(file)) && m_base.WriteAt(file, data, size, offset);
    }
    bool Seek(platform::HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
              std::uint32_t method) override {
        return m_base.Seek(file, distance, newPosition, method);
    }
    bool Size(platform::HANDLE file, std::uint64_t* size) override {
        return m_base.Size(file, size);
    }
    bool Truncate(platform::HANDLE file) override {
        return Allow('w', PathOf(file)) && m_base.Truncate(file);
    }
    bool Sync(platform::HANDLE file) override {
        return Allow('s', PathOf(file)) && m_base.Sync(file);
    }
    bool StartSync(platform::HANDLE file) override { return m_base.StartSync(file); }
    bool Close(platform::HANDLE handle) override {
        m_paths.erase(handle);
        return m_base.Close(handle);
    }
    platform::HANDLE Map(platform::HANDLE file, std::uint32_t protect,
                         std::uint64_t size) override {
        const platform::HANDLE mapping = m_base.Map(file, protect, size);
        if (mapping != nullptr) {
            m_paths[mapping] = PathOf(file);
        }
        return mapping;
    }
    void* MapView(platform::HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                  std::size_t length) override {
        void* view = m_base.MapView(mapping, access, offset, length);
        if (view != nullptr) {
            m_views[view] = PathOf(mapping);
        }
        return view;
    }
    bool SyncView(const void* address, std::size_t length) override {
        auto found = m_views.find(address);
        return Allow('s', found == m_views.end() ? std::string() : found->second) &&
               m_base.SyncView(address, length);
    }
    bool Unmap(const void* address) override {
        m_views.erase(address);
        return m_base.Unmap(address);
    }
    std::uint32_t Attributes(const char* path) override { return m_base.Attributes(path); }
    bool Rename(const char* from, const char* to) override {
        return Allow('r', to) && m_base.Rename(from, to);
    }
    bool Delete(const char* path) override { return Allow('d', path) && m_base.Delete(path); }
    bool CreateFolder(const char* path) override {
        return Allow('m', path) && m_base.CreateFolder(path);
    }
    bool RemoveFolder(const char* path) override {
        return Allow('d', path) && m_base.RemoveFolder(path);
    }
    bool SyncFolder(const char* path) override {
        return Allow('f', path) && m_base.SyncFolder(path);
    }
    bool FreeSpace(const char* path, std::uint64_t* available) override {
        return m_base.FreeSpace(path, available);
    }

private:
    bool Allow(char kind, const std::string& path) {
        if (!m_watch || m_watch(kind, path)) {
            return true;
        }
        platform::SetLastError(platform::kErrorWriteFault);
        return false;
    }
    std::string PathOf(platform::HANDLE handle) const {
        auto found = m_paths.find(handle);
        return found == m_paths.end() ? std::string() : found->second;
    }

    platform::FileEnv& m_base;
    Watch m_watch;
    std::map<platform::HANDLE, std::string> m_paths;  // open files and mappings
    std::map<const void*, std::string> m_views;
};

}  // namespace IndexEngine::testing
