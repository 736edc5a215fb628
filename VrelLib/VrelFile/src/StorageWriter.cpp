#include "VrelFile/StorageWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace VrelFile::OLE {
namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kEntriesPerSector = kSectorSize / 128;
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderFatEntries = 109;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFatSect = 0xFFFFFFFDu;
constexpr std::uint32_t kDifatSect = 0xFFFFFFFCu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
// Streams and the whole file stay below 2 GiB, so that every offset fits the reader's.
constexpr std::uint64_t kMaxSize = 0x7FFFFFFFu;

constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

void PutU16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

char16_t Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - u'a' + u'A');
    }
    // Latin-1 letters, as the format's comparison upper-cases them (not the multiplication
    // and division signs, nor y with diaeresis).
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<char16_t>(c - 0x20);
    }
    return c;
}

// The format's order of sibling names: shorter first, then by upper-cased code units.
bool NameLess(const Vrel::WString& a, const Vrel::WString& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = Upper(a[i]);
        const char16_t y = Upper(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    return false;
}

bool NameEqual(const Vrel::WString& a, const Vrel::WString& b) {
    return !NameLess(a, b) && !NameLess(b, a);
}

std::uint32_t SectorsFor(std::uint64_t bytes, std::uint32_t unit) {
    return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
}

}  // namespace

struct StorageWriter::Impl {
    struct Node {
        Vrel::WString name;
        std::uint8_t type;
        std::vector<std::uint32_t> children;
        std::string data;
        unsigned char clsid[16] = {};
        // Set while writing.
        std::uint32_t left = kNoStream;
        std::uint32_t right = kNoStream;
        std::uint32_t child = kNoStream;
        std::uint8_t colour = kBlack;
        std::uint32_t start = kEndOfChain;
    };
    std::vector<Node> nodes;

    std::uint32_t Add(std::uint32_t parent, const Vrel::WString& name, std::uint8_t type) {
        if (parent >= nodes.size() || nodes[parent].type == kTypeStream || name.empty() ||
            name.size() > 31 || name.find_first_of(u"/\\:!") != Vrel::WString::npos) {
            return NONE;
        }
        for (std::uint32_t sibling : nodes[parent].children) {
            if (NameEqual(nodes[sibling].name, name)) {
                return NONE;
            }
        }
        const auto id = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back(Node{name, type, {}, {}});
        nodes[parent].children.push_back(id);
        return id;
    }

    // The sorted siblings [begin, end) as a balanced tree whose deepest, incomplete level is
    // red: every path then passes the same number of black nodes. Answers the subtree's root.
    std::uint32_t Tree(const std::vector<std::uint32_t>& sorted, std::size_t begin, std::size_t end,
                       std::uint32_t depth, std::uint32_t blackDepth) {
        if (begin >= end) {
            return kNoStream;
        }
        const std::size_t middle = begin + (end - begin) / 2;
        Node& node = nodes[sorted[middle]];
        node.colour = depth >= blackDepth ? kRed : kBlack;
        const std::uint32_t left = Tree(sorted, begin, middle, depth + 1, blackDepth);
        const std::uint32_t right = Tree(sorted, middle + 1, end, depth + 1, blackDepth);
        nodes[sorted[middle]].left = left;
        nodes[sorted[middle]].right = right;
        return sorted[middle];
    }

    void LinkSiblings() {
        for (Node& node : nodes) {
            node.left = node.right = node.child = kNoStream;
        }
        for (std::uint32_t id = 0; id < nodes.size(); ++id) {
            std::vector<std::uint32_t> sorted = nodes[id].children;
            if (sorted.empty()) {
                continue;
            }
            std::sort(sorted.begin(), sorted.end(), [this](std::uint32_t a, std::uint32_t b) {
                return NameLess(nodes[a].name, nodes[b].name);
            });
            // Levels that a tree of n nodes fills completely.
            std::uint32_t full = 0;
            while ((std::size_t{2} << full) - 1 <= sorted.size()) {
                ++full;
            }
            nodes[id].child = Tree(sorted, 0, sorted.size(), 0, full);
        }
    }
};

StorageWriter::StorageWriter() : m_impl(new Impl) {
    m_impl->nodes.push_back(Impl::Node{u"Root Entry", kTypeRoot, {}, {}});
}

StorageWriter::~StorageWriter() {
    delete m_impl;
}

std::uint32_t StorageWriter::AddStorage(std::uint32_t parent, const Vrel::WString& name) {
    return m_impl->Add(parent, name, kTypeStorage);
}

std::uint32_t StorageWriter::AddStream(std::uint32_t parent, const Vrel::WString& name,
                                       const void* data, std::size_t size) {
    if (size >= kMaxSize) {
        return NONE;
    }
    const std::uint32_t id = m_impl->Add(parent, name, kTypeStream);
    if (id != NONE && size > 0) {
        m_impl->nodes[id].data.assign(static_cast<const char*>(data), size);
    }
    return id;
}

bool StorageWriter::SetClassId(std::uint32_t storage, const unsigned char* clsid) {
    if (storage >= m_impl->nodes.size() || m_impl->nodes[storage].type == kTypeStream) {
        return false;
    }
    std::memcpy(m_impl->nodes[storage].clsid, clsid, 16);
    return true;
}

bool StorageWriter::Write(Vrel::BinaryStreamBuf& out) const {
    std::vector<Impl::Node>& nodes = m_impl->nodes;
    m_impl->LinkSiblings();

    // The mini stream: the small streams one after another, each from a mini sector.
    std::string miniStream;
    std::vector<std::uint32_t> miniFat;
    std::uint64_t largeSectors = 0;
    for (Impl::Node& node : nodes) {
        node.start = node.type == kTypeStream ? kEndOfChain : 0;
        if (node.type != kTypeStream || node.data.empty()) {
            continue;
        }
        if (node.data.size() < kMiniStreamCutoff) {
            const std::uint32_t first = static_cast<std::uint32_t>(miniFat.size());
            const std::uint32_t count = SectorsFor(node.data.size(), kMiniSectorSize);
            for (std::uint32_t i = 0; i < count; ++i) {
                miniFat.push_back(i + 1 < count ? first + i + 1 : kEndOfChain);
            }
            node.start = first;
            miniStream += node.data;
            miniStream.resize(static_cast<std::size_t>(first + count) * kMiniSectorSize, '\0');
        } else {
            largeSectors += SectorsFor(node.data.size(), kSectorSize);
        }
    }
    const std::uint64_t miniStreamSectors = SectorsFor(miniStream.size(), kSectorSize);
    const std::uint64_t miniFatSectors = SectorsFor(miniFat.size() * 4, kSectorSize);
    const std::uint64_t directorySectors = SectorsFor(nodes.size(), kEntriesPerSector);
    const std::uint64_t contentSectors =
        largeSectors + miniStreamSectors + miniFatSectors + directorySectors;
    // The FAT covers itself and the DIFAT; grow both until they fit.
    std::uint64_t fatSectors = 0;
    std::uint64_t difatSectors = 0;
    for (;;) {
        const std::uint64_t total = contentSectors + fatSectors + difatSectors;
        const std::uint64_t needFat = SectorsFor(total, kIdsPerSector);
        const std::uint64_t needDifat =
            needFat > kHeaderFatEntries ? SectorsFor(needFat - kHeaderFatEntries, kIdsPerSector - 1)
                                        : 0;
        if (needFat == fatSectors && needDifat == difatSectors) {
            break;
        }
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const std::uint64_t totalSectors = contentSectors + fatSectors + difatSectors;
    if ((totalSectors + 1) * kSectorSize > kMaxSize) {
        return false;
    }

    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatSectors * kIdsPerSector), kFreeSect);
    std::uint32_t next = 0;
    auto chain = [&](std::uint32_t count) {
        const std::uint32_t first = count == 0 ? kEndOfChain : next;
        for (std::uint32_t i = 0; i < count; ++i, ++next) {
            fat[next] = i + 1 < count ? next + 1 : kEndOfChain;
        }
        return first;
    };
    for (Impl::Node& node : nodes) {
        if (node.type == kTypeStream && node.data.size() >= kMiniStreamCutoff) {
            node.start = chain(SectorsFor(node.data.size(), kSectorSize));
        }
    }
    nodes[0].start = chain(static_cast<std::uint32_t>(miniStreamSectors));
    const std::uint32_t miniFatStart = chain(static_cast<std::uint32_t>(miniFatSectors));
    const std::uint32_t directoryStart = chain(static_cast<std::uint32_t>(directorySectors));
    const std::uint32_t fatStart = next;
    for (std::uint64_t i = 0; i < fatSectors; ++i) {
        fat[next++] = kFatSect;
    }
    const std::uint32_t difatStart = difatSectors == 0 ? kEndOfChain : next;
    for (std::uint64_t i = 0; i < difatSectors; ++i) {
        fat[next++] = kDifatSect;
    }

    std::string header(kSectorSize, '\0');
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), kSignature, 8);
    PutU16(header, 24, 0x003E);  // minor version
    PutU16(header, 26, 0x0003);  // major version
    PutU16(header, 28, 0xFFFE);  // byte order
    PutU16(header, 30, 9);       // sector shift
    PutU16(header, 32, 6);       // mini sector shift
    PutU32(header, 44, static_cast<std::uint32_t>(fatSectors));
    PutU32(header, 48, directoryStart);
    PutU32(header, 56, kMiniStreamCutoff);
    PutU32(header, 60, miniFatSectors == 0 ? kEndOfChain : miniFatStart);
    PutU32(header, 64, static_cast<std::uint32_t>(miniFatSectors));
    PutU32(header, 68, difatStart);
    PutU32(header, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::uint32_t i = 0; i < kHeaderFatEntries; ++i) {
        PutU32(header, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);
    }

    auto put = [&out](const std::string& bytes) {
        return out.Put(bytes.data(), static_cast<unsigned>(bytes.size())) == bytes.size();
    };
    auto padded = [](std::string bytes) {
        bytes.resize(static_cast<std::size_t>(SectorsFor(bytes.size(), kSectorSize)) * kSectorSize,
                     '\0');
        return bytes;
    };
    bool ok = put(header);
    for (const Impl::Node& node : nodes) {
        if (ok && node.type == kTypeStream && node.data.size() >= kMiniStreamCutoff) {
            ok = put(padded(node.data));
        }
    }
    ok = ok && put(padded(miniStream));
    std::string table(miniFat.size() * 4, '\0');
    for (std::size_t i = 0; i < miniFat.size(); ++i) {
        PutU32(table, 4 * i, miniFat[i]);
    }
    if (!table.empty()) {
        table.resize(static_cast<std::size_t>(miniFatSectors) * kSectorSize, '\xFF');
    }
    ok = ok && put(table);

    std::string directory(static_cast<std::size_t>(directorySectors) * kSectorSize, '\0');
    for (std::size_t i = 0; i < directory.size() / 128; ++i) {
        const std::size_t at = i * 128;
        if (i >= nodes.size()) {
            PutU32(directory, at + 68, kNoStream);
            PutU32(directory, at + 72, kNoStream);
            PutU32(directory, at + 76, kNoStream);
            continue;
        }
        const Impl::Node& node = nodes[i];
        for (std::size_t c = 0; c < node.name.size(); ++c) {
            PutU16(directory, at + 2 * c, static_cast<std::uint16_t>(node.name[c]));
        }
        PutU16(directory, at + 64, static_cast<std::uint16_t>(2 * (node.name.size() + 1)));
        directory[at + 66] = static_cast<char>(node.type);
        directory[at + 67] = static_cast<char>(node.colour);
        PutU32(directory, at + 68, node.left);
        PutU32(directory, at + 72, node.right);
        PutU32(directory, at + 76, node.child);
        std::memcpy(&directory[at + 80], node.clsid, 16);
        PutU32(directory, at + 116, node.start);
        const std::size_t size = node.type == kTypeRoot     ? miniStream.size()
                                 : node.type == kTypeStream ? node.data.size()
                                                            : 0;
        PutU32(directory, at + 120, static_cast<std::uint32_t>(size));
    }
    ok = ok && put(directory);

    std::string fatBytes(fat.size() * 4, '\0');
    for (std::size_t i = 0; i < fat.size(); ++i) {
        PutU32(fatBytes, 4 * i, fat[i]);
    }
    ok = ok && put(fatBytes);

    // Each DIFAT sector: 127 further FAT sector numbers and the next DIFAT sector.
    std::string difat(static_cast<std::size_t>(difatSectors) * kSectorSize, '\xFF');
    std::uint64_t listed = kHeaderFatEntries;
    for (std::uint64_t s = 0; s < difatSectors; ++s) {
        const std::size_t at = static_cast<std::size_t>(s) * kSectorSize;
        for (std::uint32_t i = 0; i < kIdsPerSector - 1 && listed < fatSectors; ++i, ++listed) {
            PutU32(difat, at + 4 * i, fatStart + static_cast<std::uint32_t>(listed));
        }
        PutU32(difat, at + kSectorSize - 4,
               s + 1 < difatSectors ? difatStart + static_cast<std::uint32_t>(s) + 1 : kEndOfChain);
    }
    ok = ok && put(difat);
    return ok;
}

}  // namespace VrelFile::OLE
