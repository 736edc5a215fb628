// The web categories: their registration from the branding file, the visibility of custom
// categories, and the page each one opens (search for a query, or the home page).
#include "search/WebSearchFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SearchTestSettings.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "platform/RegistryStore.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search {
namespace {

// A tab with a query, active or not.
class TQueryFrameClass : public TIndexTabFrameClass {
public:
    TQueryFrameClass() : TIndexTabFrameClass(App::UserKeys::ShowTabFiles) {}
    std::string ClassName() const override { return "TQueryFrm"; }
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override;
    void GetCategoryName(std::string& name) const override { name = "query"; }
    void GetTabCaption(std::string& caption) const override { caption = "&Query"; }
    std::int32_t GetTabOrder() const override { return 1; }
    bool GetTabIcon(gui::TIcon&, std::int32_t, const std::string&, std::int32_t) const override {
        return false;
    }
};

const TQueryFrameClass& QueryFrameClass() {
    static const TQueryFrameClass cls;
    return cls;
}

class TQueryFrm : public TSearchFrm {
public:
    using TSearchFrm::TSearchFrm;
    const TSearchFrameClass& FrameClass() const override { return QueryFrameClass(); }
    void GetQueryText(std::string& text) override { text = query; }
    void* GetQueryControlHandle() override { return nullptr; }
    void GetStatusText(std::string& text) override { text.clear(); }
    void FocusQuery() override {}
    void ClearSearch() override {}
    void SetQueryText(const std::string& text) override { query = text; }
    void ClearSearchHistory() override {}
    std::string query;
};

std::unique_ptr<TSearchFrm> TQueryFrameClass::Create(vcl::TObject* owner) const {
    return std::make_unique<TQueryFrm>(owner);
}

class WebSearchFramesTest : public testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_brandingFolder = m_root + "branding/";
        std::filesystem::create_directories(m_brandingFolder);
        App::SetBrandingFolderForTesting(m_brandingFolder);
        SetDefaultSearchEnvironment(&environment);
        ClearRegisteredSearchFrames();
        SetWebSearchRequestBuilder([](const std::string& query, const std::string& urlTemplate) {
            return "[" + urlTemplate + "]" + query;
        });
    }
    void TearDown() override {
        ClearRegisteredSearchFrames();
        SetWebSearchRequestBuilder(nullptr);
        SetDefaultSearchEnvironment(nullptr);
        App::SetBrandingFolderForTesting(std::string());
        SettingsTest::TearDown();
    }
    void WriteBranding(const std::string& file, const std::string& text) {
        std::ofstream(m_brandingFolder + file, std::ios::binary) << text;
        App::SetBrandingFolderForTesting(m_brandingFolder);
    }
    static void CreateProgramKey() {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey("\\" + App::GetBaseRegistryKey(), true);
    }
    // An active tab holding a query.
    TQueryFrm& ActiveTab(const std::string& query) {
        TRegisteredSearchFrame& entry = RegisterSearchFrame(QueryFrameClass(), 0);
        auto* frame = static_cast<TQueryFrm*>(entry.GetFrame());
        frame->query = query;
        frame->Activate(nullptr);
        return *frame;
    }

    std::string m_brandingFolder;
    testing::TFakeClockEnvironment environment;
};

TEST_F(WebSearchFramesTest, WithoutTheBrandingSectionTheStandardWebCategoryIsRegistered) {
    RegisterWebSearchCategories(2);
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    ASSERT_EQ(list.Count(), 1);
    std::int32_t index = -1;
    ASSERT_TRUE(list.FindByCategoryId("TheWeb", index));
    TRegisteredSearchFrame& entry = list.GetItem(index);
    EXPECT_EQ(entry.Group, 2);
    EXPECT_FALSE(entry.Standard);
    EXPECT_EQ(entry.GetCaption(), "&Web");
    EXPECT_FALSE(entry.FrameClass().SearchesIndex());
    EXPECT_EQ(entry.FrameClass().GetTabOrder(), 280);
    // Its visibility is the ShowTabWeb setting.
    entry.SetVisible(false);
    EXPECT_FALSE(User().GetBoolean(App::UserKeys::ShowTabWeb));
    EXPECT_FALSE(entry.GetVisible());
}

TEST_F(WebSearchFramesTest, BrandedLinesWithMoreThanFiveFieldsBecomeCustomCategories) {
    WriteBranding("branding.ini",
                  "[CustomWebSearchCategories]\r\n"
                  "five=t|h|&Five|i|1\r\n"
                  "news=https://news.example/?q=%QUERY%|https://news.example/|&News|newsicon||\r\n"
                  "shop=https://shop.example/?q=%QUERY%||S&hop|shopicon|1|ShopReport|extra\r\n"
                  "odd=t|h|O&dd|i|-3|\r\n");
    RegisterWebSearchCategories(1);
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    ASSERT_EQ(list.Count(), 3);
    std::int32_t index = -1;
    EXPECT_FALSE(list.FindByCategoryId("theweb", index));
    // Custom categories have no class category name.
    EXPECT_FALSE(list.FindByCategoryId("news", index));

    TRegisteredSearchFrame& news = list.GetItem(0);
    EXPECT_EQ(news.CategoryName, "news");
    EXPECT_EQ(news.GetCaption(), "&News");
    EXPECT_EQ(news.IconName, "newsicon");
    EXPECT_FALSE(news.Standard);
    ASSERT_TRUE(news.FrameCreated());
    auto* newsFrame = dynamic_cast<TCustomCategoryWebFrm*>(news.GetFrame());
    ASSERT_NE(newsFrame, nullptr);
    EXPECT_EQ(newsFrame->QueryUrlTemplate, "https://news.example/?q=%QUERY%");
    EXPECT_EQ(newsFrame->HomeUrl, "https://news.example/");
    EXPECT_EQ(newsFrame->ReportName, "News");
    EXPECT_EQ(newsFrame->CategoryIndex, 1);

    auto* shop = dynamic_cast<TCustomCategoryWebFrm*>(list.GetItem(1).GetFrame());
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(list.GetItem(1).Standard);
    EXPECT_EQ(shop->ReportName, "ShopReport");
    EXPECT_EQ(shop->HomeUrl, "");
    EXPECT_EQ(shop->CategoryIndex, 2);
    // A negative standard number leaves it to the class.
    EXPECT_FALSE(list.GetItem(2).Standard);
}

TEST_F(WebSearchFramesTest, ACustomCategoryHiddenStaysHiddenAndWithoutTheProgramKeyIsShown) {
    WriteBranding("branding.ini", "[CustomWebSearchCategories]\r\nnews=t|h|&News|i|1|r\r\n");
    RegisterWebSearchCategories(1);
    TRegisteredSearchFrame& news = GetRegisteredSearchFrames().GetItem(0);
    // The key is not created by the setter.
    news.SetVisible(false);
    EXPECT_TRUE(news.GetVisible());
    CreateProgramKey();
    news.SetVisible(false);
    EXPECT_FALSE(news.GetVisible());
    EXPECT_FALSE(GetCustomWebCategoryVisible("news"));
    EXPECT_TRUE(GetCustomWebCategoryVisible("other"));
    news.SetVisible(true);
    EXPECT_TRUE(news.GetVisible());
}

TEST_F(WebSearchFramesTest, TheWebButtonSearchesForTheActiveTabsQueryOnlyWhenTheBrandingAsks) {
    WriteBranding(
        "branding.cfg",
        "line0\r\nline1\r\nhttps://home.example/%EDITION%\r\nhttps://q.example/?q=%query%\r\n");
    TQueryFrm& tab = ActiveTab("annual report");
    RegisterWebSearchCategories(0);
    std::int32_t index = -1;
    ASSERT_TRUE(GetRegisteredSearchFrames().FindByCategoryId("theweb", index));
    auto* web = dynamic_cast<TTheWebFrm*>(GetRegisteredSearchFrames().GetItem(index).GetFrame());
    ASSERT_NE(web, nullptr);
    const std::string home = App::ExpandBrandingPlaceholders("https://home.example/%EDITION%");
    // The branding does not ask for the last query: the home page.
    web->TakeOverQuery();
    ASSERT_EQ(environment.openedUrls.size(), 1u);
    EXPECT_EQ(environment.openedUrls.back(), home);
    // A pending query is searched for once.
    web->PendingQuery = "cats";
    web->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(), "[https://q.example/?q=%query%]cats");
    EXPECT_TRUE(web->PendingQuery.empty());
    web->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(), home);
    // The branding asks and KeepKeywordsInTabs is on: the active tab's query.
    WriteBranding("branding.ini", "[Application]\r\nUseLastQueryForWebSearch=1\r\n");
    web->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(), "[https://q.example/?q=%query%]annual report");
    User().SetBoolean(App::UserKeys::KeepKeywordsInTabs, false);
    web->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(), home);
    User().SetBoolean(App::UserKeys::KeepKeywordsInTabs, true);
    // An empty query opens the home page.
    tab.query.clear();
    web->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(), home);
}

TEST_F(WebSearchFramesTest, ACustomCategoryOpensItsOwnPagesWithThePlaceholdersExpanded) {
    WriteBranding("branding.ini",
                  "[Application]\r\nUseLastQueryForWebSearch=1\r\n"
                  "[CustomWebSearchCategories]\r\nnews=https://n.example/?q=%QUERY%&e=%EDITION%|"
                  "https://n.example/%EDITION%|&News|i|1|r\r\n");
    ActiveTab("budget");
    RegisterWebSearchCategories(0);
    auto* news =
        dynamic_cast<TCustomCategoryWebFrm*>(GetRegisteredSearchFrames().GetItem(1).GetFrame());
    ASSERT_NE(news, nullptr);
    news->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(),
              App::ExpandBrandingPlaceholders("[https://n.example/?q=%QUERY%&e=%EDITION%]budget"));
    // Without the program's expansion the home page opens.
    SetWebSearchRequestBuilder(nullptr);
    news->TakeOverQuery();
    EXPECT_EQ(environment.openedUrls.back(),
              App::ExpandBrandingPlaceholders("https://n.example/%EDITION%"));
}

TEST_F(WebSearchFramesTest, ACustomCategoryShowsItsBrandedIconAtTheAskedSize) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    // The branding's "<icon name>.ico"; the picture format is read from the content.
    gui::TBitmap picture(32, 32);
    picture.Canvas().brush.SetColor(0x0000FF);
    picture.Canvas().FillRect(gui::Bounds(0, 0, 32, 32));
    ASSERT_TRUE(picture.SaveToPng(m_brandingFolder + "newsicon.ico"));
    gui::TIcon icon;
    EXPECT_TRUE(CustomCategoryWebFrameClass().GetTabIcon(icon, 16, "newsicon", 16));
    ASSERT_EQ(icon.Width(), 16);
    ASSERT_EQ(icon.Height(), 16);
    EXPECT_EQ(icon.Picture().Pixel(8, 8) & 0xFFFFFF, 0x0000FF);
    // Without the file (or with no name) the web icon is asked for; the answer is still true.
    gui::TIcon other;
    EXPECT_TRUE(CustomCategoryWebFrameClass().GetTabIcon(other, 16, "missing", 16));
    EXPECT_TRUE(CustomCategoryWebFrameClass().GetTabIcon(other, 16, "", 16));
}

}  // namespace
}  // namespace search
