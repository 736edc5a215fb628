#include "services/update/SoftwareUpdater.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "../LoopbackHttpServer.h"
#include "../TestOwner.h"
#include "UpdateTestSupport.h"
#include "Zem/PendingFileActions.h"
#include "Zem/ZemRegistry.h"
#include "services/update/UpdateInformation.h"

namespace Services::Update {
namespace {

namespace reg = platform::registry;
using Services::testing::Connection;
using Services::testing::LoopbackHttpServer;
using Services::testing::Request;
using Services::testing::Response;
using Services::testing::TestOwner;
using testing::Exists;
using testing::ReadFile;
using testing::UpdateTest;
using testing::WriteFile;
using S = TUpdateStatus;

class SoftwareUpdaterTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey("SOFTWARE\\Talvoren\\Program\\System", true);
        r.WriteString("AppId", "{APP}");
        r.WriteString("RootFolder", P("program"));
        r.WriteInteger("BuildNumber", 100);
        // Installed: BASE version 1, in the local list.
        std::filesystem::create_directories(P("program/base"));
        WriteFile(P("program/base/base.txt"), "base 1");
        TSoftwareComponentList installed(true);
        auto* base = new TSoftwareComponentItem;
        base->GUID = "{BASE}";
        base->Name = "Base";
        base->Version = 1;
        base->DestinationPath = "*ProgramFilesDir*base";
        base->CurrentStatus = S::usInstall;
        base->InstalledFileList = {"base.txt"};
        base->AddApplication("{APP}");
        installed.Add(base);
        TUpdateInformationFile::CreateForFile(P("common/Talvoren/TalvorenComponent.cuf"), true,
                                              "eng")
            ->SaveComponents(installed, false);
    }

    // What the server serves, by path.
    void Serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = body;
    }
    void Handle(const Request& request, Connection& connection) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_files.find(request.target);
        connection.Send(found == m_files.end() ? Response(404, "") : Response(200, found->second));
    }
    void ServePackage(const std::string& name, const std::string& bytes) {
        Serve("/updates/" + name, bytes);
        Serve("/updates/" + name + ".sig", testing::Sign(bytes));
    }
    std::string Description() const {
        const std::string at = m_server.Url("/updates/");
        auto component = [&](const std::string& guid, const std::string& version,
                             const std::string& file, const std::string& children) {
            return "<component name=\"" + guid + "\" guid=\"" + guid + "\" version=\"" + version +
                   "\" updatefilename=\"" + file + "\" rsasignaturefile=\"" + file +
                   ".sig\" destinationpath=\"*ProgramFilesDir*" + file.substr(0, file.find('.')) +
                   "\" updatelocation=\"" + at + "\" isonline=\"true\">" + children +
                   "</component>";
        };
        const std::string app = "<Application GUID=\"{APP}\"/>";
        return "<softwarecomponentupdate><components>" +
               component("{BASE}", "2", "base.ccc",
                         app + "<InstalledFiles FileName=\"base.txt\"/>") +
               component(
                   "{VIEWER}", "1", "viewer.ccc",
                   app +
                       "<Dependencies GUID=\"{BASE}\"/><InstalledFiles FileName=\"viewer.txt\"/>"
                       "<InstalledFiles FileName=\"busy.txt\"/>") +
               component("{BLOCKED}", "1", "blocked.ccc",
                         app + "<Dependencies GUID=\"{MISSING}\"/>") +
               component("{FOREIGN}", "1", "foreign.ccc", "<Application GUID=\"{OTHER}\"/>") +
               "</components><softwareupdates><software guid=\"{APP}\" version=\"200\" "
               "maxbuildversion=\"150\" updatefilename=\"setup.exe\"/></softwareupdates>"
               "</softwarecomponentupdate>";
    }
    TSoftwareUpdater& Updater() {
        if (!m_updater) {
            m_updater = std::make_unique<TSoftwareUpdater>(m_owner);
            m_updater->OnGetPublicKey = [](std::string& key) { key = testing::TestPublicKey(); };
            m_updater->OnInstallFinished = [this] { m_installFinished = true; };
            EXPECT_TRUE(m_updater->Initialize("eng", P("downloads"), "SOFTWARE\\Talvoren\\", true));
            m_updater->AddSource(m_server.Url("/updates/"), TUpdateFileType::ufHttp, "desc.cuf");
        }
        return *m_updater;
    }
    std::map<std::string, S> Check() {
        EXPECT_EQ(Updater().CheckForUpdates(), 1);
        m_owner.PumpUntil([&] { return !Updater().IsBusy(); });
        std::map<std::string, S> statuses;
        TSoftwareComponentList& list = Updater().GetComponentList();
        for (std::size_t i = 0; i < list.Count(); ++i) {
            statuses[list[i]->GUID] = list[i]->CurrentStatus;
        }
        return statuses;
    }
    void Select(const std::string& guid) {
        TSoftwareComponentList& list = Updater().Components();
        list.FindByGUID(guid)->NewStatus = S::usInstall;
    }
    void Install() {
        m_installFinished = false;
        ASSERT_TRUE(Updater().InstallSelected());
        m_owner.PumpUntil([&] { return m_installFinished; });
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    LoopbackHttpServer m_server{[this](const Request& r, Connection& c) { Handle(r, c); }};
    TestOwner m_owner;
    std::unique_ptr<TSoftwareUpdater> m_updater;
    bool m_installFinished = false;
};

TEST_F(SoftwareUpdaterTest, AFullRoundInstallsSignedPackagesAndRecordsThem) {
    Serve("/updates/desc.cuf", testing::SignedDescription(Description()));
    ServePackage("base.ccc", testing::MakeArchive({{"base.txt", "base 2"}}));
    ServePackage("viewer.ccc",
                 testing::MakeArchive({{"viewer.txt", "viewer"}, {"busy.txt", "new busy"}}));
    // A file of the component that cannot be replaced now (here: a folder in its way): it is
    // written beside and replaced at the next start.
    std::filesystem::create_directories(P("program/viewer/busy.txt"));

    const auto statuses = Check();
    EXPECT_EQ(statuses, (std::map<std::string, S>{{"{APP}", S::usNewVersionAvailable},
                                                  {"{BASE}", S::usNewVersionAvailable},
                                                  {"{BLOCKED}", S::usNotAvailable},
                                                  {"{VIEWER}", S::usNotInstalled}}));
    Select("{BASE}");
    Select("{VIEWER}");
    Install();
    EXPECT_EQ(Updater().LastInstallError(), "");
    EXPECT_EQ(ReadFile(P("program/base/base.txt")), "base 2");
    EXPECT_EQ(ReadFile(P("program/viewer/viewer.txt")), "viewer");
    EXPECT_TRUE(Updater().RebootRequired());
    ASSERT_EQ(Zem::ReadPendingFileActions().size(), 1u);
    EXPECT_EQ(Zem::ReadPendingFileActions()[0].target, P("program/viewer/busy.txt"));

    // The local list and the registry now hold both components.
    TUpdateInformationFile list(P("common/Talvoren/TalvorenComponent.cuf"), "eng");
    TSoftwareComponentList local(true);
    list.LoadComponents(local);
    local.Sort();
    ASSERT_EQ(local.Count(), 2u);
    EXPECT_EQ(local.FindByGUID("{BASE}")->Version, 2);
    EXPECT_NE(local.FindByGUID("{VIEWER}"), nullptr);
    Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    EXPECT_TRUE(r.KeyExists("SOFTWARE\\Talvoren\\Program\\Components\\{VIEWER}"));
    EXPECT_EQ(Updater().InstalledComponents().Count(), 2u);

    // The next start: what held the file has gone, and the replacement is made before
    // anything opens it.
    std::filesystem::remove(P("program/viewer/busy.txt"));
    EXPECT_EQ(Zem::ApplyPendingFileActions(), 1);
    EXPECT_EQ(ReadFile(P("program/viewer/busy.txt")), "new busy");
    EXPECT_TRUE(Zem::ReadPendingFileActions().empty());

    // A second check finds everything up to date.
    m_updater.reset();
    EXPECT_EQ(Check(), (std::map<std::string, S>{{"{APP}", S::usNewVersionAvailable},
                                                 {"{BASE}", S::usInstall},
                                                 {"{BLOCKED}", S::usNotAvailable},
                                                 {"{VIEWER}", S::usInstall}}));
}

TEST_F(SoftwareUpdaterTest, BadPackagesAreRefusedAndTheRestIsInstalled) {
    Serve("/updates/desc.cuf", testing::SignedDescription(Description()));
    ServePackage("base.ccc", testing::MakeArchive({{"base.txt", "base 2"}}));
    // The viewer's package does not match its signature.
    ServePackage("viewer.ccc", testing::MakeArchive({{"viewer.txt", "viewer"}}));
    Serve("/updates/viewer.ccc", testing::MakeArchive({{"viewer.txt", "evil"}}));
    Check();
    Select("{BASE}");
    Select("{VIEWER}");
    Install();
    EXPECT_EQ(Updater().LastInstallError(), "The signature of the package viewer.ccc is not valid");
    EXPECT_EQ(ReadFile(P("program/base/base.txt")), "base 2");
    EXPECT_FALSE(Exists(P("program/viewer/viewer.txt")));
    TUpdateInformationFile list(P("common/Talvoren/TalvorenComponent.cuf"), "eng");
    TSoftwareComponentList local(true);
    list.LoadComponents(local);
    EXPECT_EQ(local.FindByGUID("{VIEWER}"), nullptr);
}

TEST_F(SoftwareUpdaterTest, AFailedDownloadCancelsTheEntryAndThoseThatNeedIt) {
    Serve("/updates/desc.cuf", testing::SignedDescription(Description()));
    ServePackage("viewer.ccc", testing::MakeArchive({{"viewer.txt", "viewer"}}));
    // base.ccc is missing on the server: the new BASE is cancelled, the VIEWER still has the
    // installed BASE.
    Check();
    Select("{BASE}");
    Select("{VIEWER}");
    Install();
    EXPECT_EQ(ReadFile(P("program/base/base.txt")), "base 1");
    EXPECT_EQ(ReadFile(P("program/viewer/viewer.txt")), "viewer");
}

TEST_F(SoftwareUpdaterTest, AnUnsignedDescriptionGivesNoEntries) {
    Serve("/updates/desc.cuf", ScrambleText(Description()));
    const auto statuses = Check();
    EXPECT_EQ(statuses, (std::map<std::string, S>{{"{BASE}", S::usInstall}}));
}

// A check whose every address was refused never ended, and the updater stayed busy.
TEST_F(SoftwareUpdaterTest, ACheckWithNoUsableAddressEnds) {
    TSoftwareUpdater updater(m_owner);
    ASSERT_TRUE(updater.Initialize("eng", P("downloads"), "SOFTWARE\\Talvoren\\", true));
    updater.AddSource("not an address/", TUpdateFileType::ufHttp, "desc.cuf");
    EXPECT_EQ(updater.CheckForUpdates(), 1);
    EXPECT_FALSE(updater.IsBusy());
    EXPECT_EQ(updater.SourceCount(), 0u);  // the failed source went
}

TEST_F(SoftwareUpdaterTest, OneInstallationAtATime) {
    TSoftwareUpdater other(m_owner);
    ASSERT_TRUE(other.AcquireInstallLock());
    Serve("/updates/desc.cuf", testing::SignedDescription(Description()));
    Check();
    EXPECT_FALSE(Updater().InstallSelected());
    other.ReleaseInstallLock();
}

// Dependencies that form a cycle used to keep the ordering from ending.
TEST_F(SoftwareUpdaterTest, CyclicDependenciesStillGetAnOrder) {
    std::string xml = "<x><components>";
    for (const char* pair : {"AB", "BC", "CA"}) {
        const std::string guid = std::string("{") + pair[0] + "}";
        const std::string needs = std::string("{") + pair[1] + "}";
        xml += "<component guid=\"" + guid + "\" version=\"1\" updatefilename=\"" + pair[0] +
               ".ccc\" rsasignaturefile=\"" + pair[0] +
               ".ccc.sig\" destinationpath=\"*ProgramFilesDir*c\" updatelocation=\"" +
               m_server.Url("/updates/") +
               "\" isonline=\"true\"><Application GUID=\"{APP}\"/>"
               "<Dependencies GUID=\"" +
               needs + "\"/></component>";
    }
    xml += "</components></x>";
    Serve("/updates/desc.cuf", testing::SignedDescription(xml));
    for (const char* name : {"A", "B", "C"}) {
        ServePackage(std::string(name) + ".ccc",
                     testing::MakeArchive({{std::string(name) + ".txt", name}}));
    }
    Check();
    // Each depends on one not installed: all three are blocked unless selected together.
    for (const char* guid : {"{A}", "{B}", "{C}"}) {
        Select(guid);
    }
    Install();
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(ReadFile(P("program/c/") + name + ".txt"), name);
    }
}

}  // namespace
}  // namespace Services::Update
