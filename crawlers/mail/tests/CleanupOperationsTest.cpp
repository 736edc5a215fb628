#include "crawlers/mail/CleanupOperations.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "Zem/ClassRepository.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class CleanupOperationsTest : public MailCrawlerTest {
protected:
    // Writes the operation into a queue file and reads it back.
    // The operation read lives as long as the test.
    TIndexingOperation* RoundTrip(TIndexingOperation* operation, std::string* bytes = nullptr) {
        TActiveExecutionList active;
        TPendingExecutionList pending;
        active.AddEntry({operation, 1});
        vcl::TMemoryStream stream;
        WriteQueueStream(stream, active, pending);
        if (bytes != nullptr) {
            bytes->assign(static_cast<std::size_t>(stream.GetSize()), '\0');
            stream.SetPosition(0);
            stream.Read(bytes->data(), static_cast<std::int32_t>(bytes->size()));
        }
        stream.SetPosition(0);
        TActiveExecutionList& readActive = m_readActive.emplace_back();
        TPendingExecutionList readPending;
        std::string error;
        std::int32_t skipped = 0;
        EXPECT_TRUE(ReadQueueStream(stream, readActive, readPending, error, skipped)) << error;
        EXPECT_EQ(readActive.Count(), 1);
        if (readActive.Count() != 1) {
            return nullptr;
        }
        return readActive.Entry(0).operation;
    }

    std::deque<TActiveExecutionList> m_readActive;

    static void WriteIdentity(const std::string& id, const std::string& name) {
        namespace reg = platform::registry;
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("Identities\\" + id, true);
        registry.WriteString("Username", name);
    }
};

TEST_F(CleanupOperationsTest, DeletesTheDocumentsNotMetAgain) {
    const std::int32_t a = AddMail("thunderbird:/m/Inbox/1", "thunderbird:F/1");
    const std::int32_t b = AddMail("thunderbird:/m/Inbox/2", "thunderbird:F/2");
    const std::int32_t c = AddMail("thunderbird:/m/Inbox/3", "thunderbird:F/3");
    const TDocumentIDList after{b};
    Queue(new TDocumentsCleanupOperation({a, b, c}, false, otEMails, &after));
    const std::vector<TRun> runs = RunQueued();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].className, "TInternalDocumentsCleanupOperation");
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_FALSE(Exists(c));
}

TEST_F(CleanupOperationsTest, NothingIsQueuedWhenEveryDocumentWasMetAgain) {
    const std::int32_t a = AddMail("thunderbird:/m/Inbox/1", "thunderbird:F/1");
    const TDocumentIDList after{a};
    Queue(new TDocumentsCleanupOperation({a}, true, otEMails, &after));
    EXPECT_EQ(RunQueued().size(), 1u);
    Queue(new TDocumentsCleanupOperation({}, true, otEMails));
    EXPECT_EQ(RunQueued().size(), 1u);
    EXPECT_TRUE(Exists(a));
}

TEST_F(CleanupOperationsTest, ACancelledCleanupResumesWithWhatRemains) {
    const std::int32_t a = AddMail("thunderbird:/m/Inbox/1", "thunderbird:F/1");
    TDocumentsCleanupOperation operation({a}, false, otEMails);
    operation.Cancel();
    std::uint32_t delay = 0;
    EXPECT_FALSE(operation.Execute(delay));
    EXPECT_TRUE(m_queued.empty());
    operation.ResetCancel();
    EXPECT_TRUE(operation.Execute(delay));
    EXPECT_EQ(RunQueued().size(), 1u);
    EXPECT_FALSE(Exists(a));
}

// Attachments: with the check, an attachment whose message is still indexed stays; the
// attachments of a vanished message go, whether listed or not, whatever their URI's form.
TEST_F(CleanupOperationsTest, AttachmentsGoWithTheirMessageOnly) {
    const std::int32_t gone = AddMail("outlook:/Inbox/00AA", "outlook:/Inbox/00AA");
    const std::int32_t goneListed = AddMail("outlook:/Inbox/00AA|1", "outlook:/Inbox/00AA|1");
    const std::int32_t goneUnlisted = AddMail("outlook:/Inbox/00AA|2", "outlook:/Inbox/00AA|2");
    const std::int32_t kept = AddMail("outlook:/Inbox/00BB", "outlook:/Inbox/00BB");
    const std::int32_t keptPart = AddMail("outlook:/Inbox/00BB|1", "outlook:/Inbox/00BB|1");
    // A source whose attachment URIs hold no "|": found by the message's location.
    const std::int32_t tbMessage = AddMail("thunderbird:/m/Inbox/1A", "thunderbird:L/Inbox/1A");
    const std::int32_t tbPart =
        AddMail("thunderbird:/m/Inbox/1A/a.pdf", "thunderbird:L/Inbox/1A|a.pdf");
    const std::int32_t tbOther =
        AddMail("thunderbird:/m/Inbox/1A0/b.pdf", "thunderbird:L/Inbox/1A0|b.pdf");
    Queue(new TInternalDocumentsCleanupOperation({gone, goneListed, keptPart, tbMessage}, true));
    RunQueued();
    EXPECT_FALSE(Exists(gone));
    EXPECT_FALSE(Exists(goneListed));
    EXPECT_FALSE(Exists(goneUnlisted));
    EXPECT_TRUE(Exists(kept));
    EXPECT_TRUE(Exists(keptPart));
    EXPECT_FALSE(Exists(tbMessage));
    EXPECT_FALSE(Exists(tbPart));
    EXPECT_TRUE(Exists(tbOther));
}

TEST_F(CleanupOperationsTest, WithoutTheCheckEveryListedDocumentGoes) {
    const std::int32_t message = AddMail("outlook:/Inbox/00BB", "outlook:/Inbox/00BB");
    const std::int32_t part = AddMail("outlook:/Inbox/00BB|1", "outlook:/Inbox/00BB|1");
    const std::int32_t other = AddMail("outlook:/Inbox/00BB|2", "outlook:/Inbox/00BB|2");
    Queue(new TInternalDocumentsCleanupOperation({part, 999}, false));
    RunQueued();
    EXPECT_TRUE(Exists(message));
    EXPECT_FALSE(Exists(part));
    EXPECT_TRUE(Exists(other));
}

TEST_F(CleanupOperationsTest, ListsSurviveTheQueueFile) {
    const TDocumentIDList after{7, 9};
    std::string bytes;
    auto read = RoundTrip(
        new TDocumentsCleanupOperation({1, 7, -3, 70000}, true, otContacts, &after), &bytes);
    auto* documents = dynamic_cast<TDocumentsCleanupOperation*>(read);
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->BeforeList(), (TDocumentIDList{1, 7, -3, 70000}));
    EXPECT_EQ(documents->AfterList(), (TDocumentIDList{7, 9}));
    EXPECT_TRUE(documents->GetCheckForAttachments());
    EXPECT_EQ(documents->GetTopics(), TopicBit(otContacts));
    EXPECT_NE(bytes.find("AfterDocList"), std::string::npos);
    EXPECT_LT(bytes.find("AfterDocList"), bytes.find("BeforeDocList"));

    // An empty list is not written.
    RoundTrip(new TDocumentsCleanupOperation({4}, false, otEMails), &bytes);
    EXPECT_EQ(bytes.find("AfterDocList"), std::string::npos);
    EXPECT_EQ(bytes.find("CheckForAttachments"), std::string::npos);

    auto internal = RoundTrip(new TInternalDocumentsCleanupOperation({5, 6}, true));
    auto* ids = dynamic_cast<TInternalDocumentsCleanupOperation*>(internal);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->DocumentList(), (TDocumentIDList{5, 6}));
    EXPECT_TRUE(ids->GetCheckForAttachments());
    EXPECT_EQ(ids->GetTopics(), 0u);

    auto folders =
        RoundTrip(new TFoldersCleanupOperation("outlook:/Inbox", "", otContacts, {"A", "B \"q\""}));
    auto* f = dynamic_cast<TFoldersCleanupOperation*>(folders);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFolderPath(), "outlook:/Inbox");
    EXPECT_EQ(f->GetInternalTopic(), otContacts);
    EXPECT_EQ(f->SubFolders(), (std::vector<std::string>{"A/", "B \"q\"/"}));
}

// A folder lost a sub-folder: its documents go at every depth; the base's own documents, the
// kept sub-folder's (named in another case) and other folders' stay.
TEST_F(CleanupOperationsTest, FoldersCleanupRemovesVanishedSubFolders) {
    const std::int32_t direct = AddMail("u1", "thunderbird:Local Folders/Inbox/1");
    const std::int32_t keptSub = AddMail("u2", "thunderbird:Local Folders/Inbox/Work/2");
    const std::int32_t gone = AddMail("u3", "thunderbird:Local Folders/Inbox/Old/3");
    const std::int32_t goneDeep = AddMail("u4", "thunderbird:Local Folders/Inbox/Old/x/y/4");
    const std::int32_t gonePart = AddMail("u4|a", "thunderbird:Local Folders/Inbox/Old/x/y/4|a");
    const std::int32_t sibling = AddMail("u5", "thunderbird:Local Folders/Inbox2/Old/5");
    const std::int32_t alike = AddMail("u6", "thunderbird:Local Folders/Inbox/Older/6");
    Queue(new TFoldersCleanupOperation("thunderbird:Local Folders/Inbox", "", otEMails,
                                       {"work", "Older"}));
    RunQueued();
    EXPECT_TRUE(Exists(direct));
    EXPECT_TRUE(Exists(keptSub));
    EXPECT_FALSE(Exists(gone));
    EXPECT_FALSE(Exists(goneDeep));
    EXPECT_FALSE(Exists(gonePart));
    EXPECT_TRUE(Exists(sibling));
    EXPECT_TRUE(Exists(alike));
}

// A folder name with quotation marks and query words must not select other documents.
TEST_F(CleanupOperationsTest, FolderNamesAreComposedExactly) {
    const std::string hostile = "thunderbird:L/a\") OR (@Topic=\"6";
    const std::int32_t inside = AddMail("u1", hostile + "/Gone/1");
    const std::int32_t other = AddMail("u2", "thunderbird:L/b/Gone/2");
    const std::int32_t otherDirect = AddMail("u3", "thunderbird:L/c/3");
    Queue(new TFoldersCleanupOperation(hostile, "", otEMails, {}));
    RunQueued();
    EXPECT_FALSE(Exists(inside));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(Exists(otherDirect));

    const std::int32_t quoted = AddMail("u4", "thunderbird:L/x\"y/Sub/4");
    const std::int32_t near = AddMail("u5", "thunderbird:L/x/Sub/5");
    Queue(new TFoldersCleanupOperation("thunderbird:L/x\"y", "", otEMails, {}));
    RunQueued();
    EXPECT_FALSE(Exists(quoted));
    EXPECT_TRUE(Exists(near));
}

TEST_F(CleanupOperationsTest, AnIdentitysFoldersCleanupKeepsOtherIdentities) {
    const std::int32_t mine = AddMail("oe1", "outlookexpress:Inbox/Old/1", 1, "Main Identity");
    const std::int32_t theirs = AddMail("oe2", "outlookexpress:Inbox/Old/2", 1, "Other");
    Queue(new TFoldersCleanupOperation("outlookexpress:Inbox", "Main Identity", otEMails, {}));
    RunQueued();
    EXPECT_FALSE(Exists(mine));
    EXPECT_TRUE(Exists(theirs));
}

TEST_F(CleanupOperationsTest, TheInitialIdentityTakesItsLegacyDocumentsAlong) {
    App::GetAppConfig().UserSection().SetString(App::UserKeys::InitialDefaultIdentity,
                                                "Main Identity");
    WriteIdentity("{A}", "Main Identity");
    WriteIdentity("{B}", "Other");
    const std::int32_t legacy = AddMail("oe1", "outlookexpress:Inbox/Old/1", 1);
    const std::int32_t theirs = AddMail("oe2", "outlookexpress:Inbox/Old/2", 1, "Other");
    const std::int32_t thunderbird = AddMail("tb", "outlookexpress:Inbox/Old/3", 3);
    EXPECT_EQ(GetLegacyIdentityQuery("Other", "outlookexpress:Inbox/*", ""), "");
    EXPECT_EQ(
        GetLegacyIdentityQuery("Main Identity", "outlookexpress:Inbox", ""),
        "(@Topic=\"6\") AND (@EmailType=\"1\") AND (@DocLocation=\"outlookexpress:Inbox/\")"
        " AND (NOT(@EmailOEIdentity=\"Main Identity\")) AND (NOT(@EmailOEIdentity=\"Other\"))");
    Queue(new TFoldersCleanupOperation("outlookexpress:Inbox", "Main Identity", otEMails, {}));
    RunQueued();
    EXPECT_FALSE(Exists(legacy));
    EXPECT_TRUE(Exists(theirs));
    EXPECT_TRUE(Exists(thunderbird));
}

}  // namespace
}  // namespace Crawlers::testing
