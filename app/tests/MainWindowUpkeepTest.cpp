// The main window's upkeep offscreen, its timers run by hand: cross-category requests, the
// refresh schedule's due categories, low disk space, foreground tracking, the view cleared in
// the notification area, the start-up notices and the brand's colours.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "OffscreenWindowTest.h"
#include "PostedCalls.h"
#include "Zem/ZemRegistry.h"
#include "app/options/OptionGeneralFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "gui/Control.h"
#include "platform/MainLoop.h"
#include "platform/ShellNotices.h"
#include "queue/IndexRefresh.h"
#include "queue/IndexingSettings.h"
#include "queue/PauseConditions.h"
#include "search/IndexStatusHeader.h"

namespace App {
namespace {

namespace shell = platform::shell;
namespace reg = platform::registry;

// What a category's frame was asked, as the test reads it.
struct TFrameRecord {
    std::string query;
    std::vector<std::string> searched;  // as encoded queries (the command line's)
    std::vector<std::string> handed;    // as the text to search, whole
    std::function<void(const std::string&, const std::string&)> crossCategory;
    std::function<void(std::int32_t)> optionsHost;
    int deactivations = 0;
    int resets = 0;
    int historiesCleared = 0;
    int activations = 0;
    TSearchFrameHost host;
};

class TRecordingFrame : public ISearchFrame {
public:
    TRecordingFrame(std::string identifier, TFrameRecord& record)
        : m_identifier(std::move(identifier)), m_record(record) {}
    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return m_identifier; }
    bool ListsResults() const override { return m_identifier != "theweb"; }
    void SetQueryText(const std::string& query) override {
        m_record.query = query;
        m_record.handed.push_back(query);
    }
    void SetEncodedQueryText(const std::string& query) override {
        m_record.query = query;
        m_record.searched.push_back(query);
    }
    std::string QueryText() const override { return m_record.query; }
    void ClearSearchHistory() override { ++m_record.historiesCleared; }
    std::vector<std::string> ResultLines() override { return {}; }
    void ForEachResult(const std::function<bool(const TResultEntry&)>&) override {}
    void SetCrossCategoryHandler(
        std::function<void(const std::string&, const std::string&)> handler) override {
        m_record.crossCategory = std::move(handler);
    }
    void Deactivate() override { ++m_record.deactivations; }
    void Activated() override { ++m_record.activations; }
    void SetFrameHost(TSearchFrameHost host) override { m_record.host = std::move(host); }
    void ResetSearch() override {
        ++m_record.resets;
        m_record.query.clear();
    }
    void SetOptionsHost(std::function<void(std::int32_t)> host) override {
        m_record.optionsHost = std::move(host);
    }

private:
    std::string m_identifier;
    TFrameRecord& m_record;
};

class MainWindowUpkeepTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        FreeToolbarConfig();
        SetSearchFrameFactory([this](const std::string& identifier) {
            return std::make_unique<TRecordingFrame>(identifier, m_records[identifier]);
        });
        shell::SetMessageHookForTesting([this](shell::TMessageRequest& request) {
            m_messages.push_back(request);
            request.checked = m_tickDontShow;
            return 1;
        });
    }
    void TearDown() override {
        m_frm.reset();
        shell::SetMessageHookForTesting(nullptr);
        SetSearchFrameFactory(nullptr);
        FreeToolbarConfig();
        OffscreenWindowTest::TearDown();
    }
    void Make() {
        TMainFrmServices services;
        services.postLater = [this](std::function<void()> fn, std::int32_t delay) {
            m_later.Post(std::move(fn), delay);
        };
        if (!m_shellNotice) {
            services.askMinimizedNotice = [this](bool) {
                if (m_onNotice) {
                    m_onNotice();
                }
                return true;
            };
        }
        services.trayHostAvailable = [this] { return m_trayHost; };
        services.dueRefresh = [this](TDueRefresh due) { m_due.push_back(due); };
        services.setPauseFlags = [this](std::uint8_t flags) { m_flags.push_back(flags); };
        services.setSleepBetweenItems = [this](std::int32_t ms) { m_sleeps.push_back(ms); };
        services.lowDiskSpace = [this] { return m_lowDisk; };
        services.recheckLowDiskSpace = [this] {
            ++m_rechecks;
            m_lowDisk = m_lowDisk && !m_spaceFreed;
        };
        services.isForegroundApplication = [this] { return m_active; };
        services.refreshTopic = [this](std::int32_t topic, bool fullCleanUp) {
            m_refreshed.emplace_back(topic, fullCleanUp);
        };
        services.indexCounts = [this](std::int32_t& ids, std::int32_t& live,
                                      std::int32_t& keywords) {
            return m_indexCounts && m_indexCounts(ids, live, keywords);
        };
        services.openOptions = [this](std::int32_t page) {
            m_optionPages.push_back(page);
            if (m_clearHistoryInOptions) {
                TOptionGeneralFrm::ClearCategoriesSearchHistory();
            }
            return false;
        };
        m_frm = std::make_unique<TMainFrm>(services);
        m_frm->RegisterSearchFrames({"theweb", "files", "music", "pictures"});
    }
    // Runs, once each, the calls posted with that delay so far (those they post wait).
    int RunPosted(std::int32_t delay) { return m_later.Run(delay); }
    int Posted(std::int32_t delay) const { return m_later.Count(delay); }

    std::unique_ptr<TMainFrm> m_frm;
    bool m_clearHistoryInOptions = false;
    std::map<std::string, TFrameRecord> m_records;
    testing::TPostedCalls m_later;
    std::vector<shell::TMessageRequest> m_messages;
    std::vector<TDueRefresh> m_due;
    std::vector<std::uint8_t> m_flags;
    std::vector<std::int32_t> m_sleeps;
    std::vector<std::int32_t> m_optionPages;
    int m_rechecks = 0;
    bool m_tickDontShow = false;
    bool m_trayHost = false;
    bool m_lowDisk = false;
    bool m_spaceFreed = false;  // the re-check finds the drive no longer low
    bool m_active = false;
    std::vector<std::pair<std::int32_t, bool>> m_refreshed;
    std::function<bool(std::int32_t&, std::int32_t&, std::int32_t&)> m_indexCounts;
    std::function<void()> m_onNotice;  // while the minimise notice is up
    bool m_shellNotice = false;        // the shell's own minimise notice, through the hook
};

// A category's options link (the files tab's, on an empty list) opens the options on the page
// it names, from the options timer, so that the click returns first.
TEST_F(MainWindowUpkeepTest, ACategorysOptionsLinkOpensTheOptionsOnItsPageLater) {
    Make();
    ASSERT_TRUE(m_records["files"].optionsHost);
    ASSERT_TRUE(m_records["music"].optionsHost);
    m_records["files"].optionsHost(1);
    EXPECT_TRUE(m_optionPages.empty());
    EXPECT_EQ(RunPosted(55), 1);
    EXPECT_EQ(m_optionPages, std::vector<std::int32_t>{1});
}

// The general page's clear-history link, used in the options the window opened, empties every
// category's remembered searches (the web has none); once the dialog is closed the link reaches no
// window.
TEST_F(MainWindowUpkeepTest, ClearingTheSearchHistoryInTheOptionsReachesEveryCategory) {
    Make();
    m_clearHistoryInOptions = true;
    m_frm->OpenOptions(0);
    for (const char* category : {"files", "music", "pictures"}) {
        EXPECT_EQ(m_records[category].historiesCleared, 1) << category;
    }
    TOptionGeneralFrm::ClearCategoriesSearchHistory();
    EXPECT_EQ(m_records["files"].historiesCleared, 1);
}

// A frame reads the window's state through its host: shown only while the window shows its tab,
// in front only while the window shows; turning to a tab tells its frame, and a frame's refresh
// reaches the window's refresh of that topic.
TEST_F(MainWindowUpkeepTest, AFramesHostFollowsTheWindowAndRefreshesItsTopic) {
    Make();
    m_frm->Start(false);
    m_frm->ShowMainWindow(true);
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    TSearchFrameHost& files = m_records["files"].host;
    TSearchFrameHost& music = m_records["music"].host;
    ASSERT_TRUE(files.frameShown && files.windowInFront && files.refreshTopic && music.frameShown);
    struct TCase {
        const char* step;
        std::function<void()> act;
        bool inFront, filesShown, musicShown;
    };
    const TCase cases[] = {
        {"shown on files", [] {}, true, true, false},
        {"music", [&] { m_frm->ExecuteCommandLine({"music"}); }, true, false, true},
        {"in the notification area", [&] { m_frm->MinimizeToTray(true); }, false, false, false},
        {"back on files",
         [&] {
             m_frm->ExecuteCommandLine({"files"});
             m_frm->ShowMainWindow(true);
         },
         true, true, false},
    };
    for (const TCase& c : cases) {
        c.act();
        EXPECT_EQ(files.windowInFront(), c.inFront) << c.step;
        EXPECT_EQ(files.frameShown(), c.filesShown) << c.step;
        EXPECT_EQ(music.frameShown(), c.musicShown) << c.step;
    }
    EXPECT_EQ(m_records["music"].activations, 1);
    EXPECT_GE(m_records["files"].activations, 2);
    files.refreshTopic(3);
    EXPECT_EQ(m_refreshed, (std::vector<std::pair<std::int32_t, bool>>{{3, false}}));
}

TEST_F(MainWindowUpkeepTest, TwoQuickCrossCategoryRequestsOnlyTheLastOneRuns) {
    Make();
    m_frm->Start(false);
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    ASSERT_TRUE(m_records["files"].crossCategory);
    EXPECT_FALSE(m_records["music"].crossCategory);  // only the active frame asks
    m_records["files"].crossCategory("music", "\"first\"");
    m_records["files"].crossCategory("pictures", "second -third \"a b\"");
    // Nothing runs inside the frame's call: both wait for the event loop.
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    EXPECT_EQ(RunPosted(0), 2);
    EXPECT_EQ(m_frm->ActiveCategory(), "pictures");
    // The request's query reaches the frame whole, not decoded as a command line.
    EXPECT_EQ(m_records["pictures"].handed, std::vector<std::string>{"second -third \"a b\""});
    EXPECT_TRUE(m_records["pictures"].searched.empty());
    EXPECT_TRUE(m_records["music"].handed.empty());
    // The new active frame holds the window's callback, the one it left no longer.
    EXPECT_TRUE(m_records["pictures"].crossCategory);
    EXPECT_FALSE(m_records["files"].crossCategory);
    // A request for a category that is not there does nothing.
    m_records["pictures"].crossCategory("nosuch", "x");
    RunPosted(0);
    EXPECT_EQ(m_frm->ActiveCategory(), "pictures");
}

TEST_F(MainWindowUpkeepTest, ACrossCategoryRequestPendingWhenTheWindowGoesDoesNothing) {
    Make();
    m_frm->Start(false);
    m_records["files"].crossCategory("music", "late");
    m_frm.reset();
    // The call comes due after the window was destroyed.
    EXPECT_EQ(RunPosted(0), 1);
    EXPECT_TRUE(m_records["music"].searched.empty());
    EXPECT_TRUE(m_records["music"].handed.empty());
}

TEST(DueRefreshesTest, TheCategoriesBecomeTheirRequestsInOrder) {
    using R = TDueRefresh;
    const struct {
        std::set<int> categories;
        std::vector<R> expected;
    } rows[] = {
        {{0, 1, 2, 3, 4, 5, 6}, {R::kWholeIndex}},
        {{}, {}},
        {{0}, {R::kFiles}},
        {{4, 3, 2, 1}, {R::kOutlook, R::kOutlookExpress, R::kThunderbird, R::kEudora}},
        {{6}, {R::kHistory, R::kFavorites}},
        {{5, 6}, {R::kContacts, R::kHistory, R::kFavorites}},
        // Six of seven are not the whole index.
        {{0, 1, 2, 3, 4, 5},
         {R::kFiles, R::kOutlook, R::kOutlookExpress, R::kThunderbird, R::kEudora, R::kContacts}},
        // Numbers outside the seven are no category.
        {{7, -1}, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DueRefreshes(row.categories), row.expected) << row.categories.size();
    }
}

TEST_F(MainWindowUpkeepTest, DueCategoriesQueueTheirRefreshesAndATimeChangeRearms) {
    // 2026-01-05 12:00, the Thunderbird mail refreshed every hour, the rest not at all.
    platform::TFakeClock clock{46027.5};
    platform::TMainLoop loop{clock};
    IndexEngine::TDefaultIndexingSettings settings;
    IndexEngine::TIndexRefreshCtrl refresh(loop, settings);
    for (int category = 0; category < IndexEngine::kRefreshCategoryCount; ++category) {
        refresh.SetSchedule(category, false, 0, 1);
    }
    refresh.SetSchedule(3, true, 1, 1);
    settings.SetFloat("Autoupdates\\Thunderbird\\LastRefreshTime", 46027.5);
    Make();
    m_frm->Start(true);
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppConfigured, true);
    ASSERT_TRUE(m_frm->ConnectRefreshController(refresh));
    // Milliseconds from days: within one of the exact figure.
    EXPECT_NEAR(refresh.TimerInterval(), 3600000.0, 1.0);
    // The clock is set half an hour on: armed again for what is left of the hour.
    clock.Advance(1800000);
    EXPECT_NEAR(refresh.TimerInterval(), 3600000.0, 1.0);
    m_frm->SystemTimeChanged();
    EXPECT_NEAR(refresh.TimerInterval(), 1800000.0, 1.0);
    clock.Advance(1800000);
    loop.ProcessPending();
    EXPECT_EQ(m_due, std::vector<TDueRefresh>{TDueRefresh::kThunderbird});
    m_frm->RefreshDue({2, 6});
    EXPECT_EQ(m_due,
              (std::vector<TDueRefresh>{TDueRefresh::kThunderbird, TDueRefresh::kOutlookExpress,
                                        TDueRefresh::kHistory, TDueRefresh::kFavorites}));
    // The window stops the controller when it goes.
    m_frm.reset();
    EXPECT_EQ(refresh.TimerInterval(), 0u);
    EXPECT_FALSE(refresh.OnRefresh);
    loop.Abandon();
}

TEST_F(MainWindowUpkeepTest, AProgramNotConfiguredHasNoRefreshSchedule) {
    platform::TFakeClock clock{46027.5};
    platform::TMainLoop loop{clock};
    IndexEngine::TDefaultIndexingSettings settings;
    IndexEngine::TIndexRefreshCtrl refresh(loop, settings);
    refresh.SetSchedule(3, true, 1, 1);
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppConfigured, false);
    Make();
    m_frm->Start(true);
    EXPECT_FALSE(m_frm->ConnectRefreshController(refresh));
    EXPECT_EQ(refresh.TimerInterval(), 0u);
    EXPECT_FALSE(refresh.OnRefresh);
    m_frm.reset();
    loop.Abandon();
}

// The condition dispatches the low disk space notification as the queue's report makes it.
void ReportLowDiskSpace() {
    IndexEngine::TExecutionQueuePausedLowDiskSpace condition(nullptr);
    condition.ReportLow();
}

TEST_F(MainWindowUpkeepTest, TheLowDiskWarningShowsAtOnceWhenVisibleAndUntilDeclined) {
    Make();
    m_frm->Start(false);
    ASSERT_TRUE(m_frm->IsFormVisible());
    ReportLowDiskSpace();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].text.find("not enough free space"), std::string::npos);
    EXPECT_EQ(m_messages[0].checkCaption, "Do not show this message again");
    EXPECT_FALSE(m_messages[0].checked);
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowLowDiskSpaceWarning));
    m_tickDontShow = true;
    ReportLowDiskSpace();
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowLowDiskSpaceWarning));
    ReportLowDiskSpace();
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(MainWindowUpkeepTest, TheLowDiskWarningWaitsWhileTheWindowIsHidden) {
    m_trayHost = true;
    Make();
    m_frm->Start(true);
    ASSERT_FALSE(m_frm->IsFormVisible());
    ReportLowDiskSpace();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(m_frm->LowDiskWarningPending());
    m_frm->ShowMainWindow(true);
    EXPECT_TRUE(m_messages.empty());  // the window comes up first
    RunPosted(0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_FALSE(m_frm->LowDiskWarningPending());
    // Shown once: a second showing has nothing waiting.
    m_frm->MinimizeToTray(true);
    m_frm->ShowMainWindow(true);
    RunPosted(0);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(MainWindowUpkeepTest, PausingFromTheTrayMenuWhileTheDiskIsLowShowsTheItemChecked) {
    const struct {
        bool lowDisk;
        bool pausedBefore;
        bool pausedByUserAfter;
        bool checkedAfter;
    } rows[] = {
        {true, false, false, true},  // checked for low disk: the click clears the user's pause
        {true, true, false, true},
        {false, false, true, true},
        {false, true, false, false},
    };
    for (const auto& row : rows) {
        m_lowDisk = row.lowDisk;
        GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, row.pausedBefore);
        Make();
        m_frm->Start(false);
        const int rechecks = m_rechecks;
        EXPECT_EQ(m_frm->Tray().IsMenuItemChecked(kTrayPause), row.lowDisk || row.pausedBefore);
        m_frm->TrayCommand(kTrayPause);
        EXPECT_EQ(m_rechecks, rechecks + 1);
        EXPECT_EQ(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser),
                  row.pausedByUserAfter);
        EXPECT_EQ(m_frm->Tray().IsMenuItemChecked(kTrayPause), row.checkedAfter)
            << row.lowDisk << row.pausedBefore;
        EXPECT_EQ(m_frm->IsIndexingPaused(), row.checkedAfter);
        m_frm.reset();
    }
}

TEST_F(MainWindowUpkeepTest, StartIndexingWhileTheDiskIsLowLooksAtTheDriveAgain) {
    m_lowDisk = true;
    Make();
    m_frm->Start(false);
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing was paused because disk space is low");
    // Already paused: stopping asks nothing of the drive.
    m_frm->ExecuteCommandLine({"/STOP_INDEXING"});
    EXPECT_EQ(m_rechecks, 0);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser));
    m_spaceFreed = true;
    m_frm->ExecuteCommandLine({"/START_INDEXING"});
    EXPECT_EQ(m_rechecks, 1);
    EXPECT_FALSE(m_frm->IsIndexingPaused());
    EXPECT_FALSE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_NE(m_frm->Window().StatusText(1), "Indexing was paused because disk space is low");
}

TEST_F(MainWindowUpkeepTest, TheForegroundCheckSetsTheBitAndTheSleepTime) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetInteger(UserKeys::ForegroundIndexingSleepTimeBetweenItems, 40);
    user.SetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems, 7);
    Make();
    m_frm->Start(false);
    EXPECT_FALSE(m_frm->InForeground());
    ASSERT_FALSE(m_sleeps.empty());
    EXPECT_EQ(m_sleeps.back(), 7);
    // The timer runs every second: each run posts the next.
    EXPECT_EQ(Posted(1000), 1);
    m_active = true;
    RunPosted(1000);
    EXPECT_EQ(Posted(1000), 1);
    EXPECT_TRUE(m_frm->InForeground());
    EXPECT_EQ(m_frm->PauseFlags() & IndexEngine::kFlagForeground, IndexEngine::kFlagForeground);
    EXPECT_EQ(m_sleeps.back(), 40);
    // No change, no new sleep time.
    const std::size_t sleeps = m_sleeps.size();
    RunPosted(1000);
    EXPECT_EQ(m_sleeps.size(), sleeps);
    m_active = false;
    m_frm->CheckForeground();  // the activation change checks at once
    EXPECT_FALSE(m_frm->InForeground());
    EXPECT_EQ(m_frm->PauseFlags() & IndexEngine::kFlagForeground, 0);
    EXPECT_EQ(m_sleeps.back(), 7);
    ASSERT_FALSE(m_flags.empty());
    EXPECT_EQ(m_flags.back(), m_frm->PauseFlags());
}

// The foreground timer fired at the end of the program, after the queue was freed.
TEST_F(MainWindowUpkeepTest, StoppedTimersReachNothingOutside) {
    Make();
    m_frm->Start(false);
    const std::size_t sleeps = m_sleeps.size();
    m_frm->StopTimers();
    m_active = true;
    EXPECT_EQ(RunPosted(1000), 1);
    EXPECT_EQ(RunPosted(5000), 1);
    EXPECT_EQ(m_sleeps.size(), sleeps);
    EXPECT_FALSE(m_frm->InForeground());
    EXPECT_EQ(Posted(1000), 0);  // not armed again
}

TEST_F(MainWindowUpkeepTest, AHiddenWindowIsNeverTheForeground) {
    m_trayHost = true;
    m_active = true;
    Make();
    m_frm->Start(true);
    RunPosted(1000);
    EXPECT_FALSE(m_frm->InForeground());
    EXPECT_EQ(m_frm->PauseFlags(), IndexEngine::kFlagInTray);
    m_frm->ShowMainWindow(true);
    EXPECT_TRUE(m_frm->InForeground());
    EXPECT_EQ(m_frm->PauseFlags(), IndexEngine::kFlagForeground);
    m_frm->MinimizeToTray(true);
    EXPECT_FALSE(m_frm->InForeground());
    EXPECT_EQ(m_frm->PauseFlags(), IndexEngine::kFlagInTray);
}

TEST_F(MainWindowUpkeepTest, AWhileInTheNotificationAreaLeavesNoCategoryActive) {
    m_trayHost = true;
    Make();
    m_frm->Start(false);
    m_frm->ExecuteCommandLine({"music", "zebra"});
    ASSERT_EQ(m_frm->ActiveCategory(), "music");
    // A silent minimise starts no timer.
    m_frm->MinimizeToTray(true);
    EXPECT_EQ(Posted(250), 0);
    m_frm->ShowMainWindow(false);
    m_frm->CloseRequested();
    ASSERT_FALSE(m_frm->Window().IsShown());
    EXPECT_EQ(Posted(250), 1);
    RunPosted(250);
    EXPECT_EQ(m_frm->ActiveCategoryIndex(), -1);
    EXPECT_EQ(m_records["music"].deactivations, 1);
    EXPECT_FALSE(m_records["music"].crossCategory);
    // With no category active, F1 asks for the help's contents (at the brand's help address).
    WriteBrandingFile("branding.cfg",
                      std::string(14, '\n') + "https://help.example/?context=@CONTEXTID@\n");
    SetBrandingFolderForTesting(m_branding);  // read again
    std::vector<std::string> opened;
    SetHelpCtrlForTesting([&opened](const std::string& target) { opened.push_back(target); },
                          [] { return 100000u; });
    m_frm->Window().PressHelpKey();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("context=10"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[0].find("context=10"), opened[0].size() - 10) << opened[0];
    SetHelpCtrlForTesting(nullptr, nullptr);
    // Shown again: the start-up category (the one last activated) comes back.
    m_frm->ShowMainWindow(false);
    EXPECT_EQ(m_frm->ActiveCategory(), "music");
}

// Going to the notification area hides the index status window and empties the query and
// results of every index category, after the notice and before the window hides; the web
// frame has nothing to empty. A silent minimise does the same without the notice.
TEST_F(MainWindowUpkeepTest, MinimisingHidesTheStatusWindowAndResetsEveryIndexFrame) {
    for (const bool silent : {false, true}) {
        m_frm.reset();
        m_records.clear();
        GetAppConfig().UserSection().SetBoolean(UserKeys::ShowMinimizedToTrayWarning, true);
        m_trayHost = true;
        Make();
        m_frm->Start(false);
        m_frm->ExecuteCommandLine({"music", "zebra"});
        m_frm->LogIndexingStatus("First state");
        m_frm->ShowIndexStatusWindow();
        m_frm->LogIndexingStatus("Second state");
        ASSERT_TRUE(m_frm->StatusWindow().IsShown());
        int notices = 0;
        m_onNotice = [&] {
            ++notices;
            EXPECT_TRUE(m_frm->StatusWindow().IsShown());
            EXPECT_EQ(m_records["music"].resets, 0);
            EXPECT_TRUE(m_frm->Window().IsShown());
        };
        m_frm->MinimizeToTray(silent);
        EXPECT_EQ(notices, silent ? 0 : 1);
        EXPECT_FALSE(m_frm->Window().IsShown());
        EXPECT_FALSE(m_frm->StatusWindow().IsShown()) << silent;
        for (const char* index : {"files", "music", "pictures"}) {
            EXPECT_EQ(m_records[index].resets, 1) << index << silent;
        }
        EXPECT_EQ(m_records["theweb"].resets, 0);
        EXPECT_EQ(m_frm->Window().Query(m_frm->ActiveCategoryIndex()), "");
        // Shown again, the status window has every line once, the one logged meanwhile too.
        m_frm->LogIndexingStatus("Third state");
        m_frm->ShowIndexStatusWindow();
        const std::vector<std::string> lines = m_frm->StatusWindow().Lines();
        ASSERT_GE(lines.size(), 3u);
        const std::vector<std::string> last(lines.end() - 3, lines.end());
        for (std::size_t i = 0; i < last.size(); ++i) {
            const char* expected[] = {"First state", "Second state", "Third state"};
            EXPECT_NE(last[i].find(expected[i]), std::string::npos) << last[i];
        }
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("Second state") != std::string::npos;
                                }),
                  1);
        m_onNotice = nullptr;
    }
}

// The index status window: its header names the last state, Hide and the close box only hide
// it (its lines wait for the next show), Details opens the panel with the index's counts
// (asked again while the index is busy), and the log keeps at most 250 lines while shown.
TEST_F(MainWindowUpkeepTest, TheStatusWindowsHeaderButtonsCountsAndLineLimit) {
    bool busy = true;
    m_indexCounts = [&busy](std::int32_t& ids, std::int32_t& live, std::int32_t& keywords) {
        ids = 1500;
        live = 1234;
        keywords = 98765;
        return !busy;
    };
    Make();
    m_frm->Start(false);
    shell::TStatusWindow& status = m_frm->StatusWindow();
    m_frm->LogIndexingStatus("First state");
    m_frm->ShowIndexStatusWindow();
    ASSERT_TRUE(status.IsShown());
    EXPECT_EQ(status.StatusText(), "First state");
    EXPECT_FALSE(status.DetailsShown());
    m_frm->LogIndexingStatus("Second state");
    EXPECT_EQ(status.StatusText(), "Second state");
    // The caption panel heads the window and shows the status in its label, an "&" as it is.
    search::TIndexStatusHeader& header = m_frm->StatusHeader();
    EXPECT_EQ(header.Panel().Caption(), "Index status");
    const gui::TRect head = gui::WidgetRectForTesting(status.NativeWidget(), header.NativeWidget());
    EXPECT_EQ(head.top, 0) << head.left << "," << head.right << " " << head.bottom;
    EXPECT_EQ(head.Height(), search::TIndexStatusHeader::kHeight);
    EXPECT_TRUE(gui::ShowsWidgetForTesting(status.NativeWidget(), header.NativeWidget()));
    EXPECT_EQ(header.StatusLabel().Caption(), "Second state");
    EXPECT_FALSE(header.StatusLabel().showAccelChar);
    m_frm->LogIndexingStatus("Mail & contacts");
    EXPECT_EQ(header.StatusLabel().Caption(), "Mail & contacts");

    status.ClickDetails();
    EXPECT_TRUE(status.DetailsShown());
    EXPECT_EQ(status.CountsText(), "") << "the index is busy";
    busy = false;
    EXPECT_GE(RunPosted(500), 1);
    EXPECT_EQ(status.CountsText(), "1,234 documents, 98,765 keywords");
    status.ClickDetails();
    EXPECT_FALSE(status.DetailsShown());

    status.ClickHide();
    EXPECT_FALSE(status.IsShown());
    m_frm->LogIndexingStatus("Third state");
    m_frm->ShowIndexStatusWindow();
    ASSERT_TRUE(status.IsShown());
    std::vector<std::string> lines = status.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines.back().find("Third state"), std::string::npos);

    for (int i = 0; i < 300; ++i) {
        m_frm->LogIndexingStatus("State " + std::to_string(i));
    }
    lines = status.Lines();
    EXPECT_EQ(lines.size(), 250u);
    EXPECT_NE(lines.back().find("State 299"), std::string::npos);
    EXPECT_NE(lines.front().find("State 50"), std::string::npos) << lines.front();
}

TEST_F(MainWindowUpkeepTest, ShowingTheWindowStopsTheClearTimer) {
    m_trayHost = true;
    Make();
    m_frm->Start(false);
    m_frm->CloseRequested();
    ASSERT_EQ(Posted(250), 1);
    m_frm->ShowMainWindow(false);
    RunPosted(250);
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    EXPECT_EQ(m_records["files"].deactivations, 0);
}

TEST_F(MainWindowUpkeepTest,
       TheTaskbarBandNoticeShowsOnlyWhenTheBandIsInstalledAndIsClearedAlways) {
    const struct {
        bool show;
        std::int32_t installed;
        bool shown;
    } rows[] = {
        {true, 2, true},
        {true, 159, true},
        {true, 1, false},
        {false, 2, false},
    };
    for (const auto& row : rows) {
        m_messages.clear();
        m_later.Clear();
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        user.SetBoolean(UserKeys::ShowDeskbandActivationMessage, row.show);
        GetToolbarConfig().SetInteger(SystemKeys::InstalledComponents, row.installed);
        m_trayHost = true;
        Make();
        m_frm->Start(true);
        EXPECT_TRUE(m_messages.empty());
        ASSERT_EQ(RunPosted(5000), 1);
        EXPECT_EQ(m_messages.size(), row.shown ? 1u : 0u) << row.installed;
        if (!m_messages.empty()) {
            EXPECT_EQ(m_messages[0].form, "TDeskbandActivationForm");
        }
        // Shown with the window up.
        EXPECT_EQ(m_frm->IsFormVisible(), row.shown);
        EXPECT_FALSE(user.GetBoolean(UserKeys::ShowDeskbandActivationMessage));
        EXPECT_EQ(Posted(5000), 0);  // once
        m_frm.reset();
    }
}

// The two notices show the brand's pictures; a missing picture leaves the notice without one.
TEST_F(MainWindowUpkeepTest, TheNoticesShowTheBrandsPicturesWhenThereAreAny) {
    for (const bool branded : {true, false}) {
        for (const char* name : {"MINIMIZEDTOTRAYIMAGE.bmp", "DESKBANDIMAGE.bmp"}) {
            if (branded) {
                std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/branding/logo.bmp",
                                           m_branding + name,
                                           std::filesystem::copy_options::overwrite_existing);
            } else {
                std::filesystem::remove(m_branding + name);
            }
        }
        m_messages.clear();
        m_later.Clear();
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        user.SetBoolean(UserKeys::ShowMinimizedToTrayWarning, true);
        user.SetBoolean(UserKeys::ShowDeskbandActivationMessage, true);
        GetToolbarConfig().SetInteger(SystemKeys::InstalledComponents, 2);
        m_trayHost = true;
        m_shellNotice = true;
        m_tickDontShow = true;
        Make();
        m_frm->Start(false);
        m_frm->CloseRequested();
        ASSERT_EQ(RunPosted(5000), 1);
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[0].form, "TMinimizedToTrayFrm");
        EXPECT_FALSE(m_messages[0].checked);
        EXPECT_EQ(m_messages[1].form, "TDeskbandActivationForm");
        for (const shell::TMessageRequest& notice : m_messages) {
            EXPECT_NE(notice.text.find("Talvoren Desktop Search"), std::string::npos)
                << notice.text;
            EXPECT_EQ(notice.picture.width, branded ? 4 : 0) << notice.form;
            EXPECT_EQ(notice.picture.height, branded ? 2 : 0) << notice.form;
        }
        // The tick is kept: the minimise notice does not come again.
        EXPECT_FALSE(user.GetBoolean(UserKeys::ShowMinimizedToTrayWarning));
        m_frm->CloseRequested();
        EXPECT_EQ(m_messages.size(), 2u);
        m_frm.reset();
    }
}

TEST_F(MainWindowUpkeepTest, TheEncodingNoticeFollowsTheBrowsersSettingWhenItCanBeRead) {
    const auto writeAutoDetect = [](const std::int32_t* value) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("\\SOFTWARE\\Microsoft\\Internet Explorer\\International", true);
        if (value != nullptr) {
            registry.WriteInteger("AutoDetect", *value);
        }
    };
    m_trayHost = true;
    GetAppConfig().UserSection().SetBoolean(UserKeys::ShowEncodingAutoSelectWarning, true);
    // No browser settings at all: nothing to warn about.
    Make();
    m_frm->Start(true);
    RunPosted(5000);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowEncodingAutoSelectWarning));
    m_frm.reset();

    const std::int32_t on = 1;
    writeAutoDetect(&on);
    Make();
    m_frm->Start(true);
    RunPosted(5000);
    EXPECT_TRUE(m_messages.empty());
    m_frm.reset();

    const std::int32_t off = 0;
    writeAutoDetect(&off);
    // Not while the window shows.
    Make();
    m_frm->Start(false);
    RunPosted(5000);
    EXPECT_TRUE(m_messages.empty());
    m_frm.reset();

    m_tickDontShow = true;
    Make();
    m_frm->Start(true);
    RunPosted(5000);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].checkCaption, "Do not show this message again");
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::ShowEncodingAutoSelectWarning));
}

TEST_F(MainWindowUpkeepTest, TheBrandsColoursPaintTheWindowAndTheToolbar) {
    WriteBrandingFile("branding.ini",
                      "[ApplicationColors]\nBackgroundColor=10,20,30\nToolbarColor=255,0,1\n");
    Make();
    m_frm->Start(false);
    EXPECT_EQ(m_frm->Window().BackgroundColor(), 10u + 20u * 256u + 30u * 65536u);
    EXPECT_EQ(m_frm->Window().ToolbarColor(), 255u + 65536u);
}

TEST_F(MainWindowUpkeepTest, WithoutBrandedColoursNoneIsSet) {
    Make();
    m_frm->Start(false);
    EXPECT_EQ(m_frm->Window().BackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(m_frm->Window().ToolbarColor(), 0xFFFFFFFFu);
}

TEST_F(MainWindowUpkeepTest, TheBrandsStatusStripGivesAnImageAState) {
    // A strip 4 x 2: two images of 2 x 2, for the running and the idle states.
    std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/branding/logo.bmp",
                               m_branding + "STATUSBARIMAGE.bmp");
    Make();
    EXPECT_EQ(m_frm->StatusImageCount(), 2u);
    m_frm->Start(false);
    EXPECT_TRUE(m_frm->Window().HasStatusImage(2));  // idle
    m_frm->SetPausedByUser(true);
    m_frm->UpdateStatus();
    EXPECT_FALSE(m_frm->Window().HasStatusImage(2));  // the strip has no paused image
}

TEST_F(MainWindowUpkeepTest, AStatusStripThatIsNoImageGivesNone) {
    for (const char* fixture : {"broken.bmp", ""}) {
        if (*fixture != 0) {
            std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/branding/" + fixture,
                                       m_branding + "STATUSBARIMAGE.bmp",
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            std::filesystem::remove(m_branding + "STATUSBARIMAGE.bmp");
        }
        Make();
        m_frm->Start(false);
        EXPECT_EQ(m_frm->StatusImageCount(), 0u) << fixture;
        EXPECT_FALSE(m_frm->Window().HasStatusImage(2)) << fixture;
        m_frm.reset();
    }
}

}  // namespace
}  // namespace App
