/*
 * Keeps ranges in a vector ordered by start position and searches them by halving. Inserting or
 * extending a range shifts the later ones, while splitting and merging leave them in place. Find
 * underlies the lookups and relies on the order being kept.
 */
#include "toolkit/viewbase/RangeList.h"

namespace toolkit {

// Appends without checking, so callers must add ranges in ascending order.
std::int32_t TRangeList::Add(std::unique_ptr<TRangeObject> object) {
    m_items.push_back(std::move(object));
    return GetCount() - 1;
}

// Later ranges are not shifted, which MergeWithNext relies on.
void TRangeList::Delete(std::int32_t index) {
    m_items.erase(m_items.begin() + index);
}

bool TRangeList::Find(std::int32_t position, std::int32_t& index) const {
    std::int32_t lo = 0;
    std::int32_t hi = GetCount() - 1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const TRangeObject* item = GetItem(mid);
        // An empty range matches at its own start and nowhere else.
        if (position < item->Start()) {
            hi = mid - 1;
        } else if (position > item->GetLast() &&
                   !(item->Length() == 0 && position == item->Start())) {
            lo = mid + 1;
        } else {
            // An empty range before a non-empty one at the same start: take the first of them.
            std::int32_t first = mid;
            while (first > 0 && GetItem(first - 1)->Start() == position &&
                   GetItem(first - 1)->Length() == 0) {
                --first;
            }
            index = first;
            return true;
        }
    }
    // On a miss this is where a range at that position belongs: with ranges 0 to 4 and 10 to 14,
    // position 7 gives index 1.
    index = lo;
    return false;
}

TRangeObject* TRangeList::FindObject(std::int32_t position) const {
    std::int32_t index = 0;
    return Find(position, index) ? GetItem(index) : nullptr;
}

// A negative delta shrinks the range and pulls the later ones back.
void TRangeList::ExtendAt(std::int32_t index, std::int32_t delta) {
    GetItem(index)->SetLength(GetItem(index)->Length() + delta);
    for (std::int32_t i = index + 1; i < GetCount(); ++i) {
        GetItem(i)->Offset(delta);
    }
}

TRangeObject* TRangeList::Split(std::int32_t index, std::int32_t count) {
    TRangeObject* item = GetItem(index);
    // Cloned before the original is shortened, so the copy still has the full length to cut from.
    std::unique_ptr<TRangeObject> rest = item->Clone();
    rest->Extend(-count, 0);
    item->SetLength(count);
    TRangeObject* raw = rest.get();
    m_items.insert(m_items.begin() + index + 1, std::move(rest));
    return raw;
}

// Returns true only if a range was cut. In each case index is where a new range at this position
// can go.
bool TRangeList::SplitAt(std::int32_t position, std::int32_t& index) {
    std::int32_t found = 0;
    if (!Find(position, found)) {
        index = found;
        return false;
    }
    TRangeObject* item = GetItem(found);
    if (position > item->Start()) {
        Split(found, position - item->Start());
        index = found + 1;
        return true;
    }
    index = found;
    return false;
}

// Inserting length 4 at 3 into a range 0 to 9 leaves 0 to 2, 3 to 6 and 7 to 13.
std::int32_t TRangeList::Insert(std::unique_ptr<TRangeObject> object, bool& split) {
    split = false;
    std::int32_t index = 0;
    const std::int32_t position = object->Start();
    if (Find(position, index)) {
        split = SplitAt(position, index);
    }
    // Read before the move leaves object null.
    const std::int32_t length = object->Length();
    m_items.insert(m_items.begin() + index, std::move(object));
    for (std::int32_t i = index + 1; i < GetCount(); ++i) {
        GetItem(i)->Offset(length);
    }
    return index;
}

void TRangeList::MergeWithNext(std::int32_t index) {
    TRangeObject* item = GetItem(index);
    const TRangeObject* next = GetItem(index + 1);
    // Measured up to the end of the next range, so a gap between them is absorbed: start 0 length
    // 5 and start 8 length 2 become length 10. A next range must exist.
    item->SetLength(next->Start() + next->Length() - item->Start());
    Delete(index + 1);
}

}  // namespace toolkit
