/*
 * Finds where a link file points, without checking that the target exists. ReadShellLinkTarget
 * looks at the file itself: a symbolic link is resolved one step, and a small regular file is read
 * whole and handed to DesktopEntryTarget. That function collects the keys of the main group first
 * and decides by Type only at the end, so the order of keys does not matter; URLs go through
 * FileUrlPath.
 */
#include "platform/ShellLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/HexDigit.h"

namespace platform {
namespace {

constexpr std::size_t kMaxDesktopEntry = 64 * 1024;

// Also strips a carriage return, so entries with Windows line ends are read the same way.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The path of a local "file:" URL ("file:///p" or "file://localhost/p"), percent-decoded.
bool FileUrlPath(const std::string& url, std::string& path) {
    std::string rest;
    if (url.rfind("file:///", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("file://localhost/", 0) == 0) {
        rest = url.substr(16);
    } else {
        return false;
    }
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Decodes only a complete escape: "%41" is 4 * 16 + 1 = 65, an "A". An incomplete or
        // invalid one such as "%4" at the end or "%zz" is kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigitValue(rest[i + 1]) >= 0 &&
            HexDigitValue(rest[i + 2]) >= 0) {
            path.push_back(
                static_cast<char>(HexDigitValue(rest[i + 1]) * 16 + HexDigitValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // "%00" decodes to a zero byte, at which system calls would cut the path short, so such a URL
    // is refused.
    if (path.empty() || path.find('\0') != std::string::npos) {
        path.clear();
        return false;
    }
    return true;
}

}  // namespace

bool DesktopEntryTarget(const std::string& text, std::string& target) {
    target.clear();
    bool inEntry = false;
    // A key that appears twice in the group overwrites its earlier value, so the last one counts.
    std::string type, url, path, exec;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            // Each group header sets this anew, so keys of other groups, such as extra actions,
            // cannot replace those of the main one.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // Splits at the first equals sign only; later ones stay part of the value, as in a URL
        // with a query.
        const std::size_t equals = line.find('=');
        if (!inEntry || equals == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "Type") {
            type = value;
        } else if (key == "URL") {
            url = value;
        } else if (key == "Path") {
            path = value;
        } else if (key == "Exec") {
            exec = value;
        }
    }
    if (type == "Link") {
        return FileUrlPath(url, target);
    }
    if (type == "Application") {
        // The program of Exec when it is an absolute path, else the working folder.
        const std::string program = exec.substr(0, exec.find(' '));
        if (!program.empty() && program[0] == '/') {
            target = program;
        } else if (!path.empty() && path[0] == '/') {
            target = path;
        }
        return !target.empty();
    }
    return false;
}

bool ReadShellLinkTarget(const std::string& linkPath, std::string& target) {
    target.clear();
    struct stat info {};
    // lstat describes the link itself, where stat would follow it and hide that it is one.
    if (::lstat(linkPath.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> buffer(4096);
        const ssize_t length = ::readlink(linkPath.c_str(), buffer.data(), buffer.size());
        // readlink cuts a long target short without an error, so a completely filled buffer counts
        // as a failure; the longest target accepted is 4095 bytes.
        if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
            return false;
        }
        target.assign(buffer.data(), static_cast<std::size_t>(length));
        if (target[0] != '/') {
            const std::size_t slash = linkPath.rfind('/');
            // The target "../c" of "/a/b/link" becomes "/a/b/../c", with the dots left in. A link
            // path without a slash is taken from the current folder: "link" to "c" gives "./c".
            target = (slash == std::string::npos ? std::string(".") : linkPath.substr(0, slash)) +
                     "/" + target;
        }
        return true;
    }
    // Checked before opening, so a pipe cannot block the read and a large file is not loaded into
    // memory.
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxDesktopEntry) {
        return false;
    }
    std::ifstream in(linkPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return DesktopEntryTarget(text, target);
}

}  // namespace platform
