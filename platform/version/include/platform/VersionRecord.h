// The version record of the program, generated into the build: the fixed version numbers
// (major and minor in the high double word, release and build in the low one) and the named
// strings of its first and only translation (US English, Unicode: "040904B0").
// Thread-safe: constant data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct VersionRecord {
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint16_t language;  // 0x0409
    std::uint16_t codePage;  // 0x04B0
    // "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
    // "OriginalFilename", "ProductName", "ProductVersion".
    std::vector<std::pair<std::string, std::string>> strings;
};

const VersionRecord& ProgramVersionRecord();

}  // namespace platform
