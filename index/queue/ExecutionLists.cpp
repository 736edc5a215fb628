/*
 * Keeps indexing operations sorted in the order they are to run. The base list owns its
 * operations, places entries by binary search with the Compare of the descendant and holds a key
 * map that refuses duplicates. The active list sorts by topic order, priority, the operation's own
 * comparison and arrival; the pending list sorts by due time. Loading from a file bypasses the
 * sorting and the key map until EndLoading restores both. TTopicOrder has its own mutex, while the
 * lists take no lock and leave that to their caller.
 */
#include "queue/ExecutionLists.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "vcl/Exception.h"

namespace IndexEngine {
namespace {

// An empty set is a subset of every set, so an operation without topics passes this test against
// any other.
bool IsSubset(TOperationTopics a, TOperationTopics b) {
    return (a & ~b) == 0;
}

// A plain cast of a time difference to an integer would turn 0.4 into 0 and make two different
// entries look equal.
std::int32_t Sign(double value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

constexpr double kMsPerDay = 86400000.0;

}  // namespace

TTopicOrder::TTopicOrder() {
    SetTopicOrder({});
}

// Slot 7 is the highest of the configurable slots and the text is read from there downwards: "312"
// puts 3 in slot 7, 1 in slot 6 and 2 in slot 5. A text of more than 8 characters is ignored and
// leaves those slots empty. Slot 8 ranks otSpecial above whatever is configured.
void TTopicOrder::SetTopicOrder(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < 8; ++i) {
        m_slots[i] = kEmpty;
    }
    if (!text.empty() && text.size() <= 8) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            m_slots[7 - i] = static_cast<std::uint8_t>(text[i] - '0');
        }
    }
    m_slots[8] = otSpecial;
}

std::string TTopicOrder::GetTopicOrder() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    // The filled slots lie together at the top, so the first empty one ends the text. The special
    // slot is left out, as SetTopicOrder sets it anyway.
    for (int i = 7; i >= 0 && m_slots[i] != kEmpty; --i) {
        text.push_back(static_cast<char>('0' + m_slots[i]));
    }
    return text;
}

// The index is not checked; it has to be from 0 to 8.
std::uint8_t TTopicOrder::Slot(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[index];
}

// Moves the topic to the front and keeps the others in their order: "312" with topic 2 becomes
// "231", and with the new topic 4 it becomes "4312". False means that the topic was leading
// already, so no sorting is needed.
bool TTopicOrder::PrioritizeTopic(TOperationTopic topic) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_slots[7] == topic) {
        return false;
    }
    int i = 7;
    while (i >= 0 && m_slots[i] != topic && m_slots[i] != kEmpty) {
        --i;
    }
    if (i < 0) {
        // A full order without the topic (only a hand-edited setting): the lowest slot gives
        // way, so the topic still leads.
        i = 0;
    }
    // Closes the gap from the topic's old slot, or the first empty one, up to slot 7. Going
    // upwards reads each slot before it is overwritten.
    for (int j = i; j < 7; ++j) {
        m_slots[j] = m_slots[j + 1];
    }
    m_slots[7] = static_cast<std::uint8_t>(topic);
    return true;
}

// A negative result lets s run first. The highest ranked topic found in either set decides: a set
// made of just that topic wins, then a set that has it over one that lacks it. When both have it,
// the smaller set wins if the other contains it; sets that merely overlap give 0, and the caller's
// next criteria decide.
std::int32_t TTopicOrder::CompareTopics(TOperationTopics s, TOperationTopics t) const {
    if (s == t) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int slot = 8; slot >= 0 && m_slots[slot] != kEmpty; --slot) {
        const std::uint8_t topic = m_slots[slot];
        // Values above 15 are not turned into a bit; the scan goes on with the slot below.
        if (topic > 15) {
            continue;
        }
        const TOperationTopics bit = static_cast<TOperationTopics>(1u << topic);
        const bool inS = (s & bit) != 0;
        const bool inT = (t & bit) != 0;
        if (!inS && !inT) {
            continue;
        }
        if (s == bit) {
            return -1;
        }
        if (t == bit) {
            return 1;
        }
        if (inS && inT) {
            if (IsSubset(s, t)) {
                return -1;
            }
            if (IsSubset(t, s)) {
                return 1;
            }
            return 0;
        }
        return inS ? -1 : 1;
    }
    return 0;
}

TExecutionList::~TExecutionList() {
    // Descendants clear in their own destructors (their Compare is gone here).
    for (auto& entry : m_entries) {
        delete entry.operation;
    }
}

// Searches for an upper bound. With entries ranked 1, 2, 2, 3 and a new 2, mid 2 compares equal
// and moves low to 3, mid 3 ranks later and sets high to 3, so the new entry goes in at 3, behind
// its equals.
std::int32_t TExecutionList::PlaceOf(const TOperationEntry& entry) const {
    // The first entry that runs after the new one: equal entries keep their arrival order.
    std::int32_t low = 0;
    std::int32_t high = Count();
    while (low < high) {
        const std::int32_t mid = (low + high) / 2;
        if (Compare(entry, m_entries[mid]) < 0) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

std::int32_t TExecutionList::AddEntry(const TOperationEntry& entry) {
    const std::string key = entry.operation->GetKey();
    // Tested before anything changes: after the exception the list is as it was and the operation
    // still belongs to the caller. An operation with an empty key is not checked for duplicates.
    if (!key.empty() && m_keys.count(key) != 0) {
        throw vcl::Exception("List does not allow duplicates");
    }
    const std::int32_t index = PlaceOf(entry);
    m_entries.insert(m_entries.begin() + index, entry);
    if (!key.empty()) {
        m_keys.emplace(key, entry.operation);
    }
    return index;
}

// Neither sorts nor records the key, so EndLoading has to follow before the list is searched or
// added to.
void TExecutionList::AppendLoaded(const TOperationEntry& entry) {
    m_entries.push_back(entry);
}

void TExecutionList::EndLoading() {
    // Sorting comes before the keys are gathered, so that of two equal keys the entry that runs
    // first is the one kept.
    Resort();
    m_keys.clear();
    // A file that holds one key twice keeps the first entry in execution order.
    for (std::int32_t i = 0; i < Count();) {
        const std::string key = m_entries[i].operation->GetKey();
        if (!key.empty() && !m_keys.emplace(key, m_entries[i].operation).second) {
            delete m_entries[i].operation;
            m_entries.erase(m_entries.begin() + i);
            continue;
        }
        ++i;
    }
}

void TExecutionList::Resort() {
    // Binary insertion: stable, and safe with an ordering that is not strictly consistent.
    std::vector<TOperationEntry> entries;
    // PlaceOf searches m_entries, so that list has to start empty and hold just the entries placed
    // so far.
    entries.swap(m_entries);
    m_entries.reserve(entries.size());
    for (const auto& entry : entries) {
        m_entries.insert(m_entries.begin() + PlaceOf(entry), entry);
    }
}

void TExecutionList::DeleteRange(std::int32_t index, std::int32_t count) {
    for (std::int32_t i = index; i < index + count; ++i) {
        // The key is read while the operation still exists; it is deleted a few lines on. The
        // range has to lie within the list.
        const std::string key = m_entries[i].operation->GetKey();
        if (!key.empty()) {
            m_keys.erase(key);
        }
        delete m_entries[i].operation;
    }
    m_entries.erase(m_entries.begin() + index, m_entries.begin() + index + count);
}

// Hands the operation to the caller, who has to delete it or add it to a list again. Its key is
// free for another operation from here on.
TIndexingOperation* TExecutionList::Extract(std::int32_t index) {
    TIndexingOperation* operation = m_entries[index].operation;
    const std::string key = operation->GetKey();
    if (!key.empty()) {
        m_keys.erase(key);
    }
    m_entries.erase(m_entries.begin() + index);
    return operation;
}

void TExecutionList::ClearAll() {
    for (auto& entry : m_entries) {
        delete entry.operation;
    }
    m_entries.clear();
    m_keys.clear();
}

bool TExecutionList::ContainsKeyOf(TIndexingOperation& operation) const {
    const std::string key = operation.GetKey();
    return !key.empty() && m_keys.count(key) != 0;
}

// Looks for an operation with the same key, which may be a different object from the one passed
// in. The map yields the stored operation, and a scan by address finds its place; -1 means an
// empty or unknown key.
std::int32_t TExecutionList::IndexOfKey(TIndexingOperation& operation) const {
    const std::string key = operation.GetKey();
    if (key.empty()) {
        return -1;
    }
    auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        return -1;
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (m_entries[i].operation == it->second) {
            return i;
        }
    }
    return -1;
}

// Leaves the order alone, though topics are a sort criterion of the active list, which needs a
// Resort afterwards.
void TExecutionList::RefreshAllTopics() {
    for (auto& entry : m_entries) {
        entry.operation->RefreshTopics();
    }
}

bool TActiveExecutionList::PrioritizeTopic(TOperationTopic topic) {
    if (!m_topicOrder.PrioritizeTopic(topic)) {
        return false;
    }
    if (Count() > 0) {
        // The sorting itself waits for ResortIfNeeded, so several changes of the topic order cost
        // one sort.
        m_resortNeeded = true;
    }
    return true;
}

void TActiveExecutionList::ResortIfNeeded() {
    if (m_resortNeeded) {
        m_resortNeeded = false;
        Resort();
    }
}

std::int32_t TActiveExecutionList::Compare(const TOperationEntry& a,
                                           const TOperationEntry& b) const {
    const TOperationTopics topicsA = static_cast<TOperationTopics>(a.operation->GetTopics());
    const TOperationTopics topicsB = static_cast<TOperationTopics>(b.operation->GetTopics());
    std::int32_t r = m_topicOrder.CompareTopics(topicsA, topicsB);
    // Priority counts when one topic set contains the other; for sets that merely overlap the
    // operations' own comparison comes next. The operands are swapped so that the higher priority
    // runs first: 5 for a and 3 for b gives -2.
    if (r == 0 && (IsSubset(topicsA, topicsB) || IsSubset(topicsB, topicsA))) {
        r = static_cast<std::int32_t>(b.operation->GetPriority()) -
            static_cast<std::int32_t>(a.operation->GetPriority());
    }
    if (r == 0) {
        r = a.operation->Compare(*b.operation);
    }
    if (r == 0) {
        // In this list time is a running number given on arrival, not a date, so the older entry
        // goes first.
        r = Sign(a.time - b.time);
    }
    return r;
}

std::int32_t TPendingExecutionList::Compare(const TOperationEntry& a,
                                            const TOperationEntry& b) const {
    if (a.time != b.time) {
        return a.time < b.time ? -1 : 1;
    }
    // Entries due at the same moment are ordered by address, so Compare gives 0 for an operation
    // and itself alone. std::less is used because a plain < between unrelated pointers has no
    // guaranteed order.
    return std::less<const void*>()(a.operation, b.operation)
               ? -1
               : (a.operation == b.operation ? 0 : 1);
}

std::uint32_t TPendingExecutionList::WaitTimeout(double now) const {
    if (Count() == 0) {
        return 0xFFFFFFFFu;
    }
    const double ms = (Entry(0).time - now) * kMsPerDay;
    if (ms <= 0) {
        return 0;
    }
    if (ms >= 4294967294.0) {
        return 0xFFFFFFFEu;
    }
    return static_cast<std::uint32_t>(std::floor(ms));
}

}  // namespace IndexEngine
