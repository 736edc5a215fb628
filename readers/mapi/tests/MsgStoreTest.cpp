/*
 * Tests the message stores of a logged-on session against the fixture provider: how they are
 * opened, what they answer about themselves and their folders, and which kind they are. SetUp
 * builds one store with three folders and logs on; a test then changes the provider's objects and
 * questions the session's wrappers. Listed gives the store in the session's own list, which stays
 * open once opened, so a test that needs a fresh wrapper takes a new list from NewMsgStores. The
 * provider records the flags of the opens it sees, which shows what was really asked of it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "MapiTestProvider.h"
#include "mapi/AdviseSink.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"

namespace MailReaders::testing {
namespace {

// The provider ids as the MAPI headers publish them (GUIDs {C0A19454-7F29-1B10-A587-
// 08002B2A2517} and {70FAB278-F7AF-CD11-9BC8-00AA002FC45A}, in their stored byte order).
const TEntryIdBytes kMailboxProvider = {0x54, 0x94, 0xA1, 0xC0, 0x29, 0x7F, 0x10, 0x1B,
                                        0xA5, 0x87, 0x08, 0x00, 0x2B, 0x2A, 0x25, 0x17};
const TEntryIdBytes kPublicFoldersProvider = {0x78, 0xB2, 0xFA, 0x70, 0xAF, 0xF7, 0x11, 0xCD,
                                              0x9B, 0xC8, 0x00, 0xAA, 0x00, 0x2F, 0xC4, 0x5A};

class MsgStoreTest : public MapiLoggedOnTest {
protected:
    void SetUp() override {
        // The base class installs the provider and configures the Outlook that the logon at the
        // end of this function needs.
        MapiLoggedOnTest::SetUp();
        store = fixture().AddStore({0x00, 0x01}, "Personal Folders", 1);
        inbox = fixture().AddFolder(*store, nullptr, {0x00, 0x11}, "Inbox", "IPF.Note");
        sent = fixture().AddFolder(*store, nullptr, {0x00, 0x12}, "Sent Items", "IPF.Note");
        nested =
            fixture().AddFolder(*store, inbox.get(), {0x00, 0x13}, "Deleted below", "IPF.Note");
        // The inbox is found through the receive folder, the sent and deleted items through id
        // properties of the store, so a test can break one lookup and leave the others intact.
        store->receiveFolder = {0x00, 0x11};
        store->Set(PR_IPM_SENTMAIL_ENTRYID, TEntryIdBytes{0x00, 0x12});
        store->Set(PR_IPM_WASTEBASKET_ENTRYID, TEntryIdBytes{0x00, 0x13});
        ASSERT_TRUE(session.Logon());
    }
    TZemMsgStore& Listed() { return *session.GetMsgStores().GetStore(0); }

    TZemMapiSession session;
    std::shared_ptr<fixture::TFixtureStore> store;
    std::shared_ptr<fixture::TFixtureFolder> inbox;
    std::shared_ptr<fixture::TFixtureFolder> sent;
    std::shared_ptr<fixture::TFixtureFolder> nested;
};

TEST_F(MsgStoreTest, StoresOpenReadOnly) {
    ASSERT_NE(Listed().GetMsgStoreIntf(), nullptr);
    ASSERT_EQ(fixture().openStoreFlags.size(), 1u);
    EXPECT_EQ(fixture().openStoreFlags[0], MAPI_BEST_ACCESS | MDB_NO_DIALOG) << "never MDB_WRITE";
    // The listed store is already open, so the effect of the flag is looked at on a store from a
    // new list. With logon UI allowed, MDB_NO_DIALOG drops out and MAPI_BEST_ACCESS stays alone.
    session.AllowLogonUI = true;
    ASSERT_NE(session.NewMsgStores()->GetStore(0)->GetMsgStoreIntf(), nullptr);
    EXPECT_EQ(fixture().openStoreFlags[1], MAPI_BEST_ACCESS);
    EXPECT_EQ(fixture().writeOpens, 0);
}

TEST_F(MsgStoreTest, QueriesOfAnOpenStore) {
    TZemMsgStore& listed = Listed();
    EXPECT_EQ(listed.GetDisplayName(), "Personal Folders");
    EXPECT_FALSE(listed.IsExchangeStore());
    // The top folder is made by the fixture, with an id of EE followed by the store's own 0001.
    TZemMapiFolder* top = listed.GetIPMSubtree();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetEntryID().GetHexString(), "EE0001");
    EXPECT_EQ(listed.GetIPMSubtree(), top) << "kept";

    struct Case {
        std::int32_t kind;
        const char* folder;  // null: none
    } cases[] = {
        {0, nullptr}, {1, "Inbox"},  {2, "Sent Items"}, {3, nullptr},  // no outbox id
        {4, nullptr},  // the deleted items id names a folder that is not directly below the top
        {5, nullptr}, {-1, nullptr},
    };
    for (const auto& c : cases) {
        TZemMapiFolder* folder = listed.GetSpecialFolder(c.kind);
        if (c.folder == nullptr) {
            EXPECT_EQ(folder, nullptr) << c.kind;
        } else {
            ASSERT_NE(folder, nullptr) << c.kind;
            EXPECT_EQ(folder->GetDisplayName(), c.folder);
        }
    }

    // The result has the base type; asking for motFolder is what makes the cast to a folder below
    // valid. The same id asked for as a store gives null, and so does an id that no entry has.
    auto opened = listed.OpenEntryByHex("0012", motFolder);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(static_cast<TZemMapiFolder*>(opened.get())->GetDisplayName(), "Sent Items");
    EXPECT_EQ(listed.OpenEntryByHex("0012", motStore), nullptr) << "not a kind a store opens";
    EXPECT_EQ(listed.OpenEntryByHex("0099", motFolder), nullptr);
    EXPECT_TRUE(listed.CompareEntryIDs(TZemEntryID::CreateFromHex("0011"),
                                       TZemEntryID::CreateFromHex("0011")));
    EXPECT_FALSE(listed.CompareEntryIDs(TZemEntryID::CreateFromHex("0011"), TZemEntryID()));
    EXPECT_EQ(listed.GetSession(), &session);
    EXPECT_NE(listed.CreateAdviseSink(), nullptr);
}

TEST_F(MsgStoreTest, AnInboxWithoutReceiveFolderIsNone) {
    store->receiveFolder.clear();
    EXPECT_EQ(Listed().GetSpecialFolder(1), nullptr);
    store->receiveFolderResult = MAPI_E_NO_ACCESS;
    // Filled beforehand, so that the check below shows that a failed call clears it.
    TEntryIdBytes id{1};
    EXPECT_EQ(GetIPMReceiveFolder(store.get(), id), E_FAIL) << "any other failure";
    EXPECT_TRUE(id.empty());
    // The provider's call works again, but the folder id is still empty from the start of the
    // test, so success without an id has to turn into MAPI_E_NOT_FOUND.
    store->receiveFolderResult = S_OK;
    EXPECT_EQ(GetIPMReceiveFolder(store.get(), id), MAPI_E_NOT_FOUND) << "passed on";
    EXPECT_EQ(GetIPMReceiveFolder(nullptr, id), E_FAIL);
    store->receiveFolder = {0x00, 0x11};
    EXPECT_EQ(GetIPMReceiveFolder(store.get(), id), S_OK);
    EXPECT_EQ(id, (TEntryIdBytes{0x00, 0x11}));
}

TEST_F(MsgStoreTest, ExchangeStoresByTheirProviderId) {
    struct Case {
        TEntryIdBytes provider;
        bool mailbox;
        bool publicFolders;
    } cases[] = {
        {kMailboxProvider, true, false},
        {kPublicFoldersProvider, false, true},
        {TEntryIdBytes(kMailboxProvider.begin(), kMailboxProvider.end() - 1), false, false},
        {TEntryIdBytes(kPublicFoldersProvider.begin(), kPublicFoldersProvider.end() - 1), false,
         false},
        {TEntryIdBytes(16, 0x78), false, false},
        // The GUID's text order is not its stored order.
        {TEntryIdBytes{0xC0, 0xA1, 0x94, 0x54, 0x7F, 0x29, 0x1B, 0x10, 0xA5, 0x87, 0x08, 0x00, 0x2B,
                       0x2A, 0x25, 0x17},
         false, false},
    };
    // The ids cut to 15 bytes and the one of 16 equal bytes show that both the length and the
    // content must match. Each case is asked directly of the provider's store and through wrappers
    // from new lists, which cannot hold an answer from the case before.
    for (const auto& c : cases) {
        store->Set(PR_MDB_PROVIDER, c.provider);
        EXPECT_EQ(IsExchangeStoreProvider(store.get()), c.mailbox);
        EXPECT_EQ(IsPublicFolderStoreProvider(store.get()), c.publicFolders);
        EXPECT_EQ(session.NewMsgStores()->GetStore(0)->IsExchangeStore(), c.mailbox);
        EXPECT_EQ(session.NewMsgStores()->GetStore(0)->IsPublicFolderStore(), c.publicFolders);
    }
    EXPECT_FALSE(IsExchangeStoreProvider(nullptr));
    EXPECT_FALSE(IsPublicFolderStoreProvider(nullptr));
}

TEST_F(MsgStoreTest, TheFixtureMakesEachKindOfStore) {
    fixture::LoadFixture(fixture(), R"(
store 0002 "Mailbox - Boss" exchange
store 0003 "Public Folders" public
store 0004 "Archive"
)");
    // LoadFixture adds to what is there: the store of SetUp stays first and the three new ones
    // follow, which makes four.
    auto stores = session.NewMsgStores();
    ASSERT_EQ(stores->GetCount(), 4);
    const std::pair<bool, bool> kinds[] = {
        {false, false}, {true, false}, {false, true}, {false, false}};
    for (std::int32_t i = 0; i < 4; ++i) {
        TZemMsgStore* listed = stores->GetStore(i);
        EXPECT_EQ(listed->IsExchangeStore(), kinds[i].first) << listed->GetDisplayName();
        EXPECT_EQ(listed->IsPublicFolderStore(), kinds[i].second) << listed->GetDisplayName();
    }
    // A word that names no known kind must raise an error rather than make a plain store.
    EXPECT_THROW(fixture::LoadFixture(fixture(), "store 0005 \"Odd\" imap\n"),
                 std::invalid_argument);
}

TEST_F(MsgStoreTest, AStoreThatCannotOpenAnswersNothingUntilItDoes) {
    store->getPropsResult = MAPI_E_NO_ACCESS;  // OpenMsgStore fails too
    // The same wrapper is used before and after the provider recovers: a failed opening must not
    // be remembered, or the last check would still get an empty name.
    TZemMsgStore& listed = Listed();
    EXPECT_EQ(listed.GetMsgStoreIntf(), nullptr);
    EXPECT_EQ(listed.GetDisplayName(), "");
    EXPECT_FALSE(listed.IsExchangeStore());
    EXPECT_FALSE(listed.IsPublicFolderStore());
    EXPECT_EQ(listed.GetIPMSubtree(), nullptr);
    EXPECT_EQ(listed.GetSpecialFolder(1), nullptr);
    EXPECT_EQ(listed.OpenEntryByHex("0011", motFolder), nullptr);
    EXPECT_FALSE(listed.CompareEntryIDs(TZemEntryID::CreateFromHex("0011"),
                                        TZemEntryID::CreateFromHex("0011")));
    store->getPropsResult = S_OK;
    EXPECT_EQ(listed.GetDisplayName(), "Personal Folders") << "the next call opens it";
}

TEST_F(MsgStoreTest, AShortTermIdIsReplacedByTheStoresOwn) {
    // Listed with a short-term id (first byte 0x80); the store itself gives its long-term one.
    fixture().storesTable.clear();
    fixture().storesTable.push_back({{PR_ENTRYID, TEntryIdBytes{0x80, 0x01}}});
    // The same store is reachable under both ids, so opening it by the listed 8001 works and it
    // can then report its own 0001.
    fixture().stores[{0x80, 0x01}] = store;
    auto stores = session.NewMsgStores();
    ASSERT_EQ(stores->GetCount(), 1);
    EXPECT_EQ(stores->GetStore(0)->ListedEntryID().GetHexString(), "8001");
    EXPECT_EQ(stores->GetStore(0)->GetEntryID().GetHexString(), "0001");
    EXPECT_EQ(stores->FindStoreByHex("0001"), stores->GetStore(0));
}

TEST_F(MsgStoreTest, AStoreOpenedByIdReadsItsOwnDefaultFlag) {
    auto opened = session.OpenEntryByHex("0001", motStore);
    auto* msgStore = dynamic_cast<TZemMsgStore*>(opened.get());
    ASSERT_NE(msgStore, nullptr);
    EXPECT_TRUE(msgStore->IsDefault());
    EXPECT_EQ(msgStore->GetSession(), &session);
    EXPECT_EQ(msgStore->GetDisplayName(), "Personal Folders");
    EXPECT_EQ(fixture().openStoreFlags.size(), 0u) << "already open";
}

}  // namespace
}  // namespace MailReaders::testing
