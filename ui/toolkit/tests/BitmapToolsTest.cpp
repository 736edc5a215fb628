// Resampling, tinting and masked pictures: the values of bilinear resampling, the tint's share of
// the difference, the mask's blend and clipping, and the masked image list's defaults.
#include "toolkit/graphics/BitmapTools.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

TEST(ResizeBitmapTest, ResamplesBilinearlyAtTwentyFourBits) {
    TLayerBitmap source(2, 1, TPixelFormat::pf32bit);
    source.SetPixelColor(0, 0, 0x000000);
    source.SetPixelColor(1, 0, 0x0000FF);
    TLayerBitmap target;
    ResizeBitmap(source, target, 4, 1, 0);
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(target.Width(), 4);
    ASSERT_EQ(target.Height(), 1);
    // The outer pixels keep the ends; the inner ones lie a quarter and three quarters between.
    const std::int32_t expected[] = {0, 64, 191, 255};
    for (std::int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(target.PixelColor(x, 0) & 0xFF, expected[x]) << x;
    }
    // A uniform picture stays uniform at any size, also when shrunk in steps.
    TLayerBitmap plain(300, 200, TPixelFormat::pf24bit);
    plain.Fill(0x336699);
    for (const std::int32_t step : {0, 2}) {
        TLayerBitmap small;
        ResizeBitmap(plain, small, 7, 5, step);
        ASSERT_EQ(small.Width(), 7);
        EXPECT_EQ(small.PixelColor(6, 4), 0x336699) << step;
    }
    TLayerBitmap none;
    ResizeBitmap(plain, none, 0, 5, 0);
    EXPECT_TRUE(none.Empty());
}

TEST(TintBitmapTest, MovesEachChannelByItsShareOfTheDifference) {
    struct TRow {
        std::int32_t amount;
        gui::TColor expected;
    };
    const TRow rows[] = {{0, 0x000000}, {128, 0x00007F}, {256, 0x0000FF}};
    for (const TRow& row : rows) {
        TLayerBitmap bitmap(2, 2, TPixelFormat::pf24bit);
        TintBitmap(0x0000FF, bitmap, row.amount);
        EXPECT_EQ(bitmap.PixelColor(1, 1), row.expected) << row.amount;
    }
    TLayerBitmap part(4, 1, TPixelFormat::pf24bit);
    const gui::TRect rect = gui::Bounds(1, 0, 2, 1);
    TintBitmap(0xFFFFFF, part, 256, &rect);
    EXPECT_EQ(part.PixelColor(0, 0), 0);
    EXPECT_EQ(part.PixelColor(1, 0), 0xFFFFFF);
    EXPECT_EQ(part.PixelColor(3, 0), 0);
}

TEST(MaskedBitmapTest, BlendsThroughItsMaskClippedToTheTarget) {
    TMaskedBitmap masked;
    masked.image = TLayerBitmap(3, 1, TPixelFormat::pf24bit);
    masked.image.Fill(0xFFFFFF);
    masked.mask = TLayerBitmap(3, 1, TPixelFormat::pf8bit);
    masked.mask.ScanLine(0)[0] = 255;
    masked.mask.ScanLine(0)[1] = 0;
    masked.mask.ScanLine(0)[2] = 128;
    TLayerBitmap target(3, 1, TPixelFormat::pf24bit);
    target.Fill(0x000000);
    masked.DrawOnBitmap(target, 0, 0);
    EXPECT_EQ(target.PixelColor(0, 0), 0xFFFFFF);
    EXPECT_EQ(target.PixelColor(1, 0), 0x000000);
    // (255 x 128 + 0 x 127) / 256 = 127.
    EXPECT_EQ(target.PixelColor(2, 0), 0x7F7F7F);

    // Off the target's edge nothing is written outside it; a width limits the part drawn.
    TLayerBitmap small(2, 1, TPixelFormat::pf24bit);
    small.Fill(0x000000);
    masked.DrawOnBitmap(small, -1, 0);
    EXPECT_EQ(small.PixelColor(0, 0), 0x000000);
    EXPECT_EQ(small.PixelColor(1, 0), 0x7F7F7F);
    TLayerBitmap limited(3, 1, TPixelFormat::pf24bit);
    masked.DrawOnBitmap(limited, 0, 0, 1, 0);
    EXPECT_EQ(limited.PixelColor(2, 0), 0);

    TMaskedImageList list;
    EXPECT_EQ(list.width, 16);
    EXPECT_EQ(list.height, 16);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add(std::make_unique<TMaskedBitmap>(masked)), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetBitmap(0)->Width(), 3);
    EXPECT_EQ(list.GetBitmap(1), nullptr);
    EXPECT_FALSE(TMaskedBitmap().LoadFromResourceName("", "NOSUCHPICTURE", "NOSUCHMASK"));
}

}  // namespace
}  // namespace toolkit
