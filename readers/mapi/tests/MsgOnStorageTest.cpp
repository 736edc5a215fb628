// Messages on compound-file storage: a message written as a ".msg" file and read again through
// the messaging layer's own wrappers (subject, sender, recipients, bodies, attachments, an
// attached message), a provider's message copied in without the excluded properties, and
// files that are not message files.
#include "mapi/MsgOnStorage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MapiTestProvider.h"
#include "mapi/AddrBook.h"
#include "mapi/Attachments.h"
#include "mapi/MapiMessage.h"
#include "vcl/Strings.h"

namespace MailReaders::testing {
namespace {

namespace fs = std::filesystem;

// The text without its trailing line breaks, so that a break after the last line does not disturb
// a comparison. Breaks inside the text stay, and a text of nothing but breaks becomes empty.
std::string Trimmed(const vcl::TStringList& lines) {
    std::string text = lines.GetTextStr();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Save and Open are the two halves of a round trip: Save writes through the storage classes, Open
// reads the file back through the wrappers that the tests then question. All files go to m_folder,
// which SetUp empties and TearDown removes, so no test sees the files of another.
class MsgOnStorageTest : public MapiFixtureTest {
protected:
    void SetUp() override {
        MapiFixtureTest::SetUp();
        // The process id keeps test programs that run side by side apart.
        m_folder = "/tmp/msg-on-storage-" + std::to_string(::getpid()) + "/";
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        fs::remove_all(m_folder);
        MapiFixtureTest::TearDown();
    }
    // The message saved into a new file at path, the way a message export does.
    static void Save(const std::string& path,
                     const std::function<void(TMsgStorageMessage&)>& fill) {
        // The ASSERT macros return from this function only, not from the test that called it.
        // After a failure here the test goes on and meets the missing or incomplete file in Open.
        std::shared_ptr<IMapiStorage> storage;
        ASSERT_EQ(StgCreateDocfile(path, STGM_TRANSACTED | STGM_CREATE | STGM_READWRITE, storage),
                  S_OK);
        std::shared_ptr<IMsgSessionObject> session;
        ASSERT_EQ(OpenIMsgSession(MAPIGetDefaultMalloc().get(), 0, session), S_OK);
        std::shared_ptr<IMapiMessage> message;
        ASSERT_EQ(OpenIMsgOnIStg(session.get(), nullptr, storage.get(), 0, message), S_OK);
        ASSERT_EQ(WriteClassStg(storage.get(), CLSID_MailMessage), S_OK);
        // The filling function works with the concrete class, while OpenIMsgOnIStg gives the
        // interface; the checked cast fails the test if another kind of message comes back.
        auto* onStorage = dynamic_cast<TMsgStorageMessage*>(message.get());
        ASSERT_NE(onStorage, nullptr);
        fill(*onStorage);
        // The order matters: SaveChanges puts the message into the storage, and Commit then makes
        // the storage's content final in the file. Committing first would leave the message out.
        EXPECT_EQ(onStorage->SaveChanges(KEEP_OPEN_READWRITE), S_OK);
        EXPECT_EQ(static_cast<TMsgFileStorage&>(*storage).Commit(STGC_DEFAULT), S_OK);
        CloseIMsgSession(session.get());
    }
    // The file opened again as a mail message of the messaging layer.
    static std::unique_ptr<TZemMapiMessageMail> Open(const std::string& path, HRESULT& result) {
        // A failure of either step comes back in result together with a null pointer. The local
        // handles to storage and session end with this function, and the tests read the message
        // after that.
        std::shared_ptr<IMapiStorage> storage;
        result = StgOpenStorage(path, STGM_READ, storage);
        if (result < 0) {
            return nullptr;
        }
        std::shared_ptr<IMsgSessionObject> session;
        OpenIMsgSession(nullptr, 0, session);
        std::shared_ptr<IMapiMessage> message;
        result = OpenIMsgOnIStg(session.get(), nullptr, storage.get(), 0, message);
        if (result < 0) {
            return nullptr;
        }
        std::unique_ptr<TZemMapiMessage> wrapped =
            TZemMapiMessage::Create(motMailMessage, nullptr, message);
        // Create returns the base type. The unchecked cast relies on motMailMessage yielding the
        // mail class, and release hands the ownership on to the new pointer.
        return std::unique_ptr<TZemMapiMessageMail>(
            static_cast<TZemMapiMessageMail*>(wrapped.release()));
    }
    std::string m_folder;
};

TEST_F(MsgOnStorageTest, AMessageFileOpensAgainWithItsHeadersBodiesAndAttachments) {
    const std::string path = m_folder + "Budget review.msg";
    const std::string picture(6000, '\x7F');  // past the mini stream's limit
    Save(path, [&](TMsgStorageMessage& message) {
        ASSERT_EQ(
            message.SetProps({{PR_MESSAGE_CLASS, std::string("IPM.Note")},
                              {PR_SUBJECT, std::string("Budget review")},
                              {PR_SENDER_NAME, std::string("Carol Cartographer")},
                              {PR_SENDER_EMAIL_ADDRESS, std::string("carol@example.org")},
                              {PR_SENDER_ADDRTYPE, std::string("SMTP")},
                              {PR_BODY, std::string("Figures attached.\r\nCarol")},
                              {PR_HTML, TEntryIdBytes{'<', 'p', '>', 'F', '<', '/', 'p', '>'}},
                              {PR_IMPORTANCE, std::int32_t(2)},
                              {PR_CLIENT_SUBMIT_TIME, std::int64_t(133500000000000000)},
                              {PR_HASATTACH, true}}),
            S_OK);
        message.ModifyRecipients({{{PR_DISPLAY_NAME, std::string("Alice Archer")},
                                   {PR_EMAIL_ADDRESS, std::string("alice@example.org")},
                                   {PR_ADDRTYPE, std::string("SMTP")},
                                   {PR_RECIPIENT_TYPE, std::int32_t(1)}}});
        std::shared_ptr<TMsgStorageAttach> file;
        std::uint32_t number = 0;
        message.CreateAttach(file, number);
        // The record key bytes AB 01 are what FindByRecordKey("AB01") looks for further down.
        file->SetProps({{PR_ATTACH_METHOD, std::int32_t(ATTACH_BY_VALUE)},
                        {PR_ATTACH_LONG_FILENAME, std::string("chart.png")},
                        {PR_ATTACH_MIME_TAG, std::string("image/png")},
                        {PR_RECORD_KEY, TEntryIdBytes{0xAB, 0x01}},
                        {PR_ATTACH_DATA_BIN, TEntryIdBytes(picture.begin(), picture.end())}});
        // This attachment gets no record key, so the test reaches it by its index, 1, in the order
        // of creation.
        std::shared_ptr<TMsgStorageAttach> inner;
        message.CreateAttach(inner, number);
        inner->SetProps({{PR_ATTACH_METHOD, std::int32_t(ATTACH_EMBEDDED_MSG)},
                         {PR_DISPLAY_NAME, std::string("Inner note")}});
        inner->EmbeddedMessage()->SetProps(
            {{PR_SUBJECT, std::string("Inner note")}, {PR_BODY, std::string("inside")}});
    });

    HRESULT result = S_OK;
    std::unique_ptr<TZemMapiMessageMail> mail = Open(path, result);
    ASSERT_EQ(result, S_OK);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Subject(), "Budget review");
    EXPECT_EQ(mail->GetMessageClass(), "IPM.Note");
    EXPECT_EQ(mail->Importance, 2);
    EXPECT_GT(mail->SubmitTime, 0);
    EXPECT_EQ(mail->GetSender().Name, "Carol Cartographer");
    EXPECT_EQ(mail->GetSender().EmailAddress, "carol@example.org");
    ASSERT_EQ(mail->GetRecipients().GetCount(), 1);
    EXPECT_EQ(mail->GetRecipients().GetRecipient(0)->DisplayName, "Alice Archer");
    vcl::TStringList body;
    mail->GetBodyText(body);
    EXPECT_EQ(Trimmed(body), "Figures attached.\r\nCarol");
    vcl::TStringList html;
    ASSERT_TRUE(mail->GetBodyHTML(html));
    EXPECT_EQ(Trimmed(html), "<p>F</p>");

    TZemAttachments& attachments = mail->GetAttachments();
    ASSERT_EQ(attachments.GetCount(), 2);
    TZemAttachment* chart = attachments.FindByRecordKey("AB01");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetTitle(), "chart.png");
    EXPECT_EQ(chart->MimeTag, "image/png");
    std::shared_ptr<IMapiStream> content = chart->OpenStream();
    ASSERT_NE(content, nullptr);
    // ReadAll asks for 64 bytes at a time. If each request is filled, 93 pieces make 5952 bytes,
    // one more brings the other 48, and a read of nothing ends the loop.
    EXPECT_EQ(ReadAll(*content), picture);
    TZemAttachment* note = attachments.GetAttachment(1);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetKind(), 0);
    TZemAttachmentContent opened = note->Open();
    ASSERT_NE(opened.Message, nullptr);
    EXPECT_EQ(opened.Message->Subject(), "Inner note");
}

TEST_F(MsgOnStorageTest, AProvidersMessageIsCopiedWithoutTheExcludedProperties) {
    auto source = std::make_shared<fixture::TFixtureMessage>();
    source->Set(PR_SUBJECT, std::string("Copied"));
    source->Set(PR_BODY, std::string("left out"));
    source->Set(PR_SENDER_NAME, std::string("Dana Diver"));
    // Ids from 0x8000 on belong to named properties, whose number means something only together
    // with the name. The copy has to drop this one, as the separate GetProps call for it below
    // confirms.
    source->Set(PROP_TAG(PT_STRING8, 0x8001), std::string("named, without its name"));
    source->SetStream(PR_HTML, "<b>kept</b>");  // only as a stream
    source->recipients.push_back(
        {{PR_DISPLAY_NAME, std::string("Bob Baker")}, {PR_RECIPIENT_TYPE, std::int32_t(2)}});
    auto attach = source->AddAttachment();
    attach->Set(PR_ATTACH_METHOD, std::int32_t(ATTACH_BY_VALUE));
    attach->Set(PR_ATTACH_LONG_FILENAME, std::string("notes.txt"));
    attach->SetStream(PR_ATTACH_DATA_BIN, "keeper notes");
    auto embedded = source->AddAttachment();
    embedded->Set(PR_ATTACH_METHOD, std::int32_t(ATTACH_EMBEDDED_MSG));
    embedded->embedded = std::make_shared<fixture::TFixtureMessage>();
    embedded->embedded->Set(PR_SUBJECT, std::string("Forwarded"));

    TMsgStorageMessage target;
    // The tag joins the id 0x0FF4 with the type 0x0003. The source sets no such property, so the
    // call also shows that an absent one may be excluded.
    constexpr std::uint32_t PR_ACCESS = 0x0FF40003;
    ASSERT_EQ(CopyMessageTo(*source, {PR_BODY, PR_ACCESS}, target), S_OK);
    TMapiRow values;
    // One missing property makes this a warning, not a failure: the row still has an entry for
    // each tag asked for, in that order, and the missing one has the type PT_ERROR. That is why
    // values[1] stands for the body.
    EXPECT_EQ(target.GetProps({PR_SUBJECT, PR_BODY, PR_SENDER_NAME}, 0, values),
              MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(std::get<std::string>(values[0].value), "Copied");
    EXPECT_EQ(PROP_TYPE(values[1].tag), PT_ERROR);  // excluded
    EXPECT_EQ(std::get<std::string>(values[2].value), "Dana Diver");
    EXPECT_EQ(target.GetProps({PROP_TAG(PT_STRING8, 0x8001)}, 0, values), MAPI_W_ERRORS_RETURNED);
    std::shared_ptr<IMapiObject> html;
    ASSERT_EQ(target.OpenProperty(PR_HTML, TMapiInterface::Stream, 0, html), S_OK);
    EXPECT_EQ(ReadAll(dynamic_cast<IMapiStream&>(*html)), "<b>kept</b>");
    ASSERT_EQ(target.recipients.size(), 1u);
    ASSERT_EQ(target.attachments.size(), 2u);
    std::shared_ptr<IMapiObject> data;
    ASSERT_EQ(
        target.attachments[0]->OpenProperty(PR_ATTACH_DATA_BIN, TMapiInterface::Stream, 0, data),
        S_OK);
    EXPECT_EQ(ReadAll(dynamic_cast<IMapiStream&>(*data)), "keeper notes");
    ASSERT_NE(target.attachments[1]->embedded, nullptr);
    // The embedded source had one property, so the subject is expected at index 0; at() throws
    // should the copy have brought nothing.
    EXPECT_EQ(std::get<std::string>(target.attachments[1]->embedded->props.at(0).value),
              "Forwarded");
    // Only a message on storage takes a copy.
    fixture::TFixtureMessage other;
    EXPECT_EQ(CopyMessageTo(*source, {}, other), MAPI_E_NO_SUPPORT);
}

TEST_F(MsgOnStorageTest, FilesThatAreNoMessageFilesAreRefused) {
    const std::string text = m_folder + "plain.msg";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // anything opens it.
    std::ofstream(text) << "not a compound file at all, but long enough to be read as one";
    const std::string cut = m_folder + "cut.msg";
    Save(cut, [](TMsgStorageMessage& message) {
        message.SetProps({{PR_SUBJECT, std::string("cut short")}});
    });
    // The first 1024 bytes keep the signature of a compound file, so unlike the plain text this
    // file has to be refused for what is missing behind it.
    fs::resize_file(cut, 1024);
    struct TCase {
        std::string path;
        HRESULT result;
    } cases[] = {
        {text, MAPI_E_CORRUPT_DATA},
        {cut, MAPI_E_CORRUPT_DATA},
        {m_folder + "missing.msg", STG_E_FILENOTFOUND},
    };
    for (const TCase& c : cases) {
        HRESULT result = S_OK;
        EXPECT_EQ(Open(c.path, result), nullptr) << c.path;
        EXPECT_EQ(result, c.result) << c.path;
    }
    // A new file does not replace one that exists unless asked to; a read-only one is not
    // written.
    std::shared_ptr<IMapiStorage> storage;
    EXPECT_EQ(StgCreateDocfile(text, STGM_READWRITE, storage), STG_E_FILEALREADYEXISTS);
    // Opening the storage succeeds even for plain text. The MAPI_E_CORRUPT_DATA of the first case
    // above therefore comes from OpenIMsgOnIStg, the second step of Open, while a missing file
    // already fails in the first.
    ASSERT_EQ(StgOpenStorage(text, STGM_READ, storage), S_OK);
    EXPECT_EQ(WriteClassStg(storage.get(), CLSID_MailMessage), STG_E_ACCESSDENIED);
    EXPECT_EQ(static_cast<TMsgFileStorage&>(*storage).Commit(STGC_DEFAULT), STG_E_ACCESSDENIED);
}

}  // namespace
}  // namespace MailReaders::testing
