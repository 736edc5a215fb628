#include "search/ResultIdsDiff.h"

#include <algorithm>

namespace search {

TResultIdsDiff::TResultIdsDiff(const std::vector<std::int32_t>& ids,
                               std::vector<std::int32_t> shown,
                               const std::function<bool(std::int32_t)>& cached)
    : m_shownCount(shown.size()) {
    std::sort(shown.begin(), shown.end());
    m_added.reserve(ids.size());
    m_cached.reserve(ids.size());
    for (std::int32_t id : ids) {
        if (std::binary_search(shown.begin(), shown.end(), id)) {
            m_kept.push_back(id);
            continue;
        }
        const bool inCache = cached && cached(id);
        if (!inCache) {
            m_fresh.push_back(id);
            m_freshAt.push_back(m_added.size());
        }
        m_added.push_back(id);
        m_cached.push_back(inCache);
    }
    std::sort(m_kept.begin(), m_kept.end());
}

bool TResultIdsDiff::IsGone(std::int32_t shownId) const {
    return !std::binary_search(m_kept.begin(), m_kept.end(), shownId);
}

}  // namespace search
