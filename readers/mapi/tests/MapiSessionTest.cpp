#include "mapi/MapiSession.h"

#include <gtest/gtest.h>

#include <thread>

#include "MapiTestProvider.h"

namespace MailReaders::testing {
namespace {

TMapiPropValue Value(std::uint32_t tag, TMapiValue value) {
    TMapiPropValue prop;
    prop.tag = tag;
    prop.value = std::move(value);
    return prop;
}

TMapiRow Store(std::vector<std::uint8_t> id, int isDefault, std::vector<std::uint8_t> service = {}) {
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

TMapiRow Service(std::vector<std::uint8_t> uid, const std::string& name) {
    TMapiRow row;
    row.push_back(Value(PR_SERVICE_UID, std::move(uid)));
    row.push_back(Value(PR_SERVICE_NAME, name));
    return row;
}

class MapiSessionTest : public ::testing::Test {
protected:
    void SetUp() override { SetMapiProvider(&provider); }
    void TearDown() override { SetMapiProvider(nullptr); }
    ScratchRegistry registry;
    FakeProvider provider;
};

TEST_F(MapiSessionTest, WithoutAConfiguredOutlookNoLogonIsTried) {
    AcquireThreadMapiSession();
    TZemMapiSession& session = GetThreadMapiSession();
    EXPECT_FALSE(session.LoggedOn());
    EXPECT_EQ(provider.initializes, 0);
    EXPECT_EQ(session.GetMsgStores().GetCount(), 0);
    ReleaseThreadMapiSession();
}

TEST_F(MapiSessionTest, LogonWithTheDefaultsAndThreadUses) {
    registry.ConfigureOutlook("11.0");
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
    EXPECT_EQ(provider.object->logoffs, 1) << "the last release logs off";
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

TEST_F(MapiSessionTest, StoresSkipTheHiddenServiceAndFindTheDefault) {
    registry.ConfigureOutlook("11.0");
    auto& stores = provider.object->stores;
    stores.push_back(Store({1, 1}, 0, {9, 9}));  // belongs to the hidden service: skipped
    stores.push_back(Store({2, 2}, 1));          // the default store
    stores.push_back(Store({3, 3}, -1, {8}));    // no default flag; another service
    stores.push_back(Store({2, 2}, -1));         // no default flag, the default's id
    provider.object->services.push_back(Service({9, 9}, "RuvoDI"));
    provider.object->services.push_back(Service({8}, "MSPST MS"));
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
}

TEST_F(MapiSessionTest, AFailingStoresTableGivesNoStoresAndLoadsAgainLater) {
    registry.ConfigureOutlook("11.0");
    provider.object->storesResult = static_cast<HRESULT>(0x80040111u);
    TZemMapiSession session;
    ASSERT_TRUE(session.Logon());
    EXPECT_EQ(session.GetMsgStores().GetCount(), 0);
    provider.object->storesResult = S_OK;
    provider.object->stores.push_back(Store({5}, 1));
    EXPECT_EQ(session.GetMsgStores().GetCount(), 1);
}

}  // namespace
}  // namespace MailReaders::testing
