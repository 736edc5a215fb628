/*
 * Checks that store notifications become the right delayed queue entries, and that running those
 * entries brings the index up to date. The set-up crawls the fixture store once, so a test starts
 * from an index that already matches it. A test then refreshes a monitor, which puts a sink on
 * each watched store, and sends a hand-built event through Notify. TakeDelayed reads off the keys
 * and delays and passes the entries on to the run queue, where RunQueued can carry them out.
 * Refresh has to come before Notify, as a store without a sink reports to nobody.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "crawlerstest/OutlookTestSupport.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "platform/MainLoop.h"
#include "platform/RegistryStore.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using MailReaders::fixture::TFixtureFolder;
using MailReaders::fixture::TFixtureMessage;
using ::testing::ElementsAre;

// The change monitor: store notifications, taken on the user-interface thread's loop, become
// delayed operations on the queue.
class OutlookChangeMonitorTest : public OutlookStoreTest {
protected:
    void SetUp() override {
        OutlookStoreTest::SetUp();
        CrawlAll();
        // The pointer is borrowed: the session's map owns the store, so it is good only while that
        // entry stays in place.
        store = m_provider.session->stores[{0x00, 0x01}].get();
    }
    // Parent, old entry and old parent stay empty unless given. The property tags are no
    // parameter, so a test about a modified object sets them on the event it gets back.
    static MailReaders::TMapiNotification Event(std::uint32_t type, std::uint32_t objectType,
                                                MailReaders::TEntryIdBytes id,
                                                MailReaders::TEntryIdBytes parent = {},
                                                MailReaders::TEntryIdBytes oldID = {},
                                                MailReaders::TEntryIdBytes oldParent = {}) {
        MailReaders::TMapiNotification event;
        event.eventType = type;
        event.objectType = objectType;
        event.entryID = std::move(id);
        event.parentID = std::move(parent);
        event.oldID = std::move(oldID);
        event.oldParentID = std::move(oldParent);
        return event;
    }
    // The delayed operations' keys with their delays, then runs them as the queue would.
    std::vector<std::string> TakeDelayed() {
        // Key and delay are joined by one space, as in "TOutlookCrawlFolder0013 60000", before the
        // delay is set to 0. The entries keep their order on the way to m_queued.
        std::vector<std::string> keys;
        for (TQueued& entry : m_delayed) {
            keys.push_back(entry.operation->GetKey() + " " + std::to_string(entry.delayMs));
            entry.delayMs = 0;
            m_queued.push_back(std::move(entry));
        }
        // The entries have been moved from, and the next call must report only what was delayed
        // since.
        m_delayed.clear();
        return keys;
    }

    MailReaders::fixture::TFixtureStore* store = nullptr;
    platform::TMainLoop loop;
};

TEST_F(OutlookChangeMonitorTest, NewMailIsIndexedAfterTheMailDelayOnTheLoop) {
    // With a loop, the monitor leaves the handling to it. The tests that build a monitor without
    // one see the delayed entries as soon as Notify returns.
    TQuorOutlookChangeMonitor monitor(&loop);
    monitor.Refresh();
    ASSERT_EQ(monitor.SinkCount(), 1u);
    Load(R"(
message 0028 0011 IPM.Note
prop 0028 30080040 133000000200000000
stream 0028 1000001E "fresh arrival"
)");
    // The event arrives on a second thread. Joining it first means Notify has returned, so the
    // empty list checked next is not a matter of timing.
    std::thread provider([&] {
        store->Notify({Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x28},
                             {0x00, 0x11})});
    });
    provider.join();
    EXPECT_TRUE(DelayedKeys().empty());  // nothing before the loop ran the handler
    loop.ProcessPending();
    EXPECT_EQ(TakeDelayed(), (std::vector<std::string>{"TOutlookMailIndexingOperation0028 10000"}));
    RunQueued();
    EXPECT_EQ(Count("arrival"), 1);
}

TEST_F(OutlookChangeMonitorTest, AMovedMessageRecrawlsTheFolderItLeftAndIndexesItWhereItIs) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    TFixtureFolder& inbox = *Folder("0011");
    TFixtureFolder& projects = *Folder("0013");
    // The event only reports a move, so the fixture must already show its result: the message
    // leaves 0013, names 0011 as its parent and joins the inbox. The shared pointer keeps it alive
    // while neither folder holds it.
    std::shared_ptr<TFixtureMessage> moved = projects.messages.front();
    projects.messages.clear();
    moved->Set(0x0E090102, MailReaders::TEntryIdBytes{0x00, 0x11});
    inbox.messages.push_back(moved);
    store->Notify({Event(MailReaders::fnevObjectMoved, MailReaders::MAPI_MESSAGE, {0x00, 0x23},
                         {0x00, 0x11}, {0x00, 0x23}, {0x00, 0x13})});
    // The folder it left, 0013, is crawled after 60000 ms and the message itself indexed after
    // 10000 ms. The folder it came to, 0011, gets no crawl.
    EXPECT_EQ(TakeDelayed(), (std::vector<std::string>{"TOutlookCrawlFolder0013 60000",
                                                       "TOutlookMailIndexingOperation0023 10000"}));
    RunQueued();
    EXPECT_EQ(FieldText(Find("outlook:0023"), 2), std::string(kInbox) + "0023");
}

TEST_F(OutlookChangeMonitorTest, NotificationsQueueTheirOperations) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    MailReaders::TMapiNotification renamed =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_FOLDER, {0x00, 0x13});
    // The property tags decide what a modification leads to: this one on folder 0013 queues two
    // operations, the pair on message 0021 queues its indexing, and the single one on 0022 queues
    // nothing.
    renamed.propTags = std::vector<std::uint32_t>{0x3001001E};
    MailReaders::TMapiNotification edited =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_MESSAGE, {0x00, 0x21});
    edited.propTags = std::vector<std::uint32_t>{0x30080040, 0x0037001E};
    MailReaders::TMapiNotification flagged =
        Event(MailReaders::fnevObjectModified, MailReaders::MAPI_MESSAGE, {0x00, 0x22});
    flagged.propTags = std::vector<std::uint32_t>{0x10900003};
    // Each row pairs an event with the exact entries it must leave, in order. A deleted folder
    // needs only the clean-up below its parent, while the created folder 0011 is crawled together
    // with its sub-folder 0013. A copied message is indexed where it arrived, and its source
    // folder 0011 is left alone.
    const struct {
        MailReaders::TMapiNotification event;
        std::vector<std::string> queued;
    } rows[] = {
        {renamed, {"TOutlookSubFolderFolderCleanup0011 60000", "TOutlookCrawlFolder0013 60000"}},
        {edited, {"TOutlookMailIndexingOperation0021 10000"}},
        {flagged, {}},
        {Event(MailReaders::fnevObjectDeleted, MailReaders::MAPI_MESSAGE, {0x00, 0x21},
               {0x00, 0x11}),
         {"TOutlookCrawlFolder0011 60000"}},
        {Event(MailReaders::fnevObjectDeleted, MailReaders::MAPI_FOLDER, {0x00, 0x13},
               {0x00, 0x11}),
         {"TOutlookSubFolderFolderCleanup0011 60000"}},
        {Event(MailReaders::fnevObjectCreated, MailReaders::MAPI_FOLDER, {0x00, 0x11},
               {0xEE, 0x00, 0x01}),
         {"TOutlookCrawlFolder0011 60000", "TOutlookCrawlFolder0013 60000"}},
        {Event(MailReaders::fnevObjectCopied, MailReaders::MAPI_MESSAGE, {0x00, 0x22}, {0x00, 0x12},
               {}, {0x00, 0x11}),
         {"TOutlookMailIndexingOperation0022 10000"}},
        // A message in a folder the filter does not index.
        {Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x24}, {0x00, 0x14}),
         {}},
    };
    for (const auto& row : rows) {
        store->Notify({row.event});
        EXPECT_EQ(TakeDelayed(), row.queued) << row.event.eventType;
        // The entries are dropped without being run, so the index stays as the set-up left it and
        // no row builds on the one before.
        m_queued.clear();
    }
}

TEST_F(OutlookChangeMonitorTest, MonitoringOffRemovesEverySink) {
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    ASSERT_EQ(store->advises.size(), 1u);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, false);
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 0u);
    EXPECT_TRUE(store->advises.empty());
    store->Notify(
        {Event(MailReaders::fnevNewMail, MailReaders::MAPI_MESSAGE, {0x00, 0x21}, {0x00, 0x11})});
    EXPECT_TRUE(DelayedKeys().empty());
    // A store added to the profile is watched from the next refresh on.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, true);
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Old" IPF.Note
)");
    // Monitoring being on is not enough: the filter has to let the new store in as well before it
    // gets a sink.
    IndexFolders({"\\\\Personal Folders\\", "\\\\Archive\\"});
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 2u);
    EXPECT_EQ(store->advises.size(), 1u);
    EXPECT_EQ((m_provider.session->stores[{0x00, 0x02}]->advises.size()), 1u);
    // A store whose top folder the filter does not index is not watched either.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::EnableOutlookMonitoring, true);
    IndexFolders({"\\\\Other\\"});
    // The filter now names neither store, so this refresh takes both sinks away although
    // monitoring is still on.
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 0u);
}

TEST_F(OutlookChangeMonitorTest, AnExchangeMailboxIsNeitherCrawledNorWatched) {
    Load(R"(
store 0004 "Mailbox - Boss" exchange
folder 0061 0004 - "Inbox" IPF.Note
message 0062 0061 IPM.Note
prop 0062 30080040 133000000000000000
stream 0062 1000001E "boss words"
)");
    // Both stores pass the filter, so it is not the filter that keeps the mailbox out.
    IndexFolders({"\\\\Personal Folders\\", "\\\\Mailbox - Boss\\"});
    CrawlAll();
    EXPECT_EQ(Count("boss"), 0);
    TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 1u);
    EXPECT_TRUE((m_provider.session->stores[{0x00, 0x04}]->advises.empty()));
}

}  // namespace
}  // namespace Crawlers::testing
