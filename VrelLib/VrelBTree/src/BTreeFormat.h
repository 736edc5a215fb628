// The B-tree file format, and the little-endian readers and writers of its fields.
//
// The file is cut into units of the allocation granularity G (65,536 bytes); a page is one
// unit. All integers are little-endian; all ones in a page number or offset means "none".
//
// System block, at offset 0:
//   offset size field
//   0      u32  version tag 0x0131A8E0
//   4      u32  page size (65,536)
//   8      u32  record count of the committed tree
//   16     u64  root page number of the committed tree
//   24     u64  page number count of the committed tree
//   32     u32  record count of the pre-committed transaction
//   40     u64  root page number of the pre-committed transaction
//   48     u64  page number count of the pre-committed transaction
//   56     u32  number n of page index blocks
//   64     u64  file offset of the committed block (all ones: none)
//   72     u8   pre-committed flag
//   73     u8   committing flag
//   74     u8   creation flag (1 once the file is complete)
//   80     u64×n file offsets of the page index blocks
// Reserved bytes (12, 36, 60, 75-79) are not written.
//
// Page index block: one unit of 8,192 u64 entries; entry i of block b maps page number
// b × 8,192 + i to the file offset of its committed copy (all ones: a free page number).
//
// Page (one unit), header of 48 bytes:
//   0  u64 page number      8  u64 left sibling     16 u64 right sibling
//   24 u32 record/key count 28 u32 live data bytes  32 u32 end of data (48 when empty)
//   36 u32 slot bytes (from the end of the page)    40 u8 leaf flag
// Data grows up from 48, slots down from the end P. Leaf slot i: u32 at P − 4i, the offset of
// record i. Inner page: u64 child 0 at P − 8; key i offset u32 at P − 12i, child i u64 at
// P − 12i − 8. Leaf record: [u32 key length] key [[u32 value length] value]; inner key:
// [u32 key length] key (lengths absent where the tree fixes them).
//
// Committed block (G-aligned): u32 L = 4 + 16 × m, then m entries (u64 page number, u64 new
// offset or all ones for a freed page): the written pages by number, then the freed pages in
// the order they were freed.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace VrelBTree::Format {

static_assert(std::endian::native == std::endian::little,
              "the stored fields are read and written in the machine's little-endian order");

constexpr std::uint32_t kVersionTag = 0x0131A8E0u;
constexpr std::uint32_t kPageSize = 65536;

// System block.
constexpr std::uint32_t kVersion = 0;
constexpr std::uint32_t kPageSizeField = 4;
constexpr std::uint32_t kRecordCount = 8;
constexpr std::uint32_t kRoot = 16;
constexpr std::uint32_t kPageCount = 24;
constexpr std::uint32_t kPendingRecordCount = 32;
constexpr std::uint32_t kPendingRoot = 40;
constexpr std::uint32_t kPendingPageCount = 48;
constexpr std::uint32_t kIndexBlockCount = 56;
constexpr std::uint32_t kCommittedBlock = 64;
constexpr std::uint32_t kPreCommitted = 72;
constexpr std::uint32_t kCommitting = 73;
constexpr std::uint32_t kCreated = 74;
constexpr std::uint32_t kIndexBlocks = 80;
constexpr std::uint32_t kFixedInfoSize = 80;

// Page header.
constexpr std::uint32_t kPageNumber = 0;
constexpr std::uint32_t kLeft = 8;
constexpr std::uint32_t kRight = 16;
constexpr std::uint32_t kCount = 24;
constexpr std::uint32_t kLive = 28;
constexpr std::uint32_t kEndOfData = 32;
constexpr std::uint32_t kSlotBytes = 36;
constexpr std::uint32_t kLeaf = 40;
constexpr std::uint32_t kHeaderSize = 48;

constexpr std::uint32_t kLeafSlot = 4;
constexpr std::uint32_t kInnerSlot = 12;
constexpr std::uint32_t kChildSize = 8;

inline std::uint32_t Get32(const void* base, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
    return value;
}
inline std::uint64_t Get64(const void* base, std::size_t offset) {
    std::uint64_t value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
    return value;
}
inline std::uint8_t Get8(const void* base, std::size_t offset) {
    return static_cast<const unsigned char*>(base)[offset];
}
inline void Set32(void* base, std::size_t offset, std::uint32_t value) {
    std::memcpy(static_cast<unsigned char*>(base) + offset, &value, sizeof value);
}
inline void Set64(void* base, std::size_t offset, std::uint64_t value) {
    std::memcpy(static_cast<unsigned char*>(base) + offset, &value, sizeof value);
}
inline void Set8(void* base, std::size_t offset, std::uint8_t value) {
    static_cast<unsigned char*>(base)[offset] = value;
}

}  // namespace VrelBTree::Format
