#include "services/update/UpdateInformation.h"

#include <gtest/gtest.h>

#include "UpdateTestSupport.h"
#include "Zem/NotificationCtrl.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/SignatureVerifier.h"

namespace Services::Update {
namespace {

using testing::UpdateTest;

const char kDescription[] = R"(<?xml version="1.0"?>
<SoftwareComponentUpdate>
  <components>
    <component name="Viewer" guid="{V}" updatefilename="viewer.ccc" version="7"
               destinationpath="*ProgramFilesDir*viewer" isonline="TRUE" updateonly="yes"
               downloadsize="12x" rsasignaturefile="viewer.sig" language="ENG">
      <Dependencies GUID="{BASE}"/>
      <Application GUID="{APP}" MinVersion="100" MaxVersion="bad"/>
      <Description String="default text"/>
      <Description String="English" Language="eng"/>
      <Description String="ignored: ENG is not eng" Language="ENG"/>
      <DisplayName String="Viewer &amp; Co"/>
      <FileDependencies FileName="*ProgramFilesDir*x.so" MinVersion="65537"/>
      <InstalledFiles FileName="viewer.bin"/>
      <Conflicts GUID="{OLD}"></Conflicts>
    </component>
    <component name="French" guid="{F}" language="fra"/>
  </components>
  <softwareupdates>
    <software name="Program" guid="{APP}" version="300" maxbuildversion="299"/>
  </softwareupdates>
</SoftwareComponentUpdate>)";

TEST(UpdateInformation, ReadsAttributesChildrenAndLanguageRules) {
    TUpdateInformationStream reader("eng");
    reader.Text = kDescription;
    reader.FilterLanguage = true;
    TSoftwareComponentList list(true);
    reader.LoadComponents(list);
    ASSERT_EQ(list.Count(), 2u);  // the French entry is filtered out
    const TSoftwareComponentItem& v = *list[0];
    EXPECT_EQ(v.Name, "Viewer");
    EXPECT_EQ(v.Version, 7);
    EXPECT_EQ(v.DownloadSize, 0);  // not a number
    EXPECT_EQ(v.UpdateFileType, TUpdateFileType::ufHttp);
    EXPECT_FALSE(v.UpdateOnly);  // "yes" is not "true"
    EXPECT_TRUE(v.Dependencies.Contains("{BASE}"));
    EXPECT_FALSE(v.Conflicts.Contains("{OLD}"));  // not an empty element
    ASSERT_EQ(v.Applications.size(), 1u);
    EXPECT_EQ(v.Applications[0].MinVersion, 100);
    EXPECT_EQ(v.Applications[0].MaxVersion, 0);
    EXPECT_EQ(v.Description, "English");
    EXPECT_EQ(v.DisplayName, "Viewer & Co");
    ASSERT_EQ(v.FileDependencies.size(), 1u);
    EXPECT_EQ(v.FileDependencies[0].MinVersion, 65537);
    const TSoftwareComponentItem& s = *list[1];
    EXPECT_TRUE(s.SoftwareUpdate);
    EXPECT_EQ(s.MaxBuildNumber, 299);
}

TEST(UpdateInformation, DamagedXmlGivesWhatCanBeReadAndNeverHangs) {
    for (const char* text :
         {"<components><component name=\"a\" guid=", "<<<>>>", "<components",
          "<components><component/><component guid='{x}' =bad></components>", ""}) {
        TUpdateInformationStream reader("eng");
        reader.Text = text;
        TSoftwareComponentList list(true);
        EXPECT_NO_THROW(reader.LoadComponents(list));
    }
}

// Server texts written unescaped into the local list made it unreadable.
TEST(UpdateInformation, WrittenTextsAreEscapedAndReadBack) {
    TSoftwareComponentList list(true);
    auto* e = new TSoftwareComponentItem;
    e->GUID = "{E}";
    e->Name = "Quote \" amp & lt < gt > tab\t";
    e->Description = "a=\"b\"/>";
    e->NewStatus = TUpdateStatus::usInstall;
    e->InstalledFileList = {"a&b.txt"};
    e->FileDependencies.push_back({"dep\".so", 5});
    list.Add(e);
    auto* skipped = new TSoftwareComponentItem;
    skipped->GUID = "{S}";
    skipped->CurrentStatus = TUpdateStatus::usNotInstalled;
    list.Add(skipped);
    TUpdateInformationStream writer("eng");
    writer.SaveComponents(list, false);
    TUpdateInformationStream reader("eng");
    reader.Text = writer.Text;
    TSoftwareComponentList back(true);
    reader.LoadComponents(back);
    ASSERT_EQ(back.Count(), 1u);
    EXPECT_EQ(back[0]->Name, e->Name);
    EXPECT_EQ(back[0]->Description, e->Description);
    EXPECT_EQ(back[0]->InstalledFileList, e->InstalledFileList);
    EXPECT_EQ(back[0]->FileDependencies[0].FileName, "dep\".so");
    EXPECT_EQ(back[0]->FileDependencies[0].MinVersion, 5);

    list.Delete(0);
    writer.SaveComponents(list, false);
    EXPECT_EQ(writer.Text, "");
}

class UpdateFileTest : public UpdateTest {};

// A new local list was never written (only files that already had content were).
TEST_F(UpdateFileTest, ANewLocalListIsWrittenScrambled) {
    TSoftwareComponentList list(true);
    auto* e = new TSoftwareComponentItem;
    e->GUID = "{E}";
    e->CurrentStatus = TUpdateStatus::usInstall;
    list.Add(e);
    const std::string path = P("common/Talvoren/TalvorenComponent.cuf");
    TUpdateInformationFile::CreateForFile(path, false, "eng")->SaveComponents(list, false);
    const std::string bytes = testing::ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("component"), std::string::npos);
    EXPECT_EQ(ScrambleText(bytes).find("<softwarecomponentupdate>"), 0u);
    TUpdateInformationFile reader(path, "eng");
    TSoftwareComponentList back(true);
    reader.LoadComponents(back);
    ASSERT_EQ(back.Count(), 1u);
    EXPECT_EQ(back[0]->GUID, "{E}");
}

class CountNotices {
public:
    CountNotices() {
        m_link = Zem::GetNotificationCtrl().NewLink(
            kNotifyDescriptionNotVerified, kNotifyDescriptionNotVerified,
            Zem::MakeNotifyHandler<&CountNotices::On>(this), nullptr);
        Zem::GetNotificationCtrl().AddLink(m_link);
    }
    ~CountNotices() { Zem::GetNotificationCtrl().RemoveLink(m_link); }
    void On(std::int32_t, vcl::TObject*, const Zem::TNotifyArgs&) { ++count; }
    int count = 0;

private:
    Zem::TNotifyLink* m_link;
};

TEST_F(UpdateFileTest, SignedDescriptionsAreReadOnlyWhenTheyVerify) {
    const std::string xml = "<x><components><component guid=\"{G}\"/></components></x>";
    const std::string good = testing::SignedDescription(xml);
    std::string tampered = good;
    tampered.back() = static_cast<char>(tampered.back() ^ 1);
    std::string longLength = good;
    longLength[17] = 0x7F;  // a signature length past the file's end
    std::string negative = good;
    negative[19] = static_cast<char>(0x80);
    const std::string payload = ScrambleText(xml);
    struct Case {
        const char* name;
        std::string bytes;
        bool verified;
    } cases[] = {
        {"good", good, true},
        {"tampered payload", tampered, false},
        {"length past the end", longLength, false},
        {"negative length", negative, false},
        {"wrong magic", "X" + good.substr(1), false},
        {"short", good.substr(0, 19), false},
        {"unsigned", payload, false},
        {"signed by another key", MakeSignedFile(payload, testing::Sign(payload, true)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFile(P("d.cuf"), c.bytes);
        CountNotices notices;
        TRSAUpdateInformationFile file(
            P("d.cuf"), [](std::string& key) { key = testing::TestPublicKey(); }, "eng");
        TSoftwareComponentList list(true);
        file.LoadComponents(list);
        EXPECT_EQ(file.Verified(), c.verified);
        EXPECT_EQ(list.Count(), c.verified ? 1u : 0u);
        EXPECT_EQ(notices.count, c.verified ? 0 : 1);
    }
    EXPECT_THROW(TRSAUpdateInformationFile(P("missing.cuf"), nullptr, "eng"), EUpdateFileOpenError);
}

}  // namespace
}  // namespace Services::Update
