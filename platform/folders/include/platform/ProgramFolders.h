// The folders of the program: the user data folder (index, queue, logs), the settings folder
// (the registry store, INI files), a private temporary folder, and the XDG user folders.
// Paths are UTF-8 and end with "/". Thread-safe; the folders are created on first use.
#pragma once

#include <string>

namespace platform {

// The program's name in folder names.
constexpr const char kProgramFolderName[] = "TalvorenDesktopSearch";

// $XDG_DATA_HOME/TalvorenDesktopSearch/ (default ~/.local/share/...), created when missing.
std::string UserDataFolder();
// $XDG_DATA_HOME/ itself (default ~/.local/share/), the user's local application data; not
// created.
std::string DataHomeFolder();

// $XDG_CONFIG_HOME/TalvorenDesktopSearch/ (default ~/.config/...), created when missing.
std::string SettingsFolder();

// A folder of this user only (mode 0700) under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp,
// created exclusively; a folder of that name owned by another user, or not private, is
// refused and another name is chosen. Empty when none can be had.
std::string PrivateTempFolder();

// The XDG user folder of a kind ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES",
// "VIDEOS", "TEMPLATES", "PUBLICSHARE") from user-dirs.dirs, else the XDG default; empty for
// an unknown kind.
std::string XdgUserFolder(const std::string& kind);

// The user's home folder, with a trailing "/".
std::string HomeFolder();

// Creates a folder and its parents (mode 0700 for the ones made); false on failure.
bool CreateFolders(const std::string& path);

}  // namespace platform
