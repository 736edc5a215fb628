#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "crawlerstest/OutlookTestSupport.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "platform/MainLoop.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using MailReaders::fixture::TFixtureFolder;
using MailReaders::fixture::TFixtureMessage;
using ::testing::ElementsAre;

// Changed options: the update deletes what the new options really exclude, and asks for the
// crawls of what they now include.
class ConfigUpdateTest : public OutlookStoreTest {
protected:
    void SetUp() override {
        OutlookStoreTest::SetUp();
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlookGAL, true);
        CrawlAll();
        CrawlContacts();
        snapshot = std::make_unique<TConfigSnapshot>();
        snapshot->LoadFromConfig();
    }
    // Runs the update with the snapshot taken in SetUp; the keys (or class names) it queued.
    std::vector<std::string> Update() {
        TConfigUpdateOperation update(std::move(snapshot));
        std::uint32_t delay = 0;
        EXPECT_TRUE(update.Execute(delay));
        std::vector<std::string> queued = QueuedKeys();
        m_queued.clear();
        return queued;
    }
    std::unique_ptr<TConfigSnapshot> snapshot;
};

TEST_F(ConfigUpdateTest, ANewlyExcludedFolderLosesExactlyItsDocuments) {
    const std::vector<std::string> before = URIs();
    ASSERT_EQ(before.size(), 10u);
    // The inbox is excluded while its sub-folder stays included by a nearer entry.
    IndexFolders({"\\\\Personal Folders\\", "\\\\Personal Folders\\Inbox\\Projects\\"},
                 {"\\\\Personal Folders\\Inbox\\"});
    EXPECT_EQ(Update(), (std::vector<std::string>{"TOutlookCrawlAllStores"}));
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023", "outlook:0031",
                                                "outlook:0032", "outlookcontactB001",
                                                "outlookcontactB002"}));
}

TEST_F(ConfigUpdateTest, TheGlobalAddressListSwitchedOffTakesOnlyItsContacts) {
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlookGAL, false);
    EXPECT_TRUE(Update().empty());
    EXPECT_EQ(Find("outlookcontactB001"), -1);
    EXPECT_EQ(Find("outlookcontactB002"), -1);
    EXPECT_NE(Find("outlook:0031"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);
}

TEST_F(ConfigUpdateTest, ASourceThatCannotBeReadNowKeepsItsDocuments) {
    // Outlook looks uninstalled, and its options stay on: nothing is deleted.
    const std::vector<std::string> before = URIs();
    Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE, 0xF003F);
    registry.DeleteKey("\\Software\\Microsoft\\Office\\11.0\\Outlook");
    ASSERT_FALSE(IsOutlookAvailable());
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::SkipShortAudio,
                                                 !snapshot->SkipShortAudio);
    Update();
    EXPECT_EQ(URIs(), before);
}

TEST_F(ConfigUpdateTest, MailSwitchedOffDeletesItsDocumentsAndSwitchedOnCrawls) {
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexOutlookMails, false);
    EXPECT_TRUE(Update().empty());
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0031", "outlook:0032",
                                                "outlookcontactB001", "outlookcontactB002"}));
    snapshot = std::make_unique<TConfigSnapshot>();
    snapshot->LoadFromConfig();
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexOutlookMails, true);
    EXPECT_EQ(Update(), (std::vector<std::string>{"TOutlookCrawlAllStores"}));
}

TEST_F(ConfigUpdateTest, FileOptionsQueueTheFoldersOfTheTopicsTheyReopen) {
    TOptionFilesFrm::ResetIndexedFolders();
    TOptionFilesFrm::SaveIndexLocalFolders({"/data/pics/002", "/data/songs/001"});
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::SkipSmallPicture, true);
    snapshot = std::make_unique<TConfigSnapshot>();
    snapshot->LoadFromConfig();
    EXPECT_EQ(snapshot->Folders, (TFolderTopicList{{"/data/pics/", 2}, {"/data/songs/", 1}}));
    // Small pictures allowed again: the picture folders are crawled, the music ones are not.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::SkipSmallPicture, false);
    EXPECT_EQ(Update(), (std::vector<std::string>{"TFolderIndexingOperation/data/pics/"}));
    // A folder that gains a topic is crawled again; an unchanged one is not.
    snapshot = std::make_unique<TConfigSnapshot>();
    snapshot->LoadFromConfig();
    TOptionFilesFrm::SaveIndexLocalFolders({"/data/pics/003", "/data/songs/001"});
    EXPECT_EQ(Update(), (std::vector<std::string>{"TFolderIndexingOperation/data/pics/"}));
    // Nothing changed: nothing queued, nothing deleted.
    const std::vector<std::string> before = URIs();
    snapshot = std::make_unique<TConfigSnapshot>();
    snapshot->LoadFromConfig();
    EXPECT_TRUE(Update().empty());
    EXPECT_EQ(URIs(), before);
}

// The indexing modes of a changed extension list, by extension.
class ModeFilter : public IFileIndexingFilter {
public:
    bool ShouldIndexFile(IndexEngine::TOperationTopic, const std::string&) override { return true; }
    TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics,
                                                        const std::string& extension) override {
        return extension == ".xyz"   ? fimNotIndexed
               : extension == ".ref" ? fimByReference
                                     : fimContent;
    }
    bool IsIndexedFolder(const std::string&) override { return true; }
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic, const std::string&) override {
        return true;
    }
    IndexEngine::TOperationTopics GetFolderTopics(const std::string&) override {
        return kFileTopics;
    }
    void AddMusicGenre(const std::string&) override {}
};

TEST_F(ConfigUpdateTest, ChangedExtensionListsDeleteTheFilesNoLongerIndexedAsTheyWere) {
    const auto add = [&](const std::string& uri, std::int64_t content) {
        TDesktopIndexCustomFieldsListWrapper fields(m_index->Definitions(), {});
        fields.AddField(Fields::kTopic, std::int64_t{IndexEngine::otFiles});
        fields.AddField(Fields::kFileIndexedContent, content);
        ASSERT_NE(m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields,
                                       nullptr, nullptr),
                  -1);
    };
    add("/data/docs/a.xyz", 3);  // its extension is no longer indexed
    add("/data/docs/b.txt", 3);  // indexed as before
    add("/data/docs/c.ref", 3);  // now by reference, so its content must go
    add("/data/docs/d.ref", 1);  // by reference already
    ModeFilter filter;
    SetFileIndexingFilter(&filter);
    App::GetAppConfig().UserSection().SetString(App::UserKeys::DontIndexFileExtList, ".xyz");
    Update();
    SetFileIndexingFilter(nullptr);
    EXPECT_EQ(Find("/data/docs/a.xyz"), -1);
    EXPECT_NE(Find("/data/docs/b.txt"), -1);
    EXPECT_EQ(Find("/data/docs/c.ref"), -1);
    EXPECT_NE(Find("/data/docs/d.ref"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);  // other topics are not looked at
}

TEST_F(ConfigUpdateTest, TheSnapshotTravelsInTheQueueFile) {
    snapshot->ThunderbirdFoldersFilter = {"thunderbird:Local Folders"};
    snapshot->Folders = {{"/data/a/", 9}, {"/data/b/", 2}};
    TConfigSnapshot original;
    original.LoadFromConfig();
    original.ThunderbirdFoldersFilter = snapshot->ThunderbirdFoldersFilter;
    original.Folders = snapshot->Folders;
    std::unique_ptr<IndexEngine::TIndexingOperation> read =
        RoundTrip(std::make_unique<TConfigUpdateOperation>(std::move(snapshot)));
    auto* copy = dynamic_cast<TConfigUpdateOperation*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->OldConfig().SameAs(original));
    EXPECT_EQ(copy->OldConfig().Folders, original.Folders);
    EXPECT_EQ(copy->OldConfig().OutlookIncludedFoldersFilter,
              (std::vector<std::string>{"\\\\Personal Folders\\"}));
    EXPECT_TRUE(copy->OldConfig().IndexOutlookContactsGAL);
}

}  // namespace
}  // namespace Crawlers::testing
