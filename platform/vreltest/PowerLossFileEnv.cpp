/*
 * Simulates a power failure for code that goes through a file environment, by tracking which bytes
 * and which directory entries have been synced. PowerLossFileEnv reports writes, syncs, renames,
 * deletions and folder creations to PowerLossState as numbered events before they take effect,
 * then updates the state once they succeed. The state keeps a live view (path to node) apart from
 * a durable view (data and folder entries by node id), and the sync calls copy from the first to
 * the second. At the chosen event the directory under the root is rebuilt from the durable view
 * alone. CutPoints turns the recorded event string of one run into event numbers at which later
 * runs can be cut.
 */
#include "vreltest/PowerLossFileEnv.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/File.h"
#include "platform/SystemError.h"

namespace vreltest {

namespace fs = std::filesystem;

namespace {

// Unit in which Torn compares and applies changes, so a torn file mixes old and new data only at
// multiples of 512 bytes.
constexpr std::size_t kSector = 512;

// Gives each path one spelling, since the maps are keyed by string: "/t/a/../b/" becomes "/t/b".
// The work is purely lexical, so symbolic links are not resolved and a relative path stays
// relative.
std::string Normal(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string Parent(const std::string& path) {
    return fs::path(path).parent_path().string();
}

std::string Name(const std::string& path) {
    return fs::path(path).filename().string();
}

void WriteWhole(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The durable data with the first half of the sectors in which `now` differs from it.
std::string Torn(const std::string& durable, const std::string& now) {
    const std::size_t length = std::max(durable.size(), now.size());
    std::vector<std::size_t> changed;
    for (std::size_t sector = 0; sector * kSector < length; ++sector) {
        const std::size_t at = sector * kSector;
        // The bounds test is needed because substr throws when the start lies past the end; a
        // sector missing on one side compares as empty and so counts as changed.
        const std::string before = at < durable.size() ? durable.substr(at, kSector) : "";
        const std::string after = at < now.size() ? now.substr(at, kSector) : "";
        if (before != after) {
            changed.push_back(sector);
        }
    }
    std::string torn = durable;
    // Rounds up, so a single changed sector is always applied. With sectors 0, 2 and 5 changed, (3
    // + 1) / 2 = 2 and only 0 and 2 take the new bytes.
    for (std::size_t i = 0; i < (changed.size() + 1) / 2; ++i) {
        const std::size_t at = changed[i] * kSector;
        // The file has shrunk below this sector. It used up one of the applied places but there is
        // nothing to copy, so the durable bytes stay and the result is never shorter than the
        // durable data.
        if (at >= now.size()) {
            continue;
        }
        const std::string after = now.substr(at, kSector);
        if (torn.size() < at + after.size()) {
            torn.resize(at + after.size(), '\0');
        }
        torn.replace(at, after.size(), after);
    }
    return torn;
}

}  // namespace

// The default callback leaves through _exit, so no destructors or exit handlers run and nothing
// buffered in the process reaches the rebuilt directory.
PowerLossState::PowerLossState(const std::string& root)
    : m_root(Normal(root)), m_onCut([] { ::_exit(kPowerLostExitCode); }) {
    Snapshot();
}

// Takes what is on disk under the root as fully durable. Ids continue from m_nextId and are not
// restarted, so an id held from before matches no node afterwards, and syncing it changes nothing.
void PowerLossState::Snapshot() {
    m_names.clear();
    m_durableData.clear();
    m_durableEntries.clear();
    m_rootId = m_nextId++;
    m_durableEntries[m_rootId];
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        paths.push_back(entry.path().string());
    }
    // A folder's path is a prefix of its children's paths and sorts before them, so the parent is
    // already in m_names when at(parent) looks it up; unsorted, that lookup could throw.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        const bool folder = fs::is_directory(path);
        const Node node{m_nextId++, folder};
        m_names[path] = node;
        if (folder) {
            m_durableEntries[node.id];
        } else {
            m_durableData[node.id] = Read(path);
        }
        const std::string parent = Parent(path);
        const std::uint64_t parentId = parent == m_root ? m_rootId : m_names.at(parent).id;
        m_durableEntries[parentId][Name(path)] = node;
    }
}

// Tests for the separator as well as the prefix: with root "/t/a", "/t/ab/x" is outside. The root
// itself is outside too, so callers that accept it compare with m_root separately.
bool PowerLossState::Inside(const std::string& path) const {
    return path.size() > m_root.size() && path.compare(0, m_root.size(), m_root) == 0 &&
           path[m_root.size()] == '/';
}

// Finds the current name of a node, which may have changed since it was opened. Empty means no
// live name is left, for example after a deletion or after another file was renamed over it.
std::string PowerLossState::PathOf(std::uint64_t id) const {
    for (const auto& [path, node] : m_names) {
        if (node.id == id) {
            return path;
        }
    }
    return {};
}

std::string PowerLossState::Read(const std::string& path) const {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return {};
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // Trims the buffer to what was really read, so a short read does not leave trailing zeros that
    // look like file data.
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

// Restarts the count, so `at` is relative to this call: 1 cuts at the next event, and 0 records
// events without cutting.
void PowerLossState::CutAt(int at, PowerLossMode mode) {
    m_events = 0;
    m_calls.clear();
    m_cutAt = at;
    m_mode = mode;
}

void PowerLossState::Event(char kind) {
    ++m_events;
    m_calls += kind;
    // Callers raise the event before doing the operation, so a cut at event 5 leaves the first
    // four applied and the fifth not started. m_cutAt is cleared first so that the cut happens
    // once, even if the callback returns.
    if (m_cutAt != 0 && m_events == m_cutAt) {
        m_cutAt = 0;
        LosePower(m_mode);
        m_onCut();
    }
}

// Returns the id under which later syncs find the file, or 0 for a path outside the root. A new
// name enters only the live view: until its folder is synced, a power loss drops the file even if
// its data was synced.
std::uint64_t PowerLossState::Opened(const std::string& path) {
    const std::string normal = Normal(path);
    if (!Inside(normal)) {
        return 0;
    }
    auto found = m_names.find(normal);
    if (found == m_names.end()) {
        found = m_names.emplace(normal, Node{m_nextId++, false}).first;
    }
    return found->second.id;
}

void PowerLossState::Synced(std::uint64_t id) {
    const std::string path = PathOf(id);
    if (id != 0 && !path.empty()) {
        // Replaces the whole durable copy, so a truncation becomes durable here as well, unlike in
        // SyncedRange, which never shortens it.
        m_durableData[id] = Read(path);
    }
}

void PowerLossState::SyncedRange(std::uint64_t id, std::uint64_t offset, std::uint64_t length) {
    const std::string path = PathOf(id);
    if (id == 0 || path.empty()) {
        return;
    }
    const std::uint64_t size = fs::file_size(path);
    if (offset >= size) {
        return;
    }
    // Clips the range to the end of the file, which lets callers pass an oversized length to mean
    // "to the end". Subtracting cannot wrap because offset < size was checked above.
    std::string range(static_cast<std::size_t>(std::min(length, size - offset)), '\0');
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(range.data(), static_cast<std::streamsize>(range.size()));
    std::string& durable = m_durableData[id];
    // Bytes between the old durable end and the range were never synced and read as zeros. With
    // 100 durable bytes, syncing 50 bytes at 4096 gives 4146 bytes, of which 100 to 4095 are zero.
    if (durable.size() < offset + range.size()) {
        durable.resize(offset + range.size(), '\0');
    }
    durable.replace(offset, range.size(), range);
}

void PowerLossState::SyncedFolder(const std::string& path) {
    const std::string folder = Normal(path);
    std::uint64_t id = 0;
    if (folder == m_root) {
        id = m_rootId;
    } else if (Inside(folder) && m_names.count(folder) != 0) {
        id = m_names.at(folder).id;
    } else {
        return;
    }
    std::map<std::string, Node>& entries = m_durableEntries[id];
    // Starting from empty is what makes deletions and renames out of this folder durable. Only
    // direct children are recorded; a subfolder's own entries need their own sync.
    entries.clear();
    for (const auto& [name, node] : m_names) {
        if (Parent(name) == folder) {
            entries[Name(name)] = node;
        }
    }
}

// Moves the live name, and for a folder all names below it, while node ids stay the same, so
// durable data follows the file. Durable entries are untouched: after a power loss the old name
// returns unless the folders involved were synced.
void PowerLossState::Renamed(const std::string& from, const std::string& to) {
    const std::string source = Normal(from);
    const std::string target = Normal(to);
    std::map<std::string, Node> moved;
    for (auto it = m_names.begin(); it != m_names.end();) {
        // Matching on source plus "/" keeps siblings apart: renaming "/r/a" to "/r/b" turns
        // "/r/a/x" into "/r/b/x" but leaves "/r/ab" alone.
        if (it->first == source || it->first.compare(0, source.size() + 1, source + "/") == 0) {
            moved[target + it->first.substr(source.size())] = it->second;
            it = m_names.erase(it);
        } else {
            ++it;
        }
    }
    // Inserted only after the scan, because a target that sorts later and also matches the source
    // prefix would otherwise be visited and moved again.
    for (const auto& [path, node] : moved) {
        if (Inside(path)) {
            m_names[path] = node;
        }
    }
}

void PowerLossState::Removed(const std::string& path) {
    // Durable data and the parent's durable entry are kept, so the deleted item comes back after a
    // power loss until the parent folder is synced.
    m_names.erase(Normal(path));
}

void PowerLossState::FolderCreated(const std::string& path) {
    const std::string normal = Normal(path);
    if (Inside(normal)) {
        m_names[normal] = Node{m_nextId++, true};
        m_durableEntries[m_names[normal].id];
    }
}

// Walks down from a folder through durable entries only. A synced file is therefore lost if any
// folder above it was never recorded in its own parent.
void PowerLossState::Collect(std::uint64_t folder, const std::string& path,
                             std::map<std::string, Node>& tree) const {
    auto entries = m_durableEntries.find(folder);
    if (entries == m_durableEntries.end()) {
        return;
    }
    for (const auto& [name, node] : entries->second) {
        const std::string child = path + "/" + name;
        tree[child] = node;
        if (node.folder) {
            Collect(node.id, child, tree);
        }
    }
}

void PowerLossState::LosePower(PowerLossMode mode) {
    std::map<std::string, Node> tree;
    Collect(m_rootId, m_root, tree);
    // What each surviving file holds, decided before anything is removed.
    std::map<std::string, std::string> data;
    for (const auto& [path, node] : tree) {
        if (node.folder) {
            continue;
        }
        auto durable = m_durableData.find(node.id);
        // A file whose entry was synced but whose data never was survives as an empty file.
        std::string kept = durable == m_durableData.end() ? std::string() : durable->second;
        if (mode == PowerLossMode::kTear) {
            // Tearing needs the live contents, read under the current name, which may differ from
            // the durable one. A file with no live name keeps its durable data unchanged.
            const std::string now = PathOf(node.id);
            if (!now.empty()) {
                kept = Torn(kept, Read(now));
            }
        }
        data[path] = kept;
    }
    for (const auto& entry : fs::directory_iterator(m_root)) {
        fs::remove_all(entry.path());
    }
    // The map is ordered by path, so each folder is created before the files and folders inside
    // it.
    for (const auto& [path, node] : tree) {
        if (node.folder) {
            fs::create_directory(path);
        } else {
            WriteWhole(path, data[path]);
        }
    }
    Snapshot();
}

// Keeps each event that is not a write, but only one write in writeStep, which must not be zero.
// Points count from 1 to match CutAt: "wwsw" with step 2 gives 1, 3 and 4.
std::vector<int> CutPoints(const std::string& calls, int writeStep) {
    std::vector<int> points;
    int writes = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] != 'w' || writes++ % writeStep == 0) {
            points.push_back(static_cast<int>(i) + 1);
        }
    }
    return points;
}

// ---- the file system ----

platform::HANDLE PowerLossFileEnv::OpenFile(const char* path, std::uint32_t access,
                                            std::uint32_t share, std::uint32_t disposition,
                                            std::uint32_t flags) {
    const bool writes = (access & platform::GENERIC_WRITE) != 0;
    // Any other disposition may create or empty the file, so such an open counts as a write event
    // even before data is written.
    if (writes && disposition != platform::OPEN_EXISTING) {
        m_state.Event('w');
    }
    const platform::HANDLE file = m_base.OpenFile(path, access, share, disposition, flags);
    if (file != platform::INVALID_HANDLE_VALUE) {
        m_files[file] = m_state.Opened(path);
        if ((flags & platform::FILE_FLAG_WRITE_THROUGH) != 0) {
            m_writeThrough.insert(file);
        } else {
            m_writeThrough.erase(file);
        }
    }
    return file;
}

bool PowerLossFileEnv::Write(platform::HANDLE file, const void* data, std::uint32_t size,
                             std::uint32_t* done) {
    m_state.Event('w');
    std::uint64_t position = 0;
    // Seeking by 0 from the current position only reads the position, so the space check does not
    // disturb the write that follows.
    if (m_state.NoSpace() && m_base.Seek(file, 0, &position, platform::FILE_CURRENT) &&
        Grows(file, position, size)) {
        *done = 0;
        platform::SetLastError(platform::kErrorDiskFull);
        return false;
    }
    const bool ok = m_base.Write(file, data, size, done);
    // A write-through handle makes data durable without a sync call, and this covers the whole
    // file, including earlier writes through other handles.
    if (ok && m_writeThrough.count(file) != 0 && m_files.count(file) != 0) {
        m_state.Synced(m_files.at(file));
    }
    return ok;
}

// On a full disk, overwriting existing bytes still works. In a 1000-byte file, 100 bytes at 900
// pass and 101 do not. If the size cannot be read, a non-empty write is treated as growing.
bool PowerLossFileEnv::Grows(platform::HANDLE file, std::uint64_t offset, std::size_t size) {
    std::uint64_t current = 0;
    return size > 0 && (!m_base.Size(file, &current) || offset + size > current);
}

bool PowerLossFileEnv::WriteAt(platform::HANDLE file, const void* data, std::size_t size,
                               std::uint64_t offset) {
    m_state.Event('w');
    if (m_state.NoSpace() && Grows(file, offset, size)) {
        platform::SetLastError(platform::kErrorDiskFull);
        return false;
    }
    return m_base.WriteAt(file, data, size, offset);
}

bool PowerLossFileEnv::Truncate(platform::HANDLE file) {
    m_state.Event('w');
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    // Only a truncation that would extend the file needs space; cutting it shorter passes even
    // when the disk is full.
    if (m_state.NoSpace() && m_base.Seek(file, 0, &position, platform::FILE_CURRENT) &&
        m_base.Size(file, &size) && position > size) {
        platform::SetLastError(platform::kErrorDiskFull);
        return false;
    }
    return m_base.Truncate(file);
}

bool PowerLossFileEnv::Sync(platform::HANDLE file) {
    m_state.Event('s');
    const bool ok = true;
    if (ok && m_files.count(file) != 0) {
        m_state.Synced(m_files.at(file));
    }
    return ok;
}

bool PowerLossFileEnv::Close(platform::HANDLE handle) {
    m_files.erase(handle);
    m_writeThrough.erase(handle);
    return m_base.Close(handle);
}

platform::HANDLE PowerLossFileEnv::Map(platform::HANDLE file, std::uint32_t protect,
                                       std::uint64_t size) {
    std::uint64_t current = 0;
    if (m_state.NoSpace() && m_base.Size(file, &current) && size > current) {
        platform::SetLastError(platform::kErrorDiskFull);
        return nullptr;
    }
    const platform::HANDLE mapping = m_base.Map(file, protect, size);
    if (mapping != nullptr) {
        auto found = m_files.find(file);
        // The mapping handle shares m_files with file handles, which is how MapView gets from a
        // mapping to the node id; 0 marks an unknown file.
        m_files[mapping] = found == m_files.end() ? 0 : found->second;
    }
    return mapping;
}

void* PowerLossFileEnv::MapView(platform::HANDLE mapping, std::uint32_t access,
                                std::uint64_t offset, std::size_t length) {
    void* view = m_base.MapView(mapping, access, offset, length);
    if (view != nullptr) {
        auto found = m_files.find(mapping);
        // The view holds its own copy of the id, so it can still be synced after the mapping
        // handle is closed.
        m_views[view] = View{found == m_files.end() ? 0 : found->second, offset, length};
    }
    return view;
}

bool PowerLossFileEnv::SyncView(const void* address, std::size_t length) {
    m_state.Event('s');
    const bool ok = true;
    auto view = std::find_if(m_views.begin(), m_views.end(), [&](const auto& entry) {
        const auto* start = static_cast<const std::uint8_t*>(entry.first);
        const auto* at = static_cast<const std::uint8_t*>(address);
        return at >= start && (entry.second.length == 0 || at < start + entry.second.length);
    });
    if (ok && view != m_views.end()) {
        // Turns the address into a file offset. For a view mapped at offset 4096, syncing 50 bytes
        // from 100 bytes into it covers file bytes 4196 to 4245.
        const std::uint64_t skip = static_cast<const std::uint8_t*>(address) -
                                   static_cast<const std::uint8_t*>(view->first);
        // A zero length means up to the end of the view. If the view's own length is zero too, a
        // huge value stands for "to the end of the file" and SyncedRange clips it; halving it
        // leaves it far below the overflow limit.
        const std::uint64_t bytes = length != 0                ? length
                                    : view->second.length != 0 ? view->second.length - skip
                                                               : ~std::uint64_t{0} >> 1;
        m_state.SyncedRange(view->second.id, view->second.offset + skip, bytes);
    }
    return ok;
}

bool PowerLossFileEnv::Unmap(const void* address) {
    m_views.erase(address);
    return m_base.Unmap(address);
}

bool PowerLossFileEnv::Rename(const char* from, const char* to) {
    m_state.Event('r');
    const bool ok = m_base.Rename(from, to);
    if (ok) {
        // The live names change only if the real rename succeeded, so a failed call still counts
        // as an event but leaves the model matching the disk.
        m_state.Renamed(from, to);
    }
    return ok;
}

bool PowerLossFileEnv::RenameReplacing(const char* from, const char* to) {
    m_state.Event('r');
    const bool ok = m_base.RenameReplacing(from, to);
    if (ok) {
        m_state.Renamed(from, to);
    }
    return ok;
}

bool PowerLossFileEnv::FreeSpace(const char* path, std::uint64_t* available) {
    if (m_state.NoSpace()) {
        *available = 0;
        return true;
    }
    return m_base.FreeSpace(path, available);
}

bool PowerLossFileEnv::Delete(const char* path) {
    m_state.Event('d');
    const bool ok = m_base.Delete(path);
    if (ok) {
        m_state.Removed(path);
    }
    return ok;
}

bool PowerLossFileEnv::CreateFolder(const char* path) {
    m_state.Event('m');
    const bool ok = m_base.CreateFolder(path);
    if (ok) {
        // The new folder is live only; it survives a power loss once its parent has been synced
        // with SyncFolder.
        m_state.FolderCreated(path);
    }
    return ok;
}

bool PowerLossFileEnv::RemoveFolder(const char* path) {
    m_state.Event('d');
    const bool ok = m_base.RemoveFolder(path);
    if (ok) {
        m_state.Removed(path);
    }
    return ok;
}

bool PowerLossFileEnv::SyncFolder(const char* path) {
    m_state.Event('f');
    const bool ok = true;
    if (ok) {
        // Records the names in the folder, not the contents of its files, which become durable
        // through Sync, SyncView or write-through writes.
        m_state.SyncedFolder(path);
    }
    return ok;
}

}  // namespace vreltest
