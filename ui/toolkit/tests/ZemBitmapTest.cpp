// Bitmaps with alpha and colour layers: blending through a 32-bit alpha channel, a mask, a
// uniform opacity or over a fixed background colour, stretching, the layers of every pixel
// format, and the errors of unsupported formats and too small layers.
#include "toolkit/graphics/ZemBitmap.h"

#include <gtest/gtest.h>

#include "gui/Screen.h"

namespace toolkit {
namespace {

constexpr gui::TColor kRed = 0x0000FF;

TLayerBitmap Filled(std::int32_t width, std::int32_t height, gui::TColor color,
                    TPixelFormat format = TPixelFormat::pf24bit) {
    TLayerBitmap bitmap(width, height, format);
    bitmap.Fill(color);
    return bitmap;
}

// One channel of the blend the layers promise.
std::uint8_t Mix(std::uint32_t alpha, std::uint32_t source, std::uint32_t background) {
    return static_cast<std::uint8_t>((alpha * source + (255 - alpha) * background) / 255);
}

TEST(ZemBitmapTest, AThirtyTwoBitBitmapBlendsByItsOwnAlpha) {
    struct TRow {
        std::uint8_t alpha;
    };
    const gui::TColor source = 0x204080;  // red 0x80, green 0x40, blue 0x20
    for (const std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{0}, std::uint8_t{128}}) {
        TZemBitmap bitmap(4, 4, TPixelFormat::pf32bit);
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                bitmap.SetPixelColor(x, y, source, alpha);
            }
        }
        EXPECT_TRUE(bitmap.GetTransparent());
        TLayerBitmap canvas = Filled(4, 4, kRed);
        bitmap.DrawOnBitmap(canvas, 0, 0);
        const gui::TColor got = canvas.PixelColor(2, 2);
        EXPECT_EQ(got & 0xFF, Mix(alpha, 0x80, 0xFF)) << int(alpha);
        EXPECT_EQ((got >> 8) & 0xFF, Mix(alpha, 0x40, 0)) << int(alpha);
        EXPECT_EQ((got >> 16) & 0xFF, Mix(alpha, 0x20, 0)) << int(alpha);
    }
}

TEST(ZemBitmapTest, OpacityMaskAndBackgroundColour) {
    // Opacity 50 on an opaque bitmap: alpha 127 (50 x 255 div 100).
    TZemBitmap bitmap;
    bitmap.Assign(Filled(3, 3, 0xFFFFFF));
    bitmap.opacity = 50;
    EXPECT_TRUE(bitmap.GetTransparent());
    TLayerBitmap canvas = Filled(3, 3, 0x000000);
    bitmap.DrawOnBitmap(canvas, 0, 0);
    EXPECT_EQ(canvas.PixelColor(1, 1), 0x7F7F7F);

    // A mask gives each pixel its own alpha.
    TZemBitmap masked;
    masked.Assign(Filled(2, 1, 0xFFFFFF));
    EXPECT_FALSE(masked.GetTransparent());
    masked.Mask() = TLayerBitmap(2, 1, TPixelFormat::pf8bit);
    masked.Mask().ScanLine(0)[0] = 255;
    masked.Mask().ScanLine(0)[1] = 0;
    EXPECT_TRUE(masked.GetTransparent());
    TLayerBitmap under = Filled(2, 1, kRed);
    masked.DrawOnBitmap(under, 0, 0);
    EXPECT_EQ(under.PixelColor(0, 0), 0xFFFFFF);
    EXPECT_EQ(under.PixelColor(1, 0), kRed);

    // With a background colour the destination's own pixels do not show through.
    masked.backgroundColor = 0x00FF00;
    TLayerBitmap again = Filled(2, 1, kRed);
    masked.DrawOnBitmap(again, 0, 0);
    EXPECT_EQ(again.PixelColor(1, 0), 0x00FF00);
}

TEST(ZemBitmapTest, StretchingRepeatsEachSourcePixelInABlock) {
    TZemBitmap bitmap(10, 10, TPixelFormat::pf24bit);
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            bitmap.SetPixelColor(x, y, static_cast<gui::TColor>(x * 20 + (y * 20 << 8)));
        }
    }
    TLayerBitmap target = Filled(20, 20, 0);
    bitmap.DrawTo(target, gui::Bounds(0, 0, 10, 10), gui::Bounds(0, 0, 20, 20));
    for (std::int32_t y = 0; y < 20; ++y) {
        for (std::int32_t x = 0; x < 20; ++x) {
            ASSERT_EQ(target.PixelColor(x, y), bitmap.PixelColor(x / 2, y / 2)) << x << "," << y;
        }
    }
}

TEST(ZemBitmapTest, ASmallerTargetGetsOnlyTheOverlap) {
    TZemBitmap bitmap;
    bitmap.Assign(Filled(8, 8, 0xFFFFFF));
    TLayerBitmap target = Filled(5, 4, kRed);
    bitmap.DrawOnBitmap(target, 3, 2);
    EXPECT_EQ(target.PixelColor(2, 1), kRed);
    EXPECT_EQ(target.PixelColor(3, 2), 0xFFFFFF);
    EXPECT_EQ(target.PixelColor(4, 3), 0xFFFFFF);
    // A rectangle without area draws nothing and raises nothing.
    EXPECT_NO_THROW(bitmap.DrawTo(target, gui::Bounds(0, 0, 0, 4), gui::Bounds(0, 0, 4, 4)));
}

TEST(ZemBitmapTest, ColourLayersOfEveryFormatAndTheirErrors) {
    // 8 bits through the palette (a value past it is black).
    TLayerBitmap paletted(3, 1, TPixelFormat::pf8bit);
    paletted.palette = {0x0000FF, 0x00FF00};
    paletted.ScanLine(0)[0] = 1;
    paletted.ScanLine(0)[1] = 0;
    paletted.ScanLine(0)[2] = 200;
    auto layer = CreateColorLayer(paletted, gui::Bounds(0, 0, 3, 1));
    const std::uint8_t* p = layer->BeginRow(0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    p = layer->NextPixel(1);
    EXPECT_EQ(p[2], 255);
    p = layer->NextPixel(1);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);

    // 16 bits 5-6-5.
    TLayerBitmap high(1, 1, TPixelFormat::pf16bit);
    high.ScanLine(0)[0] = 0x1F;  // blue full
    high.ScanLine(0)[1] = 0xF8;  // red full
    auto highLayer = CreateColorLayer(high, gui::Bounds(0, 0, 1, 1));
    const std::uint8_t* q = highLayer->BeginRow(0);
    EXPECT_EQ(q[0], 255);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 255);

    // A bitmap layer clips its rectangle to the bitmap.
    TLayerBitmap rgb = Filled(4, 3, 0);
    TRGBBitmapLayer clipped(rgb, gui::TRect{-2, 1, 10, 10});
    EXPECT_EQ(clipped.GetWidth(), 4);
    EXPECT_EQ(clipped.GetHeight(), 2);

    for (const TPixelFormat format :
         {TPixelFormat::pf15bit, TPixelFormat::pf4bit, TPixelFormat::pf1bit}) {
        TLayerBitmap odd(2, 2, format);
        try {
            CreateColorLayer(odd, gui::Bounds(0, 0, 2, 2));
            ADD_FAILURE() << "no error";
        } catch (const EUnsupportedBitmapPixelFormat& e) {
            EXPECT_EQ(e.Message(), "Unsupported layer pixel format");
        }
    }
    EXPECT_THROW(TRGBBitmapLayer(paletted, gui::Bounds(0, 0, 1, 1)), EInvalidGraphic);
    EXPECT_THROW(TPaletteBitmapLayer(rgb, gui::Bounds(0, 0, 1, 1)), EInvalidGraphic);
}

TEST(ZemBitmapTest, ALayerTooSmallForTheAreaIsRefused) {
    TLayerBitmap source = Filled(4, 4, 0xFFFFFF);
    TLayerBitmap dest = Filled(4, 4, 0);
    TLayerBitmap mask(2, 2, TPixelFormat::pf8bit);
    TRGBBitmapLayer s(source, gui::Bounds(0, 0, 4, 4));
    TRGBBitmapLayer d(dest, gui::Bounds(0, 0, 4, 4));
    TMaskBitmapAlphaLayer a(mask, gui::Bounds(0, 0, 2, 2));
    try {
        Compose(s, d, d, a);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Invalid Layer Size");
    }
    EXPECT_EQ(dest.PixelColor(0, 0), 0);
}

TEST(ZemBitmapTest, ATransparentPictureBecomesThirtyTwoBitsWithAlpha) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    gui::TBitmap picture(4, 2);
    picture.Canvas().brush.color = gui::clFuchsia;
    picture.Canvas().FillRect(gui::Bounds(0, 0, 4, 2));
    picture.Canvas().brush.color = 0x00FF00;
    picture.Canvas().FillRect(gui::Bounds(0, 0, 2, 2));
    picture.transparent = true;
    TZemBitmap bitmap;
    bitmap.opacity = 40;
    bitmap.Assign(picture);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.opacity, 100);
    EXPECT_EQ(bitmap.PixelAlpha(0, 0), 255);
    EXPECT_EQ(bitmap.PixelColor(0, 0), 0x00FF00);
    EXPECT_EQ(bitmap.PixelAlpha(3, 1), 0);
    EXPECT_EQ(bitmap.PixelColor(3, 1), 0xFFFFFF);

    // Drawn on a canvas, the see-through part keeps what the canvas showed.
    gui::TBitmap target(4, 2);
    target.Canvas().brush.color = kRed;
    target.Canvas().FillRect(gui::Bounds(0, 0, 4, 2));
    bitmap.Draw(target.Canvas(), gui::Bounds(0, 0, 4, 2));
    EXPECT_EQ(gui::ResolveSystemColor(target.Pixel(0, 0)), 0x00FF00);
    EXPECT_EQ(gui::ResolveSystemColor(target.Pixel(3, 0)), kRed);
}

}  // namespace
}  // namespace toolkit
