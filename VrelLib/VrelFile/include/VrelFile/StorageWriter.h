// The compound-document writer: a tree of storages and streams built in memory and written out
// whole as a version 3 compound file (512-byte sectors, 64-byte mini sectors for streams below
// 4,096 bytes), which the reader (Storage.h) and other compound-file readers open.
// One thread at a time; the writer keeps its own copies of everything it is given.
//
// Layout written, after the 512-byte header (RootStorage.h lists its fields): the sectors of
// the large streams, the mini stream, the mini FAT, the directory, the FAT, then the DIFAT
// sectors when more than 109 FAT sectors are needed. Siblings of a storage form a red-black
// tree ordered by name length, then by upper-cased code units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/WString.h"

namespace VrelFile::OLE {

class StorageWriter {
public:
    // The root storage's id.
    static constexpr std::uint32_t ROOT = 0;
    // The id answered for a member that cannot be added.
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;

    StorageWriter();
    ~StorageWriter();
    StorageWriter(const StorageWriter&) = delete;
    StorageWriter& operator=(const StorageWriter&) = delete;

    // A new member storage of storage `parent`; NONE when parent is not a storage, the name
    // is empty, longer than 31 code units, holds "/", "\", ":" or "!", or is taken in parent
    // (names compare ignoring case).
    std::uint32_t AddStorage(std::uint32_t parent, const Vrel::WString& name);
    // A new member stream with a copy of the data; NONE as for AddStorage, or when the data is
    // 2 GiB or more.
    std::uint32_t AddStream(std::uint32_t parent, const Vrel::WString& name, const void* data,
                            std::size_t size);
    // The class identifier of a storage (16 bytes as stored); false for an id that is none.
    bool SetClassId(std::uint32_t storage, const unsigned char* clsid);

    // The whole document, written to `out` from its put position; false when it would exceed
    // the format's 32-bit offsets.
    bool Write(Vrel::BinaryStreamBuf& out) const;

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace VrelFile::OLE
