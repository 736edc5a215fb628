#include "mapi/AdviseSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapiTestProvider.h"
#include "mapi/MapiSession.h"
#include "platform/MainLoop.h"

namespace MailReaders::testing {
namespace {

TMapiNotification Event(std::uint32_t type, std::uint32_t objectType, TEntryIdBytes id,
                        TEntryIdBytes parent = {}, TEntryIdBytes oldID = {},
                        TEntryIdBytes oldParent = {}) {
    TMapiNotification notification;
    notification.eventType = type;
    notification.objectType = objectType;
    notification.entryID = std::move(id);
    notification.parentID = std::move(parent);
    notification.oldID = std::move(oldID);
    notification.oldParentID = std::move(oldParent);
    return notification;
}

class AdviseSinkTest : public MapiLoggedOnTest {
protected:
    void SetUp() override {
        MapiLoggedOnTest::SetUp();
        store = fixture().AddStore({0x00, 0x01}, "Personal Folders", 1);
        ASSERT_TRUE(session.Logon());
    }
    TZemMsgStore& Listed() { return *session.GetMsgStores().GetStore(0); }
    // Every handler set between one BeginUpdate and EndUpdate, each logging what it got.
    void SetAll(TZemAdviseSink& sink) {
        sink.BeginUpdate();
        sink.SetOnNewMail([this](const TZemEntryID& id, const TZemEntryID& parent) {
            log.push_back("new " + id.GetHexString() + " in " + parent.GetHexString());
        });
        sink.SetOnObjectCreated(
            [this](TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID&) {
                log.push_back("created " + std::to_string(kind) + " " + id.GetHexString());
            });
        sink.SetOnObjectDeleted(
            [this](TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID&) {
                log.push_back("deleted " + std::to_string(kind) + " " + id.GetHexString());
            });
        sink.SetOnObjectMoved([this](TMapiObjectType, const TZemEntryID& id,
                                     const TZemEntryID& parent, const TZemEntryID& oldID,
                                     const TZemEntryID& oldParent) {
            log.push_back("moved " + oldID.GetHexString() + "@" + oldParent.GetHexString() +
                          " to " + id.GetHexString() + "@" + parent.GetHexString());
        });
        sink.SetOnObjectCopied([this](TMapiObjectType, const TZemEntryID& id, const TZemEntryID&,
                                      const TZemEntryID& oldParent) {
            log.push_back("copied " + id.GetHexString() + " from " + oldParent.GetHexString());
        });
        sink.SetOnObjectModified([this](TMapiObjectType, const TZemEntryID& id,
                                        const TZemPropTagArray& tags) {
            log.push_back("modified " + id.GetHexString() + " " + std::to_string(tags.GetCount()) +
                          (tags.ContainsAny({PR_SUBJECT_TAG, 0x12345678}) ? " subject" : ""));
        });
        sink.EndUpdate();
    }
    static constexpr std::uint32_t PR_SUBJECT_TAG = 0x0037001E;

    TZemMapiSession session;
    std::shared_ptr<fixture::TFixtureStore> store;
    std::vector<std::string> log;
};

TEST_F(AdviseSinkTest, OneAdviseForEveryHandlerSetInOneUpdate) {
    auto sink = Listed().CreateAdviseSink();
    SetAll(*sink);
    EXPECT_EQ(store->advisesMade, 1);
    ASSERT_EQ(store->advises.size(), 1u);
    EXPECT_EQ(store->advises.begin()->second.mask, 0x7Eu);
    EXPECT_EQ(sink->EventMask(), 0x7Eu);
    EXPECT_NE(sink->Connection(), 0u);
    SetAll(*sink);
    EXPECT_EQ(store->advisesMade, 1) << "the same mask: no new advise";

    sink->SetOnNewMail(nullptr);
    EXPECT_EQ(store->advisesMade, 2);
    EXPECT_EQ(store->unadvisesMade, 1);
    EXPECT_EQ(store->advises.begin()->second.mask, 0x7Cu);

    sink.reset();
    EXPECT_TRUE(store->advises.empty()) << "destruction unadvises";
}

TEST_F(AdviseSinkTest, ClearingEveryHandlerUnadvises) {
    auto sink = Listed().CreateAdviseSink();
    sink->SetOnObjectDeleted([](TMapiObjectType, const TZemEntryID&, const TZemEntryID&) {});
    EXPECT_EQ(store->advises.begin()->second.mask, fnevObjectDeleted);
    sink->SetOnObjectDeleted(nullptr);
    EXPECT_EQ(sink->Connection(), 0u);
    EXPECT_TRUE(store->advises.empty());
    EXPECT_EQ(store->advisesMade, 1);
}

TEST_F(AdviseSinkTest, NotificationsReachTheirHandlers) {
    auto sink = Listed().CreateAdviseSink();
    SetAll(*sink);
    TMapiNotification modified = Event(fnevObjectModified, MAPI_MESSAGE, {0x21});
    TMapiNotification subject = Event(fnevObjectModified, MAPI_MESSAGE, {0x22});
    subject.propTags = std::vector<std::uint32_t>{0x0E070003, PR_SUBJECT_TAG};
    store->Notify({Event(fnevNewMail, MAPI_MESSAGE, {0x20}, {0x11}),
                   Event(fnevObjectCreated, MAPI_FOLDER, {0x12}, {0x10}),
                   Event(fnevObjectDeleted, MAPI_MESSAGE, {0x20}, {0x11}),
                   Event(fnevObjectMoved, MAPI_MESSAGE, {0x23}, {0x12}, {0x20}, {0x11}),
                   Event(fnevObjectCopied, MAPI_MESSAGE, {0x24}, {0x12}, {0x20}, {0x11}), modified,
                   subject, Event(fnevTableModified, MAPI_FOLDER, {0x12})});
    EXPECT_EQ(log, (std::vector<std::string>{"new 20 in 11", "created 2 12", "deleted 4 20",
                                             "moved 20@11 to 23@12", "copied 24 from 11",
                                             "modified 21 0", "modified 22 2 subject"}));
}

TEST_F(AdviseSinkTest, NotificationsRunOnTheAdvisingThreadsLoop) {
    platform::TMainLoop loop;
    SetNotificationLoop(&loop);
    auto sink = Listed().CreateAdviseSink();
    SetAll(*sink);
    SetNotificationLoop(nullptr);
    std::thread provider(
        [&] { store->Notify({Event(fnevNewMail, MAPI_MESSAGE, {0x20}, {0x11})}); });
    provider.join();
    EXPECT_TRUE(log.empty());
    loop.ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"new 20 in 11"}));
}

TEST_F(AdviseSinkTest, ANotificationAfterTheSinkEndedIsDropped) {
    auto sink = Listed().CreateAdviseSink();
    SetAll(*sink);
    std::shared_ptr<IMapiAdviseSink> held = store->advises.begin()->second.sink;
    sink.reset();
    EXPECT_EQ(held->OnNotify({Event(fnevNewMail, MAPI_MESSAGE, {0x20})}), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(AdviseSinkTest, AStoreThatCannotOpenAdvisesNothing) {
    store->getPropsResult = MAPI_E_NO_ACCESS;
    auto sink = Listed().CreateAdviseSink();
    SetAll(*sink);
    EXPECT_EQ(sink->Connection(), 0u);
    EXPECT_EQ(store->advisesMade, 0);
    sink.reset();
    EXPECT_EQ(store->unadvisesMade, 0);
}

}  // namespace
}  // namespace MailReaders::testing
