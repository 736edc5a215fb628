// The text form of one registry root: the registry export format ("Windows Registry Editor
// Version 5.00", a [full\key\path] line per key, then its values as "name"=data lines).
// Strings are written as UTF-8 between quotation marks when they are one plain line of text,
// else as hex(1); other types as dword: or hex(type): bytes. A ";LastWriteTime=" comment keeps
// each key's last-write time. Reading skips lines it cannot understand and counts them.
// No state; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::registry {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct StoredValue {
    std::string name;  // empty for the default value
    std::uint32_t type = 0;
    std::string data;  // as stored: string types in UTF-16LE
};

struct StoredKey {
    std::string name;
    std::uint64_t lastWriteTime = 0;
    std::map<std::string, std::unique_ptr<StoredKey>, NoCaseLess> subKeys;
    std::vector<StoredValue> values;

    StoredKey* FindSubKey(const std::string& subName) const;
    StoredValue* FindValue(const std::string& valueName);
};

// Writes the tree under `root` with `rootName` ("HKEY_CURRENT_USER") as the first path part.
std::string FormatRegistryFile(const StoredKey& root, const std::string& rootName);

// Reads a file's text into `root`; lines of keys outside `rootName` and lines that cannot be
// read are skipped and counted in `skippedLines`.
void ParseRegistryFile(const std::string& text, const std::string& rootName, StoredKey& root,
                       int* skippedLines);

}  // namespace platform::registry
