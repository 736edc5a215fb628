// For crash tests: a file system that keeps apart what was written but not yet made durable and
// can lose power at a chosen call. It works over another file system (the real files stay where
// they are, so mapped views work as ever) and keeps a model of what a disk would hold after a
// power cut: the data of each file as of its last sync (or synced view range), and the entries of
// each folder as of its last folder sync. Losing power rewrites the tree under the root to that
// model: unsynced data dropped (or torn: the first half of its changed 512-byte sectors kept),
// names created, renamed or deleted since their folder's last sync put back as they were. The
// model is the disk: syncs are recorded there and not passed on to the file system below.
// Not thread-safe: one thread (the test's) makes every file call while a state is armed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileEnv.h"

namespace vreltest {

enum class PowerLossMode {
    kDrop,  // every unsynced change is lost
    kTear   // of each file's unsynced changes, a prefix at a sector boundary survives
};

constexpr int kPowerLostExitCode = 77;

// "Dropped" or "Torn", for the names of tests run in both modes.
inline std::string PowerLossModeName(PowerLossMode mode) {
    return mode == PowerLossMode::kDrop ? "Dropped" : "Torn";
}

// The shared model of one tree; several file systems (one per copy of the file library in the
// process) may report to it.
class PowerLossState {
public:
    // Takes everything under `root` as durable.
    explicit PowerLossState(const std::string& root);

    // Counts the file calls from 1 again and loses power at call `at` (0: count only), then runs
    // the action (by default the process ends at once with kPowerLostExitCode).
    void CutAt(int at, PowerLossMode mode);
    void OnCut(std::function<void()> action) { m_onCut = std::move(action); }
    int Events() const { return m_events; }
    // One letter for each call counted since CutAt: 'w' write (also a creation or a size
    // change), 's' sync of a file or a view, 'f' sync of a folder, 'r' rename, 'd' delete,
    // 'm' new folder.
    const std::string& Calls() const { return m_calls; }
    // Rewrites the tree to what survives; the model then holds what is on disk.
    void LosePower(PowerLossMode mode);
    // A full disk: while set, what needs more room (a write past a file's end, a larger size
    // or mapping) fails with kErrorDiskFull, and the free space is 0. Writes over a file's own
    // bytes still go through, as on a disk.
    // (Set from any thread.)
    void SetNoSpace(bool full) { m_noSpace.store(full); }
    bool NoSpace() const { return m_noSpace.load(); }

    // Reported by the file systems. Paths outside the root are ignored.
    void Event(char kind);
    std::uint64_t Opened(const std::string& path);
    void Synced(std::uint64_t id);
    void SyncedRange(std::uint64_t id, std::uint64_t offset, std::uint64_t length);
    void SyncedFolder(const std::string& path);
    void Renamed(const std::string& from, const std::string& to);
    void Removed(const std::string& path);
    void FolderCreated(const std::string& path);

private:
    struct Node {
        std::uint64_t id;
        bool folder;
    };
    bool Inside(const std::string& path) const;
    std::string PathOf(std::uint64_t id) const;
    std::string Read(const std::string& path) const;
    void Snapshot();
    void Collect(std::uint64_t folder, const std::string& path,
                 std::map<std::string, Node>& tree) const;

    std::string m_root;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_rootId = 0;
    std::map<std::string, Node> m_names;  // what the tree holds now, by normal path
    std::map<std::uint64_t, std::string> m_durableData;
    std::map<std::uint64_t, std::map<std::string, Node>> m_durableEntries;  // of each folder
    int m_events = 0;
    std::string m_calls;
    int m_cutAt = 0;
    PowerLossMode m_mode = PowerLossMode::kDrop;
    std::function<void()> m_onCut;
    std::atomic<bool> m_noSpace{false};
};

// The calls to cut at, from 1: every call that is not a write, and of the writes the first and
// then every `writeStep`-th.
std::vector<int> CutPoints(const std::string& calls, int writeStep);

// A file system over `base` that reports to `state`: every call is forwarded, and the calls that
// change or sync files and folders count as cut points.
class PowerLossFileEnv final : public platform::FileEnv {
public:
    PowerLossFileEnv(platform::FileEnv& base, PowerLossState& state)
        : m_base(base), m_state(state) {}

    platform::HANDLE OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flags) override;
    bool Read(platform::HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) override {
        return m_base.Read(file, data, size, done);
    }
    bool Write(platform::HANDLE file, const void* data, std::uint32_t size,
               std::uint32_t* done) override;
    bool ReadAt(platform::HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) override {
        return m_base.ReadAt(file, data, size, offset, done);
    }
    // A positioned write is never write-through: it waits for the file's next sync.
    bool WriteAt(platform::HANDLE file, const void* data, std::size_t size,
                 std::uint64_t offset) override;
    bool Seek(platform::HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
              std::uint32_t method) override {
        return m_base.Seek(file, distance, newPosition, method);
    }
    bool Size(platform::HANDLE file, std::uint64_t* size) override {
        return m_base.Size(file, size);
    }
    bool Truncate(platform::HANDLE file) override;
    bool Sync(platform::HANDLE file) override;
    bool Close(platform::HANDLE handle) override;
    platform::HANDLE Map(platform::HANDLE file, std::uint32_t protect, std::uint64_t size) override;
    void* MapView(platform::HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                  std::size_t length) override;
    bool SyncView(const void* address, std::size_t length) override;
    bool Unmap(const void* address) override;
    std::uint32_t Attributes(const char* path) override { return m_base.Attributes(path); }
    bool Rename(const char* from, const char* to) override;
    bool RenameReplacing(const char* from, const char* to) override;
    bool Delete(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool RemoveFolder(const char* path) override;
    bool SyncFolder(const char* path) override;
    bool FreeSpace(const char* path, std::uint64_t* available) override;

private:
    // Whether writing `size` bytes at `offset` makes the file longer.
    bool Grows(platform::HANDLE file, std::uint64_t offset, std::size_t size);
    struct View {
        std::uint64_t id;
        std::uint64_t offset;
        std::size_t length;
    };
    platform::FileEnv& m_base;
    PowerLossState& m_state;
    std::map<platform::HANDLE, std::uint64_t> m_files;  // open files (and mappings) to their ids
    std::set<platform::HANDLE> m_writeThrough;
    std::map<const void*, View> m_views;
};

}  // namespace vreltest
