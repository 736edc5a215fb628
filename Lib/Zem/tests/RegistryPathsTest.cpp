#include "Zem/RegistryPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "ScratchFolder.h"

namespace Zem {
namespace {

namespace reg = platform::registry;

TEST(RegistryPathsTest, SplitsRootKeyAndPath) {
    struct Row {
        std::string path;
        HKEY root;
        std::string subPath;
    };
    const Row rows[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\A", reg::HKEY_LOCAL_MACHINE, "Software\\A"},
        {"HKEY_Users\\x", reg::HKEY_USERS, "x"},
        {"hkey_users\\x", reg::HKEY_CURRENT_USER, "hkey_users\\x"},
        {"Software\\A", reg::HKEY_CURRENT_USER, "Software\\A"},
        {"HKEY_LOCAL_MACHINE", reg::HKEY_LOCAL_MACHINE, ""},
        {"HKEY_CLASSES_ROOT\\.txt", reg::HKEY_CLASSES_ROOT, ".txt"},
        {"HKEY_NOWHERE\\x", reg::HKEY_CURRENT_USER, "x"},
    };
    for (const Row& row : rows) {
        HKEY root = nullptr;
        std::string subPath = "?";
        SplitRegistryPath(row.path, root, subPath);
        EXPECT_EQ(root, row.root) << row.path;
        EXPECT_EQ(subPath, row.subPath) << row.path;
    }
}

class StartupEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    Zem::testing::ScratchFolder m_folder;
};

TEST_F(StartupEntryTest, TrimsNameAndCommandAndRemovesQuietly) {
    ASSERT_TRUE(AddStartupRunEntry("  Desktop Search ", "  \"/opt/ds/run\" tray  ", false));
    std::ifstream file(m_folder.Path() + "autostart/Desktop Search.desktop");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nExec=\"/opt/ds/run\" tray\n"), std::string::npos);
    EXPECT_FALSE(AddStartupRunEntry("../x", "run", false));
    RemoveStartupRunEntry(" Desktop Search", false);
    RemoveStartupRunEntry("Never There", false);
    EXPECT_FALSE(std::ifstream(m_folder.Path() + "autostart/Desktop Search.desktop").good());
}

TEST_F(StartupEntryTest, ShellFoldersComeFromTheXdgFolders) {
    std::ofstream(m_folder.Path() + "user-dirs.dirs") << "XDG_MUSIC_DIR=\"/srv/music\"\n";
    std::string path;
    GetShellFolderPath(21, 0, path);
    EXPECT_EQ(path, "/srv/music/");
    GetShellFolderPath(3, 0, path);
    EXPECT_EQ(path, m_folder.Path() + "autostart/");
    GetShellFolderPath(9, 0, path);  // cookies: no counterpart
    EXPECT_EQ(path, "");
    GetShellFolderPath(0, 1, path);
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace Zem
