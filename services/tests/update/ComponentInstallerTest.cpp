#include "services/update/ComponentInstaller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "UpdateTestSupport.h"
#include "Zem/NotificationCtrl.h"
#include "services/update/ComponentArchive.h"
#include "servicestest/TestOwner.h"

namespace Services::Update {
namespace {

using Services::testing::TestOwner;
using testing::Exists;
using testing::ReadFile;
using testing::UpdateTest;
using testing::WriteFile;

// Records the installer's notices in order.
class Notices {
public:
    Notices() {
        m_link = Zem::GetNotificationCtrl().NewLink(
            30032, 30043, Zem::MakeNotifyHandler<&Notices::On>(this), nullptr);
        Zem::GetNotificationCtrl().AddLink(m_link);
    }
    ~Notices() { Zem::GetNotificationCtrl().RemoveLink(m_link); }
    void On(std::int32_t id, vcl::TObject*, const Zem::TNotifyArgs&) {
        if (id != kNotifyExtractProgress && id != kNotifyRunProgress) {
            ids.push_back(id);
        }
    }
    std::vector<std::int32_t> ids;

private:
    Zem::TNotifyLink* m_link;
};

class ComponentInstallerTest : public UpdateTest {
protected:
    // A package in the download folder, signed unless told otherwise.
    TSoftwareComponentItem& Package(const std::string& fileName, const std::string& bytes,
                                    bool sign = true) {
        WriteFile(P("downloads/") + fileName, bytes);
        auto* e = new TSoftwareComponentItem;
        e->GUID = "{" + fileName + "}";
        e->UpdateFileName = fileName;
        e->UpdateFileType = TUpdateFileType::ufHttp;
        e->DestinationPath = "*ProgramFilesDir*comp";
        e->NewStatus = TUpdateStatus::usInstall;
        if (sign) {
            e->RSASignatureFile = fileName + ".sig";
            WriteFile(P("downloads/") + e->RSASignatureFile, testing::Sign(bytes));
        }
        m_list.Add(e);
        return *e;
    }

    // Runs the installer over the list; the results of OnItemDone by GUID.
    std::map<std::string, bool> Run(std::string* lastError = nullptr) {
        TComponentInstaller installer(m_list, P("downloads"), m_owner);
        installer.PublicKey = testing::TestPublicKey();
        std::map<std::string, bool> done;
        installer.OnItemDone = [&](TSoftwareComponentItem& item, bool installed) {
            EXPECT_TRUE(m_owner.IsOwnerThread());
            done[item.GUID] = installed;
        };
        installer.Start();
        m_owner.PumpUntil([&] { return installer.Finished(); });
        if (lastError != nullptr) {
            *lastError = installer.LastError();
        }
        return done;
    }

    TSoftwareComponentList m_list{true};
    TestOwner m_owner;
};

TEST_F(ComponentInstallerTest, ASignedArchiveIsUnpackedAndTheFilesItReplacedGo) {
    std::filesystem::create_directories(P("program/comp"));
    WriteFile(P("program/comp/a.txt"), "old a");
    Package("c.ccc", testing::MakeArchive(
                         {{"a.txt", "new a"}, {"sub\\b.txt", "b"}, {"licence.lic", "text"}}));
    Notices notices;
    const auto done = Run();
    EXPECT_TRUE(done.at("{c.ccc}"));
    EXPECT_EQ(ReadFile(P("program/comp/a.txt")), "new a");
    EXPECT_EQ(ReadFile(P("program/comp/sub/b.txt")), "b");
    EXPECT_FALSE(Exists(P("program/comp/licence.lic")));
    EXPECT_FALSE(Exists(P("program/comp/a(1).txt")));  // the copy moved aside is deleted
    EXPECT_EQ(notices.ids, (std::vector<std::int32_t>{kNotifyRunStarts, kNotifyInstallStarts,
                                                      kNotifyComponentPresent, kNotifyRunEnds}));
}

// Packages used to be unpacked without a signature and archive names could leave the folder.
TEST_F(ComponentInstallerTest, PackagesThatAreNotSafeAreRefused) {
    const std::string good = testing::MakeArchive({{"x.txt", "x"}});
    std::string tampered = good;
    tampered.back() = static_cast<char>(tampered.back() ^ 1);
    std::string longName = good;
    longName[20] = 0x7F;  // a name length past the end
    struct Case {
        const char* name;
        std::string bytes;
        bool sign;
        const char* destination;
        const char* error;
    } cases[] = {
        {"unsigned", good, false, "*ProgramFilesDir*comp", "is not signed"},
        {"climbs out", testing::MakeArchive({{"ok.txt", "1"}, {"..\\..\\escaped.txt", "2"}}), true,
         "*ProgramFilesDir*comp", "lies outside the destination folder"},
        {"dot-dot in the middle", testing::MakeArchive({{"sub/../../escaped.txt", "2"}}), true,
         "*ProgramFilesDir*comp", "lies outside the destination folder"},
        {"absolute", testing::MakeArchive({{"/tmp/escaped.txt", "2"}}), true,
         "*ProgramFilesDir*comp", "lies outside the destination folder"},
        {"length past the end", longName, true, "*ProgramFilesDir*comp",
         "The compressed file is not valid"},
        {"not an archive", "plain bytes", true, "*ProgramFilesDir*comp",
         "The compressed file is not valid"},
        {"destination outside", good, true, "*CommonFilesDir*", "lies outside the program folder"},
        {"destination climbing out", good, true, "*ProgramFilesDir*../common",
         "lies outside the program folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.Clear();
        TSoftwareComponentItem& e = Package("p.ccc", c.bytes, c.sign);
        e.DestinationPath = c.destination;
        Notices notices;
        std::string error;
        const auto done = Run(&error);
        EXPECT_FALSE(done.at("{p.ccc}"));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(notices.ids.back(), kNotifyRunEnds);
        EXPECT_NE(std::find(notices.ids.begin(), notices.ids.end(), kNotifyStepFailed),
                  notices.ids.end());
        EXPECT_FALSE(Exists(P("program/comp/ok.txt")));
        EXPECT_FALSE(Exists(P("program/comp/x.txt")));
        EXPECT_FALSE(Exists(P("escaped.txt")));
        EXPECT_FALSE(Exists(P("common/x.txt")));
    }
    // A tampered package is refused before anything is unpacked.
    m_list.Clear();
    Package("t.ccc", good);
    WriteFile(P("downloads/t.ccc"), tampered);
    std::string error;
    EXPECT_FALSE(Run(&error).at("{t.ccc}"));
    EXPECT_NE(error.find("The signature of the package t.ccc is not valid"), std::string::npos);
}

// The files a failed entry had moved aside were deleted, leaving the component broken.
TEST_F(ComponentInstallerTest, AFailedEntryGetsTheFilesItReplacedBack) {
    std::filesystem::create_directories(P("program/comp"));
    WriteFile(P("program/comp/keep.txt"), "old keep");
    std::string archive =
        testing::MakeArchive({{"keep.txt", "new keep"}, {"new.txt", "n"}, {"bad.txt", "b"}});
    // Damages the last entry's zlib data (its last bytes): extraction of it fails.
    archive[archive.size() - 3] ^= 0x55;
    archive[archive.size() - 2] ^= 0x55;
    Package("k.ccc", archive);
    EXPECT_FALSE(Run().at("{k.ccc}"));
    EXPECT_EQ(ReadFile(P("program/comp/keep.txt")), "old keep");
    EXPECT_FALSE(Exists(P("program/comp/keep(1).txt")));
    EXPECT_FALSE(Exists(P("program/comp/new.txt")));
}

TEST_F(ComponentInstallerTest, AnInstallerProgramRunsWithItsParametersAsSeparateWords) {
    const std::string script =
        "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$0.args\"\nexit $EXIT\n";
    TSoftwareComponentItem& e = Package("setup.exe", script);
    e.Parameters = "/S \"two words\" ;rm -rf x $(id)";
    ::setenv("EXIT", "0", 1);
    EXPECT_TRUE(Run().at("{setup.exe}"));
    EXPECT_EQ(ReadFile(P("downloads/setup.exe.args")),
              "[/S]\n[two words]\n[;rm]\n[-rf]\n[x]\n[$(id)]\n");
    ::setenv("EXIT", "3", 1);
    std::string error;
    EXPECT_FALSE(Run(&error).at("{setup.exe}"));
    EXPECT_NE(error.find("exit code 3"), std::string::npos);
    ::unsetenv("EXIT");
}

TEST_F(ComponentInstallerTest, ARemovalDeletesTheInstalledFilesAndEmptyFolders) {
    std::filesystem::create_directories(P("program/comp/sub"));
    WriteFile(P("program/comp/sub/f.txt"), "f");
    WriteFile(P("program/other.txt"), "o");
    auto* e = new TSoftwareComponentItem;
    e->GUID = "{R}";
    e->DestinationPath = "*ProgramFilesDir*comp";
    e->NewStatus = TUpdateStatus::usNotInstalled;
    e->InstalledFileList = {"sub\\f.txt", "../other.txt"};
    m_list.Add(e);
    EXPECT_FALSE(Run().at("{R}"));  // false: the component is no longer present
    EXPECT_FALSE(Exists(P("program/comp")));
    EXPECT_TRUE(Exists(P("program/other.txt")));
}

// The message was made after the path had been cleared, so it named no destination.
TEST_F(ComponentInstallerTest, ARefusedRemovalNamesItsDestination) {
    WriteFile(P("outside.txt"), "kept");
    auto* e = new TSoftwareComponentItem;
    e->GUID = "{OUT}";
    e->DestinationPath = m_folder + "common";
    e->NewStatus = TUpdateStatus::usNotInstalled;
    e->InstalledFileList = {"../outside.txt"};
    m_list.Add(e);
    std::string error;
    EXPECT_TRUE(Run(&error).at("{OUT}"));  // still present: nothing outside the program is removed
    EXPECT_EQ(error, "The destination " + m_folder + "common lies outside the program folder");
    EXPECT_EQ(ReadFile(P("outside.txt")), "kept");
}

TEST_F(ComponentInstallerTest, AnUnknownPackageTypeEndsTheRun) {
    Package("a.zip", "zip");
    Package("b.ccc", testing::MakeArchive({{"b.txt", "b"}}));
    Notices notices;
    std::string error;
    const auto done = Run(&error);
    EXPECT_EQ(done.size(), 0u);
    EXPECT_NE(error.find("The file extension is not valid: .zip"), std::string::npos);
    EXPECT_EQ(notices.ids.back(), kNotifyRunEnds);
    EXPECT_FALSE(Exists(P("program/comp/b.txt")));
}

}  // namespace
}  // namespace Services::Update
