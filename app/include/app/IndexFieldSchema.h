// The program's one full-text index: the custom-field schema that crawlers fill and search
// frames query (part of the index's on-disk format: ids, kinds and flags never change), the
// process-wide index created on first use, and the low-disk-space test of the index folder.
// Thread-safe: the index is created once under a mutex; the index guards itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "index/CustomFields.h"
#include "index/DesktopIndex.h"

namespace App {

// The 80 fields, all indexed and stored, with the list flags 0xC0001.
std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> CreateIndexFieldSchema();

// The process-wide index, created on the first call; an error of the creation reaches the caller
// and no index is kept, so a later call tries again.
IndexEngine::TDesktopIndex& GetDesktopIndex();
// Frees the index (the end of the program, and tests).
void FreeDesktopIndex();

// 52,428,800 bytes (50 MB) or less free for the user on the index folder's drive; false when
// the free space cannot be read.
bool IsIndexDiskSpaceLow();
bool IsDiskSpaceLow(std::uint64_t freeBytes);

}  // namespace App
