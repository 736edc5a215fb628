#include "services/update/SoftwareComponent.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "UpdateTestSupport.h"
#include "Zem/FileHelpers.h"
#include "Zem/FileVersionInfo.h"
#include "Zem/ZemRegistry.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/VarPath.h"

namespace Services::Update {
namespace {

namespace reg = platform::registry;
using testing::UpdateTest;

class VarPathTest : public UpdateTest {};

TEST_F(VarPathTest, TokensAreReplacedFromTheirSources) {
    ::setenv("UPD_A", "/from/env", 1);
    struct Case {
        const char* path;
        std::string expected;
    } cases[] = {
        {"*CommonFilesDir*Talvoren\\TalvorenComponent.cuf",
         P("common/Talvoren/TalvorenComponent.cuf")},
        {"/opt/x/*UPD_A*file.txt", "/opt/x//from/env/file.txt"},
        // Every occurrence goes, in any letter case.
        {"*UPD_A*a*upd_a*b", "/from/env/a/from/env/b"},
        {"plain/path", "plain/path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExpandVarPath(c.path), c.expected);
    }
    ::unsetenv("UPD_A");
}

TEST_F(VarPathTest, BadMasksUnknownNamesAndSelfReferringValuesRaise) {
    ::setenv("UPD_SELF", "*UPD_SELF*x", 1);
    ::setenv("UPD_LOOP1", "*UPD_LOOP2*", 1);
    ::setenv("UPD_LOOP2", "*UPD_LOOP1*", 1);
    EXPECT_THROW(ExpandVarPath("*UPD_UNCLOSED"), EInvalidMaskException);
    EXPECT_THROW(ExpandVarPath("*UPD_NO_SUCH_NAME*"), EInvalidPathException);
    // A value that brings its own token back would be expanded for ever.
    EXPECT_THROW(ExpandVarPath("*UPD_SELF*"), EInvalidPathException);
    EXPECT_THROW(ExpandVarPath("*UPD_LOOP1*"), EInvalidPathException);
    try {
        ExpandVarPath("*UPD_NO_SUCH_NAME*");
    } catch (const EInvalidPathException& e) {
        EXPECT_EQ(e.Message(), "Unable to Replace Var Path UPD_NO_SUCH_NAME");
    }
    ::unsetenv("UPD_SELF");
    ::unsetenv("UPD_LOOP1");
    ::unsetenv("UPD_LOOP2");
}

TEST_F(VarPathTest, AnApplicationIdResolvesToItsRootFolder) {
    Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    r.OpenKey("Software\\Talvoren\\App\\System", true);
    r.WriteString("AppId", "{11111111-2222-3333-4444-555555555555}");
    r.WriteString("RootFolder", "/opt/app");
    EXPECT_EQ(ExpandVarPath("*{11111111-2222-3333-4444-555555555555}*bin"), "/opt/app/bin");
}

TEST(SoftwareComponentList, FindsByExactGuidSortedOrNot) {
    TSoftwareComponentList list(true);
    for (const char* guid : {"{C}", "{a}", "{A}"}) {
        auto* e = new TSoftwareComponentItem;
        e->GUID = guid;
        list.Add(e);
    }
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(list.FindByGUID("{a}")->GUID, "{a}");
    list.Sort();
    EXPECT_EQ(list.FindByGUID("{A}")->GUID, "{A}");
    EXPECT_EQ(list.FindByGUID("{c}"), nullptr);
    EXPECT_TRUE(list.RemoveByGUID("{C}"));
    EXPECT_EQ(list.Count(), 2u);
}

TEST(SoftwareComponentList, EffectiveValuesComeFromTheOwner) {
    TSoftwareComponentList source(true);
    source.Address = "http://host/updates/";
    source.FileType = TUpdateFileType::ufHttp;
    auto* own = new TSoftwareComponentItem;
    own->UpdateFileType = TUpdateFileType::ufDisk;
    own->UpdateLocation = "/media/disk";
    own->UpdateFileName = "a.ccc";
    auto* inherited = new TSoftwareComponentItem;
    inherited->UpdateFileName = "b.ccc";
    source.Add(own);
    source.Add(inherited);
    EXPECT_EQ(GetDownloadedFilePath(*own, "/dl/"), "/media/disk/a.ccc");
    EXPECT_EQ(GetDownloadedFilePath(*inherited, "/dl/"), "/dl/b.ccc");
    EXPECT_EQ(inherited->EffectiveRSASignatureAddress(), "http://host/updates/");
    TSoftwareComponentItem loose;
    loose.UpdateFileName = "c.ccc";
    EXPECT_EQ(GetDownloadedFilePath(loose, "/dl/"), "");
    // A file name from a server that is a path never leaves the download folder.
    inherited->UpdateFileName = "../b.ccc";
    EXPECT_EQ(GetDownloadedFilePath(*inherited, "/dl/"), "");
}

// A MinVersion dependency used to fail for files newer than the minimum.
TEST(SoftwareComponentList, FileDependenciesFailOnlyBelowTheMinimum) {
    const std::string exe = Zem::GetExeFileName();
    const auto version = static_cast<std::int32_t>(Zem::GetFileVersionNumber(exe));
    ASSERT_GT(version, 0);
    struct Case {
        std::string file;
        std::int32_t minVersion;
        bool satisfied;
    } cases[] = {
        {exe, version, true},        {exe, version - 1, true},         {exe, version + 1, false},
        {"/no/such/file", 0, false}, {"*UPD_NO_SUCH_VAR*x", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.minVersion));
        TSoftwareComponentItem e;
        e.FileDependencies.push_back({c.file, c.minVersion});
        EXPECT_EQ(FileDependenciesSatisfied(e), c.satisfied);
    }
}

TEST(SoftwareComponentList, SplitUrlTakesTheQueryApart) {
    struct Case {
        const char* text;
        const char* path;
        const char* file;
        const char* query;
    } cases[] = {
        {"http://h/a/b.cuf?x=1/2", "http://h/a/", "b.cuf", "?x=1/2"},
        {"name.cuf", "", "name.cuf", ""},
        {"C:\\dir\\f.cuf", "C:\\dir\\", "f.cuf", ""},
    };
    for (const Case& c : cases) {
        std::string path, file, query;
        SplitUrl(c.text, path, file, query);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(query, c.query);
    }
}

class RegistryRecordTest : public UpdateTest {
protected:
    void App(const std::string& key, const std::string& id, std::int32_t build) {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey("SOFTWARE\\Talvoren\\" + key + "\\System", true);
        r.WriteString("AppId", id);
        r.WriteString("RootFolder", "/opt/" + key);
        r.WriteInteger("BuildNumber", build);
    }
};

TEST_F(RegistryRecordTest, ComponentsRoundTripAndOutOfRangeOnesAreRemoved) {
    App("Old", "{APP}", 100);
    App("New", "{APP}", 200);
    App("Other", "{OTHER}", 5);
    TSoftwareComponentList list(true);
    auto* kept = new TSoftwareComponentItem;
    kept->GUID = "{K}";
    kept->Name = "Kept";
    kept->Version = 3;
    kept->DestinationPath = "*ProgramFilesDir*k";
    kept->CurrentStatus = TUpdateStatus::usInstall;
    kept->InstalledFileList = {"a.txt", "sub/b.txt"};
    kept->AddApplication("{APP}");
    auto* ranged = new TSoftwareComponentItem;
    ranged->GUID = "{R}";
    ranged->CurrentStatus = TUpdateStatus::usInstall;
    ranged->AddApplication("{OTHER}").MinVersion = 10;  // build 5 lies below
    list.Add(kept);
    list.Add(ranged);
    TUpdateInformationRegistry registry("SOFTWARE\\Talvoren\\");
    registry.SaveComponents(list);

    TApplicationInfoList apps;
    registry.LoadApplications(apps, true);
    ASSERT_EQ(apps.Count(), 2u);
    // Two keys with one id: the higher build remains.
    EXPECT_EQ(apps.FindByAppId("{APP}")->BuildNumber, 200);
    TSoftwareComponentItem* read = apps.FindByAppId("{APP}")->Components.FindByGUID("{K}");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name, "Kept");
    EXPECT_EQ(read->Version, 3);
    EXPECT_EQ(read->InstalledFileList, kept->InstalledFileList);
    EXPECT_EQ(apps.FindByAppId("{OTHER}")->Components.Count(), 0u);

    // The scrambled description address comes back as written, bytes that scramble to NUL
    // included.
    apps.FindByAppId("{APP}")->SetUpdateInformationPath(std::string(kDescriptionKey, 5) + "/x");
    TApplicationInfoList again;
    registry.LoadApplications(again, false);
    EXPECT_EQ(again.FindByAppId("{APP}")->UpdateInformationPath(),
              std::string(kDescriptionKey, 5) + "/x");
}

}  // namespace
}  // namespace Services::Update
