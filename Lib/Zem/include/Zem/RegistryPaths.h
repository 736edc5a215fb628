// Registry paths split into root key and key path, a program's registered path under App
// Paths, the program's autostart entry (an XDG autostart desktop entry in place of the Run
// key), and the shell's special folders, which come from the XDG user folders.
// Thread-safe: no state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ZemException.h"
#include "Zem/ZemRegistry.h"

namespace Zem {

class EGetShellFolderPathError : public ZemExceptionT<EGetShellFolderPathError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EGetShellFolderPathError";
    using ExceptionT::ExceptionT;
};

class EGetGlobalFolderPathError
    : public ZemExceptionT<EGetGlobalFolderPathError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EGetGlobalFolderPathError";
    using ExceptionT::ExceptionT;
};

// "HKEY_LOCAL_MACHINE\Software\A" gives HKEY_LOCAL_MACHINE and "Software\A"; a path that does
// not start with "HKEY_" gives HKEY_CURRENT_USER and the whole path.
void SplitRegistryPath(const std::string& path, HKEY& rootKey, std::string& subPath);

// The default value (not expanded) of the key "<exeName>" under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion\App Paths", read with query access only; empty
// when the key or the value is missing, for a name that is empty or holds a backslash (it would
// name another key), and on any registry error.
std::string GetAppPath(const std::string& exeName);

// Writes the autostart entry named by the trimmed name that runs the trimmed command line;
// false on failure.
bool AddStartupRunEntry(const std::string& name, const std::string& commandLine, bool allUsers);
// Removes it; a missing entry and every failure are ignored.
void RemoveStartupRunEntry(const std::string& name, bool allUsers);

// The shell folder of an index (0 Desktop ... 22 My Video) for the user (scope 0) or all
// users (scope 1), with a trailing "/"; empty for a folder that has no counterpart here.
void GetShellFolderPath(std::int32_t folder, std::int32_t scope, std::string& path);

// The common folders 0 "CommonFilesDir", 1 "ProgramFilesDir", 2 "WallPaperDir": the value of
// that name under HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion" when one is
// set, else this system's folder (the user's shared application data, the folder of the
// program's installation, the system's backgrounds), with a trailing "/".
// EGetGlobalFolderPathError for any other index.
void GetGlobalFolderPath(std::int32_t folder, std::string& path);
// The name of a common folder (empty for another index).
const char* GlobalFolderValueName(std::int32_t folder);

}  // namespace Zem
