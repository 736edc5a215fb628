#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appconfig/AppConfig.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/RefreshRequests.h"
#include "crawlerstest/OutlookTestSupport.h"

namespace Crawlers::testing {
namespace {

using Keys = App::UserKeys;

// A crawl that stands for a source whose crawler lives elsewhere.
class TStandInCrawl : public IndexEngine::TIndexingOperation {
public:
    explicit TStandInCrawl(std::string name) : m_name(std::move(name)) {}
    std::string GetKey() override { return m_name; }
    bool Execute(std::uint32_t&) override { return true; }

private:
    std::string m_name;
};

class RefreshRequestsTest : public OutlookTest {
protected:
    void SetUp() override {
        OutlookTest::SetUp();
        for (const auto& [source, name] : kSources) {
            const std::string key = name;
            SetRefreshSource(source, [key] { return new TStandInCrawl(key); });
        }
        TOptionFilesFrm::ResetIndexedFolders();
        TOptionFilesFrm::SaveIndexLocalFolders({"/data/media/003", "/data/docs/008"});
        Set(Keys::IndexFavoritesIE, false);
        for (std::int32_t key :
             {Keys::IndexFavoritesNetscape, Keys::IndexFavoritesMozilla,
              Keys::IndexFavoritesFirefox, Keys::IndexHistoryIE, Keys::IndexHistoryMozilla,
              Keys::IndexHistoryFirefox, Keys::IndexHistoryNetscape, Keys::IndexOutlookExpressMails,
              Keys::IndexThunderbirdMails, Keys::IndexEudoraMails,
              Keys::IndexContactsOutlookExpress, Keys::IndexContactsMSN,
              Keys::IndexContactsThunderbird}) {
            Set(key, false);
        }
    }
    void TearDown() override {
        for (const auto& entry : kSources) {
            SetRefreshSource(entry.first, nullptr);
        }
        OutlookTest::TearDown();
    }
    void Set(std::int32_t key, bool value) {
        App::GetAppConfig().UserSection().SetBoolean(key, value);
    }
    // The queued operations' keys (class names for those without one), then forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> keys = QueuedKeys();
        m_queued.clear();
        return keys;
    }

    static constexpr std::pair<TRefreshSource, const char*> kSources[] = {
        {TRefreshSource::OutlookExpressMail, "oe-mail"},
        {TRefreshSource::ThunderbirdMail, "tb-mail"},
        {TRefreshSource::EudoraMail, "eudora-mail"},
        {TRefreshSource::MozillaFavorites, "mozilla-favorites"},
        {TRefreshSource::FirefoxFavorites, "firefox-favorites"},
        {TRefreshSource::NetscapeFavorites, "netscape-favorites"},
        {TRefreshSource::IEHistory, "ie-history"},
        {TRefreshSource::MozillaHistory, "mozilla-history"},
        {TRefreshSource::FirefoxHistory, "firefox-history"},
        {TRefreshSource::NetscapeHistory, "netscape-history"},
        {TRefreshSource::WABContacts, "wab-contacts"},
        {TRefreshSource::MSNContacts, "msn-contacts"},
        {TRefreshSource::ThunderbirdContacts, "tb-contacts"},
    };
};

TEST_F(RefreshRequestsTest, AWholeRefreshQueuesEverySourceThatIsOn) {
    Set(Keys::IndexHistoryFirefox, true);
    Set(Keys::IndexThunderbirdMails, true);
    Set(Keys::IndexContactsMSN, true);
    RefreshWholeIndex(2, false, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "TFilesIndexCleanupOperation", "TFolderIndexingOperation/data/media/",
                          "TFolderIndexingOperation/data/docs/", "THistoryIndexCleanupOperation",
                          "firefox-history", "TEmailsIndexCleanupOperation",
                          "TOutlookCrawlAllStores", "tb-mail", "TContactsIndexCleanupOperation",
                          "TOutlookContactsCrawlingOperation", "msn-contacts"}));
    // Without favorites or history sources no clean-up of theirs is queued, even to rebuild.
    Set(Keys::IndexHistoryFirefox, false);
    RefreshWholeIndex(0, false, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "TFolderIndexingOperation/data/media/",
                          "TFolderIndexingOperation/data/docs/", "TOutlookCrawlAllStores",
                          "tb-mail", "TOutlookContactsCrawlingOperation", "msn-contacts"}));
}

TEST_F(RefreshRequestsTest, AFolderOfTwoTopicsIsQueuedOnce) {
    RefreshFilesIndex(0, false,
                      IndexEngine::TopicBit(IndexEngine::otMusic) |
                          IndexEngine::TopicBit(IndexEngine::otPictures));
    EXPECT_EQ(Take(), (std::vector<std::string>{"TFolderIndexingOperation/data/media/"}));
}

TEST_F(RefreshRequestsTest, OneMailClientAtATime) {
    Set(Keys::IndexEudoraMails, true);
    RefreshEmailClientIndex(2, false);
    EXPECT_TRUE(Take().empty());
    RefreshEmailClientIndex(4, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"eudora-mail"}));
    RefreshEmailClientIndex(0, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"TOutlookCrawlAllStores"}));
    // Outlook switched off or not installed: nothing.
    Set(Keys::IndexOutlookMails, false);
    RefreshEmailClientIndex(0, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(RefreshRequestsTest, UnavailableContactSourcesAreSwitchedOffFirst) {
    Set(Keys::IndexContactsThunderbird, true);
    Set(Keys::IndexContactsOutlookExpress, true);
    SetRefreshSource(
        TRefreshSource::ThunderbirdContacts, [] { return new TStandInCrawl("tb-contacts"); },
        [] { return false; });
    RefreshContactsIndex(0, false);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"TOutlookContactsCrawlingOperation", "wab-contacts"}));
    EXPECT_FALSE(App::GetAppConfig().UserSection().GetBoolean(Keys::IndexContactsThunderbird));
    EXPECT_TRUE(App::GetAppConfig().UserSection().GetBoolean(Keys::IndexContactsOutlookExpress));
}

}  // namespace
}  // namespace Crawlers::testing
