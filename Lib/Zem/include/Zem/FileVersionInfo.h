// Version information of the program's own files: the fixed version block and the named
// string values, read from the version record that the build generates into every module.
// Files that are not the program's own have none here.
// Not thread-safe: an instance belongs to one thread (it caches its answers).
#pragma once

#include <cstdint>
#include <map>
#include <string>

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
    std::string m_fileName;
    TVSFixedFileInfo m_fixed{};
    std::string m_pathTemplate;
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
