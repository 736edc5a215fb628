/*
 * Follows table mark-up from text to laid-out rows and columns. ParseTableMarkup turns the text
 * into rows, cells and content elements or refuses it with a reason. TZemTable takes a definition,
 * and SetBounds then makes it work out sizes, asking the callbacks about automatic ones, so these
 * are set beforehand. Hit tests and divider resizing read and change that layout. A refused
 * definition or a damaged stream leaves the earlier table as it was, and a directory of seed files
 * is run through parsing and layout at the end.
 */
#include "toolkit/viewbase/TableMarkup.h"

#include <gtest/gtest.h>

#include "vcl/Stream.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolkit/viewbase/ZemTable.h"

namespace toolkit {
namespace {

TEST(TableMarkupTest, MalformedDefinitionsAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;  // empty: accepted
    };
    // End tags for rows and cells may be left out, names may be in either case, and white space
    // around the table is allowed; other text out there is refused.
    const Case cases[] = {
        {"<table><col><tr><td></table>", ""},
        {"  <table>\r\n<col>\n<tr><td>x</td></tr></table>  ", ""},
        {"<TABLE><COL><TR><TD>x</TABLE>", ""},
        {"", "No table"},
        {"<table><tr><td>x", "not ended"},
        {"<table><tr><td", "not closed"},
        {"<table><tr><td a=\"x></table>", "quoted value"},
        {"<table><td>x</table>", "cell outside a row"},
        {"<table><b>x</table>", "element outside a cell"},
        {"<tr><td></table>", "before the table"},
        {"x<table></table>", "outside the table"},
        {"<table></table>tail", "outside the table"},
        {"<table></table><td>", "after the end"},
        {"<table><table></table>", "inside a table"},
        {"<table><tr><td><></table>", "without a name"},
        {"<table><tr><col></table>", "after the first row"},
        {"<table><tr><td><!-- open</table>", "comment"},
    };
    for (const Case& c : cases) {
        TMarkupTable table;
        std::string error;
        const bool ok = ParseTableMarkup(c.text, table, error);
        // An empty reason marks a case that must parse. Otherwise the reason is a fragment looked
        // for in the message, so a message may be reworded as long as it keeps that fragment.
        if (*c.reason == '\0') {
            EXPECT_TRUE(ok) << c.text << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        }
    }
}

TEST(TableMarkupTest, CellsHoldContentElementsAttributesAndDecodedText) {
    TMarkupTable table;
    std::string error;
    ASSERT_TRUE(ParseTableMarkup(
        "<table border=2 horzgrid><col width=\"50%\"><tr height=20>"
        "<td align=right nowrap>Hello\r\n <b color='clRed' bold> w&#246;rld&amp;&lt;x&gt;</b>!"
        "<td>&#128512;&#x41;&unknown;</table>",
        table, error))
        << error;
    // An attribute without a value is kept as a bare word beside the name=value lines.
    EXPECT_EQ(table.attributes, (TAttributeLines{"border=2", "horzgrid"}));
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    const TMarkupCell& cell = table.rows[0].cells[0];
    // The line break and the blanks around it shrink to a single blank.
    EXPECT_EQ(cell.content, "Hello ");
    ASSERT_EQ(cell.elements.size(), 2u);
    EXPECT_EQ(cell.elements[0].tag, "b");
    EXPECT_EQ(cell.elements[0].attributes, (TAttributeLines{"color=clRed", "bold"}));
    // Character references are decoded to UTF-8: 246 becomes the two bytes C3 B6. The quotes
    // around the attribute value are gone, too.
    EXPECT_EQ(cell.elements[0].content, " w\xC3\xB6rld&<x>");
    // An end tag is an element of its own, named with its slash, and holds the text that follows
    // it.
    EXPECT_EQ(cell.elements[1].tag, "/b");
    EXPECT_EQ(cell.elements[1].content, "!");
    EXPECT_TRUE(HasBareWord(cell.attributes, "NOWRAP"));
    EXPECT_EQ(AttributeValue(cell.attributes, "ALIGN"), "right");
    // The expected text is in two literals because "A" is a hex digit and would otherwise be read
    // as part of the last escape. An unknown reference stays as written.
    EXPECT_EQ(table.rows[0].cells[1].content,
              "\xF0\x9F\x98\x80"
              "A&unknown;");
    // Escaping and then decoding must give back the same text, quotes and ampersand included.
    EXPECT_EQ(DecodeMarkupText(EscapeMarkupText("a<b>&\"c\"")), "a<b>&\"c\"");
    EXPECT_EQ(EscapeMarkupText("<"), "&#60;");
}

class ZemTableTest : public ::testing::Test {
protected:
    TZemTable table;
};

TEST_F(ZemTableTest, ColumnsGetFixedPercentageProportionalAndAutomaticWidths) {
    // Ten pixels per character: the automatic column holds "abcd" and asks for 40. The other
    // columns have sizes of their own, so their text does not count.
    table.onGetCellWidth = [](TZemTable&, TZemTableCell& cell, std::int32_t& width) {
        width = static_cast<std::int32_t>(cell.content.size()) * 10;
    };
    table.SetTableDefinition(
        "<table border=1 cellspacing=2><col width=30><col width=10%><col width=*><col "
        "width=2*><col>"
        "<tr><td>a<td>b<td>c<td>d<td>abcd</table>");
    table.SetBounds(0, 0, 0, 240);
    // Room for columns: 240 - 2 x 1 - 6 x 2 = 226; fixed 30, auto 40, 10 % = 22, the 134 left
    // shared 1 : 2.
    std::vector<std::int32_t> sizes;
    for (auto& c : table.Columns()) {
        sizes.push_back(c->size);
    }
    // 10 % of 226 is 22.6, cut to 22. A third of 134 is cut to 44 and the double share gets 90, so
    // the five sizes add up to 226 again and no pixel is lost to rounding.
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{30, 22, 44, 90, 40}));
    // Border 1 and spacing 2 come before the first column; the next starts at 3 + 30 + 2 = 35.
    EXPECT_EQ(table.Columns()[0]->origin, 3);
    EXPECT_EQ(table.Columns()[1]->origin, 35);
    gui::TRect extent;
    table.GetExtent(extent);
    // The extent reaches one pixel beyond the columns on either side, hence 3 - 1 on the left.
    EXPECT_EQ(extent.left, 2);
    EXPECT_EQ(extent.right, table.Columns()[4]->End() + 1);
}

TEST_F(ZemTableTest, RowsAskTheirCellsAndSpansPlaceCells) {
    table.onGetCellHeight = [](TZemTable&, TZemTableCell& cell, std::int32_t& height,
                               std::int32_t width) {
        height = cell.content == "tall" ? 50 : 10;
        // A width above zero shows that the columns are already laid out when the rows ask for
        // heights.
        EXPECT_GT(width, 0);
    };
    table.SetTableDefinition(
        "<table><col width=20><col width=30><col width=40>"
        "<tr><td rowspan=2>tall<td colspan=2>wide<tr><td>x<td>y<tr height=7><td "
        "colspan=9>z</table>");
    table.SetBounds(0, 0, 0, 200);
    ASSERT_EQ(table.RowCount(), 3);
    // The cell spanning two rows does not stretch its first row, which takes 10 from the other
    // cell. The second row then grows to 50 - 10 = 40.
    EXPECT_EQ(table.Rows()[0]->size, 10);
    // The row-spanning cell needs 50: its last row grows.
    EXPECT_EQ(table.Rows()[1]->size, 40);
    // The fixed height wins over the 10 the callback would give.
    EXPECT_EQ(table.Rows()[2]->size, 7);
    TZemTableCell& wide = *table.Rows()[0]->cells[1];
    // Covers the columns of 30 and 40 after the first one of 20: from 20 to 90.
    EXPECT_EQ(wide.rect, (gui::TRect{20, 0, 90, 10}));
    TZemTableCell& x = *table.Rows()[1]->cells[0];
    EXPECT_EQ(x.column, 1);  // the slot under the row span is taken
    EXPECT_EQ(x.rect, (gui::TRect{20, 10, 50, 50}));
    // A column span past the last column makes implicit columns of no width.
    EXPECT_EQ(table.Rows()[2]->cells[0]->colSpan, 9);
    // Three declared columns and six implicit ones.
    EXPECT_EQ(table.ColumnCount(), 9);

    TZemTableHitRecord hit;
    hit.point = {25, 30};
    table.HitTest(hit);
    // The result is 2 on a cell, 1 on a divider and 0 outside the table.
    EXPECT_EQ(hit.result, 2);
    EXPECT_EQ(hit.cell, &x);
    hit.point = {500, 500};
    table.HitTest(hit);
    EXPECT_EQ(hit.result, 0);
}

TEST_F(ZemTableTest, CellAttributesGiveAlignmentLinesAndEllipsis) {
    table.SetTableDefinition(
        "<table valign=bottom><col><tr><td nowrap ellipsis=MIDDLE align=justify>a"
        "<td maxlines=3 ellipsis=begin valign=top>b<td>c</table>");
    auto& cells = table.Rows()[0]->cells;
    // "nowrap" works as a limit of one line. Values such as MIDDLE are read in either case.
    EXPECT_EQ(cells[0]->maxLines, 1);
    EXPECT_EQ(cells[0]->ellipsisPos, TEllipsisPos::epMiddle);
    EXPECT_EQ(cells[0]->align, TZemTableHorizontalAlign::haJustify);
    EXPECT_EQ(cells[0]->valign, TZemTableVerticalAlign::vaBottom);  // from the table
    EXPECT_EQ(cells[1]->maxLines, 3);
    EXPECT_EQ(cells[1]->ellipsisPos, TEllipsisPos::epBegin);
    EXPECT_EQ(cells[1]->valign, TZemTableVerticalAlign::vaTop);
    // Without attributes a cell has the limit 0 and puts its ellipsis at the end.
    EXPECT_EQ(cells[2]->maxLines, 0);
    EXPECT_EQ(cells[2]->ellipsisPos, TEllipsisPos::epEnd);
}

TEST_F(ZemTableTest, AMalformedDefinitionRaisesAndKeepsTheTable) {
    table.SetTableDefinition("<table><col><tr><td>kept</table>");
    // Both the definition text and the parsed rows must survive, so the new text has to be parsed
    // in full before anything is replaced.
    EXPECT_THROW(table.SetTableDefinition("<table><tr><td>lost"), EZemTableError);
    EXPECT_EQ(table.TableDefinition(), "<table><col><tr><td>kept</table>");
    EXPECT_EQ(table.Rows()[0]->cells[0]->content, "kept");
    // Sizes out of proportion to the text are refused, not allocated.
    std::string error;
    // The Try form reports a refusal by its result and the error text where the other one raises.
    EXPECT_FALSE(table.TrySetTableDefinition(
        "<table><tr><td colspan=999999><td colspan=1024></table>", error));
}

TEST_F(ZemTableTest, ADividerResizeTakesRoomFromTheNextProportionalColumn) {
    table.SetTableDefinition(
        "<table cellspacing=2><col width=50><col width=*><col width=20 noresize><tr "
        "height=10><td><td><td></table>");
    table.SetBounds(0, 0, 10, 178);
    // Four gaps of 2 and the fixed 50 and 20 leave 178 - 8 - 70 = 100 for the proportional column.
    EXPECT_EQ(table.Columns()[1]->size, 100);
    TZemTableHitRecord hit;
    // The first column runs from 2 to 52, so 53 lies in the gap before the second one at 54.
    hit.point = {53, 5};
    table.HitTest(hit);
    ASSERT_EQ(hit.result, 1);
    EXPECT_TRUE(hit.columnDivider);
    EXPECT_EQ(hit.column, table.Columns()[0].get());
    // The divider before a column that may not be resized is none.
    hit.point = {155, 5};
    table.HitTest(hit);
    EXPECT_NE(hit.result, 1);

    TZemTableColumn& first = *table.Columns()[0];
    first.BeginResize(53);
    // The pointer moved by 20, so the column grows from 50 to 70 and its neighbour shrinks from
    // 100 to 80. A second call with the same position changes nothing and returns false.
    EXPECT_TRUE(first.ResizeTo(73));
    EXPECT_EQ(first.size, 70);
    EXPECT_EQ(first.sizeType, TZemTableSizeType::stFixed);
    EXPECT_EQ(table.Columns()[1]->size, 80);
    EXPECT_FALSE(first.ResizeTo(73));
    // Passing true gives up the resize: both columns return to the sizes they had at BeginResize.
    first.EndResize(true);
    EXPECT_EQ(first.size, 50);
    EXPECT_EQ(table.Columns()[1]->size, 100);
}

// The fuzz target's seeds and every crasher committed beside them: each is refused with a message
// or laid out, never more.
TEST(ZemTableStreamTest, SavedTableLoadsBackWholeAndDamageChangesNothing) {
    TZemTable saved;
    saved.SetTableDefinition(
        "<table border=2 cellspacing=3><col width=40><col width=*><tr><td>a</td><td>b</td>"
        "<tr><td colspan=2>c</td></table>");
    vcl::TMemoryStream stream;
    saved.SaveToStream(stream);

    TZemTable loaded;
    // The write left the position at the end; loading starts wherever the stream stands.
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.TableDefinition(), saved.TableDefinition());
    EXPECT_EQ(loaded.Columns().size(), 2u);
    EXPECT_EQ(loaded.Rows().size(), 2u);
    EXPECT_EQ(loaded.Border(), 2);
    EXPECT_EQ(loaded.CellSpacing(), 3);

    // Every cut of the stream is refused by the filer, and the table keeps what it had.
    const auto* bytes = static_cast<const char*>(stream.Memory());
    // Runs through the lengths from 0 to one byte less than the whole, so even a missing last byte
    // must raise.
    for (std::int64_t cut = 0; cut < stream.GetSize(); ++cut) {
        vcl::TMemoryStream part;
        if (cut > 0) {
            part.WriteBuffer(bytes, static_cast<std::int32_t>(cut));
        }
        part.SetPosition(0);
        // A new table for each cut, so that what one failed load leaves behind cannot hide the
        // effect of the next.
        TZemTable table;
        table.SetTableDefinition("<table><col><tr><td>kept</td></table>");
        EXPECT_THROW(table.LoadFromStream(part), vcl::Exception) << cut;
        EXPECT_EQ(table.TableDefinition(), "<table><col><tr><td>kept</td></table>") << cut;
    }
}

TEST(TableMarkupFuzzSeedsTest, EverySeedParsesOrIsRefused) {
    std::int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(UI_TOOLKIT_FUZZ_SEEDS_DIR)) {
        // Binary mode hands the bytes to the parser unchanged, line ends and control characters
        // included.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        TZemTable table;
        table.onGetCellWidth = [](TZemTable&, TZemTableCell& cell, std::int32_t& width) {
            width = static_cast<std::int32_t>(cell.content.size()) * 7;
        };
        std::string error;
        // Either outcome is fine, but an accepted seed must survive layout with an extent that is
        // not reversed, and a refused one must say why.
        if (table.TrySetTableDefinition(content.str(), error)) {
            table.SetBounds(0, 0, 0, 400);
            gui::TRect extent;
            table.GetExtent(extent);
            EXPECT_GE(extent.right, extent.left) << entry.path();
        } else {
            EXPECT_FALSE(error.empty()) << entry.path();
        }
        ++files;
    }
    // Keeps the test from passing on an empty directory, where the loop would check nothing.
    EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace toolkit
