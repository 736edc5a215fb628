// Test helper: small compound files built from a list of directory entries, with every stream
// in regular sectors (one FAT sector, the directory from sector 1, the data after it), and
// readers of the office fixtures. Tests patch the bytes to make damaged documents.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace oletest {

// Build uses kNone for an absent sibling or child and for a FAT slot that no sector uses; kEnd
// closes a sector chain.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kEnd = 0xFFFFFFFEu;

struct Entry {
    Entry(std::u16string entryName, std::uint8_t entryType, std::uint32_t leftSibling = kNone,
          std::uint32_t rightSibling = kNone, std::uint32_t firstChild = kNone,
          std::string content = {})
        : name(std::move(entryName)),
          type(entryType),
          left(leftSibling),
          right(rightSibling),
          child(firstChild),
          data(std::move(content)) {}

    std::u16string name;
    std::uint8_t type;  // 1 storage, 2 stream, 5 root
    // The three links are indexes into the list given to Build, which writes them unchecked. A
    // test can therefore make cycles or let several entries share one child.
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t child;
    std::string data;
};

// Stores the low byte first, as the compound file format wants. The two bytes must already exist,
// since nothing here grows the string.
inline void PutU16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline std::uint32_t GetU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // bits already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Where directory entry `index` of a built file starts.
inline std::size_t EntryOffset(unsigned index, unsigned sectorSize = 512) {
    // An entry takes 128 bytes, and the 2 below stands for the header and the FAT sector. With
    // 512-byte sectors, entry 5 is the second one of the second directory sector: 3 * 512 + 128 =
    // 1664.
    const unsigned perSector = sectorSize / 128;
    return static_cast<std::size_t>(2 + index / perSector) * sectorSize + (index % perSector) * 128;
}

// Where FAT entry `sector` of a built file is.
inline std::size_t FatOffset(std::uint32_t sector, unsigned sectorSize = 512) {
    // The FAT is sector 0 and follows the header directly, so the slot of sector 3 is at 512 + 12
    // = 524.
    return sectorSize + 4 * static_cast<std::size_t>(sector);
}

// Sectors are handed out in file order, so each chain is a run of neighbours. Directory and data
// must fit in the single FAT sector, which has 128 slots for 512-byte sectors and 1024 for
// 4096-byte ones. With the default cutoff of 0 no stream is small enough to belong in the mini
// stream.
inline std::string Build(const std::vector<Entry>& entries, unsigned sectorShift = 9,
                         std::uint32_t cutoff = 0) {
    const unsigned sectorSize = 1u << sectorShift;
    const unsigned perSector = sectorSize / 128;
    // Rounds up: five entries at four to a sector take two sectors.
    const unsigned directorySectors =
        static_cast<unsigned>((entries.size() + perSector - 1) / perSector);
    std::vector<std::uint32_t> fat(sectorSize / 4, kNone);
    fat[0] = 0xFFFFFFFDu;  // the FAT's own sector
    for (unsigned i = 0; i < directorySectors; ++i) {
        fat[1 + i] = i + 1 == directorySectors ? kEnd : 2 + i;
    }
    std::uint32_t next = 1 + directorySectors;
    std::string directory(static_cast<std::size_t>(directorySectors) * sectorSize, '\0');
    std::string data;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        const std::size_t at = e * 128;
        // The name field is 64 bytes, so at most 32 units are copied and the length field behind
        // it is not overwritten.
        for (std::size_t i = 0; i < entry.name.size() && i < 32; ++i) {
            PutU16(directory, at + 2 * i, entry.name[i]);
        }
        // The length is in bytes and counts the terminating null: "Root Entry" gives 2 * 11 = 22.
        PutU16(directory, at + 64, static_cast<std::uint16_t>(2 * (entry.name.size() + 1)));
        directory[at + 66] = static_cast<char>(entry.type);
        PutU32(directory, at + 68, entry.left);
        PutU32(directory, at + 72, entry.right);
        PutU32(directory, at + 76, entry.child);
        const auto sectors =
            static_cast<std::uint32_t>((entry.data.size() + sectorSize - 1) / sectorSize);
        // An empty stream owns no sector, so its chain ends before it starts and `next` stays put.
        PutU32(directory, at + 116, sectors == 0 ? kEnd : next);
        PutU32(directory, at + 120, static_cast<std::uint32_t>(entry.data.size()));
        for (std::uint32_t s = 0; s < sectors; ++s) {
            // With `next` at 2, a stream of 1000 bytes in 512-byte sectors sets slot 2 to 3 and
            // slot 3 to kEnd.
            fat[next + s] = s + 1 == sectors ? kEnd : next + s + 1;
        }
        next += sectors;
        std::string padded = entry.data;
        // Padding to whole sectors keeps `data` in step with `next`; without it, later streams
        // would not lie where their entries point.
        padded.resize(static_cast<std::size_t>(sectors) * sectorSize, '\0');
        data += padded;
    }
    std::string header(sectorSize, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    header.replace(0, 8, reinterpret_cast<const char*>(signature), 8);
    PutU16(header, 24, 0x3E);
    // Major version 4 goes with 4096-byte sectors, version 3 with 512-byte ones.
    PutU16(header, 26, sectorShift == 12 ? 4 : 3);
    PutU16(header, 28, 0xFFFE);
    PutU16(header, 30, static_cast<std::uint16_t>(sectorShift));
    PutU16(header, 32, 6);
    PutU32(header, 44, 1);
    PutU32(header, 48, 1);
    PutU32(header, 56, cutoff);
    PutU32(header, 60, kEnd);
    PutU32(header, 68, kEnd);
    for (unsigned i = 0; i < 109; ++i) {
        // The first slot names sector 0 as the only FAT sector; the others are unused.
        PutU32(header, 76 + 4 * i, i == 0 ? 0 : kNone);
    }
    std::string fatSector(sectorSize, '\0');
    for (std::size_t i = 0; i < fat.size(); ++i) {
        PutU32(fatSector, 4 * i, fat[i]);
    }
    return header + fatSector + directory + data;
}

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string OfficeFixture(const std::string& name) {
    return ReadFile(std::string(VREL_FILE_TESTDATA) + "/office/" + name);
}

// The "stream <name> <size>" lines of a fixture's olefile record, names unescaped.
struct RecordedStream {
    std::u16string name;
    std::uint32_t size;
};

inline std::u16string Unescape(const std::string& text) {
    std::u16string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is four characters, such as \x05. The loop's own step adds the fourth to the
        // three skipped below. Any other byte becomes one unit of the same value.
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
            name += static_cast<char16_t>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            name += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        }
    }
    return name;
}

inline std::vector<RecordedStream> RecordedStreams(const std::string& fixture) {
    std::istringstream lines(OfficeFixture(fixture + ".olefile.txt"));
    std::vector<RecordedStream> streams;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("stream ", 0) != 0) {
            continue;
        }
        // Names may contain spaces, so the size is what follows the last one: "stream Word Doc
        // 4096" gives "Word Doc" and 4096.
        const std::size_t space = line.rfind(' ');
        streams.push_back({Unescape(line.substr(7, space - 7)),
                           static_cast<std::uint32_t>(std::stoul(line.substr(space + 1)))});
    }
    return streams;
}

}  // namespace oletest
