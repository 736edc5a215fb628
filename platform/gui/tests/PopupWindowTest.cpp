/*
 * Exercises a popup window under a headless Qt application: what cancels it, and whose property
 * its content widget is. Presses and deactivation are simulated through the ForTesting functions,
 * and a counting handler shows whether a press reached a control or went to the popup's cancel
 * path. Each test builds its own windows, so no state passes between them.
 */
#include "gui/PopupWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/Control.h"
#include "gui/Screen.h"

namespace gui {
namespace {

class TBlank : public TControlHandler {
public:
    void Paint(TCanvas&, const TRect&) override {}
    void MouseDown(TMouseButton, TShiftState, std::int32_t, std::int32_t) override { ++presses; }
    int presses = 0;
};

class PopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EnsureHeadlessApplication()); }
};

TEST_F(PopupWindowTest, APressOutsideTheWindowAndItsOwnerCancelsItOnce) {
    TBlank ownerHandler;
    TWinControl owner(&ownerHandler);
    owner.SetBounds(10, 10, 120, 20);
    owner.Show();
    TBlank contentHandler;
    TWinControl content(&contentHandler);
    TTipWindow elsewhere([](TCanvas&, const TRect&) {});
    elsewhere.ShowAt(Bounds(400, 400, 60, 60));

    TPopupWindow popup;
    popup.SetContent(content.NativeWidget());
    popup.SetOwner(owner.NativeWidget());
    int cancels = 0;
    // The handler hides the popup itself; the later checks for one cancel and for silence while
    // hidden depend on that.
    popup.onCancel = [&] {
        ++cancels;
        popup.Hide();
    };
    popup.ShowAt(Bounds(10, 30, 120, 90));
    ASSERT_TRUE(popup.Visible());
    EXPECT_EQ(popup.ScreenBounds(), Bounds(10, 30, 120, 90));
    // The content and the owner take their own presses.
    PressScreenForTesting(TPoint{40, 60});
    // (40, 60) lies inside the popup, which spans x 10 to 130 and y 30 to 120.
    EXPECT_EQ(contentHandler.presses, 1);
    PressScreenForTesting(TPoint{40, 15});
    EXPECT_EQ(ownerHandler.presses, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(popup.Visible());
    // (420, 420) falls in the tip window's area, outside both popup and owner.
    PressScreenForTesting(TPoint{420, 420});
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(popup.Visible());
    // Hidden, it watches nothing more.
    PressScreenForTesting(TPoint{420, 420});
    DeactivateApplicationForTesting();
    EXPECT_EQ(cancels, 1);
    // Showing it again makes it watch again, so the deactivation raises the count from 1 to 2.
    popup.ShowAt(Bounds(10, 30, 120, 90));
    DeactivateApplicationForTesting();
    EXPECT_EQ(cancels, 2);
}

TEST_F(PopupWindowTest, TheContentOutlivesThePopupAndThePopupItsContent) {
    TBlank handler;
    auto content = std::make_unique<TWinControl>(&handler);
    {
        TPopupWindow popup;
        popup.SetContent(content->NativeWidget());
        popup.ShowAt(Bounds(0, 0, 50, 50));
    }
    // Handed back, not freed with the window.
    content->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(content->ClientWidth(), 30);
    TPopupWindow popup;
    popup.SetContent(content->NativeWidget());
    // The content dies first here; the popup must still show, resize and report its size without
    // it.
    content.reset();
    popup.ShowAt(Bounds(0, 0, 50, 50));
    popup.SetSizeGrip(true);
    EXPECT_TRUE(popup.HasSizeGrip());
    int reported = 0;
    popup.onResized = [&](std::int32_t width, std::int32_t height) {
        ++reported;
        EXPECT_EQ(width, 150);
        EXPECT_EQ(height, 120);
    };
    popup.ResizeForTesting(150, 120);
    // A resize may be reported more than once, but each report must carry 150 by 120.
    EXPECT_GE(reported, 1);
    EXPECT_EQ(popup.ScreenBounds().Width(), 150);
}

}  // namespace
}  // namespace gui
