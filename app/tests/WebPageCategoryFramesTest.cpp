// The favorites and history tabs of the program over the index the Firefox crawlers filled from
// the browser's own bookmarks export and the committed Mork history file: found through the
// window's command line and the automation, whose report gives each page's own properties.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "CategoryWindowTestSupport.h"
#include "OffscreenWindowTest.h"
#include "app/AutomationKernel.h"
#include "app/CategoryFrames.h"
#include "app/MainWindow.h"
#include "app/SearchFrames.h"
#include "appconfig/AppConfig.h"
#include "crawlers/browsers/FavoritesCrawling.h"
#include "crawlers/browsers/HistoryCrawling.h"
#include "crawlerstest/BrowserTestSupport.h"

namespace App {
namespace {

// Crawls a made-up Firefox profile into an index, opens the main window over it and checks that
// favorites and history stay apart. The base class supplies the index and the crawl queue; the
// profile files must be in place before the crawlers run, and the crawl must be done before the
// window is searched. Each test then asks twice: through the window's command line, comparing
// result locations, and through the automation kernel, comparing parts of its XML report.
class WebPageCategoryFramesTest : public Crawlers::testing::BrowserCrawlerTest {
protected:
    // The application object is needed before any window is made, and one start serves all the
    // tests of the suite.
    static void SetUpTestSuite() { testing::StartOffscreenApplication(); }
    void SetUp() override {
        BrowserCrawlerTest::SetUp();
        const std::string profile = MakeFirefoxProfile();
        WriteFile(profile + "bookmarks.html", ReadTestData("bookmarks/firefox-bookmarks.html"));
        WriteFile(profile + "history.dat", ReadTestData("browsers/history.dat"));
        Queue(new Crawlers::TFirefoxCrawlingOperation);
        Queue(new Crawlers::TFirefoxHistoryCrawlingOperation);
        RunQueued();
        testing::StartCategoryWindow(*m_index, m_frames, m_frm);
    }
    void TearDown() override {
        // The window goes before the frames, and both before the base class tears down, because
        // they were started over its index. Left to the destructors, they would outlive that
        // teardown.
        m_frm.reset();
        m_frames.reset();
        BrowserCrawlerTest::TearDown();
    }
    std::vector<std::string> Locations(const std::string& category) {
        std::vector<std::string> locations;
        IResultFrame* frame = m_frm->FindResultFrame(category);
        // A fatal assertion cannot be used in a function that returns a value, so a missing frame
        // is recorded as a failure and the null check below keeps the helper from using it; the
        // caller gets an empty list.
        EXPECT_NE(frame, nullptr) << category;
        if (frame != nullptr) {
            frame->ForEachResult([&locations](const TResultEntry& entry) {
                // Group entries are headings among the results and have no place in the list of
                // locations.
                if (!entry.group) {
                    locations.push_back(entry.location);
                }
                return true;
            });
        }
        return locations;
    }
    void SaveWindow(const std::string& name) { testing::SaveWindowImage(*m_frm, name); }
    // Each part is searched on its own, so neither order nor repetition is checked, and every
    // missing part is reported with the whole report beside it.
    static void ExpectAll(const std::string& xml, const std::vector<std::string>& parts) {
        for (const std::string& part : parts) {
            EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
        }
    }

    std::unique_ptr<TCategoryFrames> m_frames;
    std::unique_ptr<TMainFrm> m_frm;
};

TEST_F(WebPageCategoryFramesTest, TheFavoritesTabFindsABookmarkAndReportsItsAddressAndFolder) {
    m_frm->ExecuteCommandLine({"favorites", "guide"});
    ASSERT_EQ(m_frm->ActiveCategory(), "favorites");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    // The item's location is the page's address, not the indexed document's.
    EXPECT_EQ(Locations("favorites"), std::vector<std::string>{"https://example.org/zurich"});
    // No criteria besides the free text.
    EXPECT_TRUE(m_frm->Window().Criteria(m_frm->ActiveCategoryIndex()).empty());
    SaveWindow("app-favorites-tab.png");

    // The kernel gets the window as a plain pointer. As a local it ends with the test body, before
    // TearDown releases the window.
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabFavorites, "query"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFavorites, 10, xml), platform::S_OK);
    // The expected parts are in escaped form: the title Query <one> needs &lt; and &gt;, the & in
    // the address becomes &amp;, and the accented e of the folder name, code 233, is written as
    // &#233;.
    ExpectAll(xml, {"<Type>favorites</Type>", "<FavoriteName>Query &lt;one&gt;</FavoriteName>",
                    "<FavoriteURL>https://example.org/q?a=1&amp;b=2</FavoriteURL>",
                    "<Folder>Bookmarks Menu/Travel &amp; Caf&#233;s</Folder>",
                    "<Title>Query &lt;one&gt;</Title>"});
    // A history page is no favorite.
    ASSERT_EQ(kernel.ExecuteSearch(tabFavorites, "travel"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFavorites, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("koeln"), std::string::npos) << xml;
}

TEST_F(WebPageCategoryFramesTest, TheHistoryTabFindsAVisitedPageAndReportsItsVisitDate) {
    m_frm->ExecuteCommandLine({"history", "travel"});
    ASSERT_EQ(m_frm->ActiveCategory(), "history");
    EXPECT_EQ(Locations("history"),
              std::vector<std::string>{"http://www.example.org/travel/koeln.html"});
    SaveWindow("app-history-tab.png");

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabHistory, "wiki"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabHistory, 10, xml), platform::S_OK);
    // The visit is fixed in the committed file while the current day moves on, so the number of
    // days differs from run to run. Only the opening tag and the text after the number are
    // compared.
    ExpectAll(xml, {"<Type>history</Type>", "<HistoryName>Page (disambiguation)</HistoryName>",
                    "<HistoryURL>http://wiki.example.org/Page_(disambiguation)</HistoryURL>",
                    "<HistoryDate>", " days ago</HistoryDate>"});
    // The reverse of the check in the favorites test: a history report must not carry a favorite's
    // fields.
    EXPECT_EQ(xml.find("<FavoriteURL>"), std::string::npos) << xml;
}

}  // namespace
}  // namespace App
