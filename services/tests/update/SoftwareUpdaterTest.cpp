#include "services/update/SoftwareUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include "UpdateTestSupport.h"
#include "Zem/PendingFileActions.h"
#include "Zem/ZemRegistry.h"
#include "services/update/UpdateInformation.h"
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
        std::function<void(Connection&)> special;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request.target);
            const auto answer = m_answers.find(request.target);
            if (answer != m_answers.end()) {
                special = answer->second;
            } else {
                const auto found = m_files.find(request.target);
                connection.Send(found == m_files.end() ? Response(404, "")
                                                       : Response(200, found->second));
                return;
            }
        }
        special(connection);
    }
    // An answer of the test's own for one path (it may stall or stop half-way).
    void Answer(const std::string& path, std::function<void(Connection&)> answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    int RequestsFor(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), path));
    }
    std::string Component(const std::string& guid, const std::string& version,
                          const std::string& file, const std::string& attributes,
                          const std::string& children, const std::string& signature = "") const {
        return "<component name=\"" + guid + "\" guid=\"" + guid + "\" version=\"" + version +
               "\" updatefilename=\"" + file + "\" rsasignaturefile=\"" +
               (signature.empty() ? file + ".sig" : signature) +
               "\" destinationpath=\"*ProgramFilesDir*" + file.substr(0, file.find('.')) +
               "\" updatelocation=\"" + m_server.Url("/updates/") + "\" isonline=\"true\" " +
               attributes + "><Application GUID=\"{APP}\"/>" + children + "</component>";
    }
    // Installed from the local list: BASE and VIEWER (which needs BASE), with their files.
    void InstallBaseAndViewer() {
        TSoftwareComponentList installed(true);
        for (const char* name : {"base", "viewer"}) {
            auto* e = new TSoftwareComponentItem;
            e->GUID = std::string(name) == "base" ? "{BASE}" : "{VIEWER}";
            e->Version = 5;
            e->CurrentStatus = S::usInstall;
            e->DestinationPath = std::string("*ProgramFilesDir*") + name;
            e->InstalledFileList = {std::string(name) + ".txt"};
            e->AddApplication("{APP}");
            if (e->GUID == "{VIEWER}") {
                e->Dependencies.Add("{BASE}");
            }
            installed.Add(e);
            std::filesystem::create_directories(P("program/") + name);
            WriteFile(P("program/") + name + "/" + name + ".txt", name);
        }
        TUpdateInformationFile::CreateForFile(P("common/Talvoren/TalvorenComponent.cuf"), true,
                                              "eng")
            ->SaveComponents(installed, false);
    }
    // Installs EXTRA and removes the entries named; the order the installer was given.
    std::vector<std::string> InstallExtraAndRemove(const std::vector<std::string>& removed) {
        InstallBaseAndViewer();
        Serve("/updates/desc.cuf",
              testing::SignedDescription(Components(Component(
                  "{EXTRA}", "1", "extra.ccc", "", "<InstalledFiles FileName=\"e.txt\"/>"))));
        ServePackage("extra.ccc", testing::MakeArchive({{"e.txt", "e"}}));
        Check();
        Select("{EXTRA}");
        for (const std::string& guid : removed) {
            Updater().Components().FindByGUID(guid)->NewStatus = S::usNotInstalled;
        }
        m_installFinished = false;
        EXPECT_TRUE(Updater().InstallSelected());
        std::vector<std::string> order;
        for (std::size_t i = 0; i < Updater().Components().Count(); ++i) {
            order.push_back(Updater().Components()[i]->GUID);
        }
        m_owner.PumpUntil([&] { return m_installFinished; });
        return order;
    }
    static std::string Components(const std::string& components) {
        return "<x><components>" + components + "</components></x>";
    }
    // The versions the local list records, by GUID.
    std::map<std::string, std::int32_t> LocalList() {
        TUpdateInformationFile list(P("common/Talvoren/TalvorenComponent.cuf"), "eng");
        TSoftwareComponentList local(true);
        list.LoadComponents(local);
        std::map<std::string, std::int32_t> versions;
        for (std::size_t i = 0; i < local.Count(); ++i) {
            versions[local[i]->GUID] = local[i]->Version;
        }
        return versions;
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
    void SelectAndInstall(const std::vector<std::string>& guids) {
        for (const std::string& guid : guids) {
            Select(guid);
        }
        Install();
    }
    // No installation holds the lock between processes.
    bool LockIsFree() {
        TSoftwareUpdater other(m_owner);
        const bool free = other.AcquireInstallLock();
        other.ReleaseInstallLock();
        return free;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::function<void(Connection&)>> m_answers;
    std::vector<std::string> m_requests;
    LoopbackHttpServer m_server{[this](const Request& r, Connection& c) { Handle(r, c); }, true};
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

// 20,000 components whose dependencies go round (each needs the one after it, the last the
// first) kept the owner thread from answering for minutes: every entry added to the computed
// list sorted it again, every provider check and conflict check looked through every entry,
// and every cancellation walked the whole list again. The work grows with the description now.
// One of them has a name that is a path: it is refused, and the others lose their providers
// one after another, against the order of the list.
TEST_F(SoftwareUpdaterTest, TwentyThousandComponentsInACircleAreWorkedThroughAtOnce) {
    const testing::Watchdog watchdog(120);
    constexpr int kCount = 20000;
    auto guid = [](int i) {
        char text[32];
        std::snprintf(text, sizeof text, "{C%05d}", i);
        return std::string(text);
    };
    std::string components;
    for (int i = 0; i < kCount; ++i) {
        const std::string file =
            i == kCount / 2 ? "../escape.ccc" : "c" + std::to_string(i) + ".ccc";
        components += Component(guid(i), "1", file, "",
                                "<Dependencies GUID=\"" + guid((i + 1) % kCount) + "\"/>");
    }
    Serve("/updates/desc.cuf", testing::SignedDescription(Components(components)));
    const auto statuses = Check();
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kCount) + 1);  // and the installed BASE
    EXPECT_EQ(statuses.at(guid(0)), S::usNotAvailable);  // needs one that is not installed
    for (int i = 0; i < kCount; ++i) {
        Select(guid(i));
    }
    ASSERT_TRUE(Updater().InstallSelected());
    EXPECT_EQ(Updater().Components().Count(), 0u) << "every one lost its provider";
    m_owner.PumpUntil([&] { return !Updater().IsBusy(); });
    EXPECT_EQ(RequestsFor("/updates/c0.ccc"), 0);
    EXPECT_EQ(RequestsFor("/updates/c" + std::to_string(kCount - 1) + ".ccc"), 0);
}

// The order of an installation: providers first, however the dependencies go round, and
// every entry once; a long chain with a cycle at its end is ordered in one pass.
TEST(OrderByDependenciesTest, ProvidersComeFirstAndCyclesAreBroken) {
    constexpr int kCount = 20000;
    std::vector<std::unique_ptr<TSoftwareComponentItem>> owned;
    std::vector<TSoftwareComponentItem*> items;
    for (int i = 0; i < kCount; ++i) {
        owned.push_back(std::make_unique<TSoftwareComponentItem>());
        owned.back()->GUID = "{" + std::to_string(i) + "}";
        items.push_back(owned.back().get());
    }
    // Each needs the next; the last three form a cycle; one needs a GUID not in the list.
    for (int i = 0; i + 1 < kCount; ++i) {
        items[static_cast<std::size_t>(i)]->Dependencies.Add("{" + std::to_string(i + 1) + "}");
    }
    items[kCount - 1]->Dependencies.Add("{" + std::to_string(kCount - 3) + "}");
    items[0]->Dependencies.Add("{ELSEWHERE}");
    OrderByDependencies(items);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kCount));
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(at.emplace(items[i]->GUID, i).second) << items[i]->GUID << " twice";
    }
    // Outside the cycle every provider comes before the entry that needs it.
    for (int i = 0; i < kCount - 3; ++i) {
        EXPECT_LT(at["{" + std::to_string(i + 1) + "}"], at["{" + std::to_string(i) + "}"]) << i;
    }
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

// A newer version offered under a new package name fetched the installed version's package.
TEST_F(SoftwareUpdaterTest, ANewerVersionUnderANewPackageNameIsFetchedAndInstalled) {
    const std::string base = "<InstalledFiles FileName=\"base.txt\"/>";
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(Component("{BASE}", "2", "base.ccc", "", base))));
    ServePackage("base.ccc", testing::MakeArchive({{"base.txt", "base 2"}}));
    Check();
    Select("{BASE}");
    Install();
    ASSERT_EQ(ReadFile(P("program/base/base.txt")), "base 2");

    // Version 3 as base3.ccc; first tampered, then good.
    for (const bool tampered : {true, false}) {
        SCOPED_TRACE(tampered ? "tampered" : "good");
        m_updater.reset();
        Serve("/updates/desc.cuf", testing::SignedDescription(Components(
                                       Component("{BASE}", "3", "base.v3.ccc", "", base))));
        ServePackage("base.v3.ccc", testing::MakeArchive({{"base.txt", "base 3"}}));
        if (tampered) {
            Serve("/updates/base.v3.ccc", testing::MakeArchive({{"base.txt", "evil"}}));
        }
        const int oldFetches = RequestsFor("/updates/base.ccc");
        EXPECT_EQ(Check().at("{BASE}"), S::usNewVersionAvailable);
        Select("{BASE}");
        Install();
        EXPECT_EQ(RequestsFor("/updates/base.ccc"), oldFetches);
        EXPECT_GE(RequestsFor("/updates/base.v3.ccc"), 1);
        EXPECT_EQ(ReadFile(P("program/base/base.txt")), tampered ? "base 2" : "base 3")
            << Updater().LastInstallError();
        EXPECT_EQ(LocalList().at("{BASE}"), tampered ? 2 : 3);
    }
}

// The offered path followed a package name with a folder part; the silent path did not.
TEST_F(SoftwareUpdaterTest, PackageNamesThatArePathsAreNeverFetched) {
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(
              Component("{DOTS}", "1", "../dots.ccc", "", "") +
              Component("{SIGDOTS}", "1", "sig.ccc", "", "", "../sig.ccc.sig") +
              Component("{NEEDS}", "1", "needs.ccc", "", "<Dependencies GUID=\"{DOTS}\"/>") +
              Component("{FINE}", "1", "fine.ccc", "", "<InstalledFiles FileName=\"f.txt\"/>"))));
    Serve("/dots.ccc", "x");
    ServePackage("fine.ccc", testing::MakeArchive({{"f.txt", "fine"}}));
    Check();
    SelectAndInstall({"{DOTS}", "{SIGDOTS}", "{NEEDS}", "{FINE}"});
    EXPECT_EQ(ReadFile(P("program/fine/f.txt")), "fine");
    EXPECT_EQ(RequestsFor("/dots.ccc") + RequestsFor("/updates/../dots.ccc") +
                  RequestsFor("/updates/needs.ccc") + RequestsFor("/sig.ccc.sig"),
              0)
        << ::testing::PrintToString(m_requests);
    EXPECT_FALSE(Exists(P("dots.ccc")));
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{BASE}", 1}, {"{FINE}", 1}}));
}

TEST_F(SoftwareUpdaterTest, APackageLargerThanItsSizeOrADroppedOneChangesNothing) {
    // Content that does not compress, so that the package is far above its size.
    std::string noise(100000, '\0');
    std::uint32_t seed = 1;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const std::string big = testing::MakeArchive({{"base.txt", noise}});
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(
              Component("{BASE}", "2", "base.ccc", "downloadsize=\"1000\"",
                        "<InstalledFiles FileName=\"base.txt\"/>") +
              Component("{CUT}", "1", "cut.ccc", "", "<InstalledFiles FileName=\"c.txt\"/>"))));
    ServePackage("base.ccc", big);
    const std::string cut = testing::MakeArchive({{"c.txt", "cut"}});
    ServePackage("cut.ccc", cut);
    Answer("/updates/cut.ccc", [cut](Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cut.size()) + "\r\n\r\n" +
               cut.substr(0, cut.size() / 2));
    });
    Check();
    Select("{BASE}");
    Select("{CUT}");
    Install();
    EXPECT_EQ(ReadFile(P("program/base/base.txt")), "base 1");
    EXPECT_FALSE(Exists(P("program/cut")));
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{BASE}", 1}}));
}

TEST_F(SoftwareUpdaterTest, ADescriptionPastItsBoundGivesNoEntries) {
    std::string xml = Components(Component("{NEW}", "1", "new.ccc", "", ""));
    xml.insert(xml.size() - 4, "<!--" + std::string(kMaxDescriptionSize, ' ') + "-->");
    Serve("/updates/desc.cuf", testing::SignedDescription(xml));
    EXPECT_EQ(Check(), (std::map<std::string, S>{{"{BASE}", S::usInstall}}));
}

// Licence texts: accepted, declined, missing, and a file of the licence's name in the download
// folder (it was overwritten, and the handler got a path that did not exist).
TEST_F(SoftwareUpdaterTest, LicencesAreShownAndDecideWhatIsInstalled) {
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(
              Component("{YES}", "1", "yes.ccc", "licenseprefix=\"yes\"",
                        "<InstalledFiles FileName=\"y.txt\"/>") +
              Component("{NO}", "1", "no.ccc", "licenseprefix=\"no\"",
                        "<InstalledFiles FileName=\"n.txt\"/>") +
              Component("{NEEDSNO}", "1", "needsno.ccc", "",
                        "<Dependencies GUID=\"{NO}\"/><InstalledFiles FileName=\"x.txt\"/>"))));
    ServePackage("yes.ccc", testing::MakeArchive({{"yes[eng].lic", "yes text"}, {"y.txt", "y"}}));
    ServePackage("no.ccc", testing::MakeArchive({{"no.lic", "no text"}, {"n.txt", "n"}}));
    ServePackage("needsno.ccc", testing::MakeArchive({{"x.txt", "x"}}));
    WriteFile(P("downloads/yes[eng].lic"), "the user's own file");
    Check();
    for (const char* guid : {"{YES}", "{NO}", "{NEEDSNO}"}) {
        Select(guid);
    }
    std::map<std::string, std::string> shown;
    Updater().OnLicences = [&](std::vector<TUpdaterLicense>& licences) {
        for (TUpdaterLicense& l : licences) {
            shown[l.Item->GUID] = ReadFile(l.FileName);
            EXPECT_NE(l.FileName, P("downloads/yes[eng].lic"));
            l.Accepted = l.Item->GUID == "{YES}";
        }
    };
    Install();
    EXPECT_EQ(shown,
              (std::map<std::string, std::string>{{"{NO}", "no text"}, {"{YES}", "yes text"}}));
    EXPECT_EQ(ReadFile(P("downloads/yes[eng].lic")), "the user's own file");
    EXPECT_FALSE(Exists(P("downloads/no.lic")));
    EXPECT_FALSE(Exists(P("downloads/yes[eng](1).lic")));
    EXPECT_EQ(ReadFile(P("program/yes/y.txt")), "y");
    EXPECT_FALSE(Exists(P("program/no")));
    EXPECT_FALSE(Exists(P("program/needsno")));
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{BASE}", 1}, {"{YES}", 1}}));
}

TEST_F(SoftwareUpdaterTest, AMissingLicenceInstallsNothingAndReleasesTheLock) {
    Serve("/updates/desc.cuf", testing::SignedDescription(Components(Component(
                                   "{LIC}", "1", "lic.ccc", "licenseprefix=\"terms\"", ""))));
    ServePackage("lic.ccc", testing::MakeArchive({{"l.txt", "l"}}));
    Check();
    Select("{LIC}");
    Install();  // the run ends (the error is the retrieval's end's)
    EXPECT_FALSE(Updater().IsBusy());
    EXPECT_FALSE(Exists(P("program/lic")));
    EXPECT_TRUE(LockIsFree());
}

TEST_F(SoftwareUpdaterTest, CancellingDuringADownloadInstallsNothingAndDeletesTheFiles) {
    Serve("/updates/desc.cuf", testing::SignedDescription(Description()));
    ServePackage("base.ccc", testing::MakeArchive({{"base.txt", "base 2"}}));
    std::atomic<bool> stalled{false};
    Answer("/updates/base.ccc", [&](Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npart");
        stalled = true;
        m_owner.Wake();
        c.WaitForClose();
    });
    Check();
    Select("{BASE}");
    m_installFinished = false;
    ASSERT_TRUE(Updater().InstallSelected());
    m_owner.PumpUntil([&] { return stalled.load(); });
    Updater().Cancel();
    m_owner.PumpUntil([&] { return m_installFinished; });
    EXPECT_FALSE(Updater().IsBusy());
    EXPECT_EQ(ReadFile(P("program/base/base.txt")), "base 1");
    EXPECT_FALSE(Exists(P("downloads/base.ccc")));
    EXPECT_FALSE(Exists(P("downloads/base.ccc.sig")));
    // The lists were computed again and the lock is free.
    EXPECT_EQ(Updater().Components().FindByGUID("{BASE}")->CurrentStatus, S::usNewVersionAvailable);
    EXPECT_TRUE(LockIsFree());
}

// Removals come after every install, and a component before the components it needs.
TEST_F(SoftwareUpdaterTest, RemovalsComeAfterInstallsInReverseDependencyOrder) {
    EXPECT_EQ(InstallExtraAndRemove({"{BASE}", "{VIEWER}"}),
              (std::vector<std::string>{"{EXTRA}", "{VIEWER}", "{BASE}"}));
    EXPECT_FALSE(Exists(P("program/viewer/viewer.txt")));
    EXPECT_FALSE(Exists(P("program/base/base.txt")));
    EXPECT_EQ(ReadFile(P("program/extra/e.txt")), "e");
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{EXTRA}", 1}}));
}

// A component whose dependency is itself being removed is removed with it.
TEST_F(SoftwareUpdaterTest, AComponentWhoseDependencyIsRemovedGoesToo) {
    EXPECT_EQ(InstallExtraAndRemove({"{BASE}"}),
              (std::vector<std::string>{"{EXTRA}", "{VIEWER}", "{BASE}"}));
    EXPECT_FALSE(Exists(P("program/viewer/viewer.txt")));
    EXPECT_FALSE(Exists(P("program/base/base.txt")));
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{EXTRA}", 1}}));
}

// An entry marked to update by force is installed without being selected; an unselected one
// that is not is dropped.
TEST_F(SoftwareUpdaterTest, ForcedEntriesInstallWithoutBeingSelected) {
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(
              Component("{FORCED}", "1", "forced.ccc", "forceupdate=\"true\"",
                        "<InstalledFiles FileName=\"f.txt\"/>") +
              Component("{LEFT}", "1", "left.ccc", "", "<InstalledFiles FileName=\"l.txt\"/>"))));
    ServePackage("forced.ccc", testing::MakeArchive({{"f.txt", "forced"}}));
    ServePackage("left.ccc", testing::MakeArchive({{"l.txt", "left"}}));
    Check();
    Install();
    EXPECT_EQ(ReadFile(P("program/forced/f.txt")), "forced");
    EXPECT_FALSE(Exists(P("program/left")));
    EXPECT_EQ(RequestsFor("/updates/left.ccc"), 0);
    EXPECT_EQ(LocalList(), (std::map<std::string, std::int32_t>{{"{BASE}", 1}, {"{FORCED}", 1}}));
}

// Packages that are not safe are downloaded and refused, and nothing is written outside the
// program's own folders; the good one beside them installs.
TEST_F(SoftwareUpdaterTest, UnsafePackagesAreRefusedAndNothingIsWrittenOutside) {
    const std::string at = m_server.Url("/updates/");
    auto entry = [&](const std::string& guid, const std::string& file, const std::string& rest) {
        return "<component guid=\"" + guid + "\" version=\"1\" updatefilename=\"" + file +
               "\" updatelocation=\"" + at + "\" isonline=\"true\" " + rest +
               "><Application GUID=\"{APP}\"/></component>";
    };
    Serve("/updates/desc.cuf",
          testing::SignedDescription(Components(
              entry("{UNSIGNED}", "unsigned.ccc", "destinationpath=\"*ProgramFilesDir*u\"") +
              entry("{OUTSIDE}", "outside.ccc",
                    "rsasignaturefile=\"outside.ccc.sig\" destinationpath=\"" + m_folder +
                        "outside\"") +
              entry("{CLIMB}", "climb.ccc",
                    "rsasignaturefile=\"climb.ccc.sig\" destinationpath=\"*ProgramFilesDir*c\"") +
              entry("{GOOD}", "good.ccc",
                    "rsasignaturefile=\"good.ccc.sig\" destinationpath=\"*ProgramFilesDir*g\""))));
    Serve("/updates/unsigned.ccc", testing::MakeArchive({{"u.txt", "u"}}));
    ServePackage("outside.ccc", testing::MakeArchive({{"o.txt", "o"}}));
    ServePackage("climb.ccc", testing::MakeArchive({{"..\\..\\climbed.txt", "c"}}));
    ServePackage("good.ccc", testing::MakeArchive({{"g.txt", "good"}}));
    Check();
    SelectAndInstall({"{UNSIGNED}", "{OUTSIDE}", "{CLIMB}", "{GOOD}"});
    EXPECT_EQ(ReadFile(P("program/g/g.txt")), "good");
    EXPECT_FALSE(Exists(P("program/u")));
    EXPECT_FALSE(Exists(P("outside")));
    EXPECT_FALSE(Exists(P("climbed.txt")));
    EXPECT_FALSE(Exists(P("program/climbed.txt")));
    EXPECT_EQ(LocalList().count("{UNSIGNED}") + LocalList().count("{OUTSIDE}"), 0u);
}

}  // namespace
}  // namespace Services::Update
