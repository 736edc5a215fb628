/*
 * Checks that an installed tracker receives the entries and the point unchanged and that its
 * answer is returned.
 */
#include "gui/PopupMenu.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(PopupMenuTest, ATrackerAnswersInPlaceOfTheMenu) {
    std::vector<TPopupEntry> seen;
    SetPopupTrackerForTesting([&](const std::vector<TPopupEntry>& entries, TPoint at) {
        seen = entries;
        EXPECT_EQ(at.x, 10);
        EXPECT_EQ(at.y, 20);
        return 7;
    });
    std::vector<TPopupEntry> entries{{"Open", 7, true, false}, {"", 0, true, true}};
    EXPECT_EQ(TrackPopupMenu(entries, TPoint{10, 20}), 7);
    EXPECT_EQ(seen.size(), 2u);
    // The tracker outlives the test and refers to its locals, so it is removed here.
    SetPopupTrackerForTesting(nullptr);
}

}  // namespace
}  // namespace gui
