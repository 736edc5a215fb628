#include "index/IndexFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/SystemError.h"

namespace IndexEngine {

namespace {

TIndexFileHook& Hook() {
    static TIndexFileHook hook;
    return hook;
}

bool Fail() {
    platform::SetLastErrorFromErrno();
    return false;
}

}  // namespace

void SetIndexFileHook(TIndexFileHook hook) {
    Hook() = std::move(hook);
}

void NotifyIndexFileHook(const char* operation, const std::string& path) {
    if (Hook()) {
        Hook()(operation, path);
    }
}

namespace IndexFiles {

bool FileExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return Fail();
    }
    return S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return Fail();
    }
    return S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
    NotifyIndexFileHook("delete", path);
    if (::unlink(path.c_str()) != 0) {
        return Fail();
    }
    return SyncFolderOf(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    NotifyIndexFileHook("rename", to);
    if (::access(to.c_str(), F_OK) == 0) {
        platform::SetLastError(kErrorAlreadyExists);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return Fail();
    }
    return SyncFolderOf(to);
}

std::string ParentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::string IncludeTrailingDelimiter(const std::string& path) {
    return (!path.empty() && path.back() == '/') ? path : path + '/';
}

bool SyncFolderOf(const std::string& path) {
    std::string folder = ParentFolder(path);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail();
    }
    NotifyIndexFileHook("sync", folder);
    bool ok = ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    if (!ok) {
        platform::SetLastErrorFromErrno(saved);
    }
    return ok;
}

bool ForceFolders(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed.empty() || FolderExists(trimmed)) {
        return !trimmed.empty();
    }
    std::string parent = ParentFolder(trimmed);
    if (parent != trimmed && !FolderExists(parent) && !ForceFolders(parent)) {
        return false;
    }
    if (::mkdir(trimmed.c_str(), 0700) != 0 && errno != EEXIST) {
        return Fail();
    }
    return SyncFolderOf(trimmed);
}

bool RemoveFolder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
            platform::SetLastError(kErrorDirNotEmpty);
            return false;
        }
        return Fail();
    }
    return SyncFolderOf(path);
}

}  // namespace IndexFiles

}  // namespace IndexEngine
