#include "crawlers/mail/EudoraIndexing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "MailTestRuns.h"
#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "Zem/ZlibStream.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "platform/Utf16.h"
#include "vcl/Stream.h"

// The mail folder is written by tools/testdata/eudora/make-mailboxes.py (its header says what
// each mailbox exercises).

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;
namespace reg = platform::registry;
namespace fs = std::filesystem;

// Offsets of the four messages of In.mbx.
constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kAttach = 274;
constexpr std::uint32_t kForward = 967;
constexpr std::uint32_t kHTML = 1827;

std::string Fixture(const std::string& name) {
    return std::string(VREL_TESTDATA_DIR) + "/eudora/" + name;
}

class EudoraIndexingTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        RegisterEudoraOperations();
        m_mail = m_root + "Eudora/";
        fs::copy(Fixture("Eudora"), m_mail, fs::copy_options::recursive);
        m_inbox = m_mail + "In.mbx";
        SetModified(m_inbox, 1146474000);
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("\\Software\\Qualcomm\\Eudora\\CommandLine", true);
        registry.WriteString("current",
                             VREL_TESTDATA_DIR "/eudora/programs/Eudora-6.2.exe " + m_mail);
        TOptionEmailsFrm::SaveEudoraFoldersFilters({"eudora:Eudora"}, {});
    }

    std::vector<TRun> Crawl() {
        Queue(new TEudoraMailCrawlingOperation(m_mail));
        return RunQueued();
    }

    std::int32_t Message(std::uint32_t offset) { return Find(EudoraMessageURI(m_inbox, offset)); }
    std::int32_t Attachment(std::uint32_t offset, const std::string& name) {
        return Find(EudoraMessageURI(m_inbox, offset) + "/" + name);
    }

    // The document's blob, decompressed.
    std::string BlobText(std::int32_t id) {
        std::string data;
        double date = 0;
        std::u16string uri;
        EXPECT_TRUE(m_index->GetDocument(id, false, nullptr, data, true, date, uri));
        vcl::TMemoryStream source;
        source.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
        source.SetPosition(0);
        vcl::TMemoryStream target;
        EXPECT_TRUE(Zem::ZlibDecompressStream(source, target));
        return std::string(static_cast<const char*>(target.Memory()),
                           static_cast<std::size_t>(target.GetSize()));
    }

    void Replace(const std::string& fixture, std::int64_t modified) {
        fs::copy_file(Fixture(fixture), m_inbox, fs::copy_options::overwrite_existing);
        SetModified(m_inbox, modified);
    }

    std::string m_mail;
    std::string m_inbox;
};

TEST_F(EudoraIndexingTest, IndexesTheMessagesAndAttachmentsOfEveryMailbox) {
    Crawl();
    const std::int32_t plain = Message(kPlain);
    const std::int32_t attach = Message(kAttach);
    const std::int32_t forward = Message(kForward);
    const std::int32_t html = Message(kHTML);
    ASSERT_NE(plain, -1);
    ASSERT_NE(attach, -1);
    ASSERT_NE(forward, -1);
    ASSERT_NE(html, -1);
    const std::int32_t report = Attachment(kAttach, "report.txt");
    const std::int32_t data = Attachment(kAttach, "data.bin");
    const std::int32_t hello = Attachment(kForward, "Hello.msg");
    const std::int32_t inner = Attachment(kForward, "inner.txt");
    EXPECT_NE(report, -1);
    EXPECT_NE(data, -1);
    EXPECT_NE(hello, -1);
    EXPECT_NE(inner, -1);
    EXPECT_NE(Find(EudoraMessageURI(m_mail + "Work.fol/Projects.mbx", 0)), -1);
    EXPECT_NE(Find(EudoraMessageURI(m_mail + "Say \"hi\".mbx", 0)), -1);
    // Trash is excluded by default.
    EXPECT_EQ(Find(EudoraMessageURI(m_mail + "Trash.mbx", 0)), -1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 10);

    EXPECT_EQ(Count("capybaraword"), 1);
    EXPECT_EQ(Count("lemurfig"), 1);
    EXPECT_EQ(Count("tapirsong"), 2);  // the forwarding message holds the attached one's text
    EXPECT_EQ(Count("okapiloom"), 1);  // base64 in the sources: only its own document
    EXPECT_EQ(Count("pagodaword"), 1);
    EXPECT_EQ(Count("trashword"), 0);
    EXPECT_EQ(Count("@EmailSubject=Budget"), 1);
    EXPECT_EQ(Count("@EmailFrom=ann@example.org"), 1);
    EXPECT_EQ(Count("@EmailTo=Jones"), 1);

    EXPECT_EQ(FieldText(plain, Fields::kDocLocation), "eudora:Eudora/In/0");
    EXPECT_EQ(FieldText(plain, Fields::kDisplayFolder), "In");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailType), "4");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailImportance), "2");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailFrom), "Ann Archer");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailTo), "Bob Baker; Jim Jones");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailHasAttachments), "0");
    EXPECT_EQ(FieldText(attach, MailFields::kEmailHasAttachments), "1");
    const std::string store = FieldText(attach, MailFields::kEmailStoreID);
    EXPECT_EQ(store.substr(0, m_inbox.size() + 1), m_inbox + "|");
    EXPECT_NE(store.find("|112|693"), std::string::npos) << store;  // 274 in hexadecimal, size

    EXPECT_EQ(FieldText(report, MailFields::kEmailAttachExt), ".txt");
    EXPECT_EQ(FieldText(report, MailFields::kEmailSubject), "report.txt");
    EXPECT_EQ(FieldText(report, Fields::kDocLocation), "eudora:Eudora/In/274|report.txt");
    EXPECT_EQ(FieldText(report, MailFields::kEmailStoreID), store + "|1");
    EXPECT_EQ(FieldText(hello, Fields::kDocLocation), "eudora:Eudora/In/967|1");
    EXPECT_EQ(FieldText(hello, MailFields::kEmailSubject), "Hello");
    EXPECT_EQ(FieldText(hello, MailFields::kEmailImportance), "0");
    EXPECT_EQ(FieldText(hello, MailFields::kEmailHasAttachments), "1");
    // The attachment inside the attached message carries the enclosing part's index.
    const std::string helloStore = FieldText(hello, MailFields::kEmailStoreID);
    EXPECT_EQ(FieldText(inner, MailFields::kEmailStoreID),
              helloStore.substr(0, helloStore.rfind('|')) + "|1|1");

    // The blobs: kind, descriptor, length and text.
    // A message whose only part is its text: "T", "0|", the text's length, "|" and the text.
    const std::string plainText = BlobText(plain);
    ASSERT_EQ(plainText.substr(0, 3), "T0|");
    const std::size_t bar = plainText.find('|', 3);
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(std::stoul(plainText.substr(3, bar - 3)), plainText.size() - bar - 1);
    EXPECT_EQ(plainText.substr(bar + 1, 32), "The budget mentions capybaraword");
    EXPECT_EQ(BlobText(attach).substr(0, 26), "T2|10|report.txt8|data.bin");
    EXPECT_EQ(BlobText(html).substr(0, 3), "H0|");
    EXPECT_EQ(BlobText(report), "0|");
}

TEST_F(EudoraIndexingTest, AnUnchangedMailboxIsNotIndexedAgainAndKeepsItsAttachments) {
    std::vector<TRun> runs = Crawl();
    EXPECT_EQ(Executed(runs, "TEudoraMailIndexingOperation"), 6);
    runs = Crawl();
    EXPECT_EQ(Executed(runs, "TEudoraMailIndexingOperation"), 0);
    EXPECT_EQ(Executed(runs, "TEudoraMailAttachmentIndexingOperation"), 0);
    // Each crawl of the mailbox used to delete the attachments of the messages it did not
    // index again.
    EXPECT_NE(Attachment(kAttach, "report.txt"), -1);
    EXPECT_NE(Attachment(kForward, "Hello.msg"), -1);
    EXPECT_NE(Attachment(kForward, "inner.txt"), -1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 10);
}

TEST_F(EudoraIndexingTest, AnAppendedMessageIsIndexedAndTheOthersStay) {
    Crawl();
    const std::int32_t plain = Message(kPlain);
    // An operation queued before the change: dropped, and a whole crawl queued instead.
    auto* stale = new TEudoraMailIndexingOperation(kPlain, "Budget plans", "Eudora\\In", "In",
                                                   m_inbox, 274, EudoraFileTimeStamp(m_inbox));
    Replace("In-appended.mbx", 1146560400);
    Queue(stale);
    const std::vector<TRun> runs = RunQueued();
    ASSERT_FALSE(runs.empty());
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Executed(runs, "TEudoraMailCrawlingOperation"), 1);
    EXPECT_EQ(Executed(runs, "TEudoraMailIndexingOperation"), 1);
    EXPECT_EQ(Count("narwhalink"), 1);
    EXPECT_EQ(Message(kPlain), plain);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 11);
}

TEST_F(EudoraIndexingTest, ACompactedMailboxLeavesNoDocumentBehind) {
    Crawl();
    Replace("In-compacted.mbx", 1146560400);
    Crawl();
    EXPECT_EQ(Count("capybaraword"), 0);
    EXPECT_EQ(Count("lemurfig"), 1);
    EXPECT_EQ(Count("okapiloom"), 1);
    // The old offsets are gone with their attachments; the messages are at their new offsets.
    EXPECT_EQ(Attachment(kAttach, "report.txt"), -1);
    EXPECT_NE(Attachment(kAttach - 274, "report.txt"), -1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 9);
}

// A mailbox that could not be read used to count as empty, and its clean-up deleted every
// document of it.
TEST_F(EudoraIndexingTest, ADamagedMailboxKeepsItsDocuments) {
    Crawl();
    const std::int32_t errors = Zem::GetErrorLogCount();
    Replace("In-damaged.mbx", 1146560400);
    Crawl();
    EXPECT_GT(Zem::GetErrorLogCount(), errors);
    EXPECT_EQ(Count("capybaraword"), 1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 10);
}

TEST_F(EudoraIndexingTest, AnEmptiedMailboxWithQuotesInItsNameLosesOnlyItsOwnDocuments) {
    Crawl();
    EXPECT_EQ(Count("quotedword"), 1);
    WriteFile(m_mail + "Say \"hi\".mbx", "");
    SetModified(m_mail + "Say \"hi\".mbx", 1146560400);
    Crawl();
    EXPECT_EQ(Count("quotedword"), 0);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 9);
    EXPECT_EQ(Count("ibexplan"), 1);
}

TEST_F(EudoraIndexingTest, NothingIsIndexedWhileEudoraIndexingIsOff) {
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexEudoraMails, false);
    const std::vector<TRun> runs = Crawl();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 0);
}

TEST_F(EudoraIndexingTest, MessagesAreKnownByOffsetAndTheCrawlByItsFolder) {
    TEudoraMailCrawlingOperation crawl(m_mail);
    EXPECT_EQ(crawl.GetKey(), "eudora:" + m_mail);
    TEudoraMailIndexingOperation message(1500, "s", "Eudora\\In", "In", m_inbox, 10, 1);
    EXPECT_EQ(message.GetKey(), "eudora:/" + m_inbox + "/1500");
    TEudoraMailAttachmentIndexingOperation attachment(4200, "Eudora\\In", "", 2, 0, "a.doc", "In",
                                                      m_inbox, 10, 1);
    EXPECT_EQ(attachment.GetKey(), "eudora:/" + m_inbox + "/4200/a.doc");
    EXPECT_EQ(attachment.GetPriority(), iopBelowNormal);
}

TEST_F(EudoraIndexingTest, TheOperationsComeBackFromTheQueueFile) {
    TQueueRoundTrip trip;
    auto* attachment = dynamic_cast<TEudoraMailAttachmentIndexingOperation*>(
        trip.Run(new TEudoraMailAttachmentIndexingOperation(kForward, "Eudora\\In", "1|", 1,
                                                            38838.25, "inner.txt", "In", m_inbox,
                                                            860, EudoraFileTimeStamp(m_inbox))));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->GetMessageOffset(), kForward);
    EXPECT_EQ(attachment->GetMessageSize(), 860u);
    EXPECT_EQ(attachment->GetEudoraFolder(), "Eudora\\In");
    EXPECT_EQ(attachment->GetAttachmentPrefix(), "1|");
    EXPECT_EQ(attachment->GetAttachmentIndex(), 1);
    EXPECT_EQ(attachment->GetMessageDateTime(), 38838.25);
    EXPECT_EQ(attachment->GetAttachmentName(), "inner.txt");
    EXPECT_EQ(attachment->GetFolder(), "In");
    EXPECT_EQ(attachment->GetMessageFile(), m_inbox);
    EXPECT_EQ(attachment->GetFilePath(), m_inbox);
    EXPECT_EQ(attachment->GetFileTimeStamp(), EudoraFileTimeStamp(m_inbox));
    EXPECT_EQ(attachment->GetPriority(), iopBelowNormal);
    // Restored, the attachment inside the attached message is found through the prefix.
    std::uint32_t delay = 0;
    ASSERT_TRUE(attachment->CanExecute(delay));
    EXPECT_TRUE(attachment->Execute(delay));
    EXPECT_EQ(Count("okapiloom"), 1);

    TQueueRoundTrip second;
    auto* crawl = dynamic_cast<TEudoraMBXCrawlingOperation*>(
        second.Run(new TEudoraMBXCrawlingOperation(m_inbox, "Eudora\\In")));
    ASSERT_NE(crawl, nullptr);
    EXPECT_EQ(crawl->GetFilePath(), m_inbox);
    EXPECT_EQ(crawl->GetEudoraFolder(), "Eudora\\In");
    EXPECT_EQ(crawl->GetFileTimeStamp(), EudoraFileTimeStamp(m_inbox));
}

TEST_F(EudoraIndexingTest, AConvertedAttachmentInTheAttachFolderIsIndexed) {
    fs::create_directories(m_mail + "Attach");
    WriteFile(m_mail + "Attach/memo.txt", "The memo mentions axolotlword.");
    // A marker naming a file outside the attachment folder stays text.
    WriteFile(m_root + "secret.txt", "secretword");
    const std::string box = m_mail + "Out.mbx";
    WriteFile(box,
              std::string(kEudoraSeparator) +
                  " Mon May 01 09:00:00 2006\r\n"
                  "From: Ann Archer <ann@example.org>\r\nSubject: Memo\r\n\r\nSee the memo.\r\n"
                  "Attachment Converted: \"" +
                  m_mail +
                  "Attach/memo.txt\"\r\n"
                  "Attachment Converted: \"" +
                  m_root + "secret.txt\"\r\n");
    Crawl();
    const std::int32_t memo = Find(EudoraMessageURI(box, 0) + "/memo.txt");
    ASSERT_NE(memo, -1);
    EXPECT_EQ(Count("axolotlword"), 1);
    EXPECT_EQ(Count("secretword"), 0);
    EXPECT_EQ(FieldText(Find(EudoraMessageURI(box, 0)), MailFields::kEmailHasAttachments), "1");
}

}  // namespace
}  // namespace Crawlers::testing
