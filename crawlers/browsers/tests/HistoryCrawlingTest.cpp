// Browser history: the Mork history file of the profile (a hand-made fixture, see
// testdata/browsers/NOTES.txt) becomes one document per visited page; pages visited again are
// indexed again, pages gone from the history removed, the other browsers' pages left alone.
#include "crawlers/browsers/HistoryCrawling.h"

#include <filesystem>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlerstest/BrowserTestSupport.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class HistoryCrawlingTest : public BrowserCrawlerTest {
protected:
    void SetUp() override {
        BrowserCrawlerTest::SetUp();
        m_profile = MakeFirefoxProfile();
        m_history = ReadTestData("browsers/history.dat");
        ASSERT_FALSE(m_history.empty());
    }
    std::int32_t CrawlPages(std::vector<TRun> runs) {
        std::int32_t n = 0;
        for (const TRun& run : runs) {
            n += run.className == "TFirefoxHistoryIndexingOperation" ? 1 : 0;
        }
        return n;
    }
    double DocumentDate(std::int32_t id) {
        double date = 0;
        EXPECT_TRUE(m_index->GetDocumentDate(id, date));
        return date;
    }
    std::string m_profile;
    std::string m_history;
};

const std::vector<std::string> kPages = {
    "http://news.example.com/today",
    "http://wiki.example.org/Page_(disambiguation)",
    "http://www.example.org/travel/koeln.html",
    "https://secure.example.net:8443/login?next=%2Fhome",
};

TEST_F(HistoryCrawlingTest, PagesOfTheHistoryFileAreIndexed) {
    WriteFile(m_profile + "history.dat", m_history);
    Queue(new TFirefoxHistoryCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otHistory)), kPages);

    const std::int32_t koeln = Find(kPages[2]);
    ASSERT_NE(koeln, -1);
    EXPECT_EQ(FieldText(koeln, Fields::kFavoriteHistoryPageTitle), "K\xC3\xB6ln travel guide");
    EXPECT_EQ(FieldText(koeln, Fields::kDisplayFolder), "Firefox History/");
    EXPECT_EQ(FieldText(koeln, Fields::kFavoriteHistoryURL), kPages[2]);
    EXPECT_EQ(FieldText(koeln, Fields::kFileExtension), ".url");
    EXPECT_EQ(FieldText(koeln, Fields::kTopic), "5");
    EXPECT_DOUBLE_EQ(DocumentDate(koeln), Zem::UTCToLocalDateTime(39083.0));  // 2007-01-01
    // Without a title: the host name, else the network location; a date of 0 is 1970-01-01.
    EXPECT_EQ(FieldText(Find(kPages[0]), Fields::kFavoriteHistoryPageTitle), "news.example.com");
    const std::int32_t secure = Find(kPages[3]);
    EXPECT_EQ(FieldText(secure, Fields::kFavoriteHistoryPageTitle), "secure.example.net:8443");
    EXPECT_DOUBLE_EQ(DocumentDate(secure), Zem::UTCToLocalDateTime(25569.0));
    EXPECT_EQ(FieldText(Find(kPages[1]), Fields::kFavoriteHistoryPageTitle),
              "Page (disambiguation)");
    EXPECT_EQ(Count("@FavoriteHistoryPageTitle=k\xC3\xB6ln"), 1);
    EXPECT_EQ(Count("@FavoriteHistoryURL=wiki"), 1);
    EXPECT_EQ(Find("http://meta.example.invalid/"), -1);
}

TEST_F(HistoryCrawlingTest, OnlyPagesVisitedAgainAreIndexedAgain) {
    WriteFile(m_profile + "history.dat", m_history);
    Queue(new TFirefoxHistoryCrawlingOperation);
    EXPECT_EQ(CrawlPages(RunQueued()), 4);
    const std::int32_t news = Find(kPages[0]);
    Queue(new TFirefoxHistoryCrawlingOperation);
    EXPECT_EQ(CrawlPages(RunQueued()), 0);
    EXPECT_EQ(Find(kPages[0]), news);

    std::string later = m_history;
    later.replace(later.find("1170000000000000)(^88=news"), 16, "1190000000000000");
    WriteFile(m_profile + "history.dat", later);
    Queue(new TFirefoxHistoryCrawlingOperation);
    EXPECT_EQ(CrawlPages(RunQueued()), 1);
    EXPECT_NE(Find(kPages[0]), news);
    EXPECT_EQ(Uris(TopicQuery(otHistory)), kPages);
}

// The clean-up takes the crawling browser's own pages only, and none when its history file is
// missing or damaged.
TEST_F(HistoryCrawlingTest, CleanUpKeepsOtherBrowsersAndUnreadableHistories) {
    WriteFile(m_profile + "history.dat", m_history);
    Queue(new TFirefoxHistoryCrawlingOperation);
    RunQueued();
    // A page of the suite's history (its own crawl would need the suite's profile).
    TMozillaHistoryIndexingOperation suite("http://suite.example/", "suite.example", "Suite",
                                           40000);
    std::uint32_t delay = 0;
    ASSERT_TRUE(suite.Execute(delay));
    ASSERT_EQ(Uris(TopicQuery(otHistory)).size(), 5u);
    EXPECT_EQ(FieldText(Find("http://suite.example/"), Fields::kDisplayFolder), "Mozilla History/");

    for (const std::string& damaged :
         {std::string("// <!-- <mdb:mork:z v=\"1.4\"/> -->\n{1:^80 [1"), std::string()}) {
        WriteFile(m_profile + "history.dat", damaged);
        Queue(new TFirefoxHistoryCrawlingOperation);
        RunQueued();
        EXPECT_EQ(Uris(TopicQuery(otHistory)).size(), 5u) << damaged;
    }
    std::filesystem::remove(m_profile + "history.dat");
    Queue(new TFirefoxHistoryCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otHistory)).size(), 5u);

    // A page gone from the history goes; the suite's page stays.
    std::string fewer = m_history;
    const std::size_t row = fewer.find("[2(");
    fewer.erase(row, fewer.find('\n', row) - row);
    WriteFile(m_profile + "history.dat", fewer);
    Queue(new TFirefoxHistoryCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otHistory)),
              (std::vector<std::string>{"http://suite.example/", kPages[1], kPages[2], kPages[3]}));
}

TEST_F(HistoryCrawlingTest, MoreRecentVisitsRunFirstAndTheOptionGates) {
    TFirefoxHistoryIndexingOperation older("http://a/", "", "", 40000);
    TFirefoxHistoryIndexingOperation newer("http://b/", "", "", 40001);
    EXPECT_EQ(older.Compare(newer), 1);
    EXPECT_EQ(newer.Compare(older), -1);
    EXPECT_EQ(older.Compare(older), 0);

    WriteFile(m_profile + "history.dat", m_history);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexHistoryFirefox, false);
    Queue(new TFirefoxHistoryCrawlingOperation);
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    // Without a profile the crawl does not run either.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexHistoryFirefox, true);
    std::filesystem::remove_all(m_home + ".config");
    Queue(new TFirefoxHistoryCrawlingOperation);
    EXPECT_FALSE(RunQueued()[0].executed);
    EXPECT_TRUE(Uris(TopicQuery(otHistory)).empty());
}

}  // namespace
}  // namespace Crawlers::testing
