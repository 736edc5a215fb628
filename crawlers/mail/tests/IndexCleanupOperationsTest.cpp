#include "crawlers/mail/IndexCleanupOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class IndexCleanupOperationsTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        RegisterIndexCleanupOperations();
    }

    App::TAppConfigUserConfigSection& User() { return App::GetAppConfig().UserSection(); }

    std::int32_t AddContact(const std::string& uri, std::int32_t contactType,
                            const std::string& displayFolder = {}) {
        TDesktopIndexCustomFieldsListWrapper fields(m_index->Definitions(),
                                                    {Fields::kDisplayFolder});
        fields.AddField(Fields::kTopic, std::int64_t{7});
        fields.AddField(MailFields::kContactType, std::int64_t{contactType});
        if (!displayFolder.empty()) {
            fields.AddField(Fields::kDisplayFolder, platform::Utf8ToUtf16(displayFolder));
        }
        return m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields, nullptr,
                                    nullptr);
    }

    // The default identity "Main Identity" whose store holds a copy of the fixture (or of
    // another store file as its folder database).
    void MakeOutlookExpressIdentity(const std::string& foldersFixture) {
        namespace reg = platform::registry;
        const auto write = [](const std::string& key, const std::string& name,
                              const std::string& value) {
            Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
            registry.OpenKey(key, true);
            registry.WriteString(name, value);
        };
        write("Identities", "Default User ID", "{A}");
        write("Identities\\{A}", "Username", "Main Identity");
        write("Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
              m_root + "store");
        std::filesystem::create_directories(m_root + "store");
        std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/oe/" + foldersFixture,
                                   m_root + "store/Folders.dbx");
    }

    void Run(TIndexingOperation* operation) {
        Queue(operation);
        const std::vector<TRun> runs = RunQueued();
        ASSERT_FALSE(runs.empty());
        EXPECT_TRUE(runs[0].finished);
    }
};

TEST_F(IndexCleanupOperationsTest, RebuildDeletesOnlyItsCategory) {
    const std::int32_t mail = AddMail("m1", "thunderbird:L/Inbox/1");
    const std::int32_t contact = AddContact("c1", kContactTypeThunderbird);
    const std::int32_t file = AddDocument(m_tree + "a.txt", otFiles, 0, 10);
    const std::int32_t music = AddDocument(m_tree + "a.mp3", otMusic, 0, 10);
    Run(new TEmailsIndexCleanupOperation(true));
    EXPECT_FALSE(Exists(mail));
    EXPECT_TRUE(Exists(contact));
    Run(new TContactsIndexCleanupOperation(true));
    EXPECT_FALSE(Exists(contact));
    Run(new TFilesIndexCleanupOperation(true, TopicBit(otMusic)));
    EXPECT_TRUE(Exists(file));
    EXPECT_FALSE(Exists(music));
}

TEST_F(IndexCleanupOperationsTest, CleanupsRankAsSpecialAndSurviveTheQueueFile) {
    TFilesIndexCleanupOperation files(true, TopicBit(otPictures) | TopicBit(otEMails));
    EXPECT_EQ(files.GetTopics(), TopicBit(otSpecial));
    EXPECT_EQ(files.GetPriority(), iopNormal);
    // Only the file topics are kept.
    EXPECT_EQ(files.GetTopicsToClean(), TopicBit(otPictures));
    TEmailsIndexCleanupOperation emails;
    EXPECT_EQ(emails.GetTopics(), TopicBit(otSpecial));
    EXPECT_FALSE(emails.GetRebuildIndex());
}

// Thunderbird mail switched off: every Thunderbird document goes at the next refresh.
TEST_F(IndexCleanupOperationsTest, ASwitchedOffClientLosesAllItsMail) {
    MakeThunderbirdProfile();
    const std::int32_t tb = AddMail("m1", "thunderbird:L/Inbox/1", kEmailTypeThunderbird);
    const std::int32_t tbPart = AddMail("m1|a", "thunderbird:L/Inbox/1|a", kEmailTypeThunderbird);
    const std::int32_t outlook = AddMail("o1", "outlook:/Inbox/1", kEmailTypeOutlook);
    User().SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
    Run(new TEmailsIndexCleanupOperation(false));
    EXPECT_TRUE(Exists(tb));
    EXPECT_TRUE(Exists(tbPart));
    // No Outlook here: its documents go.
    EXPECT_FALSE(Exists(outlook));
    User().SetBoolean(App::UserKeys::IndexThunderbirdMails, false);
    Run(new TEmailsIndexCleanupOperation(false));
    EXPECT_FALSE(Exists(tb));
    EXPECT_FALSE(Exists(tbPart));
}

// An excluded folder's own documents go; those of its sub-folders and of folders named alike
// (a quotation mark, another case) stay.
TEST_F(IndexCleanupOperationsTest, AnExcludedFolderLosesItsOwnDocumentsOnly) {
    MakeThunderbirdProfile();
    User().SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
    TOptionEmailsFrm::SaveThunderbirdFoldersFilters(
        {"thunderbird:Local Folders"},
        {"thunderbird:Local Folders\\Trash", "thunderbird:Local Folders\\a\"b"});
    const std::int32_t trash = AddMail("m1", "thunderbird:Local Folders/Trash/1");
    const std::int32_t trashPart = AddMail("m1|x", "thunderbird:Local Folders/Trash/1|x");
    const std::int32_t below = AddMail("m2", "thunderbird:Local Folders/Trash/Old/2");
    const std::int32_t inbox = AddMail("m3", "thunderbird:Local Folders/Inbox/3");
    const std::int32_t quoted = AddMail("m4", "thunderbird:Local Folders/a\"b/4");
    const std::int32_t near = AddMail("m5", "thunderbird:Local Folders/a/5");
    const std::int32_t cased = AddMail("m6", "thunderbird:Local Folders/TRASH/6");
    Run(new TEmailsIndexCleanupOperation(false));
    EXPECT_FALSE(Exists(trash));
    EXPECT_FALSE(Exists(trashPart));
    EXPECT_TRUE(Exists(below));
    EXPECT_TRUE(Exists(inbox));
    EXPECT_FALSE(Exists(quoted));
    EXPECT_TRUE(Exists(near));
    EXPECT_TRUE(Exists(cased));
}

TEST_F(IndexCleanupOperationsTest, ContactsFollowTheirSwitches) {
    const std::int32_t gal = AddContact("g1", kContactTypeOutlook, kGlobalAddressListName);
    const std::int32_t outlook = AddContact("o1", kContactTypeOutlook, "Contacts");
    const std::int32_t oe = AddContact("e1", kContactTypeOutlookExpress);
    const std::int32_t tb = AddContact("t1", kContactTypeThunderbird);
    const std::int32_t messenger = AddContact("n1", 4);
    User().SetBoolean(App::UserKeys::IndexContactsOutlook, true);
    User().SetBoolean(App::UserKeys::IndexContactsOutlookGAL, false);
    User().SetBoolean(App::UserKeys::IndexContactsOutlookExpress, true);
    User().SetBoolean(App::UserKeys::IndexContactsThunderbird, true);
    Run(new TContactsIndexCleanupOperation(false));
    EXPECT_FALSE(Exists(gal));
    EXPECT_TRUE(Exists(outlook));
    EXPECT_TRUE(Exists(oe));
    EXPECT_TRUE(Exists(tb));
    User().SetBoolean(App::UserKeys::IndexContactsOutlook, false);
    User().SetBoolean(App::UserKeys::IndexContactsThunderbird, false);
    Run(new TContactsIndexCleanupOperation(false));
    EXPECT_FALSE(Exists(outlook));
    EXPECT_TRUE(Exists(oe));
    EXPECT_FALSE(Exists(tb));
    EXPECT_TRUE(Exists(messenger));
}

TEST_F(IndexCleanupOperationsTest, FavoritesAndHistoryGoWhenNoBrowserIsIndexed) {
    const std::int32_t favorite = AddDocument("/f/a.url", otFavorites, 0, 1);
    const std::int32_t history = AddDocument("/h/a", otHistory, 0, 1);
    for (auto key : {App::UserKeys::IndexFavoritesIE, App::UserKeys::IndexFavoritesMozilla,
                     App::UserKeys::IndexFavoritesNetscape, App::UserKeys::IndexFavoritesFirefox,
                     App::UserKeys::IndexHistoryIE, App::UserKeys::IndexHistoryMozilla,
                     App::UserKeys::IndexHistoryFirefox, App::UserKeys::IndexHistoryNetscape,
                     App::UserKeys::IndexHistoryOpera}) {
        User().SetBoolean(key, false);
    }
    User().SetBoolean(App::UserKeys::IndexFavoritesFirefox, true);
    User().SetBoolean(App::UserKeys::IndexHistoryOpera, true);
    Run(new TFavoritesIndexCleanupOperation(false));
    Run(new THistoryIndexCleanupOperation(false));
    EXPECT_TRUE(Exists(favorite));
    EXPECT_TRUE(Exists(history));
    User().SetBoolean(App::UserKeys::IndexFavoritesFirefox, false);
    User().SetBoolean(App::UserKeys::IndexHistoryOpera, false);
    Run(new TFavoritesIndexCleanupOperation(false));
    Run(new THistoryIndexCleanupOperation(false));
    EXPECT_FALSE(Exists(favorite));
    EXPECT_FALSE(Exists(history));
}

TEST_F(IndexCleanupOperationsTest, FilesThatTheOptionsNoLongerAllowGo) {
    User().SetInteger(App::UserKeys::SkipDocumentsLargerThanXMB, -1);
    WriteFile(m_tree + "kept.txt", "x");
    WriteFile(m_tree + "ref.png", "x");
    WriteFile(m_tree + "was-content.png", "x");
    WriteFile(m_tree + "never.tmp", "x");
    WriteFile(m_root + "outside/o.txt", "x");
    m_filter.modes[".png"] = fimByReference;
    m_filter.modes[".tmp"] = fimNotIndexed;
    const std::int32_t kept = AddDocument(m_tree + "kept.txt", otFiles, 0, 1);
    const std::int32_t gone = AddDocument(m_tree + "gone.txt", otFiles, 0, 1);
    const std::int32_t ref = AddDocument(m_tree + "ref.png", otPictures, 1, 1);
    const std::int32_t wasContent = AddDocument(m_tree + "was-content.png", otPictures, 0, 1);
    const std::int32_t never = AddDocument(m_tree + "never.tmp", otFiles, 0, 1);
    const std::int32_t outside = AddDocument(m_root + "outside/o.txt", otFiles, 0, 1);
    const std::int32_t untouched = AddDocument(m_tree + "gone.mp3", otMusic, 0, 1);
    Run(new TFilesIndexCleanupOperation(false, TopicBit(otFiles) | TopicBit(otPictures)));
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(gone));
    EXPECT_TRUE(Exists(ref));
    EXPECT_FALSE(Exists(wasContent));
    EXPECT_FALSE(Exists(never));
    EXPECT_FALSE(Exists(outside));
    EXPECT_TRUE(Exists(untouched));
}

TEST_F(IndexCleanupOperationsTest, ACancelledFilesCleanupIsUnfinished) {
    const std::int32_t gone = AddDocument(m_tree + "gone.txt", otFiles, 0, 1);
    TFilesIndexCleanupOperation operation(false, TopicBit(otFiles));
    operation.Cancel();
    std::uint32_t delay = 0;
    EXPECT_FALSE(operation.Execute(delay));
    EXPECT_TRUE(Exists(gone));
}

TEST_F(IndexCleanupOperationsTest, OutlookExpressFiltersStartWithEveryFolderOfTheIdentity) {
    MakeOutlookExpressIdentity("Folders.dbx");
    User().SetBoolean(App::UserKeys::IndexOutlookExpressMails, true);
    SetDefaultOutlookExpressExcludeFolders();
    TFolderList included;
    TFolderList excluded;
    TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
    EXPECT_EQ(included, (TFolderList{"Main Identity\\", "Main Identity\\Local Folders",
                                     "Main Identity\\Local Folders\\Inbox",
                                     "Main Identity\\Local Folders\\Inbox\\Quote \" and \\ back",
                                     "Main Identity\\Local Folders\\Sent Items"}));
    EXPECT_TRUE(excluded.empty());
    EXPECT_TRUE(User().GetBoolean(App::UserKeys::IndexOutlookExpressMails));

    // Lists of an older version get the identity before every entry.
    TOptionEmailsFrm::SaveOutlookExpressFoldersFilters({"Inbox"}, {"Junk"});
    PrefixOutlookExpressFoldersFilters();
    TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
    EXPECT_EQ(included, TFolderList{"Main Identity\\Inbox"});
    EXPECT_EQ(excluded, TFolderList{"Main Identity\\Junk"});
    EXPECT_EQ(User().GetString(App::UserKeys::InitialDefaultIdentity), "Main Identity");
}

TEST_F(IndexCleanupOperationsTest, ADamagedOutlookExpressStoreSwitchesItsMailOff) {
    MakeOutlookExpressIdentity("loop.dbx");
    User().SetBoolean(App::UserKeys::IndexOutlookExpressMails, true);
    SetDefaultOutlookExpressExcludeFolders();
    EXPECT_FALSE(User().GetBoolean(App::UserKeys::IndexOutlookExpressMails));
}

}  // namespace
}  // namespace Crawlers::testing
