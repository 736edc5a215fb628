#include <gtest/gtest.h>

#include "appconfig/AppConfig.h"
#include "appconfig/ToolbarConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "platform/RegistryStore.h"

namespace App {
namespace {

namespace reg = platform::registry;

class ToolbarConfigTest : public testing::ConfigTest {
protected:
    void TearDown() override {
        FreeToolbarConfig();
        Integration::FreeToolbarConfig();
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
    // A value off the default is stored; the default itself is not.
    section.SetInteger(SystemKeys::InstalledComponents, 131);
    EXPECT_EQ(StoredInteger("InstalledComponents"), 131);
    section.SetInteger(SystemKeys::InstalledComponents, 159);
    EXPECT_EQ(StoredInteger("InstalledComponents"), -1);
}

TEST_F(ToolbarConfigTest, TheBrandsIniPresetsOnlyValuesOffTheirDefaults) {
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\ntoolbar.ini\n");
    WriteBrandingFile(
        "toolbar.ini",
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

// The integration library's view of the same key: every band key with the library's defaults.
TEST_F(ToolbarConfigTest, TheLibrarysSectionHasEveryKeyWithItsDefault) {
    using Integration::ToolbarKeys;
    Integration::TAppConfigGlobalSystemSection& section = Integration::GetToolbarConfig();
    EXPECT_EQ(&section, &Integration::GetToolbarConfig());
    ASSERT_EQ(section.KeyCount(), 66);
    struct Row {
        std::int32_t key;
        const char* name;
        std::int64_t integer;  // integers and Booleans
    };
    const Row ordinals[] = {
        {ToolbarKeys::InstalledComponents, "InstalledComponents", 159},
        {ToolbarKeys::ResultsPerPage, "ResultsPerPage", 10},
        {ToolbarKeys::AlwaysOpenSearchInNewWindow, "AlwaysOpenSearchInNewWindow", 0},
        {ToolbarKeys::KeepSearchHistory, "KeepSearchHistory", 1},
        {ToolbarKeys::CatVersion, "CatVersion", 11},
        {ToolbarKeys::UseWinkeyShortcuts, "UseWinkeyShortcuts", 1},
        {ToolbarKeys::WinKeyShortcut, "WinKeyShortcut", 83},
        {ToolbarKeys::ClearQueryAfterSearch, "ClearQueryAfterSearch", 1},
        {ToolbarKeys::HighlightSingleColor, "HighlightSingleColor", 12187647},
        {ToolbarKeys::HighlightModeIE, "HighlightModeIE", 2},
        {ToolbarKeys::XSLVersion, "XSLVersion", 1},
        {ToolbarKeys::TempXSLVersion, "TempXSLVersion", 0},
        {ToolbarKeys::ShowUpBtn, "ShowUpBtn", 0},
        {ToolbarKeys::ShowPopupBlockerBtn, "ShowPopupBlockerBtn", 1},
        {ToolbarKeys::LiveSearchClickOption, "LiveSearchClickOption", 1},
        {ToolbarKeys::SearchBarFormXPos, "SearchBarFormXPos", -1000},
        {ToolbarKeys::SearchBarFormYPos, "SearchBarFormYPos", -1000},
        {ToolbarKeys::AlignToolbar, "AlignToolbar", 1},
        {ToolbarKeys::AutoDetectSearchSitesInPath, "AutoDetectSearchSitesInPath", 0},
        {ToolbarKeys::AutoDetectSearchSitesInPOSTData, "AutoDetectSearchSitesInPOSTData", 1},
        {ToolbarKeys::BandActivatedForBuild, "BandActivatedForBuild", 0},
        {ToolbarKeys::AskedToDeactivateScriptErrorNotifs, "AskedToDeactivateScriptErrorNotifs", 0},
    };
    for (const Row& row : ordinals) {
        EXPECT_EQ(section.Key(row.key).name, row.name);
        const bool boolean = section.Key(row.key).kind == vcl::TTypeKind::tkBoolean;
        EXPECT_EQ(boolean ? std::int64_t{section.GetBoolean(row.key)} : section.GetInteger(row.key),
                  row.integer)
            << row.name;
    }
    EXPECT_EQ(section.Key(ToolbarKeys::UpdateTriggerTimestamp).name, "UpdateTriggerTimestamp");
    EXPECT_EQ(section.GetFloat(ToolbarKeys::UpdateTriggerTimestamp), 0.0);
    EXPECT_EQ(section.Key(ToolbarKeys::TalvorenMainPageUrl).name, "TalvorenMainPageUrl");
    EXPECT_EQ(section.GetString(ToolbarKeys::XSL), "");
    // Without branding the popup engine is the web, with no flags engine.
    EXPECT_EQ(section.GetString(ToolbarKeys::LastSelectedPopupEngine), "theweb");
    EXPECT_EQ(section.GetString(ToolbarKeys::LastSelectedFlagsPopupEngine), "");
    // Both views read one store: the program's default, not stored, reads the same on the
    // library's side.
    GetToolbarConfig().SetInteger(SystemKeys::InstalledComponents, 159);
    EXPECT_EQ(section.GetInteger(ToolbarKeys::InstalledComponents), 159);
    section.SetInteger(ToolbarKeys::WinKeyShortcut, 70);
    EXPECT_EQ(GetToolbarConfig().GetInteger(SystemKeys::WinKeyShortcut), 70);
}

TEST_F(ToolbarConfigTest, TheBrandsDefaultCategoryIsTheLibrarysPopupEngine) {
    struct Row {
        const char* category;
        const char* popup;
        const char* flags;
    };
    const Row rows[] = {{"music", "music", "quordesktopsearch"}, {"theweb", "theweb", ""}};
    for (const Row& row : rows) {
        WriteBrandingFile(
            "branding.ini",
            std::string("[Application]\nDeskbarDefaultSearchCategory=") + row.category + "\n");
        SetBrandingFolderForTesting(m_branding);
        Integration::FreeToolbarConfig();
        Integration::TAppConfigGlobalSystemSection& section = Integration::GetToolbarConfig();
        EXPECT_EQ(section.GetString(Integration::ToolbarKeys::LastSelectedPopupEngine), row.popup);
        EXPECT_EQ(section.GetString(Integration::ToolbarKeys::LastSelectedFlagsPopupEngine),
                  row.flags);
    }
}

TEST_F(ToolbarConfigTest, TheBrandsIniPresetsTheLibrarysKeysItNames) {
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\ntoolbar.ini\n");
    // A value the user set before the first creation in this process.
    {
        Integration::TAppConfigGlobalSystemSection& before = Integration::GetToolbarConfig();
        before.SetBoolean(Integration::ToolbarKeys::DeskbandActivated, true);
        before.SetInteger(Integration::ToolbarKeys::ResultsPerPage, 30);
        before.SetInteger(Integration::ToolbarKeys::CatVersion, 12);
        before.SetInteger(Integration::ToolbarKeys::TempXSLVersion, 5);
        before.SetBoolean(Integration::ToolbarKeys::ShowUpBtn, true);
        Integration::FreeToolbarConfig();
    }
    WriteBrandingFile("toolbar.ini",
                      "[Config]\nCountry=ch\nCatVersion=11\nTempXSLVersion=0\nShowUpBtn=0\n"
                      "UpdateTriggerTimestamp=45000.5\n");
    Integration::TAppConfigGlobalSystemSection& section = Integration::GetToolbarConfig();
    EXPECT_EQ(section.GetString(Integration::ToolbarKeys::Country), "ch");
    // Equal to its default: not copied, the stored value stays.
    EXPECT_EQ(section.GetInteger(Integration::ToolbarKeys::CatVersion), 12);
    // An integer or Boolean whose default is 0 or false is copied whenever the file names it.
    EXPECT_EQ(section.GetInteger(Integration::ToolbarKeys::TempXSLVersion), 0);
    EXPECT_FALSE(section.GetBoolean(Integration::ToolbarKeys::ShowUpBtn));
    EXPECT_EQ(section.GetFloat(Integration::ToolbarKeys::UpdateTriggerTimestamp), 45000.5);
    // Keys the file does not name keep what was stored.
    EXPECT_TRUE(section.GetBoolean(Integration::ToolbarKeys::DeskbandActivated));
    EXPECT_EQ(section.GetInteger(Integration::ToolbarKeys::ResultsPerPage), 30);
    // A file that sets ResultsPerPage to 20 stores it on the next creation; 10 (the default)
    // leaves it as stored.
    WriteBrandingFile("toolbar.ini", "[Config]\nResultsPerPage=20\n");
    Integration::FreeToolbarConfig();
    EXPECT_EQ(Integration::GetToolbarConfig().GetInteger(Integration::ToolbarKeys::ResultsPerPage),
              20);
    WriteBrandingFile("toolbar.ini", "[Config]\nResultsPerPage=10\n");
    Integration::FreeToolbarConfig();
    EXPECT_EQ(Integration::GetToolbarConfig().GetInteger(Integration::ToolbarKeys::ResultsPerPage),
              20);
}

// Each shared key written by one side at its default, off it, or at the other side's former
// default reads the same on the other side.
TEST_F(ToolbarConfigTest, SharedKeysReadAlikeOnBothSides) {
    using Integration::ToolbarKeys;
    struct Shared {
        std::int32_t program;
        std::int32_t library;
    };
    const Shared keys[] = {
        {SystemKeys::InstalledComponents, ToolbarKeys::InstalledComponents},
        {SystemKeys::WinKeyShortcut, ToolbarKeys::WinKeyShortcut},
    };
    const std::int32_t values[] = {159, 131, 2, 0, 83, 70};
    TAppConfigGlobalSystemSection& program = GetToolbarConfig();
    Integration::TAppConfigGlobalSystemSection& library = Integration::GetToolbarConfig();
    for (const Shared& key : keys) {
        EXPECT_EQ(program.GetInteger(key.program), library.GetInteger(key.library));
        for (std::int32_t value : values) {
            SCOPED_TRACE(value);
            program.SetInteger(key.program, value);
            EXPECT_EQ(library.GetInteger(key.library), value);
            library.SetInteger(key.library, value + 1);
            EXPECT_EQ(program.GetInteger(key.program), value + 1);
        }
    }
    for (bool value : {false, true}) {
        program.SetBoolean(SystemKeys::KeepSearchHistory, value);
        EXPECT_EQ(library.GetBoolean(ToolbarKeys::KeepSearchHistory), value);
        program.SetBoolean(SystemKeys::UseWinkeyShortcuts, value);
        EXPECT_EQ(library.GetBoolean(ToolbarKeys::UseWinkeyShortcuts), value);
    }
}

}  // namespace
}  // namespace App
