// The band host's part of the program's notices, on a private session bus (the executable runs
// under dbus-run-session): this test program stands for the running program and owns its bus
// name. A shown search band loads its categories again when the toolbar settings change, a
// shown browser toolbar empties its history list when the history was cleared, a notice meant
// for the other kind of band changes nothing, and the runner's band host shows the search band
// under its bus name until the program's close notice ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "BandTestFixture.h"
#include "appconfig/AutomationNames.h"
#include "appconfig/ToolbarNotices.h"
#include "integration/BandHostRunner.h"
#include "integration/BrowserToolbar.h"
#include "integration/DeskBand.h"

extern char** environ;

namespace Integration::testing {
namespace {

namespace bus = platform::bus;

// Runs the bus's events until done holds (bounded): each round waits for the next event, or for
// wakeFd (a child's pidfd) to become readable, never for a fixed time.
template <typename Done>
bool PumpUntil(Done done, int wakeFd = -1) {
    for (int round = 0; round < 2000 && !done(); ++round) {
        bus::WaitForBusEvents(wakeFd);
    }
    return done();
}

class BandNoticesTest : public BandTest {
protected:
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
    }
    void TearDown() override {
        m_program.reset();
        BandTest::TearDown();
    }
    // The web categories stored now, without the one named.
    void StoreCategoriesWithout(const std::string& name) {
        TTalvorenToolbarCategories list;
        std::int32_t index = 0;
        for (const auto& [caption, url] : std::vector<std::pair<std::string, std::string>>{
                 {"TheWeb", "http://web.example/?q=%QUERY%"},
                 {"News", "http://news.example/?q=%QUERY%"},
                 {"Images", "http://images.example/?q=%QUERY%"},
                 {"Maps", "http://maps.example/?q=%QUERY%"}}) {
            if (caption != name) {
                list.AddCategory(WebCategory(caption, url, ++index));
            }
        }
        ASSERT_EQ(list.Save(), platform::S_OK);
    }

    std::unique_ptr<bus::TBusService> m_program;
    TBandServices m_services;
};

std::vector<std::string> MenuNames(TDeskBandFrm& form) {
    std::vector<std::string> names;
    for (const auto& item : form.CategoryMenu()) {
        if (item.category) {
            names.push_back(item.category->CatName());
        }
    }
    return names;
}

TEST_F(BandNoticesTest, ChangedSettingsReloadAShownSearchBandsCategories) {
    FakeSearchBand view;
    FakeBandSite site{"Shell_TrayWnd"};
    TDeskBand band(view, m_services);
    ASSERT_EQ(band.SetSite(&site), S_OK);
    band.ShowDW(true);
    const TBandNoticeListener listener(band, THostedBand::SearchBand);
    TDeskBandFrm& form = *band.DeskForm();
    const std::vector<std::string> before = MenuNames(form);
    ASSERT_NE(std::find(before.begin(), before.end(), "Maps"), before.end());
    // The band is shown under its name, which the program looks for.
    EXPECT_TRUE(App::SearchBandShown());

    StoreCategoriesWithout("Maps");
    // A notice for the browser toolbars is not the band's.
    ASSERT_TRUE(App::SendToolbarNotice(App::kNoticeSettingsChanged, App::kNoticeBrowserToolbars));
    // What the options' OK sends.
    ASSERT_TRUE(App::SendToolbarNotice(App::kNoticeSettingsChanged, App::kNoticeTaskband));
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<std::string> now = MenuNames(form);
        return std::find(now.begin(), now.end(), "Maps") == now.end();
    })) << ::testing::PrintToString(MenuNames(form));
}

TEST_F(BandNoticesTest, AClearedHistoryEmptiesAShownToolbarsList) {
    GetToolbarConfig().SetString(ToolbarKeys::SearchHistory, "apples\npears");
    FakeBrowserToolbar view;
    FakeBandSite site{"ReBarWindow32"};
    TToolbarBand band(view, m_services, TToolbarBrowser{});
    ASSERT_EQ(band.SetSite(&site), S_OK);
    band.ShowDW(true);
    const TBandNoticeListener listener(band, THostedBand::BrowserToolbar);
    ASSERT_EQ(view.history, (std::vector<std::string>{"apples", "pears"}));
    // Only the search band owns the band's name.
    EXPECT_FALSE(App::SearchBandShown());

    // What the general page's clear link does.
    GetToolbarConfig().DeleteValue("SearchHistory");
    ASSERT_TRUE(App::SendToolbarNotice(App::kNoticeHistoryChanged, App::kNoticeTaskband));
    ASSERT_TRUE(App::SendToolbarNotice(App::kNoticeHistoryChanged, App::kNoticeBrowserToolbars));
    EXPECT_TRUE(PumpUntil([&] { return view.history.empty(); }))
        << ::testing::PrintToString(view.history);
    EXPECT_TRUE(band.ToolbarForm()->History().empty());
}

// A query that one toolbar adds to the shared history reaches another shown toolbar through the
// program's relay, which passes on only the notices that bands raise themselves.
TEST_F(BandNoticesTest, AQueryAddedInOneToolbarReachesTheOthersThroughTheProgram) {
    const std::unique_ptr<bus::TBusService> relay = App::StartToolbarNoticeRelay();
    ASSERT_NE(relay, nullptr);
    FakeBrowserToolbar firstView;
    FakeBrowserToolbar secondView;
    FakeBandSite firstSite{"ReBarWindow32"};
    FakeBandSite secondSite{"ReBarWindow32"};
    TToolbarBand first(firstView, m_services, TToolbarBrowser{});
    TToolbarBand second(secondView, m_services, TToolbarBrowser{});
    for (auto [band, site] : {std::pair<TToolbarBand*, FakeBandSite*>{&first, &firstSite},
                              std::pair<TToolbarBand*, FakeBandSite*>{&second, &secondSite}}) {
        ASSERT_EQ(band->SetSite(site), S_OK);
        band->ShowDW(true);
    }
    const TBandNoticeListener firstListener(first, THostedBand::BrowserToolbar);
    const TBandNoticeListener secondListener(second, THostedBand::BrowserToolbar);
    first.ToolbarForm()->DoSearch("cherries", false, false);
    EXPECT_EQ(firstView.history, std::vector<std::string>{"cherries"});
    EXPECT_TRUE(PumpUntil([&] { return secondView.history == firstView.history; }))
        << ::testing::PrintToString(secondView.history);

    // Closing a band, or a settings change, is the program's own word: the relay refuses them.
    for (const std::int32_t code : {App::kNoticeCloseBand, App::kNoticeSettingsChanged}) {
        const bus::TReply reply =
            bus::CallMethod(App::AutomationBusName() + ".ToolbarNotices",
                            "/org/talvoren/DesktopSearch/ToolbarNotices",
                            App::kToolbarNoticeInterface, "Relay", {code}, 5000);
        EXPECT_EQ(reply.errorName, "org.freedesktop.DBus.Error.AccessDenied") << code;
    }
}

// The runner's band host, as the tray menu starts it: shown under the band's name until the
// program's close notice (the integrations page switched the band off) ends it.
TEST_F(BandNoticesTest, TheRunnersSearchBandClosesOnTheProgramsNotice) {
    // The child reads the settings of this test's folder and shows no window anywhere.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The runner is no test program: under the sanitizers its leak checker is told what the test
    // programs' own defaults tell theirs (the font and window libraries keep caches to the end).
    const std::string suppressions = m_root + "lsan.supp";
    std::ofstream(suppressions) << "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\n"
                                   "leak:libglib\nleak:libgobject\nleak:libdbus\n";
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    std::vector<std::string> argv = {VREL_RUNNER_PROGRAM, VREL_INTEGRATION_LIBRARY,
                                     "RunSearchBand"};
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    // Whether the band shows is asked of the bus, and its name's claim is the bus daemon's signal:
    // watched from before the child starts, it wakes the pump when the child claims the name.
    const auto ownerChanges = bus::TSignalWatch::Watch(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        [](const std::vector<bus::TValue>&) {});
    ASSERT_NE(ownerChanges, nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, args[0], nullptr, nullptr, args.data(), environ), 0);
    int status = 0;
    bool gone = false;
    const auto exited = [&] {
        gone = gone || ::waitpid(child, &status, WNOHANG) == child;
        return gone;
    };
    const int childFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    const bool shown = PumpUntil([&] { return App::SearchBandShown() || exited(); }, childFd);
    if (!shown || gone) {
        if (!gone) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        FAIL() << "the runner's band host did not show the band";
    }
    ASSERT_TRUE(App::SendToolbarNotice(App::kNoticeCloseBand, App::kNoticeTaskband));
    const bool ended = PumpUntil(exited, childFd);
    if (childFd >= 0) {
        ::close(childFd);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the band did not close";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(App::SearchBandShown());
}

}  // namespace
}  // namespace Integration::testing
