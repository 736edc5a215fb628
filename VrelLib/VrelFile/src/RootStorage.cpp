// The compound-file engine; the layout is described in RootStorage.h.
#include "VrelFile/RootStorage.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "VrelFile/FileException.h"

namespace VrelFile::OLE {
namespace {

using Buf = Vrel::BinaryStreamBuf;

constexpr unsigned kHeaderSize = 512;
constexpr unsigned kEntrySize = 128;
// The slots fill the header to its end: 76 + 109 * 4 = 512.
constexpr unsigned kHeaderFatSlots = 109;
constexpr std::uint32_t kMaxTableSectors = 65536;
constexpr unsigned kMiniStreamBlock = 32768;
constexpr unsigned kMiniStreamWindow = 262144;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
// The budget of the walks over one document, and what listing one directory entry costs of it
// (the entry, its item and its name, held while a storage is open).
constexpr std::uint64_t kBudgetBase = 64ull << 20;
// A document of 1 MiB gets 64 MiB + 16 MiB = 80 MiB to spend. RootStorage::Spend draws on it for
// bytes copied and for entries listed.
constexpr std::uint64_t kBudgetPerByte = 16;
constexpr std::uint64_t kListedEntryCost = 256;

// Byte offsets of the fields within the 512-byte header.
enum HeaderField : unsigned {
    kByteOrder = 28,
    kSectorShift = 30,
    kMiniSectorShift = 32,
    kFatSectors = 44,
    kFirstDirectorySector = 48,
    kMiniStreamCutoff = 56,
    kFirstMiniFatSector = 60,
    kMiniFatSectors = 64,
    kFirstDifatSector = 68,
    kHeaderFat = 76,
};

// Low byte first, the order in which HeaderU32 reads the field back.
void StoreU32(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace

const unsigned char Storage::RootStorage::OLE_SIG[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                        0xA1, 0xB1, 0x1A, 0xE1};
const unsigned char Storage::RootStorage::OLE_SIG_BETA_2[8] = {0x0E, 0x11, 0xFC, 0x0D,
                                                               0xD0, 0xCF, 0x11, 0xE0};
const Vrel::WString Storage::RootStorage::ROOT_STORAGE_NAME = u"Root Entry";

// The length is in bytes, as GetChild relies on when it halves it.
std::uint16_t Storage::RootStorage::DirectoryEntry::NameLength() const {
    return ByteOrder::U16(bytes + 64);
}
std::uint32_t Storage::RootStorage::DirectoryEntry::Left() const {
    return ByteOrder::U32(bytes + 68);
}
std::uint32_t Storage::RootStorage::DirectoryEntry::Right() const {
    return ByteOrder::U32(bytes + 72);
}
std::uint32_t Storage::RootStorage::DirectoryEntry::Child() const {
    return ByteOrder::U32(bytes + 76);
}
std::uint32_t Storage::RootStorage::DirectoryEntry::StartSector() const {
    return ByteOrder::U32(bytes + 116);
}
std::uint32_t Storage::RootStorage::DirectoryEntry::Size() const {
    return ByteOrder::U32(bytes + 120);
}

// Checks the header, derives the sector sizes and loads both tables. The order is fixed: the
// tables need the sizes and the scratch buffer, and the mini FAT is reached by following the FAT.
// Directory and mini stream are read when first needed.
Storage::RootStorage::RootStorage(const std::string& tempFolder, Vrel::BinaryStreamBuf& source)
    : m_tempFolder(tempFolder),
      m_source(source),
      m_header{},
      m_sectorSize(0),
      m_miniSectorSize(0),
      m_directoryEntriesPerSector(0),
      m_entriesPerSector(0),
      m_sourceSectors(0),
      m_budget(0) {
    const unsigned size = m_source.Size();
    m_budget = kBudgetBase + kBudgetPerByte * size;
    if (size < kHeaderSize) {
        throw NotAStorageOLEException();
    }
    m_source.Read(m_header, kHeaderSize);
    if (!IsStructuredStorage()) {
        throw NotAStorageOLEException();
    }
    if (ByteOrder::U16(m_header + kByteOrder) != 0xFFFE) {
        throw CorruptedStorageOLEException();
    }
    // The mask keeps the shift below 32, where it is defined. A stored 9 gives sectors of 512
    // bytes and 12 gives 4096; the test below refuses sizes out of range.
    m_sectorSize = 1u << (ByteOrder::U16(m_header + kSectorShift) & 31);
    m_miniSectorSize = 1u << (ByteOrder::U16(m_header + kMiniSectorShift) & 31);
    if (m_sectorSize < 512 || m_sectorSize > 4096 || m_miniSectorSize < 64 ||
        m_miniSectorSize > 512) {
        throw CorruptedStorageOLEException();
    }
    m_directoryEntriesPerSector = m_sectorSize / kEntrySize;
    m_entriesPerSector = m_sectorSize / 4;
    m_sourceSectors = size / m_sectorSize;
    m_scratch.resize(m_sectorSize);
    // The capped counts are written back into the header copy, so later reads of these fields see
    // the capped value.
    StoreU32(m_header + kFatSectors, std::min(HeaderU32(kFatSectors), kMaxTableSectors));
    StoreU32(m_header + kMiniFatSectors, std::min(HeaderU32(kMiniFatSectors), kMaxTableSectors));
    ReadFAT();
    ReadMiniFAT();
}

Storage::RootStorage::~RootStorage() = default;

// The budget is shared by the operations on this document and is never refilled. Once a cost
// exceeds it, the rest is set to zero, so that each later nonzero cost fails as well and a walk
// cannot carry on with smaller pieces.
void Storage::RootStorage::Spend(std::uint64_t cost) const {
    if (cost > m_budget) {
        m_budget = 0;
        throw CorruptedStorageOLEException();
    }
    m_budget -= cost;
}

bool Storage::RootStorage::IsStructuredStorage() const {
    return std::memcmp(m_header, OLE_SIG, OLE_SIG_SIZE) == 0 ||
           std::memcmp(m_header, OLE_SIG_BETA_2, OLE_SIG_SIZE) == 0;
}

std::uint32_t Storage::RootStorage::HeaderU32(unsigned offset) const {
    return ByteOrder::U32(m_header + offset);
}

unsigned Storage::RootStorage::GetSectorOffset(std::uint32_t sector) const {
    // The header takes the place of one sector in front of sector 0: with 512-byte sectors, sector
    // 3 starts at 4 * 512 = 2048.
    return (sector + 1) * m_sectorSize;
}

unsigned Storage::RootStorage::GetMiniSectorOffset(std::uint32_t sector) const {
    // The mini stream has no header, so mini sector 5 of 64 bytes starts at 320.
    return sector * m_miniSectorSize;
}

// Appends one sector's entries to the table and overwrites m_scratch. The order of the calls fixes
// which sector each entry describes.
void Storage::RootStorage::ReadFATSector(std::uint32_t sector) {
    m_source.SeekG(GetSectorOffset(sector), Buf::Begin, Buf::Forward);
    m_source.Read(m_scratch.data(), m_sectorSize);
    for (unsigned i = 0; i < m_entriesPerSector; ++i) {
        m_fat.PushBack(ByteOrder::U32(m_scratch.data() + 4 * i));
    }
}

// Takes the FAT sectors from the header's slots first, then from the chained DIFAT sectors. If the
// source ends or a seek fails, the entries loaded so far stay, and chains that lead beyond them
// end there.
void Storage::RootStorage::ReadFAT() {
    // A FAT listing more sectors than the source holds repeats sectors; it is cut there, so
    // that the table never outgrows the source.
    const std::uint32_t sectors = std::min(HeaderU32(kFatSectors), m_sourceSectors);
    try {
        m_fat.Reserve(static_cast<std::size_t>(sectors) * m_entriesPerSector);
        std::uint32_t count = 0;
        for (unsigned i = 0; i < kHeaderFatSlots && count < sectors; ++i) {
            const std::uint32_t sector = HeaderU32(kHeaderFat + 4 * i);
            if (sector == FREE_SECT) {
                // A free slot ends the list; setting the count to its limit also keeps the DIFAT
                // loop from starting.
                count = sectors;
                break;
            }
            ReadFATSector(sector);
            ++count;
        }
        std::uint32_t difat = HeaderU32(kFirstDifatSector);
        std::set<std::uint32_t> visited;
        // The DIFAT sector needs a buffer of its own, because ReadFATSector overwrites m_scratch
        // while the sector is still being worked through.
        std::vector<unsigned char> block(m_sectorSize);
        while (difat != END_OF_CHAIN && count < sectors) {
            if (!visited.insert(difat).second) {
                break;
            }
            m_source.SeekG(GetSectorOffset(difat), Buf::Begin, Buf::Forward);
            m_source.Read(block.data(), m_sectorSize);
            // The last entry is the link to the next DIFAT sector, not a FAT sector: of the 128
            // entries in 512 bytes, 127 are used here.
            for (unsigned i = 0; i + 1 < m_entriesPerSector && count < sectors; ++i) {
                const std::uint32_t sector = ByteOrder::U32(block.data() + 4 * i);
                if (sector == FREE_SECT) {
                    count = sectors;
                    break;
                }
                ReadFATSector(sector);
                ++count;
            }
            difat = ByteOrder::U32(block.data() + 4 * (m_entriesPerSector - 1));
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
    } catch (const SeekOutOfRangeException&) {
    }
}

// Needs the FAT, since the mini FAT's own sectors are chained through it. A sector met twice ends
// the chain.
void Storage::RootStorage::ReadMiniFAT() {
    std::uint32_t sector = HeaderU32(kFirstMiniFatSector);
    if (sector == END_OF_CHAIN) {
        return;
    }
    try {
        const std::uint32_t sectors = std::min(HeaderU32(kMiniFatSectors), m_sourceSectors);
        m_miniFat.Reserve(static_cast<std::size_t>(sectors) * m_entriesPerSector);
        std::set<std::uint32_t> visited;
        while (sector != END_OF_CHAIN && visited.insert(sector).second) {
            m_source.SeekG(GetSectorOffset(sector), Buf::Begin, Buf::Forward);
            m_source.Read(m_scratch.data(), m_sectorSize);
            for (unsigned i = 0; i < m_entriesPerSector; ++i) {
                m_miniFat.PushBack(ByteOrder::U32(m_scratch.data() + 4 * i));
            }
            // A sector the FAT does not cover has no known successor, so it is the last one read.
            sector = sector < m_fat.Size() ? m_fat[sector] : END_OF_CHAIN;
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
    } catch (const SeekOutOfRangeException&) {
    }
}

const std::vector<std::uint32_t>& Storage::RootStorage::DirectoryChain() const {
    // Built once and kept, because the FAT does not change after construction and GetDirEntry asks
    // for the chain on each miss of its cache.
    if (m_directoryChain) {
        return *m_directoryChain;
    }
    // Sector k of the directory is reached by following the FAT k times; a sector outside
    // the FAT, or met before, is the last one that can be reached.
    m_directoryChain = std::make_unique<std::vector<std::uint32_t>>();
    std::set<std::uint32_t> visited;
    std::uint32_t sector = HeaderU32(kFirstDirectorySector);
    while (sector != END_OF_CHAIN) {
        m_directoryChain->push_back(sector);
        if (sector >= m_fat.Size() || !visited.insert(sector).second) {
            break;
        }
        sector = m_fat[sector];
    }
    return *m_directoryChain;
}

// Finds an entry by number, from the cache or from its directory sector. False means the number
// lies beyond the chain, cannot be read or has a type outside 1 to 5; the output may then hold the
// rejected bytes.
bool Storage::RootStorage::GetDirEntry(std::uint32_t entry, DirectoryEntry& out) const {
    const auto cached = m_directoryCache.find(entry);
    if (cached != m_directoryCache.end()) {
        out = cached->second;
        return true;
    }
    // With 512-byte sectors holding four entries, entry 9 is slot 1 of the chain's sector 2,
    // counted from zero.
    const std::uint32_t index = entry / m_directoryEntriesPerSector;
    const std::uint32_t slot = entry % m_directoryEntriesPerSector;
    const auto& chain = DirectoryChain();
    if (index >= chain.size()) {
        return false;
    }
    try {
        m_source.SeekG(GetSectorOffset(chain[index]) + slot * kEntrySize, Buf::Begin, Buf::Forward);
        m_source.Read(out.bytes, kEntrySize);
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        return false;
    } catch (const SeekOutOfRangeException&) {
        return false;
    }
    if (out.Type() < 1 || out.Type() > 5) {
        return false;
    }
    m_directoryCache.emplace(entry, out);
    return true;
}

// The members of a storage form a binary tree linked by Left and Right, whose root is the
// storage's Child. Members' own children are not followed, so a nested storage is listed but not
// opened. The explicit stack keeps a degenerate tree from causing deep recursion.
void Storage::RootStorage::GetStorageEntries(std::uint32_t entry,
                                             std::map<std::uint32_t, DirectoryEntry>& members,
                                             std::set<std::uint32_t>& visited) const {
    DirectoryEntry storage;
    if (!GetDirEntry(entry, storage)) {
        return;
    }
    std::vector<std::uint32_t> stack;
    if (storage.Child() != kNoEntry && storage.Child() != END_OF_CHAIN) {
        stack.push_back(storage.Child());
    }
    while (!stack.empty()) {
        const std::uint32_t number = stack.back();
        stack.pop_back();
        DirectoryEntry member;
        // The visited set ends cycles and keeps a number reached by two links from being listed
        // twice.
        if (!visited.insert(number).second || !GetDirEntry(number, member)) {
            continue;
        }
        Spend(kListedEntryCost);
        members[number] = member;
        if (member.Left() != kNoEntry) {
            stack.push_back(member.Left());
        }
        if (member.Right() != kNoEntry) {
            stack.push_back(member.Right());
        }
    }
}

// Sorts the members into storages and streams, in the order of their entry numbers rather than of
// the tree. With a walk, its set of visited entries is shared between calls, so an entry linked
// from two storages is listed once in that walk.
void Storage::RootStorage::GetChild(std::uint32_t entry, std::vector<Item>& storages,
                                    std::vector<Item>& streams, Walk* walk) const {
    std::map<std::uint32_t, DirectoryEntry> members;
    std::set<std::uint32_t> visited;
    GetStorageEntries(entry, members, walk != nullptr ? walk->entries : visited);
    for (const auto& [number, member] : members) {
        if (member.Type() != 1 && member.Type() != 2) {
            continue;
        }
        // The name field holds 32 units, whatever the length claims. "Root Entry" with its
        // terminator has a length of 22 bytes, so 11 units are read and the zero is trimmed below.
        const unsigned units = std::min(member.NameLength() / 2, 32);
        Vrel::WString name;
        for (unsigned i = 0; i < units; ++i) {
            name += static_cast<Vrel::WChar>(ByteOrder::U16(member.bytes + 2 * i));
        }
        while (!name.empty() && name.back() == 0) {
            name.pop_back();
        }
        if (name.empty()) {
            continue;
        }
        if (member.Type() == 1) {
            storages.push_back({number, name, 0});
        } else {
            streams.push_back({number, name, member.Size()});
        }
    }
}

void Storage::RootStorage::ReadMiniStream() const {
    m_miniStream = std::make_unique<DiskBuffer>(m_tempFolder, kMiniStreamBlock, kMiniStreamWindow);
    DirectoryEntry root;
    if (GetDirEntry(ROOT_STORAGE_ID, root) && root.Size() != 0) {
        // Mini sectors are not allowed here: the mini stream lies in ordinary sectors even if it
        // is shorter than the cutoff, and it could not be read from itself.
        ReadStreamInternal(root.StartSector(), root.Size(), false, *m_miniStream);
        m_miniStream->ClearEnd();
    }
}

// Returns whether the sector is new. Low numbers take one bit each, and sector 70 is bit 6 of word
// 1; the range below the limit needs 512 KiB. Higher numbers go into an ordinary set, so one huge
// number does not force a huge bitmap.
bool Storage::RootStorage::SectorSet::Insert(std::uint32_t sector) {
    constexpr std::uint32_t kBitLimit = 1u << 22;
    if (sector >= kBitLimit) {
        return m_beyond.insert(sector).second;
    }
    const std::size_t word = sector >> 6;
    if (word >= m_bits.size()) {
        // At least doubling the size keeps a long ascending chain from resizing at each new word.
        m_bits.resize(std::max<std::size_t>(word + 1, 2 * m_bits.size()), 0);
    }
    const std::uint64_t bit = std::uint64_t{1} << (sector & 63);
    if ((m_bits[word] & bit) != 0) {
        return false;
    }
    m_bits[word] |= bit;
    return true;
}

// Counts the sectors from the given one that follow each other in the table, and marks them
// visited. With 5 leading to 6, 6 to 7 and 7 to 20, the count from 5 is 3. Zero means the first
// sector is the chain's end, was met before or lies outside the table.
unsigned Storage::RootStorage::GetContigousSectCount(const Table& table, std::uint32_t sector,
                                                     SectorSet& visited) const {
    unsigned count = 0;
    while (sector != END_OF_CHAIN && visited.Insert(sector) && sector < table.Size()) {
        const std::uint32_t next = table[sector];
        ++count;
        if (next != sector + 1) {
            break;
        }
        sector = next;
    }
    return count;
}

// Copies a stream run by run, so that adjacent sectors need a single seek and copy. A chain that
// ends, loops or leaves the table early gives a shorter output without an error; an exhausted
// budget throws.
void Storage::RootStorage::ReadStreamInternal(std::uint32_t first, unsigned size, bool allowMini,
                                              Vrel::BinaryStreamBuf& out, Walk* walk) const {
    // Streams shorter than the cutoff live in the mini stream, with their own table and sector
    // size; these three must be chosen together.
    const bool small = allowMini && size < HeaderU32(kMiniStreamCutoff);
    if (small && !m_miniStream) {
        ReadMiniStream();
    }
    Vrel::BinaryStreamBuf& source = small ? *m_miniStream : m_source;
    const Table& table = small ? m_miniFat : m_fat;
    const unsigned unit = small ? m_miniSectorSize : m_sectorSize;
    unsigned remaining = size;
    SectorSet own;
    // Without a walk the set only catches loops in this chain. With one, it is shared between
    // streams, so sectors already copied in that walk are not copied again; mini sectors are
    // numbered separately and need their own set.
    SectorSet& visited = walk == nullptr ? own : (small ? walk->miniSectors : walk->sectors);
    std::uint32_t sector = first;
    try {
        while (sector != END_OF_CHAIN && sector < table.Size()) {
            const unsigned run = GetContigousSectCount(table, sector, visited);
            if (run == 0) {
                break;
            }
            // The product is taken in 64 bits, and the last run is cut to the stream's size: three
            // sectors of 512 bytes hold 1536 bytes, but a stream of 1300 takes 1300.
            const auto bytes = static_cast<unsigned>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(run) * unit, remaining));
            // Paid before the copy, so nothing is written that the budget does not cover.
            Spend(bytes);
            source.SeekG(small ? GetMiniSectorOffset(sector) : GetSectorOffset(sector), Buf::Begin,
                         Buf::Forward);
            const unsigned copied =
                source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(out), bytes);
            remaining -= copied;
            if (copied < bytes || remaining == 0) {
                break;
            }
            // The last sector of the run leads to the next one: after a run of 3 from sector 5,
            // entry 7 is looked up.
            sector = table[sector + run - 1];
        }
    } catch (const SeekOutOfRangeException&) {
    }
}

// An entry that cannot be found or has size zero leaves the output untouched, so the caller cannot
// tell the two apart.
void Storage::RootStorage::ReadStream(std::uint32_t entry, Vrel::BinaryStreamBuf& out,
                                      Walk* walk) const {
    DirectoryEntry found;
    if (GetDirEntry(entry, found) && found.Size() != 0) {
        ReadStreamInternal(found.StartSector(), found.Size(), true, out, walk);
    }
}

}  // namespace VrelFile::OLE
