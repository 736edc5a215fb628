/*
 * Puts the text runs of one page into reading order and joins them into lines. Groups of runs are
 * gathered into columns by font size and position, columns that lie within or just under one
 * another are merged, and the rest are ordered by which must be read before which. Placements tie
 * each group to its column by the column's index, not by its place in the vector, so they hold
 * while columns are erased. The runs stay the caller's, but line building appends spaces and
 * newlines to their texts.
 */
#include "StringSorter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace DudovOduvuzaruvNS {

namespace {

// Serves for font sizes and also for the top edges of columns in OrderColumns.
constexpr float kSameSize = 0.0001f;

bool SameSize(float a, float b) {
    return std::fabs(a - b) <= kSameSize;
}

// The first run decides for its whole group; an empty group is never left out.
bool LeftOut(const StringSorter::Group& group) {
    return !group.empty() && (group.front()->StringAttributes() &
                              (ConverterString::kHeaderFooter | ConverterString::kNote)) != 0;
}

// Only the box grows: the index and font size of `into` stay, so placements that name it remain
// valid.
void Widen(StringSorter::Column& into, const StringSorter::Column& from) {
    into.left = std::min(into.left, from.left);
    into.right = std::max(into.right, from.right);
    into.high = std::max(into.high, from.high);
    into.low = std::min(into.low, from.low);
}

// Test 1 of the merge with the roles given: `inner` fits inside `outer` widened by tol.
bool FitsInside(const StringSorter::Column& inner, const StringSorter::Column& outer, float tol,
                const StringSorter::Column& a, const StringSorter::Column& b, float halfMin) {
    if (!(inner.left >= outer.left - tol && inner.right <= outer.right + tol)) {
        return false;
    }
    // The gap test below keeps the caller's a and b whichever is inner, so it accepts only a lying
    // just above b. The reverse is tried when the caller's loop reaches the other column as a.
    const bool overlap = inner.low <= outer.high + 0.1f && inner.high >= outer.low - 0.1f;
    return overlap || std::fabs(a.low - b.high) <= halfMin;
}

}  // namespace

// The overlap must reach the smallest of the two widths and `factor` times the joint span, so a
// narrow range inside a wide one passes. With factor 0.5, 0..100 and 40..120 share 60 of a span of
// 120 and pass (limit 60); 0..100 and 50..120 share 50 and fail.
bool StringSorter::RangesOverlap(float aLeft, float aRight, float bLeft, float bRight,
                                 float factor) {
    if (aLeft > bRight || aRight < bLeft) {
        return false;
    }
    const float overlap = std::min(aRight, bRight) - std::max(aLeft, bLeft);
    const float limit = std::min({aRight - aLeft, bRight - bLeft,
                                  factor * (std::max(aRight, bRight) - std::min(aLeft, bLeft))});
    return overlap >= limit;
}

void StringSorter::SortPage(const std::vector<Group>& groups, unsigned outputFlags,
                            std::vector<Line>& lines) {
    std::vector<Column*> columns;
    std::vector<Placement> placements;
    placements.reserve(groups.size());
    // Each line takes at least one group, so the number of groups bounds the lines added. Lines
    // already in the vector are kept.
    lines.reserve(lines.size() + groups.size());
    // The columns are owned through raw pointers, so both ways out delete them. After an
    // exception, lines already added and changes to the runs' texts remain.
    try {
        BuildColumns(groups, columns, placements);
        BuildLines(columns, placements, (outputFlags & 1) != 0, lines);
    } catch (...) {
        for (Column* column : columns) {
            delete column;
        }
        throw;
    }
    for (Column* column : columns) {
        delete column;
    }
}

void StringSorter::BuildColumns(const std::vector<Group>& groups, std::vector<Column*>& columns,
                                std::vector<Placement>& placements) {
    int nextIndex = 0;
    for (const Group& group : groups) {
        // BuildLines calls front and back on every placed group without a check and relies on
        // empty ones being dropped here.
        if (group.empty()) {
            continue;
        }
        const ConverterString& first = *group.front();
        const ConverterString& last = *group.back();
        // Made on the stack: most runs join a column already made.
        Column made{};
        Column* candidate = &made;
        // The number is used up even when the group joins an existing column, so indexes are
        // unique but may have gaps.
        candidate->index = nextIndex++;
        candidate->fontSize = first.FontSize();
        candidate->left = first.X();
        // Taken from the last run alone, so the runs are expected from left to right. A negative
        // length counts as zero.
        candidate->right = last.X() + std::max(last.Length(), 0.0f);
        candidate->low = first.Y();
        candidate->high = candidate->low + candidate->fontSize;
        const float half = 0.5f * candidate->fontSize;
        Column* match = nullptr;
        for (Column* c : columns) {
            if (!SameSize(c->fontSize, candidate->fontSize)) {
                continue;
            }
            // Y grows upwards, so this finds a group just under the column. At size 10 with the
            // column's low at 700, a group at Y 686 has its top at 696 and joins (gap 4, at most
            // 5); one at Y 684 does not (gap 6).
            const bool below = std::fabs(c->low - candidate->high) <= half;
            const bool overlap = c->low <= candidate->high && c->high >= candidate->low;
            if ((below || overlap) &&
                RangesOverlap(candidate->left, candidate->right, c->left, c->right, 0.5f)) {
                match = c;
                break;
            }
        }
        if (match != nullptr) {
            Widen(*match, *candidate);
            placements.push_back({&group, match->index});
        } else {
            placements.push_back({&group, candidate->index});
            auto column = std::make_unique<Column>(std::move(made));
            columns.push_back(column.release());
        }
    }
    MergeColumns(columns, placements);
    // A lone column needs no ordering. Its placements all carry the same index by now, so
    // BuildLines can still join their runs while keeping the page's order.
    if (columns.size() < 2) {
        for (Column* column : columns) {
            delete column;
        }
        columns.clear();
    }
}

void StringSorter::MergeColumns(std::vector<Column*>& columns, std::vector<Placement>& placements) {
    std::size_t ai = 0;
    while (ai < columns.size()) {
        Column& a = *columns[ai];
        // The tolerance comes from a's size in both directions of the test, so a pair can give
        // different answers when the roles are swapped.
        const float tol = 0.7f * a.fontSize;
        std::size_t found = columns.size();
        for (std::size_t bi = 0; bi < columns.size(); ++bi) {
            if (bi == ai) {
                continue;
            }
            const Column& b = *columns[bi];
            const float halfMin = 0.5f * std::min(a.fontSize, b.fontSize);
            if (FitsInside(a, b, tol, a, b, halfMin) || FitsInside(b, a, tol, a, b, halfMin)) {
                found = bi;
                break;
            }
        }
        if (found == columns.size()) {
            ++ai;
            continue;
        }
        Column* b = columns[found];
        Widen(a, *b);
        // Must come before the delete, while b's index can still be read; otherwise b's groups
        // would belong to no column.
        for (Placement& placement : placements) {
            if (placement.column == b->index) {
                placement.column = a.index;
            }
        }
        delete b;
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(found));
        // The widened column may now take in one that was passed over, and the erase may have
        // shifted positions, so the search starts again. It ends because every merge removes a
        // column.
        ai = 0;
    }
}

// Adds to the columns' `before` lists without clearing them, so it is meant to run once on a set
// of columns.
std::vector<StringSorter::Column*> StringSorter::OrderColumns(std::vector<Column*>& columns) {
    const std::size_t n = columns.size();
    for (std::size_t p = 0; p < n; ++p) {
        for (std::size_t q = p + 1; q < n; ++q) {
            Column& P = *columns[p];
            Column& Q = *columns[q];
            // Only columns that share some horizontal span constrain each other. A heading over
            // 50..550 precedes columns at 50..280 and 300..550 below it, but those two get no
            // edge, and the left one is read first because it starts further left.
            if (!(P.left <= Q.right && P.right >= Q.left)) {
                continue;
            }
            bool pFirst;
            if (std::fabs(P.high - Q.high) > kSameSize) {
                pFirst = P.high > Q.high;
            } else {
                pFirst = P.left < Q.left;
            }
            if (pFirst) {
                Q.before.push_back(&P);
            } else {
                P.before.push_back(&Q);
            }
        }
    }
    // Kahn's algorithm over the edges "X before Y" (X in Y.before).
    std::vector<std::size_t> waiting(n, 0);
    std::vector<std::vector<std::size_t>> after(n);
    auto position = [&](const Column* column) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), column) -
                                        columns.begin());
    };
    for (std::size_t y = 0; y < n; ++y) {
        for (const Column* x : columns[y]->before) {
            after[position(x)].push_back(y);
            ++waiting[y];
        }
    }
    std::vector<bool> placed(n, false);
    std::vector<Column*> order;
    order.reserve(n);
    auto better = [&](std::size_t i, std::size_t j) {
        if (columns[i]->left != columns[j]->left) {
            return columns[i]->left < columns[j]->left;
        }
        return i < j;
    };
    while (order.size() < n) {
        std::size_t pick = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!placed[i] && waiting[i] == 0 && (pick == n || better(i, pick))) {
                pick = i;
            }
        }
        if (pick == n) {
            // A cycle: every column left waits for another; take the leftmost.
            for (std::size_t i = 0; i < n; ++i) {
                if (!placed[i] && (pick == n || better(i, pick))) {
                    pick = i;
                }
            }
        }
        placed[pick] = true;
        order.push_back(columns[pick]);
        for (std::size_t y : after[pick]) {
            if (waiting[y] > 0) {
                --waiting[y];
            }
        }
    }
    return order;
}

void StringSorter::BuildLines(std::vector<Column*>& columns,
                              const std::vector<Placement>& placements, bool keepAll,
                              std::vector<Line>& lines) {
    // The groups in reading order with their columns, then joined into lines.
    std::vector<Placement> ordered;
    ordered.reserve(placements.size());
    // Here each left-out group is dropped by itself; with several columns the choice is made for a
    // whole column.
    if (columns.size() < 2) {
        for (const Placement& placement : placements) {
            if (keepAll || !LeftOut(*placement.group)) {
                ordered.push_back(placement);
            }
        }
    } else {
        float previousSize = 0.0f;
        for (Column* column : OrderColumns(columns)) {
            if (!keepAll) {
                bool used = false;
                std::size_t units = 0;
                for (const Placement& placement : placements) {
                    if (placement.column != column->index) {
                        continue;
                    }
                    if (!LeftOut(*placement.group)) {
                        used = true;
                    }
                    for (const ConverterString* run : *placement.group) {
                        units += run->String().size();
                    }
                }
                // A column goes only if all its groups are left out and its texts total under 100
                // units. One ordinary group keeps the headers and notes beside it.
                if (!used && units < 100) {
                    continue;
                }
            }
            for (const Placement& placement : placements) {
                if (placement.column != column->index) {
                    continue;
                }
                const float size = placement.group->front()->FontSize();
                // The previous size carries over from column to column. The newline goes to the
                // end of the last group kept, so the first group of the page adds none.
                if (std::fabs(size - previousSize) > kSameSize) {
                    previousSize = size;
                    if (!ordered.empty()) {
                        ordered.back().group->back()->String() += u'\n';
                    }
                }
                ordered.push_back(placement);
            }
        }
    }
    // Join the runs that lie on one line of one column.
    std::size_t i = 0;
    while (i < ordered.size()) {
        const Group& first = *ordered[i].group;
        Line line(first.begin(), first.end());
        const int column = ordered[i].column;
        std::size_t j = i + 1;
        // Each group is compared with the line's first run, not its neighbour, so small steps
        // cannot add up: at Y 700, 700.06 and 700.12 the third starts a new line.
        while (j < ordered.size() && ordered[j].column == column &&
               SameSize(line.front()->FontSize(), ordered[j].group->front()->FontSize()) &&
               std::fabs(line.front()->Y() - ordered[j].group->front()->Y()) < 0.1f) {
            const Group& group = *ordered[j].group;
            ConverterString* tail = nullptr;
            // Empty runs are passed over because back() may not be called on an empty string.
            for (auto it = line.rbegin(); it != line.rend(); ++it) {
                if (!(*it)->String().empty()) {
                    tail = *it;
                    break;
                }
            }
            const Vrel::WString& next = group.back()->String();
            if (tail != nullptr && tail->String().back() != u' ' &&
                (next.empty() || next.front() != u' ')) {
                tail->String() += u' ';
            }
            line.insert(line.end(), group.begin(), group.end());
            ++j;
        }
        lines.push_back(std::move(line));
        i = j;
    }
}

}  // namespace DudovOduvuzaruvNS
