// The descriptors this process holds open, as /proc/self/fd lists them: what a test reads to
// see that the code under it closed what it opened.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace vreltest {

// Each open descriptor and the path it names (a removed file's name ends in " (deleted)").
inline std::map<int, std::string> OpenDescriptors() {
    std::map<int, std::string> open;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        const std::string target =
            std::filesystem::read_symlink(entry->path(), unreadable).string();
        if (!unreadable) {
            open[std::atoi(entry->path().filename().c_str())] = target;
        }
    }
    return open;
}

// The open descriptors on paths that start with `prefix` (a folder's path and its "/").
inline std::map<int, std::string> OpenDescriptorsUnder(const std::string& prefix) {
    std::map<int, std::string> under;
    for (const auto& [fd, target] : OpenDescriptors()) {
        if (target.compare(0, prefix.size(), prefix) == 0) {
            under.emplace(fd, target);
        }
    }
    return under;
}

}  // namespace vreltest
