#include "gui/PopupMenu.h"

#include <gtest/gtest.h>

#include "gui/Screen.h"

namespace gui {
namespace {

TEST(PopupMenuTest, FilesGoOnTheClipboardAsUriListAndPlainText) {
    ASSERT_TRUE(EnsureHeadlessApplication());
    ASSERT_TRUE(SetClipboardFiles({"/home/u/My docs/a b.txt", "/home/u/caf\xC3\xA9#1.odt"}));
    EXPECT_EQ(GetClipboardData("text/uri-list"),
              "file:///home/u/My%20docs/a%20b.txt\r\nfile:///home/u/caf%C3%A9%231.odt\r\n");
    EXPECT_EQ(GetClipboardData("text/plain"), "/home/u/My docs/a b.txt\n/home/u/caf\xC3\xA9#1.odt");
    ASSERT_TRUE(SetClipboardText("/tmp/x \"y\""));
    EXPECT_EQ(GetClipboardData("text/plain"), "/tmp/x \"y\"");
    EXPECT_EQ(GetClipboardData("text/uri-list"), "");
}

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
    SetPopupTrackerForTesting(nullptr);
}

}  // namespace
}  // namespace gui
