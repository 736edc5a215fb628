#include "app/InstallActions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ConfigTestFolder.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"

namespace App {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

class InstallActionsTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", (m_root + "config/").c_str(), 1);
    }
};

TEST_F(InstallActionsTest, AppPathsAndTheAutostartEntryComeAndGo) {
    const std::string program = "/opt/tds/bin/TalvorenDesktopSearch";
    RegisterAppPaths(program);
    RegisterInstallation(program);
    {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        ASSERT_TRUE(registry.TryOpenKey("\\" + AppPathsKey(program)));
        EXPECT_EQ(registry.ReadString(""), program);
        EXPECT_EQ(registry.ReadString("Path"), program);
    }
    const std::string entry = m_root + "config/autostart/Talvoren Desktop Search.desktop";
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::AppUninstalled));
    UnregisterAppPaths(program);
    MarkUninstalled();
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    EXPECT_FALSE(registry.TryOpenKey("\\" + AppPathsKey(program)));
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(InstallActionsTest, NoAutostartEntryWhenRunAtStartupIsOff) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::RunAtStartup, false);
    RegisterInstallation("/opt/tds/bin/TalvorenDesktopSearch");
    EXPECT_FALSE(fs::exists(m_root + "config/autostart/Talvoren Desktop Search.desktop"));
}

TEST_F(InstallActionsTest, OldChunkFoldersGoUpToTheFirstMissingNumber) {
    const std::string index = GetIndexFolder();
    for (const char* name : {"Chunk0/sub", "Chunk2"}) {
        fs::create_directories(index + name);
    }
    std::ofstream(index + "Chunk0/sub/file") << "x";
    DeleteOldChunkFolders();
    EXPECT_FALSE(fs::exists(index + "Chunk0"));
    EXPECT_TRUE(fs::exists(index + "Chunk2"));
}

TEST_F(InstallActionsTest, DeletingTheUserFilesKeepsAParentThatHoldsMore) {
    const std::string data = GetUserDataFolder();
    fs::create_directories(GetIndexFolder());
    std::ofstream(data + "Operations.dat") << "q";
    std::ofstream(m_dataHome + "other-program-file") << "keep";
    DeleteUserFiles();
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::exists(m_dataHome + "other-program-file"));
}

TEST_F(InstallActionsTest, OldDisplayLayoutValuesGo) {
    {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("\\" + GetBaseRegistryKey(), true);
        registry.WriteString("DisplayLayoutEmailSearchFrame", "x");
        registry.WriteString("Keep", "y");
    }
    DeleteOldDisplayLayoutValues();
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(registry.TryOpenKey("\\" + GetBaseRegistryKey()));
    EXPECT_FALSE(registry.ValueExists("DisplayLayoutEmailSearchFrame"));
    EXPECT_TRUE(registry.ValueExists("Keep"));
}

}  // namespace
}  // namespace App
