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
        std::ofstream out(path, std::ios::binary);
        out << "\x89PNG\r\n\x1a\n";
    }
    EXPECT_EQ(platform::GetFileMimeType(path.string(), true), "image/png");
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
    EXPECT_EQ(icon.Width(), 16);
}

TEST_F(ShellIconsTest, APipeIsNeitherSniffedNorReadAsAnIcon) {
    const std::string pipe = (std::filesystem::temp_directory_path() / "vrel-icon-pipe.ico").string();
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    gui::TIcon icon;
    EXPECT_FALSE(platform::LoadIconFile(pipe, 16, icon));
    EXPECT_EQ(platform::GetFileMimeType(pipe, true), "image/vnd.microsoft.icon");
    std::filesystem::remove(pipe);
}

TEST_F(ShellIconsTest, TypeCommentsComeFromTheMimeDatabase) {
    EXPECT_EQ(platform::GetFileTypeComment("txt"), platform::GetFileTypeComment(".txt"));
    EXPECT_FALSE(platform::GetFileTypeComment(".txt").empty());
    EXPECT_EQ(platform::GetFileTypeComment(".abc123"), "");
    EXPECT_EQ(platform::GetFileTypeComment(""), "");
}

}  // namespace
