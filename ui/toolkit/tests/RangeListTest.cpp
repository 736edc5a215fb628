/*
 * Checks that a list of start+length ranges stays gapless while ranges are found, split, inserted
 * and extended, and that the canvas state list, which can be read as such a range list, splits and
 * merges in the same way. Fill builds a list and Describe turns the whole of it into text, so one
 * string comparison covers every range after a step. Within a test each step works on the ranges
 * the step before left, so the order of calls is part of the expected values.
 */
#include "toolkit/viewbase/RangeList.h"

#include <gtest/gtest.h>

#include "toolkit/viewbase/CanvasState.h"

namespace toolkit {
namespace {

// Lists ranges as "start+length" for compact comparison.
std::string Describe(const TRangeList& list) {
    std::string out;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(list.GetItem(i)->Start()) + "+" +
               std::to_string(list.GetItem(i)->Length());
    }
    return out;
}

// Ownership of each range passes to the list, in the order of the braces. The callers write them
// ascending and touching, as the list is expected to hold them.
TRangeList& Fill(TRangeList& list, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [s, l] : ranges) {
        list.Add(std::make_unique<TRangeObject>(s, l));
    }
    return list;
}

TEST(RangeListTest, FindCoversRangesAndEmptyRangesAtTheirStart) {
    TRangeList list;
    Fill(list, {{1, 3}, {4, 0}, {4, 2}, {6, 1}});
    struct Case {
        int position;
        bool found;
        int index;
    };
    // Position 4 is covered by 4+2 but also the start of the empty 4+0, and the earlier, empty
    // range wins. On a miss the index tells where a range would go: 0 in front of the first, 4
    // (the count) behind the last.
    for (Case c : std::initializer_list<Case>{{0, false, 0},
                                              {1, true, 0},
                                              {3, true, 0},
                                              {4, true, 1},
                                              {5, true, 2},
                                              {6, true, 3},
                                              {7, false, 4}}) {
        // Starts at -1, which no case expects, so a Find that leaves the index unset on a miss
        // fails too.
        std::int32_t index = -1;
        EXPECT_EQ(list.Find(c.position, index), c.found) << c.position;
        EXPECT_EQ(index, c.index) << c.position;
    }
}

TEST(RangeListTest, SplitInsertAndExtendKeepRangesAdjacent) {
    TRangeList list;
    Fill(list, {{1, 6}, {7, 2}});
    // The second argument is the length kept by the first part: 1+6 becomes 1+2 and 3+4, and the
    // new second part is returned.
    TRangeObject* tail = list.Split(0, 2);
    EXPECT_EQ(tail, list.GetItem(1));
    EXPECT_EQ(Describe(list), "1+2 3+4 7+2");

    std::int32_t index = -1;
    EXPECT_TRUE(list.SplitAt(5, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Describe(list), "1+2 3+2 5+2 7+2");
    EXPECT_FALSE(list.SplitAt(5, index));  // already starts there
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.SplitAt(20, index));  // nothing holds it
    EXPECT_EQ(Describe(list), "1+2 3+2 5+2 7+2");

    bool split = true;
    // Position 8 lies inside 7+2, so that range is cut into 7+1 and a rest of one, the new range
    // takes index 4, and the rest moves on to 9.
    EXPECT_EQ(list.Insert(std::make_unique<TRangeObject>(8, 1), split), 4);
    EXPECT_TRUE(split);
    EXPECT_EQ(Describe(list), "1+2 3+2 5+2 7+1 8+1 9+1");
    // A range already starts at 1, so nothing is cut; all later starts just grow by the inserted
    // length of 1.
    EXPECT_EQ(list.Insert(std::make_unique<TRangeObject>(1, 1), split), 0);
    EXPECT_FALSE(split);
    EXPECT_EQ(Describe(list), "1+1 2+2 4+2 6+2 8+1 9+1 10+1");

    // Only the range at index 1 grows, from 2+2 to 2+5; each one behind it starts 3 later.
    list.ExtendAt(1, 3);
    EXPECT_EQ(Describe(list), "1+1 2+5 7+2 9+2 11+1 12+1 13+1");
}

TEST(CanvasStatesTest, ApplySplitsAppliesAndMergesEqualNeighbours) {
    TCanvasState base;
    base.font.color = gui::clBlack;
    // The list gets the address of base, which is declared first and so outlives it. Positions
    // count from 1: ten of them give 1+10.
    TCanvasStates states(10, &base);
    TCanvasState red;
    red.font.color = gui::clRed;
    red.font.style = gui::fsBold;
    states.Apply(3, 4, csfFontColor, red);
    EXPECT_EQ(Describe(states), "1+2 3+4 7+4");
    EXPECT_EQ(states.GetState(1)->font.color, gui::clRed);
    EXPECT_EQ(states.GetState(1)->font.style, 0u);  // only the colour was asked for
    // Style added, not replaced.
    TCanvasState italic;
    italic.font.style = gui::fsItalic;
    states.Apply(5, 2, csfFontStyleAdd, italic);
    EXPECT_EQ(Describe(states), "1+2 3+2 5+2 7+4");
    EXPECT_EQ(states.GetState(2)->font.style, static_cast<gui::TFontStyles>(gui::fsItalic));
    // Back to the base look: the three states merge again.
    TCanvasState black;
    black.font.color = gui::clBlack;
    // csfFontStyle is needed beside the colour: the italic on 5+2 has to go as well before that
    // range equals its neighbours and can merge.
    states.Apply(3, 4, csfFontColor | csfFontStyle, black);
    EXPECT_EQ(Describe(states), "1+10");
}

TEST(CanvasStatesTest, BrushColourMakesAClearBrushSolid) {
    TCanvasState target;
    EXPECT_EQ(target.brush.style, gui::TBrushStyle::bsClear);
    TCanvasState source;
    source.brush.color = gui::clYellow;
    // Only the colour is asked for, yet the style must change with it, since a clear brush would
    // not show the colour.
    source.ApplyTo(target, csfBrushColor);
    EXPECT_EQ(target.brush.color, gui::clYellow);
    EXPECT_EQ(target.brush.style, gui::TBrushStyle::bsSolid);
}

}  // namespace
}  // namespace toolkit
