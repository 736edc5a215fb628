#include "mapi/MapiSession.h"

#include <gtest/gtest.h>

#include <thread>

#include "MapiTestProvider.h"
#include "mapi/AddrBook.h"
#include "mapi/MapiFolder.h"

namespace MailReaders::testing {
namespace {

// Values are set after construction (a braced list of variants trips a false warning).
TMapiPropValue Value(std::uint32_t tag, TMapiValue value) {
    TMapiPropValue prop;
    prop.tag = tag;
    prop.value = std::move(value);
    return prop;
}

TMapiRow Store(TEntryIdBytes id, int isDefault, TEntryIdBytes service = {}) {
    TMapiRow row;
    row.push_back(Value(PR_ENTRYID, std::move(id)));
    if (isDefault >= 0) {
        row.push_back(Value(PR_DEFAULT_STORE, isDefault == 1));
    }
    if (!service.empty()) {
        row.push_back(Value(PR_SERVICE_UID, std::move(service)));
    }
    return row;
}

TMapiRow Service(TEntryIdBytes uid, const std::string& name) {
    TMapiRow row;
    row.push_back(Value(PR_SERVICE_UID, std::move(uid)));
    row.push_back(Value(PR_SERVICE_NAME, name));
    row.push_back(Value(PR_DISPLAY_NAME, name + " display"));
    return row;
}

using MapiSessionTest = MapiFixtureTest;
using LoggedOnSessionTest = MapiLoggedOnTest;

TEST_F(MapiSessionTest, WithoutAConfiguredOutlookNoLogonIsTried) {
    AcquireThreadMapiSession();
    TZemMapiSession& session = GetThreadMapiSession();
    EXPECT_FALSE(session.LoggedOn());
    EXPECT_EQ(provider.initializes, 0);
    EXPECT_EQ(session.GetMsgStores().GetCount(), 0);
    EXPECT_EQ(session.OpenEntryByHex("0101", motFolder), nullptr);
    EXPECT_EQ(session.GetIdentity(), nullptr);
    ReleaseThreadMapiSession();
}

TEST_F(MapiSessionTest, WithoutAProviderLogonFailsQuietly) {
    registry.ConfigureOutlook("11.0");
    SetMapiProvider(nullptr);
    TZemMapiSession session;
    EXPECT_FALSE(session.Logon());
    EXPECT_EQ(session.GetMsgStores().GetCount(), 0);
    EXPECT_EQ(session.NewMsgStores()->GetCount(), 0);
    EXPECT_EQ(session.GetServiceAdmin().GetServices().GetCount(), 0);
    EXPECT_FALSE(session.GetAddrBook().HasGlobalAddressList());
}

TEST_F(LoggedOnSessionTest, LogonWithTheDefaultsAndThreadUses) {
    AcquireThreadMapiSession();
    AcquireThreadMapiSession();
    TZemMapiSession& session = GetThreadMapiSession();
    EXPECT_TRUE(session.LoggedOn());
    EXPECT_EQ(provider.lastInitFlags, MAPI_MULTITHREAD_NOTIFICATIONS);
    EXPECT_EQ(provider.lastLogonFlags, 0x62u);
    ReleaseThreadMapiSession();
    EXPECT_EQ(ThreadMapiSessionCount(), 1) << "one use left";
    EXPECT_EQ(&GetThreadMapiSession(), &session);
    ReleaseThreadMapiSession();
    EXPECT_EQ(ThreadMapiSessionCount(), 0);
    EXPECT_EQ(fixture().logoffs, 1) << "the last release logs off";
    EXPECT_EQ(provider.uninitializes, 1);
    EXPECT_THROW(ReleaseThreadMapiSession(), vcl::Exception);
    // Each thread has a session of its own.
    AcquireThreadMapiSession();
    std::thread other([] {
        AcquireThreadMapiSession();
        EXPECT_EQ(ThreadMapiSessionCount(), 2);
        ReleaseThreadMapiSession();
    });
    other.join();
    ReleaseThreadMapiSession();
}

TEST_F(LoggedOnSessionTest, AFailedLogonIsRetriedOnTheNextGet) {
    provider.logonResult = static_cast<HRESULT>(0x80040111u);
    AcquireThreadMapiSession();
    EXPECT_FALSE(GetThreadMapiSession().LoggedOn());
    provider.logonResult = S_OK;
    EXPECT_TRUE(GetThreadMapiSession().LoggedOn());
    ReleaseThreadMapiSession();
}

TEST_F(LoggedOnSessionTest, StoresSkipTheHiddenServiceAndFindTheDefault) {
    auto& stores = fixture().storesTable;
    stores.push_back(Store({1, 1}, 0, {9, 9}));  // belongs to the hidden service: skipped
    stores.push_back(Store({2, 2}, 1));          // the default store
    stores.push_back(Store({3, 3}, -1, {8}));    // no default flag; another service
    stores.push_back(Store({2, 2}, -1));         // no default flag, the default's id
    fixture().serviceAdmin->services.push_back(Service({9, 9}, "RuvoDI"));
    fixture().serviceAdmin->services.push_back(Service({8}, "MSPST MS"));
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());
    TZemMsgStores& list = session.GetMsgStores();
    ASSERT_EQ(list.GetCount(), 3);
    // Counted in the list, not the table; the last store found default is the one kept.
    EXPECT_EQ(list.DefaultIndex(), 2);
    EXPECT_EQ(list.GetStore(-2)->GetEntryID().GetHexString(), "0202");
    EXPECT_FALSE(list.GetStore(1)->IsDefault());
    EXPECT_TRUE(list.GetStore(2)->IsDefault()) << "its id equals the default store's";
    EXPECT_EQ(list.FindStoreByHex("0303"), list.GetStore(1));
    EXPECT_EQ(list.FindStoreByHex("0404"), nullptr);
    EXPECT_EQ(list.GetStore(7), nullptr);

    TZemMsgServices& services = session.GetServiceAdmin().GetServices();
    ASSERT_EQ(services.GetCount(), 2);
    EXPECT_EQ(services.GetService(1)->ServiceName, "MSPST MS");
    EXPECT_EQ(services.GetService(1)->DisplayName, "MSPST MS display");
    EXPECT_EQ(services.GetService(0)->ServiceUID.GetHexString(), "0909");
    EXPECT_EQ(services.GetService(2), nullptr);

    // The cached list is never refreshed; a new one sees the current table.
    stores.push_back(Store({4, 4}, 0));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(session.NewMsgStores()->GetCount(), 4);
}

TEST_F(LoggedOnSessionTest, AFailingTableGivesNoStoresAndLoadsAgainLater) {
    fixture().storesTableResult = static_cast<HRESULT>(0x80040111u);
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());
    EXPECT_EQ(session.GetMsgStores().GetCount(), 0);
    fixture().storesTableResult = S_OK;
    fixture().storesTable.push_back(Store({5}, 1));
    EXPECT_EQ(session.GetMsgStores().GetCount(), 1);

    // A non-default store with a service uid needs the services table: its failure discards
    // the whole list too.
    fixture().storesTable.push_back(Store({6}, 0, {7}));
    fixture().serviceAdmin->tableResult = MAPI_E_NO_ACCESS;
    EXPECT_EQ(session.NewMsgStores()->GetCount(), 0);
    fixture().adminResult = MAPI_E_NO_ACCESS;
    TZemMapiSession other;
    ASSERT_TRUE(other.Logon());
    EXPECT_EQ(other.GetMsgStores().GetCount(), 0);
    EXPECT_EQ(other.GetServiceAdmin().GetServices().GetCount(), 0);
}

TEST_F(LoggedOnSessionTest, OpenEntryGivesOnlyTheWantedKind) {
    auto store = fixture().AddStore({0x01, 0x0A}, "Personal Folders", 1);
    auto inbox = fixture().AddFolder(*store, nullptr, {0x01, 0x10}, "Inbox", "IPF.Note");
    auto note = fixture().AddMessage(*inbox, {0x01, 0x20}, "IPM.Note");
    note->Set(PR_SUBJECT, std::string("Lunch"));
    auto user = std::make_shared<fixture::TFixtureMailUser>();
    user->Set(PR_DISPLAY_NAME, std::string("Ann Lee"));
    user->Set(PR_EMAIL_ADDRESS, std::string("ann@example.org"));
    user->Set(PR_ADDRTYPE, std::string("SMTP"));
    fixture().Register({0x01, 0x30}, MAPI_MAILUSER, user);
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());

    struct Case {
        const char* hex;
        TMapiObjectType kind;
        bool found;
    } cases[] =
        {
            {"010A", motStore, true},     {"0110", motFolder, true},
            {"0120", motMessage, true},   {"0120", motMailMessage, true},
            {"0120", motFolder, false},  // a message's id asked as a folder
            {"0110", motMessage, false},  {"0130", motMailUser, true},
            {"0130", motDistList, false}, {"0199", motFolder, false},
            {"0110", motAttach, false},  // a kind that is never opened
            {"", motFolder, false},
        };
    for (const auto& c : cases) {
        EXPECT_EQ(session.OpenEntryByHex(c.hex, c.kind) != nullptr, c.found)
            << c.hex << " as " << int(c.kind);
    }
    auto mail = session.OpenEntryByHex("0120", motMailMessage);
    ASSERT_NE(dynamic_cast<TZemMapiMessageMail*>(mail.get()), nullptr);
    EXPECT_EQ(static_cast<TZemMapiMessage*>(mail.get())->Subject(), "Lunch");
    auto folder = session.OpenEntryByHex("0110", motFolder);
    EXPECT_EQ(static_cast<TZemMapiFolder*>(folder.get())->GetDisplayName(), "Inbox");
    EXPECT_EQ(fixture().writeOpens, 0);

    EXPECT_EQ(session.GetIdentity(), nullptr) << "no identity yet";
    fixture().identity = {0x01, 0x30};
    TZemMapiContact* me = session.GetIdentity();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->SMTPAddress, "ann@example.org");
    EXPECT_EQ(session.GetIdentity(), me) << "kept";
}

TEST_F(LoggedOnSessionTest, CompareEntryIdsNeedsBothIds) {
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());
    const TZemEntryID a = TZemEntryID::CreateFromHex("0102");
    EXPECT_TRUE(session.CompareEntryIDs(a, TZemEntryID::CreateFromHex("0102")));
    EXPECT_FALSE(session.CompareEntryIDs(a, TZemEntryID::CreateFromHex("0103")));
    EXPECT_FALSE(session.CompareEntryIDs(a, TZemEntryID()));
    session.Logoff();
    EXPECT_FALSE(session.LoggedOn());
    EXPECT_FALSE(session.CompareEntryIDs(a, a)) << "no session";
}

}  // namespace
}  // namespace MailReaders::testing
