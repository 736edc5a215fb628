/*
 * Checks that listeners hear of system colour changes, whether made through SetPaletteSystemColor
 * or by Qt's own palette call, and that the new colour can be resolved afterwards. The application
 * palette is the state shared by the tests, so the fixture saves it before each one and puts it
 * back after.
 */
#include "gui/SystemColorEvents.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <memory>
#include <vector>

#include "gui/Screen.h"

namespace gui {
namespace {

class SystemColorEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureHeadlessApplication());
        saved_ = QGuiApplication::palette();
    }
    void TearDown() override { QGuiApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

TEST_F(SystemColorEventsTest, APaletteChangeTellsEveryListenerOnceAndTheNewColourResolves) {
    int first = 0;
    int second = 0;
    TSystemColorsListener a([&first] { ++first; });
    {
        TSystemColorsListener b([&second] { ++second; });
        ASSERT_TRUE(SetPaletteSystemColor(27, RGB(10, 200, 30)));
        // Both listeners are alive here, so one change must raise each counter by exactly one.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(ResolveSystemColor(clGradientActiveCaption), RGB(10, 200, 30));
    }
    // A listener that went hears nothing more; the same colour again is no change.
    ASSERT_TRUE(SetPaletteSystemColor(5, RGB(250, 250, 240)));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    // Setting the same colour again succeeds but must not notify, so first stays at 2.
    ASSERT_TRUE(SetPaletteSystemColor(5, RGB(250, 250, 240)));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(ResolveSystemColor(clWindow), RGB(250, 250, 240));
}

// The change Qt makes itself (a theme switch sets the application palette) is heard as well.
TEST_F(SystemColorEventsTest, TheApplicationsOwnPaletteChangeIsHeard) {
    int heard = 0;
    TSystemColorsListener listener([&heard] { ++heard; });
    QPalette palette = QGuiApplication::palette();
    // Only the active group's Base colour is altered, and clWindow is expected to resolve to it.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(ResolveSystemColor(clWindow), RGB(1, 2, 3));
}

TEST_F(SystemColorEventsTest, AHandlerMayRemoveListenersWhileTheyAreTold) {
    std::vector<int> calls;
    std::unique_ptr<TSystemColorsListener> later;
    std::unique_ptr<TSystemColorsListener> self;
    // The first handler destroys a listener still waiting for its turn and then itself while it is
    // running, so the notifying loop has to survive both.
    self = std::make_unique<TSystemColorsListener>([&] {
        calls.push_back(1);
        later.reset();
        self.reset();
    });
    later = std::make_unique<TSystemColorsListener>([&] { calls.push_back(2); });
    ASSERT_TRUE(SetPaletteSystemColor(27, RGB(90, 80, 70)));
    EXPECT_EQ(calls, std::vector<int>{1});
    // The red value moves from 90 to 91 to make this a real change; an equal colour would stay
    // silent anyway.
    ASSERT_TRUE(SetPaletteSystemColor(27, RGB(91, 80, 70)));
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(SystemColorEventsTest, AnIndexWithoutAPaletteColourIsRefused) {
    EXPECT_FALSE(SetPaletteSystemColor(25, RGB(1, 1, 1)));
    EXPECT_FALSE(SetPaletteSystemColor(200, RGB(1, 1, 1)));
}

}  // namespace
}  // namespace gui
