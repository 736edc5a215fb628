// Storages of a compound document.
#include "VrelFile/Storage.h"

#include <deque>
#include <memory>
#include <vector>

#include "VrelBase/StringCompare.h"
#include "VrelFile/DiskBuffer.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/RootStorage.h"

namespace VrelFile::OLE {
namespace {

const Storage::Item* FindByName(const std::vector<Storage::Item>& items,
                                const Vrel::WString& name) {
    for (const auto& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

Storage::Storage(const std::string& tempFolder, Vrel::BinaryStreamBuf& buffer)
    : m_root(new RootStorage(tempFolder, buffer)),
      m_entry(RootStorage::ROOT_STORAGE_ID),
      m_name(RootStorage::ROOT_STORAGE_NAME) {
    m_root->GetChild(RootStorage::ROOT_STORAGE_ID, m_storages, m_streams);
}

Storage::Storage(const Vrel::SmartPtr<RootStorage>& root, std::uint32_t entry,
                 const Vrel::WString& name)
    : m_root(root), m_entry(entry), m_name(name) {
    m_root->GetChild(entry, m_storages, m_streams);
}

Storage::~Storage() = default;

Vrel::SmartPtr<Storage> Storage::OpenStorage(std::uint32_t entry) const {
    for (const auto& item : m_storages) {
        if (item.entry == entry) {
            return Vrel::SmartPtr<Storage>(new Storage(m_root, entry, item.name));
        }
    }
    throw StorageNotFoundOLEException();
}

Vrel::SmartPtr<Storage> Storage::OpenStorage(const Vrel::WString& name) const {
    const Item* item = FindByName(m_storages, name);
    if (item == nullptr) {
        throw StorageNotFoundOLEException();
    }
    return Vrel::SmartPtr<Storage>(new Storage(m_root, item->entry, item->name));
}

void Storage::ReadStream(std::uint32_t entry, Vrel::BinaryStreamBuf& out) const {
    m_root->ReadStream(entry, out);
}

void Storage::ReadStream(const Vrel::WString& name, Vrel::BinaryStreamBuf& out) const {
    const Item* item = FindByName(m_streams, name);
    if (item == nullptr) {
        throw StreamNotFoundOLEException();
    }
    m_root->ReadStream(item->entry, out);
}

void Storage::Properties(PropertyStorage::NumberedMap& numbered,
                         PropertyStorage::NamedMap& named) const {
    // A property stream is parsed from memory unless it is larger than this (a thumbnail may
    // make one of several hundred kilobytes); larger ones go through a disk buffer.
    constexpr unsigned kInMemoryStream = 16u << 20;
    MemoryBuffer memory(65536);
    std::unique_ptr<DiskBuffer> disk;
    // One walk over this storage and every storage below it: each directory entry is listed
    // by one storage only and each sector is read once, so storages of a damaged document
    // that contain one another, or share members or stream chains, end the walk instead of
    // repeating it.
    RootStorage::Walk walk;
    walk.entries.insert(m_entry);
    std::deque<std::uint32_t> queue{m_entry};
    while (!queue.empty()) {
        const std::uint32_t entry = queue.front();
        queue.pop_front();
        std::vector<Item> storages;
        std::vector<Item> streams;
        m_root->GetChild(entry, storages, streams, &walk);
        for (const auto& item : storages) {
            queue.push_back(item.entry);
        }
        for (const auto& item : streams) {
            if (item.name[0] != PropertyStorage::W_NAME_PREFIX &&
                !Vrel::WNoCase::IsEqual(item.name, u"CONTENTS")) {
                continue;
            }
            if (item.size > kInMemoryStream && !disk) {
                disk = std::make_unique<DiskBuffer>(m_root->TempPath(), 32768, 262144);
            }
            Vrel::BinaryStreamBuf& buffer =
                item.size <= kInMemoryStream ? static_cast<Vrel::BinaryStreamBuf&>(memory) : *disk;
            try {
                m_root->ReadStream(item.entry, buffer, &walk);
                if (buffer.Size() != 0) {
                    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
                    const PropertyStorage properties(buffer);
                    properties.Properties(numbered, named);
                }
            } catch (const OLEException&) {
            }
            buffer.Clear();
        }
    }
}

void Storage::Properties(PropertyStorage::MergedMap& merged) const {
    PropertyStorage::NumberedMap numbered;
    PropertyStorage::NamedMap named;
    Properties(numbered, named);
    PropertyStorage::MergePropertyMap(numbered, named, merged);
}

}  // namespace VrelFile::OLE
