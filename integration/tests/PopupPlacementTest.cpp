#include "integration/PopupPlacement.h"

#include <gtest/gtest.h>

#include "BandFakes.h"

namespace Integration {
namespace {

using platform::band::TRect;

// The popup is 258 by 248 on a 1280 by 1024 screen with a 30-pixel taskbar on one edge.
TEST(PopupPlacementTest, ThePopupStandsNextToTheTaskbarOnEveryEdge) {
    struct Row {
        const char* edge;
        TRect toolbar, tray, workArea;
        std::int32_t x, y;
    };
    const Row rows[] = {
        // Bottom, band near the right edge: 20 pixels left of the work area's right edge, its
        // bottom on the taskbar's top.
        {"bottom right",
         {1100, 996, 1271, 1019},
         {0, 994, 1280, 1024},
         {0, 0, 1280, 994},
         1280 - 258 - 20,
         994 - 248},
        {"bottom left",
         {100, 996, 271, 1019},
         {0, 994, 1280, 1024},
         {0, 0, 1280, 994},
         100,
         994 - 248},
        // Top: the popup's top is the taskbar's bottom.
        {"top", {100, 2, 271, 25}, {0, 0, 1280, 30}, {0, 30, 1280, 1024}, 100, 30},
        // Left: from the taskbar's right edge, level with the toolbar's top.
        {"left", {2, 400, 58, 423}, {0, 0, 60, 1024}, {60, 0, 1280, 1024}, 60, 400},
        // Right, wider than the room: ends at the taskbar's left edge.
        {"right",
         {1222, 400, 1278, 423},
         {1220, 0, 1280, 1024},
         {0, 0, 1220, 1024},
         1220 - 258,
         400},
    };
    for (const Row& row : rows) {
        const TPopupPosition at =
            PopupPositionNearBand(row.toolbar, row.tray, row.tray, row.workArea, 258, 248);
        EXPECT_EQ(at.x, row.x) << row.edge;
        EXPECT_EQ(at.y, row.y) << row.edge;
    }
}

TEST(PopupPlacementTest, HidingParksThePopupLeftOfTheLeftmostMonitor) {
    const TPopupPosition at = ParkedPopupPosition(TRect{-1920, 0, 1280, 1080}, 258, 248);
    EXPECT_EQ(at.x, -1920 - 516);
    EXPECT_EQ(at.y, -496);
    testing::FakePopup popup;
    testing::FakeSearchBand bandView;
    bandView.screen.virtualDesktop = {-1920, 0, 1280, 1080};
    HidePopup(&popup, bandView);
    EXPECT_EQ(popup.x, -1920 - 516);
    HidePopup(nullptr, bandView);  // a missing popup is ignored
}

TEST(PopupPlacementTest, OnShownIsRaisedOnlyOnTheFirstShowing) {
    testing::FakePopup popup;
    testing::FakeSearchBand bandView;  // a strip at the bottom of an 800-pixel screen
    int shown = 0;
    ShowPopupNearBand(popup, bandView, [&] { ++shown; });
    EXPECT_TRUE(popup.visible);
    EXPECT_EQ(popup.x, 700);
    EXPECT_EQ(popup.y, 740 - 248);
    HidePopup(&popup, bandView);
    ShowPopupNearBand(popup, bandView, [&] { ++shown; });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(popup.shows, 1);
    EXPECT_EQ(popup.raises, 1);  // brought up from its parking place
    bandView.screen.hasMonitor = false;
    popup.x = 5;
    ShowPopupNearBand(popup, bandView, [&] { ++shown; });
    EXPECT_EQ(popup.x, 5);
}

TEST(PopupPlacementTest, HotKeysAreReplacedOrCleared) {
    testing::FakeHotKeys engine;
    int pressed = 0;
    RegisterBandHotKeys(engine, true, 83, [&] { ++pressed; });
    ASSERT_EQ(engine.keys.size(), 1u);
    EXPECT_EQ(engine.keys[0].modifiers, platform::kModWin);
    EXPECT_EQ(engine.keys[0].virtualKey, 83u);
    engine.keys[0].pressed();
    EXPECT_EQ(pressed, 1);
    RegisterBandHotKeys(engine, false, 83, [&] { ++pressed; });
    EXPECT_TRUE(engine.keys.empty());
    engine.taken = 83;  // held by another program: the band goes on without it
    RegisterBandHotKeys(engine, true, 83, [&] { ++pressed; });
    EXPECT_TRUE(engine.keys.empty());
}

}  // namespace
}  // namespace Integration
