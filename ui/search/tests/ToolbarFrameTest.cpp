/*
 * Checks the toolbar strip and its buttons: widths and layout, mouse and keyboard handling,
 * drop-down menus and painting. The strip is driven by direct calls with points in its own
 * coordinates; AddButton() gives an index, and GetButton() turns it into the pointer the tests
 * work with. What a window would supply, such as the cursor position, screen coordinates and the
 * background, comes in through callbacks set on the strip. Expected positions are worked out from
 * measured captions and laid-out bounds, so they do not depend on one particular font.
 */
#include "search/ToolbarFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolbarTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "toolkit/viewbase/Drawing.h"

namespace search {
namespace {

using gui::TMouseButton;

// Text is measured with the application's fonts.
class ToolbarTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no text is measured without
    // an application object.
    void SetUp() override { ASSERT_TRUE(gui::EnsureHeadlessApplication()); }
};
using ToolbarButtonTest = ToolbarTest;
using ToolbarFrameTest = ToolbarTest;

// Pictures of one colour each, filled squares of the given size.
class SolidImages : public TToolbarImageList {
public:
    SolidImages(std::vector<gui::TColor> colors, std::int32_t size)
        : m_colors(std::move(colors)), m_size(size) {}
    std::int32_t Count() const override { return static_cast<std::int32_t>(m_colors.size()); }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override {
        // The index is used unchecked and must lie below Count(). One past the list, like the 7
        // used further down, has to be sorted out before this call.
        canvas.brush.SetColor(m_colors[static_cast<std::size_t>(index)]);
        canvas.FillRect(gui::Bounds(x, y, m_size, m_size));
    }

private:
    std::vector<gui::TColor> m_colors;
    std::int32_t m_size;
};

// One pixel is enough, as only the canvas is needed for measuring. The font is the default one,
// and the widths expected below hold only while the buttons measure with the same font.
std::int32_t TextWidthOf(const std::string& text) {
    gui::TBitmap bitmap(1, 1);
    bitmap.Canvas().font = gui::TFont();
    return bitmap.Canvas().TextWidth(text);
}

using search::testing::CaptionsLeftToRight;

TEST_F(ToolbarButtonTest, WidthsFollowMarginImageCaptionAndMenu) {
    // Images and menu are handed over by address, so both are declared before the strip and
    // destroyed after it.
    SolidImages images({gui::clRed, gui::clBlue}, 16);
    const std::vector<gui::TPopupEntry> menu{{"One", 1}};
    TToolbarFrm strip("FArrangeByTools");
    strip.imageList = &images;
    strip.imageWidth = 16;
    strip.imageHeight = 16;
    const std::int32_t caption = TextWidthOf("Arrange");
    ASSERT_GT(caption, 0);

    TToolbarActionButton* plain = strip.GetButton(strip.AddButton("Arrange"));
    // Margin, caption, margin. An image of 16 turns this into 3 + 16 + 3 + caption + 3, with one
    // more gap between image and caption, and a menu adds another 10. Each setter takes effect on
    // the width at once, without a separate layout call.
    EXPECT_EQ(plain->Width(), 3 + caption + 3);
    plain->SetImageIndex(0);
    EXPECT_EQ(plain->Width(), 3 + 16 + 3 + caption + 3);
    plain->SetDropDownMenu(&menu);
    EXPECT_EQ(plain->Width(), 3 + 16 + 3 + caption + 3 + 10);
    // An index past the list shows no image, so the width loses the image again.
    plain->SetImageIndex(7);
    EXPECT_EQ(plain->Width(), 3 + caption + 3 + 10);
    plain->SetMargin(5);
    // The margin counts on both sides, so going from 3 to 5 adds 4 in all; the 10 for the menu
    // does not change.
    EXPECT_EQ(plain->Width(), 5 + caption + 5 + 10);

    TToolbarActionButton* imageOnly = strip.GetButton(strip.AddButton(""));
    imageOnly->SetImageIndex(1);
    // Without a caption the gap after the image goes too, so the width is 3 + 16 + 3 = 22 and not
    // 25.
    EXPECT_EQ(imageOnly->Width(), 3 + 16 + 3);

    // The accelerator's mark is not measured; a doubled one is a character.
    TToolbarActionButton* accelerated = strip.GetButton(strip.AddButton("&Arrange"));
    EXPECT_EQ(accelerated->Width(), 3 + caption + 3);
    EXPECT_EQ(StripAccelerator("Save && &Quit"), "Save & Quit");

    TToolbarActionButton* separator = strip.GetButton(strip.AddSeparator());
    // A separator has a fixed width that depends on neither text nor margin, and it keeps the
    // default cursor instead of the hand.
    EXPECT_EQ(separator->Width(), 6);
    EXPECT_EQ(separator->Cursor(), TToolbarCursor::crDefault);
    EXPECT_EQ(plain->Cursor(), TToolbarCursor::crHandPoint);

    // plain is still read here after three more buttons were added, so a button must keep its
    // address while the strip grows.
    EXPECT_EQ(strip.GetTotalWidth(),
              plain->Width() + imageOnly->Width() + accelerated->Width() + 6);
    EXPECT_EQ(strip.ContainerRect().Width(), strip.GetTotalWidth());
    // Buttons take the strip's height and follow one another from the left.
    EXPECT_EQ(plain->BoundsRect(), gui::Bounds(0, 0, plain->Width(), 22));
    EXPECT_EQ(imageOnly->BoundsRect().left, plain->Width());
}

TEST_F(ToolbarFrameTest, RemovingShiftsLaterIndexesAndTheLayout) {
    TToolbarFrm strip("FPreviewTools");
    for (const char* caption : {"a", "b", "c", "d", "e"}) {
        strip.AddButton(caption);
    }
    // Both widths are read before the removal, because index 2 names another button afterwards.
    const std::int32_t removedWidth = strip.GetButton(2)->Width();
    const std::int32_t total = strip.GetTotalWidth();
    strip.RemoveButton(2);
    ASSERT_EQ(strip.ButtonCount(), 4);
    EXPECT_EQ(strip.GetButton(2)->Caption(), "d");
    // With c gone, d closes the gap and starts where b ends.
    EXPECT_EQ(strip.GetButton(2)->BoundsRect().left, strip.GetButton(1)->BoundsRect().right);
    EXPECT_EQ(strip.GetTotalWidth(), total - removedWidth);
    // Indexes outside the strip are ignored on removal and give null from GetButton(). With four
    // buttons left, 4 is the first such index.
    strip.RemoveButton(9);
    strip.RemoveButton(-1);
    EXPECT_EQ(strip.ButtonCount(), 4);
    EXPECT_EQ(strip.GetButton(4), nullptr);
    // The owner's way of clearing: from the highest index down.
    for (std::int32_t i = strip.ButtonCount() - 1; i >= 0; --i) {
        // Going down, no index still to be visited shifts. Going up would pass over buttons, since
        // removing 0 moves the next one into its place.
        strip.RemoveButton(i);
    }
    EXPECT_EQ(strip.GetTotalWidth(), 0);
}

TEST_F(ToolbarFrameTest, ARightAlignedStripPutsEachNewButtonAtTheFarLeft) {
    TToolbarFrm left("left");
    TToolbarFrm right("right");
    right.SetRightAligned(true);
    for (TToolbarFrm* strip : {&left, &right}) {
        strip->AddButton("A");
        strip->AddSeparator();
        strip->AddButton("B");
    }
    EXPECT_EQ(CaptionsLeftToRight(left), (std::vector<std::string>{"A", "|", "B"}));
    // Each addition goes in front of the earlier ones: first A, then | A, then B | A. The row as a
    // whole ends at the strip's right edge, where a left-aligned one begins at 0.
    EXPECT_EQ(CaptionsLeftToRight(right), (std::vector<std::string>{"B", "|", "A"}));
    EXPECT_EQ(right.ContainerRect().right, right.Width());
    EXPECT_EQ(left.ContainerRect().left, 0);
    // Indexes stay in the order added.
    EXPECT_EQ(right.GetButton(0)->Caption(), "A");
}

TEST_F(ToolbarButtonTest, PushIsDownWhileHeldToggleKeepsItsState) {
    TToolbarFrm strip("tools");
    TToolbarActionButton* push = strip.GetButton(strip.AddButton("Push"));
    TToolbarActionButton* toggle = strip.GetButton(strip.AddButton("Toggle"));
    toggle->SetKind(TToolbarButtonKind::tbkToggle);
    std::vector<std::string> clicks;
    for (TToolbarActionButton* b : {push, toggle}) {
        b->onClick = [&clicks](TToolbarActionButton& sender) {
            clicks.push_back(sender.Caption());
        };
    }
    // Taken from the laid-out bounds, two pixels inside each button, so the points hit whatever
    // width the captions have.
    const gui::TPoint onPush{push->BoundsRect().left + 2, 5};
    const gui::TPoint onToggle{toggle->BoundsRect().left + 2, 5};

    // A push button is down only between the press and the release.
    strip.MouseDown(TMouseButton::mbLeft, gui::ssLeft, onPush.x, onPush.y);
    EXPECT_TRUE(push->Down());
    strip.MouseUp(TMouseButton::mbLeft, 0, onPush.x, onPush.y);
    EXPECT_FALSE(push->Down());
    // A right button neither presses nor clicks.
    strip.MouseDown(TMouseButton::mbRight, gui::ssRight, onPush.x, onPush.y);
    strip.MouseUp(TMouseButton::mbRight, 0, onPush.x, onPush.y);
    EXPECT_FALSE(push->Down());
    // Released outside: no click, and the pressed look goes.
    strip.MouseDown(TMouseButton::mbLeft, gui::ssLeft, onPush.x, onPush.y);
    strip.MouseUp(TMouseButton::mbLeft, 0, 500, 5);
    EXPECT_FALSE(push->Down());

    // A toggle is still down after its first full click and comes up with the second. Both clicks
    // call onClick.
    strip.MouseDown(TMouseButton::mbLeft, gui::ssLeft, onToggle.x, onToggle.y);
    strip.MouseUp(TMouseButton::mbLeft, 0, onToggle.x, onToggle.y);
    EXPECT_TRUE(toggle->Down());
    strip.MouseDown(TMouseButton::mbLeft, gui::ssLeft, onToggle.x, onToggle.y);
    strip.MouseUp(TMouseButton::mbLeft, 0, onToggle.x, onToggle.y);
    EXPECT_FALSE(toggle->Down());
    // The single Push comes from the first press and release, so neither the right button nor the
    // release outside added a click.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Push", "Toggle", "Toggle"}));
}

TEST_F(ToolbarButtonTest, TheHotLookGoesAtTheNextHoverTickOnceTheCursorLeft) {
    TToolbarFrm strip("tools");
    TToolbarActionButton* button = strip.GetButton(strip.AddButton("Hover"));
    TToolbarActionButton* separator = strip.GetButton(strip.AddSeparator());
    // The callback below captures this by reference, so assigning to it moves the cursor without
    // sending the strip a message.
    gui::TPoint cursor{2, 5};
    strip.cursorPos = [&cursor] { return cursor; };

    // The move makes the button hot and starts its timer. A tick with the cursor still over the
    // button changes nothing.
    strip.MouseMove(0, cursor.x, cursor.y);
    EXPECT_TRUE(button->Hot());
    EXPECT_TRUE(button->HoverTimerActive());
    button->HoverTimerTick();
    EXPECT_TRUE(button->Hot());
    // No further mouse message: the timer alone notices the cursor is gone.
    cursor = {300, 5};
    // The tick finds the cursor at 300, outside the button, so it drops the hot look and stops the
    // timer, which has nothing left to watch. The test calls the tick directly and does not wait
    // for a real interval.
    button->HoverTimerTick();
    EXPECT_FALSE(button->Hot());
    EXPECT_FALSE(button->HoverTimerActive());
    EXPECT_EQ(TToolbarActionButton::kHoverInterval, 55);

    // A separator takes the mouse move but does not become hot.
    strip.MouseMove(0, separator->BoundsRect().left + 1, 5);
    EXPECT_FALSE(separator->Hot());
}

TEST_F(ToolbarButtonTest, ADropDownMenuPopsUpAtTheBottomLeftAfterTheClick) {
    TToolbarFrm strip("FArrangeByTools");
    // The height of 22 is the menu's y in the strip. With the offsets of the callback below, the
    // menu must open at y = 22 + 200 = 222 and at x = the button's left edge + 100.
    strip.SetBounds(0, 0, 183, 22);
    strip.clientToScreen = [](gui::TPoint p) { return gui::TPoint{p.x + 100, p.y + 200}; };
    const std::vector<gui::TPopupEntry> menu{{"Folder", 11}, {"Date", 12}};
    strip.AddButton("View");
    TToolbarActionButton* arrange = strip.GetButton(strip.AddButton("Arrange by"));
    arrange->SetDropDownMenu(&menu);
    std::vector<std::string> events;
    arrange->onClick = [&events](TToolbarActionButton&) { events.push_back("click"); };
    arrange->onMenuCommand = [&events](TToolbarActionButton&, std::int32_t command) {
        events.push_back("command " + std::to_string(command));
    };
    gui::TPoint shownAt;
    gui::SetPopupTrackerForTesting(
        [&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint p) {
            events.push_back("menu " + std::to_string(entries.size()));
            shownAt = p;
            // Chooses the second entry, Date, whose command must then arrive in onMenuCommand.
            return 12;
        });
    strip.ClickAt(arrange->BoundsRect().left + 1, 3);
    // The click handler runs first, then the menu opens, and the chosen command comes last.
    EXPECT_EQ(events, (std::vector<std::string>{"click", "menu 2", "command 12"}));
    EXPECT_EQ(shownAt, (gui::TPoint{arrange->BoundsRect().left + 100, 22 + 200}));

    // A click that removes its own button (the owner rebuilds its strip) shows no menu.
    events.clear();
    // The event is recorded before the removal, because index 1 is the very button that holds this
    // callback, and its captures should not be touched once it is gone.
    arrange->onClick = [&strip, &events](TToolbarActionButton&) {
        events.push_back("click");
        strip.RemoveButton(1);
    };
    // The bounds are read before the call starts; after it, arrange refers to a removed button and
    // is not used again. The strip must find out that the button has gone before it turns to the
    // button's menu.
    strip.ClickAt(arrange->BoundsRect().left + 1, 3);
    gui::SetPopupTrackerForTesting(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
    EXPECT_EQ(strip.ButtonCount(), 1);
}

TEST_F(ToolbarButtonTest, AcceleratorsClickPushButtonsAndFlipToggles) {
    TToolbarFrm strip("tools");
    TToolbarActionButton* open = strip.GetButton(strip.AddButton("&Open"));
    TToolbarActionButton* mark = strip.GetButton(strip.AddButton("&Highlight"));
    mark->SetKind(TToolbarButtonKind::tbkToggle);
    strip.AddButton("Plain && simple");
    int clicks = 0;
    open->onClick = [&clicks](TToolbarActionButton&) { ++clicks; };
    // Letters match in either case. A push button gets its click and does not stay down, while a
    // toggle changes state each time: H puts it down and h brings it up.
    EXPECT_TRUE(strip.DialogChar(U'o'));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(open->Down());
    EXPECT_TRUE(strip.DialogChar(U'H'));
    EXPECT_TRUE(mark->Down());
    EXPECT_TRUE(strip.DialogChar(U'h'));
    EXPECT_FALSE(mark->Down());
    // "&&" marks no accelerator, and unknown characters are not handled.
    EXPECT_FALSE(strip.DialogChar(U'&'));
    EXPECT_FALSE(strip.DialogChar(U's'));
    EXPECT_FALSE(strip.DialogChar(U'x'));
    // Still the one click from o: the toggle has no handler here, and the refused characters
    // reached no button.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ToolbarFrameTest, PaintsSeeThroughWithTheStateColours) {
    SolidImages images({gui::clRed}, 8);
    TToolbarFrm strip("tools");
    strip.SetBounds(0, 0, 183, 22);
    const gui::TColor under = 0x00336699;
    // Supplies what lies under the strip. An idle button paints no fill of its own, so this colour
    // has to show through it.
    strip.onPaintBackground = [under](gui::TCanvas& canvas, const gui::TRect& r) {
        canvas.brush.SetColor(under);
        canvas.FillRect(r);
    };
    strip.imageList = &images;
    strip.imageWidth = 8;
    strip.imageHeight = 8;
    TToolbarActionButton* idle = strip.GetButton(strip.AddButton(""));
    TToolbarActionButton* hot = strip.GetButton(strip.AddButton(""));
    TToolbarActionButton* down = strip.GetButton(strip.AddButton(""));
    // Each button becomes 6 + 8 + 6 = 20 wide, so they start at 0, 20 and 40 and the row ends at
    // 60. An image 8 high in the middle of a strip 22 high starts at row (22 - 8) / 2 = 7. The
    // pixels sampled below follow from these numbers.
    for (TToolbarActionButton* b : {idle, hot, down}) {
        b->SetImageIndex(0);
        b->SetMargin(6);
    }
    // Must agree with the mouse move on the next line, or a hover check would find the cursor
    // elsewhere and drop the hot look.
    strip.cursorPos = [hot] { return gui::TPoint{hot->BoundsRect().left + 1, 1}; };
    strip.MouseMove(0, hot->BoundsRect().left + 1, 1);
    down->SetDown(true);

    gui::TBitmap bitmap(183, 22);
    strip.Paint(bitmap.Canvas(), gui::Bounds(0, 0, 183, 22));
    const gui::TColor g = gui::clGradientActiveCaption;
    const gui::TColor window = toolkit::ColorToRGB(gui::clWindow);
    auto colour = [&bitmap](std::int32_t x, std::int32_t y) {
        // The top byte is no part of the colour, so it is masked off before comparing.
        return bitmap.Pixel(x, y) & 0xFFFFFF;
    };
    // The idle button shows what is under the strip, and its image.
    EXPECT_EQ(colour(idle->BoundsRect().left + 2, 2), under);
    // Column 6 is the first one after the margin, and row 11 lies inside the image's rows 7 to 14.
    EXPECT_EQ(colour(idle->BoundsRect().left + 6, 7 + 4), gui::clRed);
    // x = 60 + 10 = 70 is past the last button, where only the background is painted.
    EXPECT_EQ(colour(strip.GetTotalWidth() + 10, 10), under);
    // A pressed button: a solid fill in its top colour, the image one pixel down and right.
    gui::TColor top;
    gui::TColor bottom;
    gui::TColor frame;
    down->GetStateColors(top, bottom, frame);
    // Pressed is an even mix of the window and caption colours. clNone as the bottom colour means
    // there is no gradient, so a single pixel can stand for the fill.
    EXPECT_EQ(top, toolkit::BlendColors(window, toolkit::ColorToRGB(g), 50));
    EXPECT_EQ(bottom, gui::clNone);
    EXPECT_EQ(colour(down->BoundsRect().left + 2, 2), top);
    EXPECT_EQ(colour(down->BoundsRect().left, 0), frame);
    // The shift by one moves the image's top left corner from (46, 7) to (47, 8), the pixel read
    // here.
    EXPECT_EQ(colour(down->BoundsRect().left + 7, 8), gui::clRed);
    // A hot button: a vertical gradient from its top colour.
    hot->GetStateColors(top, bottom, frame);
    // The three variables now hold the hot button's colours, and the checks down to the text
    // colour rely on that.
    EXPECT_EQ(top, toolkit::BlendColors(window, toolkit::ColorToRGB(g), 75));
    EXPECT_EQ(bottom, toolkit::BlendColors(window, toolkit::ColorToRGB(g), 50));
    // Banded: the first rows are near the top colour, the last near the bottom one.
    const auto blue = [](gui::TColor c) { return static_cast<std::int32_t>((c >> 16) & 0xFF); };
    // Row 0 belongs to the frame, so in a height of 22 the rows 1 and 20 are the outermost ones
    // inside it. The bands need not match the end colours exactly there, which is why a difference
    // of 2 is allowed.
    EXPECT_LE(std::abs(blue(colour(hot->BoundsRect().left + 2, 1)) - blue(top)), 2);
    EXPECT_LE(std::abs(blue(colour(hot->BoundsRect().left + 2, 20)) - blue(bottom)), 2);
    EXPECT_EQ(colour(hot->BoundsRect().left, 0), frame);
    // If the two end colours were close, a flat fill could pass both tolerance checks above, but
    // it cannot pass this one.
    EXPECT_NE(colour(hot->BoundsRect().left + 2, 1), colour(hot->BoundsRect().left + 2, 20));
    // The text contrasts with what it is drawn on.
    EXPECT_EQ(hot->GetTextColor(),
              toolkit::GetContrastColor(
                  toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText), window),
                  toolkit::BlendColors(top, bottom, 50)));
    const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    // Only the saving is tested; nothing compares the picture itself. The folder is made first so
    // that the file has somewhere to go.
    EXPECT_TRUE(bitmap.SaveToPng((folder / "toolbar-states.png").string()));
}

}  // namespace
}  // namespace search
