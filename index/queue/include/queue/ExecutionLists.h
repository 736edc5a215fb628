// The lists the execution queue keeps its operations in: the active list in execution order
// (topic order, priority where topic sets nest, the operations' own comparison, age), the
// pending list by due time, each with an index of operation keys so that a duplicate is found
// at once; and the topic order that searches change.
// Topic order: 9 slots; slot 8 always holds otSpecial, slots 7 down to 0 the user's order
// (slot 7 ranks highest, used slots contiguous from 7 down, the rest 255). Its text form is at
// most 8 digits, one per used slot from slot 7 down ('0' + topic ordinal).
// Threading: the lists are not thread-safe; the queue guards both with its own lock. The topic
// order has a lock of its own, since the user-interface thread changes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "index/IndexingOperation.h"

namespace IndexEngine {

// An operation and its time: the age number (active list), the due time as a local date-time
// (pending list) or the requested delay in ms (startup buffer).
struct TOperationEntry {
    TIndexingOperation* operation = nullptr;
    double time = 0;
};

class TTopicOrder {
public:
    static constexpr std::uint8_t kEmpty = 255;
    TTopicOrder();

    void SetTopicOrder(const std::string& text);
    std::string GetTopicOrder() const;
    // Moves (or inserts) the topic to the front; false when it leads already.
    bool PrioritizeTopic(TOperationTopic topic);
    // Negative when a set of topics ranks before b.
    std::int32_t CompareTopics(TOperationTopics a, TOperationTopics b) const;
    std::uint8_t Slot(int index) const;

private:
    mutable std::mutex m_mutex;
    std::uint8_t m_slots[9];  // guarded by m_mutex
};

// The entries of one list, kept in order, owning their operations, with the key index.
class TExecutionList {
public:
    TExecutionList() = default;
    virtual ~TExecutionList();
    TExecutionList(const TExecutionList&) = delete;
    TExecutionList& operator=(const TExecutionList&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(m_entries.size()); }
    const TOperationEntry& Entry(std::int32_t index) const { return m_entries[index]; }
    // Adds the entry at its sorted place (after equal ones); returns its index. The list owns
    // the operation from then on. Raises when its key is in the list already.
    std::int32_t AddEntry(const TOperationEntry& entry);
    // Appends without sorting or indexing (loading); EndLoading sorts and rebuilds the keys.
    void AppendLoaded(const TOperationEntry& entry);
    void EndLoading();
    void DeleteRange(std::int32_t index, std::int32_t count);
    TIndexingOperation* Extract(std::int32_t index);
    void ClearAll();
    bool ContainsKeyOf(TIndexingOperation& operation) const;
    std::int32_t IndexOfKey(TIndexingOperation& operation) const;
    void RefreshAllTopics();
    // Sorts the whole list again.
    void Resort();

    // Negative when a runs before b.
    virtual std::int32_t Compare(const TOperationEntry& a, const TOperationEntry& b) const = 0;

protected:
    std::int32_t PlaceOf(const TOperationEntry& entry) const;

private:
    std::vector<TOperationEntry> m_entries;
    std::map<std::string, TIndexingOperation*> m_keys;
};

class TActiveExecutionList : public TExecutionList {
public:
    ~TActiveExecutionList() override { ClearAll(); }
    TTopicOrder& TopicOrder() { return m_topicOrder; }
    // Moves the topic first; sets resort-needed when the order changed and entries exist.
    bool PrioritizeTopic(TOperationTopic topic);
    bool ResortNeeded() const { return m_resortNeeded; }
    void ResortIfNeeded();
    std::int32_t Compare(const TOperationEntry& a, const TOperationEntry& b) const override;

private:
    TTopicOrder m_topicOrder;
    bool m_resortNeeded = false;
};

class TPendingExecutionList : public TExecutionList {
public:
    ~TPendingExecutionList() override { ClearAll(); }
    std::int32_t Compare(const TOperationEntry& a, const TOperationEntry& b) const override;
    // Whole milliseconds from now until the first due time (0 when past), or 0xFFFFFFFF when
    // the list is empty.
    std::uint32_t WaitTimeout(double now) const;
};

}  // namespace IndexEngine
