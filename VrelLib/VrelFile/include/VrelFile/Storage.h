// The public face of the compound-document reader: one storage of a document (the root or one
// inside it) with its member storages and streams, read through a root storage that every
// storage of the document shares. One document, with all its storages, per thread at a time;
// only the reference counts are interlocked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"
#include "VrelFile/PropertyStorage.h"
#include "VrelFile/StorageException.h"

namespace VrelFile::OLE {

class Storage : public Vrel::CountedObject<Storage> {
public:
    struct Item {
        std::uint32_t entry;  // the directory entry number
        Vrel::WString name;   // at most 32 code units
        std::uint32_t size;   // data size of a stream, 0 for a storage
    };
    class RootStorage;

    // Opens the document that `buffer` holds from its current position (its start); the
    // buffer must outlive every storage of the document. Disk buffers made for the document
    // keep their files in `tempFolder` (empty: the program's private temporary folder).
    Storage(const std::string& tempFolder, Vrel::BinaryStreamBuf& buffer);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const Vrel::WString& Name() const { return m_name; }
    // In ascending entry number.
    const std::vector<Item>& Storages() const { return m_storages; }
    const std::vector<Item>& Streams() const { return m_streams; }

    // A member storage by entry number (one that Storages() lists) or by exact name;
    // StorageNotFoundOLEException otherwise.
    Vrel::SmartPtr<Storage> OpenStorage(std::uint32_t entry) const;
    Vrel::SmartPtr<Storage> OpenStorage(const Vrel::WString& name) const;
    // Appends the stream's data to `out`; an absent entry or an empty stream appends nothing.
    void ReadStream(std::uint32_t entry, Vrel::BinaryStreamBuf& out) const;
    // The first member stream of that exact name; StreamNotFoundOLEException otherwise.
    void ReadStream(const Vrel::WString& name, Vrel::BinaryStreamBuf& out) const;

    // The document properties of every property-set stream (a name starting with 0x0005, or
    // "CONTENTS" in any case) at and below this storage, breadth first, so that the first
    // value filed under a key, the one nearest this storage, stays. A stream that is no
    // property set is skipped; errors of other kinds (the disk buffer's) pass out.
    void Properties(PropertyStorage::NumberedMap& numbered, PropertyStorage::NamedMap& named) const;
    void Properties(PropertyStorage::MergedMap& merged) const;

private:
    friend class Vrel::CountedObject<Storage>;

    Storage(const Vrel::SmartPtr<RootStorage>& root, std::uint32_t entry,
            const Vrel::WString& name);

    mutable Vrel::SPRefCounter m_refCount;
    Vrel::SmartPtr<RootStorage> m_root;
    std::uint32_t m_entry;
    Vrel::WString m_name;
    std::vector<Item> m_storages;
    std::vector<Item> m_streams;
};

}  // namespace VrelFile::OLE
