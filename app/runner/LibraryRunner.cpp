#include "app/LibraryRunner.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>

namespace App {

namespace {

// The entry's calling form: window handle, module instance, command line, show command.
using TEntryPoint = void (*)(void* window, void* instance, const char* commandLine,
                             std::int32_t show);

constexpr std::int32_t kShowHidden = 0;

bool IsIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

}  // namespace

int RunLibraryEntry(const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.size() < 2 || arguments.size() > 3) {
        error = "usage: <library> <entry> [command line]";
        return kRunnerUsage;
    }
    const std::string& library = arguments[0];
    const std::string& entry = arguments[1];
    struct stat info {};
    if (library.empty() || library[0] != '/' || ::stat(library.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        error = "not a library file: " + library;
        return kRunnerNoLibrary;
    }
    if (!IsIdentifier(entry)) {
        error = "not an entry name: " + entry;
        return kRunnerUsage;
    }
    // Kept mapped: a library keeps process-wide state (settings, its registry view) that must
    // stay reachable until the process ends.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = "cannot load " + library + ": " + (reason != nullptr ? reason : "unknown error");
        return kRunnerNoLibrary;
    }
    auto* function = reinterpret_cast<TEntryPoint>(::dlsym(handle, entry.c_str()));
    if (function == nullptr) {
        error = "no entry " + entry + " in " + library;
        ::dlclose(handle);
        return kRunnerNoEntry;
    }
    const std::string commandLine = arguments.size() == 3 ? arguments[2] : std::string();
    function(nullptr, handle, commandLine.c_str(), kShowHidden);
    ::dlclose(handle);
    return kRunnerDone;
}

}  // namespace App
