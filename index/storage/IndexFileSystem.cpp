/*
 * Wraps the file environment's calls for files and folders, adding the folder syncs that make a
 * created, renamed or deleted name durable.
 */
#include "index/IndexFileSystem.h"

#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/SystemError.h"

namespace IndexEngine {

namespace IndexFiles {

bool FileExists(platform::FileEnv& env, const std::string& path) {
    const std::uint32_t attributes = env.Attributes(path.c_str());
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // before that bit is tested. FolderExists needs the same test, or a missing path would pass
    // for a folder.
    return attributes != 0xFFFFFFFFu && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(platform::FileEnv& env, const std::string& path) {
    const std::uint32_t attributes = env.Attributes(path.c_str());
    return attributes != 0xFFFFFFFFu && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// With syncFolder set, false can also mean that the file is gone but its folder could not be
// synced.
bool DeleteFile(platform::FileEnv& env, const std::string& path, bool syncFolder) {
    if (!env.Delete(path.c_str())) {
        return false;
    }
    return !syncFolder || SyncFolderOf(env, path);
}

bool RenameFile(platform::FileEnv& env, const std::string& from, const std::string& to,
                bool syncFolder) {
    if (!env.Rename(from.c_str(), to.c_str())) {
        return false;
    }
    // The folder synced is that of the new name, which covers both names when the file stays in
    // its folder.
    return !syncFolder || SyncFolderOf(env, to);
}

// Trailing slashes do not count: "/a/b/" gives "/a", "/a" gives "/", and "a" gives ".".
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

bool SyncFolderOf(platform::FileEnv& env, const std::string& path) {
    const std::string folder = ParentFolder(path);
    return env.SyncFolder(folder.c_str());
}

// Creates missing parents first and syncs the parent of each folder made. With only "/a" present,
// "/a/b/c" makes "/a/b" and syncs "/a", then makes "/a/b/c" and syncs "/a/b". An empty path fails.
bool ForceFolders(platform::FileEnv& env, const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed.empty() || FolderExists(env, trimmed)) {
        return !trimmed.empty();
    }
    std::string parent = ParentFolder(trimmed);
    // "/" and "." can be their own parents, so comparing the two ends the recursion.
    if (parent != trimmed && !FolderExists(env, parent) && !ForceFolders(env, parent)) {
        return false;
    }
    // A folder that someone else created since the test above is accepted.
    if (!env.CreateFolder(trimmed.c_str()) && platform::GetLastError() != kErrorFileExists) {
        return false;
    }
    return SyncFolderOf(env, trimmed);
}

bool RemoveFolder(platform::FileEnv& env, const std::string& path) {
    if (!env.RemoveFolder(path.c_str())) {
        return false;
    }
    return SyncFolderOf(env, path);
}

}  // namespace IndexFiles

}  // namespace IndexEngine
