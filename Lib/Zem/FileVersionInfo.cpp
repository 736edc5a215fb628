#include "Zem/FileVersionInfo.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Zem/FileHelpers.h"
#include "platform/SystemError.h"
#include "platform/Utf16.h"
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

// A version resource (VS_VERSIONINFO) is a tree of blocks, each 32-bit aligned from the start
// of the resource, little-endian:
//   offset size  meaning
//   0      2     length of the block with its children, in bytes
//   2      2     length of the value: bytes, or UTF-16 units when the type is 1 (text)
//   4      2     type: 0 binary, 1 text
//   6      ...   key, UTF-16, zero-terminated; then padding to 32 bits
//   ...          value; then padding to 32 bits; then the children, up to the block's length
// The root's key is "VS_VERSION_INFO" and its value the 52-byte fixed information; its child
// "StringFileInfo" holds string tables keyed by language and code page ("040904B0"), whose
// children are the named strings.
constexpr std::size_t kMaxVersionFileBytes = 16u << 20;
constexpr std::size_t kFixedInfoBytes = 52;

struct VersionBlock {
    std::size_t begin = 0;
    std::size_t end = 0;  // of the block, within its parent
    std::u16string key;
    std::size_t value = 0;
    std::size_t valueBytes = 0;
    std::size_t children = 0;
};

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    return U16(bytes, at) | (static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16);
}

// The block at `at` (relative alignment from `base`), inside [at, limit); false when it does
// not fit.
bool ReadBlock(const std::string& bytes, std::size_t base, std::size_t at, std::size_t limit,
               VersionBlock& block) {
    auto align = [base](std::size_t offset) {
        return base + ((offset - base + 3) & ~std::size_t{3});
    };
    if (at + 6 > limit) {
        return false;
    }
    const std::size_t length = U16(bytes, at);
    if (length < 6 || length > limit - at) {
        return false;
    }
    block.begin = at;
    block.end = at + length;
    block.key.clear();
    std::size_t p = at + 6;
    for (;;) {
        if (p + 2 > block.end) {
            return false;
        }
        const char16_t unit = U16(bytes, p);
        p += 2;
        if (unit == 0) {
            break;
        }
        block.key += unit;
    }
    const std::size_t units = U16(bytes, at + 2);
    block.valueBytes = U16(bytes, at + 4) == 1 ? 2 * units : units;
    block.value = std::min(align(p), block.end);
    block.valueBytes = std::min(block.valueBytes, block.end - block.value);
    block.children = std::min(align(block.value + block.valueBytes), block.end);
    return true;
}

// Calls `visit` for each child block of `parent`.
template <typename Visit>
void ForEachChild(const std::string& bytes, std::size_t base, const VersionBlock& parent,
                  Visit visit) {
    std::size_t at = parent.children;
    VersionBlock child;
    while (ReadBlock(bytes, base, at, parent.end, child)) {
        if (!visit(child)) {
            return;
        }
        at = base + ((child.end - base + 3) & ~std::size_t{3});
    }
}

std::string Utf16Text(const std::string& bytes, std::size_t at, std::size_t byteCount) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        text += static_cast<char16_t>(U16(bytes, at + i));
    }
    while (!text.empty() && text.back() == 0) {
        text.pop_back();
    }
    return platform::Utf16ToUtf8(text.substr(0, text.find(u'\0')));
}

}  // namespace

bool TFileVersionInfo::ReadVersionResource(std::uint64_t fileSize) {
    std::ifstream in(m_fileName, std::ios::binary);
    std::string bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kMaxVersionFileBytes)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::u16string rootKey = u"VS_VERSION_INFO";
    std::string needle;
    for (char16_t unit : rootKey) {
        needle += static_cast<char>(unit);
        needle += '\0';
    }
    for (std::size_t found = bytes.find(needle); found != std::string::npos;
         found = bytes.find(needle, found + 1)) {
        // The key ends right after its 15 units.
        if (found < 6 || found + 2 * rootKey.size() + 2 > bytes.size() ||
            U16(bytes, found + 2 * rootKey.size()) != 0) {
            continue;
        }
        const std::size_t base = found - 6;
        VersionBlock root;
        if (!ReadBlock(bytes, base, base, bytes.size(), root) || root.key != rootKey ||
            root.valueBytes < kFixedInfoBytes || U32(bytes, root.value) != 0xFEEF04BDu) {
            continue;
        }
        std::uint32_t* fields[] = {
            &m_fixed.signature,     &m_fixed.strucVersion,     &m_fixed.fileVersionMS,
            &m_fixed.fileVersionLS, &m_fixed.productVersionMS, &m_fixed.productVersionLS,
            &m_fixed.fileFlagsMask, &m_fixed.fileFlags,        &m_fixed.fileOS,
            &m_fixed.fileType,      &m_fixed.fileSubtype,      &m_fixed.fileDateMS,
            &m_fixed.fileDateLS};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            *fields[i] = U32(bytes, root.value + 4 * i);
        }
        m_pathTemplate = "\\StringFileInfo\\040904B0\\%s";
        bool tableRead = false;
        ForEachChild(bytes, base, root, [&](const VersionBlock& info) {
            if (info.key != u"StringFileInfo") {
                return true;
            }
            // The first string table, as the first translation.
            ForEachChild(bytes, base, info, [&](const VersionBlock& table) {
                m_pathTemplate = "\\StringFileInfo\\" + platform::Utf16ToUtf8(table.key) + "\\%s";
                ForEachChild(bytes, base, table, [&](const VersionBlock& value) {
                    m_strings.emplace_back(platform::Utf16ToUtf8(value.key),
                                           Utf16Text(bytes, value.value, value.valueBytes));
                    return true;
                });
                tableRead = true;
                return false;
            });
            return !tableRead;
        });
        return true;
    }
    return false;
}

TFileVersionInfo::TFileVersionInfo(const std::string& fileName) : m_fileName(fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        throw EFileVersionInfoError(platform::SetLastErrorFromErrno());
    }
    if (!IsOwnFile(fileName)) {
        if (!S_ISREG(st.st_mode) || !ReadVersionResource(static_cast<std::uint64_t>(st.st_size))) {
            throw EFileVersionInfoNotFound(fileName);
        }
        return;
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
    m_strings = record.strings;
}

std::string TFileVersionInfo::GetValue(const std::string& name) {
    const auto cached = m_cache.find(name);
    if (cached != m_cache.end()) {
        return cached->second;
    }
    std::string value;
    for (const auto& [key, text] : m_strings) {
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
