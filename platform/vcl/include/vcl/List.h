// The run-time library's pointer list TList (with a notification when an entry is added,
// extracted or deleted) and TObjectList, which can own the objects it holds.
// Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/Object.h"

namespace vcl {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// Compares two entries: negative, 0 or positive.
using TListSortCompare = std::int32_t (*)(void* item1, void* item2);

class TList : public TObject {
public:
    TList() = default;
    ~TList() override;

    std::int32_t Add(void* item);
    void Insert(std::int32_t index, void* item);
    void Delete(std::int32_t index);
    std::int32_t Remove(void* item);
    void* Extract(void* item);
    void Clear();
    void Exchange(std::int32_t index1, std::int32_t index2);
    void Move(std::int32_t curIndex, std::int32_t newIndex);
    std::int32_t IndexOf(const void* item) const;
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    void Sort(TListSortCompare compare);

    void* Get(std::int32_t index) const;
    void Put(std::int32_t index, void* item);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Shrinking the count drops entries (with their notification); growing adds nils.
    void SetCount(std::int32_t count);
    std::int32_t Capacity() const { return static_cast<std::int32_t>(m_items.capacity()); }
    void SetCapacity(std::int32_t capacity);
    // The entries in order, for block moves and sorting by the list's users.
    void** List() { return m_items.data(); }

protected:
    virtual void Notify(void* item, TListNotification action);
    // Raises EListError "List index out of bounds (%d)".
    [[noreturn]] static void IndexError(std::int32_t index);

private:
    void CheckIndex(std::int32_t index) const;

    std::vector<void*> m_items;
};

class TObjectList : public TList {
public:
    explicit TObjectList(bool ownsObjects = true) : m_ownsObjects(ownsObjects) {}
    ~TObjectList() override;

    std::int32_t Add(TObject* object) { return TList::Add(object); }
    TObject* GetItem(std::int32_t index) const { return static_cast<TObject*>(Get(index)); }
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool m_ownsObjects;
};

}  // namespace vcl
