// The Thunderbird crawl over a profile that Thunderbird made itself (testdata/thunderbird: its
// profiles.ini, prefs.js, local-folder mbox files written by Python's email module and the
// summaries Thunderbird built for them), indexed through the crawl, folder, message and
// attachment operations and searched through the query language.
#include "crawlers/mail/ThunderbirdCrawler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Zem/ErrorLog.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/ThunderbirdIndexing.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "readers/mail/MailFolderTrees.h"
#include "vcl/Object.h"
#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

namespace fs = std::filesystem;
using namespace IndexEngine;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ThunderbirdCrawlerTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        RegisterThunderbirdOperations();
        fs::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird", m_home + ".thunderbird",
                 fs::copy_options::recursive);
        m_profile = Readers::GetThunderbirdDefaultProfileFolder();
        m_mail = m_profile + "Mail/Local Folders/";
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
        // Folders are indexed only where the filters say so.
        TOptionEmailsFrm::SaveThunderbirdFoldersFilters({"thunderbird:Local Folders"}, {});
    }

    // A refresh: the crawl and everything it queues, run to the end.
    std::vector<TRun> Refresh() {
        Queue(new TThunderbirdMailCrawlingOperation(m_profile));
        return RunQueued();
    }

    static std::int32_t CountRuns(const std::vector<TRun>& runs, const std::string& className) {
        std::int32_t count = 0;
        for (const TRun& run : runs) {
            count += run.className == className && run.executed ? 1 : 0;
        }
        return count;
    }

    std::string m_profile;
    std::string m_mail;
};

TEST_F(ThunderbirdCrawlerTest, TheProfileIsIndexedAndSearchable) {
    ASSERT_FALSE(m_profile.empty());
    const std::vector<TRun> runs = Refresh();
    EXPECT_EQ(CountRuns(runs, "TThunderbirdMailIndexingOperation"), 5);
    EXPECT_EQ(CountRuns(runs, "TThunderbirdMailAttachmentIndexingOperation"), 2);
    EXPECT_FALSE(IsThunderbirdCrawlInProgress());

    // Messages by their headers, through the fields and the free text.
    EXPECT_EQ(Count("@EmailFrom=\"alice\""), 1);
    EXPECT_EQ(Count("@EmailFrom=\"alice@example.org\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"harbour\""), 1);
    EXPECT_EQ(Count("@EmailTo=\"dan\" AND @EmailIsAttachment=\"0\""), 1);
    // The attachment carries its message's addresses.
    EXPECT_EQ(Count("@EmailTo=\"dan\""), 2);
    EXPECT_EQ(Count("ledger"), 1);
    EXPECT_EQ(Count("zeppelin"), 1);
    EXPECT_EQ(Count("boathouse"), 1);
    // The HTML part's text.
    EXPECT_EQ(Count("harbour AND report AND @EmailIsAttachment=\"0\""), 1);
    // The text attachment: by name and by content, a document of its own.
    EXPECT_EQ(Count("@EmailSubject=\"tides.txt\""), 1);
    EXPECT_EQ(Count("lighthouse"), 1);
    EXPECT_EQ(Count("lighthouse AND @EmailIsAttachment=\"1\" AND @EmailFrom=\"carol\""), 1);
    // The attached message.
    EXPECT_EQ(Count("marzipan AND @EmailIsAttachment=\"1\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"original\" AND @EmailFrom=\"erin\""), 1);
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);

    // A message's stored location and URI.
    std::vector<std::int32_t> ids;
    m_index->Search(u"@EmailFrom=\"alice\"", &ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(FieldText(ids[0], Fields::kDocLocation), "thunderbird:Local Folders/Inbox/0");
    EXPECT_EQ(FieldText(ids[0], Fields::kDisplayFolder), "Local Folders\\Inbox");
    EXPECT_EQ(Find("thunderbird:/" + m_mail + "Inbox/0"), ids[0]);
    ids.clear();
    m_index->Search(u"zeppelin", &ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(FieldText(ids[0], Fields::kDocLocation), "thunderbird:Local Folders/Work/Projects/0");

    // Nothing changed: a second refresh indexes nothing again and keeps everything.
    const std::vector<TRun> again = Refresh();
    EXPECT_EQ(CountRuns(again, "TThunderbirdMailIndexingOperation"), 0);
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
}

// Summary values are UTF-8, yet they were read as 8-bit text, so that non-ASCII subjects and
// senders came out garbled. testdata/thunderbird-names holds local folders that Thunderbird
// summarised: one message with raw UTF-8 header lines (the summary holds them as UTF-8), one with
// encoded words (the summary keeps those). Run with the mbox file there and with only the summary.
class ThunderbirdNamesTest : public ThunderbirdCrawlerTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(ThunderbirdNamesTest, NonAsciiSubjectsAndSendersAreRead) {
    const bool withMbox = GetParam();
    // The profile's own local folders give way to these.
    fs::remove_all(m_mail);
    fs::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird-names/Local Folders", m_mail,
             fs::copy_options::recursive);
    if (!withMbox) {
        fs::remove(m_mail + "Inbox");
    }
    Refresh();
    std::vector<std::int32_t> ids;
    m_index->Search(u"@EmailSubject=\"k\u00f6ln\"", &ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(FieldText(ids[0], MailFields::kEmailSubject), "Gr\u00fc\u00dfe aus K\u00f6ln");
    EXPECT_EQ(FieldText(ids[0], MailFields::kEmailFrom), "J\u00f6rg M\u00fcller");
    EXPECT_EQ(Count("@EmailFrom=\"j\u00f6rg\" AND @EmailSubject=\"gr\u00fc\u00dfe\""), 1);
    ids.clear();
    m_index->Search(u"@EmailSubject=\"caf\u00e9\"", &ids);
    ASSERT_EQ(ids.size(), 1u) << "an encoded word is still decoded";
    EXPECT_EQ(FieldText(ids[0], MailFields::kEmailSubject), "Caf\u00e9 cr\u00e8me");
    EXPECT_EQ(FieldText(ids[0], MailFields::kEmailFrom), "Ren\u00e9e Fa\u00e7ade");
    EXPECT_EQ(Count("cathedral"), withMbox ? 1 : 0) << "the text comes from the mbox file";
}

INSTANTIATE_TEST_SUITE_P(MboxOrSummary, ThunderbirdNamesTest, ::testing::Bool());

// A message that left its folder's summary loses its document and its attachments' at the next
// refresh; the folder's other messages stay.
TEST_F(ThunderbirdCrawlerTest, ARemovedMessageTakesItsDocumentsAlong) {
    Refresh();
    ASSERT_EQ(Count("lighthouse"), 1);
    std::string summary = ReadAll(m_mail + "Inbox.msf");
    // Thunderbird's rows of the second message (key 2), as it wrote them: the row of the
    // messages table and its later update.
    for (const char* start : {"[2(^88", "[2:m("}) {
        const std::size_t row = summary.find(start);
        ASSERT_NE(row, std::string::npos) << start;
        summary.erase(row, summary.find(']', row) + 1 - row);
    }
    WriteFile(m_mail + "Inbox.msf", summary);
    Refresh();
    EXPECT_EQ(Count("@EmailSubject=\"harbour\""), 0);
    EXPECT_EQ(Count("lighthouse"), 0);
    EXPECT_EQ(Count("@EmailFrom=\"alice\""), 1);
    // The forwarding message holds the attached message's text, and that has its own document.
    EXPECT_EQ(Count("marzipan"), 2);
    EXPECT_EQ(Count("@EmailType=\"3\""), 5);
}

// A folder that was deleted loses exactly its documents; a folder whose name holds a quotation
// mark is selected exactly.
TEST_F(ThunderbirdCrawlerTest, ARemovedFolderTakesExactlyItsDocuments) {
    fs::copy_file(m_mail + "Work", m_mail + "Work \"old\"");
    fs::copy_file(m_mail + "Work.msf", m_mail + "Work \"old\".msf");
    Refresh();
    ASSERT_EQ(Count("boathouse"), 2);
    ASSERT_EQ(Count("zeppelin"), 1);
    fs::remove(m_mail + "Work \"old\"");
    fs::remove(m_mail + "Work \"old\".msf");
    Refresh();
    EXPECT_EQ(Count("boathouse"), 1);
    EXPECT_EQ(Count("zeppelin"), 1);
    fs::remove_all(m_mail + "Work.sbd");
    Refresh();
    EXPECT_EQ(Count("zeppelin"), 0);
    EXPECT_EQ(Count("boathouse"), 1);
    EXPECT_EQ(Count("ledger"), 1);
}

// A message whose summary date is later than the indexed copy's is indexed again.
TEST_F(ThunderbirdCrawlerTest, ANewerSummaryDateIndexesTheMessageAgain) {
    Refresh();
    const std::string uri = "thunderbird:/" + m_mail + "Inbox/0";
    const std::int32_t old = Find(uri);
    ASSERT_GE(old, 0);
    m_index->DeleteDocument(old);
    AddMail(uri, "thunderbird:Local Folders/Inbox/0", 3, {}, 36526);
    ASSERT_EQ(Count("@EmailFrom=\"alice\""), 0);
    const std::vector<TRun> runs = Refresh();
    EXPECT_EQ(CountRuns(runs, "TThunderbirdMailIndexingOperation"), 1);
    EXPECT_EQ(Count("@EmailFrom=\"alice\""), 1);
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
}

// IMAP folders: one not kept for offline use gives its messages from the summary alone, under
// their row keys; one kept offline is read from its local copy. A second refresh finds them
// indexed either way.
TEST_F(ThunderbirdCrawlerTest, ImapFoldersAreIndexedFromTheirSummaries) {
    struct Case {
        bool offline;
        std::int32_t ledger;        // the body's words: found only with the local copy
        std::int32_t offlineAlice;  // documents made from the summary alone
    };
    for (const Case& c : {Case{false, 1, 1}, Case{true, 2, 0}}) {
        SCOPED_TRACE(c.offline ? "offline" : "online");
        const std::string imap =
            m_profile + (c.offline ? "ImapMail/offline.example.org" : "ImapMail/imap.example.org");
        fs::create_directories(imap);
        // Thunderbird's summary (and mbox file) of the local Inbox stand in for the server's.
        fs::copy_file(m_mail + "Inbox.msf", imap + "/INBOX.msf");
        if (c.offline) {
            fs::copy_file(m_mail + "Inbox", imap + "/INBOX");
            fs::last_write_time(imap + "/INBOX", fs::last_write_time(m_mail + "Inbox"));
        }
        std::ofstream(m_profile + "prefs.js", std::ios::app)
            << "user_pref(\"mail.server.server2.directory\", \"" << imap << "\");\n"
            << "user_pref(\"mail.server.server2.name\", \"anna@example.org\");\n"
            << "user_pref(\"mail.server.server2.type\", \"imap\");\n";
        const std::string local = m_profile + "Mail/Local Folders";
        WriteFile(m_profile + "panacea.dat",
                  "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n< <(a=c)> // (f=iso-8859-1)\n"
                  "  (B8=ns:msg:db:row:scope:folders:all)(B9=ns:msg:db:table:kind:folders)\n"
                  "  (BA=key)(BB=flags)>\n<(C0=" +
                      local + ")(C2=" + imap + ")(C3=" + imap +
                      "/INBOX.msf)>\n{1:^B8 {(k^B9:c)(s=9)}\n  [1(^BA^C0)(^BB=1000)]\n"
                      "  [3(^BA^C2)(^BB=80004)]\n  [4(^BA^C3)(^BB=" +
                      (c.offline ? "8080004" : "80004") + ")]}\n");
        TOptionEmailsFrm::SaveThunderbirdFoldersFilters(
            {"thunderbird:Local Folders", "thunderbird:anna@example.org"}, {});
        Refresh();
        EXPECT_EQ(Count("@DisplayFolder=\"anna@example.org\\INBOX\" AND @EmailIsAttachment=\"0\""),
                  3);
        EXPECT_EQ(Count("@EmailFrom=\"alice\""), 2);
        EXPECT_EQ(Count("@EmailFrom=\"alice\" AND @EmailOffline=\"1\""), c.offlineAlice);
        EXPECT_EQ(Count("ledger"), c.ledger);
        if (!c.offline) {
            // The row key stands for the offset, in the URI as in the location.
            EXPECT_GE(Find("thunderbird:/" + imap + "/INBOX/1"), 0);
        }
        const std::vector<TRun> again = Refresh();
        EXPECT_EQ(CountRuns(again, "TThunderbirdMailIndexingOperation"), 0);
        EXPECT_EQ(Count("@EmailFrom=\"alice\""), 2);
        // The next case starts from the local folders alone.
        fs::remove_all(m_profile + "ImapMail");
        fs::remove(m_profile + "panacea.dat");
        Refresh();
        ASSERT_EQ(Count("@EmailFrom=\"alice\""), 1);
    }
}

// A folder scan cancelled half-way deletes nothing: the messages it had not reached yet would
// lose their documents. It runs again and compares the whole folder.
TEST_F(ThunderbirdCrawlerTest, ACancelledFolderScanDeletesNothing) {
    Refresh();
    ASSERT_EQ(Count("@EmailType=\"3\""), 7);
    auto* tree = new Readers::TTBFolderTree(m_profile);
    tree->AddRef();
    Readers::TTBFolder* inbox = tree->FindFolder(m_mail + "Inbox");
    ASSERT_NE(inbox, nullptr);
    TThunderbirdFolderCrawlingOperation scan(*inbox);
    tree->Release();
    scan.Cancel();
    std::uint32_t delay = 0;
    EXPECT_FALSE(scan.Execute(delay));
    for (const auto& queued : m_queued) {
        EXPECT_NE(queued->ClassName(), "TDocumentsCleanupOperation");
    }
    RunQueued();
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
    scan.ResetCancel();
    EXPECT_TRUE(scan.Execute(delay));
    RunQueued();
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
}

// A cancelled folder scan (a search pauses the queue, another topic goes first) kept its summary
// reader's stop set, so that every later run stopped at once, took the summary for damaged and
// skipped the folder: its messages were never indexed. A cancelled attachment was finished
// without a document, and its message, once indexed, never queued it again. Each operation of
// a first crawl is cancelled on its first run here, as the queue does (the cancellation is
// cleared before the next run), and the whole profile is indexed all the same.
TEST_F(ThunderbirdCrawlerTest, OperationsCancelledOnceStillIndexTheWholeProfile) {
    const std::int32_t logged = Zem::GetErrorLogCount();
    std::map<std::string, std::int32_t> cancelledByClass;
    std::set<std::string> cancelledKeys;
    Queue(new TThunderbirdMailCrawlingOperation(m_profile));
    for (int runs = 0; !m_queued.empty() && runs < 1000; ++runs) {
        TIndexingOperation& next = *m_queued.front();
        const std::string className = next.ClassName();
        std::uint32_t delay = 0;
        if (className.rfind("TThunderbird", 0) == 0 && next.CanExecute(delay) &&
            cancelledKeys.insert(next.GetKey()).second) {
            std::unique_ptr<TIndexingOperation> operation = std::move(m_queued.front());
            m_queued.pop_front();
            operation->Cancel();
            if (!operation->Execute(delay)) {
                ++cancelledByClass[className];
                operation->ResetCancel();
                m_queued.push_back(std::move(operation));
            }
            continue;
        }
        RunQueued(1);
    }
    ASSERT_TRUE(m_queued.empty());
    for (const char* className :
         {"TThunderbirdMailCrawlingOperation", "TThunderbirdFolderCrawlingOperation",
          "TThunderbirdMailIndexingOperation", "TThunderbirdMailAttachmentIndexingOperation"}) {
        EXPECT_GT(cancelledByClass[className], 0) << className;
    }
    EXPECT_EQ(Zem::GetErrorLogCount(), logged);
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
    EXPECT_EQ(Count("harbour AND report AND @EmailIsAttachment=\"0\""), 1);
    EXPECT_EQ(Count("zeppelin"), 1);
    // The text attachment and the attached message.
    EXPECT_EQ(Count("lighthouse AND @EmailIsAttachment=\"1\""), 1);
    EXPECT_EQ(Count("marzipan AND @EmailIsAttachment=\"1\""), 1);
}

// A summary that cannot be read is skipped with a log line; the folder's documents stay.
TEST_F(ThunderbirdCrawlerTest, ADamagedSummaryKeepsItsDocuments) {
    Refresh();
    ASSERT_EQ(Count("@EmailType=\"3\""), 7);
    for (const std::string& damage :
         {std::string("// <!-- <mdb:mork:z v=\"1.4\"/> -->\n{{{[(("), std::string()}) {
        WriteFile(m_mail + "Inbox.msf", damage);
        const std::int32_t logged = Zem::GetErrorLogCount();
        Refresh();
        EXPECT_EQ(Count("@EmailType=\"3\""), 7) << damage;
        EXPECT_GT(Zem::GetErrorLogCount(), logged) << damage;
    }
    fs::remove(m_mail + "Inbox.msf");
    Refresh();
    EXPECT_EQ(Count("@EmailType=\"3\""), 7);
}

// Messages appended after the summary was written are found by the scan of the mbox file's
// tail, in LF and in CR LF files (Python's mailbox module wrote both).
TEST_F(ThunderbirdCrawlerTest, MessagesBeyondTheSummaryAreFound) {
    for (const char* name : {"sample-lf.mbox", "sample-crlf.mbox"}) {
        const std::string folder = std::string("Py") + name;
        fs::copy_file(std::string(VREL_TESTDATA_DIR) + "/mail/" + name, m_mail + folder);
        // The summary Thunderbird wrote for its empty Trash: it knows no message yet.
        fs::copy_file(m_mail + "Trash.msf", m_mail + folder + ".msf");
    }
    const std::vector<TRun> runs = Refresh();
    // Five messages each, and their attachments (two files and an attached message).
    EXPECT_EQ(
        Count("@DisplayFolder=\"Local Folders\\Pysample-lf.mbox\" AND @EmailIsAttachment=\"0\""),
        5);
    EXPECT_EQ(
        Count("@DisplayFolder=\"Local Folders\\Pysample-crlf.mbox\" AND @EmailIsAttachment=\"0\""),
        5);
    EXPECT_EQ(Count("@EmailSubject=\"data.bin\" AND @EmailIsAttachment=\"1\""), 2);
    // The first message, and the message attached to the fourth.
    EXPECT_EQ(Count("@EmailFrom=\"juergen@example.org\""), 4);
}

// A message past the summary that Thunderbird marked deleted (X-Mozilla-Status 0x0008; it
// stays in the file until the folder is compacted) is passed over, as the summary passes it.
TEST_F(ThunderbirdCrawlerTest, DeletedMessagesBeyondTheSummaryAreNotIndexed) {
    const std::string mbox =
        "From - Mon Jan  1 00:00:00 2024\n"
        "X-Mozilla-Status: 0001\n"
        "From: kept@example.org\nSubject: keptmessage\n\nkept body\n\n"
        "From - Mon Jan  1 00:00:00 2024\n"
        "X-Mozilla-Status: 0009\n"
        "From: gone@example.org\nSubject: deletedmessage\n\ndeleted body\n\n"
        "From - Mon Jan  1 00:00:00 2024\n"
        "X-Mozilla-Status: 0000\n"
        "From: last@example.org\nSubject: lastmessage\n\nlast body\n";
    WriteFile(m_mail + "Tail", mbox);
    fs::copy_file(m_mail + "Trash.msf", m_mail + "Tail.msf");
    Refresh();
    EXPECT_EQ(Count("@EmailSubject=\"keptmessage\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"lastmessage\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"deletedmessage\""), 0);
    EXPECT_EQ(Count("@DisplayFolder=\"Local Folders\\Tail\" AND @EmailIsAttachment=\"0\""), 2);
}

// A crawl that never finishes (refused, or cleared from the queue) must not keep the message
// operations from running once it is gone.
TEST_F(ThunderbirdCrawlerTest, AnUnfinishedCrawlReleasesItsHold) {
    auto* message = new TThunderbirdMailIndexingOperation(
        0, true, 0, "", "", "s", "Local Folders\\Inbox", m_mail + "Inbox", 100, 0);
    std::unique_ptr<TIndexingOperation> owned(message);
    std::uint32_t delay = 0;
    {
        TThunderbirdMailCrawlingOperation crawl(m_profile);
        EXPECT_TRUE(IsThunderbirdCrawlInProgress());
        EXPECT_FALSE(message->CanExecute(delay));
        // A crawl read back from the queue file holds nothing of its own.
        TThunderbirdMailCrawlingOperation restored;
        EXPECT_TRUE(IsThunderbirdCrawlInProgress());
    }
    EXPECT_FALSE(IsThunderbirdCrawlInProgress());
    // The mbox file's age differs from the one recorded: a new crawl is queued instead.
    m_queued.clear();
    EXPECT_FALSE(message->CanExecute(delay));
    ASSERT_EQ(m_queued.size(), 1u);
    EXPECT_EQ(m_queued.front()->ClassName(), "TThunderbirdMailCrawlingOperation");
    m_queued.clear();
    EXPECT_FALSE(IsThunderbirdCrawlInProgress());

    // A cancelled crawl keeps its hold and runs again; finishing releases it.
    auto* crawl = new TThunderbirdMailCrawlingOperation(m_profile);
    crawl->Cancel();
    EXPECT_FALSE(crawl->Execute(delay));
    EXPECT_TRUE(IsThunderbirdCrawlInProgress());
    crawl->ResetCancel();
    EXPECT_TRUE(crawl->Execute(delay));
    EXPECT_FALSE(IsThunderbirdCrawlInProgress());
    delete crawl;
}

// An excluded folder is not scanned; the root of an account never is.
TEST_F(ThunderbirdCrawlerTest, FolderFiltersDecideWhatIsScanned) {
    TOptionEmailsFrm::SaveThunderbirdFoldersFilters({"thunderbird:Local Folders"},
                                                    {"thunderbird:Local Folders\\Work"});
    const std::vector<TRun> runs = Refresh();
    EXPECT_EQ(Count("boathouse"), 0);
    EXPECT_EQ(Count("zeppelin"), 0);
    EXPECT_EQ(Count("ledger"), 1);
    for (const TRun& run : runs) {
        if (run.className == "TThunderbirdFolderCrawlingOperation" && run.executed) {
            EXPECT_EQ(run.key.find("/Work"), std::string::npos) << run.key;
            EXPECT_NE(run.key.back(), '/') << run.key;
        }
    }
}

TEST_F(ThunderbirdCrawlerTest, OperationsSurviveTheQueueFile) {
    TActiveExecutionList active;
    TPendingExecutionList pending;
    active.AddEntry(
        {new TThunderbirdMailIndexingOperation(0x1A3F, true, 45000.5, "to", "from", "subject",
                                               "Local Folders\\Inbox", "/p/Inbox", 77, 45001.25),
         1});
    active.AddEntry({new TThunderbirdMailAttachmentIndexingOperation(
                         0x1A40, 88, "/p/Inbox", "a.pdf", "Local Folders\\Inbox", 45002, 3, "2|",
                         "s", "r", 45003, 45004),
                     2});
    vcl::TMemoryStream stream;
    WriteQueueStream(stream, active, pending);
    stream.SetPosition(0);
    TActiveExecutionList readActive;
    TPendingExecutionList readPending;
    std::string error;
    std::int32_t skipped = 0;
    ASSERT_TRUE(ReadQueueStream(stream, readActive, readPending, error, skipped)) << error;
    ASSERT_EQ(readActive.Count(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        if (auto* m =
                dynamic_cast<TThunderbirdMailIndexingOperation*>(readActive.Entry(i).operation)) {
            EXPECT_EQ(m->GetKey(), "thunderbird://p/Inbox/1A3F");
            EXPECT_EQ(m->GetRowID(), "1A3F");
            EXPECT_EQ(m->GetFilePath(), "/p/Inbox.sbd");
            EXPECT_EQ(m->GetMessageSize(), 77u);
            EXPECT_EQ(m->GetDocDate(), 45000.5);
            EXPECT_EQ(m->GetFileTimeStamp(), 45001.25);
            EXPECT_TRUE(m->GetContentIsAvailable());
            EXPECT_EQ(m->GetSender(), "from");
        } else {
            auto* a = dynamic_cast<TThunderbirdMailAttachmentIndexingOperation*>(
                readActive.Entry(i).operation);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->GetKey(), "thunderbird://p/Inbox/1A40/2|a.pdf");
            EXPECT_EQ(a->GetAttachmentIndex(), 3);
            EXPECT_EQ(a->GetAttachmentPrefix(), "2|");
            EXPECT_EQ(a->GetPriority(), iopBelowNormal);
        }
    }
}

// The queue file sets a message's offset through its published property: the RowID, the
// offset's hexadecimal form, has to follow it in both operation classes.
TEST(ThunderbirdOperationPropertiesTest, SettingTheOffsetPropertySetsTheRowID) {
    for (vcl::TClass cls : {TThunderbirdMailIndexingOperation::StaticClass(),
                            TThunderbirdMailAttachmentIndexingOperation::StaticClass()}) {
        SCOPED_TRACE(cls->name);
        std::unique_ptr<vcl::TObject> operation(cls->construct(nullptr));
        const vcl::TPropInfo* offset = vcl::GetPropInfo(cls, "MessageOffset");
        const vcl::TPropInfo* rowID = vcl::GetPropInfo(cls, "RowID");
        ASSERT_NE(offset, nullptr);
        ASSERT_NE(rowID, nullptr);
        offset->setOrd(*operation, 0x1A3F);
        EXPECT_EQ(offset->getOrd(*operation), 0x1A3F);
        EXPECT_EQ(rowID->getStr(*operation), "1A3F");
    }
}

}  // namespace
}  // namespace Crawlers::testing
