/*
 * Checks text measuring, drawing and picture loading against small bitmaps in memory. The drawing
 * tests paint through a bitmap's canvas and read single pixels back from the bitmap. The text
 * tests compare measurements with one another, so no glyph width is written down here. The fixture
 * sets up the headless application before each test.
 */
#include "gui/Canvas.h"

#include <gtest/gtest.h>

#include "gui/Bitmap.h"
#include "gui/Screen.h"

namespace gui {
namespace {

class CanvasTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so nothing is measured with other
    // fonts when the pinned ones are missing.
    void SetUp() override { ASSERT_TRUE(EnsureHeadlessApplication()); }
};

TEST_F(CanvasTest, FitCountAndCharRightsAgreeWithTheExtent) {
    TBitmap bitmap(10, 10);
    TCanvas& canvas = bitmap.Canvas();
    const std::u32string text = U"Hello, wörld";
    const std::vector<std::int32_t> rights = canvas.GetCharRights(text);
    ASSERT_EQ(rights.size(), text.size());
    EXPECT_EQ(rights.back(), canvas.TextExtent(text).cx);
    for (std::size_t i = 1; i < rights.size(); ++i) {
        EXPECT_GE(rights[i], rights[i - 1]);
    }
    std::int32_t extent = -1;
    // rights[4] is the right edge of "Hello": exactly that width fits 5 characters, and one pixel
    // less drops the last.
    EXPECT_EQ(canvas.GetFitCount(text, rights[4], extent), 5);
    EXPECT_EQ(extent, rights[4]);
    EXPECT_EQ(canvas.GetFitCount(text, rights[4] - 1, extent), 4);
    EXPECT_EQ(canvas.GetFitCount(text, 0, extent), 0);
    EXPECT_EQ(extent, 0);
    // Code points, not bytes: the ö counts once.
    EXPECT_EQ(canvas.GetFitCount(text, 100000, extent), 12);
}

TEST_F(CanvasTest, FontSizesMapToPinnedPixelHeights) {
    TFont font;
    font.size = 8;
    // Points become pixels at 96 per inch: 8 * 96 / 72 = 10.67 rounds to 11, and 12 * 96 / 72 =
    // 16.
    EXPECT_EQ(font.Height(), -11);
    font.size = 12;
    EXPECT_EQ(font.Height(), -16);
    TBitmap bitmap(10, 10);
    bitmap.Canvas().font = font;
    const std::int32_t h12 = bitmap.Canvas().TextExtent(U"gH").cy;
    font.size = 8;
    bitmap.Canvas().font = font;
    EXPECT_GT(h12, bitmap.Canvas().TextExtent(U"gH").cy);
}

TEST_F(CanvasTest, FillFrameAndLinesHitTheirPixels) {
    TBitmap bitmap(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.brush.SetColor(clRed);
    canvas.FillRect(TRect{2, 2, 6, 6});
    canvas.brush.SetColor(clBlue);
    canvas.FrameRect(TRect{10, 10, 15, 15});
    canvas.pen.color = clLime;
    canvas.MoveTo(0, 18);
    canvas.LineTo(10, 18);
    EXPECT_EQ(bitmap.Pixel(2, 2), clRed);
    EXPECT_EQ(bitmap.Pixel(5, 5), clRed);
    // The right and bottom edges are exclusive, so the fill ends at 5 and (6, 6) keeps the white
    // of a new bitmap.
    EXPECT_EQ(bitmap.Pixel(6, 6), clWhite);
    EXPECT_EQ(bitmap.Pixel(10, 12), clBlue);
    EXPECT_EQ(bitmap.Pixel(14, 14), clBlue);
    EXPECT_EQ(bitmap.Pixel(12, 12), clWhite);
    EXPECT_EQ(bitmap.Pixel(0, 18), clLime);
    EXPECT_EQ(bitmap.Pixel(9, 18), clLime);
    // The end point of a line is not drawn.
    EXPECT_EQ(bitmap.Pixel(10, 18), clWhite);
    // A clear brush fills nothing.
    canvas.brush.style = TBrushStyle::bsClear;
    canvas.FillRect(TRect{0, 0, 20, 20});
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
}

TEST_F(CanvasTest, TransparentBitmapKeepsTheBackgroundUnderItsKeyColour) {
    TBitmap glyph(2, 1);
    glyph.Canvas().brush.SetColor(clFuchsia);
    glyph.Canvas().FillRect(TRect{0, 0, 1, 1});
    glyph.Canvas().brush.SetColor(clBlack);
    glyph.Canvas().FillRect(TRect{1, 0, 2, 1});
    glyph.transparent = true;
    TBitmap target(4, 4);
    target.Canvas().brush.SetColor(clYellow);
    target.Canvas().FillRect(TRect{0, 0, 4, 4});
    target.Canvas().Draw(1, 1, glyph);
    // Glyph pixel (0, 0) has the default key colour and lands here, so the yellow stays.
    EXPECT_EQ(target.Pixel(1, 1), clYellow);
    EXPECT_EQ(target.Pixel(2, 1), clBlack);
}

TEST_F(CanvasTest, LoadFromFileRefusesWhatIsNoPicture) {
    // Starts non-empty, so that Empty() below shows the failed load discarded the old picture.
    TBitmap bitmap(3, 3);
    EXPECT_FALSE(bitmap.LoadFromFile("/proc/self/status"));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_FALSE(bitmap.LoadFromFile("/no/such/file.png"));
}

}  // namespace
}  // namespace gui
