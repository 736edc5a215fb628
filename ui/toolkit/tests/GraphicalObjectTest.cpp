/*
 * Checks drawable objects one at a time, without a renderer around them. Text objects are built by
 * hand with a start, a length and a kind and then split through a list, while progress bars,
 * separators and glyph objects are measured and drawn on a small bitmap. Glyph sizes depend on a
 * process-wide screen depth override that Measure reads, so the test that uses it sets it back to
 * 0 after its checks.
 */
#include "toolkit/render/GraphicalObject.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"
#include "gui/Screen.h"

namespace toolkit {
namespace {

class GraphicalObjectTest : public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
    TCanvasState state;
};

TEST_F(GraphicalObjectTest, NewTextObjectsAreUnmeasuredAndBreaksAreEmpty) {
    TTextGraphicalObject word(1, TGraphicalObjectKind::gkWord, 3);
    // A size of -1 marks an object as not yet measured. The line break below starts at 0 by 0
    // instead, which is a real size and needs no canvas.
    EXPECT_EQ(word.Width(), -1);
    EXPECT_EQ(word.Height(), -1);
    TTextGraphicalObject lineBreak(4, TGraphicalObjectKind::gkLineBreak, 2);
    EXPECT_EQ(lineBreak.Width(), 0);
    EXPECT_EQ(lineBreak.Height(), 0);
    EXPECT_FALSE(lineBreak.IsDrawnKind());
}

TEST_F(GraphicalObjectTest, SplittingATextObjectMovesItsTextAndLeavesBothUnmeasured) {
    const std::u32string text = U"abcdef";
    TGraphicalObjectList list;
    auto object = std::make_unique<TTextGraphicalObject>(5, TGraphicalObjectKind::gkWord, 6);
    object->text = text.data();
    object->SetSize(40, 12);
    list.Add(std::move(object));
    // Start 5 and length 6 cover positions 5 to 10. The split leaves 2 characters in the head, so
    // the rest begins at 5 + 2 = 7 with 4 characters.
    auto* rest = static_cast<TTextGraphicalObject*>(list.SplitObject(0, 2));
    auto* head = static_cast<TTextGraphicalObject*>(list.GetObject(0));
    EXPECT_EQ(head->Chars(), U"ab");
    EXPECT_EQ(rest->Chars(), U"cdef");
    EXPECT_EQ(rest->Start(), 7);
    EXPECT_EQ(rest->kind, TGraphicalObjectKind::gkWord);
    // The old width of 40 belonged to the whole word and fits neither half, so both must be
    // measured again. The height of 12 stays valid for the rest.
    EXPECT_EQ(head->Width(), -1);
    EXPECT_EQ(rest->Width(), -1);
    EXPECT_EQ(rest->Height(), 12);
}

TEST_F(GraphicalObjectTest, ProgressBarClampsAndStoresItsPosition) {
    for (auto [position, stored, filledAt60] :
         {std::tuple{150, 100, true}, {-5, 0, false}, {50, 50, false}}) {
        gui::TBitmap bitmap(104, 11);
        TProgressGraphicalObject bar;
        bar.position = position;
        bar.Measure(bitmap.Canvas(), state);
        EXPECT_EQ(bar.Height(), 11);
        bar.SetWidth(104);
        bitmap.Canvas().brush.SetColor(gui::clBlue);
        bar.Draw(bitmap.Canvas(), state, 0, 0);
        // The clamped value is written back to the object itself: 150 becomes 100 and -5 becomes
        // 0.
        EXPECT_EQ(bar.position, stored);
        EXPECT_EQ(bitmap.Pixel(0, 5), gui::clBlue);  // the frame
        // Column 60 of the 104 pixel bar lies inside a full fill but beyond a fill of 50, so it
        // tells the two apart.
        EXPECT_EQ(bitmap.Pixel(60, 5) == gui::clBlue, filledAt60) << position;
    }
}

TEST_F(GraphicalObjectTest, SeparatorsTakeTheirDefaultSizesAndSizing) {
    gui::TBitmap bitmap(20, 20);
    TSeparatorGraphicalObject blank;
    blank.style = TSeparatorGraphicalObjectStyle::ssBlank;
    blank.Measure(bitmap.Canvas(), state);
    EXPECT_EQ(blank.Height(), 3);
    EXPECT_EQ(blank.horizontalSizing, THorizontalSizing::hsFillLine);
    TSeparatorGraphicalObject vertical;
    vertical.SetOrientation(TSeparatorGraphicalObjectOrientation::soVertical);
    vertical.Measure(bitmap.Canvas(), state);
    EXPECT_EQ(vertical.Width(), 5);
    EXPECT_EQ(vertical.verticalAlign, TObjectVerticalAlign::ovFullHeight);
    TSeparatorGraphicalObject copy;
    copy.Assign(vertical);
    // The copy is neither turned nor measured itself, so this checks what Assign carried over from
    // the vertical separator.
    EXPECT_EQ(copy.horizontalSizing, THorizontalSizing::hsNatural);
}

TEST_F(GraphicalObjectTest, CheckMarksComeFromTheLowColourGlyphsOnAnEightBitScreen) {
    // A distinct low-colour glyph shows which image list was built.
    RegisterGlyphResource("CHECKGLYPHLO", [](gui::TBitmap& b) { b.SetSize(2 * 7, 7); });
    gui::TBitmap bitmap(20, 20);
    TCheckmarkObject mark;
    gui::SetScreenBitsPerPixelOverride(8);
    mark.Measure(bitmap.Canvas(), state);
    EXPECT_EQ(mark.Width(), 7);
    gui::SetScreenBitsPerPixelOverride(16);
    // The same object is measured again at another depth and goes from 7 to 13, so the image
    // choice must not stick to the first Measure.
    mark.Measure(bitmap.Canvas(), state);
    EXPECT_EQ(mark.Width(), 13);
    gui::SetScreenBitsPerPixelOverride(0);
    // A group glyph naming a missing resource has an empty list, without an error.
    TGroupGlyph glyph;
    glyph.resourceName = "NO_SUCH_GLYPH";
    gui::SetScreenBitsPerPixelOverride(8);
    glyph.Measure(bitmap.Canvas(), state);
    EXPECT_EQ(glyph.Width(), 0);
    // No expectation follows: the check is that drawing from an empty list simply returns.
    glyph.Draw(bitmap.Canvas(), state, 0, 0);
    gui::SetScreenBitsPerPixelOverride(0);
}

}  // namespace
}  // namespace toolkit
