#include "Zem/FileVersionInfo.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>

#include "Zem/FileHelpers.h"
#include "platform/SystemError.h"
#include "platform/VersionRecord.h"
#include "vcl/StringCompare.h"

namespace Zem {

namespace {

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// True when the file is the program or the library that holds this code.
bool IsOwnFile(const std::string& fileName) {
    const std::string real = RealPath(fileName);
    return !real.empty() &&
           (real == RealPath(GetExeFileName()) || real == RealPath(GetCurrentModuleFileName()));
}

}  // namespace

TFileVersionInfo::TFileVersionInfo(const std::string& fileName) : m_fileName(fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        throw EFileVersionInfoError(platform::SetLastErrorFromErrno());
    }
    if (!IsOwnFile(fileName)) {
        throw EFileVersionInfoNotFound(fileName);
    }
    const platform::VersionRecord& record = platform::ProgramVersionRecord();
    m_fixed.signature = 0xFEEF04BD;
    m_fixed.strucVersion = 0x00010000;
    m_fixed.fileVersionMS = record.fileVersionMS;
    m_fixed.fileVersionLS = record.fileVersionLS;
    m_fixed.productVersionMS = record.productVersionMS;
    m_fixed.productVersionLS = record.productVersionLS;
    m_fixed.fileFlagsMask = 0x3F;
    m_fixed.fileOS = 0x00040004;  // 32-bit Windows on NT, as the record describes itself
    m_fixed.fileType = 1;         // an application
    char translation[16];
    std::snprintf(translation, sizeof translation, "%04X%04X", record.language, record.codePage);
    m_pathTemplate = std::string("\\StringFileInfo\\") + translation + "\\%s";
}

std::string TFileVersionInfo::GetValue(const std::string& name) {
    const auto cached = m_cache.find(name);
    if (cached != m_cache.end()) {
        return cached->second;
    }
    std::string value;
    for (const auto& [key, text] : platform::ProgramVersionRecord().strings) {
        // Names compare without case, as the system's version queries do.
        if (vcl::CompareText(key, name) == 0) {
            value = text;
        }
    }
    m_cache.emplace(name, value);
    return value;
}

std::uint32_t GetFileVersionNumber(const std::string& fileName) {
    try {
        return TFileVersionInfo(fileName).FixedInfo().fileVersionMS;
    } catch (const EZemException&) {
        return 0;
    }
}

}  // namespace Zem
