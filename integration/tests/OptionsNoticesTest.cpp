// The options dialog's notices to the shown bands, end to end on a private session bus (the
// executable runs under dbus-run-session): this test program stands for the running program,
// owns its bus name and runs the options dialog offscreen as the user's hand does, while a
// search band and a browser toolbar show with their notice listeners. The integrations page's
// OK reaches both, the general page's clear link empties the toolbar's history list and its
// save reloads the search band; bands of another brand hear none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BandTestFixture.h"
#include "app/IntegrationInstaller.h"
#include "app/options/OptionGeneralFrm.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/AutomationNames.h"
#include "appconfig/ToolbarNotices.h"
#include "apptest/OptionsTestSupport.h"
#include "integration/BandHostRunner.h"
#include "integration/BrowserToolbar.h"
#include "integration/DeskBand.h"

namespace Integration::testing {
namespace {

namespace bus = platform::bus;
namespace forms = platform::forms;

constexpr std::int32_t kGeneralPage = 0;
constexpr std::int32_t kIntegrationsPage = 4;

// A code no band takes, for no band.
constexpr std::int32_t kMarkerCode = 0x7F00;

// Runs the bus's events until every notice sent so far has reached this process's listeners:
// the bus keeps one sender's signals in order, so once a marker sent last has arrived, so has
// everything before it (a missing notice fails the test's checks, it never leaves it waiting).
void DeliverSentNotices() {
    bool arrived = false;
    const auto watch = App::WatchToolbarNotices([&arrived](std::int32_t code, std::int32_t to) {
        arrived = arrived || (code == kMarkerCode && to == 0);
    });
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(App::SendToolbarNotice(kMarkerCode, 0));
    for (int round = 0; round < 2000 && !arrived; ++round) {
        bus::WaitForBusEvents(-1);
    }
    ASSERT_TRUE(arrived);
}

std::vector<std::string> MenuNames(TDeskBandFrm& form) {
    std::vector<std::string> names;
    for (const auto& item : form.CategoryMenu()) {
        if (item.category) {
            names.push_back(item.category->CatName());
        }
    }
    return names;
}

bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A search band and a browser toolbar, shown, each with the listener its host gives it; made
// under the brand that is configured when they are made.
struct TShownBands {
    explicit TShownBands(TBandServices& services)
        : desk(deskView, services), toolbar(toolbarView, services, TToolbarBrowser{}) {
        ok = desk.SetSite(&deskSite) == S_OK && toolbar.SetSite(&toolbarSite) == S_OK;
        desk.ShowDW(true);
        toolbar.ShowDW(true);
        deskListener = std::make_unique<TBandNoticeListener>(desk, THostedBand::SearchBand);
        toolbarListener =
            std::make_unique<TBandNoticeListener>(toolbar, THostedBand::BrowserToolbar);
    }
    ~TShownBands() {
        deskListener.reset();
        toolbarListener.reset();
        desk.CloseDW();
        toolbar.CloseDW();
    }
    std::vector<std::string> DeskMenu() { return MenuNames(*desk.DeskForm()); }

    FakeSearchBand deskView;
    FakeBandSite deskSite{"Shell_TrayWnd"};
    TDeskBand desk;
    FakeBrowserToolbar toolbarView;
    FakeBandSite toolbarSite{"ReBarWindow32"};
    TToolbarBand toolbar;
    std::unique_ptr<TBandNoticeListener> deskListener;
    std::unique_ptr<TBandNoticeListener> toolbarListener;
    bool ok = false;
};

class OptionsNoticesTest : public BandTest {
protected:
    static void SetUpTestSuite() { App::testing::MakeApplication(); }
    void SetUp() override {
        BandTest::SetUp();
        ASSERT_TRUE(bus::SessionBusConfigured()) << "run under dbus-run-session";
        bus::TClaim outcome = bus::TClaim::kNoBus;
        m_program = bus::TBusService::Claim(
            App::AutomationBusName(), App::kAutomationObjectPath,
            bus::TInterface{App::kAutomationInterface, {}, {}, {}},
            [](const std::string&, const std::vector<bus::TValue>&) { return bus::TReply{}; },
            outcome);
        ASSERT_EQ(outcome, bus::TClaim::kOwned);
        m_services.createPopup = [] { return std::make_unique<FakePopup>(); };
        m_services.createHotKeyEngine = [] { return std::make_unique<FakeHotKeys>(); };
        // The installer's runs are kept back: this test looks at the notices alone.
        App::DeferIntegrationActions();
        App::TOptionsTabFrm::ForgetRememberedTab();
        GetToolbarConfig().WriteBoolean("KeepSearchHistory", true, true);
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::RememberSearchedWords, true);
    }
    void TearDown() override {
        m_program.reset();
        BandTest::TearDown();
    }
    // The web categories stored now, without the one named.
    static void StoreCategoriesWithout(const std::string& name) {
        TTalvorenToolbarCategories list;
        std::int32_t index = 0;
        for (const auto& [caption, url] : std::vector<std::pair<std::string, std::string>>{
                 {"TheWeb", "http://web.example/?q=%QUERY%"},
                 {"News", "http://news.example/?q=%QUERY%"},
                 {"Images", "http://images.example/?q=%QUERY%"},
                 {"Maps", "http://maps.example/?q=%QUERY%"},
                 {"Shop", "http://shop.example/find"}}) {
            if (caption != name) {
                list.AddCategory(WebCategory(caption, url, ++index));
            }
        }
        ASSERT_EQ(list.Save(), platform::S_OK);
    }
    // The options dialog on the page, the hand acting on it before OK.
    static void RunOptions(std::int32_t page,
                           const std::function<void(App::TOptionsTabFrm&)>& hand) {
        App::testing::THands hands;
        // The clear link's question, answered yes.
        hands.hands["Confirm"] = [](forms::TForm& box) { box.EndModal(forms::mrYes); };
        hands.hands["Options"] = [&](forms::TForm& form) {
            auto& dialog = static_cast<App::TOptionsTabFrm&>(form);
            hand(dialog);
            dialog.OkButton().Click();
        };
        EXPECT_TRUE(App::RunOptionsDialog(page));
    }
    // The general page's clear link.
    static void ClearHistoryByTheLink(App::TOptionsTabFrm& dialog) {
        static_cast<App::TOptionGeneralFrm&>(dialog.Page(0)).ClearRememberedSearchTermsLink.Click();
    }
    void SetBrandShortName(const std::string& name) {
        std::string text;
        for (int line = 0; line <= App::kBrandingShortName; ++line) {
            text += (line == App::kBrandingShortName ? name : std::string()) + "\n";
        }
        WriteBrandingFile("branding.cfg", text);
        App::SetBrandingFolderForTesting(m_branding);
    }

    std::unique_ptr<bus::TBusService> m_program;
    TBandServices m_services;
};

TEST_F(OptionsNoticesTest, TheOptionsPagesNoticesReachTheShownBands) {
    GetToolbarConfig().SetString(ToolbarKeys::SearchHistory, "apples\npears");
    TShownBands bands(m_services);
    ASSERT_TRUE(bands.ok);
    ASSERT_TRUE(App::SearchBandShown());
    ASSERT_TRUE(Lists(bands.DeskMenu(), "Maps"));
    ASSERT_EQ(bands.toolbarView.history, (std::vector<std::string>{"apples", "pears"}));
    const std::size_t webEntries = bands.toolbarView.webMenu.size();

    // The integrations page's OK: both bands load the categories again (only that page loads,
    // so only its save runs).
    StoreCategoriesWithout("Maps");
    RunOptions(kIntegrationsPage, [](App::TOptionsTabFrm&) {});
    DeliverSentNotices();
    EXPECT_FALSE(Lists(bands.DeskMenu(), "Maps")) << ::testing::PrintToString(bands.DeskMenu());
    EXPECT_EQ(bands.toolbarView.webMenu.size() + 1, webEntries);
    // Nothing told the toolbar that the history changed.
    EXPECT_EQ(bands.toolbarView.history, (std::vector<std::string>{"apples", "pears"}));

    // The general page: its clear link empties the toolbar's list at once, its save (the
    // dialog's OK) has the search band load its settings, here the categories, again.
    std::vector<std::string> historyInDialog = {"not looked at"};
    RunOptions(kGeneralPage, [&](App::TOptionsTabFrm& dialog) {
        ClearHistoryByTheLink(dialog);
        DeliverSentNotices();
        historyInDialog = bands.toolbarView.history;
        StoreCategoriesWithout("News");
    });
    EXPECT_TRUE(historyInDialog.empty()) << ::testing::PrintToString(historyInDialog);
    DeliverSentNotices();
    EXPECT_FALSE(Lists(bands.DeskMenu(), "News")) << ::testing::PrintToString(bands.DeskMenu());
    // The save tells the search band alone: the toolbar's categories are those it loaded last.
    EXPECT_EQ(bands.toolbarView.webMenu.size() + 1, webEntries);
}

// Bands of another brand watch that brand's program: the notices of this one pass them by,
// while this brand's browser toolbar, shown beside them, takes them. (One process shows one
// search band under its name: the other brand's is the one shown here.)
TEST_F(OptionsNoticesTest, AnotherBrandsBandsIgnoreTheNotices) {
    GetToolbarConfig().SetString(ToolbarKeys::SearchHistory, "apples\npears");
    SetBrandShortName("Othermaker");
    TShownBands others(m_services);
    SetBrandShortName(App::kBrandShortName);
    ASSERT_TRUE(others.ok);
    // The program does not take the other brand's band for its own.
    EXPECT_FALSE(App::SearchBandShown());
    FakeBrowserToolbar ownView;
    FakeBandSite ownSite{"ReBarWindow32"};
    TToolbarBand own(ownView, m_services, TToolbarBrowser{});
    ASSERT_EQ(own.SetSite(&ownSite), S_OK);
    own.ShowDW(true);
    const TBandNoticeListener ownListener(own, THostedBand::BrowserToolbar);
    const std::size_t webEntries = ownView.webMenu.size();
    ASSERT_EQ(others.toolbarView.webMenu.size(), webEntries);
    ASSERT_TRUE(Lists(others.DeskMenu(), "Maps"));

    StoreCategoriesWithout("Maps");
    RunOptions(kIntegrationsPage, [](App::TOptionsTabFrm&) {});
    RunOptions(kGeneralPage, [&](App::TOptionsTabFrm& dialog) {
        ClearHistoryByTheLink(dialog);
        StoreCategoriesWithout("News");
    });
    DeliverSentNotices();
    // This brand's toolbar took the settings and the cleared history...
    EXPECT_TRUE(ownView.history.empty());
    EXPECT_EQ(ownView.webMenu.size() + 1, webEntries);
    // ... the other brand's bands none of it.
    EXPECT_TRUE(Lists(others.DeskMenu(), "Maps"));
    EXPECT_TRUE(Lists(others.DeskMenu(), "News"));
    EXPECT_EQ(others.toolbarView.webMenu.size(), webEntries);
    EXPECT_EQ(others.toolbarView.history, (std::vector<std::string>{"apples", "pears"}));
    own.CloseDW();
}

}  // namespace
}  // namespace Integration::testing
