// The lexicon behind a handle: the strings, integers and dates maps, the running enumeration,
// and the searches that hand payloads to a sink. Everything here may throw; the exported
// functions catch.
// Not synchronised: a lexicon belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VrelBTree/BTreeMap.h"
#include "lexicon/LexiconApi.h"

struct LexiconHandle {
    // Set by a live lexicon alone: the exported functions tell a handle by it, with no look at
    // its type on every step of an enumeration.
    static constexpr std::uint64_t kLiveTag = 0x6E6F6369784C6576ull;
    virtual ~LexiconHandle() { tag = 0; }
    std::uint64_t tag = 0;
};

namespace lexicon {

using StringKey = std::pair<std::int32_t, std::string>;
using IntegerKey = std::pair<std::int32_t, std::int32_t>;
using DateKey = std::pair<std::int32_t, double>;
using Payload = VrelBTree::BTreeValue;
using StringMap = VrelBTree::BTreeMap<StringKey, Payload>;
using IntegerMap = VrelBTree::BTreeMap<IntegerKey, Payload>;
using DateMap = VrelBTree::BTreeMap<DateKey, Payload>;

// Gives each payload found to the caller's sink.
class Sink {
public:
    explicit Sink(void* sink) : m_sink(sink) {}
    void operator()(const Payload& payload);
    bool Called() const { return m_called; }

private:
    void* m_sink;
    bool m_called = false;
};

// What an update handle remembers: the entry's map, key and place. The place is used again
// when the lexicon that gave it has not changed since; otherwise the key is found again.
struct PendingUpdate {
    std::uint16_t type;
    std::int32_t field;
    std::string string;
    std::int32_t integer = 0;
    double date = 0;
    const void* owner = nullptr;
    std::uint64_t changes = 0;
    VrelBTree::BTreeIterator place;
};

class Lexicon : public LexiconHandle {
public:
    Lexicon(const std::string& strings, const std::string& integers, const std::string& dates,
            std::uint32_t stringsCache, std::uint32_t integersCache, std::uint32_t datesCache);
    ~Lexicon() override;

    int Count() const;
    void IterationStart();
    bool IterationAtEnd() const;
    // The steps of an enumeration along a leaf of the strings map are read where the leaf is
    // mapped, inline; the rest is out of line.
    void IterationGetCurrent(int* field, LexiconKeyValue* key, BTreeValue* payload);
    void IterationNext();
    void IterationFinish();
    void PreCommit();
    void Commit();
    void Rollback();
    void Add(std::int32_t field, const LexiconKeyValue& key, const BTreeValue& payload);
    // A new update handle when the entry exists (its payload copied out), else null.
    PendingUpdate* BeginUpdate(std::int32_t field, const LexiconKeyValue& key, BTreeValue* current);
    void EndUpdate(const PendingUpdate& update, const BTreeValue& payload);
    bool Find(std::int32_t field, const LexiconKeyValue& key, void* sink);
    bool FindPrefix(std::int32_t field, const LexiconKeyValue& key, void* sink);
    bool FindLowerThan(std::int32_t field, const LexiconKeyValue& key, bool inclusive, void* sink);
    bool FindHigherThan(std::int32_t field, const LexiconKeyValue& key, bool inclusive, void* sink);
    bool FindNotEqual(std::int32_t field, const LexiconKeyValue& key, void* sink);

private:
    // Texts of at most this many bytes are copied out of an entry in one piece.
    static constexpr std::uint32_t kShortText = 16;

    // The maps' positions say themselves whether they are at the end (cheaper, on every step,
    // than a comparison with a new end position). The strings' entries are read where they are
    // mapped, their text copied into `text` with its closing zero.
    struct Iteration {
        StringMap::iterator strings;
        IntegerMap::iterator integers;
        DateMap::iterator dates;
        std::vector<char> text = std::vector<char>(kShortText + 1);
    };

    bool ShortStringInPlace(int* field, LexiconKeyValue* key, BTreeValue* payload);
    void CurrentOutOfLine(int* field, LexiconKeyValue* key, BTreeValue* payload);
    void NextOutOfLine();
    void CopyStringEntry(const VrelBTree::BTree::Record& record, int* field, LexiconKeyValue* key,
                         BTreeValue* payload);

    std::unique_ptr<StringMap> m_strings;
    std::unique_ptr<IntegerMap> m_integers;
    std::unique_ptr<DateMap> m_dates;
    std::unique_ptr<Iteration> m_iteration;
    // The map of the enumeration's current entry; 0 exactly when there is no enumeration.
    std::uint16_t m_iterationMap = 0;
    // Counts the calls that may change the maps: a remembered place is good while it stands.
    std::uint64_t m_changes = 0;
};

// A string entry of the leaf mapped last whose text is short and whose payload follows it (as
// every entry of a sound page has): copied out with no call.
inline bool Lexicon::ShortStringInPlace(int* field, LexiconKeyValue* key, BTreeValue* payload) {
    Iteration& it = *m_iteration;
    VrelBTree::BTree::Record record;
    const std::uint64_t page = it.strings.GetCurrentPage();
    const std::uint32_t number = it.strings.GetCurrentRecord();
    if (!m_strings->ReadMappedRecord(page, number, record)) {
        return false;
    }
    m_strings->PrefetchMappedRecord(page, number + 2);  // the walk's next step reads number + 1
    const auto* bytes = static_cast<const char*>(record.key);
    const std::uint32_t length = record.keyLength;
    if (length < 6 || length - 6 > kShortText || record.value != bytes + length ||
        record.valueLength < sizeof payload->bytes) {
        return false;
    }
    std::int32_t fieldNumber;
    std::memcpy(&fieldNumber, bytes, sizeof fieldNumber);
    *field = fieldNumber;
    // The text and the payload after it: at least 16 bytes from the text on.
    char* text = it.text.data();
    std::memcpy(text, bytes + 6, kShortText);
    text[length - 6] = 0;
    std::memset(key, 0, sizeof *key);
    key->type = LEXICON_KEY_STRING;
    key->value.string = text;
    std::memcpy(payload->bytes, record.value, sizeof payload->bytes);
    return true;
}

inline void Lexicon::IterationGetCurrent(int* field, LexiconKeyValue* key, BTreeValue* payload) {
    if (m_iterationMap == LEXICON_KEY_STRING && ShortStringInPlace(field, key, payload)) {
        return;
    }
    CurrentOutOfLine(field, key, payload);
}

inline void Lexicon::IterationNext() {
    if (m_iterationMap == LEXICON_KEY_STRING) {
        StringMap::iterator& strings = m_iteration->strings;
        if (!strings.IsEnd()) {
            m_strings->Advance(strings);
            if (!strings.IsEnd()) {
                return;
            }
        }
    }
    NextOutOfLine();
}

inline bool Lexicon::IterationAtEnd() const {
    return m_iterationMap == LEXICON_KEY_DATE && m_iteration->dates.IsEnd();
}

}  // namespace lexicon
