/*
 * Loads a mail store from a text description and reads it back through the session, folder,
 * message, attachment and address book classes. The description creates the fixture's objects line
 * by line; after logon the test walks from store to folder to message to nested message and
 * compares what it finds with the text. A second test feeds malformed lines to the loader and
 * expects an exception that names the line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "MapiTestProvider.h"
#include "mapi/AddrBook.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "vcl/Strings.h"

namespace MailReaders::testing {
namespace {

using ::testing::HasSubstr;

// A line starts with its kind, and objects are then addressed by hex id, so an object has to be
// described before a line that refers to it. Properties are pairs of tag and value, and the last
// four digits of a tag give the type: 001E is a string, 0003 an integer, 000B a boolean and 101E a
// list of strings, written with "|" between them. A "-" as the parent puts a folder at the top
// level.
constexpr char kStore[] = R"(# a small store
store 0001 "Personal Folders" default
folder 0011 0001 - "Inbox" IPF.Note
folder 0012 0001 0011 "Projects\\2024" IPF.Note
folder 0013 0001 - "Contacts" IPF.Contact
message 0021 0011 IPM.Note
prop 0021 0037001E "Budget review"
prop 0021 0E1B000B 1
rtf 0021 "{\\rtf1\\ansi Please review the \\b budget\\b0 .}"
stream 0021 1000001E "plain version"
attach 0021 3707001E "figures.xls" 37050003 1
recipient 0021 3001001E "Dana" 0C150003 1
embed 0021 0091 IPM.Note 0FF90102 AA01
prop 0091 0037001E "Inner note"
attach 0091 3707001E "inner.txt" 37050003 1 0FF90102 AA02
stream 0091 1000001E "inner body"
message 0022 0012 IPM.Note
stream 0022 10130102 "<p>html only</p>"
message 0023 0013 IPM.Contact
prop 0023 3A16001E "Acme"
gal A001 "Global Address List"
entry B001 3001001E "Eve" 3002001E "EX" 800F101E "smtp:old@example.org|SMTP:eve@example.org"
entry B002 3001001E "Finn" 3002001E "SMTP" 3003001E "finn@example.org"
)";

using FixtureDescriptionTest = MapiLoggedOnTest;

TEST_F(FixtureDescriptionTest, ADescribedStoreReadsThroughTheLayer) {
    fixture::LoadFixture(fixture(), kStore);
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());
    TZemMsgStore* store = session.GetMsgStores().GetStore(-2);
    ASSERT_NE(store, nullptr);
    TZemMapiFolder* top = store->GetIPMSubtree();
    ASSERT_EQ(top->GetSubFolders().GetCount(), 2);
    TZemMapiFolder* inbox = top->GetSubFolders().GetFolder(0);
    TZemMapiFolder* projects = inbox->GetSubFolders().GetFolder(0);
    // The folder's name contains a backslash, which the path writes as %5C so that it cannot be
    // taken for a separator.
    EXPECT_EQ(projects->GetPath(), "\\\\Personal Folders\\Inbox\\Projects%5C2024\\");

    // The dynamic_cast below depends on the list making objects of this class for the message it
    // finds.
    inbox->GetMessages().MessageClasses = {&TZemMapiMessageMail::Class()};
    auto* mail = dynamic_cast<TZemMapiMessageMail*>(inbox->GetMessages().GetMessage(0));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Subject(), "Budget review");
    EXPECT_TRUE(mail->HasAttachments);
    vcl::TStringList text;
    mail->GetBodyText(text);
    EXPECT_THAT(text.GetTextStr(), HasSubstr("budget"));
    // The message has both an RTF body and a plain one; the text is taken from the RTF.
    EXPECT_THAT(text.GetTextStr(), ::testing::Not(HasSubstr("plain version")));
    std::shared_ptr<IMapiTable> attachments;
    ASSERT_EQ(mail->GetInterface()->GetAttachmentTable(0, attachments), S_OK);
    TZemRows rows(*attachments, {0x3707001E});
    // The embed line also makes an attachment, so the table has a row for it beside figures.xls.
    ASSERT_EQ(rows.GetRowCount(), 2);
    EXPECT_EQ(rows.GetRow().GetString(0x3707001E), "figures.xls");

    // A message inside a message, with an attachment of its own: a chain of record keys.
    TZemAttachment* outer = mail->GetAttachments().FindByRecordKey("AA01");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetTitle(), "Inner note");
    TZemAttachmentContent content = outer->Open();
    ASSERT_NE(content.Message, nullptr);
    vcl::TStringList inner;
    content.Message->GetBodyText(inner);
    // The body was described without a line end; the string list adds one to its last line.
    EXPECT_EQ(inner.GetTextStr(), "inner body\r\n");
    TZemAttachment* nested = content.Message->GetAttachments().FindByRecordKey("AA02");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->FileName, "inner.txt");
    // The embedded message has an id so that other lines of the description can refer to it, but
    // it is reached through its attachment and not through the session.
    EXPECT_EQ(session.OpenEntryByHex("0091", motMessage), nullptr) << "not openable by id";

    vcl::TStringList html;
    EXPECT_TRUE(projects->GetMessages().GetMessage(0)->GetBodyHTML(html));
    EXPECT_THAT(html.GetTextStr(), HasSubstr("html only"));

    TZemMapiFolder* contacts = top->GetSubFolders().GetFolder(1);
    contacts->GetMessages().MessageClasses = {&TZemMapiMessageContact::Class()};
    auto* card = dynamic_cast<TZemMapiMessageContact*>(contacts->GetMessages().GetMessage(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Company, "Acme");

    TZemMapiContainer* gal = session.GetAddrBook().GetGlobalAddressList();
    ASSERT_NE(gal, nullptr);
    ASSERT_EQ(gal->GetContacts().GetCount(), 2);
    // Eve's address type is EX, so her SMTP address comes from the proxy list, from the entry with
    // the upper-case prefix. Finn's type is SMTP, so his e-mail address serves as it is.
    EXPECT_EQ(gal->GetContacts().GetContact(0)->SMTPAddress, "eve@example.org");
    EXPECT_EQ(gal->GetContacts().GetContact(1)->SMTPAddress, "finn@example.org");
}

TEST_F(FixtureDescriptionTest, AMalformedLineIsNamed) {
    const char* bad[] = {
        "store 0001 \"unterminated",
        "folder 0011 0099 - \"Inbox\"",  // no such store
        "store 0001 \"S\"\nprop 0001 0037001E",
        "store 0001 \"S\"\nprop 0001 0E1B0003 many",
        "store 00G1 \"S\"",
        "entry B001",
        "frobnicate 01",
    };
    for (const char* text : bad) {
        // A new session for each text keeps apart the stores that several of them define under the
        // same id 0001.
        fixture::TFixtureSession session;
        EXPECT_THROW(fixture::LoadFixture(session, text), std::invalid_argument) << text;
    }
    try {
        fixture::TFixtureSession session;
        // Blank lines and comments count as lines, which makes the unknown word the third.
        fixture::LoadFixture(session, "\n# comment\nwhat");
        // Reached when nothing was thrown; without it a loader that accepts the text would pass.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr("line 3"));
    }
}

}  // namespace
}  // namespace MailReaders::testing
