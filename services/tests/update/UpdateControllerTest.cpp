#include "services/update/UpdateController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "UpdateTestSupport.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "services/reports/UsageReporting.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "servicestest/LoopbackHttpServer.h"
#include "servicestest/TestOwner.h"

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
using S = TUpdateStatus;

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
        TDesktopSearchSoftwareUpdaterCtrl::SetProgramFolderForTesting(std::string());
        App::SetBrandingFolderForTesting(std::string());
        TDesktopSearchSoftwareUpdaterCtrl::SetTodayForTesting(0);
        TDesktopSearchSoftwareUpdaterCtrl::SetUserCanUpdateForTesting(-1);
        UpdateTest::TearDown();
    }
    void Serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = body;
    }
    std::string SoftwareDescription(bool restart, const std::string& version = "99999",
                                    const std::string& file = "setup.exe",
                                    const std::string& attributes = "") {
        return "<x><softwareupdates><software guid=\"" + std::string(kApplicationGuid) +
               "\" version=\"" + version + "\" maxbuildversion=\"999999\" updatefilename=\"" +
               file + "\" rsasignaturefile=\"" + file + ".sig\" isonline=\"true\" " + attributes +
               " requireapprestart=\"" + (restart ? "true" : "false") + "\" updatelocation=\"" +
               m_server.Url("/updates/") + "\"/></softwareupdates></x>";
    }
    // A description's start with one hidden component installed by force (without its "</x>").
    std::string HiddenComponent() {
        return "<x><components><component guid=\"{HIDDEN}\" version=\"1\" hidecomponent=\"true\""
               " forceupdate=\"true\" notshared=\"true\" updatefilename=\"hidden.ccc\""
               " rsasignaturefile=\"hidden.ccc.sig\" destinationpath=\"*ProgramFilesDir*hidden\""
               " isonline=\"true\" updatelocation=\"" +
               m_server.Url("/updates/") + "\"><Application GUID=\"" + kApplicationGuid +
               "\"/><InstalledFiles FileName=\"h.txt\"/></component></components>";
    }
    void ServeSigned(const std::string& name, const std::string& bytes, bool tampered = false) {
        Serve("/updates/" + name, tampered ? bytes + "tampered" : bytes);
        Serve("/updates/" + name + ".sig", testing::Sign(bytes));
    }
    // The requests for a page, whatever their queries.
    std::vector<std::string> RequestsOfPage(const std::string& page) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> found;
        for (const std::string& target : m_requests) {
            if (target.compare(0, page.size() + 1, page + "?") == 0) {
                found.push_back(target);
            }
        }
        return found;
    }
    int RequestsFor(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), path));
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
    std::map<std::string, std::string> m_redirects;  // path: the address it moved to
    std::vector<std::string> m_requests;
    LoopbackHttpServer m_server{[this](const Request& r, Connection& c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(r.target);
        const auto moved = m_redirects.find(r.target);
        if (moved != m_redirects.end()) {
            c.Send(Response(302, "", "Location: " + moved->second + "\r\n"));
            return;
        }
        auto found = m_files.find(r.target);
        if (found == m_files.end()) {
            found = m_files.find(r.target.substr(0, r.target.find('?')));  // a request's page
        }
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
    const std::string installer = testing::ReadFile("/bin/true");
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
    const std::string installer = testing::ReadFile("/bin/true");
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

// A signed description with a hidden component to install by force froze the program at every
// check: the end of the description's download started the packages' download, which freed the
// downloader still running that end.
TEST_F(UpdateControllerTest, AHiddenForcedComponentInstallsAndTheProgramAnswersAfterwards) {
    Serve("/updates/desc.cuf", testing::SignedDescription(HiddenComponent() + "</x>"));
    ServeSigned("hidden.ccc", testing::MakeArchive({{"h.txt", "hidden"}}));
    const testing::Watchdog watchdog(60);
    bool installed = false;
    Ctrl().Updater().OnInstallFinished = [&] { installed = true; };
    Ctrl().CheckForUpdates(true, false);
    m_owner.PumpUntil(
        [&] { return installed && !Ctrl().Checking() && !Ctrl().Updater().IsBusy(); });
    EXPECT_EQ(testing::ReadFile(P("program/hidden/h.txt")), "hidden");
    EXPECT_EQ(m_notices, (std::vector<std::pair<bool, bool>>{{false, false}}));
    // The owner thread still answers a call from another thread (as the bus makes them).
    bool answered = false;
    std::thread caller([&] { m_owner.Send([&] { answered = true; }); });
    m_owner.PumpUntil([&] { return answered; });
    caller.join();
    // The next check ends too, and the component, installed now, is not fetched again.
    CheckAndWait(true, false);
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(RequestsFor("/updates/hidden.ccc"), 1);
}

// The start's check was still running when the first search made the activation report: the
// report's check was dropped, so the request with the system's fields and the machine value
// never went, though "UserActivated" was written. The check waits for the running one and
// goes when it ends, with both (the running check's end deleted the report's values).
TEST_F(UpdateControllerTest, AnActivationDuringARunningCheckIsSentWhenItEnds) {
    WriteFile(P("brand/branding.ini"), "[Application]\nEnableReportActivation=1\n");
    App::SetBrandingFolderForTesting(P("brand/"));
    {
        Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        user.OpenKey(App::GetBaseRegistryKey(), true);
        Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        machine.OpenKey(App::GetInstallIDRegistryKey(), true);
        machine.WriteString("InstallID", "{INSTALL}");
        // No description file of the program's record: the request is the usage report's.
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(App::GetBaseRegistryKey() + "\\System", true);
        const std::string empty = ScrambleText("") + '\0';
        r.PutData("UpdateInformationFile", empty.data(), Zem::TRegistryValueType::rtString,
                  static_cast<std::uint32_t>(empty.size()));
    }
    Serve("/updates/sud.aspx", testing::SignedDescription(SoftwareDescription(false, "1")));
    Reports::FreeClientSideReporting();
    Reports::TClientSideReporting& reporting = Reports::GetClientSideReporting();
    ASSERT_FALSE(reporting.Activated());
    reporting.OnActivationCheck = [this] { Ctrl().CheckForUpdates(true, false); };
    const testing::Watchdog watchdog(60);
    Ctrl().CheckForUpdates(false, false);  // the start's check
    ASSERT_TRUE(Ctrl().Checking());
    reporting.StampDate("Search", "theweb");  // the first search, while it runs
    EXPECT_TRUE(reporting.Activated());
    m_owner.PumpUntil([&] { return !m_notices.empty(); });
    EXPECT_TRUE(Ctrl().Checking()) << "the activation's check follows the running one";
    m_owner.PumpUntil([&] { return !Ctrl().Checking(); });
    const std::vector<std::string> requests = RequestsOfPage("/updates/sud.aspx");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("osp="), std::string::npos);
    EXPECT_NE(requests[1].find("osp="), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("m={INSTALL}&"), std::string::npos) << requests[1];
    EXPECT_EQ(m_notices.size(), 2u);
    Reports::FreeClientSideReporting();
}

// The program's own entry of the last check, as a check stores it.
std::unique_ptr<TSoftwareComponentItem> ProgramEntry(std::int32_t version, bool silent,
                                                     const std::string& at) {
    auto entry = std::make_unique<TSoftwareComponentItem>();
    entry->GUID = kApplicationGuid;
    entry->SoftwareUpdate = true;
    entry->Version = version;
    entry->BaseVersionDisplay = "9.9";
    entry->UpdateFileName = "setup.exe";
    entry->RSASignatureFile = "setup.exe.sig";
    entry->UpdateLocation = at;
    entry->UpdateFileType = TUpdateFileType::ufHttp;
    entry->NoUserPrompt = silent;
    entry->CurrentStatus = S::usNewVersionAvailable;
    return entry;
}

// A stored entry that is not above the running build (the program was updated another way
// since the check) shows no prompt; one above it does.
TEST_F(UpdateControllerTest, AnEntryNotAboveTheRunningBuildShowsNoPrompt) {
    std::string build;
    Ctrl().Windows.showUpdatePrompt = [&](const std::string&, const std::string& running,
                                          const TSoftwareComponentItem&) {
        build = running;
        ++m_prompts;
        return false;
    };
    // The running build as the prompt is given it.
    Ctrl().Settings().SaveUpdateData(*ProgramEntry(999999, false, m_server.Url("/updates/")));
    Ctrl().Settings().SetBoolean("UpdateAvailable", true);
    Ctrl().ProcessAvailableUpdate();
    ASSERT_EQ(m_prompts, 1);
    const std::int32_t running = std::atoi(build.c_str());
    ASSERT_GT(running, 0);
    const struct {
        std::int32_t version;
        int prompts;
    } cases[] = {{running - 1, 0}, {running, 0}, {running + 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        m_prompts = 0;
        Ctrl().Settings().SetDate("LastSofwareUpdateShown", 0);
        Ctrl().Settings().SaveUpdateData(
            *ProgramEntry(c.version, false, m_server.Url("/updates/")));
        Ctrl().Settings().SetBoolean("UpdateAvailable", true);
        Ctrl().ProcessAvailableUpdate();
        EXPECT_EQ(m_prompts, c.prompts);
    }
    EXPECT_EQ(RequestsFor("/updates/setup.exe"), 0);
}

// A user who may not update: the check runs, but nothing is stored, nothing is prompted and
// hidden forced components are not installed.
TEST_F(UpdateControllerTest, AUserWithoutRightsGetsNothingStoredPromptedOrInstalled) {
    TDesktopSearchSoftwareUpdaterCtrl::SetUserCanUpdateForTesting(0);
    Serve("/updates/desc.cuf",
          testing::SignedDescription(HiddenComponent() + SoftwareDescription(false).substr(3)));
    ServeSigned("hidden.ccc", testing::MakeArchive({{"h.txt", "hidden"}}));
    CheckAndWait(true, true);
    EXPECT_EQ(RequestsFor("/updates/desc.cuf"), 1) << "the check still runs";
    EXPECT_EQ(m_notices, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_FALSE(Ctrl().Settings().GetBoolean("UpdateAvailable"));
    EXPECT_EQ(Ctrl().Settings().LoadUpdateData(), nullptr);
    Ctrl().ProcessAvailableUpdate();
    EXPECT_EQ(m_prompts, 0);
    m_owner.PumpUntil([&] { return !Ctrl().Updater().IsBusy(); });
    EXPECT_EQ(RequestsFor("/updates/hidden.ccc"), 0);
    EXPECT_FALSE(std::filesystem::exists(P("program/hidden/h.txt")));
}

// With the brand's SUDOff a redirected description keeps the usage report (the server did not
// receive it); without it the redirect deletes the report.
TEST_F(UpdateControllerTest, WithSUDOffARedirectKeepsTheUsageReport) {
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "SUDOff" : "updates on");
        m_ctrl.reset();
        WriteFile(P("brand/branding.ini"), off ? "[Application]\nSUDOff=1\n" : "[Application]\n");
        App::SetBrandingFolderForTesting(P("brand/"));
        {
            Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
            user.OpenKey(App::GetBaseRegistryKey(), true);
        }
        Reports::FreeClientSideReporting();
        Reports::GetClientSideReporting().SetValue("Search", "files", "4");
        // The description moved to a place that fails: the check fails, so only the redirect
        // could delete the report.
        m_redirects["/updates/desc.cuf"] = m_server.Url("/moved/desc.cuf");
        CheckAndWait(true, false);
        EXPECT_GE(RequestsFor("/moved/desc.cuf"), 1);
        const std::string kept =
            Reports::GetClientSideReporting().TReportingManager::CollectReport("Search");
        EXPECT_EQ(kept.find("cf=4&") != std::string::npos, off) << kept;
    }
    Reports::FreeClientSideReporting();
}

// A silent entry whose version was downloaded already (SoftwareUpdateVersion) is not fetched
// again; another version is.
TEST_F(UpdateControllerTest, ASilentEntryOfTheVersionDownloadedIsNotFetchedAgain) {
    const std::string installer = testing::ReadFile("/bin/true");
    ServeSigned("setup.exe", installer);
    TDesktopSearchSoftwareUpdaterCtrl::SetProgramFolderForTesting(P("program/"));
    std::filesystem::create_directories(P("program"));
    const struct {
        std::int32_t downloaded;
        int fetches;
    } cases[] = {{99999, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.downloaded);
        const int before = RequestsFor("/updates/setup.exe");
        Ctrl().Settings().SaveUpdateData(*ProgramEntry(99999, true, m_server.Url("/updates/")));
        Ctrl().Settings().SetBoolean("UpdateAvailable", true);
        Ctrl().Settings().SetInteger("SoftwareUpdateVersion", c.downloaded);
        Ctrl().ProcessAvailableUpdate();
        m_owner.PumpUntil([&] { return !Ctrl().SilentDownloader().IsBusy(); });
        EXPECT_EQ(RequestsFor("/updates/setup.exe") - before, c.fetches);
        EXPECT_EQ(Ctrl().Settings().GetInteger("SoftwareUpdateVersion"), 99999);
    }
    EXPECT_EQ(m_prompts, 0);
}

// The machine settings are a file of the user's: a "PublicKey" there replaced the key that
// decides which code runs.
TEST_F(UpdateControllerTest, TheSettingsCannotReplaceTheKeyThatSignsUpdates) {
    {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(App::GetBaseRegistryKey() + "\\System", true);
        r.WriteString("PublicKey", testing::OtherPublicKey());
    }
    std::string key;
    Ctrl().LoadPublicKey(key);
    EXPECT_EQ(key, testing::TestPublicKey());  // the brand's, beside the program
    std::filesystem::remove(P("brand/PublicKeyBase.key"));
    Ctrl().LoadPublicKey(key);
    EXPECT_EQ(key, kBuiltInPublicKey);
    // A description signed with the settings' key is refused.
    Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(false), true));
    CheckAndWait(true, true);
    EXPECT_EQ(m_notices, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

// The silent path: the installer and its signature are downloaded into the program's folder;
// at the next start a signed one runs, a tampered one never, and a dropped download leaves
// nothing to run.
TEST_F(UpdateControllerTest, ASilentInstallerRunsAtTheNextStartOnlyWhenSigned) {
    TDesktopSearchSoftwareUpdaterCtrl::SetProgramFolderForTesting(P("program"));
    // A program that ends at once and is not read again once started (a script would be).
    const std::string installer = testing::ReadFile("/bin/true");
    struct Case {
        const char* name;
        bool tampered;
        bool dropped;
        bool runs;
    } cases[] = {{"signed", false, false, true},
                 {"tampered", true, false, false},
                 {"dropped", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ctrl.reset();
        std::filesystem::remove(P("program/setup.exe"));
        std::filesystem::remove(P("program/setup.exe.sig"));
        Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(
                                       false, "99999", "setup.exe", "nouserprompt=\"true\"")));
        ServeSigned("setup.exe", installer, c.tampered);
        if (c.dropped) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_files.erase("/updates/setup.exe");
        }
        Ctrl().Settings().SetInteger("SoftwareUpdateVersion", 0);
        CheckAndWait(true, false);
        ASSERT_EQ(m_notices.back(), std::make_pair(false, true));
        Ctrl().ProcessAvailableUpdate();
        m_owner.PumpUntil([&] { return !Ctrl().SilentDownloader().IsBusy(); });
        EXPECT_EQ(Ctrl().Settings().GetBoolean("SoftwareUpdateToInstall"), !c.dropped);
        EXPECT_EQ(testing::Exists(P("program/setup.exe")), !c.dropped);
        m_ctrl.reset();  // the next start
        EXPECT_EQ(Ctrl().LaunchPendingInstaller(), c.runs);
        EXPECT_FALSE(Ctrl().LaunchPendingInstaller());
    }
}

// A newer program offered under a new installer name fetched the installed version's installer.
TEST_F(UpdateControllerTest, ANewerVersionUnderANewNameIsFetched) {
    const std::string installer = testing::ReadFile("/bin/true");
    Serve("/updates/desc.cuf", testing::SignedDescription(SoftwareDescription(false)));
    ServeSigned("setup.exe", installer);
    CheckAndWait(true, true);
    Ctrl().ProcessAvailableUpdate();
    ASSERT_TRUE(Ctrl().Updater().SingleInstallSucceeded());
    for (const bool tampered : {true, false}) {
        SCOPED_TRACE(tampered ? "tampered" : "good");
        m_ctrl.reset();
        Serve("/updates/desc.cuf",
              testing::SignedDescription(SoftwareDescription(false, "100000", "setup2.exe")));
        ServeSigned("setup2.exe", installer + std::string(16, '\0'), tampered);
        const int old = RequestsFor("/updates/setup.exe");
        const int before = RequestsFor("/updates/setup2.exe");
        Ctrl().Settings().SetDate("LastSofwareUpdateShown", 0);
        CheckAndWait(true, true);
        ASSERT_EQ(m_notices.back(), std::make_pair(true, true));
        Ctrl().ProcessAvailableUpdate();
        EXPECT_EQ(RequestsFor("/updates/setup.exe"), old);
        EXPECT_EQ(RequestsFor("/updates/setup2.exe"), before + 1);
        EXPECT_EQ(Ctrl().Updater().SingleInstallSucceeded(), !tampered);
        // What is recorded as installed is the version that was.
        Ctrl().Updater().GetComponentList();
        const TSoftwareComponentItem* installed =
            Ctrl().Updater().InstalledComponents().FindByGUID(kApplicationGuid);
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(installed->Version, tampered ? 99999 : 100000);
    }
}

}  // namespace
}  // namespace Services::Update
