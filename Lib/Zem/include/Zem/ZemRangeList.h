// Maps integer ranges to sets of objects: objects are added to or removed from a range
// [Low, High]; the list keeps non-overlapping ranges sorted by Low, each with one sorted set
// of objects, splitting where a change begins or ends and merging equal neighbours; lookups
// are helped by a small ring of recent answers.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/List.h"

namespace Zem {

// Compares two objects: negative, 0 or positive.
using TRangeObjectCompare = std::int32_t (*)(vcl::TObject* a, vcl::TObject* b);

class TRangeItem : public vcl::TObject {
public:
    TRangeItem(std::int32_t low, std::int32_t high) : m_low(low), m_high(high) {}

    std::int32_t Low() const { return m_low; }
    std::int32_t High() const { return m_high; }
    void SetHigh(std::int32_t high) { m_high = high; }
    vcl::TObjectList& Objects() { return m_objects; }

    bool Contains(std::int32_t value) const { return m_low <= value && value <= m_high; }
    bool Within(std::int32_t a, std::int32_t b) const { return a <= m_low && m_high <= b; }
    bool Overlaps(std::int32_t a, std::int32_t b) const {
        return Within(a, b) || Contains(a) || Contains(b);
    }
    bool FindObject(vcl::TObject* object, TRangeObjectCompare compare, std::int32_t& index);
    void AddObject(vcl::TObject* object, TRangeObjectCompare compare);

private:
    std::int32_t m_low;
    std::int32_t m_high;
    vcl::TObjectList m_objects{false};
};

class TZemRangeList : public vcl::TObject {
public:
    // compare null: by the objects' addresses (three-way).
    TZemRangeList(std::int32_t cacheLength, TRangeObjectCompare compare);

    void AddObject(std::int32_t low, std::int32_t high, vcl::TObject* object);
    void RemoveObject(std::int32_t low, std::int32_t high, vcl::TObject* object);
    // The objects of the range that holds value, or null.
    vcl::TObjectList* GetObjects(std::int32_t value);
    bool FindRange(std::int32_t value, std::int32_t& index);

    std::int32_t Count() const { return m_items.Count(); }
    TRangeItem* Item(std::int32_t index) const {
        return static_cast<TRangeItem*>(m_items.Get(index));
    }
    // Valid entries of the lookup ring.
    std::int32_t CachedCount() const { return m_cacheValid; }

private:
    static std::int32_t CompareAddresses(vcl::TObject* a, vcl::TObject* b);
    TRangeItem* Split(std::int32_t index, std::int32_t at);
    void Merge(std::int32_t from, std::int32_t to);
    bool SameObjects(TRangeItem* a, TRangeItem* b);
    void ClearCache() { m_cacheValid = 0; }

    vcl::TObjectList m_items{true};
    TRangeObjectCompare m_compare;
    struct CachePair {
        std::int32_t value;
        TRangeItem* item;
    };
    std::vector<CachePair> m_cache;
    std::int32_t m_cacheNewest = -1;
    std::int32_t m_cacheValid = 0;
};

}  // namespace Zem
