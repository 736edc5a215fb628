/*
 * Checks the crawl of an Outlook store from its folders down to nested attachments, and the
 * clean-up that takes documents out again. A test shapes the fixture and the folder filter, runs
 * CrawlAll or queues a single operation, and then judges by the index: URIs lists the documents,
 * Find gives a document number or -1, and Count runs a query. Second crawls carry the main rule:
 * what is met again stays, what is gone is removed, and what could not be read must not pass for
 * gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/IndexCleanupOperations.h"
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
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using MailReaders::fixture::TFixtureFolder;
using MailReaders::fixture::TFixtureMessage;
using ::testing::ElementsAre;

TEST_F(OutlookStoreTest, AStoreIsIndexedWithItsBodiesAndNestedAttachments) {
    // The nested file's content sits in the embedded message's attachment.
    CrawlAll();
    // An attachment's URI is that of its message plus one "|" part for each level, so
    // "outlook:0021|AA01|AA02" is the file AA02 inside the embedded message AA01 of message 0021.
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

    // An embedded message is filed under its own part, "0021|AA01" below the inbox. The plain
    // files, whether directly attached or nested in AA01, take the location of the outer message
    // 0021.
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

    // The path shown for a sub-folder starts below the top of the store, so the store's name is
    // not part of it.
    EXPECT_EQ(FieldText(Find("outlook:0023"), 0), "Inbox\\Projects");
}

TEST_F(OutlookStoreTest, TheIndexFollowsDeletedChangedAndMovedMessages) {
    CrawlAll();
    TFixtureFolder& inbox = *Folder("0011");
    TFixtureFolder& sent = *Folder("0012");
    TFixtureFolder& projects = *Folder("0013");
    // 0021 (with its attachments) is deleted, 0022 changes, 0023 moves to the inbox.
    inbox.messages.erase(inbox.messages.begin());
    // The message has to leave the session's entries as well as the folder's list, or its
    // identifier could still be opened.
    m_provider.session->entries.erase({0x00, 0x21});
    TFixtureMessage& changed = Message("0022");
    changed.Set(MailReaders::PR_LAST_MODIFICATION_TIME, std::int64_t{133001000000000000});
    // The markup tries the edges of words: "w<b>ho</b>le" must be found as the one word "whole",
    // while the paragraph and line breaks keep "outlook", the accented word and "whole" apart.
    changed.SetStream(
        MailReaders::PR_HTML,
        "<html><body><p>revised outlook</p>caf&eacute;<br>w<b>ho</b>le</body></html>");
    // Moving a message takes three steps here: out of the old folder's list, a new parent
    // identifier, and into the new folder's list.
    std::shared_ptr<TFixtureMessage> moved = projects.messages.front();
    projects.messages.clear();
    moved->Set(0x0E090102, MailReaders::TEntryIdBytes{0x00, 0x11});  // PR_PARENT_ENTRYID
    inbox.messages.push_back(moved);
    (void)sent;

    CrawlAll();
    // Six documents become two, since the three attachments of 0021 go together with it.
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
    EXPECT_EQ(Count("budget"), 0);
    EXPECT_EQ(Count("revised"), 1);
    EXPECT_EQ(Count("caf\xC3\xA9"), 1);  // the HTML body's words, references decoded
    EXPECT_EQ(Count("whole"), 1);
    EXPECT_EQ(Count("quarterly"), 0);
    EXPECT_EQ(FieldText(Find("outlook:0023"), 2), std::string(kInbox) + "0023");
    EXPECT_EQ(FieldText(Find("outlook:0023"), 0), "Inbox");
}

TEST_F(OutlookStoreTest, AnUnchangedMessageIsNotIndexedAgain) {
    CrawlAll();
    Queue(new TOutlookCrawlFolder(octMails, "0011", "0001"));
    // The limit of 1 stops the queue after the folder crawl, so that what the crawl queued can be
    // looked at before it runs.
    EXPECT_THAT(RunQueued(1), ElementsAre("TOutlookCrawlFolder"));
    // Only the appointment, which is never indexed as mail, is queued again; the clean-up
    // finds every document met again.
    EXPECT_EQ(QueuedKeys(), (std::vector<std::string>{"TOutlookMailIndexingOperation0025",
                                                      "TDocumentsCleanupOperation"}));
    const std::vector<std::string> before = URIs();
    // Running the rest must change nothing: the appointment still gets no document and the
    // clean-up finds nothing to remove.
    RunQueued();
    EXPECT_EQ(URIs(), before);
}

TEST_F(OutlookStoreTest, AFolderNameWithQuotesAndQueryWordsIsSelectedExactly) {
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
    // A query that took the quotes and operators of the name for its own syntax could also hit the
    // folder "Say" or the inbox, so a document of each is checked to be still there.
    EXPECT_EQ(Find("outlook:0026"), -1);
    EXPECT_NE(Find("outlook:0027"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);
}

TEST_F(OutlookStoreTest, AStoreLeavingTheProfileTakesItsDocumentsAndAnUnreadableOneKeepsThem) {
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
    // All three stores are let in, so that a document lost later is lost because of the profile
    // and not because of the filter.
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\", "\\\\Backup\\"});
    CrawlAll();
    ASSERT_NE(Find("outlook:0042"), -1);
    ASSERT_NE(Find("outlook:0052"), -1);
    // The archive leaves the profile; the backup cannot be opened this time.
    auto& table = m_provider.session->storesTable;
    // Only the row in the store table goes; the store object stays in the session. It is the
    // table, then, that tells which stores the profile has. A row without an entry identifier is
    // kept, as the null check comes before its value is read.
    table.erase(std::remove_if(table.begin(), table.end(),
                               [](const MailReaders::TMapiRow& row) {
                                   const auto* id = MailReaders::fixture::FindValue(
                                       row, MailReaders::PR_ENTRYID);
                                   return id != nullptr &&
                                          std::get<MailReaders::TEntryIdBytes>(id->value) ==
                                              MailReaders::TEntryIdBytes{0x00, 0x02};
                               }),
                table.end());
    // The backup is still listed but refuses its properties. A listed store that cannot be read
    // keeps its documents, unlike the archive, which is no longer listed.
    m_provider.session->stores[{0x00, 0x03}]->getPropsResult = MailReaders::MAPI_E_NO_ACCESS;
    CrawlAll();
    EXPECT_EQ(Find("outlook:0042"), -1);
    EXPECT_NE(Find("outlook:0052"), -1);
    EXPECT_NE(Find("outlook:0021"), -1);
}

// A store list that cannot be read must not count as a profile without stores.
TEST_F(OutlookStoreTest, AnUnreadableStoreListDeletesNothing) {
    CrawlAll();
    const std::vector<std::string> before = URIs();
    // With an empty index the comparison at the end would pass without proving anything.
    ASSERT_FALSE(before.empty());
    m_provider.session->storesTableResult = MailReaders::MAPI_E_NO_ACCESS;
    CrawlAll();
    EXPECT_EQ(URIs(), before);
}

TEST_F(OutlookStoreTest, AStoreAddedWhileTheSessionRunsIsCrawled) {
    CrawlAll();  // the session has read its store list
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Old" IPF.Note
message 0042 0041 IPM.Note
prop 0042 30080040 133000000000000000
stream 0042 1000001E "archived words"
)");
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\"});
    // The session already holds a store list from the first crawl, so the new store is found only
    // if the list is read anew.
    CrawlAll();
    EXPECT_EQ(Count("archived"), 1);
    // A folder of this second store is shown with the store's name in front, where the first
    // store's inbox is shown as plain "Inbox".
    EXPECT_EQ(FieldText(Find("outlook:0042"), 0), "\\\\Archive\\Old");
}

TEST_F(OutlookStoreTest, MessageClassMasksIgnoreCase) {
    // Masks are parted by ";" and may end in "*". "IPM.Sched*" takes in "IPM.Schedule.Meeting",
    // "ipm.task" takes in "IPM.Task", and "IPM.Note" is refused because this list does not name
    // it.
    App::GetAppConfig().UserSection().SetString(App::UserKeys::SupportedMessageClasses,
                                                "IPM.Sched*;ipm.task");
    EXPECT_TRUE(IsSupportedMessageClass("IPM.Schedule.Meeting"));
    EXPECT_TRUE(IsSupportedMessageClass("IPM.Task"));
    EXPECT_FALSE(IsSupportedMessageClass("IPM.Note"));
    EXPECT_TRUE(IsOutlookContactClass("IPM.Contact.Custom"));
    // The contact check, unlike the masks, heeds case. It also accepts longer class names such as
    // "IPM.Contact.Custom".
    EXPECT_FALSE(IsOutlookContactClass("ipm.contact"));
    EXPECT_TRUE(IsOutlookContactClass("IPM.DistList"));
}

TEST_F(OutlookStoreTest, RelativePathsAndTheFolderFilter) {
    MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
    MailReaders::TZemMsgStore* store = session.GetMsgStores().FindStoreByHex("0001");
    ASSERT_NE(store, nullptr);
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> projects =
        store->OpenEntryByHex("0013", MailReaders::motFolder);
    // The cast pointer is borrowed from projects, which owns the opened entry and has to outlive
    // its use.
    auto* folder = dynamic_cast<MailReaders::TZemMapiFolder*>(projects.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(GetOutlookFolderRelativePath(*folder), "Inbox\\Projects");
    EXPECT_EQ(GetOutlookFolderRelativePath(*store->GetIPMSubtree()), "\\\\Personal Folders");
    EXPECT_TRUE(IsOutlookFolderIndexed(*folder));
    // Excluding the inbox also shuts out Projects below it, and the different case of the path
    // makes no difference.
    IndexFolders({"\\\\Personal Folders\\"}, {"\\\\PERSONAL FOLDERS\\inbox\\"});
    EXPECT_FALSE(IsOutlookFolderIndexed(*folder));
    // The deeper entry wins: Projects is let in below the excluded inbox, so its sub-folder Sub
    // passes while Inbox\Other does not. Spam is refused even below Projects, and the top folder
    // is refused because only a folder beneath it is included.
    IndexFolders({"\\\\Personal Folders\\Inbox\\Projects\\"}, {"\\\\Personal Folders\\Inbox\\"});
    EXPECT_TRUE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Projects\\Sub\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Projects\\Spam\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\Inbox\\Other\\"));
    EXPECT_FALSE(IsOutlookFolderPathIndexed("\\\\Personal Folders\\"));
}

// An operation written into a queue file and read back does the same work as before.
TEST_F(OutlookStoreTest, OperationsComeBackFromTheQueueFileWithTheirKind) {
    // Keeps every operation read back alive to the end of the test. The vector may grow, which
    // moves the owners but not the operations, so the plain pointers taken from it stay good.
    std::vector<std::unique_ptr<IndexEngine::TIndexingOperation>> read;
    const auto roundTrip = [&](IndexEngine::TIndexingOperation* operation) {
        read.push_back(RoundTrip(std::unique_ptr<IndexEngine::TIndexingOperation>(operation)));
        return read.back().get();
    };
    // The cast shows that the operation came back as its own class; the values checked after it
    // show that the crawling type was written too, and with it the folder type and the topic.
    auto* contacts =
        dynamic_cast<TOutlookCrawlAllStores*>(roundTrip(new TOutlookCrawlAllStores(octContacts)));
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
    // The key puts the message before the attachment path: "0021", "|" and "AA01|AA02". The age
    // 45000.5 has an exact binary form, so comparing it for equality is sound.
    auto* attachment = dynamic_cast<TOutlookMailAttachmentIndexingOperation*>(roundTrip(
        new TOutlookMailAttachmentIndexingOperation("0001", 45000.5, "AA01|AA02", "0021")));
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
    // The queue now owns the contacts crawl, so the pointer named contacts must not be used from
    // here on.
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0031", "outlook:0032"}));
}

TEST_F(OutlookStoreTest, ACancelledFolderCrawlRemovesNothing) {
    CrawlAll();
    TFixtureFolder& inbox = *Folder("0011");
    // To a crawl that runs to its end, every document of the inbox is now out of date.
    inbox.messages.clear();
    TOutlookCrawlFolder crawl(octMails, "0011", "0001");
    std::uint32_t delay = 0;
    ASSERT_TRUE(crawl.CanExecute(delay));
    crawl.Cancel();
    // A cancelled crawl has not seen the whole folder. If it queued a clean-up all the same,
    // messages it had not reached would be taken for deleted.
    EXPECT_FALSE(crawl.Execute(delay));
    EXPECT_TRUE(m_queued.empty());
    // Run to its end, the crawl of the emptied folder removes its documents.
    crawl.ResetCancel();
    // The same operation can run again once the cancel is reset. The documents go only when the
    // operations it queued have run, so RunQueued has to follow.
    EXPECT_TRUE(crawl.Execute(delay));
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
}

TEST_F(OutlookStoreTest, AnExcludedFolderLosesExactlyItsOwnDocuments) {
    CrawlAll();
    ASSERT_EQ(URIs(), (std::vector<std::string>{"outlook:0021", "outlook:0021|AA01",
                                                "outlook:0021|AA01|AA02", "outlook:0021|AB01",
                                                "outlook:0022", "outlook:0023"}));
    // The Inbox goes out; its sub-folder Projects and the sent items stay.
    IndexFolders({"\\\\Personal Folders\\", "\\\\Personal Folders\\Inbox\\Projects\\"}, {kInbox});
    // For Outlook the location of a folder's documents begins with the folder path itself,
    // unchanged.
    EXPECT_EQ(MailFolderLocation(kEmailTypeOutlook, kInbox), kInbox);
    // No folder is crawled here; this operation removes the documents by comparing the index with
    // the filter.
    Queue(new TEmailsIndexCleanupOperation(false));
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
    // A folder whose name only begins another folder's name takes none of its documents.
    IndexFolders({"\\\\Personal Folders\\"}, {"\\\\Personal Folders\\Sent"});
    Queue(new TEmailsIndexCleanupOperation(false));
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0022", "outlook:0023"}));
}

}  // namespace
}  // namespace Crawlers::testing
