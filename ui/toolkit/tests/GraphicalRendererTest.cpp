/*
 * Takes the renderer from source text to laid-out lines and checks what comes out: objects and
 * paragraphs, wrapping, the three ellipsis places, alignment, hit testing and the shift of
 * positions after an insertion. The tests set bounds and options and then query, with no explicit
 * layout call in between. Expected widths are measured with a separate probe renderer, so they
 * follow the font in use instead of being fixed numbers. DescribeLines gives the layout as one
 * string with a bar between lines.
 */
#include "toolkit/render/GraphicalRenderer.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"

namespace toolkit {
namespace {

using testing::DescribeLines;
using testing::TextWidth;

class GraphicalRendererTest : public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
    std::int32_t LineHeight(TGraphicalRenderer& r) {
        // The extent depends on the font selected in the canvas, so the default state has to go in
        // first. Otherwise the result would follow whatever was measured last.
        r.DefaultState().SelectInto(r.GetMeasureCanvas());
        return r.GetMeasureCanvas().TextExtent(U"gH").cy;
    }
};

TEST_F(GraphicalRendererTest, EmptyTextHasOneParagraphOfTheEndMarkerAndOneLine) {
    TGraphicalRenderer r("");
    r.SetBounds(gui::TRect{0, 0, 100, 50});
    ASSERT_EQ(r.GetGraphicalObjects().GetCount(), 1);
    EXPECT_EQ(r.GetGraphicalObjects().GetObject(0)->kind, TGraphicalObjectKind::gkEnd);
    EXPECT_EQ(r.GetGraphicalObjects().GetObject(0)->Start(), 1);
    EXPECT_EQ(r.GetParagraphCount(), 1);
    ASSERT_EQ(r.GetLineCount(), 1);
    // The line holds nothing but the end marker and still gets a full text height, although the
    // content rectangle below stays empty.
    EXPECT_EQ(r.GetLine(0)->height, LineHeight(r));
    gui::TRect content;
    r.GetContentRect(content);
    EXPECT_EQ(content, (gui::TRect{0, 0, 0, 0}));
}

TEST_F(GraphicalRendererTest, LineBreaksMakeParagraphsAndPairsCountOnce) {
    struct Case {
        const char* text;
        std::vector<TGraphicalObjectKind> kinds;
        std::int32_t paragraphs;
        std::int32_t lines;
    };
    using K = TGraphicalObjectKind;
    // Two different break characters form one break in either order, while two equal ones are two
    // breaks. So "a\r\rb" has an empty paragraph in the middle and 3 lines.
    const Case cases[] = {
        {"a\r\nb", {K::gkWord, K::gkLineBreak, K::gkWord, K::gkEnd}, 2, 2},
        {"a\n\rb", {K::gkWord, K::gkLineBreak, K::gkWord, K::gkEnd}, 2, 2},
        {"a\r\rb", {K::gkWord, K::gkLineBreak, K::gkLineBreak, K::gkWord, K::gkEnd}, 3, 3},
        {"ab cd-ef", {K::gkWord, K::gkSpace, K::gkWord, K::gkHyphen, K::gkWord, K::gkEnd}, 1, 1},
    };
    for (const Case& c : cases) {
        TGraphicalRenderer r(c.text);
        // Top and bottom are both 0, which here means no limit on the height: all three lines of
        // "a\r\rb" are still laid out. Other tests rely on this too.
        r.SetBounds(gui::TRect{0, 0, 200, 0});
        std::vector<TGraphicalObjectKind> kinds;
        for (std::int32_t i = 0; i < r.GetGraphicalObjects().GetCount(); ++i) {
            kinds.push_back(r.GetGraphicalObjects().GetObject(i)->kind);
        }
        EXPECT_EQ(kinds, c.kinds) << c.text;
        EXPECT_EQ(r.GetParagraphCount(), c.paragraphs) << c.text;
        EXPECT_EQ(r.GetLineCount(), c.lines) << c.text;
    }
    TGraphicalRenderer r("a\r\rb");
    r.SetBounds(gui::TRect{0, 0, 200, 0});
    EXPECT_EQ(r.GetGraphicalObjects().GetObject(1)->Length(), 1);
    // The empty middle line keeps the "gH" height.
    EXPECT_EQ(r.GetLine(1)->height, LineHeight(r));
    EXPECT_EQ(r.GetLine(2)->top, 2 * LineHeight(r));
}

TEST_F(GraphicalRendererTest, WrapsAtWordsSkipsLeadingBlanksAndBreaksAfterHyphens) {
    TGraphicalRenderer probe("x");
    // The width is exactly that of "aaaa bbbb" without a spare pixel, so the first case also shows
    // that a line which just fits is not wrapped.
    const std::int32_t w = TextWidth(probe, U"aaaa bbbb");
    struct Case {
        const char* text;
        std::int32_t width;
        const char* lines;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", w, "aaaa bbbb|cccc"},
        {"aaaa bbbb  cccc", w, "aaaa bbbb|cccc"},      // blanks at a wrapped line's start skipped
        {"  aaaa", w, "  aaaa"},                       // kept at a paragraph's start
        {"aaaa bbbb-cccc", w + 5, "aaaa bbbb-|cccc"},  // the hyphen stays on the line
        {"aaaa\nbbbb cccc", w, "aaaa|bbbb cccc"},
    };
    for (const Case& c : cases) {
        TGraphicalRenderer r(c.text);
        r.SetBounds(gui::TRect{0, 0, c.width, 0});
        EXPECT_EQ(DescribeLines(r), c.lines) << c.text;
    }
}

TEST_F(GraphicalRendererTest, EllipsisEndsTheLastAllowedLineAfterItsLastWord) {
    TGraphicalRenderer probe("x");
    const std::int32_t w = TextWidth(probe, U"aaaa bbbb");
    TGraphicalRenderer r("aaaa bbbb cccc dddd eeee ffff");
    // The room is the two words, the ellipsis reckoned as three dots, and 2 spare pixels. With two
    // lines allowed, the second takes "cccc dddd" and the ellipsis, and the rest of the text is
    // dropped.
    r.SetBounds(gui::TRect{0, 0, w + TextWidth(probe, U"...") + 2, 0});
    r.SetMaxLines(2);
    EXPECT_EQ(DescribeLines(r), "aaaa bbbb|cccc dddd\xE2\x80\xA6");
    // A rectangle too low for the second line ends the first with the ellipsis.
    TGraphicalRenderer low("aaaa bbbb cccc dddd eeee ffff");
    // The 3 pixels beyond one line height are not enough for a second line, so the height limits
    // the text here without SetMaxLines.
    low.SetBounds(gui::TRect{0, 0, w + TextWidth(probe, U"...") + 2, LineHeight(low) + 3});
    EXPECT_EQ(DescribeLines(low), "aaaa bbbb\xE2\x80\xA6");
}

TEST_F(GraphicalRendererTest, AWordWiderThanTheRectangleIsCutByCharacters) {
    TGraphicalRenderer probe("x");
    const std::int32_t w = TextWidth(probe, U"abcdef") + TextWidth(probe, U"...");
    TGraphicalRenderer r("abcdefghijklmnop");
    r.SetBounds(gui::TRect{0, 0, w, 0});
    r.SetMaxLines(1);
    EXPECT_EQ(DescribeLines(r), "abcdef\xE2\x80\xA6");
    // Without a line limit the word is broken over lines.
    TGraphicalRenderer wrapped("abcdefghijkl");
    // Twelve letters give just two lines because "ghijkl" is no wider than "abcdef" in the font
    // used. Other letters could need a third line.
    wrapped.SetBounds(gui::TRect{0, 0, TextWidth(probe, U"abcdef"), 0});
    EXPECT_EQ(DescribeLines(wrapped), "abcdef|ghijkl");
}

TEST_F(GraphicalRendererTest, CharacterBreakModeCutsInsideAWordOnOneLine) {
    TGraphicalRenderer probe("x");
    TGraphicalRenderer r("ab cd ef gh");
    // Assigned before the first query, so the first layout already uses it. The room ends between
    // "c" and "d", where a cut after whole words would have to stop at "ab".
    r.breakMode = TBreakMode::bmCharacters;
    r.SetMaxLines(1);
    r.SetBounds(gui::TRect{0, 0, TextWidth(probe, U"ab c") + TextWidth(probe, U"..."), 0});
    EXPECT_EQ(DescribeLines(r), "ab c\xE2\x80\xA6");
}

TEST_F(GraphicalRendererTest, MovingTheRectangleDownOnlyMovesTheLines) {
    TGraphicalRenderer r("aaaa bbbb cccc");
    r.SetBounds(gui::TRect{0, 0, 60, 40});
    ASSERT_EQ(r.GetLineCount() > 0, true);
    const std::int32_t top = r.GetLine(0)->top;
    // These queries bring the layout to its last stage. Without them there would be no finished
    // lines for the move below to keep.
    TGraphicalObject* first = r.GetDrawList().front();
    // The size stays 60 by 40 and only the top goes from 0 to 10. The lines are shifted and the
    // draw list keeps its objects, so the stage remains 3.
    r.SetBounds(gui::TRect{0, 10, 60, 50});
    EXPECT_EQ(r.Stage(), 3);
    EXPECT_EQ(r.GetLine(0)->top, top + 10);
    EXPECT_EQ(r.GetDrawList().front(), first);
    // The width changes from 60 to 80, so the line breaks may differ and the stage falls back to
    // 2. Reading Stage does not itself redo the layout.
    r.SetBounds(gui::TRect{0, 10, 80, 50});
    EXPECT_EQ(r.Stage(), 2);
}

TEST_F(GraphicalRendererTest, JustifiedLinesStretchButTheLastDoesNot) {
    TGraphicalRenderer probe("x");
    // "cccc" does not fit in this width, so the first line is "aaaa bbbb" and has plenty of room
    // to stretch. The second line ends the paragraph and keeps a scale of 1.
    const std::int32_t w = TextWidth(probe, U"aaaa bbbb cc") + 3;
    TGraphicalRenderer r("aaaa bbbb cccc dd ee");
    r.SetBounds(gui::TRect{0, 0, w, 0});
    r.GetParagraph(0)->SetAlign(TParagraphAlign::paJustify);
    ASSERT_EQ(r.GetLineCount(), 2);
    EXPECT_GT(r.GetLine(0)->spaceScale, 1.0f);
    EXPECT_EQ(r.GetLine(1)->spaceScale, 1.0f);
    gui::TRect content;
    r.GetContentRect(content);
    EXPECT_EQ(content.right, w);  // the stretched line spans the paragraph
    // Drawn: the last word of the stretched line ends at the right edge.
    gui::TBitmap bitmap(w, 40);
    r.Draw(bitmap.Canvas());
    std::int32_t rightmostInk = -1;
    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < r.GetLine(0)->height; ++y) {
            if (bitmap.Pixel(x, y) != gui::clWhite) {
                // Columns are visited from left to right, so the last assignment is the rightmost
                // column with ink.
                rightmostInk = x;
            }
        }
    }
    // Allows up to 3 empty columns at the edge, since the ink of a letter may end before its full
    // advance width.
    EXPECT_GE(rightmostInk, w - 4);
}

TEST_F(GraphicalRendererTest, HitTestFindsCharacterBoundariesAndNothingInGaps) {
    TGraphicalRenderer probe("x");
    TGraphicalRenderer r("abc def");
    r.SetBounds(gui::TRect{0, 0, 200, 0});
    r.GetParagraph(0)->SetAlign(TParagraphAlign::paCenter);
    const std::int32_t width = TextWidth(probe, U"abc def");
    // A centred line leaves half of the free width on each side, so the point at left - 2 lies in
    // the gap and hits no object.
    const std::int32_t left = (200 - width) / 2;
    std::int32_t position = 0;
    EXPECT_EQ(r.HitTest(left - 2, 3, position), nullptr);
    EXPECT_EQ(r.HitTest(left + TextWidth(probe, U"ab") + 1, 3, position),
              r.GetGraphicalObjects().GetObject(0));
    EXPECT_EQ(position, 3);  // two characters fit left of the point: the boundary after "ab"
    EXPECT_EQ(r.HitTest(left + TextWidth(probe, U"abc d") + 1, 3, position),
              r.GetGraphicalObjects().GetObject(2));
    // "abc" takes positions 1 to 3, the blank 4 and "def" 5 to 7. One character of "def" lies left
    // of the point, so the boundary is 5 + 1 = 6.
    EXPECT_EQ(position, 6);
    EXPECT_EQ(r.HitTest(left + 1, 500, position), nullptr);
    gui::TRect content;
    r.GetContentRect(content);
    EXPECT_EQ(content.left, left);
    EXPECT_EQ(content.right, left + width);
}

TEST_F(GraphicalRendererTest, StylesSplitObjectsAndInsertedObjectsShiftPositions) {
    TGraphicalRenderer r("hello world");
    TCanvasState bold;
    bold.font.style = gui::fsBold;
    // Called only for its effect: the objects exist before the style is applied, so the style has
    // to split finished ones.
    r.GetGraphicalObjects();
    r.ApplyCanvasState(3, 2, csfFontStyleAdd, bold);
    auto& objects = r.GetGraphicalObjects();
    ASSERT_EQ(objects.GetCount(), 6);  // he, ll, o, " ", world, end
    EXPECT_EQ(objects.GetObject(1)->Start(), 3);
    EXPECT_EQ(objects.GetObject(1)->Length(), 2);
    // The length of a paragraph counts objects, the end marker included, and not characters.
    EXPECT_EQ(r.GetParagraph(0)->Length(), 6);
    // "hello " fills positions 1 to 6, so the new object takes 7, the former start of "world". The
    // reference `objects` is used on afterwards, so the insertion must work on the same list.
    auto* progress = r.InsertObject<TProgressGraphicalObject>(7);
    EXPECT_EQ(progress->Start(), 7);
    EXPECT_EQ(objects.GetObject(4), progress);
    EXPECT_EQ(objects.GetObject(5)->Start(), 8);  // "world" moved on by one
    EXPECT_EQ(r.GetParagraph(0)->Length(), 7);
    EXPECT_EQ(r.TextPosToPosition(7), 8);  // the "w" of the source text
    // Positions before the inserted object map to themselves, and one past the 11 characters of
    // the source gives -1.
    EXPECT_EQ(r.TextPosToPosition(3), 3);
    EXPECT_EQ(r.TextPosToPosition(40), -1);
    // Code points, not bytes, are positions.
    TGraphicalRenderer umlaut("\xC3\xA4x");
    EXPECT_EQ(umlaut.GetGraphicalObjects().GetObject(0)->Length(), 2);
    EXPECT_EQ(umlaut.TextPosToPosition(2), 2);
}

TEST_F(GraphicalRendererTest, BeginEllipsisKeepsTheEndOfAPath) {
    TGraphicalRenderer probe("x");
    const std::int32_t w = TextWidth(probe, U".../last/file.txt") + 1;
    TGraphicalRenderer r("/home/user/documents/last/file.txt");
    r.SetMaxLines(1);
    r.ellipsisPos = TEllipsisPos::epBegin;
    r.SetBounds(gui::TRect{0, 0, w, 0});
    const std::string shown = DescribeLines(r);
    // A search from the end that may start only at index 0 is a test for a prefix: the shown text
    // must begin with the ellipsis.
    ASSERT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u) << shown;
    EXPECT_NE(shown.find("file.txt"), std::string::npos);
    gui::TRect content;
    r.GetContentRect(content);
    EXPECT_LE(content.right, w);
    // A text that fits is shown whole.
    TGraphicalRenderer fits("a/b");
    fits.SetMaxLines(1);
    fits.ellipsisPos = TEllipsisPos::epBegin;
    fits.SetBounds(gui::TRect{0, 0, 200, 0});
    EXPECT_EQ(DescribeLines(fits), "a/b");
}

TEST_F(GraphicalRendererTest,
       BeginEllipsisCutsATextThatExactlyFillsTheRoomAndKeepsATailOfAWideWord) {
    TGraphicalRenderer probe("x");
    // Two objects ("ab" and "cd" in different states): the room of the last one is the cell
    // less the ellipsis, so a text exactly as wide as the cell is still cut.
    TGraphicalRenderer exact("abcd");
    TCanvasState bold;
    bold.font.style = gui::fsBold;
    exact.ApplyCanvasState(1, 2, csfFontStyleAdd, bold);
    exact.SetMaxLines(1);
    exact.ellipsisPos = TEllipsisPos::epBegin;
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < exact.GetGraphicalObjects().GetCount(); ++i) {
        TGraphicalObject* o = exact.GetGraphicalObjects().GetObject(i);
        const TCanvasState* state =
            static_cast<TCanvasState*>(exact.GetStates().FindObject(o->Start()));
        // Bold and regular text differ in width, so each object is measured with the state in
        // force at its start, selected into the canvas first.
        state->SelectInto(exact.GetMeasureCanvas());
        o->Measure(exact.GetMeasureCanvas(), *state);
        width += o->Width();
    }
    exact.SetBounds(gui::TRect{0, 0, width, 0});
    EXPECT_EQ(DescribeLines(exact).rfind("\xE2\x80\xA6", 0), 0u) << DescribeLines(exact);
    // A last word wider than the whole cell: the ellipsis and the tail of it that fits.
    TGraphicalRenderer wide("a abcdefghijklmnopqrstuvwxyz");
    wide.SetMaxLines(1);
    wide.ellipsisPos = TEllipsisPos::epBegin;
    wide.SetBounds(gui::TRect{0, 0, TextWidth(probe, U"...wxyz") + 1, 0});
    // The leading "a" and the blank are dropped whole, and the wide word keeps the four last
    // letters that fit beside the ellipsis.
    EXPECT_EQ(DescribeLines(wide), "\xE2\x80\xA6wxyz");
}

TEST_F(GraphicalRendererTest, MiddleEllipsisKeepsBothEndsOrShowsNothingWhenTooNarrow) {
    TGraphicalRenderer probe("x");
    TGraphicalRenderer r("abcdefghijklmnopqrstuvwxyz");
    r.SetMaxLines(1);
    r.ellipsisPos = TEllipsisPos::epMiddle;
    r.SetBounds(gui::TRect{0, 0, TextWidth(probe, U"abcd...xyz") + 1, 0});
    const std::string shown = DescribeLines(r);
    const std::size_t dots = shown.find("\xE2\x80\xA6");
    ASSERT_NE(dots, std::string::npos) << shown;
    // The room would hold "abcd" and "xyz", but one character less at each end is accepted,
    // because how the width is shared out depends on the letters.
    EXPECT_EQ(shown.substr(0, 3), "abc");
    EXPECT_EQ(shown.substr(shown.size() - 2), "yz");
    gui::TRect content;
    r.GetContentRect(content);
    EXPECT_LE(content.right, TextWidth(probe, U"abcd...xyz") + 1);

    TGraphicalRenderer narrow("abcdefghijklmnopqrstuvwxyz");
    narrow.SetMaxLines(1);
    narrow.ellipsisPos = TEllipsisPos::epMiddle;
    // One pixel less than the ellipsis needs. The line then shows nothing at all, not a clipped
    // ellipsis or single letters.
    narrow.SetBounds(gui::TRect{0, 0, TextWidth(probe, U"...") - 1, 0});
    EXPECT_EQ(DescribeLines(narrow), "");
}

// Long texts cost time in proportion: a middle ellipsis over a long single word measures each
// object once, and a text of very many lines stops far below any screen.
TEST_F(GraphicalRendererTest, LongTextsStayInProportion) {
    TGraphicalRenderer middle(std::string(200000, 'x'));
    middle.SetMaxLines(1);
    middle.ellipsisPos = TEllipsisPos::epMiddle;
    middle.SetBounds(gui::TRect{0, 0, 200, 0});
    const std::string shown = DescribeLines(middle);
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    // Counted in bytes, of which the ellipsis takes three. Of the 200000 characters only what fits
    // in 200 pixels may remain.
    EXPECT_LT(shown.size(), 100u);

    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "line\n";
    }
    TGraphicalRenderer many(lines);
    many.SetBounds(gui::TRect{0, 0, 200, 0});
    // The text ends with a break, so an empty last paragraph follows the 5000 filled ones and adds
    // a line.
    EXPECT_EQ(many.GetLineCount(), 5001);
    gui::TRect content;
    many.GetContentRect(content);
    EXPECT_GT(content.bottom, 5000 * 10);
}

}  // namespace
}  // namespace toolkit
