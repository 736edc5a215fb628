#include "mapi/AddrBook.h"

#include <gtest/gtest.h>

#include "MapiTestProvider.h"
#include "mapi/MapiFolder.h"

namespace MailReaders::testing {
namespace {

const TEntryIdBytes kExchangeDirectory = {0xDC, 0xA7, 0x40, 0xC8, 0xC0, 0x42, 0x10, 0x1A,
                                          0xB4, 0xB9, 0x08, 0x00, 0x2B, 0x2F, 0xE1, 0x82};

TMapiPropValue Value(std::uint32_t tag, TMapiValue value) {
    TMapiPropValue prop;
    prop.tag = tag;
    prop.value = std::move(value);
    return prop;
}

TMapiRow Container(TEntryIdBytes id, const TEntryIdBytes& provider, std::int32_t containerId) {
    TMapiRow row;
    row.push_back(Value(PR_ENTRYID, std::move(id)));
    row.push_back(Value(PR_AB_PROVIDER_ID, provider));
    row.push_back(Value(PR_EMS_AB_CONTAINERID, containerId));
    return row;
}

class AddrBookTest : public MapiLoggedOnTest {
protected:
    void SetUp() override {
        MapiLoggedOnTest::SetUp();
        book = std::make_shared<fixture::TFixtureAddrBook>();
        book->session = &fixture();
        book->root = std::make_shared<fixture::TFixtureABContainer>();
        book->root->session = &fixture();
        gal = std::make_shared<fixture::TFixtureABContainer>();
        gal->session = &fixture();
        gal->Set(PR_ENTRYID, TEntryIdBytes{0xA0, 0x01});
        gal->Set(PR_DISPLAY_NAME, std::string("Global Address List"));
        fixture().Register({0xA0, 0x01}, MAPI_ABCONT, gal);
        book->root->subContainers = {Container({0xA0, 0x02}, kExchangeDirectory, 5),
                                     Container({0xA0, 0x01}, kExchangeDirectory, 0),
                                     Container({0xA0, 0x03}, TEntryIdBytes(16, 1), 0)};
        fixture().addrBook = book;
        ASSERT_TRUE(session.Logon());
    }
    // An entry of the list: its row, and the mail user it opens to (unless unopenable).
    std::shared_ptr<fixture::TFixtureMailUser> AddEntry(TEntryIdBytes id, TMapiRow row,
                                                        bool openable = true) {
        row.insert(row.begin(), Value(PR_ENTRYID, id));
        gal->entries.push_back(row);
        auto user = std::make_shared<fixture::TFixtureMailUser>();
        user->Set(PR_ENTRYID, id);
        if (openable) {
            fixture().Register(id, MAPI_MAILUSER, user);
        }
        return user;
    }

    TZemMapiSession session;
    std::shared_ptr<fixture::TFixtureAddrBook> book;
    std::shared_ptr<fixture::TFixtureABContainer> gal;
};

TEST_F(AddrBookTest, TheGlobalAddressListIsTheExchangeContainerZero) {
    TEntryIdBytes id;
    EXPECT_EQ(FindGlobalAddressList(book.get(), id), S_OK);
    EXPECT_EQ(id, (TEntryIdBytes{0xA0, 0x01}));
    TZemMapiContainer* list = session.GetAddrBook().GetGlobalAddressList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDisplayName(), "Global Address List");
    EXPECT_TRUE(session.GetAddrBook().HasGlobalAddressList());

    book->root->subContainers.push_back(Container({0xA0, 0x04}, kExchangeDirectory, 0));
    EXPECT_EQ(FindGlobalAddressList(book.get(), id), S_FALSE) << "two candidates";
    EXPECT_TRUE(id.empty());
    book->root->subContainers.clear();
    EXPECT_EQ(FindGlobalAddressList(book.get(), id), S_FALSE) << "a profile without Exchange";
    book->root->hierarchyResult = MAPI_E_NO_ACCESS;
    EXPECT_EQ(FindGlobalAddressList(book.get(), id), MAPI_E_NO_ACCESS);
    book->root = nullptr;
    EXPECT_EQ(FindGlobalAddressList(book.get(), id), MAPI_E_NOT_FOUND);
    TZemMapiSession other;
    ASSERT_TRUE(other.Logon());
    EXPECT_FALSE(other.GetAddrBook().HasGlobalAddressList());
    fixture().addrBook = nullptr;
    TZemMapiSession noBook;
    ASSERT_TRUE(noBook.Logon());
    EXPECT_FALSE(noBook.GetAddrBook().HasGlobalAddressList());
}

TEST_F(AddrBookTest, ContactsTakeTheirPrimarySmtpAddress) {
    auto smtp = AddEntry({0xB0, 0x01}, {});
    smtp->Set(PR_DISPLAY_NAME, std::string("Ann Lee"));
    smtp->Set(PR_ADDRTYPE, std::string("SMTP"));
    smtp->Set(PR_EMAIL_ADDRESS, std::string("ann@example.org"));
    smtp->Set(PR_OFFICE_LOCATION, std::string("Building 4"));
    auto exchange = AddEntry({0xB0, 0x02}, {});
    exchange->Set(PR_ADDRTYPE, std::string("EX"));
    exchange->Set(PR_EMAIL_ADDRESS, std::string("/o=Org/cn=bob"));
    exchange->Set(PR_EMS_AB_PROXY_ADDRESSES,
                  std::vector<std::string>{"smtp:bob.old@example.org", "SMTP:bob@example.org"});
    AddEntry({0xB0, 0x03}, {}, false);  // cannot be opened: left out
    TMapiRow row;
    row.push_back(Value(PR_DISPLAY_NAME, std::string("Carol (list)")));
    row.push_back(
        Value(PR_EMS_AB_PROXY_ADDRESSES, std::vector<std::string>{"SMTP:carol@example.org"}));
    auto fallback = AddEntry({0xB0, 0x04}, row);
    fallback->Set(PR_DISPLAY_NAME, std::string("Carol"));

    TZemMapiContainerContacts& contacts =
        session.GetAddrBook().GetGlobalAddressList()->GetContacts();
    ASSERT_EQ(contacts.GetCount(), 3);
    EXPECT_EQ(contacts.GetContact(0)->SMTPAddress, "ann@example.org");
    EXPECT_EQ(contacts.GetContact(0)->OfficeLocation, "Building 4");
    EXPECT_EQ(contacts.GetContact(0)->Container, session.GetAddrBook().GetGlobalAddressList());
    EXPECT_EQ(contacts.GetContact(1)->SMTPAddress, "bob@example.org") << "the primary one";
    EXPECT_EQ(contacts.GetContact(2)->SMTPAddress, "carol@example.org") << "from its row";
    EXPECT_EQ(contacts.GetContact(2)->DisplayName, "Carol (list)");
    EXPECT_EQ(contacts.GetContact(2)->EntryID.GetHexString(), "B004");
    EXPECT_EQ(contacts.GetContact(3), nullptr);

    gal->contentsResult = MAPI_E_NO_ACCESS;
    TZemMapiSession other;
    ASSERT_TRUE(other.Logon());
    EXPECT_EQ(other.GetAddrBook().GetGlobalAddressList()->GetContacts().GetCount(), 0);
}

TEST_F(AddrBookTest, DetailsOfAnEntry) {
    EXPECT_EQ(session.GetAddrBook().ShowDetails(0, ""), S_FALSE);
    EXPECT_EQ(session.GetAddrBook().ShowDetails(0, "B001"), S_OK);
    ASSERT_EQ(book->detailsShown.size(), 1u);
    EXPECT_EQ(book->detailsShown[0], (TEntryIdBytes{0xB0, 0x01}));
}

TEST_F(AddrBookTest, ContactItemsReadTheirNamedPropertiesWithoutCreatingThem) {
    auto store = fixture().AddStore({0x00, 0x01}, "Personal Folders", 1);
    auto folder = fixture().AddFolder(*store, nullptr, {0x00, 0x11}, "Contacts", "IPF.Contact");
    auto item = fixture().AddMessage(*folder, {0x00, 0x21}, "IPM.Contact");
    item->Set(PR_OFFICE_LOCATION, std::string("Room 12"));
    item->Set(kContactWorkDisplayAddressTag, std::string("1 Main St"));
    item->Set(PR_HOME_ADDRESS_CITY, std::string("Springfield"));
    auto name = [](std::uint32_t id) {
        TMapiPropName n;
        n.set = PSETID_Address;
        n.id = id;
        return n;
    };
    item->MapName(name(0x8084), 0x8101);  // e-mail 1
    item->MapName(name(0x80A4), 0x8102);  // e-mail 3 (e-mail 2 has no mapping)
    item->MapName(name(0x802B), 0x8103);  // web page
    item->Set(PROP_TAG(PT_STRING8, 0x8101), std::string("dee@example.org"));
    item->Set(PROP_TAG(PT_STRING8, 0x8102), std::string("dee@home.example"));
    item->Set(PROP_TAG(PT_STRING8, 0x8103), std::string("http://dee.example/"));

    TZemMapiFolderMessages& messages = session.GetMsgStores()
                                           .GetStore(0)
                                           ->GetIPMSubtree()
                                           ->GetSubFolders()
                                           .GetFolder(0)
                                           ->GetMessages();
    messages.MessageClasses = {&TZemMapiMessageContact::Class()};
    ASSERT_EQ(messages.GetCount(), 1);
    auto* contact = dynamic_cast<TZemMapiMessageContact*>(messages.GetMessage(0));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->OfficeLocation, "Room 12");
    EXPECT_EQ(contact->WorkDisplayAddress, "1 Main St");
    EXPECT_EQ(contact->HomeCity, "Springfield");
    EXPECT_EQ(contact->Email1, "dee@example.org");
    EXPECT_EQ(contact->Email2, "");
    EXPECT_EQ(contact->Email3, "dee@home.example");
    EXPECT_EQ(contact->WebPage, "http://dee.example/");
    EXPECT_EQ(item->createAsked, 0) << "no mapping is created in the user's store";
    EXPECT_FALSE(TZemMapiMessageContact::Class().AcceptsMessage("IPM.Note"));
    EXPECT_TRUE(TZemMapiMessageContact::Class().AcceptsMessage("ipm.contact.custom"));
}

}  // namespace
}  // namespace MailReaders::testing
