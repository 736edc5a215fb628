// The integrations option page driven offscreen: the shortcut lists (letters left out select
// nothing), the band's switch with the removal of its pending activation, and the toolbar boxes
// of browsers that are not there or that the brand turns off.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Zem/ZemRegistry.h"
#include "app/IntegrationInstaller.h"
#include "app/options/OptionIntegrationsFrm.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "apptest/OptionsTestSupport.h"
#include "configtest/ConfigTestFolder.h"
#include "vcl/StringCompare.h"

namespace App {
namespace {

namespace forms = platform::forms;
namespace reg = platform::registry;

constexpr char kRunOnceEx[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";

class OptionIntegrationsFrmTest : public testing::ConfigTest {
protected:
    static void SetUpTestSuite() { testing::MakeApplication(); }
    void SetUp() override {
        ConfigTest::SetUp();
        FreeToolbarConfig();
        const char* home = std::getenv("HOME");
        m_oldHome = home == nullptr ? "" : home;
        std::filesystem::create_directories(m_root + "home");
        ::setenv("HOME", (m_root + "home").c_str(), 1);
        TOptionsTabFrm::ForgetRememberedTab();
    }
    void TearDown() override {
        FreeToolbarConfig();
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ConfigTest::TearDown();
    }
    // Runs the dialog on the integrations page; the hand acts on it before OK or Cancel.
    bool RunPage(const std::function<void(TOptionIntegrationsFrm&)>& hand, bool ok) {
        hands.hands["Options"] = [&](forms::TForm& form) {
            auto& dialog = static_cast<TOptionsTabFrm&>(form);
            auto& page = static_cast<TOptionIntegrationsFrm&>(dialog.Page(4));
            hand(page);
            if (ok) {
                EXPECT_TRUE(dialog.SaveImage(::testing::TempDir() + "options-integrations.png"));
            }
            (ok ? dialog.OkButton() : dialog.CancelButton()).Click();
        };
        return RunOptionsDialog(4);
    }
    static void WriteRunOnce(const std::string& key, const std::string& value) {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        registry.OpenKey(std::string(kRunOnceEx) + "\\" + key, true);
        registry.WriteString("1", value);
    }
    static bool RunOnceExists(const std::string& key) {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        return registry.KeyExists(std::string(kRunOnceEx) + "\\" + key);
    }
    static TAppConfigUserConfigSection& User() { return GetAppConfig().UserSection(); }
    testing::THands hands;
    std::string m_oldHome;
};

TEST_F(OptionIntegrationsFrmTest, TheShortcutListsOfferTheirLettersAndStoreTheChosenOne) {
    EXPECT_EQ(std::string(TOptionIntegrationsFrm::ShortcutLetters().begin(),
                          TOptionIntegrationsFrm::ShortcutLetters().end()),
              "ABCGHIJKLNOPQSTUVWXYZ");
    // 68 is D, which the list leaves out: nothing is selected, and nothing chosen keeps it.
    GetToolbarConfig().SetInteger(SystemKeys::WinKeyShortcut, 68);
    EXPECT_TRUE(RunPage(
        [](TOptionIntegrationsFrm& page) {
            EXPECT_EQ(page.DeskbarShortcutEdit.Index(), -1);
            EXPECT_EQ(page.RQMShortcutEdit.Text(), TOptionIntegrationsFrm::ShortcutText('C'));
        },
        true));
    EXPECT_EQ(GetToolbarConfig().GetInteger(SystemKeys::WinKeyShortcut), 68);
    EXPECT_TRUE(RunPage(
        [](TOptionIntegrationsFrm& page) {
            // A typed letter picks its item, in either case; a left-out letter picks nothing.
            TOptionIntegrationsFrm::ShortcutEditKeyPress(page.DeskbarShortcutEdit, 'g');
            TOptionIntegrationsFrm::ShortcutEditKeyPress(page.RQMShortcutEdit, 'M');
            EXPECT_EQ(page.RQMShortcutEdit.Text(), TOptionIntegrationsFrm::ShortcutText('C'));
            page.UseRQMWinKeyShortcutsBtn.Click();
            EXPECT_FALSE(page.RQMShortcutEdit.Enabled());
        },
        true));
    EXPECT_EQ(GetToolbarConfig().GetInteger(SystemKeys::WinKeyShortcut), 'G');
    EXPECT_EQ(User().GetInteger(UserKeys::RQMWinKeyShortcut), 'C');
    EXPECT_FALSE(User().GetBoolean(UserKeys::UseRQMWinkeyShortcuts));
}

TEST_F(OptionIntegrationsFrmTest, SwitchingTheBandOffClearsItsBitAndItsPendingActivation) {
    ASSERT_NE(GetToolbarConfig().GetInteger(SystemKeys::InstalledComponents) & 2, 0);
    std::string library = GetIntegrationLibraryName();
    library = library.substr(library.rfind('/') + 1);
    WriteRunOnce("0001", "/opt/other/" + vcl::AnsiUpperCase(library) + "|ACTIVATEDESKBANDONLOAD|");
    WriteRunOnce("0002", "/opt/other/" + library + "|DllRegisterServer|");
    EXPECT_TRUE(RunPage(
        [](TOptionIntegrationsFrm& page) {
            ASSERT_TRUE(page.DeskBandBtn.Checked());
            EXPECT_TRUE(page.UseWinKeyShortcutsBtn.Enabled());
            page.DeskBandBtn.Click();
            EXPECT_FALSE(page.UseWinKeyShortcutsBtn.Enabled());
            EXPECT_FALSE(page.DeskbarShortcutEdit.Enabled());
        },
        true));
    EXPECT_EQ(GetToolbarConfig().GetInteger(SystemKeys::InstalledComponents) & 2, 0);
    EXPECT_FALSE(RunOnceExists("0001"));
    EXPECT_TRUE(RunOnceExists("0002"));
    // Switching it on again warns that the session may have to start again.
    EXPECT_TRUE(RunPage([](TOptionIntegrationsFrm& page) { page.DeskBandBtn.Click(); }, true));
    EXPECT_NE(std::find(hands.seen.begin(), hands.seen.end(), "Warning"), hands.seen.end());
    EXPECT_NE(GetToolbarConfig().GetInteger(SystemKeys::InstalledComponents) & 2, 0);
}

// No Internet Explorer and no Firefox here: the Internet Explorer box is hidden, the Firefox
// box disabled and unchecked, and neither setting is touched.
TEST_F(OptionIntegrationsFrmTest, ToolbarsOfBrowsersThatAreNotThereAreNotOffered) {
    User().SetBoolean(UserKeys::InstallFirefoxToolbar, true);
    User().SetBoolean(UserKeys::InstallIEToolbar, false);
    EXPECT_TRUE(RunPage(
        [](TOptionIntegrationsFrm& page) {
            EXPECT_FALSE(page.IEToolbarCB.Visible());
            EXPECT_TRUE(page.FirefoxToolbarCB.Visible());
            EXPECT_FALSE(page.FirefoxToolbarCB.Enabled());
            EXPECT_FALSE(page.FirefoxToolbarCB.Checked());
            EXPECT_TRUE(page.ToolbarsGroup().Visible());
        },
        true));
    EXPECT_TRUE(User().GetBoolean(UserKeys::InstallFirefoxToolbar));
    EXPECT_FALSE(User().GetBoolean(UserKeys::InstallIEToolbar));
    // The brand turns the Firefox toolbar off as well: the whole group goes.
    WriteBrandingFile("branding.ini", "[Application]\nDisableFireFoxToolbar=1\n");
    EXPECT_FALSE(RunPage(
        [](TOptionIntegrationsFrm& page) { EXPECT_FALSE(page.ToolbarsGroup().Visible()); }, false));
}

}  // namespace
}  // namespace App
