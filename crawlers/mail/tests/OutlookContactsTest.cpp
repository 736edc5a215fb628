/*
 * Checks how contacts enter the index from two sources, the store's contacts folder and the Global
 * Address List, and how they leave it again. CrawlContacts runs a whole crawl; a test then changes
 * a setting or the directory, runs again and looks the documents up. Store entries have a URI of
 * "outlook:" plus their identifier, directory entries one of "outlookcontact" plus theirs.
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

TEST_F(OutlookStoreTest, ContactsDistributionListsAndTheGlobalAddressListAreIndexed) {
    // Set before the crawl, so that B001 and B002 are taken along with the store's 0031 and 0032.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlookGAL, true);
    CrawlContacts();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0031", "outlook:0032",
                                                "outlookcontactB001", "outlookcontactB002"}));
    const std::int32_t carl = Find("outlook:0031");
    EXPECT_EQ(FieldText(carl, 1), "7");
    EXPECT_EQ(FieldText(carl, 7000), "2");
    EXPECT_EQ(FieldText(carl, 7010), "Acme Rockets");
    EXPECT_EQ(FieldText(carl, 7027), "0001");
    EXPECT_EQ(FieldText(carl, 2), "\\\\Personal Folders\\Contacts\\0031");
    EXPECT_EQ(FieldText(carl, 0), "Contacts");
    EXPECT_EQ(Count("conference"), 1);
    EXPECT_EQ(FieldText(Find("outlook:0032"), 7001), "Team list");

    const std::int32_t eve = Find("outlookcontactB001");
    EXPECT_EQ(FieldText(eve, 2), "outlookcontact\\GAL\\");
    EXPECT_EQ(FieldText(eve, 7003), "eve@example.org");
    EXPECT_EQ(FieldText(eve, 7017), "Director");
    EXPECT_EQ(FieldText(eve, 0), "Global Address List");
    // An entry without an SMTP address takes the crawl's name.
    EXPECT_EQ(FieldText(Find("outlookcontactB002"), 7001), "Finn");
    EXPECT_EQ(Count("@DocLocation=\"outlookcontact\\GAL\\\""), 2);

    // An unchanged entry is not written again; one that left the directory is removed.
    const double date = DocumentDate(eve);
    auto* gal = dynamic_cast<MailReaders::fixture::TFixtureABContainer*>(Object("A001"));
    ASSERT_NE(gal, nullptr);
    // The last entry, B002, leaves the directory; the store's contacts do not depend on it and
    // must stay.
    gal->entries.pop_back();
    CrawlContacts();
    // The document number and date are compared because a rewritten entry would still be found by
    // its URI.
    EXPECT_EQ(Find("outlookcontactB001"), eve);
    EXPECT_EQ(DocumentDate(eve), date);
    EXPECT_EQ(Find("outlookcontactB002"), -1);
    EXPECT_NE(Find("outlook:0031"), -1);
}

TEST_F(OutlookStoreTest, SwitchingContactsOffDeletesTheirDocumentsWhenTheirOperationsRun) {
    CrawlContacts();
    ASSERT_NE(Find("outlook:0031"), -1);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsOutlook, false);
    // Changing the setting removes nothing by itself. Only 0031 has an operation queued, so 0032
    // keeps its document.
    Queue(new TOutlookContactsIndexingOperation("0001", "0031"));
    RunQueued();
    EXPECT_EQ(Find("outlook:0031"), -1);
    EXPECT_NE(Find("outlook:0032"), -1);
}

}  // namespace
}  // namespace Crawlers::testing
