#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OutlookTestSupport.h"
#include "appconfig/AppConfig.h"
#include "Zem/ZemRegistry.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "platform/MainLoop.h"
#include "platform/RegistryStore.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::UnorderedElementsAre;
using MailReaders::fixture::TFixtureFolder;
using MailReaders::fixture::TFixtureMessage;

// One store with RTF, HTML and plain bodies, a message holding a file and an attached message
// that holds a file of its own, a junk folder, a contacts folder with a contact, a
// distribution list and an appointment, and a global address list.
constexpr char kStore[] = R"(
store 0001 "Personal Folders" default
folder 0011 0001 - "Inbox" IPF.Note
folder 0012 0001 - "Sent Items" IPF.Note
folder 0013 0001 0011 "Projects" IPF.Note
folder 0014 0001 - "Junk E-mail" IPF.Note
folder 0015 0001 - "Contacts" IPF.Contact
message 0021 0011 IPM.Note
prop 0021 0037001E "Budget review"
prop 0021 0E1B000B 1
prop 0021 30080040 133000000000000000
prop 0021 0C1A001E "Ann Archer"
prop 0021 0C1E001E "SMTP"
prop 0021 0C1F001E "ann@example.org"
rtf 0021 "{\\rtf1\\ansi Please review the \\b budget\\b0 figures.}"
attach 0021 3707001E "figures.txt" 37050003 1 0FF90102 AB01 3703001E ".txt"
recipient 0021 3001001E "Dana Dale" 39FE001E "dana@example.org" 0C150003 1
embed 0021 0091 IPM.Note 0FF90102 AA01
prop 0091 0037001E "Inner note"
prop 0091 0E1B000B 1
prop 0091 30080040 133000000000000000
stream 0091 1000001E "innermost thoughts"
attach 0091 3707001E "deep.txt" 37050003 1 0FF90102 AA02 3703001E ".txt"
message 0022 0012 IPM.Note
prop 0022 0037001E "Forecast"
prop 0022 30080040 133000000000000000
stream 0022 10130102 "<html><body><p>quarterly forecast</p></body></html>"
message 0023 0013 IPM.Note.Custom
prop 0023 0037001E "Plain one"
prop 0023 30080040 133000000000000000
stream 0023 1000001E "plainspoken words"
message 0024 0014 IPM.Note
prop 0024 0037001E "Win a prize"
prop 0024 30080040 133000000000000000
stream 0024 1000001E "spammy"
message 0025 0011 IPM.Appointment
prop 0025 0037001E "Dentist"
prop 0025 30080040 133000000000000000
message 0031 0015 IPM.Contact
prop 0031 3001001E "Carl Contact"
prop 0031 0E1D001E "Carl Contact"
prop 0031 3A16001E "Acme Rockets"
prop 0031 30080040 133000000000000000
stream 0031 1000001E "met at the conference"
message 0032 0015 IPM.DistList
prop 0032 3001001E "Team list"
prop 0032 30080040 133000000000000000
message 0033 0015 IPM.Appointment
prop 0033 3001001E "Not a contact"
gal A001 "Global Address List"
entry B001 3001001E "Eve Exchange" 3002001E "SMTP" 3003001E "eve@example.org" 3A17001E "Director"
entry B002 3001001E "Finn" 3002001E "EX"
)";

constexpr char kInbox[] = "\\\\Personal Folders\\Inbox\\";

class OutlookCrawlingTest : public OutlookTest {
protected:
    void SetUp() override {
        OutlookTest::SetUp();
        Load(kStore);
        IndexFolders({"\\\\Personal Folders\\"});
        // The file attachments' contents.
        Message("0021").attachments[0]->SetStream(MailReaders::PR_ATTACH_DATA_BIN,
                                                   "spreadsheet numbers");
        Message("0021").attachments[1]->embedded->attachments[0]->SetStream(
            MailReaders::PR_ATTACH_DATA_BIN, "deepest layer");
    }
    TFixtureMessage& Message(const std::string& hex) {
        auto* message = dynamic_cast<TFixtureMessage*>(Object(hex));
        EXPECT_NE(message, nullptr) << hex;
        return *message;
    }
};

TEST_F(OutlookCrawlingTest, AStoreIsIndexedWithItsBodiesAndNestedAttachments) {
    // The nested file's content sits in the embedded message's attachment.
    CrawlAll();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0021", "outlook:0021|AA01",
                                                "outlook:0021|AA01|AA02", "outlook:0021|AB01",
                                                "outlook:0022", "outlook:0023"}));
    // RTF, HTML and plain bodies.
    EXPECT_EQ(Count("budget"), 1);
    EXPECT_EQ(Count("quarterly"), 1);
    EXPECT_EQ(Count("plainspoken"), 1);
    EXPECT_EQ(Count("innermost"), 1);
    EXPECT_EQ(Count("spreadsheet"), 1);
    EXPECT_EQ(Count("deepest"), 1);
    EXPECT_EQ(Count("spammy"), 0);   // a junk folder is excluded by default
    EXPECT_EQ(Count("dentist"), 0);  // not a mail class
    // Every document of one message carries its keyword.
    EXPECT_EQ(Count("@DocLocation=\"0021|*\""), 4);

    const std::int32_t message = Find("outlook:0021");
    EXPECT_EQ(FieldText(message, 2), std::string(kInbox) + "0021");
    EXPECT_EQ(FieldText(message, 0), "Inbox");
    EXPECT_EQ(FieldText(message, 6003), "Budget review");
    EXPECT_EQ(FieldText(message, 6001), "Ann Archer");
    EXPECT_EQ(FieldText(message, 6002), "Dana Dale");
    EXPECT_EQ(FieldText(message, 6011), "0001");
    EXPECT_EQ(FieldText(message, 6013), "1");
    EXPECT_EQ(FieldText(message, 6007), "0");
    EXPECT_EQ(Count("ann@example.org"), 1);
    EXPECT_EQ(Count("dana@example.org"), 1);

    const std::int32_t attached = Find("outlook:0021|AA01");
    EXPECT_EQ(FieldText(attached, 2), std::string(kInbox) + "0021|AA01");
    EXPECT_EQ(FieldText(attached, 6003), "Inner note");
    EXPECT_EQ(FieldText(attached, 6009), "1");
    EXPECT_EQ(FieldText(attached, 6007), "1");

    const std::int32_t deep = Find("outlook:0021|AA01|AA02");
    EXPECT_EQ(FieldText(deep, 2), std::string(kInbox) + "0021");
    EXPECT_EQ(FieldText(deep, 6003), "deep.txt");

    const std::int32_t file = Find("outlook:0021|AB01");
    EXPECT_EQ(FieldText(file, 2), std::string(kInbox) + "0021");
    EXPECT_EQ(FieldText(file, 6003), "figures.txt");
    EXPECT_EQ(FieldText(file, 6008), ".txt");
    EXPECT_EQ(FieldText(file, 6009), "0");
    EXPECT_EQ(FieldText(file, 4004), "3");
    EXPECT_EQ(FieldText(file, 4001), "19");

    EXPECT_EQ(FieldText(Find("outlook:0023"), 0), "Inbox\\Projects");
}

TEST_F(OutlookCrawlingTest, TheIndexFollowsDeletedChangedAndMovedMessages) {
    CrawlAll();
    TFixtureFolder& inbox = *Folder("0011");
    TFixtureFolder& sent = *Folder("0012");
    TFixtureFolder& projects = *Folder("0013");
    // 0021 (with its attachments) is deleted, 0022 changes, 0023 moves to the inbox.
    inbox.messages.erase(inbox.messages.begin());
    m_provider.session->entries.erase({0x00, 0x21});
    TFixtureMessage& changed = Message("0022");
    changed.Set(MailReaders::PR_LAST_MODIFICATION_TIME, std::int64_t{133001000000000000});
    changed.SetStream(MailReaders::PR_HTML, "<html><body><p>revised outlook</p></body></html>");
    std::shared_ptr<TFixtureMessage> moved = projects.messages.front();
    projects.messages.clear();
    moved->Set(0x0E090102, MailReaders::TEntryIdBytes{0x00, 0x11});  // PR_PARENT_ENTRYID
    inbox.messages.push_back(moved);
    (void)sent;

    CrawlAll();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
    EXPECT_EQ(Count("budget"), 0);
    EXPECT_EQ(Count("revised"), 1);
    EXPECT_EQ(Count("quarterly"), 0);
    EXPECT_EQ(FieldText(Find("outlook:0023"), 2), std::string(kInbox) + "0023");
    EXPECT_EQ(FieldText(Find("outlook:0023"), 0), "Inbox");
}

TEST_F(OutlookCrawlingTest, AnUnchangedMessageIsNotIndexedAgain) {
    CrawlAll();
    Queue(new TOutlookCrawlFolder(octMails, "0011", "0001"));
    EXPECT_THAT(RunQueued(1), ElementsAre("TOutlookCrawlFolder"));
    // Only the appointment, which is never indexed as mail, is queued again; the clean-up
    // finds every document met again.
    EXPECT_EQ(QueuedKeys(), (std::vector<std::string>{"TOutlookMailIndexingOperation0025",
                                                      "TDocumentsCleanupOperation"}));
    const std::vector<std::string> before = URIs();
    RunQueued();
    EXPECT_EQ(URIs(), before);
}

TEST_F(OutlookCrawlingTest, ContactsDistributionListsAndTheGlobalAddressListAreIndexed) {
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlookGAL, true);
    CrawlContacts();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0031", "outlook:0032",
                                                "outlookcontactB001", "outlookcontactB002"}));
    const std::int32_t carl = Find("outlook:0031");
    EXPECT_EQ(FieldText(carl, 1), "7");
    EXPECT_EQ(FieldText(carl, 7000), "2");
    EXPECT_EQ(FieldText(carl, 7010), "Acme Rockets");
    EXPECT_EQ(FieldText(carl, 7027), "0001");
    EXPECT_EQ(FieldText(carl, 2), "\\\\Personal Folders\\Contacts\\0031");
    EXPECT_EQ(FieldText(carl, 0), "Contacts");
    EXPECT_EQ(Count("conference"), 1);
    EXPECT_EQ(FieldText(Find("outlook:0032"), 7001), "Team list");

    const std::int32_t eve = Find("outlookcontactB001");
    EXPECT_EQ(FieldText(eve, 2), "outlookcontact\\GAL\\");
    EXPECT_EQ(FieldText(eve, 7003), "eve@example.org");
    EXPECT_EQ(FieldText(eve, 7017), "Director");
    EXPECT_EQ(FieldText(eve, 0), "Global Address List");
    // An entry without an SMTP address takes the crawl's name.
    EXPECT_EQ(FieldText(Find("outlookcontactB002"), 7001), "Finn");
    EXPECT_EQ(Count("@DocLocation=\"outlookcontact\\GAL\\\""), 2);

    // An unchanged entry is not written again; one that left the directory is removed.
    const double date = DocumentDate(eve);
    auto* gal = dynamic_cast<MailReaders::fixture::TFixtureABContainer*>(Object("A001"));
    ASSERT_NE(gal, nullptr);
    gal->entries.pop_back();
    CrawlContacts();
    EXPECT_EQ(Find("outlookcontactB001"), eve);
    EXPECT_EQ(DocumentDate(eve), date);
    EXPECT_EQ(Find("outlookcontactB002"), -1);
    EXPECT_NE(Find("outlook:0031"), -1);
}

TEST_F(OutlookCrawlingTest, SwitchingContactsOffDeletesTheirDocumentsWhenTheirOperationsRun) {
    CrawlContacts();
    ASSERT_NE(Find("outlook:0031"), -1);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlook, false);
    Queue(new TOutlookContactsIndexingOperation("0001", "0031"));
    RunQueued();
    EXPECT_EQ(Find("outlook:0031"), -1);
    EXPECT_NE(Find("outlook:0032"), -1);
}

// A message can name any local file as an attachment by reference: only a file inside a folder
// indexed for files is read; any other is indexed by its name only.
class ReferenceFilter : public IFileIndexingFilter {
public:
    std::string root;  // with a trailing "/"
    bool ShouldIndexFile(IndexEngine::TOperationTopic, const std::string& path) override {
        return path.starts_with(root);
    }
    TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics,
                                                        const std::string&) override {
        return fimContent;
    }
    bool IsIndexedFolder(const std::string& folder) override { return folder.starts_with(root); }
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic, const std::string& folder) override {
        return IsIndexedFolder(folder);
    }
    IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) override {
        return IsIndexedFolder(folder) ? kFileTopics : 0;
    }
    void AddMusicGenre(const std::string&) override {}
};

TEST_F(OutlookCrawlingTest, AReferencedFileIsReadOnlyInsideAnIndexedFolder) {
    const std::string indexed = m_root + "indexed/";
    std::filesystem::create_directories(indexed);
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(indexed + "shared.txt", "sharedwords");
    write(m_root + "secret.txt", "topsecret");
    std::filesystem::create_symlink(m_root + "secret.txt", indexed + "link.txt");
    ReferenceFilter filter;
    filter.root = indexed;
    SetFileIndexingFilter(&filter);
    InstallAttachmentReferenceFilter();
    TFixtureMessage& message = Message("0022");
    message.Set(MailReaders::PR_HASATTACH, true);
    const struct {
        const char* key;
        std::string path;
    } references[] = {{"C1", indexed + "shared.txt"},
                      {"C2", m_root + "secret.txt"},
                      {"C3", indexed + "link.txt"},
                      {"C4", indexed + "../secret.txt"}};
    for (const auto& reference : references) {
        auto attach = message.AddAttachment();
        attach->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_REFERENCE});
        attach->Set(MailReaders::PR_RECORD_KEY,
                    MailReaders::TZemEntryID::CreateFromHex(reference.key).Bytes());
        attach->Set(MailReaders::PR_ATTACH_LONG_FILENAME,
                    std::string(reference.key) + "name.txt");
        attach->Set(MailReaders::PR_ATTACH_EXTENSION, std::string(".txt"));
        attach->Set(MailReaders::PR_ATTACH_LONG_PATHNAME, reference.path);
    }
    CrawlAll();
    MailReaders::TZemAttachment::SetReferenceFilter(nullptr);
    SetFileIndexingFilter(nullptr);
    EXPECT_EQ(Count("sharedwords"), 1);
    EXPECT_EQ(Count("topsecret"), 0);
    // Each refused file still has its document, by name.
    for (const char* key : {"C2", "C3", "C4"}) {
        const std::int32_t id = Find(std::string("outlook:0022|") + key);
        ASSERT_NE(id, -1) << key;
        EXPECT_EQ(FieldText(id, 4004), "1") << key;
        EXPECT_EQ(FieldText(id, 6003), std::string(key) + "name.txt");
    }
}

TEST_F(OutlookCrawlingTest, AFolderNameWithQuotesAndQueryWordsIsSelectedExactly) {
    // Two folders whose names the query language would read alike.
    Load(R"(
folder 0016 0001 - "Say \"hi\" (AND) OR x" IPF.Note
folder 0017 0001 - "Say" IPF.Note
message 0026 0016 IPM.Note
prop 0026 30080040 133000000000000000
stream 0026 1000001E "quoted folder"
message 0027 0017 IPM.Note
prop 0027 30080040 133000000000000000
stream 0027 1000001E "plain folder"
)");
    CrawlAll();
    ASSERT_NE(Find("outlook:0026"), -1);
    ASSERT_NE(Find("outlook:0027"), -1);
    // The quoted folder is excluded: its crawl is dropped and its documents go.
    IndexFolders({"\\\\Personal Folders\\"}, {"\\\\Personal Folders\\Say \"hi\" (AND) OR x\\"});
    Queue(new TOutlookCrawlFolder(octMails, "0016", "0001"));
    RunQueued();
    EXPECT_EQ(Find("outlook:0026"), -1);
    EXPECT_NE(Find("outlook:0027"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);
}

TEST_F(OutlookCrawlingTest, AStoreLeavingTheProfileTakesItsDocumentsAndAnUnreadableOneKeepsThem) {
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Old" IPF.Note
message 0042 0041 IPM.Note
prop 0042 30080040 133000000000000000
stream 0042 1000001E "archived words"
store 0003 "Backup"
folder 0051 0003 - "Kept" IPF.Note
message 0052 0051 IPM.Note
prop 0052 30080040 133000000000000000
stream 0052 1000001E "backup words"
)");
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\", "\\\\Backup\\"});
    CrawlAll();
    ASSERT_NE(Find("outlook:0042"), -1);
    ASSERT_NE(Find("outlook:0052"), -1);
    // The archive leaves the profile; the backup cannot be opened this time.
    auto& table = m_provider.session->storesTable;
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const MailReaders::TMapiRow& row) {
                                   const auto* id = MailReaders::fixture::FindValue(
                                       row, MailReaders::PR_ENTRYID);
                                   return id != nullptr &&
                                          std::get<MailReaders::TEntryIdBytes>(id->value) ==
                                              MailReaders::TEntryIdBytes{0x00, 0x02};
                               }),
                table.end());
    m_provider.session->stores[{0x00, 0x03}]->getPropsResult = MailReaders::MAPI_E_NO_ACCESS;
    CrawlAll();
    EXPECT_EQ(Find("outlook:0042"), -1);
    EXPECT_NE(Find("outlook:0052"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);
}

TEST_F(OutlookCrawlingTest, InlinePicturesAreNoAttachmentsAndATooLargeFileKeepsItsName) {
    // An HTML message whose only attachment is a picture shown in its body.
    TFixtureMessage& html = Message("0022");
    html.Set(MailReaders::PR_HASATTACH, true);
    html.Set(MailReaders::PR_MSG_EDITOR_FORMAT, std::int32_t{2});
    auto picture = html.AddAttachment();
    picture->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    picture->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD1});
    picture->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("logo.gif"));
    picture->Set(MailReaders::PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@mail"));
    picture->Set(MailReaders::PR_ATTACH_MIME_TAG, std::string("image/gif"));
    picture->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "GIF89a");
    // The plain message gets a text file above the size limit.
    App::GetAppConfig().UserSection().SetInteger(App::UserKeys::SkipDocumentsLargerThanXMB, 1);
    TFixtureMessage& plain = Message("0023");
    plain.Set(MailReaders::PR_HASATTACH, true);
    auto big = plain.AddAttachment();
    big->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    big->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD2});
    big->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("huge.txt"));
    big->Set(MailReaders::PR_ATTACH_EXTENSION, std::string(".txt"));
    std::string bytes;
    while (bytes.size() < (2u << 20)) {
        bytes += "overflowing ";
    }
    big->SetStream(MailReaders::PR_ATTACH_DATA_BIN, bytes);

    CrawlAll();
    EXPECT_EQ(Find("outlook:0022|D1"), -1);
    EXPECT_EQ(FieldText(Find("outlook:0022"), 6013), "0");
    const std::int32_t huge = Find("outlook:0023|D2");
    ASSERT_NE(huge, -1);
    EXPECT_EQ(FieldText(huge, 4004), "2");
    EXPECT_EQ(FieldText(huge, 6003), "huge.txt");
    EXPECT_EQ(Count("overflowing"), 0);
    EXPECT_EQ(Count("huge"), 1);
    EXPECT_EQ(FieldText(Find("outlook:0023"), 6013), "1");
}

TEST_F(OutlookCrawlingTest, AStoreAddedWhileTheSessionRunsIsCrawled) {
    CrawlAll();  // the session has read its store list
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Old" IPF.Note
message 0042 0041 IPM.Note
prop 0042 30080040 133000000000000000
stream 0042 1000001E "archived words"
)");
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\"});
    CrawlAll();
    EXPECT_EQ(Count("archived"), 1);
    EXPECT_EQ(FieldText(Find("outlook:0042"), 0), "\\\\Archive\\Old");
}

TEST_F(OutlookCrawlingTest, WithoutALoggedOnSessionAMessageKeepsItsDocuments) {
    CrawlAll();
    ASSERT_NE(Find("outlook:0021"), -1);
    MailReaders::GetThreadMapiSession().Logoff();
    m_provider.logonResult = MailReaders::MAPI_E_NO_ACCESS;
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0021"));
    RunQueued();
    EXPECT_NE(Find("outlook:0021"), -1);
    EXPECT_NE(Find("outlook:0021|AA01"), -1);
    ASSERT_EQ(DelayedKeys(), (std::vector<std::string>{"TOutlookMailIndexingOperation0021"}));
    EXPECT_EQ(m_delayed.front().delayMs, 3600000u);
}

TEST_F(OutlookCrawlingTest, AHiddenOrVanishedMessageLeavesTheIndexWhenItsOperationRuns) {
    CrawlAll();
    Message("0021").Set(MailReaders::PR_ATTR_HIDDEN, true);
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0021"));
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0022"));
    m_provider.session->entries.erase({0x00, 0x22});
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0023"}));
}

TEST_F(OutlookCrawlingTest, NewerMailRunsFirst) {
    TOutlookMailIndexingOperation older("0001", 100, "0021");
    TOutlookMailIndexingOperation newer("0001", 200, "0022");
    EXPECT_EQ(older.Compare(newer), 1);
    EXPECT_EQ(newer.Compare(older), -1);
    EXPECT_EQ(older.Compare(older), 0);
}

TEST_F(OutlookCrawlingTest, MessageClassMasksIgnoreCase) {
    App::GetAppConfig().UserSection().SetString(App::UserKeys::SupportedMessageClasses,
                                                "IPM.Sched*;ipm.task");
    EXPECT_TRUE(IsSupportedMessageClass("IPM.Schedule.Meeting"));
    EXPECT_TRUE(IsSupportedMessageClass("IPM.Task"));
    EXPECT_FALSE(IsSupportedMessageClass("IPM.Note"));
    EXPECT_TRUE(IsOutlookContactClass("IPM.Contact.Custom"));
    EXPECT_FALSE(IsOutlookContactClass("ipm.contact"));
    EXPECT_TRUE(IsOutlookContactClass("IPM.DistList"));
}

TEST_F(OutlookCrawlingTest, RelativePathsAndTheFolderFilter) {
    MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
    MailReaders::TZemMsgStore* store = session.GetMsgStores().FindStoreByHex("0001");
    ASSERT_NE(store, nullptr);
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> projects =
        store->OpenEntryByHex("0013", MailReaders::motFolder);
    auto* folder = dynamic_cast<MailReaders::TZemMapiFolder*>(projects.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(GetOutlookFolderRelativePath(*folder), "Inbox\\Projects");
    EXPECT_EQ(GetOutlookFolderRelativePath(*store->GetIPMSubtree()), "\\\\Personal Folders");
    EXPECT_TRUE(IsOutlookFolderIndexed(*folder));
    IndexFolders({"\\\\Personal Folders\\"}, {"\\\\PERSONAL FOLDERS\\inbox\\"});
    EXPECT_FALSE(IsOutlookFolderIndexed(*folder));
    IndexFolders({"\\\\Personal Folders\\Inbox\\Projects\\"}, {"\\\\Personal Folders\\Inbox\\"});
    EXPECT_TRUE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Projects\\Sub\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Projects\\Spam\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Other\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\"));
}

// An operation written into a queue file and read back does the same work as before.
TEST_F(OutlookCrawlingTest, OperationsComeBackFromTheQueueFileWithTheirKind) {
    std::vector<std::unique_ptr<IndexEngine::TIndexingOperation>> read;
    const auto roundTrip = [&](IndexEngine::TIndexingOperation* operation) {
        IndexEngine::TActiveExecutionList active;
        IndexEngine::TPendingExecutionList pending;
        active.AddEntry({operation, 1});
        vcl::TMemoryStream stream;
        IndexEngine::WriteQueueStream(stream, active, pending);
        stream.SetPosition(0);
        IndexEngine::TActiveExecutionList readActive;
        IndexEngine::TPendingExecutionList readPending;
        std::string error;
        std::int32_t skipped = 0;
        EXPECT_TRUE(IndexEngine::ReadQueueStream(stream, readActive, readPending, error, skipped))
            << error;
        EXPECT_EQ(readActive.Count(), 1);
        if (readActive.Count() != 1) {
            return static_cast<IndexEngine::TIndexingOperation*>(nullptr);
        }
        IndexEngine::TIndexingOperation* copy = readActive.Extract(0);
        read.emplace_back(copy);
        return copy;
    };
    auto* contacts = dynamic_cast<TOutlookCrawlAllStores*>(
        roundTrip(new TOutlookCrawlAllStores(octContacts)));
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->GetCrawlingType(), octContacts);
    EXPECT_EQ(contacts->GetMapiFolderType(), MailReaders::mftContacts);
    EXPECT_EQ(contacts->GetTopics(), IndexEngine::TopicBit(IndexEngine::otContacts));
    auto* folder = dynamic_cast<TOutlookCrawlFolder*>(
        roundTrip(new TOutlookCrawlFolder(octContacts, "0015", "0001")));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetKey(), "TOutlookCrawlFolder0015");
    EXPECT_EQ(folder->GetOperationTopic(), IndexEngine::otContacts);
    EXPECT_EQ(folder->GetPriority(), IndexEngine::iopBelowNormal);
    auto* attachment = dynamic_cast<TOutlookMailAttachmentIndexingOperation*>(
        roundTrip(new TOutlookMailAttachmentIndexingOperation("0001", 45000.5, "AA01|AA02", "0021")));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->GetKey(), "TOutlookMailAttachmentIndexingOperation0021|AA01|AA02");
    EXPECT_EQ(attachment->GetMailAge(), 45000.5);
    auto* gal = new TOutlookGALContactsIndexingOperation();
    gal->SetEntryIDStr("B001");
    gal->SetIndexGroup(OutlookGALLocation());
    auto* galCopy = dynamic_cast<TOutlookGALContactsIndexingOperation*>(roundTrip(gal));
    ASSERT_NE(galCopy, nullptr);
    EXPECT_EQ(galCopy->GetIndexGroup(), "outlookcontact\\GAL\\");

    // The contacts crawl read back crawls the contacts folders, not the mail folders.
    m_queued.push_back({std::move(read.front()), 0});
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0031", "outlook:0032"}));
}

TEST_F(OutlookCrawlingTest, ACancelledFolderCrawlRemovesNothing) {
    CrawlAll();
    TFixtureFolder& inbox = *Folder("0011");
    inbox.messages.clear();
    TOutlookCrawlFolder crawl(octMails, "0011", "0001");
    std::uint32_t delay = 0;
    ASSERT_TRUE(crawl.CanExecute(delay));
    crawl.Cancel();
    EXPECT_FALSE(crawl.Execute(delay));
    EXPECT_TRUE(m_queued.empty());
    // Run to its end, the crawl of the emptied folder removes its documents.
    crawl.ResetCancel();
    EXPECT_TRUE(crawl.Execute(delay));
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
}

// The change monitor: store notifications, taken on the user-interface thread's loop, become
// delayed operations on the queue.
class OutlookChangeMonitorTest : public OutlookCrawlingTest {
protected:
    void SetUp() override {
        OutlookCrawlingTest::SetUp();
        CrawlAll();
        store = m_provider.session->stores[{0x00, 0x01}].get();
    }
    static MailReaders::TMapiNotification Event(std::uint32_t type, std::uint32_t objectType,
                                                MailReaders::TEntryIdBytes id,
                                                MailReaders::TEntryIdBytes parent = {},
                                                MailReaders::TEntryIdBytes oldID = {},
                                                MailReaders::TEntryIdBytes oldParent = {}) {
        MailReaders::TMapiNotification event;
        event.eventType = type;
        event.objectType = objectType;
        event.entryID = std::move(id);
        event.parentID = std::move(parent);
        event.oldID = std::move(oldID);
        event.oldParentID = std::move(oldParent);
        return event;
    }
    // The delayed operations' keys with their delays, then runs them as the queue would.
    std::vector<std::string> TakeDelayed() {
        std::vector<std::string> keys;
        for (TQueued& entry : m_delayed) {
            keys.push_back(entry.operation->GetKey() + " " + std::to_string(entry.delayMs));
            entry.delayMs = 0;
            m_queued.push_back(std::move(entry));
        }
        m_delayed.clear();
        return keys;
    }

    MailReaders::fixture::TFixtureStore* store = nullptr;
    platform::TMainLoop loop;
};

TEST_F(OutlookChangeMonitorTest, NewMailIsIndexedAfterTheMailDelayOnTheLoop) {
    TQuorOutlookChangeMonitor monitor(&loop);
    monitor.Refresh();
    ASSERT_EQ(monitor.SinkCount(), 1u);
    Load(R"(
message 0028 0011 IPM.Note
prop 0028 30080040 133000000200000000
stream 0028 1000001E "fresh arrival"
)");
    std::thread provider([&] {
        store->Notify({Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x28},
                             {0x00, 0x11})});
    });
    provider.join();
    EXPECT_TRUE(DelayedKeys().empty());  // nothing before the loop ran the handler
    loop.ProcessPending();
    EXPECT_EQ(TakeDelayed(),
              (std::vector<std::string>{"TOutlookMailIndexingOperation0028 10000"}));
    RunQueued();
    EXPECT_EQ(Count("arrival"), 1);
}

TEST_F(OutlookChangeMonitorTest, AMovedMessageRecrawlsTheFolderItLeftAndIndexesItWhereItIs) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    TFixtureFolder& inbox = *Folder("0011");
    TFixtureFolder& projects = *Folder("0013");
    std::shared_ptr<TFixtureMessage> moved = projects.messages.front();
    projects.messages.clear();
    moved->Set(0x0E090102, MailReaders::TEntryIdBytes{0x00, 0x11});
    inbox.messages.push_back(moved);
    store->Notify({Event(MailReaders::fnevObjectMoved, MailReaders::MAPI_MESSAGE, {0x00, 0x23},
                         {0x00, 0x11}, {0x00, 0x23}, {0x00, 0x13})});
    EXPECT_EQ(TakeDelayed(), (std::vector<std::string>{"TOutlookCrawlFolder0013 60000",
                                                       "TOutlookMailIndexingOperation0023 10000"}));
    RunQueued();
    EXPECT_EQ(FieldText(Find("outlook:0023"), 2), std::string(kInbox) + "0023");
}

TEST_F(OutlookChangeMonitorTest, NotificationsQueueTheirOperations) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    MailReaders::TMapiNotification renamed =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_FOLDER, {0x00, 0x13});
    renamed.propTags = std::vector<std::uint32_t>{0x3001001E};
    MailReaders::TMapiNotification edited =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_MESSAGE, {0x00, 0x21});
    edited.propTags = std::vector<std::uint32_t>{0x30080040, 0x0037001E};
    MailReaders::TMapiNotification flagged =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_MESSAGE, {0x00, 0x22});
    flagged.propTags = std::vector<std::uint32_t>{0x10900003};
    const struct {
        MailReaders::TMapiNotification event;
        std::vector<std::string> queued;
    } rows[] = {
        {renamed, {"TOutlookSubFolderFolderCleanup0011 60000", "TOutlookCrawlFolder0013 60000"}},
        {edited, {"TOutlookMailIndexingOperation0021 10000"}},
        {flagged, {}},
        {Event(MailReaders::fnevObjectDeleted, MailReaders::MAPI_MESSAGE, {0x00, 0x21},
               {0x00, 0x11}),
         {"TOutlookCrawlFolder0011 60000"}},
        {Event(MailReaders::fnevObjectDeleted, MailReaders::MAPI_FOLDER, {0x00, 0x13},
               {0x00, 0x11}),
         {"TOutlookSubFolderFolderCleanup0011 60000"}},
        {Event(MailReaders::fnevObjectCreated, MailReaders::MAPI_FOLDER, {0x00, 0x11},
               {0xEE, 0x00, 0x01}),
         {"TOutlookCrawlFolder0011 60000", "TOutlookCrawlFolder0013 60000"}},
        {Event(MailReaders::fnevObjectCopied, MailReaders::MAPI_MESSAGE, {0x00, 0x22},
               {0x00, 0x12}, {}, {0x00, 0x11}),
         {"TOutlookMailIndexingOperation0022 10000"}},
        // A message in a folder the filter does not index.
        {Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x24}, {0x00, 0x14}),
         {}},
    };
    for (const auto& row : rows) {
        store->Notify({row.event});
        EXPECT_EQ(TakeDelayed(), row.queued) << row.event.eventType;
        m_queued.clear();
    }
}

TEST_F(OutlookChangeMonitorTest, MonitoringOffRemovesEverySink) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    ASSERT_EQ(store->advises.size(), 1u);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, false);
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 0u);
    EXPECT_TRUE(store->advises.empty());
    store->Notify({Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x21},
                         {0x00, 0x11})});
    EXPECT_TRUE(DelayedKeys().empty());
    // A store added to the profile is watched from the next refresh on.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, true);
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Old" IPF.Note
)");
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\"});
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 2u);
    EXPECT_EQ(store->advises.size(), 1u);
    EXPECT_EQ((m_provider.session->stores[{0x00, 0x02}]->advises.size()), 1u);
    // A store whose top folder the filter does not index is not watched either.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, true);
    IndexFolders({"\\\\Other\\"});
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 0u);
}

// Changed options: the update deletes what the new options really exclude, and asks for the
// crawls of what they now include.
class ConfigUpdateTest : public OutlookCrawlingTest {
protected:
    void SetUp() override {
        OutlookCrawlingTest::SetUp();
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
    EXPECT_EQ(snapshot->Folders,
              (TFolderTopicList{{"/data/pics/", 2}, {"/data/songs/", 1}}));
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

TEST_F(ConfigUpdateTest, TheSnapshotTravelsInTheQueueFile) {
    snapshot->ThunderbirdFoldersFilter = {"thunderbird:Local Folders"};
    snapshot->Folders = {{"/data/a/", 9}, {"/data/b/", 2}};
    auto* update = new TConfigUpdateOperation(std::move(snapshot));
    IndexEngine::TActiveExecutionList active;
    IndexEngine::TPendingExecutionList pending;
    active.AddEntry({update, 1});
    vcl::TMemoryStream stream;
    IndexEngine::WriteQueueStream(stream, active, pending);
    stream.SetPosition(0);
    IndexEngine::TActiveExecutionList readActive;
    IndexEngine::TPendingExecutionList readPending;
    std::string error;
    std::int32_t skipped = 0;
    ASSERT_TRUE(IndexEngine::ReadQueueStream(stream, readActive, readPending, error, skipped))
        << error;
    ASSERT_EQ(readActive.Count(), 1);
    auto* copy = dynamic_cast<TConfigUpdateOperation*>(readActive.Entry(0).operation);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->OldConfig().SameAs(update->OldConfig()));
    EXPECT_EQ(copy->OldConfig().Folders, update->OldConfig().Folders);
    EXPECT_EQ(copy->OldConfig().OutlookIncludedFoldersFilter,
              (std::vector<std::string>{"\\\\Personal Folders\\"}));
    EXPECT_TRUE(copy->OldConfig().IndexOutlookContactsGAL);
}

TEST_F(OutlookChangeMonitorTest, AnExchangeMailboxIsNeitherCrawledNorWatched) {
    Load(R"(
store 0004 "Mailbox - Boss"
prop 0004 34140102 78B2FA70AFF711CD9BC800AA002FC45A
folder 0061 0004 - "Inbox" IPF.Note
message 0062 0061 IPM.Note
prop 0062 30080040 133000000000000000
stream 0062 1000001E "boss words"
)");
    IndexFolders({"\\\\Personal Folders\\", "\\\\Mailbox - Boss\\"});
    CrawlAll();
    EXPECT_EQ(Count("boss"), 0);
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 1u);
    EXPECT_TRUE((m_provider.session->stores[{0x00, 0x04}]->advises.empty()));
}

}  // namespace
}  // namespace Crawlers::testing
