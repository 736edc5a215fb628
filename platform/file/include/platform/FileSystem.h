// Folder and file-system services of the platform layer: attributes, folder searches through
// search handles, creation and removal, copy and move, free disk space, the computer's name.
// Thread-safe: every call stands alone; search handles belong to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KernelHandle.h"
#include "platform/Time.h"

namespace platform {

struct FileAttributeData {
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;  // FILETIME
};

struct FindData : FileAttributeData {
    std::string name;
};

// Attributes of what a path names: FILE_ATTRIBUTE_DIRECTORY for a folder, _READONLY when the
// user may not write it, _HIDDEN when its name starts with '.', _REPARSE_POINT for a symbolic
// link (whose target gives the other bits; a dangling link is a plain entry), _NORMAL when no
// other bit is set. False with the last error when nothing is there.
bool GetFileAttributesEx(const char* path, FileAttributeData* data);
// The attributes, or 0xFFFFFFFF with the last error.
std::uint32_t GetFileAttributes(const char* path);
// FILE_ATTRIBUTE_READONLY removes (set) or gives back the owner's (clear) write permission; the
// other bits have no counterpart here and are accepted without effect.
bool SetFileAttributes(const char* path, std::uint32_t attributes);

// A search of the entries of a folder whose names match the last part of `pattern` ('*' and
// '?'; "*.*" matches every name). "." and ".." are entries as well. Entries come in byte order
// of their names. INVALID_HANDLE_VALUE with kErrorFileNotFound when nothing matches, or the
// error of the folder; the handle is closed with FindClose.
HANDLE FindFirstFile(const char* pattern, FindData* data);
// The next entry; false with kErrorNoMoreFiles at the end.
bool FindNextFile(HANDLE search, FindData* data);

bool CopyFile(const char* from, const char* to, bool failIfExists);
// Renames within one file system; an existing target fails with kErrorAlreadyExists.
bool MoveFile(const char* from, const char* to);
// Moves a file, replacing an existing target; across file systems by a copy.
bool MoveFileReplacing(const char* from, const char* to);
// Makes the entries of a folder durable (after a rename or a new file in it).
bool FlushFolder(const char* path);
// Fault injection for tests: while `error` (an errno value) is not 0, FlushFolder fails with it.
void SetFolderFlushFault(int error);

bool GetDiskFreeSpaceEx(const char* path, std::uint64_t* availableToUser, std::uint64_t* total,
                        std::uint64_t* free);
bool GetComputerName(std::string* name);

}  // namespace platform
