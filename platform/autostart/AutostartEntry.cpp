#include "platform/AutostartEntry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemError.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = ::getenv(name);
    return value != nullptr ? value : "";
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0\r\n", 4)) == std::string::npos;
}

std::uint32_t Fail(std::uint32_t code) {
    SetLastError(code);
    return code;
}

}  // namespace

std::string AutostartFolder(bool allUsers) {
    if (allUsers) {
        std::string dirs = Environment("XDG_CONFIG_DIRS");
        std::string first = dirs.substr(0, dirs.find(':'));
        if (first.empty() || first[0] != '/') {
            first = "/etc/xdg";
        }
        return WithSlash(first) + "autostart/";
    }
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        config = HomeFolder() + ".config";
    }
    return WithSlash(config) + "autostart/";
}

std::uint32_t WriteAutostartEntry(const std::string& name, const std::string& commandLine,
                                  bool allUsers) {
    if (!IsPlainName(name)) {
        return Fail(kErrorInvalidName);
    }
    if (commandLine.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        return Fail(kErrorInvalidParameter);
    }
    std::string exec;
    for (char c : commandLine) {
        exec += c;
        if (c == '%') {
            exec += '%';
        }
    }
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
                             "\nX-GNOME-Autostart-enabled=true\n";
    const std::string folder = AutostartFolder(allUsers);
    if (!CreateFolders(folder)) {
        return Fail(GetLastError() != 0 ? GetLastError() : kErrorAccessDenied);
    }
    const std::string path = folder + name + ".desktop";
    if (!WriteFileAtomically(path, text, 0644)) {
        return GetLastError() != 0 ? GetLastError() : Fail(kErrorWriteFault);
    }
    return kErrorSuccess;
}

std::uint32_t RemoveAutostartEntry(const std::string& name, bool allUsers) {
    if (!IsPlainName(name)) {
        return Fail(kErrorInvalidName);
    }
    if (::unlink((AutostartFolder(allUsers) + name + ".desktop").c_str()) != 0) {
        return SetLastErrorFromErrno();
    }
    return kErrorSuccess;
}

}  // namespace platform
