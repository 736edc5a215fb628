/*
 * Reads small sample images from the test data folder and checks size, pixels, blending over a
 * colour, and that a failed load changes nothing. Expected pixels are written as 0xAARRGGBB, while
 * the background is given in Windows byte order.
 */
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace platform {
namespace {

// The folder comes from a macro that must be a string literal, since it is joined to "/" at
// compile time.
const std::string kData = VREL_BRANDING_TESTDATA "/";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Image, ReadsABitmapFile) {
    Image image;
    ASSERT_TRUE(image.LoadFile(kData + "logo.bmp"));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(2, 0), 0xFF0000FFu);
    EXPECT_EQ(image.Pixel(3, 1), 0xFFFF00FFu);
    // x = 4 is one past the last column of the 4-wide image.
    EXPECT_EQ(image.Pixel(4, 0), 0u);
}

TEST(Image, ReadsAnIconWithAlphaAndDrawsItOverABackground) {
    Image icon;
    ASSERT_TRUE(icon.LoadData(ReadAll(kData + "half.ico")));
    ASSERT_EQ(icon.Width(), 2);
    EXPECT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.Pixel(1, 0) >> 24, 0u);
    // Over green (Windows order 0x00BBGGRR).
    const Image flat = icon.OverBackground(0x0000FF00);
    EXPECT_FALSE(flat.HasAlpha());
    EXPECT_EQ(flat.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(flat.Pixel(1, 0), 0xFF00FF00u);
    // A half-transparent blue pixel over green keeps about half of each; the tolerance of 2 allows
    // for rounding.
    const std::uint32_t half = flat.Pixel(0, 1);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);         // blue
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 127, 2);  // green
    EXPECT_EQ(flat.Pixel(1, 1), 0xFFFFFFFFu);
}

TEST(Image, DamagedOrMissingDataLeavesTheImage) {
    Image image;
    ASSERT_TRUE(image.LoadFile(kData + "logo.bmp"));
    EXPECT_FALSE(image.LoadFile(kData + "broken.bmp"));
    EXPECT_FALSE(image.LoadFile(kData + "missing.bmp"));
    // Begins like a bitmap but ends after six bytes.
    EXPECT_FALSE(image.LoadData(std::string("BM\xFF\xFF\xFF\x7F", 6)));
    EXPECT_FALSE(image.LoadData(std::string()));
    // Still the width of logo.bmp after four failed loads.
    EXPECT_EQ(image.Width(), 4);
    Image empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty.OverBackground(0).IsNull());
}

}  // namespace
}  // namespace platform
