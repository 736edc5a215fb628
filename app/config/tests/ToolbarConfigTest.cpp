#include <gtest/gtest.h>

#include "ConfigTestFolder.h"
#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"

namespace App {
namespace {

namespace reg = platform::registry;

class ToolbarConfigTest : public testing::ConfigTest {
protected:
    void TearDown() override {
        FreeToolbarConfig();
        ConfigTest::TearDown();
    }
    // The raw registry value, or -1 when absent.
    std::int64_t StoredInteger(const std::string& name) {
        reg::HKEY key = nullptr;
        if (reg::OpenKey(reg::HKEY_CURRENT_USER, GetQuorRegistryKey(), reg::KEY_READ, &key) != 0) {
            return -1;
        }
        std::uint32_t type = 0;
        std::uint32_t value = 0;
        std::uint32_t size = sizeof(value);
        const std::uint32_t rc = reg::QueryValue(key, name, &type, &value, &size);
        reg::CloseKey(key);
        return rc == 0 ? static_cast<std::int64_t>(value) : -1;
    }
};

TEST_F(ToolbarConfigTest, TheProgramsKeysAndDefaults) {
    TAppConfigGlobalSystemSection& section = GetToolbarConfig();
    EXPECT_EQ(&section, &GetToolbarConfig());
    ASSERT_EQ(section.KeyCount(), SystemKeys::Count);
    EXPECT_EQ(section.Key(SystemKeys::InstalledComponents).name, "InstalledComponents");
    EXPECT_EQ(section.GetString(SystemKeys::SearchHistory), "");
    EXPECT_EQ(section.GetInteger(SystemKeys::InstalledComponents), 159);
    EXPECT_TRUE(section.GetBoolean(SystemKeys::UseWinkeyShortcuts));
    EXPECT_EQ(section.GetInteger(SystemKeys::WinKeyShortcut), 83);
    EXPECT_TRUE(section.GetBoolean(SystemKeys::KeepSearchHistory));
    // The band side reads 131 for a missing value; the program stores 131 explicitly.
    section.SetInteger(SystemKeys::InstalledComponents, 131);
    EXPECT_EQ(StoredInteger("InstalledComponents"), 131);
    section.SetInteger(SystemKeys::InstalledComponents, 159);
    EXPECT_EQ(StoredInteger("InstalledComponents"), -1);
}

TEST_F(ToolbarConfigTest, TheBrandsIniPresetsOnlyValuesOffTheirDefaults) {
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\ntoolbar.ini\n");
    WriteBrandingFile("toolbar.ini",
                      "[Config]\nWinKeyShortcut=70\nInstalledComponents=159\nKeepSearchHistory=0\n");
    TAppConfigGlobalSystemSection& section = GetToolbarConfig();
    EXPECT_EQ(StoredInteger("WinKeyShortcut"), 70);
    EXPECT_EQ(StoredInteger("InstalledComponents"), -1);
    EXPECT_FALSE(section.GetBoolean(SystemKeys::KeepSearchHistory));
}

TEST_F(ToolbarConfigTest, ANamedIniThatIsMissingIsSkipped) {
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nabsent.ini\n");
    EXPECT_EQ(GetToolbarConfig().GetInteger(SystemKeys::WinKeyShortcut), 83);
}

}  // namespace
}  // namespace App
