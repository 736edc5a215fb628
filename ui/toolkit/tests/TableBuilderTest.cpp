/*
 * Feeds small table definitions through TZemTableBuilder and checks the renderer a cell ends up
 * with: its text, its ranges, the canvas state at a character position and its graphical objects.
 * The fixture parses a definition into its one table, runs the builder bound to that table and
 * hands out the renderer of the first cell. Builder callbacks decide which cells and elements are
 * taken in, so a test sets them before it builds. Positions count from 1 through the cell's text.
 * The last test calls StringToSetValue directly, without a table.
 */
#include "toolkit/render/TableBuilder.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"

namespace toolkit {
namespace {

class TableBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
    // Indexes the first row and its first cell without a check, so the definition must hold at
    // least one cell. Cells elsewhere are fetched from the builder by their pointer.
    TGraphicalRenderer& Build(const std::string& definition) {
        table.SetTableDefinition(definition);
        builder.Build();
        return *builder.GetCellRenderer(table.Rows()[0]->cells[0].get());
    }
    // The found object is cast and dereferenced unchecked: position must be one that a state of
    // this renderer covers.
    const TCanvasState& StateAt(TGraphicalRenderer& r, std::int32_t position) {
        return *static_cast<TCanvasState*>(r.GetStates().FindObject(position));
    }
    TZemTable table;
    // Holds the address of table, which is declared first and so outlives the builder.
    TZemTableBuilder builder{&table};
};

TEST_F(TableBuilderTest, ElementTextAndRangesFollowTheCellText) {
    TGraphicalRenderer& r = Build("<table><tr><td>Hello<b color=clRed> world</table>");
    EXPECT_EQ(r.Text(), "Hello world");
    const TRangeList* ranges = builder.GetCellRanges(table.Rows()[0]->cells[0].get());
    ASSERT_EQ(ranges->GetCount(), 2);
    // "Hello" fills positions 1 to 5, so the element's text, with its leading blank, runs from 6
    // to 11.
    EXPECT_EQ(ranges->GetItem(1)->Start(), 6);
    EXPECT_EQ(ranges->GetItem(1)->GetLast(), 11);
    EXPECT_EQ(StateAt(r, 6).font.color, gui::clRed);
    EXPECT_EQ(StateAt(r, 1).font.color, gui::clWindowText);
}

TEST_F(TableBuilderTest, LineBreakElementsAndTheirCleanUp) {
    // Each break adds a carriage return and line feed, so two in a row leave an empty line.
    EXPECT_EQ(Build("<table><tr><td>a<br><br>b</table>").Text(), "a\r\n\r\nb");
    // A break before the first text is dropped, and so are the blanks at the end.
    EXPECT_EQ(Build("<table><tr><td><br>b  </table>").Text(), "b");
    // "br" in another case is no line break.
    EXPECT_EQ(Build("<table><tr><td>  \x01 x<BR>y</table>").Text(), "xy");
}

TEST_F(TableBuilderTest, ColourListsAverageAndBadValuesAreIgnored) {
    struct Case {
        const char* attribute;
        gui::TColor expected;
    };
    // Colours in a list are averaged per channel and rounded down: red and blue give 255 / 2 =
    // 127, three colours give 255 / 3 = 85. One unknown name voids the whole list, and the cell's
    // green stays.
    const Case cases[] = {
        {"color=\"[clRed,clBlue]\"", gui::RGB(127, 0, 127)},
        {"color=\"[clRed, clBlue, $00FF00]\"", gui::RGB(85, 85, 85)},
        {"color=clNoColour", gui::clGreen},
        {"color=\"[clRed,nothing]\"", gui::clGreen},
        {"color=", gui::clGreen},
    };
    for (const Case& c : cases) {
        TGraphicalRenderer& r =
            Build(std::string("<table><tr><td color=clGreen>ab<i ") + c.attribute + ">cd</table>");
        // "ab" takes positions 1 and 2, so 3 is the first character under the element's style.
        EXPECT_EQ(StateAt(r, 3).font.color, c.expected) << c.attribute;
        EXPECT_EQ(StateAt(r, 3).pen.color, c.expected) << c.attribute;
    }
}

TEST_F(TableBuilderTest, StyleSetsAddAndSizeMarksItsFlagEvenWhenNoNumber) {
    struct Case {
        const char* attribute;
        gui::TFontStyles expected;
    };
    // A blank after the comma becomes part of the next name, so " fsItalic" matches nothing. An
    // empty piece ends the list, which is why "[,fsItalic]" sets no style.
    const Case cases[] = {
        {"style=\"[fsBold,fsItalic]\"", gui::fsBold | gui::fsItalic},
        {"style=\"[fsBold, fsItalic]\"", gui::fsBold},
        {"style=\"[fsItalic]\"", gui::fsBold | gui::fsItalic},  // bold from the cell stays
        {"style=\"[,fsItalic]\"", 0},
        {"style=x", 0},
    };
    for (const Case& c : cases) {
        // Picks one case by its exact text; if that case is reworded, this string must change with
        // it, or the cell loses its bold.
        const bool cellBold = std::string(c.attribute) == "style=\"[fsItalic]\"";
        TGraphicalRenderer& r =
            Build(std::string("<table><tr><td") + (cellBold ? " style=[fsBold]" : "") + ">ab<i " +
                  c.attribute + ">cd</table>");
        EXPECT_EQ(StateAt(r, 3).font.style, c.expected) << c.attribute;
    }
    TStyleObject style;
    style.attributes = {"size=big"};
    style.ApplyAttributes("");
    EXPECT_EQ(style.flags, static_cast<TCanvasStateFlags>(csfFontSize));
    EXPECT_EQ(style.state->font.size, gui::kDefaultFontSize);
    style.attributes = {"hotcolor=clRed", "color=clBlue"};
    style.flags = 0;
    // The prefix selects "hotcolor"; had the plain "color" been read, the font would be blue.
    style.ApplyAttributes("hot");
    EXPECT_EQ(style.state->font.color, gui::clRed);
}

TEST_F(TableBuilderTest, RefusedCellsKeepAnEmptyRendererAndRefusedElementsDropTheirText) {
    builder.onCellPrepare = [](TZemTableBuilder&, TBuilderCallbackObject& cb, bool& go) {
        go = cb.cell->column != 0;
    };
    builder.onTagPrepare = [](TZemTableBuilder&, TBuilderCallbackObject& cb, bool& go) {
        go = cb.contentObject->tag != "hide";
    };
    table.SetTableDefinition("<table><tr><td>gone<td>a<hide>b<show>c</table>");
    builder.Build();
    // A refused cell still counts and still has a renderer, only without text.
    EXPECT_EQ(builder.GetCellCount(), 2);
    EXPECT_EQ(builder.GetCellRenderer(table.Rows()[0]->cells[0].get())->Text(), "");
    // "b" belongs to the refused element and goes with it, while "c" belongs to the next element
    // and stays.
    EXPECT_EQ(builder.GetCellRenderer(table.Rows()[0]->cells[1].get())->Text(), "ac");
}

TEST_F(TableBuilderTest, ContentObjectsLandAtTheirElementsAndTheCellAlignsItsParagraphs) {
    builder.onGetTagObject = [](TZemTableBuilder& b, TBuilderCallbackObject& cb) {
        if (cb.contentObject->tag == "bar") {
            b.GetBuilderGraphicalObject<TProgressGraphicalObject>(cb);
        }
    };
    TGraphicalRenderer& r = Build("<table><tr><td align=right>ab<bar>cd<bar></table>");
    auto& objects = r.GetGraphicalObjects();
    std::vector<std::int32_t> bars;
    for (std::int32_t i = 0; i < objects.GetCount(); ++i) {
        if (dynamic_cast<TProgressGraphicalObject*>(objects.GetObject(i)) != nullptr) {
            bars.push_back(objects.GetObject(i)->Start());
        }
    }
    // An object takes up one position itself: "ab" is 1 and 2, the first bar 3, "cd" 4 and 5, the
    // second bar 6.
    EXPECT_EQ(bars, (std::vector<std::int32_t>{3, 6}));
    EXPECT_EQ(r.GetParagraph(0)->Align(), TParagraphAlign::paRight);
}

TEST_F(TableBuilderTest, AnElementWithAnEmptyRangeGetsNoStyleRun) {
    int styled = 0;
    builder.onGetTagStyle = [&styled](TZemTableBuilder&, TBuilderCallbackObject& cb,
                                      TStyleObject&) {
        styled += cb.contentObject->tag == "a" ? 1 : 0;
    };
    // The first element has no text before the next one begins, so both would start at 3; only the
    // second may colour that position.
    TGraphicalRenderer& r = Build("<table><tr><td>xy<a color=clRed><b color=clBlue>z</table>");
    EXPECT_EQ(styled, 0);
    EXPECT_EQ(StateAt(r, 3).font.color, gui::clBlue);
    EXPECT_EQ(StateAt(r, 2).font.color, gui::clWindowText);
}

TEST(StringToSetValueTest, PiecesAreElementNamesUntilAnEmptyOne) {
    // The bit set beforehand must survive: names found are added to the value, and the unknown one
    // is skipped without ending the list.
    std::uint32_t value = 0x100;
    StringToSetValue("[fsUnderline,bogus,fsStrikeOut]", FontStylesInfo(), value);
    EXPECT_EQ(value, 0x100u | gui::fsUnderline | gui::fsStrikeOut);
    value = 0;
    StringToSetValue("x", FontStylesInfo(), value);
    EXPECT_EQ(value, 0u);
}

}  // namespace
}  // namespace toolkit
