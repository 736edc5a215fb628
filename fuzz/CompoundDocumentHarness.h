// What the compound-document fuzz target does with one input, shared with the test that
// replays the committed crashers: open the bytes as a compound document, walk every storage,
// read every stream and gather the document properties, and read the bytes as a property set
// of their own. Errors the readers report are expected; anything else is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "VrelFile/DiskBuffer.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/PropertyStorage.h"
#include "VrelFile/Storage.h"

namespace fuzzharness {

inline void ReadEveryStream(const VrelFile::OLE::Storage& root, const std::string& temp) {
    VrelFile::DiskBuffer buffer(temp, 32768, 262144);
    std::set<std::uint32_t> visited;
    std::deque<Vrel::SmartPtr<VrelFile::OLE::Storage>> queue;
    Vrel::SmartPtr<VrelFile::OLE::Storage> held;
    const VrelFile::OLE::Storage* current = &root;
    for (;;) {
        for (const auto& item : current->Streams()) {
            current->ReadStream(item.entry, buffer);
            buffer.Clear();
        }
        for (const auto& item : current->Storages()) {
            if (visited.insert(item.entry).second) {
                queue.push_back(current->OpenStorage(item.entry));
            }
        }
        if (queue.empty()) {
            return;
        }
        held = queue.front();
        queue.pop_front();
        current = held.Get();
    }
}

inline void ReadDocument(const std::uint8_t* data, std::size_t size, const std::string& temp) {
    if (size > 0xFFFFFFFFu) {
        return;
    }
    const auto length = static_cast<unsigned>(size);
    try {
        VrelFile::StaticMemoryBuffer source(static_cast<const void*>(data), length);
        const VrelFile::OLE::Storage root(temp, source);
        ReadEveryStream(root, temp);
        VrelFile::OLE::PropertyStorage::MergedMap merged;
        root.Properties(merged);
    } catch (const VrelFile::OLE::OLEException&) {
    }
    try {
        VrelFile::StaticMemoryBuffer source(static_cast<const void*>(data), length);
        const VrelFile::OLE::PropertyStorage properties(source);
        VrelFile::OLE::PropertyStorage::MergedMap merged;
        properties.Properties(merged);
        for (const auto& [name, value] : merged) {
            value.AsWString();
        }
    } catch (const VrelFile::OLE::OLEException&) {
    }
}

}  // namespace fuzzharness
