// Whether a library is mapped into the test process: the network module's tests check that
// libcurl and Crypto++ come in with the module's first use, not before.
#pragma once

#include <fstream>
#include <string>

namespace Services::testing {

inline bool LibraryMapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace Services::testing
