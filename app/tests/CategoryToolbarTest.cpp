// The main window's category toolbar and the web categories it hosts, offscreen.
#include "app/CategoryToolbar.h"

#include <gtest/gtest.h>

#include <deque>

#include "OffscreenWindowTest.h"
#include "Zem/NotificationCtrl.h"
#include "app/AutomationKernel.h"
#include "app/MainWindow.h"
#include "appconfig/AppConfig.h"
#include "gui/Control.h"
#include "search/RegisteredSearchFrames.h"
#include "search/WebSearchFrames.h"

namespace App {
namespace {

namespace shell = platform::shell;

// A stand-in for the web view's widget: any windowed control of the gui layer.
class TBlankControl : public gui::TControlHandler {
public:
    void Paint(gui::TCanvas&, const gui::TRect&) override {}
};

class CategoryToolbarTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        m_view = std::make_unique<gui::TWinControl>(&m_handler);
    }
    void TearDown() override {
        m_frm.reset();
        m_view.reset();
        OffscreenWindowTest::TearDown();
    }
    void Make() {
        TMainFrmServices services;
        services.usageReport = [this](const std::string& event, const std::string& detail) {
            m_reports.push_back(event + ":" + detail);
        };
        services.showWebPage = [this](const std::string& url) {
            m_pages.push_back(url);
            return m_view->NativeWidget();
        };
        services.showWebNotice = [this](const std::string& text) {
            m_notices.push_back(text);
            return m_view->NativeWidget();
        };
        services.openUrlInBrowser = [this](const std::string& url) { m_external.push_back(url); };
        services.showAbout = [this](void*) { ++m_abouts; };
        services.postLater = [this](std::function<void()> fn, std::int32_t) {
            m_later.push_back(std::move(fn));
        };
        m_frm = std::make_unique<TMainFrm>(services);
        m_frm->RegisterSearchFrames(SearchFramesInOrder());
    }
    // A brand's branding.cfg naming the web category's home page and query template.
    void BrandWebAddresses() {
        WriteBrandingFile(
            "branding.cfg",
            "\n\nhttps://search.example.org/?lang=%LANGUAGE%&edition=%EDITION%\n"
            "https://search.example.org/search?q=%query%&lang=%LANGUAGE%&edition=%EDITION%\n");
    }
    // Runs the calls posted so far (timers that post themselves again wait for the next run).
    void RunLater() {
        std::deque<std::function<void()>> due;
        due.swap(m_later);
        for (auto& fn : due) {
            fn();
        }
    }
    std::vector<shell::TShownCategoryButton> Buttons() { return m_frm->Window().CategoryButtons(); }
    std::int32_t DownCount() {
        std::int32_t down = 0;
        for (const auto& button : Buttons()) {
            down += button.down ? 1 : 0;
        }
        return down;
    }

    TBlankControl m_handler;
    std::unique_ptr<gui::TWinControl> m_view;
    std::unique_ptr<TMainFrm> m_frm;
    std::vector<std::string> m_reports;
    std::vector<std::string> m_pages;
    std::vector<std::string> m_external;
    std::vector<std::string> m_notices;
    std::deque<std::function<void()>> m_later;
    int m_abouts = 0;
};

TEST_F(CategoryToolbarTest, OneButtonPerCategoryInRegistrationOrderWithSeparatorsBetweenPositions) {
    Make();
    const auto buttons = Buttons();
    const struct {
        const char* text;
        bool checkable;
        bool separatorBefore;
    } expected[] = {
        {"&Web", false, false},   {"E-mails", true, true},    {"Files", true, false},
        {"Music", true, false},   {"Pictures", true, false},  {"Videos", true, false},
        {"Contacts", true, true}, {"Favorites", true, false}, {"History", true, false},
    };
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].text, expected[i].text) << i;
        EXPECT_EQ(buttons[i].checkable, expected[i].checkable) << i;
        EXPECT_EQ(buttons[i].separatorBefore, expected[i].separatorBefore) << i;
        EXPECT_TRUE(buttons[i].visible) << i;
        EXPECT_TRUE(buttons[i].hasIcon) << i;
    }
    EXPECT_EQ(buttons[0].hint, "Web");
    // The menu buttons carry their pictures and captions; the logo ends the toolbar.
    bool caption = false;
    bool icon = false;
    EXPECT_TRUE(m_frm->Window().ToolbarButtonShown(kOptionsButton, caption, icon));
    EXPECT_TRUE(caption && icon);
    EXPECT_TRUE(m_frm->Window().ToolbarButtonShown(kHelpButton, caption, icon));
    EXPECT_TRUE(caption && icon);
    EXPECT_TRUE(m_frm->Window().HasLogo());
    // The start-up category's button is the one down.
    m_frm->Start(false);
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    EXPECT_TRUE(Buttons()[2].down);
    EXPECT_EQ(DownCount(), 1);
}

TEST_F(CategoryToolbarTest, ABrandsTabPositionsPlaceTheSeparators) {
    WriteBrandingFile("branding.ini",
                      "[CategoriesOrder]\ntheweb=0\nfiles=0\nmusic=1\npictures=1\nvideos=1\n"
                      "emails=2\ncontacts=2\nfavorites=3\nhistory=3\n");
    Make();
    std::vector<bool> separators;
    for (const auto& button : Buttons()) {
        separators.push_back(button.separatorBefore);
    }
    EXPECT_EQ(separators,
              (std::vector<bool>{false, false, true, false, false, true, false, true, false}));
}

TEST_F(CategoryToolbarTest, ClickingAnIndexCategoryActivatesItAndKeepsOneButtonDown) {
    Make();
    m_frm->Start(false);
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(3));
    EXPECT_EQ(m_frm->ActiveCategory(), "music");
    EXPECT_TRUE(Buttons()[3].down);
    EXPECT_EQ(DownCount(), 1);
    // Clicking the button already down leaves it down.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(3));
    EXPECT_TRUE(Buttons()[3].down);
    EXPECT_EQ(DownCount(), 1);
    EXPECT_TRUE(m_reports.empty());
    // A command word activating a category moves the pressed button too.
    m_frm->ExecuteCommandLine({"videos", "zebra"});
    EXPECT_TRUE(Buttons()[5].down);
    EXPECT_EQ(DownCount(), 1);
    // A web category is no page: asking for it shows the first category that searches the
    // index.
    m_frm->ExecuteCommandLine({"theweb", "zebra"});
    EXPECT_EQ(m_frm->ActiveCategory(), "emails");
    EXPECT_TRUE(Buttons()[1].down);
    EXPECT_EQ(DownCount(), 1);
    EXPECT_TRUE(m_pages.empty());
}

TEST_F(CategoryToolbarTest, TheWebButtonReportsTheSearchAndOpensTheHomePageInTheWindow) {
    BrandWebAddresses();
    Make();
    m_frm->Start(false);
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    EXPECT_EQ(m_reports, std::vector<std::string>{"Search:Web"});
    ASSERT_EQ(m_pages.size(), 1u);
    EXPECT_EQ(m_pages[0].rfind("https://search.example.org/?lang=", 0), 0u) << m_pages[0];
    EXPECT_EQ(m_frm->Window().HostedView(), m_view->NativeWidget());
    // The web category is no tab: the files category stays the active one, but while the web
    // page shows in its place no category button is down.
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    EXPECT_EQ(DownCount(), 0);
    // The buttons built again (a tab shown or hidden) keep it so.
    Zem::GetNotificationCtrl().Dispatch(kNotifyCategoryButtonsChanged, nullptr, {});
    EXPECT_EQ(DownCount(), 0);
    // Another category's button brings the pages back, its button down.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(3));
    EXPECT_EQ(m_frm->Window().HostedView(), nullptr);
    EXPECT_TRUE(Buttons()[3].down);
    EXPECT_EQ(DownCount(), 1);
    // So does the files button, whose category was the active one all along.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    EXPECT_EQ(DownCount(), 0);
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(2));
    EXPECT_EQ(m_frm->Window().HostedView(), nullptr);
    EXPECT_TRUE(Buttons()[2].down);
    EXPECT_EQ(DownCount(), 1);
    EXPECT_TRUE(m_external.empty());
}

// Without a brand naming its addresses the Web category opens nothing: it says so where its
// page would show, for a click and for a query handed over.
TEST_F(CategoryToolbarTest, WithoutABrandsAddressTheWebButtonSaysSoAndRequestsNothing) {
    Make();
    m_frm->Start(false);
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    // The count of the tab before stayed in the status bar beside the notice.
    m_frm->Window().SetStatusText(0, "3 items");
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    EXPECT_EQ(m_frm->Window().StatusText(0), "");
    ASSERT_EQ(kernel.ExecuteSearch2(tabWeb, "zebra", 0), platform::S_OK);
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    EXPECT_TRUE(m_pages.empty());
    EXPECT_TRUE(m_external.empty());
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[0], search::kNoWebSearchAddressText);
    EXPECT_EQ(m_frm->Window().HostedView(), m_view->NativeWidget());
    // Beside the notice, as beside a web page, no category button stays down.
    EXPECT_EQ(DownCount(), 0);
    EXPECT_EQ(m_reports, (std::vector<std::string>{"Search:Web", "Search:Web"}));
}

TEST_F(CategoryToolbarTest, SearchWebHandsTheQueryToTheNextClickOnly) {
    BrandWebAddresses();
    Make();
    m_frm->Start(false);
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch2(tabWeb, "zebra & co", 0), platform::S_OK);
    // Nothing opens until the button is clicked.
    EXPECT_TRUE(m_pages.empty());
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    ASSERT_EQ(m_pages.size(), 1u);
    EXPECT_EQ(m_pages[0].rfind("https://search.example.org/search?q=zebra%20%26%20co&", 0), 0u)
        << m_pages[0];
    // The query was used once: the next click opens the home page.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    ASSERT_EQ(m_pages.size(), 2u);
    EXPECT_EQ(m_pages[1].rfind("https://search.example.org/?lang=", 0), 0u) << m_pages[1];
}

TEST_F(CategoryToolbarTest, TheCategoryShownTakesOverTheQueryWhenTheWordsAreKept) {
    const struct {
        bool keep;
        const char* typed;
        const char* musicBefore;
        const char* musicAfter;
    } cases[] = {
        {true, "zebra", "", "zebra"},
        {false, "zebra", "", ""},
        // An empty query leaves the other category's words as they were.
        {true, "", "lion", "lion"},
    };
    for (const auto& c : cases) {
        GetAppConfig().UserSection().SetBoolean(UserKeys::KeepKeywordsInTabs, c.keep);
        Make();
        m_frm->Start(false);
        // The files category (the start-up one is the category shown last).
        const std::int32_t files = 2;
        ASSERT_TRUE(m_frm->Window().ClickCategoryButton(files));
        if (*c.musicBefore != '\0') {
            m_frm->Window().TypeQuery(3, c.musicBefore);
            m_frm->Window().PressEnter(3);
        }
        m_frm->Window().TypeQuery(files, c.typed);
        m_frm->Window().PressEnter(files);
        ASSERT_TRUE(m_frm->Window().ClickCategoryButton(3));
        EXPECT_EQ(m_frm->Window().Query(3), c.musicAfter) << c.keep << " " << c.typed;
        m_frm.reset();
    }
}

TEST_F(CategoryToolbarTest, ABrandCanSearchTheWebForTheActiveCategorysQuery) {
    WriteBrandingFile("branding.ini", "[Application]\nUseLastQueryForWebSearch=1\n");
    BrandWebAddresses();
    for (const bool keep : {true, false}) {
        GetAppConfig().UserSection().SetBoolean(UserKeys::KeepKeywordsInTabs, keep);
        Make();
        m_frm->Start(false);
        const std::int32_t files = m_frm->ActiveCategoryIndex();
        m_frm->Window().TypeQuery(files, "zebra");
        m_frm->Window().PressEnter(files);
        ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
        ASSERT_EQ(m_pages.size(), 1u);
        const std::string expected = keep ? "https://search.example.org/search?q=zebra&"
                                          : "https://search.example.org/?lang=";
        EXPECT_EQ(m_pages[0].rfind(expected, 0), 0u) << m_pages[0];
        m_pages.clear();
        m_frm.reset();
    }
}

TEST_F(CategoryToolbarTest, CaptionsAndButtonsFollowTheSettings) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::ShowToolbarCaptions, false);
    user.SetBoolean(UserKeys::ShowTabMusic, false);
    user.SetBoolean(UserKeys::ShowTabWeb, false);
    user.SetBoolean(UserKeys::ShowHelpButton, false);
    Make();
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 9u);
    for (const auto& button : buttons) {
        EXPECT_EQ(button.text, "");
        EXPECT_TRUE(button.hasIcon);
    }
    // The standard web category is no standard frame: the user cannot hide its button.
    EXPECT_TRUE(buttons[0].visible);
    EXPECT_FALSE(buttons[3].visible);
    EXPECT_TRUE(buttons[2].visible);
    EXPECT_FALSE(m_frm->Window().ClickCategoryButton(3));
    bool caption = true;
    bool icon = false;
    EXPECT_FALSE(m_frm->Window().ToolbarButtonShown(kHelpButton, caption, icon));
    EXPECT_TRUE(m_frm->Window().ToolbarButtonShown(kOptionsButton, caption, icon));
    EXPECT_FALSE(caption);
    // The options change them back; the notification rebuilds the buttons.
    user.SetBoolean(UserKeys::ShowToolbarCaptions, true);
    user.SetBoolean(UserKeys::ShowTabMusic, true);
    vcl::TObject sender;
    vcl::IPtr<Zem::INotifier> notifier(new Zem::TNotifier(&sender));
    notifier->NotifyNoArgs(kNotifyCategoryButtonsChanged);
    buttons = Buttons();
    EXPECT_EQ(buttons[3].text, "Music");
    EXPECT_TRUE(buttons[3].visible);
    EXPECT_TRUE(m_frm->Window().ClickCategoryButton(3));
}

TEST_F(CategoryToolbarTest, TheLogoShowsTheWindowAndTheAboutBox) {
    Make();
    m_frm->Start(true);
    ASSERT_TRUE(m_frm->Window().ClickLogo());
    EXPECT_TRUE(m_frm->IsFormVisible());
    EXPECT_EQ(m_abouts, 0);
    RunLater();
    EXPECT_EQ(m_abouts, 1);
}

TEST_F(CategoryToolbarTest, ABrandsCustomWebCategoriesReplaceTheStandardOne) {
    WriteBrandingFile(
        "branding.ini",
        "[CustomWebSearchCategories]\n"
        "five=https://five.example/?q=%QUERY%|https://five.example/|Fi&ve|five|1\n"
        "news=https://news.example/?q=%QUERY%|https://news.example/home|&News|news||\n"
        "maps=https://maps.example/?q=%QUERY%|file:///etc/passwd|&Maps|maps|1|Map search\n");
    Make();
    auto buttons = Buttons();
    // Five fields are too few; the two others are buttons before the index categories.
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_EQ(buttons[0].text, "&News");
    EXPECT_EQ(buttons[1].text, "&Maps");
    EXPECT_FALSE(buttons[0].checkable);
    EXPECT_TRUE(buttons[0].hasIcon);
    std::int32_t index = 0;
    EXPECT_FALSE(search::GetRegisteredSearchFrames().FindByCategoryId("theweb", index));
    m_frm->Start(false);

    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(0));
    EXPECT_EQ(m_reports, std::vector<std::string>{"Search:News"});
    EXPECT_EQ(m_pages, std::vector<std::string>{"https://news.example/home"});

    // A home page that is no web address opens nowhere.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(1));
    EXPECT_EQ(m_reports.back(), "Search:Map search");
    EXPECT_EQ(m_pages.size(), 1u);
    EXPECT_TRUE(m_external.empty());

    // SearchWeb finds a custom category by its line (the skipped line keeps its number).
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    EXPECT_EQ(kernel.ExecuteSearch2(tabWeb, "zebra", 0), platform::E_FAIL);
    ASSERT_EQ(kernel.ExecuteSearch2(tabWeb, "zebra", 2), platform::S_OK);
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(1));
    ASSERT_EQ(m_pages.size(), 2u);
    EXPECT_EQ(m_pages[1], "https://maps.example/?q=zebra");
}

// A separator shows only between visible buttons: with the hideable web category hidden,
// the e-mails button opens the toolbar without one.
TEST_F(CategoryToolbarTest, AHiddenCustomWebCategoryTakesItsSeparatorAlong) {
    WriteBrandingFile("branding.ini",
                      "[CustomWebSearchCategories]\n"
                      "news=https://news.example/?q=%QUERY%|https://news.example/|&News|news|1|\n");
    // The program's key exists once a setting is stored; the category's visibility is kept there.
    GetAppConfig().UserSection().SetBoolean(UserKeys::KeepKeywordsInTabs, false);
    search::SetCustomWebCategoryVisible("news", false);
    Make();
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 9u);
    EXPECT_FALSE(buttons[0].visible);
    EXPECT_FALSE(buttons[1].separatorBefore);
    EXPECT_TRUE(buttons[6].separatorBefore);
    EXPECT_FALSE(m_frm->Window().ClickCategoryButton(0));
    // Shown again, it keeps its place and the separator comes back.
    search::SetCustomWebCategoryVisible("news", true);
    m_frm->UpdateCategoryButtons();
    buttons = Buttons();
    EXPECT_TRUE(buttons[0].visible);
    EXPECT_TRUE(buttons[1].separatorBefore);
}

TEST_F(CategoryToolbarTest, OnlyWebAddressesAreWebPages) {
    const struct {
        const char* url;
        bool page;
    } cases[] = {
        {"https://search.example.org/?q=a", true},
        {"HTTP://example.org/", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"mailto:a@example.org", false},
        {"javascript:alert(1)", false},
        {"http://example.org/\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebPageAddress(c.url), c.page) << c.url;
    }
    Make();
    m_frm->OpenWebPage("file:///etc/passwd");
    EXPECT_TRUE(m_pages.empty());
    EXPECT_EQ(m_frm->Window().HostedView(), nullptr);
}

}  // namespace
}  // namespace App
