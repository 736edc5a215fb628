#include "Zem/SortedList.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Zem/ZemHelpers.h"
#include "vcl/Exception.h"
#include "vcl/QuickSort.h"

namespace Zem {

void TNotifyList::Notify(void* item, vcl::TListNotification action) {
    if (action == vcl::TListNotification::lnDeleted && item != nullptr && m_onDeleted) {
        m_onDeleted(item, action);
    }
}

TSortedList::TSortedList()
    : m_list([this](void* entry, vcl::TListNotification) { ReleaseEntry(entry); }) {}

TSortedList::~TSortedList() {
    // Descendants clear themselves first, while their ReleaseEntry is still theirs.
    m_list.Clear();
}

void TSortedList::SetLastFound(void* entry, std::int32_t index) {
    m_lastFound = entry;
    m_lastFoundIndex = index;
}

std::int32_t TSortedList::FindLastFound(void* item) {
    if (m_lastFoundIndex < 0) {
        return -1;
    }
    if (m_identityShortcut && item == m_lastFound) {
        return m_lastFoundIndex;
    }
    if (m_compare != nullptr && item != nullptr && m_lastFound != nullptr &&
        Compare(m_lastFound, item) == 0) {
        return m_lastFoundIndex;
    }
    return -1;
}

void TSortedList::ReleaseEntry(void*) {}

std::int32_t TSortedList::Add(void* item) {
    std::int32_t index;
    if (m_compare == nullptr || (Count() > 0 && Compare(m_list.Get(Count() - 1), item) < 0)) {
        index = Count();
        m_list.Add(item);
    } else {
        Find(item, index);
        m_list.Insert(index, item);
    }
    SetLastFound(item, index);
    return index;
}

bool TSortedList::Find(void* item, std::int32_t& index) {
    std::int32_t remembered = FindLastFound(item);
    if (remembered >= 0) {
        index = remembered;
        return true;
    }
    bool found = false;
    if (m_compare != nullptr) {
        std::int32_t lo = 0;
        std::int32_t hi = Count() - 1;
        while (hi >= lo) {
            std::int32_t mid = (lo + hi) / 2;
            void* entry = m_list.Get(mid);
            std::int32_t rc = m_identityShortcut && entry == item ? 0 : Compare(entry, item);
            if (rc < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (rc == 0) {
                    lo = mid;
                    found = true;
                    break;
                }
            }
        }
        index = lo;
    } else {
        index = m_list.IndexOf(item);
        found = index >= 0;
    }
    if (found) {
        SetLastFound(m_list.Get(index), index);
    } else {
        SetLastFound(nullptr, -1);
    }
    return found;
}

std::int32_t TSortedList::IndexOf(void* item) {
    std::int32_t index;
    return Find(item, index) ? index : -1;
}

void TSortedList::Insert(std::int32_t index, void* item) {
    m_list.Insert(index, item);
    SetLastFound(item, index);
}

void TSortedList::Delete(std::int32_t index) {
    SetLastFound(nullptr, -1);
    m_list.Delete(index);
}

void TSortedList::Remove(void* item) {
    Delete(IndexOf(item));
}

void* TSortedList::Extract(void* item) {
    SetLastFound(nullptr, -1);
    return m_list.Extract(item);
}

void TSortedList::Clear() {
    SetLastFound(nullptr, -1);
    m_list.Clear();
}

void TSortedList::SetCompareMethod(TSortedListCompare code, void* object) {
    if (code == m_compare) {
        return;
    }
    m_compare = code;
    m_compareObject = object;
    if (m_compare != nullptr && Count() > 0) {
        SetLastFound(nullptr, -1);
        QuickSort(0, Count() - 1);
    }
}

void TSortedList::Resort(void* item) {
    if (item == nullptr) {
        SetLastFound(nullptr, -1);
        if (m_compare != nullptr && Count() > 1) {
            QuickSort(0, Count() - 1);
        }
        return;
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (Compare(m_list.Get(i), item) == 0) {
            void** entries = m_list.List();
            void* moving = entries[i];
            std::memmove(entries + i, entries + i + 1,
                         static_cast<std::size_t>(Count() - i - 1) * sizeof(void*));
            entries[Count() - 1] = nullptr;
            m_list.SetCount(Count() - 1);  // drops the nil copy, releasing nothing
            std::int32_t index;
            Find(moving, index);
            Insert(index, moving);
            return;
        }
    }
}

void TSortedList::QuickSort(std::int32_t left, std::int32_t right) {
    auto compare = [this](void* entry, void* pivot) { return Compare(entry, pivot); };
    vcl::ValueQuickSort(m_list.List(), left, right, compare);
}

void TOwnedPointerList::ReleaseEntry(void* entry) {
    std::free(entry);
}

void TSortedObjectList::ReleaseEntry(void* entry) {
    if (m_ownsObjects) {
        delete static_cast<vcl::TObject*>(entry);
    }
}

TObjectRecordList::TObjectRecordList(std::int32_t recordSize) : m_recordSize(recordSize) {
    SetIdentityShortcut(false);
    SetCompareMethod(&CompareKeys, this);
}

std::int32_t TObjectRecordList::CompareKeys(void*, void* entry, void* item) {
    std::int32_t key;
    std::memcpy(&key, entry, sizeof key);
    return CompareValues<std::int64_t>(
        key, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item)));
}

void* TObjectRecordList::AddRecord(std::int32_t key) {
    void* record = std::calloc(1, static_cast<std::size_t>(m_recordSize));
    if (record == nullptr) {
        throw vcl::EOutOfMemory();
    }
    std::memcpy(record, &key, sizeof key);
    try {
        std::int32_t index = Count();
        if (index == 0 || Compare(GetItem(index - 1), KeyItem(key)) >= 0) {
            Find(KeyItem(key), index);
        }
        Insert(index, record);
    } catch (...) {
        std::free(record);
        throw;
    }
    return record;
}

}  // namespace Zem
