/*
 * A file system in memory behind Win32-style calls with handles, share modes and last-error codes.
 * A map leads from normalized absolute paths to entries, and the bytes of each file live in an
 * anonymous memfd, so real pread, pwrite, ftruncate and mmap calls do the work. OpenFile and Map
 * create an Object whose address is the handle; MapView records a View. Entries, handles and views
 * share the Inode, whose descriptor closes when the last of them is gone. The entry points take
 * m_mutex, and the helpers expect it to be held already.
 */
#include "vreltest/MemoryFileEnv.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/File.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"

namespace vreltest {

using platform::HANDLE;

// Owns the descriptor. Copying is disabled because two copies would both close it.
struct MemoryFileEnv::Inode {
    explicit Inode(int descriptor) : fd(descriptor) {}
    ~Inode() { ::close(fd); }
    Inode(const Inode&) = delete;
    Inode& operator=(const Inode&) = delete;

    // Asks the descriptor each time, since any opener or a growing mapping may have changed the
    // length. A failing fstat counts as 0.
    std::uint64_t Length() const {
        struct stat info = {};
        return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }

    int fd;
    int sharedLocks = 0;  // openers that let others read (and write) beside them
    // Held by at most one opener; while it is set, OpenFile refuses every other open of this file.
    bool exclusiveLock = false;
};

// An open file or a mapping of one.
struct MemoryFileEnv::Object {
    std::shared_ptr<Inode> inode;
    // Find compares this flag, so a file handle is not accepted where a mapping is wanted, nor the
    // reverse.
    bool mapping = false;
    bool reads = false;
    bool writes = false;
    bool exclusive = false;  // the lock this opener holds
    // Kept for each opener, because the descriptor is common to all of them. ReadAt and WriteAt
    // leave it alone.
    std::uint64_t position = 0;
    std::uint64_t size = 0;  // of a mapping
};

namespace {

// Returns false so that callers can set the error and leave in one expression, as in "condition ||
// Fail(error)".
bool Fail(std::uint32_t error) {
    platform::SetLastError(error);
    return false;
}

// Expects a path from Normal: "/a/b" gives "/a", and "/a" gives "/".
std::string ParentOf(const std::string& normal) {
    const std::size_t slash = normal.rfind('/');
    return slash == 0 ? "/" : normal.substr(0, slash);
}

// The character after the prefix must be a slash, so "/ab" is not under "/a". A path is not under
// itself. The root already ends in its slash and needs no such check.
bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

}  // namespace

MemoryFileEnv::MemoryFileEnv() {
    // The root exists from the start and no call removes it; the climb in ParentIsFolder relies on
    // it to end.
    m_entries["/"].folder = true;
}

MemoryFileEnv::~MemoryFileEnv() {
    // Views still mapped are released here, as View itself does not unmap.
    for (const auto& [address, view] : m_views) {
        ::munmap(const_cast<void*>(address), view.length);
    }
}

// Resolves the path by its text alone and makes it absolute: "a/./b//../c" becomes "/a/c".
// Relative paths start at the root, and ".." at the root stays there. The results are the keys of
// m_entries, so paths from callers have to pass through here before a lookup.
std::string MemoryFileEnv::Normal(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    // The last part moves at to size + 1, which ends the loop; an empty part, as after a closing
    // slash, is dropped.
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string normal;
    for (const std::string& part : parts) {
        normal += '/';
        normal += part;
    }
    return normal.empty() ? "/" : normal;
}

// Sets no error for a missing path, unlike Existing. The pointer is good until the entry is
// erased.
const MemoryFileEnv::Entry* MemoryFileEnv::Lookup(const std::string& path) const {
    const auto found = m_entries.find(path);
    return found == m_entries.end() ? nullptr : &found->second;
}

// Climbs to the nearest ancestor that exists and chooses the error by its kind. If "/a" is a file,
// "/a/b/c" gives kErrorPathNotFound; if there is only the root, "/x/y" gives kErrorFileNotFound.
bool MemoryFileEnv::ParentIsFolder(const std::string& path) const {
    if (path == "/") {
        return true;
    }
    // As a path through a file fails on POSIX with ENOTDIR, through nothing with ENOENT.
    const std::string parent = ParentOf(path);
    std::string folder = parent;
    const Entry* entry = Lookup(folder);
    while (entry == nullptr) {
        folder = ParentOf(folder);
        entry = Lookup(folder);
    }
    if (!entry->folder) {
        return Fail(platform::kErrorPathNotFound);
    }
    return folder == parent || Fail(platform::kErrorFileNotFound);
}

bool MemoryFileEnv::HasChildren(const std::string& path) const {
    const auto next = m_entries.upper_bound(path);
    return next != m_entries.end() && IsUnder(next->first, path);
}

// Finds an entry or sets the last error that explains why not, so callers that get end() just
// return their failure value.
std::map<std::string, MemoryFileEnv::Entry>::iterator MemoryFileEnv::Existing(
    const std::string& name) {
    if (!ParentIsFolder(name)) {
        return m_entries.end();
    }
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        platform::SetLastError(platform::kErrorFileNotFound);
    }
    return found;
}

// Any handle that is unknown, closed or of the other kind gives kErrorInvalidHandle. The Object
// still belongs to m_handles, so the pointer must not be used after the entry is erased.
MemoryFileEnv::Object* MemoryFileEnv::Find(HANDLE handle, bool mapping) const {
    const auto found = m_handles.find(handle);
    if (found == m_handles.end() || found->second->mapping != mapping) {
        platform::SetLastError(platform::kErrorInvalidHandle);
        return nullptr;
    }
    return found->second.get();
}

const MemoryFileEnv::View* MemoryFileEnv::ViewAt(const void* address) const {
    // upper_bound yields the first view that starts after the address, so the one before it is the
    // only candidate. It matches if the address lies below its end: a view of 4096 bytes at 0x1000
    // covers 0x1FFF but not 0x2000.
    auto found = m_views.upper_bound(address);
    if (found == m_views.begin()) {
        return nullptr;
    }
    --found;
    const auto* start = static_cast<const char*>(found->first);
    return static_cast<const char*>(address) < start + found->second.length ? &found->second
                                                                            : nullptr;
}

// Checks run before changes: the disposition, the parent, the entry and the locks are settled
// before a file is truncated or a name added, so a refused open leaves the file system as it was.
// The last parameter is ignored.
HANDLE MemoryFileEnv::OpenFile(const char* path, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition, std::uint32_t) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const std::string name = Normal(path);
    const bool reads = (access & platform::GENERIC_READ) != 0;
    const bool writes = (access & platform::GENERIC_WRITE) != 0;
    bool create = false;
    bool truncate = false;
    bool mustBeNew = false;
    switch (disposition) {
        case platform::CREATE_NEW:
            create = mustBeNew = true;
            break;
        case platform::CREATE_ALWAYS:
            create = truncate = true;
            break;
        case platform::OPEN_EXISTING:
            break;
        case platform::OPEN_ALWAYS:
            create = true;
            break;
        case platform::TRUNCATE_EXISTING:
            truncate = true;
            break;
        default:
            Fail(platform::kErrorInvalidParameter);
            return platform::INVALID_HANDLE_VALUE;
    }
    if (!ParentIsFolder(name)) {
        return platform::INVALID_HANDLE_VALUE;
    }
    const Entry* entry = Lookup(name);
    // Comes before the CREATE_NEW check, so opening a folder is always denied access and never
    // reported as an existing file.
    if (entry != nullptr && entry->folder) {
        Fail(platform::kErrorAccessDenied);
        return platform::INVALID_HANDLE_VALUE;
    }
    if (entry != nullptr && mustBeNew) {
        Fail(platform::kErrorFileExists);
        return platform::INVALID_HANDLE_VALUE;
    }
    if (entry == nullptr && !create) {
        Fail(platform::kErrorFileNotFound);
        return platform::INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<Inode> inode;
    if (entry != nullptr) {
        inode = entry->inode;
    } else {
        // The name is a mere label and need not be unique; each call makes a separate empty file.
        const int fd = ::memfd_create("vrel-memory-file", MFD_CLOEXEC);
        if (fd < 0) {
            platform::SetLastErrorFromErrno();
            return platform::INVALID_HANDLE_VALUE;
        }
        inode = std::make_shared<Inode>(fd);
    }
    // The locks of the POSIX file system: a writer that does not share both reading and writing
    // (or does not read) takes the whole file; everyone else shares it.
    const bool sharesAll =
        (share & platform::FILE_SHARE_READ) != 0 && (share & platform::FILE_SHARE_WRITE) != 0;
    // For example, write access alone is exclusive even if everything is shared, read and write
    // with both share flags is not, and reading alone never is.
    const bool exclusive = writes && (!sharesAll || !reads);
    // An exclusive holder blocks everyone; shared holders block just a newcomer that wants
    // exclusivity.
    if (inode->exclusiveLock || (exclusive && inode->sharedLocks > 0)) {
        Fail(platform::kErrorSharingViolation);
        return platform::INVALID_HANDLE_VALUE;
    }
    // Done after the lock check, so that a sharing violation does not cost the file its bytes.
    if (truncate && ::ftruncate(inode->fd, 0) != 0) {
        platform::SetLastErrorFromErrno();
        return platform::INVALID_HANDLE_VALUE;
    }
    // A new name appears only once nothing can fail any more.
    if (entry == nullptr) {
        m_entries[name] = Entry{false, inode};
    }
    if (exclusive) {
        inode->exclusiveLock = true;
    } else {
        ++inode->sharedLocks;
    }
    auto object = std::make_unique<Object>();
    object->inode = inode;
    object->reads = reads;
    object->writes = writes;
    object->exclusive = exclusive;
    // Taken before the move, which empties the pointer. The Object itself stays at this address
    // until Close.
    const HANDLE handle = object.get();
    m_handles[handle] = std::move(object);
    platform::SetLastError(platform::kErrorSuccess);
    return handle;
}

bool MemoryFileEnv::Transfer(HANDLE file, bool write, void* data, std::size_t size,
                             std::uint64_t offset, std::size_t* done, bool atPosition) {
    *done = 0;
    // Carries out all four read and write calls. With atPosition the offset passed in is replaced
    // by the opener's position.
    Object* object = Find(file, false);
    if (object == nullptr) {
        return false;
    }
    if (!(write ? object->writes : object->reads)) {
        return Fail(platform::kErrorAccessDenied);
    }
    if (atPosition) {
        offset = object->position;
    }
    const int fd = object->inode->fd;
    // The positioned calls do not touch the descriptor's own offset, which all openers of the file
    // would share.
    const ssize_t moved = write ? ::pwrite(fd, data, size, static_cast<off_t>(offset))
                                : ::pread(fd, data, size, static_cast<off_t>(offset));
    if (moved < 0) {
        platform::SetLastErrorFromErrno();
        return false;
    }
    *done = static_cast<std::size_t>(moved);
    if (atPosition) {
        // Advances by what was really moved, also after a short write that is reported as a
        // failure.
        object->position += *done;
    }
    // A short read is a success, and 0 bytes mean the end of the file; a short write is reported
    // as a full disk.
    return !write || *done == size || Fail(platform::kErrorDiskFull);
}

bool MemoryFileEnv::Read(HANDLE file, void* data, std::uint32_t size, std::uint32_t* done) {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::size_t moved = 0;
    const bool ok = Transfer(file, false, data, size, 0, &moved, true);
    *done = static_cast<std::uint32_t>(moved);
    return ok;
}

bool MemoryFileEnv::Write(HANDLE file, const void* data, std::uint32_t size, std::uint32_t* done) {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::size_t moved = 0;
    // The cast serves the data pointer that Transfer uses for both directions; with write set it
    // goes to pwrite, which only reads from it.
    const bool ok = Transfer(file, true, const_cast<void*>(data), size, 0, &moved, true);
    *done = static_cast<std::uint32_t>(moved);
    return ok;
}

bool MemoryFileEnv::ReadAt(HANDLE file, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t* done) {
    std::lock_guard<std::mutex> hold(m_mutex);
    return Transfer(file, false, data, size, offset, done, false);
}

bool MemoryFileEnv::WriteAt(HANDLE file, const void* data, std::size_t size, std::uint64_t offset) {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::size_t done = 0;
    // The count is dropped, since a short write already returns false.
    return Transfer(file, true, const_cast<void*>(data), size, offset, &done, false);
}

// Moves this opener's position without touching the file. In a file of 10 bytes, -3 from FILE_END
// gives 7, while -11 fails with kErrorNegativeSeek and keeps the old position. Going past the end
// is allowed; the file grows only when something is written there.
bool MemoryFileEnv::Seek(HANDLE file, std::int64_t distance, std::uint64_t* newPosition,
                         std::uint32_t method) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Object* object = Find(file, false);
    if (object == nullptr) {
        return false;
    }
    std::int64_t base = 0;
    if (method == platform::FILE_CURRENT) {
        base = static_cast<std::int64_t>(object->position);
    } else if (method == platform::FILE_END) {
        base = static_cast<std::int64_t>(object->inode->Length());
    } else if (method != platform::FILE_BEGIN) {
        return Fail(platform::kErrorInvalidParameter);
    }
    if (base + distance < 0) {
        return Fail(platform::kErrorNegativeSeek);
    }
    object->position = static_cast<std::uint64_t>(base + distance);
    if (newPosition != nullptr) {
        *newPosition = object->position;
    }
    return true;
}

bool MemoryFileEnv::Size(HANDLE file, std::uint64_t* size) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Object* object = Find(file, false);
    if (object == nullptr) {
        return false;
    }
    *size = object->inode->Length();
    return true;
}

// Sets the end of the file at the current position, so callers seek first. A position past the end
// lengthens the file with zeros.
bool MemoryFileEnv::Truncate(HANDLE file) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Object* object = Find(file, false);
    if (object == nullptr) {
        return false;
    }
    if (!object->writes) {
        return Fail(platform::kErrorAccessDenied);
    }
    if (::ftruncate(object->inode->fd, static_cast<off_t>(object->position)) != 0) {
        platform::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

// Memory has nothing to flush, so only the handle is checked.
bool MemoryFileEnv::Sync(HANDLE file) {
    std::lock_guard<std::mutex> hold(m_mutex);
    return Find(file, false) != nullptr;
}

bool MemoryFileEnv::Close(HANDLE handle) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto found = m_handles.find(handle);
    if (found == m_handles.end()) {
        return Fail(platform::kErrorInvalidHandle);
    }
    const Object& object = *found->second;
    // Mappings took no lock in Map and have none to give back. The file's lock thus ends with its
    // own handle, even while mappings or views of it remain.
    if (!object.mapping) {
        if (object.exclusive) {
            object.inode->exclusiveLock = false;
        } else {
            --object.inode->sharedLocks;
        }
    }
    // Has to come last: object refers to what this destroys.
    m_handles.erase(found);
    return true;
}

// Failure gives nullptr here, not INVALID_HANDLE_VALUE as in OpenFile.
HANDLE MemoryFileEnv::Map(HANDLE file, std::uint32_t protect, std::uint64_t size) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Object* object = Find(file, false);
    if (object == nullptr) {
        return nullptr;
    }
    const bool writable = protect == platform::PAGE_READWRITE;
    if (!writable && protect != platform::PAGE_READONLY) {
        Fail(platform::kErrorInvalidParameter);
        return nullptr;
    }
    if (writable && !object->writes) {
        Fail(platform::kErrorAccessDenied);
        return nullptr;
    }
    const std::uint64_t length = object->inode->Length();
    // Size 0 stands for the present length of the file, and an empty file cannot be mapped that
    // way.
    if (size == 0) {
        if (length == 0) {
            Fail(platform::kErrorFileInvalid);
            return nullptr;
        }
        size = length;
    }
    // A writable mapping beyond the end grows the file at once; a read-only one is refused.
    if (size > length) {
        if (!writable) {
            Fail(platform::kErrorFileInvalid);
            return nullptr;
        }
        if (::ftruncate(object->inode->fd, static_cast<off_t>(size)) != 0) {
            platform::SetLastErrorFromErrno();
            return nullptr;
        }
    }
    auto mapping = std::make_unique<Object>();
    // With its own share of the inode, the mapping stays usable after the file handle is closed.
    mapping->inode = object->inode;
    mapping->mapping = true;
    mapping->reads = true;
    mapping->writes = writable;
    mapping->size = size;
    const HANDLE handle = mapping.get();
    m_handles[handle] = std::move(mapping);
    return handle;
}

void* MemoryFileEnv::MapView(HANDLE mapping, std::uint32_t access, std::uint64_t offset,
                             std::size_t length) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Object* object = Find(mapping, true);
    if (object == nullptr) {
        return nullptr;
    }
    const bool write = (access & platform::FILE_MAP_WRITE) != 0;
    if (write && !object->writes) {
        Fail(platform::kErrorAccessDenied);
        return nullptr;
    }
    if (offset % platform::GetAllocationGranularity() != 0) {
        Fail(platform::kErrorMappedAlignment);
        return nullptr;
    }
    if (offset >= object->size) {
        Fail(platform::kErrorInvalidParameter);
        return nullptr;
    }
    // Length 0 asks for everything from the offset to the end of the mapping.
    if (length == 0) {
        length = static_cast<std::size_t>(object->size - offset);
    }
    // Compared by subtraction, which cannot wrap because offset is below size here; offset +
    // length could overflow.
    if (length > object->size - offset) {
        Fail(platform::kErrorInvalidParameter);
        return nullptr;
    }
    // MAP_SHARED makes writes through the view visible to Read, Contents and the other views of
    // the file.
    void* address = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                           object->inode->fd, static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        platform::SetLastErrorFromErrno();
        return nullptr;
    }
    // The length is kept for munmap, and the inode so that the view outlasts the handles.
    m_views[address] = View{length, object->inode};
    return address;
}

// Accepts an address anywhere inside a view. Nothing is written, since the view already is the
// file's memory.
bool MemoryFileEnv::SyncView(const void* address, std::size_t) {
    std::lock_guard<std::mutex> hold(m_mutex);
    return ViewAt(address) != nullptr || Fail(platform::kErrorInvalidParameter);
}

// Takes the exact address MapView returned; one further inside the view is refused, though
// SyncView accepts it.
bool MemoryFileEnv::Unmap(const void* address) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto found = m_views.find(address);
    if (found == m_views.end()) {
        return Fail(platform::kErrorInvalidParameter);
    }
    ::munmap(const_cast<void*>(address), found->second.length);
    m_views.erase(found);
    return true;
}

std::uint32_t MemoryFileEnv::Attributes(const char* path) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const std::string name = Normal(path);
    const auto found = Existing(name);
    if (found == m_entries.end()) {
        return 0xFFFFFFFFu;
    }
    std::uint32_t attributes = found->second.folder ? platform::FILE_ATTRIBUTE_DIRECTORY : 0;
    // For the root this is empty, so the root is never hidden; "/a/.cfg" gives ".cfg" and is.
    const std::string base = name.substr(name.rfind('/') + 1);
    if (base.size() > 1 && base[0] == '.' && base != "..") {
        attributes |= platform::FILE_ATTRIBUTE_HIDDEN;
    }
    // NORMAL is reported only when no other attribute applies.
    return attributes == 0 ? platform::FILE_ATTRIBUTE_NORMAL : attributes;
}

bool MemoryFileEnv::Rename(const char* from, const char* to) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const std::string source = Normal(from);
    const std::string target = Normal(to);
    // An existing target is refused whatever its kind; RenameReplacing clears a file out of the
    // way beforehand.
    if (Lookup(target) != nullptr) {
        return Fail(platform::kErrorAlreadyExists);
    }
    if (!ParentIsFolder(source) || !ParentIsFolder(target)) {
        return false;
    }
    const Entry* entry = Lookup(source);
    if (entry == nullptr) {
        return Fail(platform::kErrorFileNotFound);
    }
    // A folder moved into itself, such as "/a" to "/a/b", would lose its own parent.
    if (source == "/" || IsUnder(target, source)) {
        return Fail(platform::kErrorInvalidParameter);
    }
    // The entry and, for a folder, everything under it.
    std::vector<std::pair<std::string, Entry>> moved;
    for (auto at = m_entries.find(source);
         at != m_entries.end() && (at->first == source || IsUnder(at->first, source));) {
        moved.emplace_back(target + at->first.substr(source.size()), at->second);
        at = m_entries.erase(at);
    }
    for (auto& [name, moving] : moved) {
        m_entries[name] = std::move(moving);
    }
    return true;
}

bool MemoryFileEnv::RenameReplacing(const char* from, const char* to) {
    {
        // The block releases the mutex before Rename locks it again, as a std::mutex cannot be
        // taken twice by one thread.
        std::lock_guard<std::mutex> hold(m_mutex);
        const std::string source = Normal(from);
        const std::string target = Normal(to);
        const Entry* existing = Lookup(target);
        const Entry* moving = Lookup(source);
        // The target goes only if the source exists, so a wrong source path does not destroy it.
        if (existing != nullptr && moving != nullptr && source != target) {
            // A file over a file, as rename(2) does; folders move only to a free name.
            if (existing->folder || moving->folder) {
                return Fail(existing->folder ? platform::kErrorAccessDenied
                                             : platform::kErrorAlreadyExists);
            }
            m_entries.erase(target);
        }
    }
    return Rename(from, to);
}

bool MemoryFileEnv::Delete(const char* path) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto found = Existing(Normal(path));
    if (found == m_entries.end()) {
        return false;
    }
    if (found->second.folder) {
        return Fail(platform::kErrorAccessDenied);
    }
    // Open handles and views keep the bytes, as an unlinked file's do.
    m_entries.erase(found);
    return true;
}

// Creates one level: the parent must exist already, and a file of the same name counts as existing
// too.
bool MemoryFileEnv::CreateFolder(const char* path) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const std::string name = Normal(path);
    if (Lookup(name) != nullptr) {
        return Fail(platform::kErrorFileExists);
    }
    if (!ParentIsFolder(name)) {
        return false;
    }
    m_entries[name].folder = true;
    return true;
}

bool MemoryFileEnv::RemoveFolder(const char* path) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const std::string name = Normal(path);
    const auto found = Existing(name);
    if (found == m_entries.end()) {
        return false;
    }
    if (!found->second.folder) {
        return Fail(platform::kErrorPathNotFound);
    }
    if (name == "/") {
        return Fail(platform::kErrorBusy);
    }
    if (HasChildren(name)) {
        return Fail(platform::kErrorDirNotEmpty);
    }
    m_entries.erase(found);
    return true;
}

// Confirms that the path is a folder; there is nothing to write out.
bool MemoryFileEnv::SyncFolder(const char* path) {
    std::lock_guard<std::mutex> hold(m_mutex);
    const auto found = Existing(Normal(path));
    if (found == m_entries.end()) {
        return false;
    }
    return found->second.folder || Fail(platform::kErrorPathNotFound);
}

// Reports the same figure for every existing path, file or folder.
bool MemoryFileEnv::FreeSpace(const char* path, std::uint64_t* available) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (Existing(Normal(path)) == m_entries.end()) {
        return false;
    }
    *available = m_freeSpace;
    return true;
}

// Lists files and folders as normalized paths in the order of the map, without the root.
std::vector<std::string> MemoryFileEnv::Paths() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [name, entry] : m_entries) {
        if (name != "/") {
            paths.push_back(name);
        }
    }
    return paths;
}

// Reads the bytes without a handle, so locks do not matter and writes show before the file is
// closed. A missing path, a folder and an empty file all give an empty string.
std::string MemoryFileEnv::Contents(const std::string& path) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    const Entry* entry = Lookup(Normal(path));
    if (entry == nullptr || entry->folder) {
        return std::string();
    }
    std::string bytes(static_cast<std::size_t>(entry->inode->Length()), '\0');
    const ssize_t got = ::pread(entry->inode->fd, bytes.data(), bytes.size(), 0);
    // Keeps what pread delivered; an error, -1, leaves nothing.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Counts file and mapping handles together; views are counted by OpenViews.
std::size_t MemoryFileEnv::OpenHandles() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_handles.size();
}

std::size_t MemoryFileEnv::OpenViews() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_views.size();
}

// Sets the figure that FreeSpace reports. Writes neither consult nor reduce it.
void MemoryFileEnv::SetFreeSpace(std::uint64_t bytes) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_freeSpace = bytes;
}

}  // namespace vreltest
