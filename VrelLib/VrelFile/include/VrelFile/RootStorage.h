// The engine of the compound-document reader: header, allocation tables, directory and mini
// stream of one compound file read from the caller's buffer, and the copying of any stream's
// bytes. It reads only. Damaged input ends a walk early and yields what could be read: every
// chain walk stops at its first repetition and the tables are bounded by the source's size.
// Every walk over the document, by one caller or by several storages opened one by one, draws
// on one budget of 64 MB and 16 bytes a byte of the source: each directory entry listed and
// each byte copied out of a stream costs from it, and a document whose storages list one
// another's members again and again, or whose streams share chains, is refused as corrupted
// (CorruptedStorageOLEException) once it is spent; a sound document needs a fraction of it.
// Shared by the storages of one document and used by one thread at a time; the directory
// cache, the mini stream, the budget and the source's read position are not synchronised.
//
// Header (first 512 bytes), fields read, little-endian:
//   offset size  meaning
//   0      8     signature (OLE_SIG or OLE_SIG_BETA_2)
//   28     2     byte-order mark, 0xFFFE
//   30     2     sector shift (low five bits), sector size 512..4,096
//   32     2     mini sector shift (low five bits), mini sector size 64..512
//   44     4     number of FAT sectors
//   48     4     first directory sector
//   56     4     mini stream cutoff size
//   60     4     first mini FAT sector
//   64     4     number of mini FAT sectors
//   68     4     first DIFAT sector
//   76     436   the first 109 FAT sector numbers
// Directory entry (128 bytes): 0 name (64 bytes of UTF-16), 64 name length in bytes (u16),
// 66 object type (1 storage, 2 stream, 3 lock bytes, 4 property, 5 root; else no entry),
// 68 left sibling, 72 right sibling, 76 child, 116 first sector, 120 size (low 32 bits).
// Sector n starts at (n + 1) * sector size of the source, mini sector n at n * mini sector size
// of the mini stream; offsets are 32-bit and wrap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VrelBase/FastVector.h"
#include "VrelFile/DiskBuffer.h"
#include "VrelFile/Storage.h"

namespace VrelFile::OLE {

class Storage::RootStorage : public Vrel::CountedObject<RootStorage> {
public:
    static const unsigned char OLE_SIG[8];         // D0 CF 11 E0 A1 B1 1A E1
    static const unsigned char OLE_SIG_BETA_2[8];  // 0E 11 FC 0D D0 CF 11 E0
    static constexpr unsigned OLE_SIG_SIZE = 8;
    static constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFEu;
    static constexpr std::uint32_t FREE_SECT = 0xFFFFFFFFu;
    static constexpr std::uint32_t ROOT_STORAGE_ID = 0;
    static const Vrel::WString ROOT_STORAGE_NAME;  // "Root Entry"

    // One directory entry, kept as stored.
    struct DirectoryEntry {
        unsigned char bytes[128];

        std::uint16_t NameLength() const;
        std::uint8_t Type() const { return bytes[66]; }
        std::uint32_t Left() const;
        std::uint32_t Right() const;
        std::uint32_t Child() const;
        std::uint32_t StartSector() const;
        std::uint32_t Size() const;
    };

    // Reads the header and both allocation tables. NotAStorageOLEException for a source below
    // 512 bytes or without a signature; CorruptedStorageOLEException for a wrong byte-order
    // mark or sector sizes out of range.
    RootStorage(const std::string& tempFolder, Vrel::BinaryStreamBuf& source);
    ~RootStorage();
    RootStorage(const RootStorage&) = delete;
    RootStorage& operator=(const RootStorage&) = delete;

    // What one walk over several storages has used: a directory entry belongs to the first
    // storage that lists it, and a sector is read by the first stream whose chain reaches it,
    // so that a damaged file whose storages share entries or whose streams share chains costs
    // no more than its size.
    // Sector numbers seen: one bit for each below 2^22 (a 2 GiB file of 512-byte sectors),
    // a tree for the others, which only damaged chains name.
    class SectorSet {
    public:
        // True when `sector` was not in the set yet.
        bool Insert(std::uint32_t sector);

    private:
        std::vector<std::uint64_t> m_bits;
        std::set<std::uint32_t> m_beyond;
    };
    struct Walk {
        std::set<std::uint32_t> entries;
        SectorSet sectors;
        SectorSet miniSectors;
    };

    // Appends the storages and the streams that are direct members of storage `entry`; with
    // a walk, only the members no storage of the walk has listed before.
    void GetChild(std::uint32_t entry, std::vector<Item>& storages, std::vector<Item>& streams,
                  Walk* walk = nullptr) const;
    // Appends the data of `entry` to `out`; small streams come from the mini stream. With a
    // walk, the stream ends at the first sector the walk has read before.
    void ReadStream(std::uint32_t entry, Vrel::BinaryStreamBuf& out, Walk* walk = nullptr) const;
    const std::string& TempPath() const { return m_tempFolder; }

private:
    friend class Vrel::CountedObject<RootStorage>;
    using Table = Vrel::FastVector<std::uint32_t>;

    // Takes `cost` from the budget; CorruptedStorageOLEException when it is spent.
    void Spend(std::uint64_t cost) const;
    bool IsStructuredStorage() const;
    std::uint32_t HeaderU32(unsigned offset) const;
    unsigned GetSectorOffset(std::uint32_t sector) const;
    unsigned GetMiniSectorOffset(std::uint32_t sector) const;
    void ReadFAT();
    void ReadFATSector(std::uint32_t sector);
    void ReadMiniFAT();
    void ReadMiniStream() const;
    void ReadStreamInternal(std::uint32_t first, unsigned size, bool allowMini,
                            Vrel::BinaryStreamBuf& out, Walk* walk = nullptr) const;
    unsigned GetContigousSectCount(const Table& table, std::uint32_t sector,
                                   SectorSet& visited) const;
    void GetStorageEntries(std::uint32_t entry, std::map<std::uint32_t, DirectoryEntry>& members,
                           std::set<std::uint32_t>& visited) const;
    bool GetDirEntry(std::uint32_t entry, DirectoryEntry& out) const;
    // The directory's sectors in chain order, walked once.
    const std::vector<std::uint32_t>& DirectoryChain() const;

    mutable Vrel::SPRefCounter m_refCount;
    std::string m_tempFolder;
    Vrel::BinaryStreamBuf& m_source;
    unsigned char m_header[512];
    unsigned m_sectorSize;
    unsigned m_miniSectorSize;
    unsigned m_directoryEntriesPerSector;
    unsigned m_entriesPerSector;
    // No valid table has more sectors than the source holds.
    std::uint32_t m_sourceSectors;
    Table m_fat;
    Table m_miniFat;
    mutable std::map<std::uint32_t, DirectoryEntry> m_directoryCache;
    mutable std::unique_ptr<std::vector<std::uint32_t>> m_directoryChain;
    mutable std::unique_ptr<DiskBuffer> m_miniStream;
    mutable std::uint64_t m_budget;
    std::vector<unsigned char> m_scratch;
};

}  // namespace VrelFile::OLE
