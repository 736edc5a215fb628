// The update prompt: the running and the new version as the brand numbers them, the update's
// information address behind its link (web addresses only), the user's choice, and no start
// again after an update closes the program.
#include "app/SoftwareUpdateFrm.h"

#include <gtest/gtest.h>

#include <vector>

#include "OffscreenWindowTest.h"
#include "app/AppUpdates.h"
#include "app/options/IndexFolderMove.h"
#include "appconfig/Branding.h"

namespace App {
namespace {

namespace forms = platform::forms;
using Services::Update::TSoftwareComponentItem;

class SoftwareUpdateFrmTest : public testing::OffscreenWindowTest {
protected:
    void Brand(const std::string& lines) {
        WriteBrandingFile("branding.ini", "[Application]\n" + lines);
        SetBrandingFolderForTesting(m_branding);
    }
    // The update found: version 2.0, build 250, with the information address given.
    const TSoftwareComponentItem& Entry(const std::string& address) {
        m_entry.BaseVersionDisplay = "2.0";
        m_entry.Version = 250;
        m_entry.InformationUrl = address;
        return m_entry;
    }
    TSoftwareComponentItem m_entry;
};

// The prompt was a message box: the entry's information address and the brand's version
// numbers never showed.
TEST_F(SoftwareUpdateFrmTest, TheVersionsShowAsTheBrandNumbersThem) {
    const struct {
        const char* brand;
        const char* running;
        const char* offered;
    } cases[] = {
        {"", "1.61 (Build 200)", "2.0 (Build 250)"},
        {"VersionNumber=7.1\n", "7.1 (Build 200)", "2.0"},
        {"BuildNumber=31\n", "1.61 (Build 31)", "2.0"},
        {"VersionNumber=7.1\nBuildNumber=31\n", "7.1 (Build 31)", "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        Brand(c.brand);
        TSoftwareUpdateFrm window("1.61", "200", Entry("https://example.org/new"));
        EXPECT_EQ(window.OldVersionLbl.Text(), c.running);
        EXPECT_EQ(window.NewVersionLbl.Text(), c.offered);
        EXPECT_NE(window.DescriptionLbl.Text().find(kProductName), std::string::npos);
    }
}

// The link opens the entry's address in the browser; an address that is not a web address is
// never handed on; without one the maker's page for the edition and language opens.
TEST_F(SoftwareUpdateFrmTest, TheLinkOpensTheUpdatesWebAddressOnly) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/new?a=1", true}, {"HTTP://example.org/", true},
        {"javascript:alert(1)", false},        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},         {"httpx://example.org/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TSoftwareUpdateFrm window("1.61", "200", Entry(c.address));
        std::vector<std::string> opened;
        window.openAddress = [&](const std::string& address) {
            opened.push_back(address);
            return true;
        };
        window.WebLink.Click();
        EXPECT_EQ(opened,
                  c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    }
    TSoftwareUpdateFrm plain("1.61", "200", Entry(""));
    EXPECT_TRUE(IsWebAddress(plain.InformationAddress())) << plain.InformationAddress();
    EXPECT_EQ(plain.InformationAddress().find('%'), std::string::npos);
}

TEST_F(SoftwareUpdateFrmTest, TheAnswerIsTheButtonClicked) {
    for (const bool update : {true, false}) {
        int shown = 0;
        forms::SetModalDriver([&](forms::TForm& form) {
            auto* window = dynamic_cast<TSoftwareUpdateFrm*>(&form);
            ASSERT_NE(window, nullptr);
            ++shown;
            EXPECT_TRUE(window->SaveImage(::testing::TempDir() + "update-prompt.png"));
            (update ? window->UpdateBtn : window->OkBtn).Click();
        });
        EXPECT_EQ(ShowUpdatePrompt("1.61", "200", Entry("https://example.org/")), update);
        forms::SetModalDriver(nullptr);
        EXPECT_EQ(shown, 1);
    }
}

// An update that closes the program for its installer withdrew no request, made by the index
// folder move, to start the program again once it ends: the program came back while the
// installer replaced it.
TEST_F(SoftwareUpdateFrmTest, AnUpdateThatClosesTheProgramWithdrawsAPendingRestart) {
    SetRestartRequested(true);
    auto& ctrl = GetSoftwareUpdaterCtrl();
    ASSERT_TRUE(ctrl.Windows.closeProgramForUpdate);
    ctrl.Windows.closeProgramForUpdate();
    EXPECT_FALSE(RestartRequested());
    FreeSoftwareUpdaterCtrl();
}

}  // namespace
}  // namespace App
