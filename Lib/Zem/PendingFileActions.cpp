#include "Zem/PendingFileActions.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <mutex>

#include "Zem/FileHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemError.h"

namespace Zem {
namespace {

// One action a line: "M\t<source>\t<target>" or "D\t<source>", each field with "%", tab, CR
// and LF escaped as "%25", "%09", "%0D" and "%0A".
std::string EscapeField(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\t':
                out += "%09";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool UnescapeField(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        const std::string code = s.substr(i + 1, 2);
        if (code == "25") {
            out += '%';
        } else if (code == "09") {
            out += '\t';
        } else if (code == "0D") {
            out += '\r';
        } else if (code == "0A") {
            out += '\n';
        } else {
            return false;
        }
        i += 2;
    }
    return true;
}

std::vector<TPendingFileAction> Parse(const std::string& text) {
    std::vector<TPendingFileAction> actions;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        TPendingFileAction action;
        const bool move = fields[0] == "M" && fields.size() == 3;
        const bool remove = fields[0] == "D" && fields.size() == 2;
        if ((!move && !remove) || !UnescapeField(fields[1], action.source) ||
            action.source.empty() ||
            (move && (!UnescapeField(fields[2], action.target) || action.target.empty()))) {
            continue;
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

std::string Format(const std::vector<TPendingFileAction>& actions) {
    std::string text;
    for (const TPendingFileAction& a : actions) {
        if (a.target.empty()) {
            text += "D\t" + EscapeField(a.source) + "\n";
        } else {
            text += "M\t" + EscapeField(a.source) + "\t" + EscapeField(a.target) + "\n";
        }
    }
    return text;
}

std::mutex& ListMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& TestPath() {
    static std::string path;
    return path;
}

std::vector<TPendingFileAction> ReadLocked(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        return {};
    }
    return Parse(text);
}

bool WriteLocked(const std::string& path, const std::vector<TPendingFileAction>& actions) {
    if (actions.empty()) {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    return platform::WriteFileAtomically(path, Format(actions));
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Does the action; true when it is done now or was done before (the source is gone).
bool Apply(const TPendingFileAction& action) {
    if (!PathExists(action.source)) {
        return true;
    }
    if (action.target.empty()) {
        return ForceDeleteFile(action.source) == 0 || !PathExists(action.source);
    }
    return ::rename(action.source.c_str(), action.target.c_str()) == 0;
}

}  // namespace

std::string PendingFileActionsPath() {
    return TestPath().empty() ? platform::UserDataFolder() + "PendingFileActions" : TestPath();
}

void SetPendingFileActionsPathForTesting(const std::string& path) {
    TestPath() = path;
}

std::vector<TPendingFileAction> ReadPendingFileActions() {
    const std::string path = PendingFileActionsPath();
    std::lock_guard<std::mutex> guard(ListMutex());
    platform::FileLock lock(path, false);
    return ReadLocked(path);
}

void MoveFileOnReboot(const std::string& source, const std::string& target) {
    if (source.empty()) {
        throw EOnRebootError(platform::kErrorInvalidParameter);
    }
    const std::string path = PendingFileActionsPath();
    std::lock_guard<std::mutex> guard(ListMutex());
    platform::FileLock lock(path, true);
    std::vector<TPendingFileAction> actions = ReadLocked(path);
    actions.push_back({source, target});
    if (!WriteLocked(path, actions)) {
        throw EOnRebootError(platform::GetLastError());
    }
}

void RenameFileOnReboot(const std::string& source, const std::string& target) {
    MoveFileOnReboot(source, target);
}

void DeleteFileOnReboot(const std::string& fileName) {
    MoveFileOnReboot(fileName, std::string());
}

bool DeleteFileNowOrOnReboot(const std::string& fileName) {
    if (ForceDeleteFile(fileName) == 0) {
        return true;
    }
    DeleteFileOnReboot(fileName);
    return false;
}

std::int32_t ApplyPendingFileActions(const std::function<void(std::size_t)>& afterAction) {
    const std::string path = PendingFileActionsPath();
    // Nothing is pending without a list: no lock file is made for it (a start that only deletes
    // the user's files leaves nothing behind).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(ListMutex());
    platform::FileLock lock(path, true);
    std::vector<TPendingFileAction> actions = ReadLocked(path);
    std::vector<TPendingFileAction> failed;
    std::int32_t applied = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!Apply(actions[i])) {
            failed.push_back(actions[i]);
            continue;
        }
        ++applied;
        if (afterAction) {
            afterAction(i);
        }
        // What is left: the failed ones and those not yet tried.
        std::vector<TPendingFileAction> rest = failed;
        rest.insert(rest.end(), actions.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    actions.end());
        WriteLocked(path, rest);
    }
    return applied;
}

}  // namespace Zem
