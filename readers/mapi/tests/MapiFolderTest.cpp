#include "mapi/MapiFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "MapiTestProvider.h"
#include "mapi/AddrBook.h"
#include "vcl/Strings.h"

namespace MailReaders::testing {
namespace {

using ::testing::HasSubstr;

class MapiFolderTest : public MapiLoggedOnTest {
protected:
    void SetUp() override {
        MapiLoggedOnTest::SetUp();
        store = fixture().AddStore({0x00, 0x01}, "Personal Folders", 1);
        top = fixture().IpmSubtree(*store);
        inbox = fixture().AddFolder(*store, nullptr, {0x00, 0x11}, "Inbox", "IPF.Note");
        contacts = fixture().AddFolder(*store, nullptr, {0x00, 0x12}, "Contacts", "IPF.Contact");
        odd = fixture().AddFolder(*store, inbox.get(), {0x00, 0x13}, "50% off\\sale", "IPF.Task");
        store->receiveFolder = {0x00, 0x11};
        ASSERT_TRUE(session.Logon());
    }
    TZemMsgStore& Listed() { return *session.GetMsgStores().GetStore(0); }
    TZemMapiFolder& Top() { return *Listed().GetIPMSubtree(); }
    std::unique_ptr<TZemMapiFolder> Open(const char* hex) {
        std::unique_ptr<TZemExtendedMapiBase> entry = session.OpenEntryByHex(hex, motFolder);
        return std::unique_ptr<TZemMapiFolder>(static_cast<TZemMapiFolder*>(entry.release()));
    }

    TZemMapiSession session;
    std::shared_ptr<fixture::TFixtureStore> store;
    std::shared_ptr<fixture::TFixtureFolder> top;
    std::shared_ptr<fixture::TFixtureFolder> inbox;
    std::shared_ptr<fixture::TFixtureFolder> contacts;
    std::shared_ptr<fixture::TFixtureFolder> odd;
};

TEST_F(MapiFolderTest, TheTreeBelowTheTopOfTheStore) {
    TZemMapiSubFolders& below = Top().GetSubFolders();
    ASSERT_EQ(below.GetCount(), 2) << "direct children only";
    TZemMapiFolder* first = below.GetFolder(0);
    EXPECT_EQ(first->GetDisplayName(), "Inbox");
    EXPECT_EQ(first->GetFolderKind(), mftMail);
    EXPECT_EQ(first->GetSpecialFolderKind(), 1);
    EXPECT_EQ(below.GetFolder(1)->GetFolderKind(), mftContacts);
    EXPECT_EQ(below.GetFolder(1)->GetSpecialFolderKind(), 0);
    EXPECT_EQ(below.GetFolder(2), nullptr);
    EXPECT_EQ(below.FindByEntryID(TZemEntryID::CreateFromHex("0012")), below.GetFolder(1));
    EXPECT_EQ(below.FindByEntryID(TZemEntryID::CreateFromHex("0013")), nullptr);
    ASSERT_EQ(first->GetSubFolders().GetCount(), 1);
    TZemMapiFolder* child = first->GetSubFolders().GetFolder(0);
    EXPECT_EQ(child->GetFolderKind(), mftTasks);
    ASSERT_NE(child->GetParentFolder(), nullptr);
    EXPECT_EQ(child->GetParentFolder()->GetDisplayName(), "Inbox");
}

TEST_F(MapiFolderTest, PathsEscapeTheirNames) {
    auto searchFolder = fixture().AddFolder(*store, nullptr, {0x00, 0x14}, "Found", "IPF.Note");
    searchFolder->Set(PR_FOLDER_TYPE, std::int32_t(FOLDER_SEARCH));
    auto root = fixture().AddFolder(*store, nullptr, {0x00, 0x15}, "Root", "");
    root->Set(PR_FOLDER_TYPE, std::int32_t(FOLDER_ROOT));
    struct Case {
        const char* hex;
        const char* path;
    } cases[] = {
        {"EE0001", "\\\\Personal Folders\\"},
        {"0011", "\\\\Personal Folders\\Inbox\\"},
        {"0013", "\\\\Personal Folders\\Inbox\\50%25 off%5Csale\\"},
        {"0014", ""},
        {"0015", "\\NON_IPM_SUBTREE\\"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TZemMapiFolder> folder = Open(c.hex);
        ASSERT_NE(folder, nullptr) << c.hex;
        EXPECT_EQ(folder->GetPath(), c.path) << c.hex;
        ASSERT_NE(folder->GetMsgStore(), nullptr) << "opened from the folder's store id";
    }
    EXPECT_EQ(fixture().writeOpens, 0);

    // A store without the top of an information store: no paths.
    store->props.erase(
        std::remove_if(store->props.begin(), store->props.end(),
                       [](const TMapiPropValue& v) { return v.tag == PR_IPM_SUBTREE_ENTRYID; }),
        store->props.end());
    TZemMapiSession other;
    ASSERT_TRUE(other.Logon());
    auto folder = other.OpenEntryByHex("0011", motFolder);
    EXPECT_EQ(static_cast<TZemMapiFolder*>(folder.get())->GetPath(), "");
}

TEST_F(MapiFolderTest, ALoopOfParentsEndsWithAnEmptyPrefix) {
    // A damaged store whose folder names itself as its parent.
    odd->Set(PR_PARENT_ENTRYID, TEntryIdBytes{0x00, 0x13});
    std::unique_ptr<TZemMapiFolder> folder = Open("0013");
    const std::string path = folder->GetPath();
    EXPECT_THAT(path, HasSubstr("50%25 off%5Csale\\"));
    EXPECT_LT(path.size(), 256u * 20) << "bounded";
}

TEST_F(MapiFolderTest, ARequiredPropertyMissingRaises) {
    auto nameless = fixture().AddFolder(*store, nullptr, {0x00, 0x16}, "x", "");
    nameless->props.erase(nameless->props.begin() + 1);  // PR_DISPLAY_NAME
    std::unique_ptr<TZemMapiFolder> folder = Open("0016");
    try {
        folder->GetDisplayName();
        FAIL();
    } catch (const EZemMapiErrorWithCode& e) {
        EXPECT_EQ(e.ErrorCode(), MAPI_E_NOT_FOUND);
    }
    EXPECT_EQ(folder->GetFolderKind(), mftNotSpecified);
    inbox->hierarchyResult = MAPI_E_NO_ACCESS;
    EXPECT_THROW(Top().GetSubFolders().GetFolder(0)->GetSubFolders().GetCount(),
                 EZemMapiErrorWithCode);
}

// A damaged store may give any type for any property: the layer answers with its own errors
// (which the crawlers skip) or with defaults, never with another exception.
TEST_F(MapiFolderTest, ValuesOfTheWrongTypeGiveMapiErrorsOrDefaults) {
    inbox->Set(PR_DISPLAY_NAME, std::int32_t(5));
    inbox->Set(PR_FOLDER_TYPE, std::string("generic"));
    inbox->Set(PR_CONTAINER_CLASS, TEntryIdBytes{1});
    inbox->Set(PR_PARENT_ENTRYID, std::string("parent"));
    auto message = fixture().AddMessage(*inbox, {0x00, 0x41}, "IPM.Note");
    message->Set(PR_SUBJECT, TEntryIdBytes{1, 2});
    message->Set(PR_IMPORTANCE, std::string("high"));
    message->Set(PR_CLIENT_SUBMIT_TIME, std::string("yesterday"));
    message->Set(PR_FLAG_STATUS, true);
    contacts->props[0].value = std::string("not an id");  // PR_ENTRYID in the hierarchy row
    store->Set(PR_IPM_SENTMAIL_ENTRYID, std::int32_t(3));
    auto tolerate = [](const char* what, const std::function<void()>& call) {
        try {
            call();
        } catch (const EZemMapiError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    };
    TZemMapiFolder* folder = nullptr;
    tolerate("sub-folders", [&] { folder = Top().GetSubFolders().GetFolder(0); });
    tolerate("special", [&] { Listed().GetSpecialFolder(2); });
    std::unique_ptr<TZemMapiFolder> opened = Open("0011");
    ASSERT_NE(opened, nullptr);
    tolerate("name", [&] { opened->GetDisplayName(); });
    tolerate("kind", [&] { EXPECT_EQ(opened->GetFolderKind(), mftNotSpecified); });
    tolerate("path", [&] { opened->GetPath(); });
    tolerate("parent", [&] { opened->GetParentFolder(); });
    tolerate("special kind", [&] { opened->GetSpecialFolderKind(); });
    opened->GetMessages().MessageClasses = {&TZemMapiMessageMail::Class()};
    tolerate("messages", [&] {
        auto* mail = dynamic_cast<TZemMapiMessageMail*>(opened->GetMessages().GetMessage(0));
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->Subject(), "");
        EXPECT_EQ(mail->Importance, 1);
        EXPECT_EQ(mail->SubmitTime, 0);
        EXPECT_EQ(mail->GetFlagStatus(), 0);
    });
}

TEST_F(MapiFolderTest, MessagesTakeTheFirstClassThatAcceptsThem) {
    auto mail = fixture().AddMessage(*inbox, {0x00, 0x21}, "IPM.Note.SMIME");
    mail->Set(PR_SUBJECT, std::string("Quarterly figures"));
    mail->Set(PR_IMPORTANCE, std::int32_t(2));
    mail->Set(PR_MSG_EDITOR_FORMAT, std::int32_t(3));
    mail->Set(PR_CLIENT_SUBMIT_TIME, std::int64_t(116444736000000000));  // 1970-01-01
    mail->Set(PR_HASATTACH, true);
    auto odd = fixture().AddMessage(*inbox, {0x00, 0x22}, "ipm.post");
    odd->Set(PR_IMPORTANCE, std::int32_t(7));
    odd->Set(PR_MSG_EDITOR_FORMAT, std::int32_t(9));
    fixture().AddMessage(*inbox, {0x00, 0x23}, "IPM.Contact");
    fixture().AddMessage(*inbox, {0x00, 0x24}, "REPORT.IPM.Note.NDR");

    TZemMapiFolderMessages& messages = Top().GetSubFolders().GetFolder(0)->GetMessages();
    messages.MessageClasses = {&TZemMapiMessageMail::Class(), &TZemMapiMessageContact::Class()};
    ASSERT_EQ(messages.GetCount(), 4);
    auto* first = dynamic_cast<TZemMapiMessageMail*>(messages.GetMessage(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Subject(), "Quarterly figures");
    EXPECT_EQ(first->Importance, 2);
    EXPECT_EQ(first->EditorFormat, 3);
    EXPECT_TRUE(first->HasAttachments);
    EXPECT_DOUBLE_EQ(first->SubmitTime, 25569.0);
    EXPECT_EQ(first->DeliveryTime, 0) << "absent";
    auto* second = dynamic_cast<TZemMapiMessageMail*>(messages.GetMessage(1));
    ASSERT_NE(second, nullptr) << "classes compare without case";
    EXPECT_EQ(second->Importance, 1) << "out of range: normal";
    EXPECT_EQ(second->EditorFormat, 0);
    EXPECT_NE(dynamic_cast<TZemMapiMessageContact*>(messages.GetMessage(2)), nullptr);
    TZemMapiMessage* report = messages.GetMessage(3);
    EXPECT_EQ(dynamic_cast<TZemMapiMessageMail*>(report), nullptr);
    EXPECT_EQ(report->GetMessageClass(), "REPORT.IPM.Note.NDR");
    EXPECT_EQ(report->GetEntryID().GetHexString(), "0024");
    EXPECT_EQ(report->GetParentFolder()->GetDisplayName(), "Inbox");
    EXPECT_EQ(messages.GetMessage(4), nullptr);

    TZemMapiFolderMessages& plain = Top().GetSubFolders().GetFolder(0)->GetMessages();
    EXPECT_EQ(&plain, &messages);
}

TEST_F(MapiFolderTest, TheRtfBodyWinsOverTheOthers) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252 Minutes of the \\b board\\b0  meeting}";
    auto both = fixture().AddMessage(*inbox, {0x00, 0x31}, "IPM.Note");
    both->SetStream(PR_RTF_COMPRESSED, fixture::EncodeCompressedRtf(rtf));
    both->SetStream(PR_BODY, "plain text body");
    both->SetStream(PR_HTML, "<p>html body</p>");
    auto plain = fixture().AddMessage(*inbox, {0x00, 0x32}, "IPM.Note");
    plain->SetStream(PR_BODY, "only plain");
    plain->SetStream(PR_BODY_HTML, "<b>only html text</b>");
    auto damaged = fixture().AddMessage(*inbox, {0x00, 0x33}, "IPM.Note");
    std::string broken = fixture::EncodeCompressedRtf(rtf);
    broken[20] ^= 0x10;
    damaged->SetStream(PR_RTF_COMPRESSED, broken);
    damaged->SetStream(PR_BODY, "fallback body");
    auto flagged = fixture().AddMessage(*inbox, {0x00, 0x34}, "IPM.Note");
    flagged->Set(PR_FLAG_STATUS, std::int32_t(7));

    TZemMapiFolderMessages& messages = Top().GetSubFolders().GetFolder(0)->GetMessages();
    vcl::TStringList list;
    messages.GetMessage(0)->GetBodyText(list);
    EXPECT_THAT(list.GetTextStr(), HasSubstr("board"));
    EXPECT_THAT(list.GetTextStr(), ::testing::Not(HasSubstr("plain text")));
    EXPECT_TRUE(messages.GetMessage(0)->GetBodyHTML(list));
    EXPECT_THAT(list.GetTextStr(), HasSubstr("board"));
    std::string text;
    EXPECT_TRUE(messages.GetMessage(0)->GetRTFBody(text));
    EXPECT_EQ(text, rtf);

    messages.GetMessage(1)->GetBodyText(list);
    EXPECT_EQ(list.GetTextStr(), "only plain\r\n");
    EXPECT_TRUE(messages.GetMessage(1)->GetBodyHTML(list)) << "from PR_BODY_HTML";
    EXPECT_THAT(list.GetTextStr(), HasSubstr("only html text"));
    EXPECT_FALSE(messages.GetMessage(1)->GetRTFBody(text));

    // A damaged RTF body does not wrap; the plain body is indexed instead.
    EXPECT_FALSE(messages.GetMessage(2)->GetRTFBody(text));
    EXPECT_EQ(text, "");
    messages.GetMessage(2)->GetBodyText(list);
    EXPECT_EQ(list.GetTextStr(), "fallback body\r\n");

    EXPECT_FALSE(messages.GetMessage(3)->GetBodyHTML(list));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(messages.GetMessage(3)->GetFlagStatus(), 2);
    EXPECT_EQ(messages.GetMessage(2)->GetFlagStatus(), 0);
}

}  // namespace
}  // namespace MailReaders::testing
