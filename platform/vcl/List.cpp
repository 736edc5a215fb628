#include "vcl/List.h"

#include <algorithm>

#include "vcl/Exception.h"
#include "vcl/QuickSort.h"

namespace vcl {

TList::~TList() {
    // A derived list's Notify is gone by now: TObjectList clears itself in its own destructor.
    m_items.clear();
}

void TList::IndexError(std::int32_t index) {
    throw EListError(FormatText("List index out of bounds (%d)", index));
}

void TList::CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= Count()) {
        IndexError(index);
    }
}

std::int32_t TList::Add(void* item) {
    std::int32_t index = Count();
    m_items.push_back(item);
    if (item != nullptr) {
        Notify(item, TListNotification::lnAdded);
    }
    return index;
}

void TList::Insert(std::int32_t index, void* item) {
    if (index < 0 || index > Count()) {
        IndexError(index);
    }
    m_items.insert(m_items.begin() + index, item);
    if (item != nullptr) {
        Notify(item, TListNotification::lnAdded);
    }
}

void TList::Delete(std::int32_t index) {
    CheckIndex(index);
    void* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    if (item != nullptr) {
        Notify(item, TListNotification::lnDeleted);
    }
}

std::int32_t TList::Remove(void* item) {
    std::int32_t index = IndexOf(item);
    if (index >= 0) {
        Delete(index);
    }
    return index;
}

void* TList::Extract(void* item) {
    std::int32_t index = IndexOf(item);
    if (index < 0) {
        return nullptr;
    }
    void* found = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    Notify(found, TListNotification::lnExtracted);
    return found;
}

void TList::Clear() {
    SetCount(0);
    m_items.shrink_to_fit();
}

void TList::SetCount(std::int32_t count) {
    if (count < 0) {
        throw EListError(FormatText("List count out of bounds (%d)", count));
    }
    if (count >= Count()) {
        m_items.resize(static_cast<std::size_t>(count), nullptr);
        return;
    }
    for (std::int32_t i = Count() - 1; i >= count; --i) {
        Delete(i);
    }
}

void TList::SetCapacity(std::int32_t capacity) {
    if (capacity < Count()) {
        throw EListError(FormatText("List capacity out of bounds (%d)", capacity));
    }
    m_items.reserve(static_cast<std::size_t>(capacity));
}

void TList::Exchange(std::int32_t index1, std::int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(m_items[static_cast<std::size_t>(index1)], m_items[static_cast<std::size_t>(index2)]);
}

void TList::Move(std::int32_t curIndex, std::int32_t newIndex) {
    if (curIndex == newIndex) {
        return;
    }
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = m_items[static_cast<std::size_t>(curIndex)];
    m_items.erase(m_items.begin() + curIndex);
    m_items.insert(m_items.begin() + newIndex, item);
}

std::int32_t TList::IndexOf(const void* item) const {
    auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : static_cast<std::int32_t>(found - m_items.begin());
}

void TList::Sort(TListSortCompare compare) {
    if (Count() > 1) {
        ValueQuickSort(m_items.data(), 0, Count() - 1, compare);
    }
}

void* TList::Get(std::int32_t index) const {
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)];
}

void TList::Put(std::int32_t index, void* item) {
    CheckIndex(index);
    void* old = m_items[static_cast<std::size_t>(index)];
    if (old == item) {
        return;
    }
    m_items[static_cast<std::size_t>(index)] = item;
    if (old != nullptr) {
        Notify(old, TListNotification::lnDeleted);
    }
    if (item != nullptr) {
        Notify(item, TListNotification::lnAdded);
    }
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() {
    Clear();
}

void TObjectList::Notify(void* item, TListNotification action) {
    if (m_ownsObjects && action == TListNotification::lnDeleted) {
        delete static_cast<TObject*>(item);
    }
}

}  // namespace vcl
