/*
 * Runs the picture readers over sample files and checks sizes, colours and refusals. Expected
 * sizes follow from the box and the picture's own proportions, and colours are picked out of the
 * flat pixel array by row and column. Missing files, damaged files, directories and pipes must all
 * be refused.
 */
#include "platform/PictureThumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

const std::string kPictures = VREL_TESTDATA "/thumbnails/";

TEST(PictureThumbnailTest, APictureIsScaledToFitTheBoxWithItsAspectKept) {
    struct Case {
        const char* file;
        std::int32_t boxWidth, boxHeight;
        std::int32_t width, height;
    };
    // The landscape is 400x300, so its width decides in the square box: 100x75. The portrait is
    // 60x120 and its height decides: 60 * 75 / 120 is 37.5, cut to 37.
    const Case cases[] = {
        {"landscape.jpg", 100, 75, 100, 75},
        {"landscape.jpg", 100, 100, 100, 75},
        {"portrait.png", 100, 75, 37, 75},
        // A picture smaller than the box keeps its size.
        {"icon32.ico", 100, 75, 32, 32},
    };
    for (const Case& c : cases) {
        platform::PicturePixels pixels;
        ASSERT_TRUE(
            platform::ReadPictureThumbnail(kPictures + c.file, c.boxWidth, c.boxHeight, pixels))
            << c.file;
        EXPECT_EQ(pixels.width, c.width) << c.file;
        EXPECT_EQ(pixels.height, c.height) << c.file;
        // Rows follow each other without padding, so the count is exactly width times height.
        EXPECT_EQ(pixels.argb.size(), static_cast<std::size_t>(c.width * c.height));
    }
}

TEST(PictureThumbnailTest, TheScaledPictureKeepsItsColours) {
    platform::PicturePixels pixels;
    ASSERT_TRUE(platform::ReadPictureThumbnail(kPictures + "landscape.jpg", 100, 75, pixels));
    // The index is row * width + column: row 10 and column 50 of a picture 100 wide. The next line
    // takes row 60 of 75.
    const std::uint32_t top = pixels.argb[10 * 100 + 50];
    const std::uint32_t bottom = pixels.argb[60 * 100 + 50];
    // Blue above, yellow below (JPEG leaves a little noise).
    EXPECT_GT(top & 0xFF, 0xA0u);
    // Blue is the low byte and red is bits 16 to 23; yellow has little blue and much red.
    EXPECT_LT((bottom & 0xFF), 0x60u);
    EXPECT_GT((bottom >> 16) & 0xFF, 0xC0u);
}

TEST(PictureThumbnailTest, WhatHoldsNoPictureGivesNothing) {
    platform::PicturePixels pixels;
    pixels.width = 3;
    EXPECT_FALSE(platform::ReadPictureThumbnail(kPictures + "damaged.jpg", 100, 75, pixels));
    EXPECT_TRUE(pixels.Empty());
    EXPECT_FALSE(platform::ReadPictureThumbnail(kPictures + "missing.png", 100, 75, pixels));
    // A box without width is refused before the file is looked at.
    EXPECT_FALSE(platform::ReadPictureThumbnail(kPictures + "landscape.jpg", 0, 75, pixels));
    // A directory exists but is not a regular file.
    EXPECT_FALSE(platform::ReadPicture(VREL_TESTDATA "/thumbnails", pixels));
}

// A pipe named like a picture blocked the reader, and with it the thumbnail thread.
TEST(PictureThumbnailTest, APipeIsNoPicture) {
    const std::string pipe =
        (std::filesystem::temp_directory_path() / "vrel-thumbnail-pipe.jpg").string();
    // A pipe left by an interrupted run would make mkfifo fail.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    platform::PicturePixels pixels;
    // Nothing ever writes to this pipe, so a reader that opened it would wait forever: a
    // regression shows up as a hanging test, not as a failed expectation.
    EXPECT_FALSE(platform::ReadPictureThumbnail(pipe, 100, 75, pixels));
    EXPECT_FALSE(platform::ReadPicture(pipe, pixels));
    std::filesystem::remove(pipe);
}

TEST(PictureThumbnailTest, APictureIsReadAtItsOwnSize) {
    platform::PicturePixels pixels;
    ASSERT_TRUE(platform::ReadPicture(kPictures + "icon32.ico", pixels));
    EXPECT_EQ(pixels.width, 32);
    EXPECT_EQ(pixels.height, 32);
    // The mask drops alpha; the first pixel is red C0, green 20, blue 20.
    EXPECT_EQ(pixels.argb[0] & 0xFFFFFF, 0xC02020u);
}

}  // namespace

namespace {

TEST(PictureThumbnailTest, ThePictureSizeIsReadWithoutItsPixels) {
    struct Case {
        const char* file;
        bool read;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {"landscape.jpg", true, 400, 300},
        {"portrait.png", true, 60, 120},
        {"icon32.ico", true, 32, 32},
        {"no-such-file.jpg", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the zeros expected for an unreadable file were written by the
        // call.
        std::int32_t width = -1;
        std::int32_t height = -1;
        EXPECT_EQ(platform::ReadPictureSize(kPictures + c.file, width, height), c.read) << c.file;
        EXPECT_EQ(width, c.width) << c.file;
        EXPECT_EQ(height, c.height) << c.file;
    }
    std::int32_t width = -1;
    std::int32_t height = -1;
    // Only the refusal is checked for a directory.
    EXPECT_FALSE(platform::ReadPictureSize(VREL_TESTDATA "/thumbnails", width, height));
}

}  // namespace
