#include "index/IndexFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/File.h"
#include "platform/FileSystem.h"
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
    const std::uint32_t attributes = platform::GetFileAttributes(path.c_str());
    return attributes != 0xFFFFFFFFu && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
    const std::uint32_t attributes = platform::GetFileAttributes(path.c_str());
    return attributes != 0xFFFFFFFFu && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(const std::string& path, bool syncFolder) {
    NotifyIndexFileHook("delete", path);
    if (::unlink(path.c_str()) != 0) {
        return Fail();
    }
    return !syncFolder || SyncFolderOf(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    NotifyIndexFileHook("rename", to);
    if (!platform::MoveFile(from.c_str(), to.c_str())) {
        return false;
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
    const std::string folder = ParentFolder(path);
    NotifyIndexFileHook("sync", folder);
    return platform::FlushFolder(folder.c_str());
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
    NotifyIndexFileHook("delete", path);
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
