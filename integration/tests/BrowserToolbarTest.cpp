#include "integration/BrowserToolbar.h"

#include "BandTestFixture.h"

namespace Integration::testing {
namespace {

class BrowserToolbarTest : public BandTest {
protected:
    void SetUp() override {
        BandTest::SetUp();
        m_services.runProgramCommand = [this](const std::string& category,
                                              const std::string& query) {
            m_log.push_back("program " + category + " [" + query + "]");
            return true;
        };
        m_services.reportWebSearch = [this](const std::string&, const std::string& category) {
            m_log.push_back("report " + category);
        };
        TToolbarBrowser browser;
        browser.navigate = [this](const std::string& url, const std::string& post,
                                  const std::string& headers) {
            m_log.push_back("navigate " + url +
                            (post.empty() ? "" : " post " + post + " headers " + headers));
        };
        m_band = std::make_unique<TToolbarBand>(m_view, m_services, browser);
        ASSERT_EQ(m_band->SetSite(&m_site), S_OK);
        m_band->ShowDW(true);
    }
    void TearDown() override {
        m_band.reset();
        BandTest::TearDown();
    }
    TIEToolbarFrm& Form() { return *m_band->ToolbarForm(); }

    FakeBrowserToolbar m_view;
    FakeBandSite m_site{"ReBarWindow32"};
    TBandServices m_services;
    std::unique_ptr<TToolbarBand> m_band;
    std::vector<std::string> m_log;
};

TEST_F(BrowserToolbarTest, MenusHoldTheCategoriesWithPaddedCaptions) {
    ASSERT_EQ(m_view.webMenu.size(), 5u);
    EXPECT_EQ(m_view.webMenu[1].caption, "News     ");  // 9 characters in all
    EXPECT_EQ(Form().CurrentWebCategory->CatName(), "TheWeb");
    ASSERT_FALSE(m_view.desktopMenu.empty());
    EXPECT_EQ(m_view.desktopMenu[0].caption.size(), 26u);
    EXPECT_TRUE(m_view.desktopMenu[0].isDefault);
    EXPECT_EQ(m_view.desktopCaption,
              "Search Desktop: " + Form().DesktopMenu()[0]->ShortDescription());
}

TEST_F(BrowserToolbarTest, EnterSearchesTheWebAndShiftEnterTheDesktop) {
    m_view.text = "blue whale";
    char enter = '\r';
    m_view.OnKeyPress(enter, false);
    EXPECT_EQ(enter, 0);
    enter = '\r';
    m_view.OnKeyPress(enter, true);
    const std::string files = Form().DesktopMenu()[0]->Url();
    EXPECT_EQ(m_log, (std::vector<std::string>{"report TheWeb",
                                               "navigate http://web.example/?q=blue%20whale",
                                               "program " + files + " [blue whale]"}));
    char other = 'a';
    m_view.OnKeyPress(other, false);
    EXPECT_EQ(other, 'a');
}

// Choosing a web category used to load its page twice (an unreported search, then the same
// search again with its report).
TEST_F(BrowserToolbarTest, ChoosingAWebCategoryLoadsItsPageOnce) {
    m_view.text = "owl";
    m_view.OnWebMenuItem(2);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"report Images", "navigate http://images.example/?q=owl"}));
    // The choice serves that search only.
    EXPECT_EQ(Form().CurrentWebCategory->CatName(), "TheWeb");
    // With an empty box the category's page opens at once, unreported, and the history stays.
    m_log.clear();
    const std::vector<std::string> history = Form().History();
    m_view.text.clear();
    m_view.OnWebMenuItem(3);
    EXPECT_EQ(m_log, std::vector<std::string>{"navigate http://maps.example/?q="});
    EXPECT_EQ(Form().History(), history);
}

TEST_F(BrowserToolbarTest, PostCategoriesSendTheirDataWithTheDefaultContentType) {
    m_view.text = "lamp";
    m_view.OnWebMenuItem(4);
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "report Shop",
                         "navigate http://shop.example/find post q=lamp headers Content-type: "
                         "application/x-www-form-urlencoded\r\n"}));
}

TEST_F(BrowserToolbarTest, SearchHistoryKeepsTenDistinctQueries) {
    std::vector<std::string> history;
    AddToSearchHistory("Cats", history);
    AddToSearchHistory("dogs", history);
    AddToSearchHistory("CATS", history);  // already there, letter case ignored: order unchanged
    EXPECT_EQ(history, (std::vector<std::string>{"dogs", "Cats"}));
    for (int i = 0; i < 9; ++i) {
        AddToSearchHistory("q" + std::to_string(i), history);
    }
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front(), "q8");
    EXPECT_EQ(history.back(), "dogs");  // the eleventh pushed the oldest out
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::SearchHistory).substr(0, 4), "q8\r\n");
    GetToolbarConfig().SetBoolean(ToolbarKeys::KeepSearchHistory, false);
    AddToSearchHistory("new", history);
    EXPECT_EQ(history.front(), "q8");
}

TEST_F(BrowserToolbarTest, KeywordButtonsOncePerWordOfTwoLettersOrMore) {
    EXPECT_EQ(KeywordButtonWords("Apple a apple \"red pie\" (x OR yy)"),
              (std::vector<std::string>{"Apple", "red pie", "OR", "yy"}));
    m_view.text = "big big Cat";
    m_view.OnTextChanged();
    EXPECT_TRUE(m_view.keywordTimer);
    m_view.OnKeywordTimer();
    EXPECT_FALSE(m_view.keywordTimer);
    EXPECT_EQ(m_view.keywords, (std::vector<std::string>{"big", "Cat"}));
    GetToolbarConfig().SetBoolean(ToolbarKeys::ShowKeywordsBtn, false);
    m_view.OnKeywordTimer();
    EXPECT_TRUE(m_view.keywords.empty());
}

TEST_F(BrowserToolbarTest, MovingTheToolbarStopsItsOwnRowUntilItIsHidden) {
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    EXPECT_TRUE(Form().TrackBandMoves);
    Form().BandMoved();
    EXPECT_FALSE(config.GetBoolean(ToolbarKeys::AlignToolbar));
    m_band->ShowDW(false);
    EXPECT_TRUE(config.GetBoolean(ToolbarKeys::AlignToolbar));
    EXPECT_FALSE(Form().AlignDone);
    m_band->ShowDW(true);
    Form().BandMoved();
    m_band->CloseDW();  // closing the window keeps the user's placement
    EXPECT_FALSE(config.GetBoolean(ToolbarKeys::AlignToolbar));
}

}  // namespace
}  // namespace Integration::testing
