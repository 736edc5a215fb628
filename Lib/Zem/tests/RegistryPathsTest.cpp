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

using AppPathTest = Zem::testing::RegistryTest;

// A program's registered path: the default value of its App Paths key, read as stored.
TEST_F(AppPathTest, TheDefaultValueOfTheProgramsKey) {
    {
        TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        const std::string base = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
        registry.OpenKey(base + "Prog", true);
        registry.WriteString("", "/opt/prog/bin/Prog");
        registry.WriteString("Path", "/opt/prog/bin");
        registry.CloseKey();
        registry.OpenKey(base + "Expanding", true);
        const std::string expanding = std::string("$HOME/bin/Expanding") + '\0';
        registry.PutData("", expanding.data(), TRegistryValueType::rtExpandString,
                         static_cast<std::uint32_t>(expanding.size()));
        registry.CloseKey();
        // A key without a default value.
        registry.OpenKey(base + "NoDefault", true);
        registry.WriteString("Path", "/opt/nodefault");
        registry.CloseKey();
    }
    const std::pair<const char*, const char*> cases[] = {
        {"Prog", "/opt/prog/bin/Prog"},
        {"Expanding", "$HOME/bin/Expanding"},  // not expanded
        {"NoDefault", ""},
        {"Missing", ""},
        {"", ""},
        // A name never reaches another key.
        {"Prog\\..", ""},
    };
    for (const auto& [exeName, path] : cases) {
        EXPECT_EQ(GetAppPath(exeName), path) << exeName;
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
