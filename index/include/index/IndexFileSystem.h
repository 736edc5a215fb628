// The index engine's access to files and folders: existence, rename with a sync of the folder,
// delete, folders, through the file system object that the index was opened on
// (platform/FileEnv.h), where tests observe every write, sync, rename and delete of an index
// file.
// Thread-safe: the functions keep no state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileEnv.h"

namespace IndexEngine {

// Windows error codes that the index reports and tests for.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorDirNotEmpty = 145;
constexpr std::uint32_t kErrorAlreadyExists = 183;

namespace IndexFiles {

// Each works on the file system `env` and sets the calling thread's last error on failure.
bool FileExists(platform::FileEnv& env, const std::string& path);
bool FolderExists(platform::FileEnv& env, const std::string& path);
// The folder is synced afterwards, unless syncFolder is false: for a delete that a rename in the
// same folder follows at once, whose sync makes both durable.
bool DeleteFile(platform::FileEnv& env, const std::string& path, bool syncFolder = true);
// Replaces nothing: fails when the target exists. The folder is synced afterwards, unless
// syncFolder is false: for an owner that syncs it once after several renames.
bool RenameFile(platform::FileEnv& env, const std::string& from, const std::string& to,
                bool syncFolder = true);
// Creates the folder with all missing parents.
bool ForceFolders(platform::FileEnv& env, const std::string& path);
// Fails with kErrorDirNotEmpty when the folder holds files.
bool RemoveFolder(platform::FileEnv& env, const std::string& path);
bool SyncFolderOf(platform::FileEnv& env, const std::string& path);
std::string ParentFolder(const std::string& path);
std::string IncludeTrailingDelimiter(const std::string& path);

}  // namespace IndexFiles

}  // namespace IndexEngine
