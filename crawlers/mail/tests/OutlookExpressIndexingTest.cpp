/*
 * Runs the Outlook Express crawl over a copied store and checks which documents, fields and
 * operations come of it. The set-up copies the message files below m_root and writes the registry
 * entries that lead from the default identity to that folder. Crawl queues the top operation and
 * runs the queue; between two crawls a test swaps a message file, the folder database or a setting
 * and compares the index with its earlier state. Other tests build single operations by hand, as a
 * queue file would give them back. The tear-down checks that the shared store reader was released.
 */
#include "crawlers/mail/OutlookExpressIndexing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MailTestRuns.h"
#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "platform/Utf16.h"
#include "readers/oe/OutlookExpressStore.h"

// The store is written by tools/testdata/oe-crawl/make-store.py (its header says what each
// file exercises); undbx reads the same messages from it (tools/testdata/oe-crawl/oracle.sh).

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;
namespace reg = platform::registry;

// The same name goes into the registry, the filter paths and the restored operations. They have to
// agree, or the crawl would not match its folders.
constexpr char kIdentity[] = "Main Identity";
constexpr std::int32_t kSentFromProfile = 6006;

// VREL_TESTDATA_DIR has to be a string literal supplied by the build, as a later test joins it to
// another literal.
std::string Fixture(const std::string& name) {
    return std::string(VREL_TESTDATA_DIR) + "/oe-crawl/" + name;
}

// Each test works on its own copy of the store, because tests overwrite and even delete its files.
class OutlookExpressIndexingTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        // Has to run first, as m_root is used right below.
        MailCrawlerTest::SetUp();
        RegisterOutlookExpressOperations();
        // The closing slash belongs to the value: file names are appended to it without a
        // separator everywhere in these tests.
        m_store = m_root + "store/";
        std::filesystem::create_directories(m_store);
        for (const char* name :
             {"Folders.dbx", "Inbox.dbx", "Projects.dbx", "Deleted.dbx", "Sent.dbx", "Evil.dbx"}) {
            Install(name, name);
        }
        // The crawl asks for this version before it does anything: with "4,72,3110,1" in its place
        // the top operation is not executed.
        Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
              "Current", "6,0,2900,5512");
        // The crawler finds the store by steps: the default user ID names the key of identity {A},
        // which holds the user name and, further down, the store's root folder.
        Write(reg::HKEY_CURRENT_USER, "Identities", "Default User ID", "{A}");
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}", "Username", kIdentity);
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0",
              "Store Root", m_store);
        // A mail sent from this address counts as the user's own. The capitals make that depend on
        // a comparison without case.
        Write(reg::HKEY_CURRENT_USER,
              "Identities\\{A}\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001",
              "SMTP Email Address", "FAY@example.org");
        // Including "Local Folders" takes in the folders below it too, apart from those excluded
        // by default.
        Include({std::string(kIdentity) + "\\Local Folders"}, {});
        // The program's schema holds the field that tells mail sent from the user's own
        // accounts.
        ASSERT_GE(m_index->Definitions().IndexOf(kSentFromProfile), 0);
    }

    void TearDown() override {
        MailCrawlerTest::TearDown();
        EXPECT_FALSE(SharedReaderExists()) << "every operation gave its use of the reader back";
    }

    static void Write(reg::HKEY root, const std::string& key, const std::string& name,
                      const std::string& value) {
        // Opening with true creates a missing key, which the set-up relies on since it writes
        // whole new branches.
        Zem::TZemRegistry registry(root, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }

    // Both lists are given together, so a test that adds a second identity has to name the folders
    // of the first one again.
    static void Include(const TFolderList& included, const TFolderList& excluded) {
        TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(included, excluded);
    }

    // Fixture and target names are separate, so that "Inbox-less.dbx" can be put in place as
    // Inbox.dbx. Without the overwrite option the copy would fail, as the set-up has already
    // installed a file of that name.
    void Install(const std::string& fixture, const std::string& name) {
        std::filesystem::copy_file(Fixture(fixture), m_store + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::vector<TRun> Crawl() {
        // The queue takes the operation over. The runs returned cover this crawl together with the
        // operations it queued, which lets tests count them by class.
        Queue(new TOutlookExpressMailCrawlingOperation());
        return RunQueued();
    }

    std::string MailURI(const std::string& folder, const std::string& file, const std::string& id) {
        return OutlookExpressMailURI("Local Folders\\" + folder, "OE:" + m_store + file + "^" + id);
    }

    std::string Blob(std::int32_t id) {
        std::string data;
        double date = 0;
        std::u16string uri;
        // A failed read is reported without ending the test, because a fatal assertion cannot be
        // used in a method that returns a value.
        EXPECT_TRUE(m_index->GetDocument(id, false, nullptr, data, true, date, uri));
        return data;
    }

    // The mail operation of the plain message as the queue file gives it back: properties
    // only, no message or folder object.
    TOutlookExpressMailIndexingOperation* RestoredPlainMail() {
        // The caller owns the result and passes it on to the queue or to a smart pointer.
        auto* mail = new TOutlookExpressMailIndexingOperation();
        mail->SetMessageID("OE:" + m_store + "Inbox.dbx^<plain.1@example.org>");
        mail->SetDBXMessageFile(m_store + "Inbox.dbx");
        mail->SetFolderFullPath("Local Folders\\Inbox");
        mail->SetDBXFolderFile(m_store + "Folders.dbx");
        mail->SetIDName(kIdentity);
        return mail;
    }

    std::string m_store;
};

TEST_F(OutlookExpressIndexingTest, IndexesTheMessagesAndAttachmentsOfIndexedFolders) {
    Crawl();
    const std::string inbox = "Inbox.dbx";
    // Find gives -1 for an unknown URI, so the three documents are asserted before their numbers
    // are used to read fields.
    const std::int32_t plain = Find(MailURI("Inbox", inbox, "<plain.1@example.org>"));
    const std::int32_t multi = Find(MailURI("Inbox", inbox, "<multi.2@example.org>"));
    const std::int32_t html = Find(MailURI("Inbox", inbox, "<html/3@example.org>"));
    ASSERT_NE(plain, -1);
    ASSERT_NE(multi, -1);
    ASSERT_NE(html, -1);
    // The text attachment (part 1) and the attached message (part 2); the nameless binary part
    // is no attachment.
    const std::int32_t notes = Find(MailURI("Inbox", inbox, "<multi.2@example.org>") + "|1");
    const std::int32_t attached = Find(MailURI("Inbox", inbox, "<multi.2@example.org>") + "|2");
    EXPECT_NE(notes, -1);
    EXPECT_NE(attached, -1);
    EXPECT_EQ(Find(MailURI("Inbox", inbox, "<multi.2@example.org>") + "|3"), -1);
    // The last folder's own name holds a "/", which must not split it in two. Its message file has
    // a shorter name than the folder, and the URI carries both.
    EXPECT_NE(Find(OutlookExpressMailURI("Local Folders\\Inbox\\Projects/2006",
                                         "OE:" + m_store + "Projects.dbx^<p.1@example.org>")),
              -1);
    EXPECT_NE(Find(MailURI("Sent Items", "Sent.dbx", "<s.1@example.org>")), -1);
    // Deleted Items is excluded by default.
    EXPECT_EQ(Find(MailURI("Deleted Items", "Deleted.dbx", "<d.1@example.org>")), -1);
    // Six mails (three in the inbox and one each in Projects/2006, Sent Items and the folder of
    // Evil.dbx) and the two attachments of the second inbox mail make 8.
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);

    // What the searches find: words of the text, of the attachment and of the attached message.
    EXPECT_EQ(Count("zanzibarish"), 1);
    EXPECT_EQ(Count("quokkaberry"), 1);
    EXPECT_EQ(Count("wombatfeather"), 1);
    EXPECT_EQ(Count("gazebo"), 1);
    EXPECT_EQ(Count("dustbinword"), 0);
    EXPECT_EQ(Count("@EmailSubject=Quarterly"), 1);
    EXPECT_EQ(Count("@EmailFrom=ann@example.org"), 1);
    EXPECT_EQ(Count("@EmailFrom=Archer"), 1);
    // The mail, its two attachments (which carry the mail's sender) and nothing else.
    EXPECT_EQ(Count("@EmailFrom=carl@example.org"), 3);

    // The folder shown begins with the identity and keeps its backslashes. The location leaves the
    // identity out and turns the backslashes into "/".
    EXPECT_EQ(FieldText(plain, Fields::kDisplayFolder), "Main Identity\\Local Folders\\Inbox");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailOEIdentity), kIdentity);
    EXPECT_EQ(FieldText(plain, Fields::kDocLocation), "Local Folders/Inbox/<plain.1@example.org>");
    // A "/" of a Message-ID does not make a folder of the location.
    EXPECT_EQ(FieldText(html, Fields::kDocLocation), "Local Folders/Inbox/<html\\3@example.org>");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailImportance), "2");
    // Sent from one of the default identity's accounts (its address compared without case).
    EXPECT_EQ(FieldText(plain, kSentFromProfile), "0");
    // Here the sender is the account address written in the set-up, so the field is 1, where the
    // plain inbox mail has 0.
    EXPECT_EQ(
        FieldText(Find(MailURI("Sent Items", "Sent.dbx", "<s.1@example.org>")), kSentFromProfile),
        "1");
    EXPECT_EQ(FieldText(html, MailFields::kEmailImportance), "0");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailType), "1");
    EXPECT_EQ(FieldText(multi, MailFields::kEmailHasAttachments), "1");
    EXPECT_EQ(FieldText(plain, MailFields::kEmailHasAttachments), "0");
    EXPECT_EQ(FieldText(notes, MailFields::kEmailIsAttachment), "1");
    EXPECT_EQ(FieldText(notes, MailFields::kEmailIsMessage), "0");
    EXPECT_EQ(FieldText(notes, MailFields::kEmailAttachExt), ".txt");
    EXPECT_EQ(FieldText(notes, MailFields::kEmailSubject), "notes.txt");
    EXPECT_EQ(FieldText(attached, MailFields::kEmailIsMessage), "1");
    EXPECT_EQ(FieldText(attached, MailFields::kEmailSubject), "Forwarded agenda");

    // The HTML body cut after its end tag; the blob names the message file and the key.
    const std::string key = "OE:" + m_store + "Inbox.dbx^<html/3@example.org>";
    const std::string body = "<html><body><p>Come to the <b>gazebo</b> party.</p></body></html>";
    // The parts are the extension, the length of the body in bytes, the body, the message file and
    // the key, parted by "|". An attachment adds its part number at the end.
    EXPECT_EQ(Blob(html), ".html|" + std::to_string(body.size()) + "|" + body + "|" + m_store +
                              "Inbox.dbx|" + key);
    // A binary attachment's blob has no extension and no body.
    EXPECT_EQ(Blob(notes),
              "|0||" + m_store + "Inbox.dbx|OE:" + m_store + "Inbox.dbx^<multi.2@example.org>|1");
}

TEST_F(OutlookExpressIndexingTest, AnUnchangedStoreIsNotIndexedAgain) {
    std::vector<TRun> runs = Crawl();
    // Together these are the 8 documents of a first crawl: 6 mails and 2 attachments, each written
    // by an operation of its own.
    EXPECT_EQ(Executed(runs, "TOutlookExpressMailIndexingOperation"), 6);
    EXPECT_EQ(Executed(runs, "TOutlookExpressAttachmentIndexingOperation"), 2);
    const std::int32_t plain = Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>"));
    runs = Crawl();
    EXPECT_EQ(Executed(runs, "TOutlookExpressMailIndexingOperation"), 0);
    EXPECT_EQ(Executed(runs, "TOutlookExpressAttachmentIndexingOperation"), 0);
    // The unchanged document number shows that the mail was not deleted and written again.
    EXPECT_EQ(Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>")), plain);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);
}

TEST_F(OutlookExpressIndexingTest, ARemovedMessageGoesWithItsDocumentsOnly) {
    Crawl();
    // The new file lacks only the plain message, so a second crawl must bring the 8 documents down
    // to 7.
    Install("Inbox-less.dbx", "Inbox.dbx");
    Crawl();
    EXPECT_EQ(Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>")), -1);
    EXPECT_EQ(Count("zanzibarish"), 0);
    // The other messages keep their documents and attachments.
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<multi.2@example.org>") + "|1"), -1);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<multi.2@example.org>") + "|2"), -1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 7);
}

TEST_F(OutlookExpressIndexingTest, ALaterTimeReceivedIndexesTheMessageAgain) {
    Crawl();
    const std::int32_t html = Find(MailURI("Inbox", "Inbox.dbx", "<html/3@example.org>"));
    const std::int32_t plain = Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>"));
    Install("Inbox-later.dbx", "Inbox.dbx");
    const std::vector<TRun> runs = Crawl();
    // One message of the file has a later time, and just that one is indexed: the times are
    // compared message by message, not file by file.
    EXPECT_EQ(Executed(runs, "TOutlookExpressMailIndexingOperation"), 1);
    const std::int32_t again = Find(MailURI("Inbox", "Inbox.dbx", "<html/3@example.org>"));
    EXPECT_NE(again, -1);
    // The number differs because the old document was replaced. That the total is still 8 shows
    // that no second copy was left behind.
    EXPECT_NE(again, html);
    EXPECT_EQ(Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>")), plain);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);
}

// A damaged message file used to read as an empty folder, and its clean-up deleted every
// document of the folder.
TEST_F(OutlookExpressIndexingTest, ADamagedMessageFileKeepsItsDocuments) {
    Crawl();
    Install("Inbox-damaged.dbx", "Inbox.dbx");
    // The log may already hold entries, so its length is taken before the crawl and only growth is
    // checked.
    const std::int32_t errors = Zem::GetErrorLogCount();
    Crawl();
    // The damage must be reported as well as survived; otherwise a folder that is no longer kept
    // up to date would go unnoticed.
    EXPECT_GT(Zem::GetErrorLogCount(), errors);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);
    EXPECT_EQ(Count("zanzibarish"), 1);
    // A file that is no message file at all is damaged too, not empty.
    WriteFile(m_store + "Inbox.dbx", std::string(4096, 'x'));
    // The file now holds 4096 letters and nothing else, and the documents of the first crawl must
    // outlast this as well.
    Crawl();
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);
}

TEST_F(OutlookExpressIndexingTest, ADamagedFolderDatabaseKeepsTheIdentitysDocuments) {
    Crawl();
    // No folder can be read from the file written with these zeros. Taken for a store without
    // folders, it would cost the identity all its documents.
    std::string bytes(512, '\0');
    WriteFile(m_store + "Folders.dbx", std::string("\xCF\xAD\x12\xFE\xC6\xFD\x74\x6F", 8) + bytes);
    Crawl();
    EXPECT_EQ(Count("(@Topic=\"6\")"), 8);
}

// A folder name with a quotation mark used to end the folder query's clause, so that the
// rest of the name became query text of its own (here: every mail) and was deleted.
TEST_F(OutlookExpressIndexingTest, AnExcludedFolderLosesItsOwnDocumentsWhateverItsName) {
    Crawl();
    EXPECT_EQ(Count("evilword"), 1);
    Include({std::string(kIdentity) + "\\Local Folders"},
            {std::string(kIdentity) + "\\Local Folders\\Evil\") OR (@Topic=\"6"});
    Crawl();
    // Of the 8 documents only the one in the oddly named folder goes, which leaves 7. The words
    // from the inbox and the sent mail show that other folders were not drawn in.
    EXPECT_EQ(Count("evilword"), 0);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 7);
    EXPECT_EQ(Count("zanzibarish"), 1);
    EXPECT_EQ(Count("sentword"), 1);
}

TEST_F(OutlookExpressIndexingTest, TheSubFoldersOfAnExcludedFolderAreStillWalked) {
    // The deeper entry wins over the excluded inbox above it. Local Folders itself is not included
    // this time, so the one mail in Projects/2006 is the only document written.
    Include({std::string(kIdentity) + "\\Local Folders\\Inbox\\Projects/2006"},
            {std::string(kIdentity) + "\\Local Folders\\Inbox"});
    Crawl();
    EXPECT_EQ(Count("zanzibarish"), 0);
    EXPECT_EQ(Count("ocelotbudget"), 1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 1);
}

// Documents written before identities were recorded belong to the initial default identity:
// its folder crawl takes them into its clean-up.
TEST_F(OutlookExpressIndexingTest, DocumentsWithoutAnIdentityBelongToTheInitialDefaultOne) {
    // Has to be set before the crawl, since it decides who owns a document that carries no
    // identity.
    App::GetAppConfig().UserSection().SetString(App::UserKeys::InitialDefaultIdentity, kIdentity);
    // The inbox file holds no such message, so once the crawl counts this document among its own,
    // the clean-up removes it.
    const std::int32_t legacy = AddMail(MailURI("Inbox", "Inbox.dbx", "<gone@example.org>"),
                                        "Local Folders/Inbox/<gone@example.org>", 1);
    // Another client's document at a location of the same form: untouched.
    const std::int32_t other = AddMail("thunderbird:/elsewhere/1", "Local Folders/Elsewhere/1", 3);
    ASSERT_NE(legacy, -1);
    Crawl();
    EXPECT_EQ(Find(MailURI("Inbox", "Inbox.dbx", "<gone@example.org>")), -1);
    EXPECT_EQ(Find("thunderbird:/elsewhere/1"), other);
    // The 8 documents of the store and the one of the other mail client make 9; the old inbox
    // document would have made it 10.
    EXPECT_EQ(Count("(@Topic=\"6\")"), 9);
}

TEST_F(OutlookExpressIndexingTest, AFolderRemovedFromTheStoreLosesItsDocuments) {
    Crawl();
    EXPECT_EQ(Count("ocelotbudget"), 1);
    // Only the folder database changes; Projects.dbx stays on disk. A folder counts as present
    // when the database lists it, whatever files lie beside it.
    Install("Folders-noprojects.dbx", "Folders.dbx");
    Crawl();
    EXPECT_EQ(Count("ocelotbudget"), 0);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 7);
}

TEST_F(OutlookExpressIndexingTest, AnotherIdentitysFolderOfTheSameNameIsLeftAlone) {
    // A second identity with a store of its own, holding only an Inbox.
    const std::string second = m_root + "second/";
    std::filesystem::create_directories(second);
    // The same folder database is used, so it also lists folders whose message files are absent
    // from this second store.
    std::filesystem::copy_file(Fixture("Folders.dbx"), second + "Folders.dbx");
    std::filesystem::copy_file(Fixture("Inbox.dbx"), second + "Inbox.dbx");
    Write(reg::HKEY_CURRENT_USER, "Identities\\{B}", "Username", "Second");
    Write(reg::HKEY_CURRENT_USER, "Identities\\{B}\\Software\\Microsoft\\Outlook Express\\5.0",
          "Store Root", second);
    Include({std::string(kIdentity) + "\\Local Folders", "Second\\Local Folders"}, {});
    Crawl();
    // Both stores hold the same message with the same Message-ID. The two documents stay apart
    // because the URI includes the path of the message file.
    EXPECT_EQ(Count("zanzibarish"), 2);
    // The first identity's Inbox loses a message; the second's keeps all of its own.
    Install("Inbox-less.dbx", "Inbox.dbx");
    Crawl();
    EXPECT_EQ(Count("zanzibarish"), 1);
    // The copy that is left has to be the second identity's, which the count alone would not show.
    EXPECT_NE(Find(OutlookExpressMailURI("Local Folders\\Inbox",
                                         "OE:" + second + "Inbox.dbx^<plain.1@example.org>")),
              -1);
}

TEST_F(OutlookExpressIndexingTest, ARestoredMailOperationFindsItsMessageAgain) {
    auto* mail = RestoredPlainMail();
    Queue(mail);
    // A restored folder crawl has no folder object: it is dropped.
    auto* folder = new TOutlookExpressMailFolderCrawlingOperation();
    folder->SetFolderFullPath("Local Folders\\Inbox");
    Queue(folder);
    const std::vector<TRun> runs = RunQueued();
    // The runs are in the order of queuing, so the mail is the first and the folder crawl the
    // second.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_FALSE(runs[1].executed);
    // A delay of 0 for an operation that was not executed means it is dropped and not put back for
    // later.
    EXPECT_EQ(runs[1].delayMs, 0u);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>")), -1);
}

TEST_F(OutlookExpressIndexingTest, NothingRunsWhileOutlookExpressIsUnavailableOrOff) {
    Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
          "Current", "4,72,3110,1");
    std::vector<TRun> runs = Crawl();
    // A single run means that the top operation was refused before it could queue a folder.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    // The version is made acceptable again, so that the second refusal can come only from the
    // setting.
    Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
          "Current", "6,0");
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexOutlookExpressMails, false);
    runs = Crawl();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 0);
}

// The fixture is read the same way by undbx (oracle.txt, made by oracle.sh) and by the store
// reader the crawler uses.
TEST_F(OutlookExpressIndexingTest, TheStoreReadsAsUndbxReadsIt) {
    std::ifstream oracle(Fixture("oracle.txt"));
    std::vector<std::string> expected;
    for (std::string line; std::getline(oracle, line);) {
        expected.push_back(line);
    }
    // If oracle.txt could not be opened, the list would be empty, and the comparison at the end
    // would say little about the reason.
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> read;
    for (const auto& entry : std::filesystem::directory_iterator(VREL_TESTDATA_DIR "/oe-crawl")) {
        const std::string name = entry.path().filename().string();
        // Folder databases hold no messages, and the damaged files are left out of the comparison.
        // Every other variant of the message files is read.
        if (entry.path().extension() != ".dbx" || name.rfind("Folders", 0) == 0 ||
            name.find("-damaged") != std::string::npos) {
            continue;
        }
        Readers::TDBXFileReader reader;
        std::vector<std::unique_ptr<Readers::TOutlookExpressSMMessage>> messages;
        reader.ReadMessages(entry.path().string(), messages, true, true);
        for (const auto& message : messages) {
            // Builds a line such as "Inbox.dbx: " followed by the subject in UTF-8, the form in
            // which oracle.txt has to hold its lines.
            read.push_back(name + ": " + platform::Utf16ToUtf8(message->Subject));
        }
    }
    // A directory is walked in no fixed order. Sorting makes the result stable, and oracle.txt has
    // to be in the same byte order.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, expected);
}

// Operations of earlier versions name their message by its Message-ID or its index.
TEST_F(OutlookExpressIndexingTest, AMessageIsFoundByItsMessageIDOrItsIndexToo) {
    auto* byID = RestoredPlainMail();
    byID->SetMessageID("messageid:<plain.1@example.org>");
    auto* byIndex = RestoredPlainMail();
    byIndex->SetMessageID("messageindex:3");
    auto* missing = RestoredPlainMail();
    missing->SetMessageID("messageindex:99");
    Queue(byID);
    Queue(byIndex);
    Queue(missing);
    const std::vector<TRun> runs = RunQueued();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_TRUE(runs[1].finished);
    EXPECT_FALSE(runs[2].executed);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<plain.1@example.org>")), -1);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<html/3@example.org>")), -1);
    // One document for each of the two messages found; the third operation leaves nothing.
    EXPECT_EQ(Count("(@Topic=\"6\")"), 2);
}

TEST_F(OutlookExpressIndexingTest, AnAttachmentOfAMessageWhosePartsChangedIndexesTheWholeMessage) {
    auto* attachment = new TOutlookExpressAttachmentIndexingOperation();
    attachment->SetMessageID("OE:" + m_store + "Inbox.dbx^<multi.2@example.org>|1");
    attachment->SetDBXMessageFile(m_store + "Inbox.dbx");
    attachment->SetFolderFullPath("Local Folders\\Inbox");
    attachment->SetDBXFolderFile(m_store + "Folders.dbx");
    attachment->SetIDName(kIdentity);
    attachment->SetAttachmentIndex(1);
    // The message does not have 7 attachments, so the part number stored with the operation can no
    // longer be relied on. Instead of indexing part 1, the operation has the whole mail indexed
    // anew.
    attachment->SetAttachmentCount(7);
    Queue(attachment);
    const std::vector<TRun> runs = RunQueued();
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(Executed(runs, "TOutlookExpressMailIndexingOperation"), 1);
    // The outdated operation itself and the two that the mail queued for its real attachments make
    // 3. In the index that comes to 3 documents as well: the mail and its two attachments.
    EXPECT_EQ(Executed(runs, "TOutlookExpressAttachmentIndexingOperation"), 3);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<multi.2@example.org>")), -1);
    EXPECT_NE(Find(MailURI("Inbox", "Inbox.dbx", "<multi.2@example.org>") + "|1"), -1);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 3);
}

TEST_F(OutlookExpressIndexingTest, ACancelledCrawlIsNotFinished) {
    TOutlookExpressMailCrawlingOperation crawl;
    crawl.Cancel();
    std::uint32_t delay = 0;
    // A cancelled crawl reports that it is not finished but asks for no delay. It must also queue
    // nothing and keep no hold on the shared reader.
    EXPECT_FALSE(crawl.Execute(delay));
    EXPECT_EQ(delay, 0u);
    EXPECT_TRUE(m_queued.empty());
    EXPECT_FALSE(SharedReaderExists());
}

TEST_F(OutlookExpressIndexingTest, ABodyThatCannotBeReadIsTriedAgainLater) {
    auto* mail = RestoredPlainMail();
    // The operation is run by hand and never reaches the queue, so the test has to own it.
    std::unique_ptr<TIndexingOperation> owned(mail);
    std::uint32_t delay = 0;
    // This step finds the message while its file is still there. Only the reading of the body, in
    // Execute, then meets the missing file.
    ASSERT_TRUE(mail->CanExecute(delay));
    // The message file goes away (it is being rewritten) after the message was found.
    std::filesystem::remove(m_store + "Inbox.dbx");
    EXPECT_FALSE(mail->Execute(delay));
    // The operation asks to be run again after 10000 ms and writes no document, so no mail is
    // indexed without its text.
    EXPECT_EQ(delay, 10000u);
    EXPECT_EQ(Count("(@Topic=\"6\")"), 0);
}

TEST_F(OutlookExpressIndexingTest, TheOperationsComeBackFromTheQueueFile) {
    Readers::TOutlookExpressSMMessage message;
    message.DBXFile = m_store + "Inbox.dbx";
    message.MessageIDText = "<plain.1@example.org>";
    // Owns the operation read back, so it has to outlive the pointer taken from it below.
    TQueueRoundTrip trip;
    auto* mail = dynamic_cast<TOutlookExpressMailIndexingOperation*>(
        trip.Run(new TOutlookExpressMailIndexingOperation(
            message, kIdentity, 38838.5, m_store + "Folders.dbx", "Local Folders\\Inbox")));
    ASSERT_NE(mail, nullptr);
    // The message ID was put together by the constructor from the file and the Message-ID text,
    // and it comes back in that finished form.
    EXPECT_EQ(mail->GetMessageID(), "OE:" + m_store + "Inbox.dbx^<plain.1@example.org>");
    EXPECT_EQ(mail->GetDBXMessageFile(), m_store + "Inbox.dbx");
    EXPECT_EQ(mail->GetFolderFullPath(), "Local Folders\\Inbox");
    EXPECT_EQ(mail->GetDBXFolderFile(), m_store + "Folders.dbx");
    EXPECT_EQ(mail->GetIDName(), kIdentity);
    EXPECT_EQ(mail->GetMailAge(), 38838.5);
    EXPECT_EQ(mail->GetTopics(), TopicBit(otEMails));
    // Restored, it finds its message and indexes it.
    std::uint32_t delay = 0;
    // The message object itself is not written to the queue file. CanExecute has to look it up
    // again from the stored properties before Execute can index it.
    ASSERT_TRUE(mail->CanExecute(delay));
    EXPECT_TRUE(mail->Execute(delay));
    EXPECT_EQ(Count("zanzibarish"), 1);
}

TEST_F(OutlookExpressIndexingTest, NewerMailRunsFirstAcrossSources) {
    Readers::TOutlookExpressSMMessage older;
    older.DBXFile = m_store + "Inbox.dbx";
    older.MessageIDText = "<a>";
    // Both operations name the same message, so only the dates 100 and 200 can decide the order.
    TOutlookExpressMailIndexingOperation first(older, kIdentity, 100, "", "x");
    TOutlookExpressMailIndexingOperation second(older, kIdentity, 200, "", "x");
    // A result of 1 puts this operation behind the other one: 100 compared with 200 gives 1, the
    // reverse gives -1, and an equal date gives 0.
    EXPECT_EQ(first.Compare(second), 1);
    EXPECT_EQ(second.Compare(first), -1);
    EXPECT_EQ(first.Compare(first), 0);
}

}  // namespace
}  // namespace Crawlers::testing
