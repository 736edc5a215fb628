// Attributes, folder searches and the other folder services over POSIX calls.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/File.h"
#include "platform/SystemError.h"

namespace platform {
namespace {

// Counts in units of 100 ns: a time 1.5 s after the Unix epoch adds 10,000,000 + 5,000,000 to
// kFileTimeUnixEpoch. Anything below 100 ns is dropped.
std::uint64_t ToFileTime(const struct timespec& time) {
    return kFileTimeUnixEpoch + static_cast<std::uint64_t>(time.tv_sec) * 10000000ull +
           static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

// Trailing slashes go first, so "a/b//" gives "b". A lone "/" survives the loop and then gives an
// empty string, so callers must check the size before they index.
std::string BaseName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Holds a finished listing: FindFirstFile fills and sorts the entries once, and FindNextFile only
// moves the index on. Files created after that do not show up in a running search.
class SearchObject : public KernelObject {
public:
    Kind GetKind() const override { return Kind::kFindSearch; }
    std::vector<FindData> entries;
    std::size_t next = 0;
};

// "*.*" is taken as "everything", since fnmatch would demand a dot and miss a name like
// "Makefile". With flags 0 a wildcard also matches a leading dot.
bool MatchesFilter(const std::string& filter, const std::string& name) {
    if (filter == "*.*" || filter == "*") {
        return true;
    }
    return ::fnmatch(filter.c_str(), name.c_str(), 0) == 0;
}

}  // namespace

bool GetFileAttributesEx(const char* path, FileAttributeData* data) {
    struct stat link = {};
    if (::lstat(path, &link) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    struct stat info = link;
    std::uint32_t attributes = 0;
    // The link itself is marked, but type, size and time come from its target. When the target
    // cannot be reached, the link's own data stands in, so a dangling link is still reported.
    if (S_ISLNK(link.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (::stat(path, &info) != 0) {
            info = link;
        }
    }
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    // access follows links, so a dangling link gives ENOENT, which says nothing about write
    // permission and must not mark the entry read-only.
    if (::access(path, W_OK) != 0 && errno != ENOENT) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    const std::string name = BaseName(path);
    // The size test leaves out ".", and ".." is excluded by name; ".git" counts as hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    // NORMAL is only reported alone, when no other attribute was found.
    if (attributes == 0) {
        attributes = FILE_ATTRIBUTE_NORMAL;
    }
    data->attributes = attributes;
    data->size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
    data->lastWriteTime = ToFileTime(info.st_mtim);
    return true;
}

std::uint32_t GetFileAttributes(const char* path) {
    FileAttributeData data;
    if (!GetFileAttributesEx(path, &data)) {
        return 0xFFFFFFFFu;
    }
    return data.attributes;
}

// Only the read-only bit has an effect. Setting it turns 0664 into 0444; clearing it gives write
// permission back to the owner alone, so the result is 0644, not 0664.
bool SetFileAttributes(const char* path, std::uint32_t attributes) {
    struct stat info = {};
    if (::stat(path, &info) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    mode_t mode = info.st_mode & 07777;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else {
        mode |= S_IWUSR;
    }
    // An unchanged mode skips chmod, which would fail for a caller who does not own the file.
    if (mode != (info.st_mode & 07777) && ::chmod(path, mode) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

HANDLE FindFirstFile(const char* pattern, FindData* data) {
    const std::string text = pattern;
    const std::size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : text.substr(0, slash + 1);
    const std::string filter = slash == std::string::npos ? text : text.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        // A missing folder is reported apart from a folder without matches, which gives
        // kErrorFileNotFound below.
        SetLastError(errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<SearchObject>();
    errno = 0;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!MatchesFilter(filter, name)) {
            continue;
        }
        FindData found;
        found.name = name;
        // The folder keeps its trailing slash from the split, so only "." needs one added.
        const std::string full = folder + (folder.back() == '/' ? "" : "/") + name;
        if (!GetFileAttributesEx(full.c_str(), &found)) {
            continue;  // removed while listing
        }
        search->entries.push_back(found);
    }
    ::closedir(dir);
    if (search->entries.empty()) {
        SetLastError(kErrorFileNotFound);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order; sorting makes the results repeatable.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    *data = search->entries[0];
    search->next = 1;
    return RegisterHandle(search);
}

// The local object keeps the search alive while the raw pointer is in use. At the end the index
// stays put, so further calls keep failing with kErrorNoMoreFiles.
bool FindNextFile(HANDLE handle, FindData* data) {
    auto object = LookupHandle(handle);
    auto* search = dynamic_cast<SearchObject*>(object.get());
    if (search == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(kErrorNoMoreFiles);
        return false;
    }
    *data = search->entries[search->next++];
    return true;
}

bool CopyFile(const char* from, const char* to, bool failIfExists) {
    const HANDLE source =
        CreateFile(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (source == INVALID_HANDLE_VALUE) {
        return false;
    }
    const HANDLE target =
        CreateFile(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0);
    if (target == INVALID_HANDLE_VALUE) {
        // Saved first, so that closing the source cannot replace the reason for the failure.
        const std::uint32_t error = GetLastError();
        CloseHandle(source);
        SetLastError(error);
        return false;
    }
    std::vector<char> block(1 << 16);
    bool ok = true;
    for (;;) {
        std::uint32_t got = 0;
        std::uint32_t put = 0;
        if (!ReadFile(source, block.data(), static_cast<std::uint32_t>(block.size()), &got)) {
            ok = false;
            break;
        }
        // A successful read of 0 bytes marks the end: a file of 131,072 bytes takes two full
        // blocks and a third, empty read.
        if (got == 0) {
            break;
        }
        if (!WriteFile(target, block.data(), got, &put)) {
            ok = false;
            break;
        }
    }
    const std::uint32_t error = GetLastError();
    CloseHandle(source);
    CloseHandle(target);
    if (!ok) {
        SetLastError(error);
    }
    return ok;
}

bool MoveFile(const char* from, const char* to) {
    struct stat info = {};
    // lstat rather than stat, so that a dangling link at the target also counts as existing;
    // rename would replace it.
    if (::lstat(to, &info) == 0) {
        SetLastError(kErrorAlreadyExists);
        return false;
    }
    if (::rename(from, to) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool MoveFileReplacing(const char* from, const char* to) {
    if (::rename(from, to) == 0) {
        return true;
    }
    // Only a move across file systems falls through to the copy, which is not a single step as
    // rename is.
    if (errno != EXDEV) {
        SetLastErrorFromErrno();
        return false;
    }
    // Another file system: the copy takes the target's place, then the source goes.
    if (!CopyFile(from, to, false)) {
        // The source has not been touched yet, so a failed copy does not lose it.
        return false;
    }
    ::unlink(from);
    return true;
}

namespace {
// An errno value that FlushFolder reports instead of syncing; 0 turns this off.
int g_folderFlushFault = 0;
}  // namespace

void SetFolderFlushFault(int error) {
    g_folderFlushFault = error;
}

bool FlushFolder(const char* path) {
    if (g_folderFlushFault != 0) {
        SetLastErrorFromErrno(g_folderFlushFault);
        return false;
    }
    // O_DIRECTORY refuses a path that is not a folder. A read-only descriptor is enough for fsync.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    const int result = ::fsync(fd);
    // Read before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        SetLastErrorFromErrno(error);
        return false;
    }
    return true;
}

// Each output may be null and is then skipped. The space available to the user can be below the
// free space, since a file system may reserve blocks for privileged processes.
bool GetDiskFreeSpaceEx(const char* path, std::uint64_t* availableToUser, std::uint64_t* total,
                        std::uint64_t* free) {
    struct statvfs info = {};
    if (::statvfs(path, &info) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    // The block counts are in fragments, so 1,000 blocks with f_frsize 4,096 are 4,096,000 bytes,
    // whatever f_bsize says; f_bsize only serves when f_frsize is 0.
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    if (availableToUser != nullptr) {
        *availableToUser = static_cast<std::uint64_t>(info.f_bavail) * unit;
    }
    if (total != nullptr) {
        *total = static_cast<std::uint64_t>(info.f_blocks) * unit;
    }
    if (free != nullptr) {
        *free = static_cast<std::uint64_t>(info.f_bfree) * unit;
    }
    return true;
}

bool GetComputerName(std::string* name) {
    char buffer[256] = {};
    // The last byte is held back and stays zero, so the buffer is terminated even if a long name
    // is cut off.
    if (::gethostname(buffer, sizeof(buffer) - 1) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    *name = buffer;
    return true;
}

}  // namespace platform
