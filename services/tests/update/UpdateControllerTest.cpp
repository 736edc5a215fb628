#include "services/update/UpdateController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "../LoopbackHttpServer.h"
#include "../TestOwner.h"
#include "UpdateTestSupport.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "services/update/InstalledComponentsRegistry.h"

namespace Services::Update {
namespace {

namespace reg = platform::registry;
using Services::testing::Connection;
using Services::testing::LoopbackHttpServer;
using Services::testing::Request;
using Services::testing::Response;
using Services::testing::TestOwner;
using testing::UpdateTest;
using testing::WriteFile;

class UpdateControllerTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        std::filesystem::create_directories(P("brand"));
        WriteFile(P("brand/branding.ini"), "[Application]\n");
        WriteFile(P("brand/PublicKeyBase.key"), testing::TestPublicKey());
        App::SetBrandingFolderForTesting(P("brand/"));
        TDesktopSearchSoftwareUpdaterCtrl::SetTodayForTesting(46000);
        // The program's record points its descriptions at the loopback server.
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(App::GetBaseRegistryKey() + "\\System", true);
        r.WriteString("AppId", kApplicationGuid);
        r.WriteInteger("BuildNumber", 100);
        for (const auto& [name, value] : {std::pair<std::string, std::string>{
                                              "UpdateInformationPath", m_server.Url("/updates/")},
                                          {"UpdateInformationFile", "desc.cuf"}}) {
            const std::string data = ScrambleText(value) + '\0';
            r.PutData(name, data.data(), Zem::TRegistryValueType::rtString,
                      static_cast<std::uint32_t>(data.size()));
        }
    }
    void TearDown() override {
        m_ctrl.reset();
        App::SetBrandingFolderForTesting(std::string());
        TDesktopSearchSoftwareUpdaterCtrl::SetTodayForTesting(0);
        UpdateTest::TearDown();
    }
    void Serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = body;
    }
    std::string SoftwareDescription(bool restart) {
        return "<x><softwareupdates><software guid=\"" + std::string(kApplicationGuid) +
               "\" version=\"99999\" maxbuildversion=\"99999\" updatefilename=\"setup.exe\""
               " rsasignaturefile=\"setup.exe.sig\" isonline=\"true\" requireapprestart=\"" +
               (restart ? "true" : "false") + "\" updatelocation=\"" + m_server.Url("/updates/") +
               "\"/></softwareupdates></x>";
    }
    TDesktopSearchSoftwareUpdaterCtrl& Ctrl() {
        if (!m_ctrl) {
            m_ctrl = std::make_unique<TDesktopSearchSoftwareUpdaterCtrl>(m_owner, 3);
            m_ctrl->Windows.postUpdateAvailable = [this](bool asked, bool found) {
                m_notices.push_back({asked, found});
            };
            m_ctrl->Windows.showUpdatePrompt = [this](const std::string&, const std::string&,
                                                      const TSoftwareComponentItem&) {
                ++m_prompts;
                return true;
            };
            m_ctrl->Windows.closeProgramForUpdate = [this] { ++m_closes; };
        }
        return *m_ctrl;
    }
    void CheckAndWait(bool force, bool asked) {
        Ctrl().CheckForUpdates(force, asked);
        m_owner.PumpUntil([&] { return !Ctrl().Checking(); });
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    LoopbackHttpServer m_server{[this](const Request& r, Connection& c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_files.find(r.target);
        c.Send(found == m_files.end() ? Response(404, "") : Response(200, found->second));
    }};
    TestOwner m_owner;
    std::unique_ptr<TDesktopSearchSoftwareUpdaterCtrl> m_ctrl;
    std::vector<std::pair<bool, bool>> m_notices;
    int m_prompts = 0;
    int m_closes = 0;
};

TEST_F(UpdateControllerTest, AFoundUpdateIsPromptedInstalledAndTheProgramCloses) {
    Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(true)));
    const std::string installer = "#!/bin/sh\nexit 0\n";
    Serve("/updates/setup.exe", installer);
    Serve("/updates/setup.exe.sig", testing::Sign(installer));
    CheckAndWait(true, true);
    ASSERT_EQ(m_notices, (std::vector<std::pair<bool, bool>>{{true, true}}));
    Ctrl().ProcessAvailableUpdate();
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(m_closes, 1);
    // Within the day delay a check makes no request and tells the stored result again.
    const int requests = m_server.Requests();
    CheckAndWait(false, false);
    EXPECT_EQ(m_server.Requests(), requests);
    EXPECT_EQ(m_notices.back(), std::make_pair(false, true));
}

// A failed download ended as a success, and the program closed for an installer that never ran.
TEST_F(UpdateControllerTest, AFailedDownloadIsAFailureAndTheProgramKeepsRunning) {
    Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(true)));
    CheckAndWait(true, true);
    Ctrl().ProcessAvailableUpdate();
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(m_closes, 0);
    EXPECT_FALSE(Ctrl().Updater().SingleInstallSucceeded());
}

TEST_F(UpdateControllerTest, AWaitingInstallerStartsOnlyWithAValidSignature) {
    const std::string installer = "#!/bin/sh\nexit 0\n";
    WriteFile(P("program/setup.exe"), installer);
    struct Case {
        const char* name;
        std::string signature;
        bool started;
    } cases[] = {
        {"signed", testing::Sign(installer), true},
        {"signed by another key", testing::Sign(installer, true), false},
        {"no signature", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(P("program/setup.exe.sig"));
        if (!c.signature.empty()) {
            WriteFile(P("program/setup.exe.sig"), c.signature);
        }
        TUpdaterSettings& settings = Ctrl().Settings();
        settings.SetString("SoftwareUpdateFile", P("program/setup.exe"));
        settings.SetString("SoftwareUpdateSignature", P("program/setup.exe.sig"));
        settings.SetBoolean("SoftwareUpdateToInstall", true);
        EXPECT_EQ(Ctrl().LaunchPendingInstaller(), c.started);
        EXPECT_FALSE(settings.GetBoolean("SoftwareUpdateToInstall"));
    }
    EXPECT_FALSE(Ctrl().LaunchPendingInstaller());  // nothing waits any more
}

TEST_F(UpdateControllerTest, AutomaticChecksSwitchedOffSendNothing) {
    Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(true)));
    Ctrl().Settings().SetBoolean("SoftwareUpdateEnabled", false);
    CheckAndWait(false, false);
    EXPECT_EQ(m_server.Requests(), 0);
    EXPECT_EQ(m_notices, (std::vector<std::pair<bool, bool>>{{false, false}}));
    // Asked for by the user, the check runs.
    CheckAndWait(true, true);
    EXPECT_EQ(m_server.Requests(), 1);
}

TEST_F(UpdateControllerTest, ResetUpdateStateClearsTheStoredResult) {
    TUpdaterSettings& settings = Ctrl().Settings();
    settings.SetBoolean("UpdateAvailable", true);
    settings.SetDate("LastSoftwareUpdate", 45000);
    Ctrl().ResetUpdateState();
    EXPECT_FALSE(settings.GetBoolean("UpdateAvailable"));
    EXPECT_EQ(settings.GetDate("LastSoftwareUpdate"), 0);
    EXPECT_EQ(settings.GetString("UpdateInformationPath"), "");
}

}  // namespace
}  // namespace Services::Update
