/*
 * Checks labels, a panel with a header, the accelerator and path helpers, and handlers that sit in
 * front of a control's message procedure. Painted controls are judged by single pixels or by
 * whether a colour occurs anywhere, so the tests pick colours that stand apart from each other.
 * For the handlers, a small target counts the paints that reach it and answers with a fixed
 * result, which shows whether a message was stopped on the way.
 */
#include <gtest/gtest.h>

#include "RendererTestSupport.h"
#include "toolkit/images/Labels.h"
#include "toolkit/images/WinProcHandler.h"
#include "toolkit/viewbase/Drawing.h"

namespace toolkit {
namespace {

// Inside this namespace `testing` is the toolkit's own, so the GoogleTest base needs the leading
// `::`. HeadlessBase is listed first and is therefore constructed before the test and destroyed
// after it.
class LabelsTest : public testing::HeadlessBase, public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
};

bool HasColor(gui::TBitmap& bitmap, gui::TColor color) {
    // Pixels hold plain RGB values, so a system colour such as the button shadow has to be
    // resolved before it can be compared.
    const gui::TColor rgb = gui::ResolveSystemColor(color);
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.Pixel(x, y) == rgb) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(LabelsTest, AutoSizingSwitchesTheEllipsisOffAndGrowsTheLabel) {
    TZemLabel label;
    label.SetAutoSize(false);
    label.SetWordWrap(false);
    label.SetBounds(0, 0, 40, 17);
    label.SetEllipsis(TEllipsis::elEnd);
    label.SetCaption("A caption much longer than forty pixels");
    EXPECT_EQ(label.Width(), 40);
    // The label may now grow to its whole caption, so the ellipsis is reset to none and the width
    // goes from the fixed 40 to that of the text.
    label.SetAutoSize(true);
    EXPECT_EQ(label.Ellipsis(), TEllipsis::elNone);
    EXPECT_GT(label.Width(), 150);
}

TEST_F(LabelsTest, AnAmpersandAloneStillMeasuresOneLine) {
    TZemLabel label;
    label.SetWordWrap(false);
    label.SetCaption("x");
    const std::int32_t line = label.Height();
    ASSERT_GT(line, 0);
    // A lone ampersand only announces an accelerator and leaves no visible text, yet the height
    // must not collapse. The same holds for the empty caption below.
    label.SetCaption("&");
    EXPECT_EQ(label.Height(), line);
    label.SetCaption("");
    EXPECT_EQ(label.Height(), line);
    EXPECT_EQ(StripAccelerator("&Save && close"), "Save & close");
    // The accelerator comes back in lower case, and a text without one gives 0.
    EXPECT_EQ(AcceleratorOf("&&not &Name"), U'n');
    EXPECT_EQ(AcceleratorOf("none"), 0u);
}

TEST_F(LabelsTest, ADisabledLabelIsDrawnInHighlightAndShadow) {
    // Both colours are set to values that differ from the blue ground and the black font, so
    // finding one in the picture proves which colour the text was drawn in.
    gui::SetSystemColorOverride(20, gui::RGB(250, 250, 250));  // button highlight
    gui::SetSystemColorOverride(16, gui::RGB(128, 0, 0));      // button shadow
    TZemLabel label;
    label.color = gui::clBlue;
    label.font.color = gui::clBlack;
    label.SetCaption("Disabled text");
    gui::TBitmap enabled;
    label.Control().PaintTo(enabled);
    EXPECT_TRUE(HasColor(enabled, gui::clBlack));
    EXPECT_FALSE(HasColor(enabled, gui::clBtnShadow));
    label.SetEnabled(false);
    gui::TBitmap disabled;
    label.Control().PaintTo(disabled);
    EXPECT_TRUE(HasColor(disabled, gui::clBtnShadow));
    EXPECT_TRUE(HasColor(disabled, gui::clBtnHighlight));
    // The font's own colour must be gone completely: the disabled text is drawn in highlight and
    // shadow in its place.
    EXPECT_FALSE(HasColor(disabled, gui::clBlack));
    // The overrides hold for the whole process, so -1 removes them for later tests. The checks
    // above are EXPECT ones, which let the test run on to this point when they fail.
    gui::SetSystemColorOverride(20, -1);
    gui::SetSystemColorOverride(16, -1);
}

// The first row of the picture that holds a pixel of the colour, -1 when none does.
std::int32_t FirstRowOf(gui::TBitmap& bitmap, gui::TColor color) {
    // Unlike HasColor this compares the colour as given, so callers must pass a plain colour and
    // not a system one.
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.Pixel(x, y) == color) {
                return y;
            }
        }
    }
    return -1;
}

TEST_F(LabelsTest, TheTextIsPlacedAtTheTopInTheMiddleOrAtTheBottom) {
    TZemLabel label;
    label.SetAutoSize(false);
    label.SetBounds(0, 0, 120, 60);
    label.color = gui::clWhite;
    label.font.color = gui::clBlack;
    label.SetCaption("Text");
    std::int32_t rows[3];
    const TTextLayout layouts[] = {TTextLayout::tlTop, TTextLayout::tlCenter,
                                   TTextLayout::tlBottom};
    for (int i = 0; i < 3; ++i) {
        label.layout = layouts[i];
        gui::TBitmap picture;
        label.Control().PaintTo(picture);
        rows[i] = FirstRowOf(picture, gui::clBlack);
    }
    ASSERT_GE(rows[0], 0);
    EXPECT_LT(rows[0], 6);
    // With a line of height h the text moves down by (60 - h) / 2 from one layout to the next, for
    // example 22 pixels when h is 16. A gap of 15 leaves room for other fonts.
    EXPECT_GT(rows[1], rows[0] + 15);
    EXPECT_GT(rows[2], rows[1] + 15);
    label.layout = TTextLayout::tlTop;
    label.verticalAlignment = TLabelVerticalAlignment::vaBottom;
    gui::TBitmap bottom;
    label.Control().PaintTo(bottom);
    // The vertical alignment alone moves the text to the same row as the bottom layout did, even
    // though the layout is back at the top.
    EXPECT_EQ(FirstRowOf(bottom, gui::clBlack), rows[2]);
}

TEST_F(LabelsTest, TheAcceleratorFocusesTheFocusControlAndTheMouseIsReported) {
    TZemLabel label;
    label.SetCaption("&Name:");
    EXPECT_FALSE(label.DialogChar(U'n'));  // no focus control
    gui::TWinControl edit(nullptr);
    label.focusControl = &edit;
    // The key is matched without regard to case, and true means the label has taken it. The same
    // key gave false above while there was nothing to focus.
    EXPECT_TRUE(label.DialogChar(U'N'));
    EXPECT_FALSE(label.DialogChar(U'a'));
    label.showAccelChar = false;
    EXPECT_FALSE(label.DialogChar(U'n'));
    int entered = 0, left = 0;
    label.onMouseEnter = [&](TZemLabel&) { ++entered; };
    label.onMouseLeave = [&](TZemLabel&) { ++left; };
    label.MouseMove(0, 1, 1);
    // A second move inside the label is not a new entry, and the second leave finds the mouse
    // already gone, so both counters stop at 1.
    label.MouseMove(0, 2, 1);
    label.MouseLeave();
    label.MouseLeave();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST_F(LabelsTest, APathIsCutInItsMiddle) {
    // The picture is never drawn on. It only supplies a canvas to measure text with.
    gui::TBitmap bitmap(1, 1);
    gui::TCanvas& canvas = bitmap.Canvas();
    const std::string path = "/home/user/documents/projects/report.txt";
    const std::int32_t full = canvas.TextWidth(path);
    EXPECT_EQ(PathEllipsis(canvas, path, full), path);
    const std::string cut = PathEllipsis(canvas, path, full / 2);
    EXPECT_LE(canvas.TextWidth(cut), full / 2);
    EXPECT_NE(cut.find("..."), std::string::npos);
    // The cut falls in the middle, so the last part of the path, 11 characters with its slash,
    // stays whole.
    EXPECT_EQ(cut.substr(cut.size() - 11), "/report.txt");
}

TEST_F(LabelsTest, ThePanelDrawsItsHeaderIconAndCaption) {
    TZemPanel2004 panel;
    panel.SetBounds(0, 0, 300, 80);
    panel.SetIconWidth(16);
    panel.SetIconHeight(16);
    gui::TBitmap red(16, 16);
    red.Canvas().brush.color = gui::clRed;
    red.Canvas().FillRect(gui::Bounds(0, 0, 16, 16));
    gui::TIcon icon;
    icon.FromBitmap(red);
    panel.SetIcon(icon);
    panel.SetCaption("Caption");
    gui::TBitmap picture;
    panel.Control().PaintTo(picture);
    ASSERT_EQ(picture.Width(), 300);
    // The icon is 16 pixels wide and begins at 5, so it covers 5 to 20. The four pixels tested are
    // its two opposite corners and the columns just outside it.
    EXPECT_EQ(picture.Pixel(5, 5), gui::clRed);
    EXPECT_EQ(picture.Pixel(20, 20), gui::clRed);
    EXPECT_NE(picture.Pixel(4, 5), gui::clRed);
    EXPECT_NE(picture.Pixel(21, 5), gui::clRed);
    // The band: the first colour on its left, the second on its right, the window under it.
    EXPECT_EQ(picture.Pixel(2, 24), gui::ResolveSystemColor(panel.HeaderColor1()));
    EXPECT_EQ(picture.Pixel(290, 24), gui::ResolveSystemColor(panel.HeaderColor2()));
    EXPECT_EQ(picture.Pixel(150, 50), gui::ResolveSystemColor(gui::clWindow));
    // The area left for children begins at column 26, to the right of the icon, and ends 5 pixels
    // before the right edge.
    EXPECT_EQ(panel.AdjustClientRect(), (gui::TRect{26, 33, 295, 74}));
}

class PaintedTarget : public TMessageTarget {
public:
    int ownPaints = 0;

protected:
    void WndProc(TMessage& message) override {
        if (message.msg == WM_PAINT) {
            ++ownPaints;
            auto* canvas =
                reinterpret_cast<gui::TCanvas*>(static_cast<std::intptr_t>(message.wParam));
            canvas->brush.color = gui::clRed;
            canvas->FillRect(gui::Bounds(0, 0, 10, 10));
        }
        // The same answer for every message serves as a mark: a result of 7 means the message
        // reached the target.
        message.result = 7;
    }
};

TEST_F(LabelsTest, ATransparentHandlerShowsTheParentsBackground) {
    PaintedTarget target;
    gui::TBitmap bitmap(10, 10);
    TMessage paint{WM_PAINT, reinterpret_cast<std::intptr_t>(&bitmap.Canvas()), 0, 0};
    {
        // Lives in an inner scope because its destruction has to unhook it, so that the dispatch
        // after the block goes straight to the target.
        TZemTransparentDrawingWinProcHandler handler;
        handler.paintParentBackground = [](gui::TCanvas& canvas) {
            canvas.brush.color = gui::clNavy;
            canvas.FillRect(gui::Bounds(0, 0, 10, 10));
        };
        handler.paintGraphicChildren = [](gui::TCanvas& canvas) {
            canvas.brush.color = gui::clLime;
            canvas.FillRect(gui::Bounds(0, 0, 3, 3));
        };
        handler.SetControl(&target);
        target.Dispatch(paint);
        EXPECT_EQ(target.ownPaints, 0);
        // The handler answers the paint itself: the result is 1 instead of 7 and the target paints
        // nothing. The children come after the background, so lime covers navy in the corner.
        EXPECT_EQ(paint.result, 1);
        EXPECT_EQ(bitmap.Pixel(6, 6), gui::clNavy);
        EXPECT_EQ(bitmap.Pixel(1, 1), gui::clLime);
    }
    target.Dispatch(paint);
    EXPECT_EQ(target.ownPaints, 1);
    EXPECT_EQ(bitmap.Pixel(6, 6), gui::clRed);
}

TEST_F(LabelsTest, HandlersSeeMessagesBeforeAndAfterUntilTheWindowGoes) {
    PaintedTarget target;
    TZemDrawingWinProcHandler handler;
    std::vector<std::string> seen;
    handler.onBeforeMessage = [&](TZemWinProcHandler&, TMessage& m, bool& handled) {
        seen.push_back("before " + std::to_string(m.msg));
        // Only the size message is claimed, and it ends with 99 without reaching the target. The
        // after callback still runs and is told that it was handled.
        handled = m.msg == WM_SIZE;
        if (handled) {
            m.result = 99;
        }
    };
    handler.onAfterMessage = [&](TZemWinProcHandler&, TMessage& m, bool handled) {
        seen.push_back("after " + std::to_string(m.msg) + (handled ? " handled" : ""));
    };
    handler.onBeforeEraseBackground = [&](TZemWinProcHandler&, TMessage&, bool&) {
        seen.push_back("erase");
    };
    handler.SetControl(&target);
    TMessage size{WM_SIZE, 0, 0, 0};
    target.Dispatch(size);
    EXPECT_EQ(size.result, 99);
    TMessage erase{WM_ERASEBKGND, 0, 0, 0};
    target.Dispatch(erase);
    // The erase callback leaves its flag alone, so the message goes on to the target. In `seen` it
    // comes ahead of the general before callback.
    EXPECT_EQ(erase.result, 7);
    TMessage destroy{WM_NCDESTROY, 0, 0, 0};
    target.Dispatch(destroy);
    // The handler lets go of the control on this message. Neither general callback reports it, as
    // `seen` has no entry for it.
    EXPECT_EQ(handler.Control(), nullptr);
    TMessage after{WM_SIZE, 0, 0, 0};
    target.Dispatch(after);
    // The size message that gave 99 before now gets the target's 7, and `seen` does not grow any
    // more.
    EXPECT_EQ(after.result, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"before 5", "after 5 handled", "erase", "before 20",
                                              "after 20"}));
}

}  // namespace
}  // namespace toolkit
