#include "DBXFormat.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "Zem/DateTimeHelpers.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Exception.h"

namespace Readers {
namespace Dbx {

namespace {

[[noreturn]] void Damaged(const char* what, std::uint64_t offset) {
    throw EDBXFileDamaged(vcl::FormatText("Damaged mail store file: %s at offset %llu", what,
                                          static_cast<unsigned long long>(offset)));
}

bool Fits(std::uint64_t offset, std::uint64_t size, std::int64_t fileSize) {
    return fileSize >= 0 && offset <= static_cast<std::uint64_t>(fileSize) &&
           size <= static_cast<std::uint64_t>(fileSize) - offset;
}

void ReadAt(vcl::TStream& file, std::uint64_t offset, void* buffer, std::size_t size) {
    file.SetPosition(static_cast<std::int64_t>(offset));
    file.ReadBuffer(buffer, static_cast<std::int32_t>(size));
}

}  // namespace

void TDBXRecord::Read(vcl::TStream& file, std::int64_t fileSize, std::uint32_t offset) {
    if (!Fits(offset, kRecordHeaderSize, fileSize)) {
        Damaged("record outside the file", offset);
    }
    std::uint8_t header[kRecordHeaderSize];
    ReadAt(file, offset, header, sizeof header);
    const std::uint32_t length = Get32(header + 4);
    const std::size_t entries = header[10];
    if (!Fits(static_cast<std::uint64_t>(offset) + kRecordHeaderSize, length, fileSize) ||
        length > static_cast<std::uint32_t>(INT32_MAX)) {
        Damaged("record body past the end of the file", offset);
    }
    m_body.assign(length, '\0');
    if (length > 0) {
        file.ReadBuffer(m_body.data(), static_cast<std::int32_t>(length));
    }
    m_present.reset();
    std::fill(std::begin(m_values), std::end(m_values), TIndexValue{});
    // Only the entries that the body holds are read; the data area follows them.
    const std::size_t k = std::min<std::size_t>(entries, length / 4);
    const std::size_t dataStart = k * 4;
    const auto* body = reinterpret_cast<const std::uint8_t*>(m_body.data());
    std::vector<std::int32_t> stored;  // indexes of the stored entries, in entry order
    for (std::size_t i = 0; i < k; ++i) {
        const std::uint32_t entry = Get32(body + i * 4);
        const std::int32_t index = static_cast<std::int32_t>(entry & 0x7F);
        TIndexValue value;
        value.direct = (entry & 0x80) != 0;
        if (value.direct) {
            value.value = entry >> 8;
        } else {
            value.offset = dataStart + (entry >> 8);
            stored.push_back(index);
        }
        m_values[static_cast<std::size_t>(index)] = value;
        m_present.set(static_cast<std::size_t>(index));
    }
    // A stored value runs to the next stored one's start, the last to the end of the body; a
    // value that starts outside the body or after its successor is dropped.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        TIndexValue& value = m_values[static_cast<std::size_t>(stored[i])];
        const std::size_t end = i + 1 < stored.size()
                                    ? m_values[static_cast<std::size_t>(stored[i + 1])].offset
                                    : m_body.size();
        if (value.offset > m_body.size() || end < value.offset || end > m_body.size()) {
            m_present.reset(static_cast<std::size_t>(stored[i]));
            value = TIndexValue{};
            continue;
        }
        value.length = end - value.offset;
    }
}

std::uint64_t TDBXRecord::Number(std::int32_t index, std::size_t maxBytes) const {
    if (!Has(index)) {
        return 0;
    }
    const TIndexValue& value = Value(index);
    if (value.direct) {
        return value.value;
    }
    std::uint64_t number = 0;
    const std::size_t n = std::min(value.length, maxBytes);
    for (std::size_t i = 0; i < n; ++i) {
        number |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_body[value.offset + i]))
                  << (8 * i);
    }
    return number;
}

std::string TDBXRecord::String(std::int32_t index) const {
    if (!Has(index) || Value(index).direct) {
        return {};
    }
    const TIndexValue& value = Value(index);
    std::string text = m_body.substr(value.offset, value.length);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

double TDBXRecord::Date(std::int32_t index) const {
    if (!Has(index) || Value(index).direct || Value(index).length < 8) {
        return 0;
    }
    return Zem::FileTimeToDateTimeDef(Number(index, 8), 0);
}

bool ReadHeader(vcl::TStream& file, const std::uint8_t (&signature)[8], std::uint8_t* header,
                std::int64_t& fileSize) {
    fileSize = file.GetSize();
    if (!Fits(0, kHeaderSize, fileSize)) {
        return false;
    }
    ReadAt(file, 0, header, kHeaderSize);
    return std::memcmp(header, signature, sizeof signature) == 0;
}

std::vector<std::uint32_t> CollectRecords(vcl::TStream& file, std::int64_t fileSize,
                                          std::uint32_t root, std::uint32_t count) {
    struct TFrame {
        std::array<std::uint8_t, kNodeSize> node;
        std::size_t entries;
        std::size_t next;  // the next entry to hand out; past entries when done
        bool leftDone;
    };
    std::vector<std::uint32_t> records;
    std::vector<TFrame> stack;
    std::unordered_set<std::uint32_t> visited;
    std::unordered_set<std::uint32_t> listed;
    const auto enter = [&](std::uint32_t offset) {
        if (!Fits(offset, kNodeSize, fileSize)) {
            Damaged("tree node outside the file", offset);
        }
        if (!visited.insert(offset).second) {
            Damaged("tree node met twice", offset);
        }
        // Nodes of a sound file never overlap, so their bytes together fit in the file.
        if (static_cast<std::uint64_t>(visited.size()) * kNodeSize >
            static_cast<std::uint64_t>(fileSize)) {
            Damaged("more tree nodes than the file holds", offset);
        }
        TFrame frame{};
        ReadAt(file, offset, frame.node.data(), kNodeSize);
        frame.entries = std::min<std::size_t>(frame.node[0x11], kMaxNodeEntries);
        stack.push_back(frame);
    };
    enter(root);
    while (!stack.empty() && records.size() < count) {
        TFrame& top = stack.back();
        if (!top.leftDone) {
            top.leftDone = true;
            const std::uint32_t left = Get32(top.node.data() + 0x08);
            if (left != 0) {
                enter(left);
            }
            continue;
        }
        if (top.next >= top.entries) {
            stack.pop_back();
            continue;
        }
        const std::uint8_t* entry = top.node.data() + 0x18 + top.next * 12;
        ++top.next;
        // A record named by two entries is listed once.
        const std::uint32_t record = Get32(entry);
        if (record == 0 || listed.insert(record).second) {
            records.push_back(record);
        }
        const std::uint32_t right = Get32(entry + 4);
        if (right != 0) {
            enter(right);
        }
    }
    return records;
}

}  // namespace Dbx
}  // namespace Readers
