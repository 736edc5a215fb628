// The layout of the store's ".dbx" files and the reading of their trees and records. Integers
// are little-endian, unsigned 32-bit unless said.
//
// File header (the first 660 bytes):
//   offset  size  meaning
//   0x00    8     signature: CF AD 12 FE C6 FD 74 6F folder database, CF AD 12 FE C5 FD 74 6F
//                 message file
//   0xC4    4     message file: entries of the message tree
//   0xCC    4     folder database: entries of the folder tree
//   0xE4    4     message file: file offset of the tree's root node
//   0xEC    4     folder database: file offset of the tree's root node
// Tree node (648 bytes at its offset):
//   0x08    4     offset of the left child node (0: none)
//   0x11    1     entries n (at most 52: 0x18 + 52 * 12 = 648)
//   0x14    4     entries below the left child
//   0x18    12*n  entries: offset of the data record, offset of the right child node (0: none),
//                 entries below it
// Data record: a 12-byte header (0x04 body length L; 0x0A, 1 byte, index entries k), then L
// bytes of body: k entries of 4 bytes (bits 0-6 index 0-127, bit 7 direct, bits 8-31 a 24-bit
// value), then the data area, into which a stored (not direct) entry's value is an offset. A
// stored value runs to the next stored entry's value, the last one to the end of the body.
// Body block: a 16-byte header (0x00 the block's own offset; 0x08 data length D; 0x0C offset of
// the next block, 0 or negative: last), then D bytes of message source.
//
// Every offset read is checked against the file (and a value against its record's body) before
// it is used; a node is visited once. Not thread-safe: one reader per open file.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Stream.h"

namespace Readers {
namespace Dbx {

constexpr std::size_t kHeaderSize = 660;
constexpr std::size_t kNodeSize = 648;
constexpr std::size_t kMaxNodeEntries = 52;
constexpr std::size_t kRecordHeaderSize = 12;
constexpr std::size_t kBlockHeaderSize = 16;
constexpr std::int32_t kIndexCount = 128;

constexpr std::uint8_t kFoldersSignature[8] = {0xCF, 0xAD, 0x12, 0xFE, 0xC6, 0xFD, 0x74, 0x6F};
constexpr std::uint8_t kMessagesSignature[8] = {0xCF, 0xAD, 0x12, 0xFE, 0xC5, 0xFD, 0x74, 0x6F};

constexpr std::size_t kMessageCountAt = 0xC4;
constexpr std::size_t kFolderCountAt = 0xCC;
constexpr std::size_t kMessageRootAt = 0xE4;
constexpr std::size_t kFolderRootAt = 0xEC;

inline std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One index entry of the last record read.
struct TIndexValue {
    bool direct = false;
    std::uint32_t value = 0;  // a direct entry's value
    std::size_t offset = 0;   // a stored entry's value: its place in the body
    std::size_t length = 0;   // and its length (0 for direct values)
};

// A record: its body and which of the 128 indexes it holds.
class TDBXRecord {
public:
    // Reads the record at offset; a record that does not fit in the file raises
    // EDBXFileDamaged.
    void Read(vcl::TStream& file, std::int64_t fileSize, std::uint32_t offset);

    bool Has(std::int32_t index) const { return m_present.test(static_cast<std::size_t>(index)); }
    const TIndexValue& Value(std::int32_t index) const {
        return m_values[static_cast<std::size_t>(index)];
    }
    // A direct value, or the stored bytes (at most maxBytes, little-endian); 0 when absent.
    std::uint64_t Number(std::int32_t index, std::size_t maxBytes) const;
    // A stored zero-terminated string (up to its first zero byte); empty when absent or direct.
    std::string String(std::int32_t index) const;
    // A stored FILETIME as a date-time; 0 when absent, short or out of range.
    double Date(std::int32_t index) const;

private:
    std::string m_body;
    std::bitset<kIndexCount> m_present;
    TIndexValue m_values[kIndexCount];
};

// The file's size and header; false when the file is shorter than a header or the signature
// is not the one expected.
bool ReadHeader(vcl::TStream& file, const std::uint8_t (&signature)[8], std::uint8_t* header,
                std::int64_t& fileSize);

// The record offsets of the tree in order (left child, then each entry's record and its right
// child's subtree), at most count of them, zero offsets included, a record named twice listed
// once. A node outside the file, met twice, or more nodes than the file's size holds raise
// EDBXFileDamaged; a node's entry count is taken at most 52.
std::vector<std::uint32_t> CollectRecords(vcl::TStream& file, std::int64_t fileSize,
                                          std::uint32_t root, std::uint32_t count);

}  // namespace Dbx
}  // namespace Readers
