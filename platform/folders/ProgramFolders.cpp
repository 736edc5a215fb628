// The program's folders.
#include "platform/ProgramFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/SystemError.h"

namespace platform {
namespace {

// An empty path becomes "/", so callers that must not end up at the root check for emptiness
// first.
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
    const std::string value = Environment(variable);
    // A relative value is ignored, so the result does not depend on the current folder.
    if (!value.empty() && value[0] == '/') {
        return WithSlash(value);
    }
    // HomeFolder ends in a slash, so the fallback must not start with one: "/home/u/" and
    // ".config/" give "/home/u/.config/".
    return HomeFolder() + fallback;
}

// base must end in a slash. The path is returned whether or not the folders could be made.
std::string ProgramFolderUnder(const std::string& base) {
    const std::string folder = base + kProgramFolderName + "/";
    CreateFolders(folder);
    return folder;
}

bool IsPrivateFolderOfThisUser(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link fails the folder test even if it points to a
    // folder.
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    // Group and others must have no rights at all: 0700 & 077 is 0, but 0750 & 077 is 050 and is
    // refused.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

// Takes HOME, then the user database entry, then "/". The result ends in a slash, which the
// callers rely on when they append names.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::geteuid())) {
            home = entry->pw_dir;
        }
    }
    return WithSlash(home.empty() ? std::string("/") : home);
}

// Makes each missing parent in turn: "/a/b/" tries "/a", "/a/b" and then "/a/b/", which already
// exists by then. An empty path creates nothing and fails at the closing stat.
bool CreateFolders(const std::string& path) {
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (part.empty()) {
            continue;
        }
        // An existing entry is accepted here even if it is a file; the check after the loop
        // decides whether the full path is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            SetLastErrorFromErrno();
            return false;
        }
    }
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DataHomeFolder() {
    return BaseFolder("XDG_DATA_HOME", ".local/share/");
}

std::string UserDataFolder() {
    return ProgramFolderUnder(DataHomeFolder());
}

std::string SettingsFolder() {
    return ProgramFolderUnder(BaseFolder("XDG_CONFIG_HOME", ".config/"));
}

// Returns a folder that belongs to this user alone, or an empty string with the last error set. A
// relative or empty variable is passed over for the next choice.
std::string PrivateTempFolder() {
    std::string base = Environment("XDG_RUNTIME_DIR");
    if (base.empty() || base[0] != '/') {
        base = Environment("TMPDIR");
    }
    if (base.empty() || base[0] != '/') {
        base = "/tmp";
    }
    base = WithSlash(base);
    const std::string name =
        std::string(kProgramFolderName) + "-" + std::to_string(static_cast<unsigned>(::geteuid()));
    // The plain name is tried first, then the suffixes "-1" to "-99", which get past a name
    // already taken by someone else.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder =
            base + name + (attempt == 0 ? std::string() : "-" + std::to_string(attempt));
        // Either the folder was just made or it exists and passes the test. The check below covers
        // the new one too, so no path is returned without it.
        if (::mkdir(folder.c_str(), 0700) == 0 || IsPrivateFolderOfThisUser(folder)) {
            if (IsPrivateFolderOfThisUser(folder)) {
                return folder + "/";
            }
        }
    }
    SetLastError(kErrorAccessDenied);
    return std::string();
}

// Gives the folder for a kind such as "MUSIC" without creating it. An unknown kind gives an empty
// string; the match is case-sensitive.
std::string XdgUserFolder(const std::string& kind) {
    struct Default {
        const char* kind;
        const char* folder;
    };
    static const Default kDefaults[] = {
        {"DESKTOP", "Desktop"},     {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},
        {"MUSIC", "Music"},         {"PICTURES", "Pictures"},   {"VIDEOS", "Videos"},
        {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"},
    };
    const char* fallback = nullptr;
    for (const Default& entry : kDefaults) {
        if (kind == entry.kind) {
            fallback = entry.folder;
        }
    }
    if (fallback == nullptr) {
        return std::string();
    }
    // user-dirs.dirs holds lines such as XDG_MUSIC_DIR="$HOME/Music".
    const std::string home = HomeFolder();
    std::ifstream dirs(BaseFolder("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs");
    const std::string key = "XDG_" + kind + "_DIR=";
    std::string line;
    // If the file cannot be opened, the first read fails and the default is used.
    while (std::getline(dirs, line)) {
        // The key must start the line, so commented-out and indented entries do not match.
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // "$HOME/" is six characters and home already ends in a slash, so "$HOME/Music" becomes
        // "/home/u/Music".
        if (value.compare(0, 6, "$HOME/") == 0) {
            value = home + value.substr(6);
        } else if (value == "$HOME") {
            value = home;
        }
        // A value that is still not absolute is skipped and the search goes on; the first usable
        // line wins.
        if (!value.empty() && value[0] == '/') {
            return WithSlash(value);
        }
    }
    return home + fallback + "/";
}

}  // namespace platform
