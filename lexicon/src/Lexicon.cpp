// The lexicon's maps, enumeration and searches.
#include "Lexicon.h"

#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/FileEnv.h"

namespace lexicon {
namespace {

// Keeps payloads under keys made of a field number and a string, an integer or a date, in three
// B-tree maps of which the key's type picks one. A search places itself in that map by key order
// and hands payloads to the caller's object through Sink, whose Called becomes the answer. An
// enumeration runs through the strings, then the integers, then the dates; m_iterationMap and
// m_iteration hold its position and change together. An update takes two calls, BeginUpdate and
// EndUpdate, joined by m_changes, which Add, EndUpdate, PreCommit, Commit and Rollback raise.
constexpr std::uint32_t kPageSize = 65536;

// The interface's payload and the trees' payload are separate types, so the bytes are copied
// across rather than cast.
Payload ToPayload(const BTreeValue& value) {
    Payload payload;
    std::memcpy(payload.bytes, value.bytes, sizeof payload.bytes);
    return payload;
}

// A null text counts as the empty string, so both reach the same entry of a field.
std::string StringOf(const LexiconKeyValue& key) {
    return key.value.string != nullptr ? std::string(key.value.string) : std::string();
}

// Walks forward from `it` while the entries belong to `field`, giving each to the sink unless
// `skip` says otherwise.
template <class Map, class Skip>
void WalkField(Map& map, typename Map::iterator it, std::int32_t field, Sink& sink, Skip skip) {
    // Taken once before the walk, so that no new end position is made on each step.
    const typename Map::iterator end = map.end();
    for (; it != end && it->first.first == field; ++it) {
        if (!skip(it)) {
            sink(it->second);
        }
    }
}

// Gives the field's entries below the key in descending order, nearest first. With integers 10, 20
// and 30 in the field, key 20 gives 20 and 10 when inclusive and 10 alone when not; key 25 gives
// 20 and 10 either way.
template <class Map, class Key>
bool FindLower(Map& map, const Key& key, bool inclusive, Sink& sink) {
    // The first entry not below the key, possibly one of a later field or the end; in each of
    // these cases the entry before it is the first candidate.
    typename Map::iterator it = map.lower_bound(key);
    const bool equal = it != map.end() && !(it->first < key) && !(key < it->first);
    if (!(inclusive && equal)) {
        // Nothing stands before the first entry, and in an empty map begin is also the end, so
        // stepping back must not be tried.
        if (it == map.begin()) {
            return false;
        }
        --it;
    }
    for (;;) {
        // The step back may have landed in a lower field, when this field has nothing below the
        // key; the walk then ends before the sink is called.
        if (it->first.first != key.first) {
            break;
        }
        sink(it->second);
        // Tested before the decrement, since the map's first entry has no predecessor.
        if (it == map.begin()) {
            break;
        }
        --it;
    }
    return sink.Called();
}

// Gives the field's entries above the key in ascending order. The two bounds differ only in an
// entry equal to the key: lower_bound starts on it, upper_bound just after it. If the field has
// nothing there, the start belongs to a later field or is the end, and WalkField stops at once.
template <class Map, class Key>
bool FindHigher(Map& map, const Key& key, bool inclusive, Sink& sink) {
    WalkField(map, inclusive ? map.lower_bound(key) : map.upper_bound(key), key.first, sink,
              [](const auto&) { return false; });
    return sink.Called();
}

}  // namespace

void Sink::operator()(const Payload& payload) {
    // The sink is given a local copy, good for the length of the call only; a sink that wants the
    // bytes later must copy them.
    Payload copy = payload;
    // The caller's object begins with a pointer to a table of functions. The one at index 4 takes
    // the object itself as its first argument, then the payload bytes; its result is not looked
    // at.
    void* const* table = *static_cast<void* const* const*>(m_sink);
    const auto function = reinterpret_cast<LexiconSinkFunction>(table[4]);
    function(m_sink, copy.bytes);
    m_called = true;
}

// The lexicon's interface carries no file system: its trees are on the library's own.
Lexicon::Lexicon(const std::string& strings, const std::string& integers, const std::string& dates,
                 std::uint32_t stringsCache, std::uint32_t integersCache, std::uint32_t datesCache)
    : m_strings(new StringMap(strings, false, true, kPageSize, stringsCache, false, false,
                              platform::DefaultFileEnv())),
      m_integers(new IntegerMap(integers, true, true, kPageSize, integersCache, false, false,
                                platform::DefaultFileEnv())),
      m_dates(new DateMap(dates, true, true, kPageSize, datesCache, false, false,
                          platform::DefaultFileEnv())) {
    // Set last, once the three maps are open: the exported functions accept a handle by this value
    // alone.
    tag = kLiveTag;
}

// Members go in reverse order of declaration, so a running enumeration is dropped before the maps
// its positions point into. The base destructor then clears the tag.
Lexicon::~Lexicon() = default;

int Lexicon::Count() const {
    return static_cast<int>(m_strings->size() + m_integers->size() + m_dates->size());
}

void Lexicon::IterationStart() {
    // A second start drops the running enumeration and begins again from the first string, with a
    // fresh text buffer.
    IterationFinish();
    m_iteration = std::make_unique<Iteration>();
    m_iteration->strings = m_strings->begin();
    m_iterationMap = LEXICON_KEY_STRING;
    // With no strings there is no current entry yet; IterationNext finds the strings at their end
    // and moves on to the integers, or past them to the dates.
    if (m_iteration->strings.IsEnd()) {
        IterationNext();
    }
}

// The step past the end of the strings map, and every step of the integers and dates maps.
void Lexicon::NextOutOfLine() {
    // Without an enumeration a step does nothing. The inline IterationNext gets here without
    // touching m_iteration, because m_iterationMap is 0 then.
    if (!m_iteration) {
        return;
    }
    Iteration& it = *m_iteration;
    if (m_iterationMap == LEXICON_KEY_STRING) {
        // The inline step has usually advanced the strings already and comes here with them at
        // their end, so the position is moved only if an entry is left under it.
        if (!it.strings.IsEnd()) {
            ++it.strings;
        }
        if (!it.strings.IsEnd()) {
            return;
        }
        // Begin is already the next map's first entry, so it must not be advanced as well. An
        // empty integers map is passed over in the same step; an empty dates map leaves the
        // enumeration at its end.
        it.integers = m_integers->begin();
        m_iterationMap = LEXICON_KEY_INTEGER;
        if (!it.integers.IsEnd()) {
            return;
        }
        it.dates = m_dates->begin();
        m_iterationMap = LEXICON_KEY_DATE;
        return;
    }
    if (m_iterationMap == LEXICON_KEY_INTEGER) {
        if (!it.integers.IsEnd()) {
            ++it.integers;
        }
        // Going on to the dates at once keeps the integers from being the current map with no
        // current entry, which CurrentOutOfLine relies on.
        if (it.integers.IsEnd()) {
            it.dates = m_dates->begin();
            m_iterationMap = LEXICON_KEY_DATE;
        }
        return;
    }
    // Past the last date the position stays at its end, so further steps change nothing and
    // IterationAtEnd goes on saying true.
    if (!it.dates.IsEnd()) {
        ++it.dates;
    }
}

// Serves integers, dates and the strings that ShortStringInPlace declines, such as a text of 17
// bytes or a record it cannot read where it is mapped.
void Lexicon::CurrentOutOfLine(int* field, LexiconKeyValue* key, BTreeValue* payload) {
    std::memset(key, 0, sizeof *key);
    // Having no enumeration is not an exception here: the key is marked with the type
    // LEXICON_KEY_NONE and an error value, the payload is zeroed and the field is left as it was.
    if (!m_iteration) {
        key->type = LEXICON_KEY_NONE;
        key->value.error = static_cast<std::int32_t>(0x8000FFFFu);
        std::memset(payload->bytes, 0, sizeof payload->bytes);
        return;
    }
    Iteration& it = *m_iteration;
    key->type = m_iterationMap;
    if (m_iterationMap == LEXICON_KEY_STRING) {
        // The text stays valid until the position moves.
        const std::uint64_t page = it.strings.GetCurrentPage();
        const std::uint32_t number = it.strings.GetCurrentRecord();
        VrelBTree::BTree::Record record;
        if (m_strings->ReadMappedRecord(page, number, record)) {
            CopyStringEntry(record, field, key, payload);
        } else {
            // The operation stays open while the record is copied, since its key and value are
            // pointers into the tree's own memory.
            VrelBTree::CacheOperation operation(m_strings.get());
            CopyStringEntry(m_strings->GetRecord(page, number), field, key, payload);
        }
        return;
    }
    const Payload* value = nullptr;
    if (m_iterationMap == LEXICON_KEY_INTEGER) {
        *field = it.integers->first.first;
        key->value.integer = it.integers->first.second;
        value = &it.integers->second;
    } else {
        // The dates are the last map, so this is where a caller that has gone past the end is
        // caught.
        if (it.dates.IsEnd()) {
            throw std::out_of_range("no current entry");
        }
        *field = it.dates->first.first;
        key->value.date = it.dates->first.second;
        value = &it.dates->second;
    }
    std::memcpy(payload->bytes, value->bytes, sizeof payload->bytes);
}

// An entry of the strings map as the record holds it: i32 field, u16 length, the text (a
// record too short for the field reads as zeros and an empty text), then the payload.
void Lexicon::CopyStringEntry(const VrelBTree::BTree::Record& record, int* field,
                              LexiconKeyValue* key, BTreeValue* payload) {
    std::vector<char>& text = m_iteration->text;
    const auto* bytes = static_cast<const char*>(record.key);
    const std::uint32_t length = record.keyLength;
    // Six bytes stand before the text. With field 7 and the text "cat" the key is 9 bytes long,
    // and stored is 3.
    const std::uint32_t stored = length < 6 ? 0 : length - 6;
    if (length >= 4) {
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        *field = value;
    } else {
        // A key of under four bytes is filled up with zeros, so that Take32 does not read beyond
        // it.
        unsigned char head[4] = {};
        std::memcpy(head, bytes, length);
        *field = static_cast<std::int32_t>(VrelBTree::MapCoding::Take32(head));
    }
    const char* start = bytes + (length < 6 ? length : 6);
    // Copying 16 bytes is allowed only if that many lie together from the text on. "cat" with a
    // 20-byte payload right behind it has 23, so 16 are copied, and the zero written at index 3
    // below cuts off the payload bytes that came along. The buffer starts with 17 bytes and never
    // shrinks, so the fixed copy fits.
    if (stored <= kShortText && record.value == bytes + length &&
        stored + record.valueLength >= kShortText) {
        // A short text is copied in one piece of fixed size, which the payload after it in the
        // page completes.
        std::memcpy(text.data(), start, kShortText);
    } else {
        // Room for the closing zero is counted in: a text of 17 bytes makes the buffer 18. It
        // keeps its size for later entries.
        if (text.size() <= stored) {
            text.resize(static_cast<std::size_t>(stored) + 1);
        }
        std::memcpy(text.data(), start, stored);
    }
    text[stored] = 0;
    key->value.string = text.data();
    // A value that is missing or too short is not copied directly but left to Decode, which is
    // told length 0 when there is no value.
    if (record.value != nullptr && record.valueLength >= sizeof payload->bytes) {
        std::memcpy(payload->bytes, record.value, sizeof payload->bytes);
    } else {
        Payload value;
        VrelBTree::BTreeTraitsT<Payload>::Decode(
            record.value, record.value != nullptr ? record.valueLength : 0, value);
        std::memcpy(payload->bytes, value.bytes, sizeof payload->bytes);
    }
}

// The two must be cleared together: the inline steps look only at m_iterationMap before they use
// m_iteration.
void Lexicon::IterationFinish() {
    m_iteration.reset();
    m_iterationMap = 0;
}

// The three trees together: the syncs of each step overlap.
void Lexicon::PreCommit() {
    // Raised before the trees are touched, so that places remembered by earlier updates are given
    // up even if the call throws halfway.
    ++m_changes;
    VrelBTree::BTree* const trees[] = {m_strings.get(), m_integers.get(), m_dates.get()};
    VrelBTree::BTree::PreCommit(trees, 3);
}

void Lexicon::Commit() {
    ++m_changes;
    VrelBTree::BTree* const trees[] = {m_strings.get(), m_integers.get(), m_dates.get()};
    VrelBTree::BTree::Commit(trees, 3);
}

void Lexicon::Rollback() {
    ++m_changes;
    m_strings->Rollback();
    m_integers->Rollback();
    m_dates->Rollback();
}

// An unknown key type adds nothing and raises no error, though it still counts as a change.
void Lexicon::Add(std::int32_t field, const LexiconKeyValue& key, const BTreeValue& payload) {
    ++m_changes;
    switch (key.type) {
        case LEXICON_KEY_STRING:
            m_strings->insert({StringKey(field, StringOf(key)), ToPayload(payload)});
            break;
        case LEXICON_KEY_INTEGER:
            m_integers->insert({IntegerKey(field, key.value.integer), ToPayload(payload)});
            break;
        case LEXICON_KEY_DATE:
            m_dates->insert({DateKey(field, key.value.date), ToPayload(payload)});
            break;
        default:
            break;
    }
}

// The caller owns the update returned, and ends it with LexiconEndUpdate or LexiconCancelUpdate,
// which delete it. A null result means no such entry, or an unknown key type; current is not
// written then.
PendingUpdate* Lexicon::BeginUpdate(std::int32_t field, const LexiconKeyValue& key,
                                    BTreeValue* current) {
    auto copyOut = [&](const auto& map, const auto& it) {
        // The payload alone is decoded.
        const Payload value = map.value_at(it);
        std::memcpy(current->bytes, value.bytes, sizeof current->bytes);
        auto update = std::make_unique<PendingUpdate>();
        update->type = key.type;
        update->field = field;
        update->owner = this;
        // With the owner, this tells EndUpdate whether the place may still be used: it may while
        // m_changes has this same value.
        update->changes = m_changes;
        update->place = it;
        return update;
    };
    std::unique_ptr<PendingUpdate> update;
    if (key.type == LEXICON_KEY_STRING) {
        auto it = m_strings->find(StringKey(field, StringOf(key)));
        if (it != m_strings->end()) {
            update = copyOut(*m_strings, it);
            // The text is kept as a copy, so the caller's key need not outlive this call and the
            // entry can be found again by it.
            update->string = StringOf(key);
        }
    } else if (key.type == LEXICON_KEY_INTEGER) {
        auto it = m_integers->find(IntegerKey(field, key.value.integer));
        if (it != m_integers->end()) {
            update = copyOut(*m_integers, it);
            update->integer = key.value.integer;
        }
    } else if (key.type == LEXICON_KEY_DATE) {
        auto it = m_dates->find(DateKey(field, key.value.date));
        if (it != m_dates->end()) {
            update = copyOut(*m_dates, it);
            update->date = key.value.date;
        }
    }
    return update.release();
}

// The entry is written at the place the update found while nothing changed the lexicon since;
// otherwise it is found again, since entries added in between may have moved it.
void Lexicon::EndUpdate(const PendingUpdate& update, const BTreeValue& payload) {
    // Decided before the count is raised, or no place would ever stand. Of two updates begun at
    // count 5, the first to end uses its place and makes the count 6; the second then looks its
    // entry up by key.
    const bool placeStands = update.owner == this && update.changes == m_changes;
    ++m_changes;
    auto write = [&](auto& map, const auto& key) {
        using Iterator = typename std::remove_reference_t<decltype(map)>::iterator;
        // The place must also belong to the very tree about to be written, since it is kept as a
        // plain tree position without the map's type.
        Iterator it =
            placeStands && update.place.GetBTree() == &map ? Iterator(update.place) : map.find(key);
        // A key looked up again may no longer be there, for example after a rollback; nothing is
        // written then.
        if (it == map.end()) {
            throw std::out_of_range("the entry is gone");
        }
        map.update_value(it, ToPayload(payload));
    };
    if (update.type == LEXICON_KEY_STRING) {
        write(*m_strings, StringKey(update.field, update.string));
    } else if (update.type == LEXICON_KEY_INTEGER) {
        write(*m_integers, IntegerKey(update.field, update.integer));
    } else {
        // BeginUpdate makes updates for three key types only, so what is left is a date.
        write(*m_dates, DateKey(update.field, update.date));
    }
}

// Calls the sink at most once, for the entry with exactly this field and key; an unknown key type
// gives false.
bool Lexicon::Find(std::int32_t field, const LexiconKeyValue& key, void* sinkObject) {
    Sink sink(sinkObject);
    auto give = [&](auto& map, const auto& mapKey) {
        auto it = map.find(mapKey);
        if (!it.IsEnd()) {
            sink(map.value_at(it));  // the payload alone is decoded
        }
    };
    if (key.type == LEXICON_KEY_STRING) {
        give(*m_strings, StringKey(field, StringOf(key)));
    } else if (key.type == LEXICON_KEY_INTEGER) {
        give(*m_integers, IntegerKey(field, key.value.integer));
    } else if (key.type == LEXICON_KEY_DATE) {
        give(*m_dates, DateKey(field, key.value.date));
    }
    return sink.Called();
}

// Every entry of the field whose string begins with the prefix; they stand together, so the
// walk ends at the first entry that does not begin with it (a prefix ending in byte 0xFF has no
// "next" prefix to stop at). An empty prefix finds nothing.
bool Lexicon::FindPrefix(std::int32_t field, const LexiconKeyValue& key, void* sinkObject) {
    // Integers and dates have no prefixes, so for them this is an exact search.
    if (key.type != LEXICON_KEY_STRING) {
        return Find(field, key, sinkObject);
    }
    Sink sink(sinkObject);
    const std::string prefix = StringOf(key);
    if (prefix.empty()) {
        return false;
    }
    // The entries are read where they are mapped, with no text decoded: the field and the
    // first bytes of the text are compared as the record holds them. The sink is called with
    // no cache operation open.
    auto take = [&](const VrelBTree::BTree::Record& record, Payload& payload) {
        const auto* bytes = static_cast<const unsigned char*>(record.key);
        // The length is tested first, so that the field and text are read only where the record
        // has them. The prefix "ca" needs a key of at least 8 bytes: 4 of field, 2 of length and 2
        // of text.
        if (record.keyLength < 6 || record.keyLength - 6 < prefix.size() ||
            static_cast<std::int32_t>(VrelBTree::MapCoding::Take32(bytes)) != field ||
            std::memcmp(bytes + 6, prefix.data(), prefix.size()) != 0) {
            return false;
        }
        VrelBTree::BTreeTraitsT<Payload>::Decode(
            record.value, record.value != nullptr ? record.valueLength : 0, payload);
        return true;
    };
    // The prefix itself sorts before its longer strings, so the first entry not below it is the
    // first match, if there is one.
    StringMap::iterator it = m_strings->lower_bound(StringKey(field, prefix));
    for (; !it.IsEnd(); m_strings->Advance(it)) {
        const std::uint64_t page = it.GetCurrentPage();
        const std::uint32_t number = it.GetCurrentRecord();
        VrelBTree::BTree::Record record;
        Payload payload;
        bool found = false;
        if (m_strings->ReadMappedRecord(page, number, record)) {
            m_strings->PrefetchMappedRecord(page, number + 1);
            found = take(record, payload);
        } else {
            // The payload is decoded into a local before this scope closes, so the sink call below
            // needs nothing from the page.
            VrelBTree::CacheOperation operation(m_strings.get());
            found = take(m_strings->GetRecord(page, number), payload);
        }
        if (!found) {
            break;
        }
        sink(payload);
    }
    return sink.Called();
}

// The key's type picks the map and FindLower does the walk; an unknown type gives false without
// calling the sink.
bool Lexicon::FindLowerThan(std::int32_t field, const LexiconKeyValue& key, bool inclusive,
                            void* sinkObject) {
    Sink sink(sinkObject);
    if (key.type == LEXICON_KEY_STRING) {
        return FindLower(*m_strings, StringKey(field, StringOf(key)), inclusive, sink);
    }
    if (key.type == LEXICON_KEY_INTEGER) {
        return FindLower(*m_integers, IntegerKey(field, key.value.integer), inclusive, sink);
    }
    if (key.type == LEXICON_KEY_DATE) {
        return FindLower(*m_dates, DateKey(field, key.value.date), inclusive, sink);
    }
    return false;
}

bool Lexicon::FindHigherThan(std::int32_t field, const LexiconKeyValue& key, bool inclusive,
                             void* sinkObject) {
    Sink sink(sinkObject);
    if (key.type == LEXICON_KEY_STRING) {
        return FindHigher(*m_strings, StringKey(field, StringOf(key)), inclusive, sink);
    }
    if (key.type == LEXICON_KEY_INTEGER) {
        return FindHigher(*m_integers, IntegerKey(field, key.value.integer), inclusive, sink);
    }
    if (key.type == LEXICON_KEY_DATE) {
        return FindHigher(*m_dates, DateKey(field, key.value.date), inclusive, sink);
    }
    return false;
}

bool Lexicon::FindNotEqual(std::int32_t field, const LexiconKeyValue& key, void* sinkObject) {
    Sink sink(sinkObject);
    auto walk = [&](auto& map, const auto& excluded, const auto& first) {
        // If the excluded key is absent this is the end position, which equals no entry walked, so
        // the whole field is given. With integers 1, 2 and 3, excluding 2 gives 1 and 3, and
        // excluding 9 gives all three.
        auto skip = map.find(excluded);
        WalkField(map, map.lower_bound(first), field, sink,
                  [&](const auto& it) { return it == skip; });
    };
    if (key.type == LEXICON_KEY_STRING) {
        // The empty string and INT32_MIN are the lowest values of their kinds, so lower_bound
        // lands on the field's first entry.
        walk(*m_strings, StringKey(field, StringOf(key)), StringKey(field, std::string()));
    } else if (key.type == LEXICON_KEY_INTEGER) {
        walk(*m_integers, IntegerKey(field, key.value.integer), IntegerKey(field, INT32_MIN));
    } else if (key.type == LEXICON_KEY_DATE) {
        // The field's first entry, whatever its date: the lowest double orders first.
        walk(*m_dates, DateKey(field, key.value.date),
             DateKey(field, -std::numeric_limits<double>::infinity()));
    }
    return sink.Called();
}

}  // namespace lexicon
