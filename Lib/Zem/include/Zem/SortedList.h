// Sorted pointer lists over a run-time list with a one-entry memory of the last entry found;
// descendants free what leaves them (memory blocks, owned objects), and TObjectRecordList is
// a sorted map from a 32-bit key to fixed-size records.
// Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "Zem/ObjectIterator.h"
#include "vcl/List.h"

namespace Zem {

// A list that reports every non-nil entry deleted from it (not extracted ones).
class TNotifyList : public vcl::TList {
public:
    using TDeletedHandler = std::function<void(void* entry, vcl::TListNotification action)>;
    explicit TNotifyList(TDeletedHandler onDeleted) : m_onDeleted(std::move(onDeleted)) {}
    ~TNotifyList() override { Clear(); }

protected:
    void Notify(void* item, vcl::TListNotification action) override;

private:
    TDeletedHandler m_onDeleted;
};

// Compares an entry with an item: negative when the entry sorts before it.
using TSortedListCompare = std::int32_t (*)(void* object, void* entry, void* item);

class TSortedList : public vcl::TObject {
public:
    TSortedList();
    ~TSortedList() override;

    std::int32_t Add(void* item);
    bool Find(void* item, std::int32_t& index);
    std::int32_t IndexOf(void* item);
    void Insert(std::int32_t index, void* item);
    void Delete(std::int32_t index);
    // An absent item makes the inner list raise its index error.
    void Remove(void* item);
    void* Extract(void* item);
    void Clear();
    void* GetItem(std::int32_t index) const { return m_list.Get(index); }
    // The replaced entry is released.
    void SetItem(std::int32_t index, void* entry) { m_list.Put(index, entry); }
    std::int32_t Count() const { return m_list.Count(); }
    std::int32_t Capacity() const { return m_list.Capacity(); }
    void SetCapacity(std::int32_t capacity) { m_list.SetCapacity(capacity); }
    void SetCompareMethod(TSortedListCompare code, void* object);
    // Null: sorts every entry again. Otherwise moves the one entry whose key changed.
    void Resort(void* item);
    bool IdentityShortcut() const { return m_identityShortcut; }
    void SetIdentityShortcut(bool value) { m_identityShortcut = value; }

    virtual void SetLastFound(void* entry, std::int32_t index);
    virtual std::int32_t FindLastFound(void* item);

protected:
    // Called for each entry deleted from the inner list.
    virtual void ReleaseEntry(void* entry);
    std::int32_t Compare(void* entry, void* item) {
        return m_compare(m_compareObject, entry, item);
    }

private:
    void QuickSort(std::int32_t left, std::int32_t right);

    TNotifyList m_list;
    void* m_lastFound = nullptr;
    std::int32_t m_lastFoundIndex = -1;
    TSortedListCompare m_compare = nullptr;
    void* m_compareObject = nullptr;
    bool m_identityShortcut = true;
};

// Entries are memory blocks from std::malloc, freed when they leave.
class TOwnedPointerList : public TSortedList {
public:
    ~TOwnedPointerList() override { Clear(); }

protected:
    void ReleaseEntry(void* entry) override;
};

class TSortedObjectList : public TSortedList {
public:
    explicit TSortedObjectList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    ~TSortedObjectList() override { Clear(); }
    vcl::TObject* GetObject(std::int32_t index) const {
        return static_cast<vcl::TObject*>(GetItem(index));
    }
    bool OwnsObjects() const { return m_ownsObjects; }

protected:
    void ReleaseEntry(void* entry) override;

private:
    bool m_ownsObjects;
};

// Records of a fixed size whose first 32-bit field is the key, sorted by it (three-way); the
// items given to Find, IndexOf and Remove are keys.
class TObjectRecordList : public TOwnedPointerList {
public:
    explicit TObjectRecordList(std::int32_t recordSize);

    // A new zero-filled record with the key, in its place and remembered.
    void* AddRecord(std::int32_t key);
    std::int32_t IndexOfKey(std::int32_t key) { return IndexOf(KeyItem(key)); }
    std::int32_t RecordSize() const { return m_recordSize; }
    static void* KeyItem(std::int32_t key) {
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(key));
    }

private:
    static std::int32_t CompareKeys(void* object, void* entry, void* item);

    std::int32_t m_recordSize;
};

class TSortedListIterator : public TIndexedObjectIterator {
public:
    TSortedListIterator(TSortedList& list, std::int32_t startIndex)
        : TIndexedObjectIterator(startIndex), m_list(list) {}
    std::int32_t GetCount() override { return m_list.Count(); }
    void* Current() override { return m_list.GetItem(m_index); }

private:
    TSortedList& m_list;
};

}  // namespace Zem
