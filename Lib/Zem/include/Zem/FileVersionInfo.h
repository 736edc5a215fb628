// Version information of a file: the fixed version block and the named string values. The
// program's own files have the version record that the build generates into every module;
// another file has the version resource it holds (a VS_VERSIONINFO block, as a brand's ".rdl"
// resource library or a compiled resource file carries it), found by its key and read within
// its bounds; other files have none.
// Not thread-safe: an instance belongs to one thread (it caches its answers).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Zem/ZemException.h"

namespace Zem {

class EFileVersionInfoError : public ZemExceptionT<EFileVersionInfoError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EFileVersionInfoError";
    using ExceptionT::ExceptionT;
};

class EFileVersionInfoNotFound : public ZemExceptionT<EFileVersionInfoNotFound, EZemException> {
public:
    static constexpr char kClassName[] = "EFileVersionInfoNotFound";
    explicit EFileVersionInfoNotFound(const std::string& fileName)
        : ExceptionT(
              vcl::FormatText("The file \"%s\" has no version information", fileName.c_str())) {}
};

// The system's 52-byte fixed file information.
struct TVSFixedFileInfo {
    std::uint32_t signature;      // 0xFEEF04BD
    std::uint32_t strucVersion;   // 0x00010000
    std::uint32_t fileVersionMS;  // major << 16 | minor
    std::uint32_t fileVersionLS;  // release << 16 | build
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};

class TFileVersionInfo {
public:
    // EFileVersionInfoError with the error code for a file that cannot be found or read,
    // EFileVersionInfoNotFound for one without version information.
    explicit TFileVersionInfo(const std::string& fileName);

    const std::string& FileName() const { return m_fileName; }
    const TVSFixedFileInfo& FixedInfo() const { return m_fixed; }
    // "\StringFileInfo\040904B0\%s".
    const std::string& StringPathTemplate() const { return m_pathTemplate; }
    // The named string value of the first translation; empty when there is none. Answers are
    // cached by name.
    std::string GetValue(const std::string& name);

private:
    // Reads the file's version resource (in its first 16 MB); false when it holds none.
    bool ReadVersionResource(std::uint64_t fileSize);

    std::string m_fileName;
    TVSFixedFileInfo m_fixed{};
    std::string m_pathTemplate;
    std::vector<std::pair<std::string, std::string>> m_strings;
    std::map<std::string, std::string> m_cache;
};

// The fixed block's most significant file-version double word; 0 without version information.
std::uint32_t GetFileVersionNumber(const std::string& fileName);
inline std::uint32_t VersionMajor(std::uint32_t v) {
    return v >> 16;
}
inline std::uint32_t VersionMinor(std::uint32_t v) {
    return v & 0xFFFF;
}

}  // namespace Zem
