// What a new list of result ids means for the items a result frame shows and keeps: which shown
// items stay, which go, and which ids are added, from the item cache or made fresh.
// Threading: none of its own (plain values); the frame calls it on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace search {

class TResultIdsDiff {
public:
    // ids: the search's answer, in its order. shown: the ids of the items the list shows (any
    // order; empty for a new search). cached: whether the item cache holds an item of an id.
    TResultIdsDiff(const std::vector<std::int32_t>& ids, std::vector<std::int32_t> shown,
                   const std::function<bool(std::int32_t)>& cached);

    // The ids to add to the list, in the search's order: every id that is not shown.
    const std::vector<std::int32_t>& Added() const { return m_added; }
    // The added ids without a cached item, in order, and their places in Added().
    const std::vector<std::int32_t>& Fresh() const { return m_fresh; }
    const std::vector<std::size_t>& FreshAt() const { return m_freshAt; }
    // Whether the added id at this place of Added() has a cached item.
    bool IsCached(std::size_t at) const { return m_cached[at]; }
    // The shown ids that the search found again, sorted.
    const std::vector<std::int32_t>& Kept() const { return m_kept; }
    // Whether any shown item goes, and whether the item of a shown id goes.
    bool AnyGone() const { return m_shownCount > m_kept.size(); }
    bool IsGone(std::int32_t shownId) const;

private:
    std::vector<std::int32_t> m_added;
    std::vector<bool> m_cached;
    std::vector<std::int32_t> m_fresh;
    std::vector<std::size_t> m_freshAt;
    std::vector<std::int32_t> m_kept;
    std::size_t m_shownCount = 0;
};

}  // namespace search
