// Records inside one page of the B-tree: reading, inserting, deleting, moving and replacing
// records (leaves) and keys with child links (inner pages), compaction, split point and the
// search within a page. Callers make sure that a page has room. A page read from the file has
// every record checked against the page once, when it is first read (CheckRecords); the pages a
// transaction writes are made from such pages by the functions here, which keep them sound, so
// records are then read with no check of their own.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"
#include "VrelBTree/BTreeMap.h"

namespace VrelBTree {

using namespace Format;

namespace {

unsigned char* Bytes(BTree::PageHeader* page) {
    return reinterpret_cast<unsigned char*>(page);
}

bool IsLeaf(const BTree::PageHeader* page) {
    return Get8(page, kLeaf) != 0;
}

}  // namespace

void BTree::CheckPage(const PageHeader* page, std::uint64_t number) const {
    const std::uint32_t count = Get32(page, kCount);
    const std::uint32_t slots = Get32(page, kSlotBytes);
    const std::uint32_t end = Get32(page, kEndOfData);
    const std::uint8_t leaf = Get8(page, kLeaf);
    const std::uint64_t expectedSlots = leaf != 0 ? 4ull * count : 12ull * count + kChildSize;
    if (Get64(page, kPageNumber) != number || leaf > 1 || slots != expectedSlots ||
        end < kHeaderSize || end > m_pageSize - std::min<std::uint64_t>(slots, m_pageSize) ||
        Get32(page, kLive) > end - kHeaderSize) {
        ThrowInvalid();
    }
}

void BTree::CheckRecords(const PageHeader* page) const {
    const std::uint32_t n = Get32(page, kCount);
    const std::uint32_t end = Get32(page, kEndOfData);  // CheckPage: 48 <= end <= page size
    const bool leaf = IsLeaf(page);
    const bool withValue = m_hasValues && leaf;
    const std::uint32_t slotSize = leaf ? kLeafSlot : kInnerSlot;
    // Records never share bytes in a sound page: together they fit in its data area, which
    // bounds what a reader of every record takes by the page's size.
    std::uint64_t total = 0;
    // A length field of 4 bytes, or a fixed length, at `at`: the end of what follows it, or
    // past `end` when it does not fit (64-bit sums, so nothing wraps).
    auto field = [&](std::uint64_t at, bool fixed, std::uint32_t fixedLength) -> std::uint64_t {
        if (fixed) {
            return at + fixedLength;
        }
        if (at + 4 > end) {
            return std::uint64_t{end} + 1;
        }
        return at + 4 + Get32(page, static_cast<std::size_t>(at));
    };
    for (std::uint32_t i = 1; i <= n; ++i) {
        const std::uint32_t start = Get32(page, m_pageSize - slotSize * i);
        if (start < kHeaderSize) {
            ThrowInvalid();
        }
        std::uint64_t after = field(start, m_fixedKey, m_fixedKeyLength);
        if (withValue && after <= end) {
            after = field(after, m_fixedValue, m_fixedValueLength);
        }
        if (after > end) {
            ThrowInvalid();
        }
        total += after - start;
    }
    if (total > end - kHeaderSize) {
        ThrowInvalid();
    }
}

inline void BTree::KeyFrom(const PageHeader* page, std::uint32_t at, Record& record) const {
    if (m_fixedKey) {
        record.keyLength = m_fixedKeyLength;
    } else {
        record.keyLength = Get32(page, at);
        at += 4;
    }
    record.key = reinterpret_cast<const unsigned char*>(page) + at;
}

inline void BTree::KeyAt(const PageHeader* page, std::uint32_t i, Record& record) const {
    KeyFrom(page,
            Get32(page, IsLeaf(page) ? m_pageSize - kLeafSlot * i : m_pageSize - kInnerSlot * i),
            record);
}

void BTree::GetKeyInfo(const PageHeader* page, std::uint32_t i, std::uint32_t& offset,
                       std::uint32_t& length) const {
    const std::uint32_t slot =
        IsLeaf(page) ? m_pageSize - kLeafSlot * i : m_pageSize - kInnerSlot * i;
    const std::uint32_t start = Get32(page, slot);
    const std::uint32_t end = Get32(page, kEndOfData);
    if (m_fixedKey) {
        offset = start;
        length = m_fixedKeyLength;
    } else {
        if (start < kHeaderSize || start > end - std::min<std::uint32_t>(4, end)) {
            ThrowInvalid();
        }
        length = Get32(page, start);
        offset = start + 4;
    }
    if (offset < kHeaderSize || offset > end || length > end - offset) {
        ThrowInvalid();
    }
}

void BTree::GetValueInfo(const PageHeader* page, std::uint32_t i, std::uint32_t& offset,
                         std::uint32_t& length) const {
    std::uint32_t keyOffset = 0;
    std::uint32_t keyLength = 0;
    GetKeyInfo(page, i, keyOffset, keyLength);
    ValueAfterKey(page, keyOffset + keyLength, offset, length);
}

void BTree::ValueAfterKey(const PageHeader* page, std::uint32_t start, std::uint32_t& offset,
                          std::uint32_t& length) const {
    const std::uint32_t end = Get32(page, kEndOfData);
    if (m_fixedValue) {
        offset = start;
        length = m_fixedValueLength;
    } else {
        if (start > end - std::min<std::uint32_t>(4, end)) {
            ThrowInvalid();
        }
        length = Get32(page, start);
        offset = start + 4;
    }
    if (offset > end || length > end - offset) {
        ThrowInvalid();
    }
}

BTree::Record BTree::GetRecord(PageHeader* page, std::uint32_t i) const {
    static_assert(kHeaderCountField == kCount && kHeaderLeafField == kLeaf && kLeafSlot == 4,
                  "the inline readers of BTree.h read the header and slots of BTreeFormat.h");
    if (i == 0 || i > Get32(page, kCount)) {
        ThrowInvalid();  // a position that the page no longer has
    }
    Record record;
    KeyAt(page, i, record);
    if (m_hasValues && IsLeaf(page)) {
        const unsigned char* at = static_cast<const unsigned char*>(record.key) + record.keyLength;
        if (m_fixedValue) {
            record.valueLength = m_fixedValueLength;
        } else {
            record.valueLength = Get32(at, 0);
            at += 4;
        }
        record.value = at;
    }
    return record;
}

std::uint32_t BTree::KeyEncodingLength(std::uint32_t keyLength) const {
    return keyLength + (m_fixedKey ? 0 : 4);
}

std::uint32_t BTree::RecordEncodingLength(const Record& record) const {
    std::uint32_t length = KeyEncodingLength(record.keyLength);
    if (m_hasValues) {
        length += record.valueLength + (m_fixedValue ? 0 : 4);
    }
    return length;
}

std::uint32_t BTree::EncodingLength(const PageHeader* page, std::uint32_t i) const {
    if (i == 0 || i > Get32(page, kCount)) {
        ThrowInvalid();
    }
    Record record;
    KeyAt(page, i, record);
    if (m_hasValues && IsLeaf(page)) {
        const std::uint32_t valueOffset =
            static_cast<std::uint32_t>(static_cast<const unsigned char*>(record.key) -
                                       reinterpret_cast<const unsigned char*>(page)) +
            record.keyLength;
        const std::uint32_t valueLength =
            m_fixedValue ? m_fixedValueLength : 4 + Get32(page, valueOffset);
        return valueOffset + valueLength - Get32(page, m_pageSize - kLeafSlot * i);
    }
    return KeyEncodingLength(record.keyLength);
}

std::uint32_t BTree::GetRequiredRecordSpace(const PageHeader* page, const Record& record) const {
    if (IsLeaf(page)) {
        return RecordEncodingLength(record) + kLeafSlot;
    }
    return KeyEncodingLength(record.keyLength) + kInnerSlot;
}

std::uint32_t BTree::GetPageFreeSpace(const PageHeader* page) const {
    return m_pageSize - Get32(page, kSlotBytes) - Get32(page, kLive) - kHeaderSize;
}

// Appends the encoding of `record` at the end of the data area.
void BTree::AppendEncoding(PageHeader* page, const Record& record, bool withValue) const {
    unsigned char* at = Bytes(page) + Get32(page, kEndOfData);
    if (!m_fixedKey) {
        Set32(at, 0, record.keyLength);
        at += 4;
    }
    std::memcpy(at, record.key, record.keyLength);
    at += record.keyLength;
    if (withValue) {
        if (!m_fixedValue) {
            Set32(at, 0, record.valueLength);
            at += 4;
        }
        if (record.valueLength != 0) {
            std::memcpy(at, record.value, record.valueLength);
        }
    }
}

void BTree::InsertRecord(const Record& record, PageHeader* page, std::uint32_t i) {
    const std::uint32_t encoding = RecordEncodingLength(record);
    const std::uint32_t n = Get32(page, kCount);
    if (Get32(page, kEndOfData) + encoding + kLeafSlot > m_pageSize - Get32(page, kSlotBytes)) {
        ShrinkPage(page);
        if (Get32(page, kEndOfData) + encoding + kLeafSlot > m_pageSize - Get32(page, kSlotBytes)) {
            ThrowInvalid();  // the page's count of live bytes was wrong
        }
    }
    const std::uint32_t end = Get32(page, kEndOfData);
    AppendEncoding(page, record, m_hasValues);
    unsigned char* base = Bytes(page);
    std::memmove(base + m_pageSize - kLeafSlot * (n + 1), base + m_pageSize - kLeafSlot * n,
                 static_cast<std::size_t>(n - i + 1) * kLeafSlot);
    Set32(page, m_pageSize - kLeafSlot * i, end);
    Set32(page, kLive, Get32(page, kLive) + encoding);
    Set32(page, kEndOfData, end + encoding);
    Set32(page, kSlotBytes, Get32(page, kSlotBytes) + kLeafSlot);
    Set32(page, kCount, n + 1);
    PrefixesFollow(page, i, KeyChange::kInserted);
}

void BTree::InsertRecord(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i) {
    InsertRecord(GetRecord(src, j), dst, i);
}

void BTree::DeleteRecord(PageHeader* page, std::uint32_t i) const {
    const std::uint32_t n = Get32(page, kCount);
    const std::uint32_t encoding = EncodingLength(page, i);
    unsigned char* base = Bytes(page);
    std::memmove(base + m_pageSize - kLeafSlot * n + kLeafSlot, base + m_pageSize - kLeafSlot * n,
                 static_cast<std::size_t>(n - i) * kLeafSlot);
    Set32(page, kCount, n - 1);
    Set32(page, kLive, Get32(page, kLive) - encoding);
    Set32(page, kSlotBytes, Get32(page, kSlotBytes) - kLeafSlot);
    PrefixesFollow(page, i, KeyChange::kErased);
}

void BTree::MoveRecords(PageHeader* src, std::uint32_t first, std::uint32_t last, PageHeader* dst,
                        std::uint32_t i) {
    for (std::uint32_t j = first; j <= last; ++j) {
        InsertRecord(src, j, dst, i + (j - first));
    }
    for (std::uint32_t j = last; j >= first && j != 0; --j) {
        DeleteRecord(src, j);
    }
}

void BTree::InsertKey(const Record& record, PageHeader* page, std::uint32_t i) const {
    const std::uint32_t encoding = KeyEncodingLength(record.keyLength);
    const std::uint32_t n = Get32(page, kCount);
    if (Get32(page, kEndOfData) + encoding + kInnerSlot > m_pageSize - Get32(page, kSlotBytes)) {
        ShrinkPage(page);
        if (Get32(page, kEndOfData) + encoding + kInnerSlot >
            m_pageSize - Get32(page, kSlotBytes)) {
            ThrowInvalid();  // the page's count of live bytes was wrong
        }
    }
    const std::uint32_t end = Get32(page, kEndOfData);
    AppendEncoding(page, record, false);
    unsigned char* base = Bytes(page);
    const std::uint32_t lowest = m_pageSize - kInnerSlot * n - kChildSize;
    std::memmove(base + lowest - kInnerSlot, base + lowest,
                 static_cast<std::size_t>(n - i + 1) * kInnerSlot);
    Set32(page, m_pageSize - kInnerSlot * i, end);
    Set32(page, kLive, Get32(page, kLive) + encoding);
    Set32(page, kEndOfData, end + encoding);
    Set32(page, kSlotBytes, Get32(page, kSlotBytes) + kInnerSlot);
    Set32(page, kCount, n + 1);
    PrefixesFollow(page, i, KeyChange::kInserted);
}

void BTree::InsertKey(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i) const {
    Record key;
    std::uint32_t offset = 0;
    GetKeyInfo(src, j, offset, key.keyLength);
    key.key = Bytes(src) + offset;
    InsertKey(key, dst, i);
}

void BTree::DeleteKey(PageHeader* page, std::uint32_t i) const {
    const std::uint32_t n = Get32(page, kCount);
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    GetKeyInfo(page, i, offset, length);
    unsigned char* base = Bytes(page);
    const std::uint32_t lowest = m_pageSize - kInnerSlot * n - kChildSize;
    std::memmove(base + lowest + kInnerSlot, base + lowest,
                 static_cast<std::size_t>(n - i) * kInnerSlot);
    Set32(page, kCount, n - 1);
    Set32(page, kLive, Get32(page, kLive) - KeyEncodingLength(length));
    Set32(page, kSlotBytes, Get32(page, kSlotBytes) - kInnerSlot);
    PrefixesFollow(page, i, KeyChange::kErased);
}

void BTree::MoveKeys(PageHeader* src, std::uint32_t first, std::uint32_t last, PageHeader* dst,
                     std::uint32_t i) const {
    for (std::uint32_t j = first; j <= last; ++j) {
        const std::uint32_t position = i + (j - first);
        InsertKey(src, j, dst, position);
        SetChild(dst, position, GetChild(src, j));
    }
    for (std::uint32_t j = last; j >= first && j != 0; --j) {
        DeleteKey(src, j);
    }
}

void BTree::ReplaceKey(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i) const {
    std::uint32_t newOffset = 0;
    std::uint32_t newLength = 0;
    GetKeyInfo(src, j, newOffset, newLength);
    std::uint32_t oldOffset = 0;
    std::uint32_t oldLength = 0;
    GetKeyInfo(dst, i, oldOffset, oldLength);
    if (newLength > oldLength) {
        const std::uint64_t child = GetChild(dst, i);
        DeleteKey(dst, i);
        Record key;
        key.key = Bytes(src) + newOffset;
        key.keyLength = newLength;
        InsertKey(key, dst, i);
        SetChild(dst, i, child);
        return;
    }
    std::memmove(Bytes(dst) + oldOffset, Bytes(src) + newOffset, newLength);
    if (!m_fixedKey) {
        Set32(dst, oldOffset - 4, newLength);
    }
    Set32(dst, kLive, Get32(dst, kLive) - (oldLength - newLength));
    PrefixesFollow(dst, i, KeyChange::kReplaced);
}

std::uint64_t BTree::GetChild(const PageHeader* page, std::uint32_t i) const {
    return Get64(page, m_pageSize - kInnerSlot * i - kChildSize);
}

void BTree::SetChild(PageHeader* page, std::uint32_t i, std::uint64_t child) const {
    Set64(page, m_pageSize - kInnerSlot * i - kChildSize, child);
    if (Get32(page, kSlotBytes) < kInnerSlot * i + kChildSize) {
        Set32(page, kSlotBytes, kInnerSlot * i + kChildSize);
    }
}

std::uint32_t BTree::GetChildrenNumber(const PageHeader* page, std::uint64_t child) const {
    const std::uint32_t n = Get32(page, kCount);
    for (std::uint32_t i = 0; i <= n; ++i) {
        if (GetChild(page, i) == child) {
            return i;
        }
    }
    return 0;
}

void BTree::ShrinkPage(PageHeader* page) const {
    struct Piece {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t index;
    };
    const std::uint32_t n = Get32(page, kCount);
    const bool leaf = IsLeaf(page);
    const std::uint32_t slotSize = leaf ? kLeafSlot : kInnerSlot;
    std::vector<Piece> pieces;
    pieces.reserve(n);
    for (std::uint32_t i = 1; i <= n; ++i) {
        pieces.push_back({Get32(page, m_pageSize - slotSize * i), EncodingLength(page, i), i});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    std::uint32_t at = kHeaderSize;
    unsigned char* base = Bytes(page);
    for (const Piece& piece : pieces) {
        if (piece.offset < at) {
            ThrowInvalid();  // two records share bytes
        }
        std::memmove(base + at, base + piece.offset, piece.length);
        Set32(page, m_pageSize - slotSize * piece.index, at);
        at += piece.length;
    }
    Set32(page, kEndOfData, at);
}

std::uint32_t BTree::FindMedianRecord(const PageHeader* page) const {
    const std::uint32_t n = Get32(page, kCount);
    if (m_fixedKey && m_fixedValue) {
        return (n + 1) / 2;
    }
    if (n <= 3) {
        return 1;
    }
    const std::uint32_t half = (m_pageSize - Get32(page, kSlotBytes) - kHeaderSize) / 2;
    const bool withValue = m_hasValues && IsLeaf(page);
    std::uint32_t sum = 0;
    std::uint32_t m = 1;
    while (sum < half) {
        Record record;
        KeyAt(page, m, record);
        sum += record.keyLength;
        if (withValue) {
            const auto* at = static_cast<const unsigned char*>(record.key) + record.keyLength;
            sum += m_fixedValue ? m_fixedValueLength : Get32(at, 0);
        }
        ++m;
        if (m >= n - 2) {
            break;
        }
    }
    return m;
}

// The number of the page's entries that order before the key, by a binary search over the keys
// alone with the order inlined.
template <class Order>
std::uint32_t BTree::CountBefore(PageHeader* page, const Record& key, Order less, std::uint32_t low,
                                 std::uint32_t high) const {
    const unsigned char* bytes = Bytes(page);
    const std::uint32_t slots = m_pageSize - (IsLeaf(page) ? kLeafSlot : kInnerSlot);
    const std::uint32_t slotSize = IsLeaf(page) ? kLeafSlot : kInnerSlot;
    // The record that the search reads next if it goes into [from, to): asked for early, so
    // that the two possible next reads wait for memory together with this one.
    auto ahead = [&](std::uint32_t from, std::uint32_t to) {
        if (from < to) {
            const std::uint32_t next = from + (to - from) / 2;
            __builtin_prefetch(bytes + Get32(page, slots - slotSize * next));
        }
    };
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        ahead(low, mid);
        ahead(mid + 1, high);
        Record entry;
        KeyAt(page, mid + 1, entry);
        if (less(entry, key)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

bool BTree::KeyLess(const Record& a, const Record& b) const {
    switch (m_keyOrder) {
        case KeyOrder::kFieldString:
            return FastLess<std::pair<std::int32_t, std::string>>()(a, b);
        case KeyOrder::kFieldInteger:
            return FastLess<std::pair<std::int32_t, std::int32_t>>()(a, b);
        case KeyOrder::kFieldDate:
            return FastLess<std::pair<std::int32_t, double>>()(a, b);
        case KeyOrder::kVirtual:
            break;
    }
    return Less(a, b);
}

namespace {

// The field and the first four bytes of the text of a (field, text) key as one number whose
// order never contradicts the keys' (a shorter text counts as padded with zero bytes): keys
// with smaller prefixes order before, equal prefixes say nothing.
std::uint64_t KeyPrefix(const BTree::Record& key) {
    unsigned char head[10];
    MapCoding::Head(key.key, key.keyLength, head, 10);
    const std::uint32_t field = MapCoding::Take32(head) ^ 0x80000000u;
    return static_cast<std::uint64_t>(field) << 32 | static_cast<std::uint32_t>(head[6]) << 24 |
           static_cast<std::uint32_t>(head[7]) << 16 | static_cast<std::uint32_t>(head[8]) << 8 |
           head[9];
}

// The number of the n ordered values that are below `value`: a binary search without branches
// that asks for both halves it may look at next while it compares.
std::uint32_t LowerBoundAhead(const std::uint64_t* values, std::uint32_t n, std::uint64_t value) {
    if (n == 0) {
        return 0;
    }
    const std::uint64_t* base = values;
    std::uint32_t length = n;
    while (length > 1) {
        const std::uint32_t half = length / 2;
        __builtin_prefetch(base + half / 2);
        __builtin_prefetch(base + half + half / 2);
        base = base[half] < value ? base + half : base;
        length -= half;
    }
    return static_cast<std::uint32_t>(base - values) + (*base < value ? 1 : 0);
}

// The length of the runs of key prefixes whose first prefixes a committed page's view keeps.
constexpr std::uint32_t kPrefixRun = 16;

// The number of the n ordered values that are below `value`, found over the first value of each
// run of kPrefixRun (`runs`, ceil(n / kPrefixRun) of them) and then over one run.
// `beside`, the values' companions, is asked for over the run while it is searched.
std::uint32_t LowerBoundByRuns(const std::uint64_t* values, std::uint32_t n,
                               const std::uint64_t* runs, std::uint64_t value,
                               const std::uint16_t* beside) {
    const std::uint32_t count = (n + kPrefixRun - 1) / kPrefixRun;
    const std::uint32_t below = LowerBoundAhead(runs, count, value);
    if (below == 0) {
        return 0;  // the first value is not below it
    }
    // The run below == its first value is below `value`, the next run's first value is not.
    const std::uint32_t start = (below - 1) * kPrefixRun;
    __builtin_prefetch(beside + start);
    const std::uint32_t length = std::min(kPrefixRun, n - start);
    return start + LowerBoundAhead(values + start, length, value);
}

// Searches of one mapped page after which its prefixes are worth gathering.
constexpr std::uint32_t kSearchesBeforePrefixes = 8;

}  // namespace

// A search of a checked, committed page of (field, text) keys: over the prefixes first, then
// over the keys whose prefix equals the key's.
std::uint32_t BTree::CountBeforeByPrefix(PageHeader* page, const Record& key) const {
    using Order = FastLess<std::pair<std::int32_t, std::string>>;
    const std::uint32_t n = Get32(page, kCount);
    std::vector<std::uint64_t>* prefixes = nullptr;
    std::vector<std::uint64_t>* runs = nullptr;
    if (m_lastView != nullptr && m_lastAddress == page) {
        CachedView* view = m_lastView;
        if (view->prefixes.empty() && ++view->searches < kSearchesBeforePrefixes) {
            return CountBefore(page, key, Order(), 0, n);
        }
        prefixes = &view->prefixes;
        runs = &view->runs;  // a committed copy does not change: its runs stay
    } else {
        // A copy of this transaction (the searches reach no other pages but committed copies
        // checked in the view mapped last): its prefixes follow its changes once gathered.
        ChangedPrefixes& changed = PrefixesOf(Get64(page, kPageNumber));
        if (!changed.built && ++changed.searches < kSearchesBeforePrefixes) {
            return CountBefore(page, key, Order(), 0, n);
        }
        changed.built = true;
        prefixes = &changed.prefixes;
    }
    if (prefixes->size() != n) {
        prefixes->resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            Record entry;
            KeyAt(page, i + 1, entry);
            (*prefixes)[i] = KeyPrefix(entry);
        }
        if (runs != nullptr) {
            runs->clear();
            for (std::uint32_t i = 0; i < n; i += kPrefixRun) {
                runs->push_back((*prefixes)[i]);
            }
            const std::uint32_t slotSize = IsLeaf(page) ? kLeafSlot : kInnerSlot;
            m_lastView->offsets.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                // Below the page size (CheckRecords), which is 65,536.
                m_lastView->offsets[i] =
                    static_cast<std::uint16_t>(Get32(page, m_pageSize - slotSize * (i + 1)));
            }
        }
    }
    const std::uint64_t prefix = KeyPrefix(key);
    const bool byRuns = runs != nullptr && runs->size() == (n + kPrefixRun - 1) / kPrefixRun &&
                        m_lastView->offsets.size() == n;
    const std::uint32_t first = byRuns ? LowerBoundByRuns(prefixes->data(), n, runs->data(), prefix,
                                                          m_lastView->offsets.data())
                                       : LowerBoundAhead(prefixes->data(), n, prefix);
    if (first < n) {
        // The slot that the caller reads next, most often.
        __builtin_prefetch(Bytes(page) + m_pageSize -
                           (IsLeaf(page) ? kLeafSlot : kInnerSlot) * (first + 1));
    }
    // The prefixes equal to the key's: a few as a rule, found by looking on.
    std::uint32_t last = first;
    while (last < n && last - first < 8 && (*prefixes)[last] == prefix) {
        ++last;
    }
    if (last < n && (*prefixes)[last] == prefix) {
        last = static_cast<std::uint32_t>(
            std::upper_bound(prefixes->begin() + last, prefixes->end(), prefix) -
            prefixes->begin());
    }
    if (byRuns) {
        return CountBeforeAt(page, key, m_lastView->offsets.data(), first, last);
    }
    return CountBefore(page, key, Order(), first, last);
}

std::uint32_t BTree::CountBeforeAt(PageHeader* page, const Record& key,
                                   const std::uint16_t* offsets, std::uint32_t low,
                                   std::uint32_t high) const {
    using Order = FastLess<std::pair<std::int32_t, std::string>>;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        Record entry;
        KeyFrom(page, offsets[mid], entry);
        if (Order()(entry, key)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

void BTree::PrefixesFollow(const PageHeader* page, std::uint32_t i, KeyChange change) const {
    const std::uint64_t number = Get64(page, kPageNumber);
    if (number >= m_changedPrefixes.size() || !m_changedPrefixes[number].built) {
        return;
    }
    std::vector<std::uint64_t>& prefixes = m_changedPrefixes[number].prefixes;
    const std::size_t positions = prefixes.size() + (change == KeyChange::kInserted ? 1 : 0);
    if (i == 0 || i > positions) {
        ForgetPrefixes(number);  // out of step: gathered again when searched
        return;
    }
    if (change == KeyChange::kErased) {
        prefixes.erase(prefixes.begin() + (i - 1));
        return;
    }
    Record key;
    KeyAt(page, i, key);
    if (change == KeyChange::kInserted) {
        prefixes.insert(prefixes.begin() + (i - 1), KeyPrefix(key));
    } else {
        prefixes[i - 1] = KeyPrefix(key);
    }
}

std::uint32_t BTree::FindLargestRecord(PageHeader* page, const Record& key) const {
    switch (m_keyOrder) {
        case KeyOrder::kFieldString:
            return CountBeforeByPrefix(page, key);
        case KeyOrder::kFieldInteger:
            return CountBefore(page, key, FastLess<std::pair<std::int32_t, std::int32_t>>(), 0,
                               Get32(page, kCount));
        case KeyOrder::kFieldDate:
            return CountBefore(page, key, FastLess<std::pair<std::int32_t, double>>(), 0,
                               Get32(page, kCount));
        case KeyOrder::kVirtual:
            break;
    }
    const std::uint32_t n = Get32(page, kCount);
    if (n == 0) {
        return 0;
    }
    const bool leaf = IsLeaf(page);
    auto entry = [&](std::uint32_t i) {
        if (leaf) {
            return GetRecord(page, i);  // an order of the derived class may read the value
        }
        Record record;
        KeyAt(page, i, record);
        return record;
    };
    // The number of entries that order before the key.
    std::uint32_t low = 0;
    std::uint32_t high = n;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (Less(entry(mid + 1), key)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

}  // namespace VrelBTree
