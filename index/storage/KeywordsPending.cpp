// The keywords database's pending buffer: the documents added one at a time, gathered in memory
// per (field, key), found by the queries as if written, and written in key order by FlushPending.
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "PositionsCodec.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexLocks.h"
#include "index/KeywordsDB.h"

namespace IndexEngine {

namespace {

using WriteHold = TWriteHold<Zem::IZemReadWriteSyncEx>;

}  // namespace

std::uint32_t TDesktopIndexKeywordsDB::PendingTextHash(std::int32_t fieldID, std::size_t textHash) {
    const std::size_t h = (std::hash<std::int32_t>()(fieldID) * 0x9E3779B97F4A7C15ull) ^ textHash;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull) >>
                                      32);
}

std::uint32_t TDesktopIndexKeywordsDB::PendingHash(std::int32_t fieldID, const TLexiconKey& key) {
    if (const auto* s = std::get_if<std::string>(&key)) {
        return PendingTextHash(fieldID, KeyTextHash(*s));
    }
    std::size_t h = std::hash<std::int32_t>()(fieldID) * 0x9E3779B97F4A7C15ull;
    if (const auto* i = std::get_if<std::int32_t>(&key)) {
        h ^= std::hash<std::int32_t>()(*i) + 1;
    } else {
        h ^= std::hash<double>()(std::get<TLexiconDate>(key).days) + 2;
    }
    // The high half of a multiplicative mix: every bit of the key reaches the table's low bits.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull) >>
                                      32);
}

const TDesktopIndexKeywordsDB::PendingList* TDesktopIndexKeywordsDB::FindPendingList(
    std::int32_t fieldID, const TLexiconKey& key) const {
    const std::int64_t number =
        m_pendingIndex.Find(PendingHash(fieldID, key), [&](std::uint32_t i) {
            return m_pending[i].key.fieldID == fieldID && m_pending[i].key.key == key;
        });
    return number < 0 ? nullptr : &m_pending[static_cast<std::size_t>(number)].list;
}

namespace {

// The lexicon keeps a date key as its day.
TLexiconKey LexiconForm(const TLexiconKey& key) {
    TLexiconKey form = key;
    if (auto* d = std::get_if<TLexiconDate>(&form)) {
        d->days = std::floor(d->days);
    }
    return form;
}

// -1, 0 or 1 as the lexicon orders two keys of one kind.
template <typename T>
int CompareKeys(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Two keys of one kind in the lexicon's order (strings byte by byte).
int KeyOrder(const TLexiconKey& a, const TLexiconKey& b) {
    if (const auto* s = std::get_if<std::string>(&a)) {
        return CompareKeys(*s, std::get<std::string>(b));
    }
    if (const auto* i = std::get_if<std::int32_t>(&a)) {
        return CompareKeys(*i, std::get<std::int32_t>(b));
    }
    return CompareKeys(std::get<TLexiconDate>(a).days, std::get<TLexiconDate>(b).days);
}

// Whether a stored key matches the searched one under the operator, as the lexicon's look-ups
// decide; keys of another kind never match.
bool KeyMatches(const TLexiconKey& stored, const TLexiconKey& searched, std::int32_t op) {
    if (stored.index() != searched.index()) {
        return false;
    }
    const int order = KeyOrder(stored, searched);
    bool prefix = order == 0;
    if (const auto* s = std::get_if<std::string>(&stored)) {
        const std::string& wanted = std::get<std::string>(searched);
        prefix = !wanted.empty() && s->compare(0, wanted.size(), wanted) == 0;
    }
    switch (op) {
        case 0:
            return order == 0;
        case 1:
            return order != 0;
        case 2:
            return order < 0;
        case 3:
            return order <= 0;
        case 4:
            return order > 0;
        case 5:
            return order >= 0;
        case 6:
            return prefix;
        default:
            return false;
    }
}

// Memory a gathered key takes besides its entries: the table node, the list and the text.
constexpr std::size_t kPendingKeyBytes = 96;

}  // namespace

void TDesktopIndexKeywordsDB::AddPending(std::int32_t documentID, std::int32_t fieldID,
                                         const TLexiconKey& key,
                                         const TDesktopIndexPositionsList* positions) {
    std::optional<WriteHold> write;
    if (!m_batchHeld) {
        write.emplace(*m_lock);
    }
    // The lexicon keeps a date as its local day.
    std::optional<TLexiconKey> localDate;
    const TLexiconKey* lexiconKey = &key;
    try {
        if (const auto* d = std::get_if<TLexiconDate>(&key)) {
            localDate = TLexiconDate{std::floor(UtcToLocalDateTime(d->days))};
            lexiconKey = &*localDate;
        }
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            std::string("Error: unknown error occured when preparing to associate documents to "
                        "keyword in keywords DB"),
            true);
    }
    AddPendingEntry(
        documentID, PendingHash(fieldID, *lexiconKey),
        [&](const PendingItem& item) {
            return item.key.fieldID == fieldID && item.key.key == *lexiconKey;
        },
        [&] {
            return PendingItem{PendingKey{fieldID, *lexiconKey}, PendingList{}};
        },
        lexiconKey->index() == 0 ? std::get<std::string>(*lexiconKey).size() : 0, positions);
}

void TDesktopIndexKeywordsDB::AddTextKeyword(std::int32_t documentID, std::int32_t fieldID,
                                             std::string_view key, std::size_t textHash,
                                             const TDesktopIndexPositionsList* positions) {
    std::optional<WriteHold> write;
    if (!m_batchHeld) {
        write.emplace(*m_lock);
    }
    AddPendingEntry(
        documentID, PendingTextHash(fieldID, textHash),
        [&](const PendingItem& item) {
            const auto* text = std::get_if<std::string>(&item.key.key);
            return item.key.fieldID == fieldID && text != nullptr && *text == key;
        },
        [&] {
            return PendingItem{PendingKey{fieldID, std::string(key)}, PendingList{}};
        },
        key.size(), positions);
}

void TDesktopIndexKeywordsDB::LoadTextKeyword(std::int32_t fieldID, std::size_t textHash,
                                              bool slotOnly) const {
    const std::uint32_t hash = PendingTextHash(fieldID, textHash);
    if (slotOnly) {
        m_pendingIndex.LoadSlot(hash);
        return;
    }
    m_pendingIndex.VisitItems(
        hash, [&](std::uint32_t number) { LoadIntoCache(m_pending[number].key.fieldID); });
}

void TDesktopIndexKeywordsDB::AppendPendingEntries(const PendingList& list,
                                                   TDocIDWithPositions& entries) const {
    const std::size_t start = entries.size();
    entries.resize(start + list.count);
    std::size_t at = entries.size();
    for (std::uint32_t e = list.newest; e != kNoPendingEntry && at > start;
         e = m_pendingEntries[e].previous) {
        entries[--at] = {m_pendingEntries[e].id, m_pendingEntries[e].coded};
    }
}

template <typename Equal, typename Make>
void TDesktopIndexKeywordsDB::AddPendingEntry(std::int32_t documentID, std::uint32_t hash,
                                              Equal equal, Make make, std::size_t textBytes,
                                              const TDesktopIndexPositionsList* positions) {
    static_assert(sizeof(PendingItem) == 64, "an item is one cache line");
    PendingList* list = nullptr;
    std::uint32_t itemNumber = 0;
    try {
        const auto [number, added] = m_pendingIndex.FindOrAppend(
            m_pending, hash, [&](std::uint32_t i) { return equal(m_pending[i]); }, make);
        itemNumber = static_cast<std::uint32_t>(number);
        list = &m_pending[number].list;
        if (added) {
            list->withPositions = positions != nullptr;
            m_pendingBytes += kPendingKeyBytes + textBytes;
            m_uncountedKeys.push_back(static_cast<std::uint32_t>(number));
        }
        // Documents come in ascending ID order; adding one again does nothing.
        if (list->lastID >= documentID) {
            return;
        }
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            std::string("Error: unknown error occured when preparing to associate documents to "
                        "keyword in keywords DB"),
            true);
    }
    try {
        if (m_pendingEntries.size() >= kNoPendingEntry) {
            throw std::length_error("too many gathered entries");
        }
        const std::uint32_t coded =
            positions != nullptr && list->withPositions ? CodePositions(*positions) : kNoPositions;
        m_pendingEntries.push_back(PendingEntry{documentID, coded, list->newest, itemNumber});
        list->newest = static_cast<std::uint32_t>(m_pendingEntries.size() - 1);
        ++list->count;
        list->lastID = documentID;
        m_pendingBytes += sizeof(TDocIDWithPositions::value_type);
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: cannot associate documents to keyword in keywords DB"), false);
    }
    m_info->MarkChanged();
    Changed();
    if (m_pendingBytes > m_pendingBudget) {
        FlushPending();
    }
}

void TDesktopIndexKeywordsDB::FlushPending() {
    WriteHold write(*m_lock);
    if (m_pending.empty()) {
        return;
    }
    // In key order, so that the lexicon's updates walk its pages in order: by kind, field and
    // the first eight bytes of a text as a big-endian number (zeros after a shorter one), the
    // whole keys compared only where those are equal.
    struct SortKey {
        std::uint64_t kindAndField;
        std::uint64_t prefix;
        const PendingItem* item;
    };
    std::vector<SortKey> order;
    order.reserve(m_pending.size());
    for (const PendingItem& item : m_pending) {
        const std::uint64_t kindAndField =
            (static_cast<std::uint64_t>(item.key.key.index()) << 32) |
            (static_cast<std::uint32_t>(item.key.fieldID) ^ 0x80000000u);
        const auto* text = std::get_if<std::string>(&item.key.key);
        order.push_back(SortKey{kindAndField, text != nullptr ? BytePrefix8(*text) : 0, &item});
    }
    std::sort(order.begin(), order.end(), [](const SortKey& a, const SortKey& b) {
        if (a.kindAndField != b.kindAndField) {
            return a.kindAndField < b.kindAndField;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        return KeyOrder(a.item->key.key, b.item->key.key) < 0;
    });
    try {
        // The entries of every key put together in the keys' order: one pass over the gathered
        // entries, each placed after those of the keys before its own.
        std::vector<std::size_t> ends(m_pending.size());
        std::size_t total = 0;
        for (const SortKey& sortKey : order) {
            ends[static_cast<std::size_t>(sortKey.item - m_pending.data())] = total;
            total += sortKey.item->list.count;
        }
        TDocIDWithPositions placed(total);
        for (const PendingEntry& entry : m_pendingEntries) {
            placed[ends[entry.item]++] = {entry.id, entry.coded};
        }
        std::vector<Entry> entries;
        // The items lie in the order of their first add, far apart in key order: each item is
        // fetched some keys ahead.
        constexpr std::size_t kItemsAhead = 8;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + kItemsAhead < order.size()) {
                __builtin_prefetch(order[i + kItemsAhead].item);
            }
            const PendingItem* item = order[i].item;
            const PendingKey* key = &item->key;
            const PendingList& list = item->list;
            const std::size_t end = ends[static_cast<std::size_t>(item - m_pending.data())];
            entries.clear();
            for (std::size_t e = end - list.count; e < end; ++e) {
                entries.push_back(Entry{placed[e].first, nullptr, placed[e].second});
            }
            AddEntries(key->fieldID, key->key, entries, list.withPositions);
        }
        WriteGatheredBlocks();
    } catch (EDesktopIndexWriteError& e) {
        // Part of the gathered documents are written: only a rollback repairs that.
        m_docListsTail.clear();
        m_docListsFills.Clear();
        e.SetMaintainsIntegrity(false);
        throw;
    }
    ClearPending();
}

void TDesktopIndexKeywordsDB::ClearPending() {
    Changed();
    m_uncountedKeys.clear();
    m_pendingNewKeys = 0;
    m_pending.clear();
    m_pendingEntries.clear();
    m_pendingIndex.Clear();
    m_pendingBytes = 0;
}

void TDesktopIndexKeywordsDB::FindPending(std::int32_t fieldID, const TLexiconKey& key,
                                          std::int32_t op, TDocIDWithPositions& entries) const {
    if (m_pending.empty()) {
        return;
    }
    const TLexiconKey searched = LexiconForm(key);
    auto append = [&](const PendingList& list) { AppendPendingEntries(list, entries); };
    if (op == 0 || (op == 6 && searched.index() != 0)) {
        if (const PendingList* list = FindPendingList(fieldID, searched)) {
            append(*list);
        }
        return;
    }
    for (const PendingItem& item : m_pending) {
        if (item.key.fieldID == fieldID && KeyMatches(item.key.key, searched, op)) {
            append(item.list);
        }
    }
}

}  // namespace IndexEngine
