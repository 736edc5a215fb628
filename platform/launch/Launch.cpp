/*
 * Starts programs and finds out which program handles a link or file type. The starting functions
 * fork and learn through a close-on-exec pipe whether the exec worked, so a program that could not
 * be started differs from one that ran and failed. The lookup functions read mimeapps.list and
 * desktop files from the user's folders before the system's. A handler's desktop file name leads
 * to its Exec line, which can then be split into words.
 */
#include "platform/Launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// An unset or empty variable gives the fallback. Empty entries are dropped, so "/a::/b" gives two
// folders.
std::vector<std::string> SplitPathList(const char* value, const char* fallback) {
    const std::string text = value != nullptr && *value != 0 ? value : fallback;
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ':')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

std::string HomeRelative(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    // Only an absolute path is accepted; anything else falls back to the folder under HOME.
    // Without HOME the result is empty, which callers have to skip.
    if (value != nullptr && *value == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) + underHome : std::string();
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // The check for a regular file is needed because directories usually pass the execute check
    // too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The value of key in the group of an INI-style desktop file, or empty.
std::string ReadGroupValue(const std::string& file, const std::string& group,
                           const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // The header has to match the whole line, and any other header ends the group.
            inGroup = line == "[" + group + "]";
            continue;
        }
        if (!inGroup) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ') {
            name.pop_back();
        }
        // The first match wins, and spaces around the equals sign are dropped: "Exec = foo" gives
        // "foo". An empty value looks the same to the caller as a missing key or file.
        if (name == key) {
            std::size_t start = equals + 1;
            while (start < line.size() && line[start] == ' ') {
                ++start;
            }
            return line.substr(start);
        }
    }
    return {};
}

// The user's own folder comes first, so its entries take precedence over the system's.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const std::string home = HomeRelative("XDG_DATA_HOME", "/.local/share");
    if (!home.empty()) {
        folders.push_back(home);
    }
    for (const std::string& dir :
         SplitPathList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
        folders.push_back(dir);
    }
    return folders;
}

}  // namespace

namespace {

// The arguments as exec takes them (valid while argv lives).
std::vector<char*> ArgumentVector(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // exec finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    return args;
}

// In a new child: standard input from /dev/null, then the program; a failed exec writes its
// error to the report pipe, which otherwise closes on the exec.
[[noreturn]] void ExecChild(const std::vector<char*>& args, int reportFd, bool searchPath) {
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
    }
    if (searchPath) {
        execvp(args[0], args.data());
    } else {
        execv(args[0], args.data());
    }
    // Saved at once, since a later call may overwrite errno.
    const int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
}

// Whether the child reported a failed exec (the pipe's read end, closed here).
bool ExecFailed(int reportFd) {
    // A successful exec closes the pipe and read returns 0; any bytes received are the child's
    // errno. The caller must have closed its own write end, or the read would never end.
    int error = 0;
    ssize_t got;
    do {
        got = read(reportFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(reportFd);
    return got > 0;
}

}  // namespace

bool RunAndWait(const std::vector<std::string>& argv, int& exitCode) {
    exitCode = 0;
    // A slash is required because execv does not search PATH.
    if (argv.empty() || argv[0].find('/') == std::string::npos) {
        return false;
    }
    // Built before the fork, so the child has no memory to allocate between fork and exec.
    std::vector<char*> args = ArgumentVector(argv);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        ExecChild(args, report[1], false);
    }
    close(report[1]);
    const bool failed = ExecFailed(report[0]);
    int status = 0;
    // Waits for the program to end, and also collects a child whose exec failed, so that no zombie
    // stays behind.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed) {
        return false;
    }
    // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137, as shells report it.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Forks twice: the middle child exits at once and is collected here, while the program runs on as
// an orphan that the caller never has to wait for.
bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        return false;
    }
    std::vector<char*> args = ArgumentVector(argv);
    // The grandchild reports a failed exec through a pipe that closes on a successful one.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // A new session separates the program from the caller's terminal and process group.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            ExecChild(args, report[1], true);
        }
        // Status 1 tells the parent that the second fork failed, a case in which nothing is
        // written to the pipe.
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Returns once the grandchild's exec has succeeded or failed, not when the program ends.
    const bool failed = ExecFailed(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !failed;
}

std::string FindExecutable(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    // A name with a slash is checked as it stands, without a search through PATH.
    if (name.find('/') != std::string::npos) {
        return IsExecutableFile(name) ? name : std::string();
    }
    for (const std::string& dir : SplitPathList(std::getenv("PATH"), "/usr/bin:/bin")) {
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

// Splits at spaces and tabs outside double quotes: viewer "a b" %u gives the three words viewer, a
// b and %u. Field codes such as %u are left for the caller.
std::vector<std::string> SplitExecLine(const std::string& exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // A backslash escapes the next character only inside quotes; elsewhere it is an
            // ordinary character.
            if (c == '\\' && i + 1 < exec.size()) {
                word.push_back(exec[++i]);
            } else if (c == '"') {
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            // Set at the opening quote so that "" still counts as an empty word.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

std::string DesktopEntryExec(const std::string& desktopFile) {
    // Only a bare file name is accepted, as it is appended to each applications folder in turn.
    if (desktopFile.empty() || desktopFile.find('/') != std::string::npos ||
        desktopFile.find("..") != std::string::npos) {
        return {};
    }
    for (const std::string& folder : DataFolders()) {
        const std::string path = folder + "/applications/" + desktopFile;
        if (access(path.c_str(), R_OK) == 0) {
            // The first readable file decides, even if it has no Exec line; later folders are then
            // not consulted.
            return ReadGroupValue(path, "Desktop Entry", "Exec");
        }
    }
    return {};
}

std::string DefaultHandlerDesktopFile(const std::string& schemeOrMimeType) {
    // "mailto" becomes "x-scheme-handler/mailto", while "text/html" has a slash and is used as it
    // is.
    const std::string type = schemeOrMimeType.find('/') == std::string::npos
                                 ? "x-scheme-handler/" + schemeOrMimeType
                                 : schemeOrMimeType;
    // The order sets the precedence: user configuration, system configuration, then the data
    // folders.
    std::vector<std::string> lists;
    const std::string configHome = HomeRelative("XDG_CONFIG_HOME", "/.config");
    if (!configHome.empty()) {
        lists.push_back(configHome + "/mimeapps.list");
    }
    for (const std::string& dir : SplitPathList(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg")) {
        lists.push_back(dir + "/mimeapps.list");
    }
    for (const std::string& folder : DataFolders()) {
        lists.push_back(folder + "/applications/mimeapps.list");
    }
    for (const std::string& list : lists) {
        std::string value = ReadGroupValue(list, "Default Applications", type);
        // The value may list several handlers; of "a.desktop;b.desktop;" only "a.desktop" is
        // considered.
        const std::size_t semicolon = value.find(';');
        if (semicolon != std::string::npos) {
            value.erase(semicolon);
        }
        // A handler whose desktop file is missing or has no Exec line is passed over, and the next
        // list is tried.
        if (!value.empty() && !DesktopEntryExec(value).empty()) {
            return value;
        }
    }
    return {};
}

}  // namespace platform
