/*
 * Checks type lookup, theme icons, icon files and drawn icons against the machine's own MIME
 * database and icon theme, so both must be installed for the tests to pass. The fixture makes sure
 * of a GUI application before each test, because the theme and caption functions do nothing
 * without one. Refused calls are checked through the icon as well as the return value: it must
 * stay empty or keep its earlier picture.
 */
#include "platform/ShellIcons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gui/Screen.h"

namespace {

class ShellIconsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gui::EnsureHeadlessApplication()); }
};

TEST_F(ShellIconsTest, MimeTypeByNameIgnoresTheCaseOfTheExtension) {
    struct Case {
        const char* name;
        const char* type;
    };
    // None of these needs to exist, since the lookup is by name alone; the last two show the
    // default type for an unknown extension and for none.
    const Case cases[] = {
        {".txt", "text/plain"},
        {"report.TXT", "text/plain"},
        {"/no/such/folder/picture.png", "image/png"},
        {".abc123", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GetFileMimeType(c.name, false), c.type) << c.name;
    }
}

TEST_F(ShellIconsTest, AnExistingFileIsSniffedByItsContent) {
    const auto path = std::filesystem::temp_directory_path() / "ShellIconsTest-noext";
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is sniffed.
        std::ofstream out(path, std::ios::binary);
        out << "\x89PNG\r\n\x1a\n";
    }
    EXPECT_EQ(platform::GetFileMimeType(path.string(), true), "image/png");
    // The same file looked up by name has no extension to go by, so the result above can only have
    // come from its content.
    EXPECT_EQ(platform::GetFileMimeType(path.string(), false), "application/octet-stream");
    std::filesystem::remove(path);
}

TEST_F(ShellIconsTest, AKnownTypeHasAThemeIconOfTheAskedSize) {
    gui::TIcon icon;
    ASSERT_TRUE(platform::GetFileTypeIcon(".txt", false, 16, icon));
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    ASSERT_TRUE(platform::GetFileTypeIcon("letter.doc", false, 32, icon));
    EXPECT_EQ(icon.Width(), 32);
    gui::TIcon none;
    EXPECT_FALSE(platform::GetFileTypeIcon(".txt", false, 0, none));
    EXPECT_TRUE(none.Empty());
}

TEST_F(ShellIconsTest, AnIconFileIsReadAsAPicture) {
    gui::TIcon icon;
    ASSERT_TRUE(platform::LoadIconFile(VREL_BRANDING_TESTDATA "/half.ico", 16, icon));
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_FALSE(platform::LoadIconFile(VREL_BRANDING_TESTDATA "/missing.ico", 16, icon));
    // Still the size from the successful load: the failed one has not touched the icon.
    EXPECT_EQ(icon.Width(), 16);
}

TEST_F(ShellIconsTest, APipeIsNeitherSniffedNorReadAsAnIcon) {
    const std::string pipe =
        (std::filesystem::temp_directory_path() / "vrel-icon-pipe.ico").string();
    // Removes what an aborted run may have left, as mkfifo fails when the path exists.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    gui::TIcon icon;
    // Opening a pipe for reading waits for a writer, and there is none here, so code that opened
    // it would hang rather than fail.
    EXPECT_FALSE(platform::LoadIconFile(pipe, 16, icon));
    // Content is asked for, but a pipe is no regular file, so the type comes from the ".ico"
    // extension.
    EXPECT_EQ(platform::GetFileMimeType(pipe, true), "image/vnd.microsoft.icon");
    std::filesystem::remove(pipe);
}

TEST_F(ShellIconsTest, TypeCommentsComeFromTheMimeDatabase) {
    EXPECT_EQ(platform::GetFileTypeComment("txt"), platform::GetFileTypeComment(".txt"));
    EXPECT_FALSE(platform::GetFileTypeComment(".txt").empty());
    EXPECT_EQ(platform::GetFileTypeComment(".abc123"), "");
    EXPECT_EQ(platform::GetFileTypeComment(""), "");
}

// A theme icon is the first name the theme has; with none of them the icon stays as it was.
TEST_F(ShellIconsTest, AThemeIconWithoutAnyKnownNameLeavesTheIconAlone) {
    gui::TIcon icon;
    // A single pixel of a known colour marks the icon, so that any write to it would show.
    const std::uint32_t red = 0xFFC02020u;
    icon.Picture().SetPixels(1, 1, &red);
    EXPECT_FALSE(platform::LoadThemeIcon({"no-such-icon-name-1", "no-such-icon-name-2"}, 24, icon));
    ASSERT_EQ(icon.Width(), 1);
    EXPECT_EQ(icon.Picture().Pixels().front(), red);
    // An empty list, a size of zero and a size above the upper limit are each refused, the last
    // two even though the name is a common one.
    EXPECT_FALSE(platform::LoadThemeIcon({}, 24, icon));
    EXPECT_FALSE(platform::LoadThemeIcon({"folder"}, 0, icon));
    EXPECT_FALSE(platform::LoadThemeIcon({"folder"}, 100000, icon));
}

TEST_F(ShellIconsTest, ADrawnIconIsASquareOfItsColourWithTheSymbolInWhite) {
    for (const std::int32_t size : {16, 24, 48}) {
        gui::TIcon icon;
        platform::DrawSymbolIcon("W", 0x1F618D, size, icon);
        ASSERT_EQ(icon.Width(), size);
        ASSERT_EQ(icon.Height(), size);
        const std::vector<std::uint32_t> pixels = icon.Picture().Pixels();
        // The edge of the square is its colour, the corners are rounded off.
        const std::uint32_t edge = pixels[static_cast<std::size_t>(size / 2 * size + 1)];
        EXPECT_EQ(edge & 0xFFFFFFu, 0x1F618Du) << size;
        EXPECT_EQ(edge >> 24, 0xFFu) << size;
        EXPECT_LT(pixels[0] >> 24, 0x80u) << size;
        bool white = false;
        // One pure white pixel is enough, as the shape of the letter depends on the font.
        // Transparent pixels have no colour bits set and do not count.
        for (const std::uint32_t argb : pixels) {
            white = white || (argb & 0xFFFFFFu) == 0xFFFFFFu;
        }
        EXPECT_TRUE(white) << size;
    }
    gui::TIcon none;
    platform::DrawSymbolIcon("W", 0x1F618D, 0, none);
    EXPECT_TRUE(none.Empty());
}

TEST_F(ShellIconsTest, ACaptionPictureIsAsHighAsAskedAndWiderForALongerText) {
    gui::TIcon shortText;
    gui::TIcon longText;
    platform::DrawCaptionPicture("Ab", 24, shortText);
    platform::DrawCaptionPicture("Ab Ab Ab Ab", 24, longText);
    EXPECT_EQ(shortText.Height(), 24);
    EXPECT_EQ(longText.Height(), 24);
    // Exact widths depend on the installed fonts, so only their order is compared.
    EXPECT_GT(longText.Width(), shortText.Width());
    gui::TIcon empty;
    platform::DrawCaptionPicture("", 24, empty);
    EXPECT_TRUE(empty.Empty());
}

}  // namespace
