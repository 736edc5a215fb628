// Draws a grouped result list of fake objects from item, group and tip mark-up into a PNG kept
// under the build folder, and checks the hit tests, content rectangles and a few pixels of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeResults.h"
#include "RendererTestSupport.h"
#include "toolkit/render/CustomViewTable.h"

namespace toolkit {
namespace {

using fakes::TFakeResult;

const char* const kItemTable =
    "<table alternatebg=Unread alternatebgcolor=\"$00E0F0FF\" horzgrid gridcolor=clSilver>"
    "<col width=22><col width=*><col width=150><col width=90>"
    "<tr>"
    "<td rowspan=2 valign=middle align=center><property name=Checked checkbox>"
    "<td nowrap hottrack hotcolor=clRed hotstyle=[fsUnderline] Flaggedcolor=clMaroon>"
    "<property name=Title style=[fsBold]> <property name=Modified datetimeformat=yyyy-mm-dd "
    "emptytext=\"(no date)\" color=clGray>"
    "<td nowrap ellipsis=begin><property name=Path>"
    "<td valign=middle><property name=Progress progressbar dropshadow bgcolor=clNavy>"
    "<tr>"
    "<td colspan=2 maxlines=2 align=justify color=\"[clGray,clNavy]\">Size <property name=Size> "
    "bytes. This text is long enough "
    "to wrap and to be justified, and it ends with an ellipsis once it runs out of its two lines "
    "of room in the cell, "
    "which this sentence makes sure of by going on for a good while longer than two lines can hold"
    "<td nowrap ellipsis=middle><property name=Path>"
    "</table>";
const char* const kGroupTable =
    "<table groupbgcolor=clSkyBlue horzgrid gridcolor=clGray><col width=20><col width=*>"
    "<tr><td valign=middle align=center><property name=IsExpanded groupbutton>"
    "<td narrate style=[fsBold] color=clNavy><property name=Caption> (<property name=ItemCount> "
    "results)</table>";
const char* const kTipTable =
    "<table border=3><col maxwidth=240><tr><td><property name=Title style=[fsBold]><br><property "
    "name=Path></table>";

class ResultListPictureTest : public ::testing::Test, protected testing::HeadlessBase {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        // The palette colours the picture is checked against.
        gui::SetSystemColorOverride(5, gui::clWhite);
        gui::SetSystemColorOverride(13, gui::RGB(51, 153, 255));
        gui::SetSystemColorOverride(15, gui::RGB(240, 240, 240));
        fakes::CurrentList() = &list;
        results = fakes::MakeResults(9, 4);
        results[1]->title =
            "Result 0001 with a title much too long for its cell, cut with an ellipsis";
        renderer.SetBuilderClass(TableBuilderClass<fakes::TFakeRowBuilder>(), &kItemTable);
        renderer.onFetchItemType = [this](TZemCustomViewTableRenderer&, std::int32_t index,
                                          bool& group) { group = list.IsGroup(index); };
        renderer.SetTableDefinition(kItemTable);
        renderer.SetGroupTableDefinition(kGroupTable);
        renderer.SetTipTableDefinition(kTipTable);
        renderer.SetGrouped(true);
        view.SetBounds(0, 0, 560, 470);
        view.SetFocusOverride(0);  // the selection frame shows in a view without the focus
        list.SetGroupDefinition(&groups);
        fakes::ShowResults(list, view, renderer, results);
        // Group 02 collapsed: its glyph shows the collapsed state.
        list.GetGroup(list.GetCount() - 2)->SetExpanded(false);
        view.Relayout();
    }
    void TearDown() override {
        list.DetachView(&view);
        fakes::CurrentList() = nullptr;
        for (int index : {5, 13, 15}) {
            gui::SetSystemColorOverride(index, -1);
        }
    }
    std::int32_t RowTop(std::int32_t index) { return renderer.GetItemOffset(index); }
    TZemTableCell* ItemCell(std::int32_t row, std::int32_t cell) {
        return renderer.TableItems()
            .itemTable.Rows()[static_cast<std::size_t>(row)]
            ->cells[static_cast<std::size_t>(cell)]
            .get();
    }

    TCustomView view;
    TZemCustomViewTableRenderer renderer;
    TCustomViewGroupedObjectList list;
    fakes::TFakeGroupDefinition groups;
    std::vector<std::unique_ptr<TFakeResult>> results;
};

TEST_F(ResultListPictureTest, DrawsTheGroupedListAndAnswersHitTests) {
    // Entries: Group 00, results 0-3, Group 01, results 4-7, Group 02 (collapsed).
    ASSERT_EQ(list.GetCount(), 11);
    ASSERT_TRUE(list.IsGroup(0));
    ASSERT_TRUE(list.IsGroup(5));
    ASSERT_TRUE(list.IsGroup(10));
    view.SelectItem(3, true);
    view.SelectItem(4, true);

    // Hot tracking over the title of entry 2 (Result 0001) makes its title cell hot.
    TZemTableCell* titleCell = ItemCell(0, 1);
    const std::int32_t titleX = titleCell->rect.left + 4;
    const std::int32_t titleY = RowTop(2) + titleCell->rect.top + titleCell->rect.Height() / 2;
    view.DoMouseMove(0, titleX, titleY);
    ASSERT_EQ(renderer.HotItemIndex(), 2);
    EXPECT_EQ(renderer.HotCell(), titleCell);
    EXPECT_TRUE(renderer.HotOverGraphicalRenderer());
    EXPECT_EQ(gui::GetScreenCursor(), gui::TCursor::crHandPoint);  // the cell is "hottrack"
    EXPECT_EQ(renderer.ItemAtPoint(gui::TPoint{titleX, titleY}), 2);
    EXPECT_EQ(renderer.ItemAtPoint(gui::TPoint{5000, titleY}), -1);
    EXPECT_EQ(renderer.GetItemHint(5), "Group 01 (4 results)");

    gui::TBitmap picture;
    view.PaintTo(picture);
    const std::filesystem::path folder = UI_TOOLKIT_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(picture.SaveToPng((folder / "result-list.png").string()));

    // Content rectangles of the drawn rows (the row builders set their cells' bounds).
    TZemCustomViewTableItem* hot = renderer.TableItems().GetTableItem(2);
    TGraphicalRenderer* title = hot->Builder().GetCellRenderer(titleCell);
    title->SetBounds(gui::OffsetRect(titleCell->rect, 0, RowTop(2)));
    gui::TRect content;
    title->GetContentRect(content);
    EXPECT_EQ(content.left, titleCell->rect.left);
    EXPECT_LE(content.right, titleCell->rect.right);
    EXPECT_GT(content.right, titleCell->rect.right - 40);  // cut near the edge, then the ellipsis
    EXPECT_EQ(title->GetDrawList().back(), &title->Ellipsis());
    TZemTableCell* pathCell = ItemCell(0, 2);
    TGraphicalRenderer* path = hot->Builder().GetCellRenderer(pathCell);
    path->SetBounds(gui::OffsetRect(pathCell->rect, 0, RowTop(2)));
    path->GetContentRect(content);
    EXPECT_LE(content.right, pathCell->rect.right);
    EXPECT_EQ(path->GetDrawList().front(), &path->Ellipsis());  // begin ellipsis
    TZemTableCell* justified = ItemCell(1, 0);
    TGraphicalRenderer* wrapped = hot->Builder().GetCellRenderer(justified);
    wrapped->SetBounds(gui::OffsetRect(justified->rect, 0, RowTop(2)));
    ASSERT_EQ(wrapped->GetLineCount(), 2);
    EXPECT_GT(wrapped->GetLine(0)->spaceScale, 1.0f);
    EXPECT_EQ(wrapped->GetDrawList().back(), &wrapped->Ellipsis());
    TZemTableCell* middleCell = ItemCell(1, 1);
    TGraphicalRenderer* middle = hot->Builder().GetCellRenderer(middleCell);
    middle->SetBounds(gui::OffsetRect(middleCell->rect, 0, RowTop(2)));
    const auto& middleList = middle->GetDrawList();
    ASSERT_GT(middleList.size(), 2u);
    EXPECT_NE(middleList.front(), &middle->Ellipsis());
    EXPECT_NE(middleList.back(), &middle->Ellipsis());

    // Pixels: the group row's blend, an alternate row, the selection frame and its fill, a
    // full progress bar, the grid line.
    const std::int32_t right = view.ClientWidth() - 3;
    EXPECT_EQ(picture.Pixel(right, RowTop(0) + 2), BlendColors(gui::clWhite, gui::clSkyBlue, 64));
    // Result 0000 (entry 1) is unread: the alternate background.
    EXPECT_EQ(picture.Pixel(titleCell->rect.right - 2, RowTop(1) + 2),
              BlendColors(gui::clWhite, 0x00E0F0FF, 80));
    // Entry 3 (Result 0002, read) is selected in a view without the focus.
    EXPECT_EQ(picture.Pixel(0, RowTop(3) + 5), gui::RGB(51, 153, 255));
    EXPECT_EQ(picture.Pixel(titleCell->rect.right - 2, RowTop(3) + 2),
              BlendColors(gui::clWhite, gui::RGB(240, 240, 240), 70));
    // Result 0005 (entry 7) has progress 115: a full bar in the brush colour.
    TZemTableCell* barCell = ItemCell(0, 3);
    const std::int32_t barY = RowTop(7) + barCell->rect.top + barCell->rect.Height() / 2;
    EXPECT_EQ(picture.Pixel(barCell->rect.right - 6, barY), gui::clNavy);
    // Result 0001 (entry 2) has progress 23: empty at the bar's right end.
    const std::int32_t emptyBarY = RowTop(2) + barCell->rect.top + barCell->rect.Height() / 2;
    EXPECT_NE(picture.Pixel(barCell->rect.right - 6, emptyBarY), gui::clNavy);
    // The grid line under entry 2 (not selected).
    EXPECT_EQ(picture.Pixel(right, RowTop(3) - 1), gui::clSilver);
    // Between the two selected rows no grid line.
    EXPECT_NE(picture.Pixel(right - 5, RowTop(4) - 1), gui::clSilver);
}

}  // namespace
}  // namespace toolkit
