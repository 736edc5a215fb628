// The main window's toolbar menus, placement, options dialog snapshots, hot key, minimise notice
// and welcome page, offscreen, with every outside call caught by the test.
#include "app/MainWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "OffscreenWindowTest.h"
#include "app/options/AboutFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/Forms.h"
#include "platform/HotKeys.h"

namespace App {
namespace {

namespace shell = platform::shell;

// Hot keys as the test holds them: what was asked for, and a press on demand.
class FakeHotKeys : public platform::IHotKeyEngine {
public:
    void Clear() override {
        keys.clear();
        ++clears;
    }
    bool Add(std::int32_t id, std::uint32_t modifiers, std::uint32_t key,
             std::function<void()> pressed) override {
        if (!available) {
            return false;
        }
        keys[id] = {modifiers, key, std::move(pressed)};
        return true;
    }
    std::string LastError() const override { return "none here"; }
    struct TKey {
        std::uint32_t modifiers;
        std::uint32_t key;
        std::function<void()> pressed;
    };
    std::map<std::int32_t, TKey> keys;
    int clears = 0;
    bool available = true;
};

class MainWindowMenusTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        m_hotKeys = std::make_shared<FakeHotKeys>();
    }
    void TearDown() override {
        m_frm.reset();
        OffscreenWindowTest::TearDown();
    }
    // Branding lines 0.. of branding.cfg, the rest empty.
    void WriteBrandingLines(const std::map<int, std::string>& lines) {
        std::string text;
        for (int line = 0; line <= 27; ++line) {
            auto at = lines.find(line);
            text += (at == lines.end() ? std::string() : at->second) + "\n";
        }
        WriteBrandingFile("branding.cfg", text);
    }
    void Make() {
        SetBrandingFolderForTesting(m_branding);
        TMainFrmServices services;
        services.openOptions = [this](std::int32_t page) {
            m_options.push_back(page);
            if (m_changeInDialog) {
                m_changeInDialog();
            }
            return m_optionsOk;
        };
        services.optionsChanged = [this](std::unique_ptr<Crawlers::TConfigSnapshot> before) {
            m_changedBefore.push_back(std::move(before));
        };
        services.openDocument = [this](const std::string& target) { m_opened.push_back(target); };
        services.openUrlInBrowser = [this](const std::string& url) { m_browsed.push_back(url); };
        services.checkForUpdates = [this] { ++m_updateChecks; };
        services.reportProblem = [this] { ++m_problemReports; };
        if (m_programsAbout) {
            services.showAbout = ShowProgramAboutBox;
        } else {
            services.showAbout = [this](void*) { ++m_abouts; };
        }
        services.postLater = [this](std::function<void()> fn, std::int32_t delay) {
            m_later.emplace_back(delay, std::move(fn));
        };
        services.askMinimizedNotice = [this](bool dontShow) {
            ++m_notices;
            EXPECT_FALSE(dontShow);
            return m_noticeAnswer;
        };
        services.trayHostAvailable = [this] { return m_trayHost; };
        services.hotKeys = m_hotKeys;
        services.quit = [this] { ++m_quits; };
        m_frm = std::make_unique<TMainFrm>(services);
        m_frm->RegisterSearchFrames(SearchFramesInOrder());
    }
    const shell::TMenuItem* Entry(std::int32_t button, std::int32_t id) {
        m_menu = m_frm->Window().ToolbarMenu(button);
        for (const shell::TMenuItem& item : m_menu) {
            if (item.id == id) {
                return &item;
            }
        }
        return nullptr;
    }
    // The calls posted with that delay (the welcome page waits 1,500 ms; the window's other
    // timers post theirs too).
    std::vector<std::function<void()>*> Delayed(std::int32_t delay) {
        std::vector<std::function<void()>*> calls;
        for (auto& [after, fn] : m_later) {
            if (after == delay) {
                calls.push_back(&fn);
            }
        }
        return calls;
    }
    std::vector<std::string> VisibleCaptions(std::int32_t button) {
        std::vector<std::string> captions;
        for (const shell::TMenuItem& item : m_frm->Window().ToolbarMenu(button)) {
            if (item.visible) {
                captions.push_back(item.id == 0 ? "-" : item.caption);
            }
        }
        return captions;
    }

    std::unique_ptr<TMainFrm> m_frm;
    std::shared_ptr<FakeHotKeys> m_hotKeys;
    std::vector<shell::TMenuItem> m_menu;
    std::vector<std::int32_t> m_options;
    std::vector<std::unique_ptr<Crawlers::TConfigSnapshot>> m_changedBefore;
    std::function<void()> m_changeInDialog;
    bool m_optionsOk = true;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_browsed;
    std::vector<std::pair<std::int32_t, std::function<void()>>> m_later;
    int m_updateChecks = 0;
    int m_problemReports = 0;
    int m_abouts = 0;
    // The program's own about box in place of the count.
    bool m_programsAbout = false;
    int m_notices = 0;
    int m_quits = 0;
    bool m_noticeAnswer = true;
    bool m_trayHost = false;
};

TEST_F(MainWindowMenusTest, TheHelpMenuAsTheBrandTrimsAndExtendsIt) {
    WriteBrandingLines({{15, "http://support.example/%EDITION%"},
                        {16, "http://feedback.example/"},
                        {17, "http://home.example/"},
                        {9, "http://privacy.example/%EDITION%"},
                        {10, "Acme"}});
    WriteBrandingFile("branding.ini",
                      "[HelpMenu]\nHideFeedBack=1\nHideSoftwareUpdate=1\nHideReportProblem=1\n"
                      "[CustomHelpMenu]\nforum=Forum|http://forum.example/\n"
                      "broken=no target\nguide=User guide|guide.pdf\n"
                      "news=News|http://news.example/|group\n");
    Make();
    EXPECT_EQ(VisibleCaptions(kHelpButton),
              (std::vector<std::string>{"Help contents", "-", "Home page", "On-line support", "-",
                                        "Privacy", "-", "About...", "-", "Forum", "User guide", "-",
                                        "News"}));
    // Hidden entries do nothing when reached.
    EXPECT_FALSE(m_frm->Window().TriggerMenuItem(kMenuFeedback));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuSupport));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuHomePage));
    // The privacy address is opened as the brand wrote it.
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuPrivacy));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuCustomHelp + 1));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuCustomHelp + 2));
    EXPECT_EQ(m_opened,
              (std::vector<std::string>{"http://support.example/Acme", "http://home.example/",
                                        "http://privacy.example/%EDITION%",
                                        GetProgramFolder() + "guide.pdf", "http://news.example/"}));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuAbout));
    EXPECT_EQ(m_abouts, 1);
}

TEST_F(MainWindowMenusTest, WithoutBrandingTheHelpMenuHasNoPrivacyEntryAndReachesItsServices) {
    Make();
    const shell::TMenuItem* privacy = Entry(kHelpButton, kMenuPrivacy);
    ASSERT_NE(privacy, nullptr);
    EXPECT_FALSE(privacy->visible);
    const shell::TMenuItem* toolbar = Entry(kHelpButton, kMenuToolbarOptions);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->visible);
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuSoftwareUpdate));
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuReportProblem));
    EXPECT_EQ(m_updateChecks, 1);
    EXPECT_EQ(m_problemReports, 1);
    // A brand without addresses shows no entry that would open nothing.
    EXPECT_FALSE(m_frm->Window().TriggerMenuItem(kMenuHomePage));
    EXPECT_TRUE(m_opened.empty());
}

// An entry whose feature is not there (its hook unset, the brand's address empty) is hidden,
// never shown doing nothing; it shows as soon as the hook is given.
TEST_F(MainWindowMenusTest, EntriesWithoutTheirHookOrAddressAreHidden) {
    WriteBrandingLines({{17, "http://home.example/"}});
    SetBrandingFolderForTesting(m_branding);
    struct TCase {
        std::int32_t button;
        std::int32_t id;
        std::function<void(TMainFrmServices&)> give;
    };
    const TCase cases[] = {
        {kOptionsButton, kMenuOptions,
         [](TMainFrmServices& s) { s.openOptions = [](std::int32_t) { return false; }; }},
        {kHelpButton, kMenuSoftwareUpdate, [](TMainFrmServices& s) { s.checkForUpdates = [] {}; }},
        {kHelpButton, kMenuReportProblem, [](TMainFrmServices& s) { s.reportProblem = [] {}; }},
        {kHelpButton, kMenuAbout, [](TMainFrmServices& s) { s.showAbout = [](void*) {}; }},
    };
    TMainFrmServices none;
    m_frm = std::make_unique<TMainFrm>(none);
    for (const TCase& c : cases) {
        const shell::TMenuItem* item = Entry(c.button, c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_FALSE(item->visible) << c.id;
        EXPECT_FALSE(m_frm->Window().TriggerMenuItem(c.id)) << c.id;
    }
    // Entries with nothing of the kind to miss stay; so does an address the brand gives.
    EXPECT_EQ(VisibleCaptions(kOptionsButton).front(), "Pause indexing");
    EXPECT_TRUE(Entry(kHelpButton, kMenuHomePage)->visible);
    EXPECT_FALSE(Entry(kHelpButton, kMenuSupport)->visible);
    EXPECT_EQ(VisibleCaptions(kHelpButton),
              (std::vector<std::string>{"Help contents", "-", "Home page"}));
    for (const TCase& c : cases) {
        TMainFrmServices one;
        c.give(one);
        m_frm = std::make_unique<TMainFrm>(one);
        EXPECT_TRUE(Entry(c.button, c.id)->visible) << c.id;
        EXPECT_TRUE(m_frm->Window().TriggerMenuItem(c.id)) << c.id;
    }
}

// The notification-area icon: the brand's icon of a state where it gives one, else the
// program's own mark (a magnifying glass, transparent around it), never a plain disc.
TEST_F(MainWindowMenusTest, TheTrayIconIsTheBrandsOrTheProgramsOwn) {
    std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/branding/half.ico",
                               m_branding + "TRAYIDLEICON.ico");
    Make();
    m_frm->IndexingStateChanged();
    ASSERT_EQ(m_frm->TrayState(), shell::TTrayState::kIdle);
    const auto pixel = [this](int x, int y) {
        const shell::TPicture icon = m_frm->Tray().ShownIcon();
        return x < icon.width && y < icon.height
                   ? icon.pixels.at(static_cast<std::size_t>(y * icon.width + x))
                   : 0u;
    };
    // The brand's idle icon (2 x 2), its top left pixel opaque red.
    EXPECT_EQ(m_frm->Tray().ShownIcon().width, 2);
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    struct TCase {
        shell::TTrayState state;
        std::uint32_t lens;  // the lens's colour, without alpha
    };
    for (const TCase& c : {TCase{shell::TTrayState::kRunning, 0x2E8B57u},
                           TCase{shell::TTrayState::kPaused, 0xB08020u}}) {
        m_frm->Tray().SetState(c.state);
        EXPECT_EQ(m_frm->Tray().ShownIcon().width, 16);
        EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "transparent around the mark";
        EXPECT_EQ(pixel(15, 0) >> 24, 0u);
        EXPECT_EQ(pixel(6, 6), 0xFF000000u | c.lens) << "the lens";
        EXPECT_EQ(pixel(13, 13) & 0xFFFFFFu, 0x303030u) << "the handle";
    }
    m_frm->Tray().SetState(shell::TTrayState::kIdle);
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
}

TEST_F(MainWindowMenusTest, TheOptionsMenuRefreshesOnlyAvailableSources) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::IndexOutlookMails, false);
    user.SetBoolean(UserKeys::IndexOutlookExpressMails, false);
    user.SetBoolean(UserKeys::IndexThunderbirdMails, false);
    user.SetBoolean(UserKeys::IndexEudoraMails, false);
    for (std::int32_t key = UserKeys::IndexFavoritesIE; key <= UserKeys::IndexHistoryOpera; ++key) {
        user.SetBoolean(key, false);
    }
    user.SetBoolean(UserKeys::IndexHistoryFirefox, true);
    user.SetInteger(UserKeys::IndexBrowser, 1);
    Make();
    const struct {
        std::int32_t topic;
        bool enabled;
    } rows[] = {{3, true},  {0, true},  {1, true},  {2, true},
                {6, false}, {7, false}, {4, false}, {5, true}};
    for (const auto& row : rows) {
        const shell::TMenuItem* item = Entry(kOptionsButton, kMenuRefreshTopic + row.topic);
        ASSERT_NE(item, nullptr) << row.topic;
        EXPECT_EQ(item->enabled, row.enabled) << row.topic;
    }
    EXPECT_EQ(Entry(kOptionsButton, kMenuRefreshTopic + 4)->caption, "Refresh bookmarks");
    EXPECT_FALSE(m_frm->Window().TriggerMenuItem(kMenuRefreshTopic + 6));
    // Pausing from the menu checks it, as in the tray menu.
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuPause));
    EXPECT_TRUE(m_frm->IsIndexingPaused());
    EXPECT_TRUE(Entry(kOptionsButton, kMenuPause)->checked);
}

TEST_F(MainWindowMenusTest, ThePlacementIsStoredAndRestored) {
    Make();
    // Nothing stored: 911 by 608, maximised.
    shell::TWindowPlacement first = m_frm->Window().Placement();
    EXPECT_EQ(first.width, 911);
    EXPECT_EQ(first.height, 608);
    EXPECT_EQ(first.state, 2);
    shell::TWindowPlacement placement;
    placement.left = 40;
    placement.top = 30;
    placement.width = 600;
    placement.height = 400;
    placement.state = 0;
    m_frm->Window().SetPlacement(placement);
    // The exit menu entry stores the placement first.
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuExit));
    EXPECT_EQ(m_quits, 1);
    EXPECT_FALSE(GetAppConfig().UserSection().GetString(UserKeys::WindowPos).empty());
    m_frm.reset();
    Make();
    const shell::TWindowPlacement restored = m_frm->Window().Placement();
    EXPECT_EQ(restored.left, 40);
    EXPECT_EQ(restored.top, 30);
    EXPECT_EQ(restored.width, 600);
    EXPECT_EQ(restored.height, 400);
    EXPECT_EQ(restored.state, 0);
}

// The program's about box, from the help menu and from the call that the tray menu and the
// automation interface make, is owned by the main window: it opens centred on the window,
// wherever the window stands, not on the screen.
TEST_F(MainWindowMenusTest, TheProgramsAboutBoxOpensCentredOnTheMainWindow) {
    namespace forms = platform::forms;
    m_programsAbout = true;
    Make();
    forms::SetWorkAreaForTests(0, 0, 1600, 1200);
    shell::TWindowPlacement placement;
    placement.left = 60;
    placement.top = 40;
    placement.width = 700;
    placement.height = 500;
    placement.state = 0;
    m_frm->Window().SetPlacement(placement);
    m_frm->Window().Show();
    std::vector<std::pair<std::int32_t, std::int32_t>> centres;
    forms::SetModalDriver([&](forms::TForm& form) {
        std::int32_t left = 0, top = 0, width = 0, height = 0;
        form.FrameRect(left, top, width, height);
        centres.emplace_back(left + width / 2, top + height / 2);
        form.EndModal(forms::mrOk);
    });
    EXPECT_TRUE(m_frm->Window().TriggerMenuItem(kMenuAbout));
    m_frm->ShowAboutLater();
    for (std::function<void()>* call : Delayed(50)) {
        (*call)();
    }
    forms::SetModalDriver(nullptr);
    forms::SetWorkAreaForTests(0, 0, 0, 0);
    ASSERT_EQ(centres.size(), 2u);
    for (const auto& [x, y] : centres) {
        // The screen's centre (800, 600) is far off; the title bar may shift the window's.
        EXPECT_NEAR(x, placement.left + placement.width / 2, 2);
        EXPECT_NEAR(y, placement.top + placement.height / 2, 30);
    }
    EXPECT_EQ(OpenAboutBox(), nullptr);
}

TEST_F(MainWindowMenusTest, ChangedOptionsHandTheSnapshotFromBeforeTheDialog) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::SkipShortAudio, false);
    user.SetString(UserKeys::DontIndexFileExtList, "tmp");
    Make();
    m_frm->Start(false);
    // Closed with OK, nothing changed: nothing to follow.
    m_frm->OpenOptions(1);
    EXPECT_TRUE(m_changedBefore.empty());
    // Closed with OK after a change: the snapshot taken before the dialog is handed over.
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetString(UserKeys::DontIndexFileExtList, "tmp;bak");
    };
    m_frm->OpenOptions(6);
    ASSERT_EQ(m_changedBefore.size(), 1u);
    Crawlers::TConfigSnapshot now;
    now.LoadFromConfig();
    EXPECT_FALSE(m_changedBefore[0]->SameAs(now));
    GetAppConfig().UserSection().SetString(UserKeys::DontIndexFileExtList, "tmp");
    now.LoadFromConfig();
    EXPECT_TRUE(m_changedBefore[0]->SameAs(now));
    // Cancelled: a change made meanwhile is not followed.
    m_optionsOk = false;
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetBoolean(UserKeys::SkipShortAudio, true);
    };
    m_frm->OpenOptions(0);
    EXPECT_EQ(m_changedBefore.size(), 1u);
    EXPECT_EQ(m_options, (std::vector<std::int32_t>{1, 6, 0}));
    EXPECT_FALSE(m_frm->OptionsOpen());
}

TEST_F(MainWindowMenusTest, TheOptionsDialogOpensOnceAndWritesTheAutostartEntry) {
    Make();
    const std::string entry = m_root + "config/autostart/Talvoren Desktop Search.desktop";
    // A second request while the dialog is open is not a second dialog.
    m_changeInDialog = [this] { m_frm->OpenOptions(3); };
    m_frm->OpenOptions(2);
    EXPECT_EQ(m_options, std::vector<std::int32_t>{2});
    EXPECT_TRUE(std::filesystem::exists(entry));
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetBoolean(UserKeys::RunAtStartup, false);
    };
    m_frm->OpenOptions(0);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(MainWindowMenusTest, TheHotKeyFollowsItsSettingsAndShowsTheWindow) {
    Make();
    m_frm->Start(true);
    ASSERT_EQ(m_hotKeys->keys.count(0), 1u);
    EXPECT_EQ(m_hotKeys->keys[0].modifiers, platform::kModWin);
    EXPECT_EQ(m_hotKeys->keys[0].key, 67u);
    EXPECT_FALSE(m_frm->Window().IsShown() && !m_frm->Window().IsMinimized());
    m_hotKeys->keys[0].pressed();
    EXPECT_TRUE(m_frm->IsFormVisible());
    // The options change the key: it is registered again after the dialog.
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetInteger(UserKeys::RQMWinKeyShortcut, 'Q');
    };
    m_frm->OpenOptions(0);
    EXPECT_EQ(m_hotKeys->keys[0].key, static_cast<std::uint32_t>('Q'));
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetBoolean(UserKeys::UseRQMWinkeyShortcuts, false);
    };
    m_frm->OpenOptions(0);
    EXPECT_TRUE(m_hotKeys->keys.empty());
    // A desktop without global keys: the window works on.
    m_hotKeys->available = false;
    m_changeInDialog = [] {
        GetAppConfig().UserSection().SetBoolean(UserKeys::UseRQMWinkeyShortcuts, true);
    };
    m_frm->OpenOptions(0);
    EXPECT_TRUE(m_hotKeys->keys.empty());
}

TEST_F(MainWindowMenusTest, TheMinimiseNoticeIsAskedUntilTheUserDeclinesIt) {
    m_trayHost = true;
    Make();
    m_frm->Start(false);
    // A silent minimise (the tray start, automation) asks nothing.
    m_frm->MinimizeToTray(true);
    EXPECT_EQ(m_notices, 0);
    m_frm->ShowMainWindow(false);
    m_noticeAnswer = false;  // keep showing it
    m_frm->CloseRequested();
    EXPECT_EQ(m_notices, 1);
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowMinimizedToTrayWarning));
    EXPECT_FALSE(m_frm->Window().IsShown());
    m_frm->ShowMainWindow(false);
    m_noticeAnswer = true;  // do not show it again
    m_frm->CloseRequested();
    EXPECT_EQ(m_notices, 2);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowMinimizedToTrayWarning));
    m_frm->ShowMainWindow(false);
    m_frm->CloseRequested();
    EXPECT_EQ(m_notices, 2);
}

TEST_F(MainWindowMenusTest, NoNoticeWithoutAnIconInTheNotificationArea) {
    for (bool host : {false, true}) {
        m_trayHost = host;
        GetAppConfig().UserSection().SetBoolean(UserKeys::HideSysTrayIcon, host);
        Make();
        m_frm->Start(false);
        m_frm->CloseRequested();
        EXPECT_EQ(m_notices, 0) << host;
        // The window stays reachable: minimised, not hidden.
        EXPECT_TRUE(m_frm->Window().IsShown()) << host;
        m_frm.reset();
    }
}

TEST_F(MainWindowMenusTest, TheWelcomePageOpensOnceAfterTheFirstShowing) {
    WriteBrandingLines({{25, "http://welcome.example/?e=%EDITION%"}, {10, "Acme"}});
    GetAppConfig().UserSection().SetBoolean(UserKeys::DisplayWelcomePage, true);
    Make();
    m_frm->Start(true);
    EXPECT_TRUE(Delayed(1500).empty());  // not shown yet
    m_frm->ShowMainWindow(true);
    ASSERT_EQ(Delayed(1500).size(), 1u);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::DisplayWelcomePage));
    (*Delayed(1500)[0])();
    EXPECT_EQ(m_browsed, std::vector<std::string>{"http://welcome.example/?e=Acme"});
    m_frm->MinimizeToTray(true);
    m_frm->ShowMainWindow(true);
    EXPECT_EQ(Delayed(1500).size(), 1u);
}

TEST_F(MainWindowMenusTest, WithoutTheWelcomeKeyNoPageOpens) {
    WriteBrandingLines({{25, "http://welcome.example/"}});
    Make();
    m_frm->Start(false);
    EXPECT_TRUE(Delayed(1500).empty());
    EXPECT_TRUE(m_browsed.empty());
}

}  // namespace
}  // namespace App
