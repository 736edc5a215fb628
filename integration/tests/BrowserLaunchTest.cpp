#include "integration/BrowserLaunch.h"

#include "BandTestFixture.h"

namespace Integration::testing {
namespace {

class FakeBrowser : public IBrowserApplication {
public:
    FakeBrowser(std::string program, bool busy, std::int32_t ready = 4)
        : program(std::move(program)), busy(busy), ready(ready) {}
    std::string FullName() override { return program; }
    std::uintptr_t Hwnd() override { return 9; }
    bool Busy() override { return busy; }
    std::int32_t ReadyState() override { return ready; }
    void RestoreSavedPlacement() override { log.push_back("placement"); }
    bool PlacementMinimized() override { return minimized; }
    void Restore() override { log.push_back("restore"); }
    void BringToForeground() override { log.push_back("front"); }
    void SetVisible(bool) override { log.push_back("visible"); }
    void Navigate(const std::string& url, const std::string&, const std::string&) override {
        log.push_back(url);
    }
    void ShowBrowserBar(const std::string& classId, bool show) override {
        log.push_back("bar " + classId + (show ? " on" : " off"));
    }
    std::string program;
    bool busy;
    std::int32_t ready;
    bool minimized = false;
    std::vector<std::string> log;
};

class FakeProvider : public IBrowserApplicationProvider {
public:
    explicit FakeProvider(platform::TFakeClock& clock) : clock(clock) {}
    std::vector<TBrowserApplicationPtr> ShellWindows() override { return windows; }
    TBrowserApplicationPtr CreateApplication() override {
        ++created;
        return next;
    }
    void ProcessEvents(std::uint32_t ms) override {
        ++steps;
        clock.Advance(ms);
    }
    platform::TFakeClock& clock;
    std::vector<TBrowserApplicationPtr> windows;
    std::shared_ptr<FakeBrowser> next = std::make_shared<FakeBrowser>("C:\\iexplore.exe", false);
    int created = 0;
    int steps = 0;
};

class BrowserLaunchTest : public BandTest {
protected:
    platform::TFakeClock m_clock;
    FakeProvider m_provider{m_clock};
};

TEST_F(BrowserLaunchTest, TheLastIdleBrowserWindowIsReusedAndFolderWindowsNever) {
    auto first = std::make_shared<FakeBrowser>("C:\\Program Files\\IEXPLORE.EXE", false);
    auto folder = std::make_shared<FakeBrowser>("C:\\Windows\\explorer.exe", false);
    auto second = std::make_shared<FakeBrowser>("C:\\ie\\iexplore.exe", false);
    m_provider.windows = {first, second, folder};
    EXPECT_EQ(GetInternetExplorerWindow(false, m_provider, m_clock), second);
    EXPECT_EQ(m_provider.created, 0);
    // Asked for a new window, or with AlwaysOpenSearchInNewWindow, none is reused.
    EXPECT_EQ(GetInternetExplorerWindow(true, m_provider, m_clock), m_provider.next);
    GetToolbarConfig().SetBoolean(ToolbarKeys::AlwaysOpenSearchInNewWindow, true);
    EXPECT_EQ(GetInternetExplorerWindow(false, m_provider, m_clock), m_provider.next);
    EXPECT_EQ(m_provider.created, 2);
}

TEST_F(BrowserLaunchTest, ABusyWindowGivesANewRestoredOne) {
    m_provider.windows = {std::make_shared<FakeBrowser>("iexplore.exe", true)};
    m_provider.next->minimized = true;
    EXPECT_EQ(GetInternetExplorerWindow(false, m_provider, m_clock), m_provider.next);
    EXPECT_EQ(m_provider.next->log, (std::vector<std::string>{"placement", "front", "restore",
                                                              "visible", "about:blank"}));
}

// The wait for a new window had no time limit: a window that never became ready held the
// band's thread for good.
TEST_F(BrowserLaunchTest, TheWaitForANewWindowEndsAtItsTimeLimit) {
    m_provider.next->ready = 1;
    const std::uint64_t start = m_clock.NowMs();
    EXPECT_EQ(GetInternetExplorerWindow(true, m_provider, m_clock, 1100), m_provider.next);
    EXPECT_GE(m_clock.NowMs() - start, 1100u);
    EXPECT_EQ(m_provider.steps, 20);  // 55 ms steps up to the limit
    m_provider.next->ready = 3;
    m_provider.steps = 0;
    GetInternetExplorerWindow(true, m_provider, m_clock);
    EXPECT_EQ(m_provider.steps, 0);
}

TEST_F(BrowserLaunchTest, OnThisDesktopNoBrowserIsInstalled) {
    EXPECT_EQ(GetInternetExplorerWindow(false, NotInstalledBrowserProvider(), m_clock), nullptr);
    ShowBrowserBar(nullptr, "{C5F7A735-70F1-477F-8C36-6FF3C736017B}", true,
                   NotInstalledBrowserProvider());
    ShowBrowserBar(nullptr, "{X}", false, m_provider);
    EXPECT_EQ(m_provider.next->log, std::vector<std::string>{"bar {X} off"});
}

}  // namespace
}  // namespace Integration::testing
