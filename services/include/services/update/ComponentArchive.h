// Component archives (".ccc"): files compressed one by one as ZS streams behind a magic and a
// count. Entry names are relative paths; a name that is absolute or climbs out with ".." is
// refused, and every length is checked against the archive's size.
//
//   offset  size  content
//   0       16    magic {C8F185F7-01C2-48E7-BAD0-4BEEA406FF8B} (16-byte form)
//   16      4     entry count (signed 32-bit)
//   per entry:
//           4     L: name length (signed 32-bit)
//           8     C: data length (signed 64-bit)
//           L     name (no terminator; "\" or "/" between folders)
//           C     the file as a ZS stream
//
// Not thread-safe: one archive per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Exception.h"

namespace Services::Update {

class EInvalidArchive : public vcl::ExceptionT<EInvalidArchive, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EInvalidArchive";
    using ExceptionT::ExceptionT;
};

class TGZipByFileArchive {
public:
    std::string BaseFolder;  // without a trailing "/"
    bool KeepPaths = false;
    std::int32_t State = 1;  // 1 new, 0 loaded, 2 built
    std::function<void(std::int32_t percent)> OnProgress;
    // A target that cannot be written: given the entry's compressed data and the target.
    std::function<void(const std::string& data, const std::string& target)> OnExtractError;

    void SetBaseFolder(const std::string& folder);
    // Compresses BaseFolder + "/" + each name.
    void BuildFromFiles(const std::vector<std::string>& names);
    void SaveToFile(const std::string& fileName) const;
    // True when the file starts with the magic.
    bool LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::string bytes);
    // The entries' names; EInvalidArchive when the layout does not fit the data or a name is
    // not a relative path inside the archive's folder.
    std::vector<std::string> ListFiles() const;
    // Extracts the entries whose names are in names (letter case ignored).
    void ExtractFiles(const std::vector<std::string>& names);
    void ExtractAll();
    void ExtractFile(const std::string& name);
    const std::string& Data() const { return m_data; }

    // The relative path of an entry name with "/" separators; empty when the name is absolute,
    // has a drive, or holds an empty, "." or ".." segment.
    static std::string SafeRelativePath(const std::string& name);

private:
    struct TEntry {
        std::string name;
        std::size_t dataOffset;
        std::size_t dataSize;
    };
    std::vector<TEntry> Entries() const;
    void Extract(const std::vector<std::string>* names);

    std::string m_data;
};

}  // namespace Services::Update
