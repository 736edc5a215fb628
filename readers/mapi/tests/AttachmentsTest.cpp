/*
 * Runs the attachment, recipient and sender wrappers against a mail message that lives in a
 * fixture MAPI provider. A test shapes the fixture message first and then calls Mail(), which
 * opens the wrapper once and keeps it, so a later change to the message calls for a reset of that
 * wrapper. Attachments are reached through the list, by index or by record key, and their content
 * comes back as a stream or as a nested message. The reference filter, the open hook and the
 * untitled caption are set through static calls on TZemAttachment and so outlast a single
 * attachment, list or test.
 */
#include "mapi/Attachments.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "MapiTestProvider.h"
#include "mapi/AddrBook.h"
#include "mapi/MapiFolder.h"

namespace MailReaders::testing {
namespace {

// Gives the tests one store, one inbox and one message that is flagged as having attachments and
// uses editor format 2, so a test adds just the properties it examines.
class AttachmentsTest : public MapiLoggedOnTest {
protected:
    void SetUp() override {
        MapiLoggedOnTest::SetUp();
        store = fixture().AddStore({0x00, 0x01}, "Personal Folders", 1);
        inbox = fixture().AddFolder(*store, nullptr, {0x00, 0x11}, "Inbox", "IPF.Note");
        mail = fixture().AddMessage(*inbox, {0x00, 0x21}, "IPM.Note");
        mail->Set(PR_HASATTACH, true);
        mail->Set(PR_MSG_EDITOR_FORMAT, std::int32_t(2));
        // A failed logon is fatal here, and gtest then skips the test body instead of running it
        // without a session.
        ASSERT_TRUE(session.Logon());
    }
    void TearDown() override {
        // The filters installed by the tests capture locals by reference. Clearing the filter here
        // also covers a test that stopped at a failed assertion, so no later test calls into a
        // frame that is gone.
        TZemAttachment::SetReferenceFilter(nullptr);
        MapiLoggedOnTest::TearDown();
    }
    // Opens the message on first use, by the hex form of the entry id {0x00, 0x21}, and hands its
    // ownership to wrapped. The delay lets a test finish the fixture message before it is read;
    // after wrapped.reset() the next call opens the message afresh.
    TZemMapiMessageMail& Mail() {
        if (!wrapped) {
            auto entry = session.OpenEntryByHex("0021", motMailMessage);
            wrapped.reset(static_cast<TZemMapiMessageMail*>(entry.release()));
        }
        return *wrapped;
    }
    std::shared_ptr<fixture::TFixtureAttach> Attach(std::int32_t method, const std::string& name) {
        auto attachment = mail->AddAttachment();
        attachment->Set(PR_ATTACH_METHOD, method);
        // The key is 0xAB followed by the number of attachments including the new one, so the
        // first is found as "AB01" and the second as "AB02".
        attachment->Set(PR_RECORD_KEY,
                        TEntryIdBytes{0xAB, static_cast<std::uint8_t>(mail->attachments.size())});
        // An empty name leaves the property absent, which is what the tests of fallback titles
        // need; it does not store an empty string.
        if (!name.empty()) {
            attachment->Set(PR_ATTACH_LONG_FILENAME, name);
        }
        return attachment;
    }

    TZemMapiSession session;
    std::shared_ptr<fixture::TFixtureStore> store;
    std::shared_ptr<fixture::TFixtureFolder> inbox;
    std::shared_ptr<fixture::TFixtureMessage> mail;
    // Declared after session and therefore destroyed before it, so the message wrapper does not
    // outlive the session it was opened from.
    std::unique_ptr<TZemMapiMessageMail> wrapped;
};

TEST_F(AttachmentsTest, AttachmentsByKindAndContent) {
    auto byValue = Attach(ATTACH_BY_VALUE, "report.txt");
    byValue->SetStream(PR_ATTACH_DATA_BIN, "quarterly numbers");
    // Without a file name the title has to come from somewhere else, here the subject of the
    // embedded message.
    auto embedded = Attach(ATTACH_EMBEDDED_MSG, "");
    embedded->embedded = std::make_shared<fixture::TFixtureMessage>();
    embedded->embedded->Set(PR_SUBJECT, std::string("Forwarded note"));
    auto ole = Attach(ATTACH_OLE, "chart.bin");
    ole->Set(PR_DISPLAY_NAME, std::string("Chart"));
    ole->Set(PR_ATTACH_EXTENSION, std::string(".ole"));

    TZemAttachments& list = Mail().GetAttachments();
    ASSERT_EQ(list.GetCount(), 3);
    TZemAttachment* first = list.GetAttachment(0);
    EXPECT_EQ(first->DisplayName, "report.txt") << "the long file name";
    EXPECT_EQ(first->Extension, ".txt");
    EXPECT_EQ(first->RecordKey, "AB01");
    // No rendering position was set on this attachment, and the wrapper reports that as -1.
    EXPECT_EQ(first->RenderingPosition, -1);
    // The kind is the wrapper's own numbering: 1 for content by value or by reference, 0 for an
    // embedded message and 2 for an OLE object.
    EXPECT_EQ(first->GetKind(), 1);
    std::shared_ptr<IMapiStream> stream = first->OpenStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), "quarterly numbers");

    TZemAttachment* second = list.FindByRecordKey("AB02");
    // The lookup returns the list's own object and not a copy, hence the comparison of pointers.
    ASSERT_EQ(second, list.GetAttachment(1));
    EXPECT_EQ(second->GetKind(), 0);
    EXPECT_EQ(second->GetTitle(), "Forwarded note") << "an embedded message's subject";
    TZemAttachmentContent content = second->Open();
    ASSERT_NE(content.Message, nullptr);
    EXPECT_EQ(content.Message->Subject(), "Forwarded note");
    EXPECT_EQ(second->OpenStream(), nullptr) << "a message is not a stream";

    TZemAttachment* third = list.GetAttachment(2);
    EXPECT_EQ(third->GetKind(), 2);
    EXPECT_EQ(third->Extension, ".ole");
    EXPECT_EQ(third->GetTitle(), "Chart");
    // Opening an OLE attachment is not an error, but it yields neither a stream nor a message, so
    // callers must be ready for both being null.
    TZemAttachmentContent none = third->Open();
    EXPECT_EQ(none.Stream, nullptr);
    EXPECT_EQ(none.Message, nullptr);
    // The third key does exist as "AB03"; the lower-case spelling alone makes the lookup fail.
    EXPECT_EQ(list.FindByRecordKey("ab03"), nullptr) << "exact comparison";
}

TEST_F(AttachmentsTest, AReferencedFileIsReadOnlyWhereTheFilterAllows) {
    const std::string path = ::testing::TempDir() + "mapi-referenced.txt";
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before anything reads it.
    std::ofstream(path) << "secret file";
    auto reference = Attach(ATTACH_BY_REFERENCE, "notes.txt");
    reference->Set(PR_ATTACH_LONG_PATHNAME, path);
    auto missing = Attach(ATTACH_BY_REF_RESOLVE, "gone.txt");
    // This path lies under the temporary directory and so passes the filter below; what makes it
    // fail is the absent file.
    missing->Set(PR_ATTACH_LONG_PATHNAME, ::testing::TempDir() + "mapi-no-such-file.txt");

    TZemAttachments& list = Mail().GetAttachments();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAttachment(0)->GetKind(), 1);
    EXPECT_EQ(list.GetAttachment(0)->OpenStream(), nullptr) << "no filter: no path is read";
    std::vector<std::string> asked;
    TZemAttachment::SetReferenceFilter([&](const std::string& p) {
        asked.push_back(p);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for a prefix.
        return p.rfind(::testing::TempDir(), 0) == 0;
    });
    std::shared_ptr<IMapiStream> stream = list.GetAttachment(0)->OpenStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), "secret file");
    EXPECT_EQ(list.GetAttachment(1)->OpenStream(), nullptr) << "a missing file: no content";
    // The new filter records nothing, so the count below still stands for the two earlier
    // questions: one for the existing file and one for the missing file.
    TZemAttachment::SetReferenceFilter([](const std::string&) { return false; });
    EXPECT_EQ(list.GetAttachment(0)->OpenStream(), nullptr);
    EXPECT_EQ(asked.size(), 2u);
    std::remove(path.c_str());
}

// A referenced path was judged by the filter and then opened again by name, so a link swapped
// in between led the read anywhere.
TEST_F(AttachmentsTest, AReferencedFileSwappedAfterTheFilterJudgedItIsNotRead) {
    namespace fs = std::filesystem;
    // By its real path: the check compares the path of what was opened.
    const std::string root =
        fs::weakly_canonical(::testing::TempDir()).string() + "/mapi-reference-swap/";
    // The filter below accepts paths that start with this folder. The folder beside it holds a
    // file of the same name with other text, so a read that strays there can be told from a good
    // one.
    const std::string allowed = root + "indexed/";
    const std::string outside = root + "outside/";
    struct TCase {
        const char* name;
        std::function<void()> swap;  // run between the filter's judgement and the open
        const char* expected;        // the content read, or null for none
    };
    const std::vector<TCase> cases = {
        {"nothing swapped", [] {}, "indexed notes"},
        {"the file swapped for a link to a file outside",
         [&] {
             // The file has to go first, because create_symlink fails when the name is already
             // taken.
             fs::remove(allowed + "docs/notes.txt");
             fs::create_symlink(outside + "docs/notes.txt", allowed + "docs/notes.txt");
         },
         nullptr},
        {"its folder swapped for a link to a folder outside",
         [&] {
             // After this swap the path still begins with the allowed folder and its last part is
             // a regular file, so a look at the last component alone would not reveal the link.
             fs::rename(allowed + "docs", allowed + "docs.moved");
             fs::create_directory_symlink(outside + "docs", allowed + "docs");
         },
         nullptr},
        {"the file swapped for a pipe (an open would wait for a writer)",
         [&] {
             fs::remove(allowed + "docs/notes.txt");
             // A fatal assertion leaves just this lambda; the test goes on to the open.
             ASSERT_EQ(::mkfifo((allowed + "docs/notes.txt").c_str(), 0600), 0);
         },
         nullptr},
        {"the file gone", [&] { fs::remove(allowed + "docs/notes.txt"); }, nullptr},
    };
    auto reference = Attach(ATTACH_BY_REFERENCE, "notes.txt");
    reference->Set(PR_ATTACH_LONG_PATHNAME, allowed + "docs/notes.txt");
    TZemAttachment::SetReferenceFilter(
        [&](const std::string& p) { return p.rfind(allowed, 0) == 0; });
    TZemAttachments& list = Mail().GetAttachments();
    ASSERT_EQ(list.GetCount(), 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a link or a pipe behind, so the tree is built anew.
        // remove_all deletes a link itself and does not follow it.
        fs::remove_all(root);
        fs::create_directories(allowed + "docs");
        fs::create_directories(outside + "docs");
        std::ofstream(allowed + "docs/notes.txt") << "indexed notes";
        std::ofstream(outside + "docs/notes.txt") << "private outside";
        std::vector<std::string> hooked;
        // The hook refers to locals of this iteration, so it is cleared right after the open,
        // before they go out of scope.
        TZemAttachment::SetReferenceOpenHook([&](const std::string& path) {
            hooked.push_back(path);
            c.swap();
        });
        std::shared_ptr<IMapiStream> stream = list.GetAttachment(0)->OpenStream();
        TZemAttachment::SetReferenceOpenHook(nullptr);
        // One entry shows that the hook ran exactly once, and with the path as the message gives
        // it.
        EXPECT_EQ(hooked, std::vector<std::string>{allowed + "docs/notes.txt"});
        if (c.expected == nullptr) {
            // On failure the message prints what was read, which shows whether the text from
            // outside got through.
            EXPECT_EQ(stream, nullptr) << (stream ? ReadAll(*stream) : std::string());
        } else {
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(ReadAll(*stream), c.expected);
            // Starting from 1 makes a Seek that never stores the new position visible.
            std::uint64_t position = 1;
            EXPECT_EQ(stream->Seek(0, platform::STREAM_SEEK_SET, &position), S_OK);
            EXPECT_EQ(position, 0u);
            EXPECT_EQ(ReadAll(*stream), c.expected) << "read again from the start";
        }
    }
    fs::remove_all(root);
}

TEST_F(AttachmentsTest, InlineDependsOnTheEditorFormat) {
    auto gif = Attach(ATTACH_BY_VALUE, "logo.gif");
    gif->Set(PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@1"));
    gif->Set(PR_ATTACH_MIME_TAG, std::string("image/gif"));
    auto png = Attach(ATTACH_BY_VALUE, "logo.png");
    // Like the GIF it has a content id; the MIME type is what keeps it from being inline in format
    // 2.
    png->Set(PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@2"));
    png->Set(PR_ATTACH_MIME_TAG, std::string("image/png"));
    auto ole = Attach(ATTACH_OLE, "x");
    ole->Set(PR_RENDERING_POSITION, std::int32_t(12));
    struct Case {
        std::int32_t format;
        bool gifInline, pngInline, oleInline;
    } cases[] = {{2, true, false, false}, {1, false, false, false}, {3, false, false, true}};
    for (const auto& c : cases) {
        mail->Set(PR_MSG_EDITOR_FORMAT, c.format);
        // Drops the open message so that the next Mail() sees the new format.
        wrapped.reset();
        TZemAttachments& list = Mail().GetAttachments();
        EXPECT_EQ(list.GetAttachment(0)->IsInline(), c.gifInline) << c.format;
        EXPECT_EQ(list.GetAttachment(1)->IsInline(), c.pngInline) << c.format;
        EXPECT_EQ(list.GetAttachment(2)->IsInline(), c.oleInline) << c.format;
    }
}

TEST_F(AttachmentsTest, NoAttachmentFlagNoTableRead) {
    Attach(ATTACH_BY_VALUE, "x.txt");
    mail->Set(PR_HASATTACH, false);
    EXPECT_EQ(Mail().GetAttachments().GetCount(), 0);
    // The flag alone answers the question: one attachment exists, yet the count is 0 and the table
    // was not touched.
    EXPECT_EQ(mail->attachmentTableReads, 0);
    // Without the flag the table is read.
    mail->props.erase(std::remove_if(mail->props.begin(), mail->props.end(),
                                     [](const TMapiPropValue& v) { return v.tag == PR_HASATTACH; }),
                      mail->props.end());
    wrapped.reset();
    EXPECT_EQ(Mail().GetAttachments().GetCount(), 1);
    EXPECT_EQ(mail->attachmentTableReads, 1);
}

TEST_F(AttachmentsTest, ANamelessAttachmentTakesTheUntitledCaption) {
    Attach(ATTACH_BY_VALUE, "");
    TZemAttachment::SetUntitledCaption("Unbenannt");
    EXPECT_EQ(Mail().GetAttachments().GetAttachment(0)->GetTitle(), "Unbenannt");
    // The caption is shared by the attachments of later tests too, so it must not stay changed.
    TZemAttachment::SetUntitledCaption("Untitled");
}

TEST_F(AttachmentsTest, RecipientsAndTheSender) {
    auto recipient = [](const std::string& name, std::int32_t type, const std::string& addrType,
                        const std::string& email, const std::string& smtp) {
        fixture::TFixtureProp row;
        row.Set(PR_DISPLAY_NAME, name);
        row.Set(PR_RECIPIENT_TYPE, type);
        row.Set(PR_ADDRTYPE, addrType);
        row.Set(PR_EMAIL_ADDRESS, email);
        // A row without an SMTP address lacks the property altogether, which sends the wrapper to
        // its fallback.
        if (!smtp.empty()) {
            row.Set(PR_SMTP_ADDRESS, smtp);
        }
        return row.props;
    };
    // The three rows cover three sources: an explicit SMTP property, an e-mail address whose type
    // is already SMTP, and an Exchange address with nothing to resolve it, which gives an empty
    // string.
    mail->recipients = {recipient("To", 1, "EX", "/o=x/cn=to", "to@example.org"),
                        recipient("Cc", 2, "SMTP", "cc@example.org", ""),
                        recipient("Bcc", 3, "EX", "/o=x/cn=bcc", "")};
    mail->Set(PR_SENDER_NAME, std::string("Gil"));
    mail->Set(PR_SENDER_ADDRTYPE, std::string("EX"));
    mail->Set(PR_SENDER_EMAIL_ADDRESS, std::string("/o=x/cn=gil"));
    mail->Set(PR_SENDER_ENTRYID, TEntryIdBytes{0xC0, 0x01});
    auto user = std::make_shared<fixture::TFixtureMailUser>();
    user->Set(PR_ENTRYID, TEntryIdBytes{0xC0, 0x01});
    user->Set(PR_ADDRTYPE, std::string("EX"));
    user->Set(PR_EMS_AB_PROXY_ADDRESSES,
              std::vector<std::string>{"smtp:g@old.example", "SMTP:gil@example.org"});
    fixture().Register({0xC0, 0x01}, MAPI_MAILUSER, user);

    TZemRecipients& recipients = Mail().GetRecipients();
    ASSERT_EQ(recipients.GetCount(), 3);
    // Kind is the MAPI recipient type less one: 1, 2 and 3 become 0, 1 and 2.
    EXPECT_EQ(recipients.GetRecipient(0)->Kind, 0);
    EXPECT_EQ(recipients.GetRecipient(0)->SMTPAddress, "to@example.org");
    EXPECT_EQ(recipients.GetRecipient(1)->Kind, 1);
    EXPECT_EQ(recipients.GetRecipient(1)->SMTPAddress, "cc@example.org") << "its SMTP e-mail";
    EXPECT_EQ(recipients.GetRecipient(2)->Kind, 2);
    EXPECT_EQ(recipients.GetRecipient(2)->SMTPAddress, "");

    TZemSender& sender = Mail().GetSender();
    EXPECT_EQ(sender.Name, "Gil");
    EXPECT_EQ(sender.GetSMTPAddress(), "gil@example.org") << "through the address book";
    EXPECT_FALSE(sender.IsCurrentUser()) << "no identity, no account";
    fixture().identity = {0xC0, 0x01};
    // The identity changed after the first session had logged on, so a second session and a
    // freshly opened message are used. The sender's entry id now equals the identity.
    TZemMapiSession other;
    ASSERT_TRUE(other.Logon());
    auto entry = other.OpenEntryByHex("0021", motMailMessage);
    EXPECT_TRUE(static_cast<TZemMapiMessageMail*>(entry.get())->GetSender().IsCurrentUser());
}

}  // namespace
}  // namespace MailReaders::testing
