#include "index/GatheredWrites.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace IndexEngine {

void TGatheredWrites::Add(const std::uint8_t* bytes, std::int64_t position, std::size_t count) {
    if (count == 0) {
        return;
    }
    m_pieces.push_back(Piece{position, m_bytes.size(), count});
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void TGatheredWrites::Clear() {
    m_pieces.clear();
    m_bytes.clear();
    if (m_bytes.capacity() > (1u << 20)) {
        m_bytes.shrink_to_fit();
        m_pieces.shrink_to_fit();
    }
}

void TGatheredWrites::WriteTo(IFile& file) {
    if (m_pieces.empty()) {
        return;
    }
    // In order of position; pieces at one position keep the order they came in, and within a
    // span they are laid over each other in that order, so that the later write wins.
    std::vector<std::size_t> order(m_pieces.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_pieces[a].position < m_pieces[b].position;
    });
    std::vector<std::uint8_t> span;
    std::vector<std::size_t> members;
    try {
        std::size_t first = 0;
        while (first < order.size()) {
            const Piece& head = m_pieces[order[first]];
            const std::int64_t start = head.position;
            std::int64_t end = start + static_cast<std::int64_t>(head.count);
            std::size_t last = first + 1;
            while (last < order.size()) {
                const Piece& next = m_pieces[order[last]];
                const std::int64_t nextEnd =
                    std::max(end, next.position + static_cast<std::int64_t>(next.count));
                if (next.position - end > m_maxGap || nextEnd - start > m_maxSpan) {
                    break;
                }
                end = nextEnd;
                ++last;
            }
            if (last == first + 1) {
                file.WriteAt(m_bytes.data() + head.at, start,
                             static_cast<std::int32_t>(head.count));
            } else {
                // The bytes between the pieces are read and written back as they are.
                span.resize(static_cast<std::size_t>(end - start));
                file.ReadAt(span.data(), start, static_cast<std::int32_t>(span.size()));
                members.assign(order.begin() + static_cast<std::ptrdiff_t>(first),
                               order.begin() + static_cast<std::ptrdiff_t>(last));
                std::sort(members.begin(), members.end());
                for (std::size_t number : members) {
                    const Piece& piece = m_pieces[number];
                    std::memcpy(span.data() + (piece.position - start), m_bytes.data() + piece.at,
                                piece.count);
                }
                file.WriteAt(span.data(), start, static_cast<std::int32_t>(span.size()));
            }
            first = last;
        }
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
}

}  // namespace IndexEngine
