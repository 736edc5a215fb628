/*
 * Checks a container that places child controls in the cells of a table, the cell's text naming
 * the child. The fixture inserts five slots into one container; a test then sets a definition and
 * a client size and reads back the slots' bounds, visibility and tab order. Simulated mouse calls
 * drag the divider between two rows, and the new row heights show up as new bounds. Saving and
 * loading carries such dragged sizes to another container with the same children.
 */
#include "toolkit/render/TableControlContainer.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"

namespace toolkit {
namespace {

// Two rows share the height 4 to 3. At 400 x 380 the three gaps of 10 leave 350, so a share is 50
// and the rows get 200 and 150. The line breaks after the names do not keep them from matching.
const char* const kResultFrame =
    "<table cellspacing=10><col width=*>\n<tr minheight=75 height=4*><td>ResultGroupBox\n"
    "<tr minheight=25 height=3*><td>PreviewWebFrm\n</table>";

// HeadlessBase is the first base, so it is constructed before the gtest base and before the
// container and slots.
class TableControlContainerTest : public testing::HeadlessBase, public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        m_box.height = 20;
        m_preview.height = 20;
        // A slot that is not windowed is shown in its cell but gets no place in the tab order.
        m_label.windowed = false;
        for (TControlSlot* slot : {&m_box, &m_label, &m_result, &m_preview, &m_hidden}) {
            m_container.InsertControl(*slot);
        }
    }
    // ScreenPixelsPerInch gives access to a value shared by the tests. TearDown also runs after a
    // failed assertion, so a changed value cannot reach the next test.
    void TearDown() override { ScreenPixelsPerInch() = 96; }

    TZemTableControlContainer m_container;
    TControlSlot m_box{"ResultGroupBox"};
    TControlSlot m_label{"Label"};
    TControlSlot m_result{"Result"};
    // Spelled in lower case on purpose: the definitions write PreviewWebFrm, and names match
    // without regard to case.
    TControlSlot m_preview{"previewwebfrm"};
    TControlSlot m_hidden{"Hidden"};
};

TEST_F(TableControlContainerTest, NamedChildrenAreShownPlacedAndOrdered) {
    m_container.SetTableDefinition(kResultFrame);
    m_container.SetClientSize(400, 380);
    EXPECT_TRUE(m_box.Visible());
    EXPECT_TRUE(m_preview.Visible());
    // A name inside another word is shown, though no cell holds it.
    EXPECT_TRUE(m_result.Visible());
    EXPECT_FALSE(m_hidden.Visible());
    EXPECT_FALSE(m_label.Visible());
    EXPECT_EQ(m_box.Bounds(), gui::Bounds(10, 10, 380, 200));
    // The second row starts below the first gap, the first row and the second gap: 10 + 200 + 10 =
    // 220.
    EXPECT_EQ(m_preview.Bounds(), gui::Bounds(10, 220, 380, 150));
    // "Result" occurs only within "ResultGroupBox"; no cell has it as its full name, so it gets
    // neither bounds nor a tab position.
    EXPECT_EQ(m_result.Bounds(), gui::TRect());
    EXPECT_EQ(m_box.tabOrder, 0);
    EXPECT_EQ(m_preview.tabOrder, 1);
    EXPECT_EQ(m_result.tabOrder, -1);

    m_container.SetScrollPosition(0, 15);
    // Scrolling moves the child without resizing it: 10 - 15 = -5.
    EXPECT_EQ(m_box.Bounds(), gui::Bounds(10, -5, 380, 200));
    m_container.SetScrollPosition(0, 0);

    // A new list of children: the order follows the cells, not the list.
    m_container.SetTableDefinition(
        "<table><col><col><tr><td>previewwebfrm<td>Label<td>ResultGroupBox</table>");
    EXPECT_EQ(m_preview.tabOrder, 0);
    // The label stands between the two but uses up no number, so the box follows the preview
    // directly.
    EXPECT_EQ(m_box.tabOrder, 1);
    EXPECT_TRUE(m_label.Visible());
}

TEST_F(TableControlContainerTest, ADividerIsDraggedAndEscapePutsItBack) {
    m_container.SetTableDefinition(kResultFrame);
    m_container.SetClientSize(400, 380);
    // The middle of the gap between the box, which ends at 210, and the preview, which starts at
    // 220.
    const std::int32_t divider = 215;
    m_container.MouseMove(0, 100, divider);
    EXPECT_EQ(m_container.Cursor(), TContainerCursor::crSizeNS);
    m_container.MouseDown(gui::TMouseButton::mbLeft, 0, 100, divider);
    ASSERT_TRUE(m_container.Dragging());
    // During a drag the size cursor is set for the whole screen, and the container's own cursor
    // goes back to the default.
    EXPECT_EQ(m_container.ScreenCursor(), TContainerCursor::crSizeNS);
    EXPECT_EQ(m_container.Cursor(), TContainerCursor::crDefault);
    m_container.MouseMove(0, 100, divider + 40);
    // What one row gains the other gives up: 200 + 40 and 150 - 40, still 350 together.
    EXPECT_EQ(m_box.Bounds().Height(), 240);
    EXPECT_EQ(m_preview.Bounds().Height(), 110);
    EXPECT_TRUE(m_container.WantSpecialKey(gui::VK_ESCAPE));
    EXPECT_FALSE(m_container.Dragging());
    EXPECT_EQ(m_box.Bounds().Height(), 200);
    EXPECT_EQ(m_preview.Bounds().Height(), 150);
    // Escape is claimed only while a drag is on; with none it is left to others.
    EXPECT_FALSE(m_container.WantSpecialKey(gui::VK_ESCAPE));

    // Dragged and released: the sizes stay and travel through a saved table.
    m_container.MouseMove(0, 100, divider);
    m_container.MouseDown(gui::TMouseButton::mbLeft, 0, 100, divider);
    m_container.MouseMove(0, 100, divider - 60);
    m_container.MouseUp(gui::TMouseButton::mbLeft, 0, 100, divider - 60);
    EXPECT_FALSE(m_container.Dragging());
    EXPECT_EQ(m_box.Bounds().Height(), 140);
    vcl::TMemoryStream saved;
    m_container.SaveTableToStream(saved);

    TZemTableControlContainer other;
    TControlSlot box{"ResultGroupBox"};
    TControlSlot preview{"PreviewWebFrm"};
    other.InsertControl(box);
    other.InsertControl(preview);
    other.SetTableDefinition(kResultFrame);
    other.SetClientSize(400, 380);
    // Saving left the position at the end, so the stream must be rewound before it is read. The
    // other container still has 200 and 150 from its definition, so a box height of 140 can only
    // come from the stream.
    saved.SetPosition(0);
    other.LoadTableFromStream(saved);
    EXPECT_EQ(box.Bounds().Height(), 140);
    EXPECT_EQ(preview.Bounds(), m_preview.Bounds());

    // A saved table cut inside its sizes changes no size.
    vcl::TMemoryStream cut;
    cut.WriteBuffer(saved.Memory(), static_cast<std::int32_t>(saved.GetSize() - 3));
    TZemTableControlContainer fresh;
    TControlSlot freshBox{"ResultGroupBox"};
    fresh.InsertControl(freshBox);
    fresh.SetTableDefinition(kResultFrame);
    fresh.SetClientSize(400, 380);
    cut.SetPosition(0);
    // Loading the cut stream must not throw here either, as nothing catches it; the row keeps the
    // 200 from the definition.
    fresh.LoadTableFromStream(cut);
    EXPECT_EQ(freshBox.Bounds().Height(), 200);

    // A cancel ends a drag with the old sizes; so does a new mark-up.
    m_container.MouseMove(0, 100, 155);
    // The box now ends at 10 + 140 = 150 and the preview starts at 160, so the divider has moved
    // to 155.
    m_container.MouseDown(gui::TMouseButton::mbLeft, 0, 100, 155);
    ASSERT_TRUE(m_container.Dragging());
    m_container.MouseMove(0, 100, 175);
    m_container.CancelMode();
    EXPECT_EQ(m_box.Bounds().Height(), 140);
}

TEST_F(TableControlContainerTest, ARowMarkedNoResizeCannotBeDragged) {
    m_container.SetTableDefinition(
        "<table cellspacing=10><col width=*><tr height=50 noresize><td>ResultGroupBox"
        "<tr height=*><td>PreviewWebFrm</table>");
    m_container.SetClientSize(200, 200);
    // The fixed row runs from 10 to 60, which puts the middle of the gap at 65. The mark on the
    // row above is enough to make this no divider.
    m_container.MouseMove(0, 50, 65);
    EXPECT_EQ(m_container.Cursor(), TContainerCursor::crDefault);
    m_container.MouseDown(gui::TMouseButton::mbLeft, 0, 50, 65);
    EXPECT_FALSE(m_container.Dragging());
}

TEST_F(TableControlContainerTest, MarkedFixedRowsFollowThePixelsPerInch) {
    m_container.SetTableDefinition(
        "<table><col width=100><tr height=75 scale><td>ResultGroupBox<tr height=75><td>"
        "PreviewWebFrm</table>");
    m_container.SetClientSize(200, 400);
    EXPECT_EQ(m_box.Bounds().Height(), 75);
    ScreenPixelsPerInch() = 120;
    m_container.AlignControls();
    // 75 x 120 / 96 = 93.75, rounded to 94. The row without the mark keeps its 75 pixels.
    EXPECT_EQ(m_box.Bounds().Height(), 94);
    EXPECT_EQ(m_preview.Bounds().Height(), 75);
    EXPECT_EQ(m_container.PixelsPerInch(), 120);
}

TEST_F(TableControlContainerTest, AutoSizingGivesTheHeightOfTheTableAtTheWidth) {
    m_container.SetTableDefinition(
        "<table cellspacing=5><col width=*><tr><td>ResultGroupBox<tr><td>PreviewWebFrm</table>");
    m_box.height = 30;
    m_preview.height = 45;
    std::int32_t width = 300;
    std::int32_t height = 0;
    // Width goes in and stays as it is, height comes back. Rows without a height take that of
    // their control, so the slots' heights must be set before this call.
    ASSERT_TRUE(m_container.CanAutoSize(width, height));
    EXPECT_EQ(width, 300);
    // The extent runs from the first row's top to the last row's end.
    EXPECT_EQ(height, 30 + 5 + 45);
}

TEST_F(TableControlContainerTest, ASeeThroughContainerShowsItsParentsBackground) {
    int parentPaints = 0;
    m_container.paintParentBackground = [&](gui::TCanvas& canvas, const gui::TRect& rect) {
        ++parentPaints;
        canvas.brush.color = gui::clNavy;
        canvas.FillRect(rect);
    };
    m_container.color = gui::clRed;
    gui::TBitmap picture(20, 20);
    m_container.Control().SetBounds(0, 0, 20, 20);
    m_container.Control().PaintTo(picture);
    EXPECT_EQ(picture.Pixel(5, 5), gui::clRed);
    m_container.SetTransparent(true);
    m_container.Control().PaintTo(picture);
    EXPECT_EQ(picture.Pixel(5, 5), gui::clNavy);
    // One call for two paints: the opaque container filled itself with its own colour and did not
    // ask the parent.
    EXPECT_EQ(parentPaints, 1);
}

}  // namespace
}  // namespace toolkit
