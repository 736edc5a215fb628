#include "Zem/ZemRangeList.h"

#include <algorithm>
#include <memory>

#include "Zem/ZemHelpers.h"

namespace Zem {

bool TRangeItem::FindObject(vcl::TObject* object, TRangeObjectCompare compare,
                            std::int32_t& index) {
    std::int32_t lo = 0;
    std::int32_t hi = m_objects.Count() - 1;
    while (lo <= hi) {
        std::int32_t mid = (lo + hi) / 2;
        std::int32_t rc = compare(object, m_objects.GetItem(mid));
        if (rc > 0) {
            lo = mid + 1;
        } else if (rc < 0) {
            hi = mid - 1;
        } else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

void TRangeItem::AddObject(vcl::TObject* object, TRangeObjectCompare compare) {
    std::int32_t index;
    if (!FindObject(object, compare, index)) {
        m_objects.Insert(index, object);
    }
}

TZemRangeList::TZemRangeList(std::int32_t cacheLength, TRangeObjectCompare compare)
    : m_compare(compare != nullptr ? compare : &CompareAddresses),
      m_cache(static_cast<std::size_t>(std::max(cacheLength, 0))) {}

std::int32_t TZemRangeList::CompareAddresses(vcl::TObject* a, vcl::TObject* b) {
    return CompareValues(reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b));
}

bool TZemRangeList::FindRange(std::int32_t value, std::int32_t& index) {
    std::int32_t lo = 0;
    std::int32_t hi = Count() - 1;
    while (lo <= hi) {
        std::int32_t mid = (lo + hi) / 2;
        TRangeItem* item = Item(mid);
        if (value < item->Low()) {
            hi = mid - 1;
        } else if (value > item->High()) {
            lo = mid + 1;
        } else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

TRangeItem* TZemRangeList::Split(std::int32_t index, std::int32_t at) {
    TRangeItem* item = Item(index);
    auto split = std::make_unique<TRangeItem>(at, item->High());
    for (std::int32_t i = 0; i < item->Objects().Count(); ++i) {
        split->Objects().Add(item->Objects().GetItem(i));
    }
    m_items.Insert(index + 1, split.get());
    item->SetHigh(at - 1);
    return split.release();
}

void TZemRangeList::AddObject(std::int32_t low, std::int32_t high, vcl::TObject* object) {
    ClearCache();
    std::int32_t i;
    const bool found = FindRange(low, i);
    const std::int32_t firstIndex = i;
    // Ranges are inclusive: High + 1 is computed in 64 bits so that INT32_MAX ends the walk.
    std::int64_t next = low;
    if (found) {
        TRangeItem* item = Item(i);
        if (item->Low() < low) {
            item = Split(i, low);
            ++i;
        }
        if (item->High() > high) {
            Split(i, high + 1);
        }
        item->AddObject(object, m_compare);
        next = static_cast<std::int64_t>(item->High()) + 1;
        ++i;
    }
    while (next <= high) {
        auto lowPart = static_cast<std::int32_t>(next);
        TRangeItem* item;
        if (i >= Count()) {
            item = new TRangeItem(lowPart, high);
            m_items.Insert(i, item);
        } else if (lowPart < Item(i)->Low()) {
            item = new TRangeItem(lowPart, std::min(Item(i)->Low() - 1, high));
            m_items.Insert(i, item);
        } else {
            item = Item(i);
            if (item->High() > high) {
                Split(i, high + 1);
            }
        }
        item->AddObject(object, m_compare);
        next = static_cast<std::int64_t>(item->High()) + 1;
        ++i;
    }
    Merge(std::max(0, firstIndex - 1), std::min(i, Count() - 1));
}

bool TZemRangeList::SameObjects(TRangeItem* a, TRangeItem* b) {
    vcl::TObjectList& x = a->Objects();
    vcl::TObjectList& y = b->Objects();
    if (x.Count() != y.Count()) {
        return false;
    }
    for (std::int32_t k = 0; k < x.Count(); ++k) {
        if (m_compare(x.GetItem(k), y.GetItem(k)) != 0) {
            return false;
        }
    }
    return true;
}

void TZemRangeList::Merge(std::int32_t from, std::int32_t to) {
    for (std::int32_t k = to; k > from; --k) {
        TRangeItem* item = Item(k);
        TRangeItem* left = Item(k - 1);
        if (static_cast<std::int64_t>(item->Low()) == static_cast<std::int64_t>(left->High()) + 1 &&
            SameObjects(left, item)) {
            left->SetHigh(item->High());
            m_items.Delete(k);
        }
    }
}

void TZemRangeList::RemoveObject(std::int32_t low, std::int32_t high, vcl::TObject* object) {
    ClearCache();
    std::int32_t i;
    if (!FindRange(high, i)) {
        --i;
    }
    if (i < 0) {
        return;
    }
    std::int32_t last = i;
    std::int32_t first = i;
    bool changed = false;
    while (i >= 0 && i < Count() && Item(i)->Overlaps(low, high)) {
        std::int32_t index;
        if (Item(i)->FindObject(object, m_compare, index)) {
            if (Item(i)->High() > high) {
                Split(i, high + 1);
            }
            if (Item(i)->Low() < low) {
                Split(i, low);
                ++i;
            }
            TRangeItem* item = Item(i);
            if (item->Objects().Count() == 1) {
                m_items.Delete(i);
            } else {
                item->FindObject(object, m_compare, index);
                item->Objects().Delete(index);
                changed = true;
            }
        }
        first = i;
        --i;
    }
    if (changed && Count() > 0) {
        Merge(std::max(0, first - 1), std::min(last + 2, Count() - 1));
    }
}

vcl::TObjectList* TZemRangeList::GetObjects(std::int32_t value) {
    const auto length = static_cast<std::int32_t>(m_cache.size());
    for (std::int32_t k = 0, at = m_cacheNewest; k < m_cacheValid; ++k) {
        if (m_cache[static_cast<std::size_t>(at)].value == value) {
            return &m_cache[static_cast<std::size_t>(at)].item->Objects();
        }
        at = (at - 1 + length) % length;
    }
    std::int32_t index;
    if (!FindRange(value, index)) {
        return nullptr;
    }
    TRangeItem* item = Item(index);
    if (length > 0) {
        m_cacheNewest = (m_cacheNewest + 1) % length;
        m_cache[static_cast<std::size_t>(m_cacheNewest)] = {value, item};
        m_cacheValid = std::min(m_cacheValid + 1, length);
    }
    return &item->Objects();
}

}  // namespace Zem
