// The system browser's history through a fake URL cache (the cache service does not exist
// here; its default provider answers "not installed").
#include "crawlers/browsers/IEHistory.h"

#include <map>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlerstest/BrowserTestSupport.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

std::uint64_t FileTime(double dateTime) {
    Zem::TFileTime value = 0;
    Zem::DateTimeToFileTime(value, dateTime);
    return value;
}

TUrlCacheEntry Visit(const std::string& url, double lastAccess, double expire = 0) {
    TUrlCacheEntry entry;
    entry.sourceUrl = "Visited: ann@" + url;
    entry.entryType = kUrlHistoryCacheEntry | 1;
    entry.lastAccess = FileTime(lastAccess);
    entry.expire = expire == 0 ? 0 : FileTime(expire);
    entry.sizeLow = 100;
    return entry;
}

class TFakeUrlCache : public IUrlCacheProvider {
public:
    std::vector<TUrlCacheEntry> history;
    std::map<std::string, TUrlCacheEntry> pages;
    std::map<std::string, std::pair<double, std::u16string>> visits;
    bool failing = false;

    std::vector<TUrlCacheEntry> FindEntries(const std::string& pattern) override {
        if (failing) {
            throw EIECacheWindowsError(5);
        }
        patterns.push_back(pattern);
        return history;
    }
    bool GetEntry(const std::string& url, TUrlCacheEntry& entry) override {
        const auto it = pages.find(url);
        if (it == pages.end()) {
            return false;
        }
        entry = it->second;
        return true;
    }
    bool QueryUrl(const std::string& url, double& lastVisited, std::u16string& title) override {
        const auto it = visits.find(url);
        if (it == visits.end()) {
            return false;
        }
        lastVisited = it->second.first;
        title = it->second.second;
        return true;
    }
    std::vector<std::string> patterns;
};

class IEHistoryTest : public BrowserCrawlerTest {
protected:
    void SetUp() override {
        BrowserCrawlerTest::SetUp();
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexHistoryIE, true);
        m_cache = std::make_shared<TFakeUrlCache>();
        const double now = Zem::NowLocal();
        m_cache->history = {Visit("http://www.example.com/a.html", 45000),
                            Visit("http://news.example.com/", 45001),
                            Visit("https://secure.example.com/", 45002),
                            Visit("http://old.example.com/", 45003, now - 1)};
        TUrlCacheEntry page;
        page.sourceUrl = "http://www.example.com/a.html";
        page.sizeLow = 2048;
        page.headerInfo =
            std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\0Content-Type: x", 59);
        m_cache->pages[page.sourceUrl] = page;
        m_cache->visits[page.sourceUrl] = {45000.5, u"Page A"};
        SetUrlCacheProvider(m_cache);
    }
    void TearDown() override {
        SetUrlCacheProvider(nullptr);
        BrowserCrawlerTest::TearDown();
    }
    std::shared_ptr<TFakeUrlCache> m_cache;
};

TEST_F(IEHistoryTest, CacheEntriesBecomeItems) {
    struct Case {
        std::string url;
        std::uint32_t type;
        std::string expected;
    } cases[] = {
        {"Visited: ann@http://a.example/x@y", kUrlHistoryCacheEntry, "http://a.example/x@y"},
        {"Visited: http://b.example/", kUrlHistoryCacheEntry, "http://b.example/"},
        {"http://c.example/", kUrlHistoryCacheEntry, "http://c.example/"},
        {"Visited: ann@http://d.example/", 1, "Visited: ann@http://d.example/"},
    };
    for (const Case& c : cases) {
        TUrlCacheEntry entry;
        entry.sourceUrl = c.url;
        entry.entryType = c.type;
        EXPECT_EQ(MakeCacheItem(entry).SourceUrl, c.expected) << c.url;
    }
    TUrlCacheEntry entry = m_cache->pages.begin()->second;
    entry.sizeHigh = 1;
    const TIECacheItem item = MakeCacheItem(entry);
    EXPECT_EQ(item.ContentType, "text/html");
    EXPECT_EQ(item.HeaderInfo, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n");
    EXPECT_EQ(item.Size, 2049);
    EXPECT_EQ(item.LastAccess, 0);
}

TEST_F(IEHistoryTest, HistoryPagesAreIndexedAndExpiredOnesGo) {
    Queue(new TIEHistoryCrawlingOperation);
    RunQueued();
    EXPECT_EQ(m_cache->patterns, (std::vector<std::string>{"Visited:"}));
    // Only http pages that have not expired.
    EXPECT_EQ(
        Uris(TopicQuery(otHistory)),
        (std::vector<std::string>{"http://news.example.com/", "http://www.example.com/a.html"}));
    const std::int32_t a = Find("http://www.example.com/a.html");
    EXPECT_EQ(FieldText(a, Fields::kFavoriteHistoryPageTitle), "Page A");
    EXPECT_EQ(FieldText(a, Fields::kFileSize), "2048");
    EXPECT_EQ(FieldText(a, Fields::kDisplayFolder), kIEHistoryCaption);
    double date = 0;
    ASSERT_TRUE(m_index->GetDocumentDate(a, date));
    EXPECT_DOUBLE_EQ(date, 45000.5);
    const std::int32_t news = Find("http://news.example.com/");
    EXPECT_EQ(FieldText(news, Fields::kFavoriteHistoryPageTitle), "news.example.com");
    EXPECT_EQ(FieldText(news, Fields::kFileSize), "100");

    // A page of another browser, then the news page expires: only the news page goes.
    TFirefoxHistoryIndexingOperation firefox("http://fx.example/", "fx.example", "", 40000);
    std::uint32_t delay = 0;
    ASSERT_TRUE(firefox.Execute(delay));
    m_cache->history[1].expire = FileTime(Zem::NowLocal() - 1);
    Queue(new TIEHistoryCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otHistory)),
              (std::vector<std::string>{"http://fx.example/", "http://www.example.com/a.html"}));
}

TEST_F(IEHistoryTest, WithoutACacheNothingIsRemoved) {
    Queue(new TIEHistoryCrawlingOperation);
    RunQueued();
    ASSERT_EQ(Uris(TopicQuery(otHistory)).size(), 2u);
    m_cache->failing = true;
    Queue(new TIEHistoryCrawlingOperation);
    auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(Uris(TopicQuery(otHistory)).size(), 2u);
    SetUrlCacheProvider(nullptr);
    Queue(new TIEHistoryCrawlingOperation);
    runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Uris(TopicQuery(otHistory)).size(), 2u);
}

}  // namespace
}  // namespace Crawlers::testing
