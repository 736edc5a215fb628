/*
 * Checks which operations a refresh of the index queues, given the user's options and the mail
 * programs found below HOME. The fixture points HOME at an empty folder and installs an operation
 * sink that notes the class name of each operation handed to it and deletes the operation instead
 * of running it. A test sets options, may copy in a Thunderbird profile, refreshes a topic and
 * compares the names in their order. The sources take part while the fixture's TIndexingSources
 * object lives. Other tests look up operation classes by name and read back the mail folder
 * filters stored at the first run.
 */
#include "app/IndexingSources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ClassRepository.h"
#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "readers/mail/MailFolderTrees.h"

namespace App {
namespace {

using Keys = UserKeys;

// A configuration of its own, a HOME without any mail program, and the queued operations'
// class names.
class IndexingSourcesTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // Copied into a string, because the pointer from getenv may not stay valid once setenv
        // replaces the variable.
        if (const char* home = std::getenv("HOME")) {
            m_oldHome = home;
        }
        m_home = m_root + "home/";
        std::filesystem::create_directories(m_home);
        ::setenv("HOME", m_home.c_str(), 1);
        // The sink owns what it is given, so it has to delete the operation, and it reads the
        // class name before that. The lambda holds this, which is why TearDown takes the sink out
        // again before the fixture goes.
        Crawlers::SetOperationSink(
            [this](IndexEngine::TIndexingOperation* operation, std::uint32_t) {
                m_queued.push_back(operation->ClassName());
                delete operation;
            });
        m_sources = std::make_unique<TIndexingSources>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the sources go while the sink is still in place, and HOME
        // leaves the test's folder before the base class cleans up. After a test that has reset
        // m_sources itself, this reset does nothing.
        m_sources.reset();
        Crawlers::SetOperationSink(nullptr);
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ConfigTest::TearDown();
    }
    // The fixture profile that Thunderbird made, as the user's default profile.
    void InstallThunderbirdProfile() {
        // The target's parent must exist, which SetUp has seen to. Without the recursive option
        // the files in the profile's subfolders would not be copied.
        std::filesystem::copy(VREL_TESTDATA_DIR "/thunderbird", m_home + ".thunderbird",
                              std::filesystem::copy_options::recursive);
    }
    void Set(std::int32_t key, bool value) { GetAppConfig().UserSection().SetBoolean(key, value); }
    bool Get(std::int32_t key) { return GetAppConfig().UserSection().GetBoolean(key); }
    // Starts from an empty list and a zero count, so both describe this one call. The result is a
    // copy of the names; the number of times the folder callback ran is left in m_folderQueues, to
    // be read after the call.
    std::vector<std::string> Refresh(std::int32_t topic, bool fullCleanUp = false) {
        m_queued.clear();
        m_folderQueues = 0;
        RefreshIndexTopic(topic, fullCleanUp, [this] { ++m_folderQueues; });
        return m_queued;
    }

    std::string m_home;
    std::string m_oldHome;
    std::vector<std::string> m_queued;
    int m_folderQueues = 0;
    std::unique_ptr<TIndexingSources> m_sources;
};

using Names = std::vector<std::string>;

// Needs the profile: the contacts crawl is expected here, while SourcesThatAreNotThereQueueNothing
// turns on the same option without a profile and gets just the clean-up.
TEST_F(IndexingSourcesTest, EachTopicQueuesTheCrawlsOfItsEnabledSources) {
    InstallThunderbirdProfile();
    for (std::int32_t key : {Keys::IndexFavoritesMozilla, Keys::IndexFavoritesFirefox,
                             Keys::IndexHistoryFirefox, Keys::IndexHistoryNetscape,
                             Keys::IndexThunderbirdMails, Keys::IndexContactsThunderbird}) {
        Set(key, true);
    }
    // Switched off explicitly, so that the expected lists do not depend on the defaults of these
    // options.
    for (std::int32_t key :
         {Keys::IndexFavoritesIE, Keys::IndexFavoritesNetscape, Keys::IndexHistoryIE,
          Keys::IndexHistoryMozilla, Keys::IndexOutlookMails, Keys::IndexContactsOutlook,
          Keys::IndexContactsMSN}) {
        Set(key, false);
    }
    struct TCase {
        std::int32_t topic;
        bool full;
        Names queued;
        int folderQueues;
    };
    // The lists are compared in order: a category's clean-up comes first, then the crawls of its
    // enabled sources. For otHistory, Firefox and Netscape are on and IE and Mozilla are off,
    // which gives the clean-up and two crawls. Music and files queue no operation here; they call
    // the folder callback once instead.
    const TCase cases[] = {
        {IndexEngine::otMusic, false, {}, 1},
        {IndexEngine::otFiles, true, {}, 1},
        {IndexEngine::otFavorites,
         false,
         {"TFavoritesIndexCleanupOperation", "TMozillaCrawlingOperation",
          "TFirefoxCrawlingOperation"},
         0},
        {IndexEngine::otHistory,
         false,
         {"THistoryIndexCleanupOperation", "TFirefoxHistoryCrawlingOperation",
          "TNetscapeHistoryCrawlingOperation"},
         0},
        {IndexEngine::otEMails,
         false,
         {"TEmailsIndexCleanupOperation", "TThunderbirdMailCrawlingOperation"},
         0},
        {IndexEngine::otContacts,
         false,
         {"TContactsIndexCleanupOperation", "TTBContactsCrawlingOperation"},
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(Refresh(c.topic, c.full), c.queued);
        // Has to follow the Refresh above, which resets and then counts m_folderQueues.
        EXPECT_EQ(m_folderQueues, c.folderQueues);
    }
    // The whole index: the folders once, then every category.
    const Names whole = Refresh(-1);
    EXPECT_EQ(m_folderQueues, 1);
    // Counts rather than positions: a source that was queued twice in the whole refresh would give
    // 2 and fail.
    for (const char* name :
         {"TMozillaCrawlingOperation", "TFirefoxCrawlingOperation",
          "TFirefoxHistoryCrawlingOperation", "TNetscapeHistoryCrawlingOperation",
          "TThunderbirdMailCrawlingOperation", "TTBContactsCrawlingOperation"}) {
        EXPECT_EQ(std::count(whole.begin(), whole.end(), name), 1) << name;
    }
    // Without clean-ups at start.
    m_queued.clear();
    // This call does not go through Refresh, hence the clearing by hand; names left from the whole
    // refresh would make the Thunderbird count 2. The folder callback is empty because the folders
    // are not looked at here.
    RefreshAllSources([] {});
    EXPECT_EQ(std::count(m_queued.begin(), m_queued.end(), "TEmailsIndexCleanupOperation"), 0);
    EXPECT_EQ(std::count(m_queued.begin(), m_queued.end(), "TThunderbirdMailCrawlingOperation"), 1);
}

// Looks the classes up by text, so a class renamed or left out of the registration shows as a null
// result under its name. The test stops at the lookup and creates no operation.
TEST_F(IndexingSourcesTest, EveryCrawlersOperationLoadsByItsSavedName) {
    RegisterIndexingOperationClasses();
    for (const char* name : {"TThunderbirdMailCrawlingOperation",
                             "TThunderbirdFolderCrawlingOperation",
                             "TThunderbirdMailIndexingOperation",
                             "TThunderbirdMailAttachmentIndexingOperation",
                             "TMozillaCrawlingOperation",
                             "TFirefoxFavoritesFolderIndexingOperation",
                             "TNetscapeFavoritesFileIndexingOperation",
                             "TFirefoxHistoryCrawlingOperation",
                             "TMozillaHistoryIndexingOperation",
                             "TIEHistoryCrawlingOperation",
                             "TTBContactsCrawlingOperation",
                             "TWABContactsCrawlingOperation",
                             "TMSNContactsCrawlingOperation",
                             "TOutlookCrawlAllStores",
                             "TOutlookCrawlFolder",
                             "TOutlookMailIndexingOperation",
                             "TOutlookContactsCrawlingOperation",
                             "TEmailsIndexCleanupOperation",
                             "TContactsIndexCleanupOperation",
                             "TFavoritesIndexCleanupOperation",
                             "THistoryIndexCleanupOperation",
                             "TFilesIndexCleanupOperation",
                             "TDocumentsCleanupOperation",
                             "TFoldersCleanupOperation",
                             "TConfigUpdateOperation",
                             "TOutlookExpressMailCrawlingOperation",
                             "TOutlookExpressMailFolderCrawlingOperation",
                             "TOutlookExpressMailIndexingOperation",
                             "TEudoraMailCrawlingOperation",
                             "TEudoraMBXCrawlingOperation",
                             "TEudoraMailIndexingOperation",
                             "TEudoraMailAttachmentIndexingOperation"}) {
        EXPECT_NE(Zem::GetRepositoryClass(name), nullptr) << name;
    }
}

TEST_F(IndexingSourcesTest, SourcesThatAreNotThereQueueNothing) {
    // No mail profile, no address book, no messenger, no Outlook: the options stay on for the
    // mail (the crawl finds no profile) and the unavailable contact sources are switched off.
    for (std::int32_t key :
         {Keys::IndexThunderbirdMails, Keys::IndexContactsOutlookExpress, Keys::IndexContactsMSN,
          Keys::IndexContactsThunderbird, Keys::IndexOutlookMails, Keys::IndexContactsOutlook}) {
        Set(key, true);
    }
    // One name in the list means that the clean-up is still queued although no crawl follows it.
    EXPECT_EQ(Refresh(IndexEngine::otEMails), Names{"TEmailsIndexCleanupOperation"});
    EXPECT_EQ(Refresh(IndexEngine::otContacts), Names{"TContactsIndexCleanupOperation"});
    // Refreshing the contacts topic changes the stored options, so these checks must come after
    // it; the three were set to true above.
    EXPECT_FALSE(Get(Keys::IndexContactsOutlookExpress));
    EXPECT_FALSE(Get(Keys::IndexContactsThunderbird));
    EXPECT_FALSE(Get(Keys::IndexContactsOutlook));
    // The Outlook change monitor made and refreshed at start watches nothing, and says nothing.
    m_queued.clear();
    // The list was cleared just before, so a name in it at the end could come only from making or
    // refreshing the monitor.
    Crawlers::TQuorOutlookChangeMonitor monitor;
    monitor.Refresh();
    EXPECT_EQ(monitor.SinkCount(), 0u);
    EXPECT_TRUE(m_queued.empty());
}

TEST_F(IndexingSourcesTest, RemovedSourcesQueueNothing) {
    InstallThunderbirdProfile();
    Set(Keys::IndexThunderbirdMails, true);
    // With the same profile and option the first test gets a Thunderbird crawl after the clean-up.
    // Destroying the sources object is what takes the crawl away.
    m_sources.reset();
    EXPECT_EQ(Refresh(IndexEngine::otEMails), Names{"TEmailsIndexCleanupOperation"});
}

TEST_F(IndexingSourcesTest, TheFirstRunIncludesTheProfilesFoldersButTheLeftOutOnes) {
    InstallThunderbirdProfile();
    Set(Keys::IndexThunderbirdMails, true);
    // Has to run after the profile is in place and before the filters are loaded: it stores the
    // choices that the rest of the test reads back.
    ApplyDefaultMailFolderChoices();
    Crawlers::TFolderList included;
    Crawlers::TFolderList excluded;
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    ASSERT_FALSE(included.empty());
    // Counted by reference: AddRef takes the test's hold on the tree and Release below gives it
    // back. The folders are reached through the tree, so the walk lies between the two.
    Readers::TTBFolderTree* tree = new Readers::TTBFolderTree();
    tree->AddRef();
    int indexed = 0;
    int leftOut = 0;
    int unsent = 0;
    // A std::function, because the lambda calls itself by name for the subfolders.
    std::function<void(const Readers::TTBFolder&)> walk = [&](const Readers::TTBFolder& folder) {
        // The outbox is told here by its name and in IsThunderbirdOutbox by its path; the two must
        // agree for each folder visited.
        const bool outbox = folder.GetName() == "Unsent Messages";
        EXPECT_EQ(Crawlers::IsThunderbirdOutbox(folder.GetPath()), outbox) << folder.GetPath();
        unsent += outbox ? 1 : 0;
        // A folder is expected in the index if its path is not an excluded one and it is not the
        // outbox. For "Unsent Messages" this is false whatever IsExcludedMailFolder says, so it
        // adds one to leftOut as well as to unsent.
        const bool expected = !Crawlers::IsExcludedMailFolder(folder.GetPath()) && !outbox;
        EXPECT_EQ(Crawlers::TOptionEmailsFrm::IsThunderbirdFolderIndexed(folder), expected)
            << folder.GetPath();
        ++(expected ? indexed : leftOut);
        for (const auto& sub : folder.SubFolders) {
            walk(*sub);
        }
    };
    for (const auto& root : tree->Roots) {
        walk(*root);
    }
    tree->Release();
    // The fixture has an Inbox, a Trash and the outbox ("Unsent Messages") at least.
    EXPECT_GT(indexed, 0);
    EXPECT_GT(leftOut, 0);
    // Exactly one, so the outbox rule has been tried on a real folder and has not caught a second
    // one.
    EXPECT_EQ(unsent, 1);
    EXPECT_TRUE(Get(Keys::IndexThunderbirdMails));
}

// The counterpart of the test before: the option is on, but with no profile there are no folders
// to choose from, and both lists load empty.
TEST_F(IndexingSourcesTest, WithoutAProfileTheFirstRunStoresNoFilter) {
    Set(Keys::IndexThunderbirdMails, true);
    ApplyDefaultMailFolderChoices();
    Crawlers::TFolderList included;
    Crawlers::TFolderList excluded;
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    EXPECT_TRUE(included.empty());
    EXPECT_TRUE(excluded.empty());
}

}  // namespace
}  // namespace App
