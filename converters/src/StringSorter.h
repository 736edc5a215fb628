// Reading order of the placed runs of one page: runs are grouped into columns, columns that
// belong together are merged, the columns are put in reading order, and runs on one line are
// joined. Keeps nothing between pages; any thread, one page per call.
#pragma once

#include <vector>

#include "ConverterString.h"

namespace DudovOduvuzaruvNS {

class StringSorter {
public:
    using Group = std::vector<ConverterString*>;
    using Line = std::vector<ConverterString*>;

    struct Column {
        int index;
        float fontSize;
        float left;
        float high;
        float right;
        float low;
        std::vector<Column*> before;  // the columns read before this one
    };

    // Fills `lines` from the page's groups (one group per run, in the order written). Bit 0 of
    // `outputFlags` keeps header, footer and note runs that the layout otherwise leaves out.
    // The lines point into the groups' runs; a font-size change may append "\n" to a run.
    static void SortPage(const std::vector<Group>& groups, unsigned outputFlags,
                         std::vector<Line>& lines);

    static bool RangesOverlap(float aLeft, float aRight, float bLeft, float bRight, float factor);
    // The columns in reading order: a topological order of the before-relation in which, among
    // the columns free to come next, the smallest left edge (then the earliest made) goes first;
    // a cycle is broken at its column with the smallest left edge.
    static std::vector<Column*> OrderColumns(std::vector<Column*>& columns);

private:
    struct Placement {
        const Group* group;
        int column;
    };

    static void BuildColumns(const std::vector<Group>& groups, std::vector<Column*>& columns,
                             std::vector<Placement>& placements);
    static void MergeColumns(std::vector<Column*>& columns, std::vector<Placement>& placements);
    static void BuildLines(std::vector<Column*>& columns, const std::vector<Placement>& placements,
                           bool keepAll, std::vector<Line>& lines);
};

}  // namespace DudovOduvuzaruvNS
