// The JPEG and GIF readers on files made by ImageMagick and exiftool, and on crafted EXIF and
// Photoshop blocks.
#include <gtest/gtest.h>

#include <memory>

#include "MediaTestSupport.h"
#include "platform/Locale.h"
#include "readers/media/ImageReaders.h"

namespace {

using namespace ZemMedia;
using namespace ZemMediaTest;

// exiftool's readings (testdata/media/*.oracle.txt); dates in the platform's short form, here
// the C locale's (month/day/year).
TEST(ImageReaders, TaggedJpegFixture) {
    platform::SetShortDateFormatOverride(platform::ShortDateFormat{});
    TZemFileInfoImageJpeg reader;
    Load(reader, ReadFixture("tagged.jpg"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Width"), "80");
    EXPECT_EQ(p.Get("Height"), "60");
    EXPECT_EQ(p.Get("Size"), "80x60");
    EXPECT_EQ(p.Get("Date"), "7/15/2004");
    EXPECT_EQ(p.Get("Description"),
              "Exif description\r\nXp title\r\nkw1\r\nIptc caption\r\nCamera make\r\n"
              "Camera model\r\nExif artist\r\nXp author\r\nExif copyright");
    EXPECT_EQ(p.Get("Comment"), "Xp comment\r\nJpeg comment");
}

TEST(ImageReaders, BigEndianExif) {
    platform::SetShortDateFormatOverride(
        platform::ShortDateFormat{platform::DateOrder::kDayMonthYear, '.'});
    TZemFileInfoImageJpeg reader;
    Load(reader, ReadFixture("bigendian.jpg"));
    EXPECT_TRUE(reader.BigEndian);
    EXPECT_EQ(reader.GetProperties().Get("Description"), "Big artist");
    EXPECT_EQ(reader.GetProperties().Get("Date"), "31.12.1999");
    EXPECT_EQ(reader.GetProperties().Get("Size"), "32x16");
}

// A JPEG without EXIF, Photoshop data or comments still gives its frame size.
TEST(ImageReaders, PlainJpegGivesItsSize) {
    TZemFileInfoImageJpeg reader;
    Load(reader, ReadFixture("plain.jpg"));
    EXPECT_EQ(reader.GetProperties().Get("Size"), "64x48");
    TZemFileInfoImageJpeg other;
    EXPECT_THROW(Load(other, Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0}), EZemFileInfoBadFormatError);
    EXPECT_THROW(Load(other, ReadFixture("frames.gif")), EZemFileInfoBadFormatError);
}

// Cameras and exiftool write the date taken as DateTimeOriginal (36867) in the EXIF directory;
// only the modification date (306) was read, so such a photo had no date. The date taken
// comes first, then the date digitized (36868), then 306.
TEST(ImageReaders, DateTakenBeforeDigitizedBeforeModified) {
    platform::SetShortDateFormatOverride(platform::ShortDateFormat{});
    const struct {
        const char* file;
        const char* date;
    } cases[] = {
        {"taken.jpg", "6/9/2018"},        // DateTimeOriginal alone
        {"digitized.jpg", "2/3/2017"},    // CreateDate and ModifyDate (2020)
        {"intel.tif", "4/5/2016"},        // DateTimeOriginal and ModifyDate (2022)
        {"bigendian.jpg", "12/31/1999"},  // ModifyDate alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const bool tiff = std::string(c.file).find(".tif") != std::string::npos;
        TZemFileInfoImageJpeg jpeg;
        TZemFileInfoImageTiff tiffReader;
        TZemFileInfoImageJpeg& reader = tiff ? tiffReader : jpeg;
        Load(reader, ReadFixture(c.file));
        EXPECT_EQ(reader.GetProperties().Get("Date"), c.date);
    }
    TZemFileInfoImageJpeg taken;
    Load(taken, ReadFixture("taken.jpg"));
    EXPECT_EQ(taken.GetProperties().Get("Description"),
              "Harbour at dusk\r\nFixture Optics\r\nFX-3");
    platform::SetShortDateFormatOverride(std::nullopt);
}

// PNG, BMP and TIFF pictures had no size (and so no size class); ImageMagick's 120 x 80 files.
TEST(ImageReaders, PngBmpAndTiffSizes) {
    const struct {
        const char* file;
        std::unique_ptr<MediaFileInfo> reader;
    } cases[] = {
        {"size.png", std::make_unique<TZemFileInfoImagePng>()},
        {"size.bmp", std::make_unique<TZemFileInfoImageBmp>()},
        {"os2.bmp", std::make_unique<TZemFileInfoImageBmp>()},  // the 12-byte OS/2 header
        {"intel.tif", std::make_unique<TZemFileInfoImageTiff>()},
        {"motorola.tif", std::make_unique<TZemFileInfoImageTiff>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Load(*c.reader, ReadFixture(c.file));
        const auto& p = c.reader->GetProperties();
        EXPECT_EQ(p.Get("Width"), "120");
        EXPECT_EQ(p.Get("Height"), "80");
        EXPECT_EQ(p.Get("Size"), "120x80");
        EXPECT_EQ(c.reader->GetKind(), 1);
    }
    // A TIFF's directory gives its texts as a JPEG's EXIF block does.
    EXPECT_EQ(cases[4].reader->GetProperties().Get("Description"),
              "Scanned motorola.tif\r\nFixture Scanner");
}

TEST(ImageReaders, PngBmpAndTiffRefuseOtherFiles) {
    const Bytes jpeg = ReadFixture("plain.jpg");
    Bytes topDown = ReadFixture("size.bmp");  // a negative height: rows from the top
    topDown[22] = static_cast<std::uint8_t>(-80);
    topDown[23] = topDown[24] = topDown[25] = 0xFF;
    TZemFileInfoImageBmp bmp;
    Load(bmp, topDown);
    EXPECT_EQ(bmp.GetProperties().Get("Size"), "120x80");
    Bytes zeroWide = ReadFixture("size.bmp");
    zeroWide[18] = 0;
    for (const Bytes& bytes : {jpeg, Bytes{}, Bytes(30, 'B'), zeroWide}) {
        TZemFileInfoImagePng png;
        TZemFileInfoImageBmp bitmap;
        TZemFileInfoImageTiff tiff;
        EXPECT_THROW(Load(png, bytes), EZemFileInfoBadFormatError);
        EXPECT_THROW(Load(bitmap, bytes), EZemFileInfoBadFormatError);
        EXPECT_THROW(Load(tiff, bytes), EZemFileInfoBadFormatError);
    }
    ExpectSurvivesDamage<TZemFileInfoImagePng>(ReadFixture("size.png"));
    ExpectSurvivesDamage<TZemFileInfoImageBmp>(ReadFixture("os2.bmp"));
    ExpectSurvivesDamage<TZemFileInfoImageTiff>(ReadFixture("intel.tif"));
    ExpectSurvivesDamage<TZemFileInfoImageTiff>(ReadFixture("motorola.tif"));
    ExpectSurvivesDamage<TZemFileInfoImageJpeg>(ReadFixture("taken.jpg"));
}

TEST(ImageReaders, GifFixture) {
    TZemFileInfoImageGif reader;
    Load(reader, ReadFixture("frames.gif"));
    EXPECT_EQ(reader.GetProperties().Get("Size"), "40x30");
    EXPECT_EQ(reader.GetProperties().Get("Comment"), "First frame\r\nSecond frame");
    EXPECT_THROW(Load(reader, ReadFixture("plain.jpg")), EZemFileInfoBadFormatError);
}

// A JPEG with one APP1 EXIF block (little-endian) holding the given TIFF bytes.
Bytes JpegWithTiff(const Bytes& tiff) {
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE1};
    const std::size_t length = tiff.size() + 8;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    Append(out, std::string("Exif\0\0", 6));
    out.insert(out.end(), tiff.begin(), tiff.end());
    const Bytes frame = {0xFF, 0xC0, 0, 11, 8, 0, 10, 0, 20, 1, 0, 0, 0, 0, 0, 0xFF, 0xD9};
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

Bytes Tiff(const std::vector<Entry>& entries, const Bytes& tail = {}) {
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    AppendLE16(t, static_cast<std::uint16_t>(entries.size()));
    for (const auto& e : entries) {
        AppendLE16(t, e.tag);
        AppendLE16(t, e.type);
        AppendLE32(t, e.count);
        AppendLE32(t, e.value);
    }
    AppendLE32(t, 0);
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

TEST(ImageReaders, ExifDirectoriesThatPointAtThemselvesAreReadOnce) {
    // 34665 points back at the first directory (offset 8), and a second one at a sub-directory
    // that points at itself.
    const std::uint32_t sub = 8 + 2 + 3 * 12 + 4;
    Bytes tail;
    AppendLE16(tail, 2);
    for (std::uint32_t v : {sub, sub}) {
        AppendLE16(tail, 34665);
        AppendLE16(tail, 4);
        AppendLE32(tail, 1);
        AppendLE32(tail, v);
    }
    AppendLE32(tail, 0);
    const Bytes tiff = Tiff({{315, 2, 4, 0x00434241}, {34665, 4, 1, 8}, {34665, 4, 1, sub}}, tail);
    TZemFileInfoImageJpeg reader;
    Load(reader, JpegWithTiff(tiff));
    EXPECT_EQ(reader.Artist, "ABC");
    EXPECT_EQ(reader.GetProperties().Get("Size"), "20x10");
}

TEST(ImageReaders, ExifValueSizesAndShortXpValues) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* artist;
    } cases[] = {
        // count x size overflows 32 bits: the value is dropped, the next entry still read.
        {"count overflowing", {{270, 12, 0x20000001, 0}, {315, 2, 3, 0x00005A59}}, "YZ"},
        {"size past the stream", {{270, 2, 0x7FFFFFFF, 20}, {315, 2, 2, 0x00000051}}, "Q"},
        // An XP value of 1 byte holds no code unit.
        {"one-byte XP author", {{40093, 1, 1, 0x41}}, ""},
        {"two-byte XP author", {{40093, 1, 2, 0x0042}}, "B"},
        {"unknown type", {{315, 99, 4, 0x00434241}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZemFileInfoImageJpeg reader;
        Load(reader, JpegWithTiff(Tiff(c.entries)));
        EXPECT_EQ(reader.Artist, c.artist);
        EXPECT_EQ(reader.Description, "");
    }
}

// APP13 with two 8BIM resources, the first of odd size: the pad byte after it is skipped and
// the IPTC resource after it is read.
TEST(ImageReaders, PhotoshopResourcesSkipThePadByte) {
    Bytes ps;
    Append(ps, std::string("Photoshop 3.0\0", 14));
    Append(ps, "8BIM");
    ps.insert(ps.end(), {0x03, 0xED, 0, 0});  // id, empty name and its pad
    AppendBE32(ps, 3);
    ps.insert(ps.end(), {1, 2, 3, 0});  // odd data and its pad byte
    Append(ps, "8BIM");
    ps.insert(ps.end(), {0x04, 0x04, 0, 0});
    Bytes iptc = {0x1C, 2, 120, 0, 7};
    Append(iptc, "Caption");
    AppendBE32(ps, static_cast<std::uint32_t>(iptc.size()));
    ps.insert(ps.end(), iptc.begin(), iptc.end());
    ps.push_back(0);
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xED};
    jpeg.push_back(static_cast<std::uint8_t>((ps.size() + 2) >> 8));
    jpeg.push_back(static_cast<std::uint8_t>(ps.size() + 2));
    jpeg.insert(jpeg.end(), ps.begin(), ps.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9, 0, 0, 0, 0});
    TZemFileInfoImageJpeg reader;
    Load(reader, jpeg);
    EXPECT_EQ(reader.GetProperties().Get("Description"), "Caption");
}

TEST(ImageReaders, DamagedFilesAreReadWithoutFault) {
    ExpectSurvivesDamage<TZemFileInfoImageJpeg>(ReadFixture("tagged.jpg"));
    ExpectSurvivesDamage<TZemFileInfoImageJpeg>(ReadFixture("bigendian.jpg"));
    ExpectSurvivesDamage<TZemFileInfoImageGif>(ReadFixture("frames.gif"));
}

}  // namespace
