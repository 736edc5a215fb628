#include "render/TableControlContainer.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"

namespace toolkit {
namespace {

const char* const kResultFrame =
    "<table cellspacing=10><col width=*>\n<tr minheight=75 height=4*><td>ResultGroupBox\n"
    "<tr minheight=25 height=3*><td>PreviewWebFrm\n</table>";

class TableControlContainerTest : public testing::HeadlessBase, public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        box_.height = 20;
        preview_.height = 20;
        label_.windowed = false;
        for (TControlSlot* slot : {&box_, &label_, &result_, &preview_, &hidden_}) {
            container_.InsertControl(*slot);
        }
    }
    void TearDown() override { ScreenPixelsPerInch() = 96; }

    TZemTableControlContainer container_;
    TControlSlot box_{"ResultGroupBox"};
    TControlSlot label_{"Label"};
    TControlSlot result_{"Result"};
    TControlSlot preview_{"previewwebfrm"};
    TControlSlot hidden_{"Hidden"};
};

TEST_F(TableControlContainerTest, NamedChildrenAreShownPlacedAndOrdered) {
    container_.SetTableDefinition(kResultFrame);
    container_.SetClientSize(400, 380);
    EXPECT_TRUE(box_.Visible());
    EXPECT_TRUE(preview_.Visible());
    // A name inside another word is shown, though no cell holds it.
    EXPECT_TRUE(result_.Visible());
    EXPECT_FALSE(hidden_.Visible());
    EXPECT_FALSE(label_.Visible());
    EXPECT_EQ(box_.Bounds(), gui::Bounds(10, 10, 380, 200));
    EXPECT_EQ(preview_.Bounds(), gui::Bounds(10, 220, 380, 150));
    EXPECT_EQ(result_.Bounds(), gui::TRect());
    EXPECT_EQ(box_.tabOrder, 0);
    EXPECT_EQ(preview_.tabOrder, 1);
    EXPECT_EQ(result_.tabOrder, -1);

    container_.SetScrollPosition(0, 15);
    EXPECT_EQ(box_.Bounds(), gui::Bounds(10, -5, 380, 200));
    container_.SetScrollPosition(0, 0);

    // A new list of children: the order follows the cells, not the list.
    container_.SetTableDefinition(
        "<table><col><col><tr><td>previewwebfrm<td>Label<td>ResultGroupBox</table>");
    EXPECT_EQ(preview_.tabOrder, 0);
    EXPECT_EQ(box_.tabOrder, 1);
    EXPECT_TRUE(label_.Visible());
}

TEST_F(TableControlContainerTest, ADividerIsDraggedAndEscapePutsItBack) {
    container_.SetTableDefinition(kResultFrame);
    container_.SetClientSize(400, 380);
    const std::int32_t divider = 215;
    container_.MouseMove(0, 100, divider);
    EXPECT_EQ(container_.Cursor(), TContainerCursor::crSizeNS);
    container_.MouseDown(gui::TMouseButton::mbLeft, 0, 100, divider);
    ASSERT_TRUE(container_.Dragging());
    EXPECT_EQ(container_.ScreenCursor(), TContainerCursor::crSizeNS);
    EXPECT_EQ(container_.Cursor(), TContainerCursor::crDefault);
    container_.MouseMove(0, 100, divider + 40);
    EXPECT_EQ(box_.Bounds().Height(), 240);
    EXPECT_EQ(preview_.Bounds().Height(), 110);
    EXPECT_TRUE(container_.WantSpecialKey(gui::VK_ESCAPE));
    EXPECT_FALSE(container_.Dragging());
    EXPECT_EQ(box_.Bounds().Height(), 200);
    EXPECT_EQ(preview_.Bounds().Height(), 150);
    EXPECT_FALSE(container_.WantSpecialKey(gui::VK_ESCAPE));

    // Dragged and released: the sizes stay and travel through a saved table.
    container_.MouseMove(0, 100, divider);
    container_.MouseDown(gui::TMouseButton::mbLeft, 0, 100, divider);
    container_.MouseMove(0, 100, divider - 60);
    container_.MouseUp(gui::TMouseButton::mbLeft, 0, 100, divider - 60);
    EXPECT_FALSE(container_.Dragging());
    EXPECT_EQ(box_.Bounds().Height(), 140);
    vcl::TMemoryStream saved;
    container_.SaveTableToStream(saved);

    TZemTableControlContainer other;
    TControlSlot box{"ResultGroupBox"};
    TControlSlot preview{"PreviewWebFrm"};
    other.InsertControl(box);
    other.InsertControl(preview);
    other.SetTableDefinition(kResultFrame);
    other.SetClientSize(400, 380);
    saved.SetPosition(0);
    other.LoadTableFromStream(saved);
    EXPECT_EQ(box.Bounds().Height(), 140);
    EXPECT_EQ(preview.Bounds(), preview_.Bounds());

    // A saved table cut inside its sizes changes no size.
    vcl::TMemoryStream cut;
    cut.WriteBuffer(saved.Memory(), static_cast<std::int32_t>(saved.GetSize() - 3));
    TZemTableControlContainer fresh;
    TControlSlot freshBox{"ResultGroupBox"};
    fresh.InsertControl(freshBox);
    fresh.SetTableDefinition(kResultFrame);
    fresh.SetClientSize(400, 380);
    cut.SetPosition(0);
    fresh.LoadTableFromStream(cut);
    EXPECT_EQ(freshBox.Bounds().Height(), 200);

    // A cancel ends a drag with the old sizes; so does a new mark-up.
    container_.MouseMove(0, 100, 155);
    container_.MouseDown(gui::TMouseButton::mbLeft, 0, 100, 155);
    ASSERT_TRUE(container_.Dragging());
    container_.MouseMove(0, 100, 175);
    container_.CancelMode();
    EXPECT_EQ(box_.Bounds().Height(), 140);
}

TEST_F(TableControlContainerTest, ARowMarkedNoResizeCannotBeDragged) {
    container_.SetTableDefinition(
        "<table cellspacing=10><col width=*><tr height=50 noresize><td>ResultGroupBox"
        "<tr height=*><td>PreviewWebFrm</table>");
    container_.SetClientSize(200, 200);
    container_.MouseMove(0, 50, 65);
    EXPECT_EQ(container_.Cursor(), TContainerCursor::crDefault);
    container_.MouseDown(gui::TMouseButton::mbLeft, 0, 50, 65);
    EXPECT_FALSE(container_.Dragging());
}

TEST_F(TableControlContainerTest, MarkedFixedRowsFollowThePixelsPerInch) {
    container_.SetTableDefinition(
        "<table><col width=100><tr height=75 scale><td>ResultGroupBox<tr height=75><td>"
        "PreviewWebFrm</table>");
    container_.SetClientSize(200, 400);
    EXPECT_EQ(box_.Bounds().Height(), 75);
    ScreenPixelsPerInch() = 120;
    container_.AlignControls();
    EXPECT_EQ(box_.Bounds().Height(), 94);
    EXPECT_EQ(preview_.Bounds().Height(), 75);
    EXPECT_EQ(container_.PixelsPerInch(), 120);
}

TEST_F(TableControlContainerTest, AutoSizingGivesTheHeightOfTheTableAtTheWidth) {
    container_.SetTableDefinition(
        "<table cellspacing=5><col width=*><tr><td>ResultGroupBox<tr><td>PreviewWebFrm</table>");
    box_.height = 30;
    preview_.height = 45;
    std::int32_t width = 300;
    std::int32_t height = 0;
    ASSERT_TRUE(container_.CanAutoSize(width, height));
    EXPECT_EQ(width, 300);
    // The extent runs from the first row's top to the last row's end.
    EXPECT_EQ(height, 30 + 5 + 45);
}

TEST_F(TableControlContainerTest, ASeeThroughContainerShowsItsParentsBackground) {
    int parentPaints = 0;
    container_.paintParentBackground = [&](gui::TCanvas& canvas, const gui::TRect& rect) {
        ++parentPaints;
        canvas.brush.color = gui::clNavy;
        canvas.FillRect(rect);
    };
    container_.color = gui::clRed;
    gui::TBitmap picture(20, 20);
    container_.Control().SetBounds(0, 0, 20, 20);
    container_.Control().PaintTo(picture);
    EXPECT_EQ(picture.Pixel(5, 5), gui::clRed);
    container_.SetTransparent(true);
    container_.Control().PaintTo(picture);
    EXPECT_EQ(picture.Pixel(5, 5), gui::clNavy);
    EXPECT_EQ(parentPaints, 1);
}

}  // namespace
}  // namespace toolkit
