// The lexicon behind a handle: the strings, integers and dates maps, the running enumeration,
// and the searches that hand payloads to a sink. Everything here may throw; the exported
// functions catch.
// Not synchronised: a lexicon belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VrelBTree/BTreeMap.h"
#include "lexicon/LexiconApi.h"

struct LexiconHandle {
    virtual ~LexiconHandle() = default;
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
    struct Iteration;

    std::unique_ptr<StringMap> m_strings;
    std::unique_ptr<IntegerMap> m_integers;
    std::unique_ptr<DateMap> m_dates;
    std::unique_ptr<Iteration> m_iteration;
    std::uint16_t m_iterationMap = 0;
    // Counts the calls that may change the maps: a remembered place is good while it stands.
    std::uint64_t m_changes = 0;
};

}  // namespace lexicon
