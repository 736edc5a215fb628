// The main window with the program's pause conditions, offscreen: the conditions' timers on a
// loop of a fake clock, their sources (power, user input, processor load, the drive) fakes, the
// window's own timers run by hand, and the queue a record of what the window asked of it.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenWindowTest.h"
#include "PostedCalls.h"
#include "Zem/NotificationCtrl.h"
#include "app/AppIndexingSettings.h"
#include "app/options/OptionFilesFrm.h"
#include "app/options/OptionRefreshFrm.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "apptest/OptionsTestSupport.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ShellNotices.h"
#include "queue/CPUUsageMonitor.h"
#include "queue/PauseConditions.h"

namespace App {
namespace {

namespace shell = platform::shell;
using IndexEngine::TRegisteredExecutionQueuePauseStatus;

class TFakePower : public IndexEngine::IPowerStatusSource {
public:
    std::int32_t ACLineStatus() override { return status; }
    std::int32_t status = 1;
};

class TFakeInput : public IndexEngine::IUserInputSource {
public:
    bool Register(std::function<void()> onInput) override {
        if (!available) {
            return false;
        }
        handler = std::move(onInput);
        return true;
    }
    void Unregister() override { handler = nullptr; }
    bool available = false;
    std::function<void()> handler;
};

// The processor's load comes from the test through the alerter.
class TFakeLoadMonitor : public IndexEngine::TZemCPUUsageMonitor {
public:
    TFakeLoadMonitor() : TZemCPUUsageMonitor(nullptr) {}
    void Sample() override {}
    bool Start() override { return m_active = true; }
    void Stop() override { m_active = false; }
};

class MainWindowPauseTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        user.SetInteger(UserKeys::BackgroundIndexingInactiveDelay, 180000);
        user.SetBoolean(UserKeys::AppConfigured, true);
        user.SetBoolean(UserKeys::AppInitialIndexingDone, true);
        user.SetInteger(UserKeys::IndexStartupDelay, 5000);
        user.SetInteger(UserKeys::TrayStartupDelay, 300000);
        shell::SetMessageHookForTesting([this](shell::TMessageRequest& request) {
            m_messages.push_back(request.text);
            return 1;
        });
    }
    void TearDown() override {
        m_frm.reset();
        m_conditions.reset();
        shell::SetMessageHookForTesting(nullptr);
        OffscreenWindowTest::TearDown();
    }
    void Make() {
        TMainFrmServices services;
        services.postLater = [this](std::function<void()> fn, std::int32_t delay) {
            m_later.Post(std::move(fn), delay);
        };
        services.queueState = [this] { return m_state; };
        services.pendingCount = [this] { return m_pending; };
        services.filesToRead = [this] { return m_filesToRead; };
        services.applyPause = [this](bool paused) {
            m_calls.push_back(paused ? "pause" : "resume");
        };
        services.refreshWholeIndex = [this] {
            m_calls.push_back("whole index");
            m_doneWhenQueued =
                GetAppConfig().UserSection().GetBoolean(UserKeys::AppInitialIndexingDone);
        };
        services.refreshTopic = [this](std::int32_t topic, bool) {
            m_calls.push_back("topic " + std::to_string(topic));
        };
        services.notifyClients = [this](const std::string& event, bool paused) {
            if (event == "paused") {
                m_clientsPaused.push_back(paused);
            }
        };
        // The program's re-check: the condition ends only when the drive has space again.
        services.recheckLowDiskSpace = [this] {
            IndexEngine::TExecutionQueuePausedLowDiskSpace& low = m_conditions->LowDiskSpace();
            if (low.IsPaused() && !m_diskLow) {
                low.Clear();
            }
        };
        services.askMinimizedNotice = [](bool) { return true; };
        services.trayHostAvailable = [this] { return m_trayHost; };
        services.isForegroundApplication = [this] { return m_active; };
        services.openOptions = [this](std::int32_t) {
            if (m_whileOptionsOpen) {
                m_whileOptionsOpen();
            }
            return m_optionsOk;
        };
        // As the program does: the conditions come after the window, which hears of a drive
        // already low.
        m_frm = std::make_unique<TMainFrm>(services);
        TRegisteredExecutionQueuePauseStatus::TSources sources;
        sources.power = &m_power;
        sources.userInput = &m_input;
        sources.lowDiskSpaceTest = [this] { return m_diskLow; };
        sources.cpuMonitorFactory = [] { return std::make_unique<TFakeLoadMonitor>(); };
        m_conditions = std::make_unique<TRegisteredExecutionQueuePauseStatus>(m_loop, m_settings, 0,
                                                                              std::move(sources));
        m_frm->SetPauseConditions(m_conditions.get());
    }
    // The conditions' timers up to ms from now.
    void Run(std::uint64_t ms) {
        m_clock.Advance(ms);
        m_loop.ProcessPending();
    }
    // The start-up delay over (the program is configured).
    void EndStartupDelay() {
        Run(static_cast<std::uint64_t>(m_settings.GetInteger("IndexStartupDelay")));
    }
    // The processor's load measured at a percent (the queue's thread started the measuring).
    void Load(std::int32_t percent) {
        IndexEngine::TExecutionQueuePausedCPUUsage& cpu = m_conditions->CPUUsage();
        cpu.QueueThreadStarted();
        m_loop.ProcessPending();
        ASSERT_NE(cpu.Alerter(), nullptr);
        cpu.Alerter()->HandleSample(percent);
    }
    void Search(std::int32_t id) {
        Zem::TBooleanWrapper update(false);
        Zem::GetNotificationCtrl().Dispatch(id, nullptr, {&update});
    }
    std::string LastCall() const { return m_calls.empty() ? std::string() : m_calls.back(); }
    bool Logged(const std::string& line) const {
        for (const std::string& logged : m_frm->StatusLog().Lines()) {
            if (logged.find(line) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    platform::TFakeClock m_clock;
    platform::TMainLoop m_loop{m_clock};
    TAppIndexingSettings m_settings;
    TFakePower m_power;
    TFakeInput m_input;
    std::unique_ptr<TRegisteredExecutionQueuePauseStatus> m_conditions;
    std::unique_ptr<TMainFrm> m_frm;
    testing::TPostedCalls m_later;
    std::vector<std::string> m_calls;
    bool m_doneWhenQueued = false;
    std::vector<bool> m_clientsPaused;
    TIndexingState m_state = TIndexingState::kIdle;
    std::int32_t m_pending = 0;
    std::int32_t m_filesToRead = 0;
    bool m_diskLow = false;
    bool m_trayHost = false;
    bool m_active = false;
    bool m_optionsOk = true;
    std::function<void()> m_whileOptionsOpen;
    std::vector<std::string> m_messages;
};

// What the status bar and the icon show for each condition that holds alone, whether automation
// clients read its message (kept), and whether the queue may run.
TEST_F(MainWindowPauseTest, TheStatusShowsTheFirstConditionThatHolds) {
    struct TRow {
        const char* what;
        std::function<void()> hold;
        std::int32_t pending;
        shell::TTrayState icon;
        std::string message;
        std::string title;
        bool kept;
        bool queuePaused;
    };
    const std::string idle = "The index is up to date";
    const TRow rows[] = {
        {"nothing", [this] { EndStartupDelay(); }, 0, shell::TTrayState::kIdle, idle, "", true,
         false},
        {"the user",
         [this] {
             EndStartupDelay();
             m_conditions->ByUser().SetPaused(true);
         },
         3, shell::TTrayState::kPaused, "Indexing was paused by the user", "Paused", false, true},
        {"low disk",
         [this] {
             EndStartupDelay();
             m_conditions->LowDiskSpace().ReportLow();
         },
         3, shell::TTrayState::kPaused, "Indexing was paused because disk space is low", "Paused",
         true, true},
        {"the user before low disk",
         [this] {
             EndStartupDelay();
             m_conditions->LowDiskSpace().ReportLow();
             m_conditions->ByUser().SetPaused(true);
         },
         3, shell::TTrayState::kPaused, "Indexing was paused by the user", "Paused", false, true},
        {"start-up delay, work waiting", [] {}, 3, shell::TTrayState::kIdle, "", "Idle", true,
         true},
        {"start-up delay, no work", [] {}, 0, shell::TTrayState::kIdle, idle, "Idle", true, true},
        {"batteries",
         [this] {
             m_settings.SetBoolean("PauseIndexingWhenRunningOnBatteries", true);
             m_power.status = 0;
             EndStartupDelay();
         },
         3, shell::TTrayState::kIdle, "Indexing is waiting because the computer runs on batteries",
         "Waiting", true, true},
        {"batteries, no work",
         [this] {
             m_settings.SetBoolean("PauseIndexingWhenRunningOnBatteries", true);
             m_power.status = 0;
             EndStartupDelay();
         },
         0, shell::TTrayState::kIdle, idle, "Idle", true, true},
        {"a busy processor",
         [this] {
             EndStartupDelay();
             Load(90);
         },
         3, shell::TTrayState::kIdle,
         "Indexing will resume when more computer resources are available", "Waiting", false, true},
        {"the user's activity",
         [this] {
             EndStartupDelay();
             m_input.handler();
         },
         3, shell::TTrayState::kIdle,
         "Indexing resumes after the computer has been inactive for 3 minutes", "Waiting", false,
         true},
        {"a search",
         [this] {
             EndStartupDelay();
             Search(IndexEngine::kNotifySearchBegins);
         },
         3, shell::TTrayState::kIdle, "", "Idle", true, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        m_pending = row.pending;
        m_calls.clear();
        // Input is watched when the display allows it (this row only).
        m_input.available = std::string(row.what) == "the user's activity";
        Make();
        m_frm->Start(false);
        row.hold();
        m_frm->UpdateStatus();
        EXPECT_EQ(m_frm->TrayState(), row.icon);
        EXPECT_EQ(m_frm->Window().StatusText(1), row.message);
        EXPECT_EQ(m_frm->Window().StatusText(2), row.title);
        EXPECT_EQ(m_frm->StatusMessage() == row.message, row.kept);
        // The queue was created paused: it is resumed only once nothing holds it.
        const bool paused = m_calls.empty() || LastCall() == "pause";
        EXPECT_EQ(paused, row.queuePaused);
        m_frm.reset();
        m_conditions.reset();
        GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, false);
        m_settings.SetBoolean("PauseIndexingWhenRunningOnBatteries", false);
        m_power.status = 1;
        m_input.available = false;
    }
}

TEST_F(MainWindowPauseTest, TheStartupDelayHoldsIndexingThenLetsItRun) {
    Make();
    m_frm->Start(false);
    EXPECT_TRUE(m_calls.empty()) << "nothing resumes the queue during the delay";
    Run(4999);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_frm->Window().StatusText(2), "Idle");
    Run(1);
    EXPECT_EQ(m_calls, std::vector<std::string>{"resume"});
    EXPECT_EQ(m_clientsPaused, std::vector<bool>{false});
    EXPECT_FALSE(Logged("Indexing resumed")) << "the start is no resumption";
    // Not configured yet: the delay holds however often its timer fires.
    m_frm.reset();
    m_conditions.reset();
    m_calls.clear();
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppConfigured, false);
    Make();
    m_frm->Start(false);
    for (int i = 0; i < 4; ++i) {
        EndStartupDelay();
    }
    EXPECT_TRUE(m_calls.empty());
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppConfigured, true);
    EndStartupDelay();
    EXPECT_EQ(m_calls, std::vector<std::string>{"resume"});
}

TEST_F(MainWindowPauseTest, TheUsersPauseAndResumeWithTheDiskLowHolding) {
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    ASSERT_EQ(LastCall(), "resume");
    // Paused from the tray menu and resumed from the toolbar's menu.
    m_frm->TrayCommand(kTrayPause);
    EXPECT_EQ(LastCall(), "pause");
    EXPECT_TRUE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser));
    EXPECT_EQ(m_frm->TrayState(), shell::TTrayState::kPaused);
    m_frm->MenuCommand(kMenuPause);
    EXPECT_EQ(LastCall(), "resume");
    EXPECT_FALSE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_TRUE(Logged("Indexing resumed by the user"));
    EXPECT_EQ(m_clientsPaused, (std::vector<bool>{false, true, false}));

    // Paused again; then the queue finds the drive low.
    m_frm->TrayCommand(kTrayPause);
    m_diskLow = true;
    m_conditions->LowDiskSpace().ReportLow();
    const std::size_t calls = m_calls.size();
    // The click clears the user's pause, but the drive still holds the queue: checked.
    m_frm->TrayCommand(kTrayPause);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser));
    EXPECT_TRUE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_TRUE(m_frm->IsIndexingPaused());
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing was paused because disk space is low");
    EXPECT_EQ(
        std::count(m_calls.begin() + static_cast<std::ptrdiff_t>(calls), m_calls.end(), "resume"),
        0);
    // With space again, starting indexing looks at the drive and lets the queue run.
    m_diskLow = false;
    m_frm->ExecuteCommandLine({"/START_INDEXING"});
    EXPECT_EQ(LastCall(), "resume");
    EXPECT_FALSE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_EQ(m_frm->Window().StatusText(1), "The index is up to date");
}

// A pause for low disk space ends by itself once there is space again (the drive looked at on
// the conditions' timer, no click needed), and meanwhile the status says so: found by the
// running queue, or low already when the program starts.
TEST_F(MainWindowPauseTest, ALowDiskPauseLiftsByItselfAndTheStatusSaysSoMeanwhile) {
    const std::string lowText = "Indexing was paused because disk space is low";
    for (const bool lowAtStart : {false, true}) {
        SCOPED_TRACE(lowAtStart ? "low at the start" : "found low while indexing");
        m_calls.clear();
        m_diskLow = lowAtStart;
        m_state = TIndexingState::kIdle;
        m_pending = 40;
        Make();
        m_frm->Start(false);
        EndStartupDelay();
        if (!lowAtStart) {
            ASSERT_EQ(LastCall(), "resume");
            m_state = TIndexingState::kRunning;
            m_frm->IndexingStateChanged();
            ASSERT_EQ(m_frm->StatusMessage(), "Indexing");
            m_diskLow = true;
            m_conditions->LowDiskSpace().ReportLow();
            EXPECT_EQ(LastCall(), "pause");
            m_state = TIndexingState::kPaused;
        } else {
            EXPECT_TRUE(std::find(m_calls.begin(), m_calls.end(), "resume") == m_calls.end());
        }
        m_frm->IndexingStateChanged();
        EXPECT_EQ(m_frm->StatusMessage(), lowText);
        EXPECT_EQ(m_frm->Window().StatusText(1), lowText);
        EXPECT_EQ(m_frm->TrayState(), shell::TTrayState::kPaused);
        // Still low at the next look: still paused.
        Run(IndexEngine::kLowDiskSpaceRecheckMs);
        EXPECT_NE(LastCall(), "resume");
        EXPECT_EQ(m_frm->StatusMessage(), lowText);
        // Space again: the next look lets the queue run.
        m_diskLow = false;
        Run(IndexEngine::kLowDiskSpaceRecheckMs);
        EXPECT_EQ(LastCall(), "resume");
        EXPECT_FALSE(m_frm->IsIndexingPaused());
        EXPECT_FALSE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
        m_state = TIndexingState::kRunning;
        m_frm->IndexingStateChanged();
        EXPECT_EQ(m_frm->StatusMessage(), "Indexing");
        m_frm.reset();
        m_conditions.reset();
    }
}

TEST_F(MainWindowPauseTest, AChangeOfTheConditionsPausesARunningQueueAndResumesIt) {
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    m_state = TIndexingState::kRunning;
    m_pending = 2;
    m_frm->IndexingStateChanged();
    EXPECT_EQ(m_frm->TrayState(), shell::TTrayState::kRunning);
    // A search holds the queue (its operation aborted) until it ends.
    Search(IndexEngine::kNotifySearchBegins);
    EXPECT_EQ(LastCall(), "pause");
    EXPECT_EQ(m_clientsPaused.back(), true);
    EXPECT_EQ(m_frm->TrayState(), shell::TTrayState::kIdle);
    Search(IndexEngine::kNotifySearchEnds);
    EXPECT_EQ(LastCall(), "pause") << "the end of a search resumes from the loop";
    m_loop.ProcessPending();
    EXPECT_EQ(LastCall(), "resume");
    EXPECT_EQ(m_clientsPaused.back(), false);
    EXPECT_TRUE(Logged("Indexing resumed"));
    EXPECT_FALSE(Logged("Indexing resumed by the user"));
    // The processor gets busy and calms down again.
    Load(95);
    EXPECT_EQ(LastCall(), "pause");
    m_conditions->CPUUsage().Alerter()->HandleSample(10);
    EXPECT_EQ(LastCall(), "resume");
}

// The user's input holds indexing for a while each time: with nothing to index its coming and
// going changes nothing shown, and the log keeps the state once, not a pair of lines per input.
TEST_F(MainWindowPauseTest, InputWithNothingToIndexLogsTheStateOnce) {
    m_input.available = true;
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    ASSERT_TRUE(m_input.handler);
    for (int i = 0; i < 3; ++i) {
        m_input.handler();
        Run(181000);
    }
    const auto count = [this](const std::string& text) {
        std::int32_t n = 0;
        for (const std::string& line : m_frm->StatusLog().Lines()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(count("Indexing resumed"), 0);
    EXPECT_EQ(count("The index is up to date"), 1);
    // With work waiting, the resumption is news.
    m_pending = 3;
    m_input.handler();
    Run(181000);
    EXPECT_EQ(count("Indexing resumed"), 1);
}

// A new index is not up to date before its first indexing has run: queued is not enough.
TEST_F(MainWindowPauseTest, ANewIndexIsNotUpToDateBeforeItsFirstIndexing) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    Make();
    m_frm->Start(false);
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing has not started yet");
    EndStartupDelay();
    ASSERT_EQ(m_calls.front(), "whole index");
    m_frm->IndexingStateChanged();
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing has not started yet");
    m_state = TIndexingState::kRunning;
    m_pending = 2;
    m_frm->IndexingStateChanged();
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing");
    m_state = TIndexingState::kIdle;
    m_pending = 0;
    m_frm->IndexingStateChanged();
    EXPECT_EQ(m_frm->Window().StatusText(1), "The index is up to date");
}

// A running pass said "Indexing" and "0 item(s) to go" throughout: the figure counted the
// queue's waiting operations, and a folder's pass is one.
TEST_F(MainWindowPauseTest, ARunningPassShowsWhatItReadsAndTheFilesItHasToGo) {
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    m_frm->ShowIndexStatusWindow();
    m_state = TIndexingState::kRunning;
    m_filesToRead = 0;
    m_frm->OperationStarted("Indexing folder /home/u/Papers/");
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing folder /home/u/Papers/");
    EXPECT_EQ(m_frm->Window().StatusText(2), "Updating the index");
    // The folder's pass found 1,000 files: the figure falls with each one read.
    for (std::int32_t left = 1000; left > 0; --left) {
        m_filesToRead = left;
        const std::string text = "Indexing f" + std::to_string(left) + ".txt in /home/u/Papers";
        m_frm->OperationStarted(text);
        ASSERT_EQ(m_frm->Window().StatusText(1), text);
        ASSERT_EQ(m_frm->Window().StatusText(2), FilesToGoText(left));
        ASSERT_EQ(m_frm->StatusMessage(), text);
        ASSERT_EQ(m_frm->StatusWindow().StatusText(), text + "\n" + FilesToGoText(left));
        m_frm->OperationEnded("File indexed");
    }
    EXPECT_EQ(FilesToGoText(1000), "1,000 files to go");
    EXPECT_EQ(FilesToGoText(1), "1 file to go");
    m_filesToRead = 0;
    m_state = TIndexingState::kIdle;
    m_frm->IndexingStateChanged();
    EXPECT_EQ(m_frm->Window().StatusText(1), "The index is up to date");
    EXPECT_EQ(m_frm->Window().StatusText(2), "");
    // The log holds the reading and the done texts, the newest last.
    const std::vector<std::string>& lines = m_frm->StatusWindow().Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find("Indexing f1.txt in /home/u/Papers"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("File indexed"), std::string::npos);
    EXPECT_NE(lines.back().find("The index is up to date"), std::string::npos);
}

// A paused queue's operation is logged and changes nothing on screen.
TEST_F(MainWindowPauseTest, AnOperationThatStartsWhilePausedIsOnlyLogged) {
    Make();
    m_frm->Start(false);
    m_frm->SetPausedByUser(true);
    const std::string shown = m_frm->Window().StatusText(1);
    m_frm->OperationStarted("Indexing a.txt in /home/u");
    EXPECT_EQ(m_frm->Window().StatusText(1), shown);
    EXPECT_EQ(m_frm->StatusLog().LastStatus(), "Indexing a.txt in /home/u");
}

// The log began "Indexing started", then "Indexing has not started yet".
TEST_F(MainWindowPauseTest, TheLogOfANewIndexBeginsInOrder) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    Make();
    m_frm->Start(false);
    const auto& lines = m_frm->StatusLog().Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("The program started"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Indexing has not started yet"), std::string::npos) << lines[1];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Indexing started"), std::string::npos) << line;
    }
}

TEST_F(MainWindowPauseTest, TheFirstResumeQueuesTheWholeIndexOnce) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    Make();
    m_frm->Start(false);
    EXPECT_TRUE(m_calls.empty()) << "nothing is queued while the delay holds";
    EndStartupDelay();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"whole index", "resume"}));
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::AppInitialIndexingDone));
    // Written only once queued: a kill in between must not leave it set with nothing queued.
    EXPECT_FALSE(m_doneWhenQueued);
    m_frm->SetPausedByUser(true);
    m_frm->SetPausedByUser(false);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"whole index", "resume", "pause", "resume"}));
}

TEST_F(MainWindowPauseTest, TheWindowsFlagsReachTheConditions) {
    m_trayHost = true;
    m_active = true;
    Make();
    // A start in the notification area waits the longer delay.
    m_frm->Start(true);
    EXPECT_EQ(m_conditions->Flags(), IndexEngine::kFlagInTray);
    EXPECT_EQ(m_conditions->StartupTimer().Interval(), 300000u);
    m_frm->ShowMainWindow(true);
    EXPECT_EQ(m_conditions->Flags(), IndexEngine::kFlagForeground);
    EXPECT_EQ(m_conditions->StartupTimer().Interval(), 5000u);
    m_frm->MinimizeToTray(true);
    EXPECT_EQ(m_conditions->StartupTimer().Interval(), 300000u);
    Run(299999);
    EXPECT_TRUE(m_calls.empty());
    Run(1);
    EXPECT_EQ(LastCall(), "resume");
    // A busy processor holds indexing only while the program is in the background.
    Load(90);
    EXPECT_EQ(LastCall(), "pause");
    m_frm->ShowMainWindow(true);
    EXPECT_EQ(LastCall(), "resume");
    m_active = false;
    m_frm->CheckForeground();
    EXPECT_EQ(m_conditions->Flags(), 0);
    EXPECT_EQ(LastCall(), "pause");
}

TEST_F(MainWindowPauseTest, ARefreshTheUserAsksForEndsTheUsersPauseAndTheDelay) {
    const struct {
        const char* what;
        std::function<void(TMainFrm&)> ask;
        std::string refresh;
    } rows[] = {
        {"a topic", [](TMainFrm& frm) { frm.RefreshTopic(3, true); }, "topic 3"},
        {"the whole index", [](TMainFrm& frm) { frm.TrayCommand(kTrayRefresh); }, "topic -1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, true);
        m_calls.clear();
        Make();
        m_frm->Start(false);
        ASSERT_TRUE(m_frm->IsIndexingPaused());
        row.ask(*m_frm);
        EXPECT_EQ(m_calls, (std::vector<std::string>{"resume", row.refresh}));
        EXPECT_FALSE(m_frm->IsIndexingPaused());
        EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser));
        EXPECT_FALSE(m_conditions->StartupTimer().IsPaused());
        m_frm.reset();
        m_conditions.reset();
    }
}

TEST_F(MainWindowPauseTest, TheOptionsDialogLeavesTheQueueAsTheConditionsAreAfterIt) {
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    Load(90);
    ASSERT_EQ(LastCall(), "pause");
    // The processor's condition is switched off in the dialog; cancelled or not, the queue
    // follows.
    m_optionsOk = false;
    m_whileOptionsOpen = [this] {
        m_settings.SetBoolean("BackgroundIndexingOnlyWhenLowCPUUsage", false);
    };
    m_frm->OpenOptions(0);
    EXPECT_EQ(LastCall(), "resume");
    // Paused by the user, changed options ask whether to resume (offscreen the answer is no):
    // the user's pause holds.
    m_frm->SetPausedByUser(true);
    m_optionsOk = true;
    m_whileOptionsOpen = [this] {
        GetAppConfig().UserSection().SetBoolean(
            UserKeys::IndexOutlookMails,
            !GetAppConfig().UserSection().GetBoolean(UserKeys::IndexOutlookMails));
    };
    const std::size_t calls = m_calls.size();
    m_frm->OpenOptions(0);
    EXPECT_TRUE(m_frm->IsIndexingPaused());
    EXPECT_EQ(m_calls.size(), calls);
    EXPECT_EQ(LastCall(), "pause");
}

// A drive low at the start holds indexing from the first moment, and its warning waits until
// the window is up.
TEST_F(MainWindowPauseTest, ADriveLowAtTheStartHoldsIndexingAndWarnsOnceTheWindowIsUp) {
    m_diskLow = true;
    Make();
    EXPECT_TRUE(m_frm->LowDiskWarningPending());
    m_frm->Start(false);
    EndStartupDelay();
    EXPECT_TRUE(m_calls.empty());
    EXPECT_TRUE(m_frm->IsIndexingPaused());
    EXPECT_TRUE(m_frm->Tray().IsMenuItemChecked(kTrayPause));
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing was paused because disk space is low");
    EXPECT_TRUE(m_messages.empty());
    m_later.Run(0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("not enough free space"), std::string::npos);
}

// At the end the program takes the conditions from the window before the queue goes: a change
// after that (a timer of theirs) reaches the queue no more.
TEST_F(MainWindowPauseTest, ConditionsTakenFromTheWindowReachTheQueueNoMore) {
    Make();
    m_frm->Start(false);
    EndStartupDelay();
    ASSERT_EQ(m_calls, std::vector<std::string>{"resume"});
    m_frm->SetPauseConditions(nullptr);
    m_conditions->ByUser().SetPaused(true);
    Search(IndexEngine::kNotifySearchBegins);
    Run(60000);
    EXPECT_EQ(m_calls, std::vector<std::string>{"resume"});
    EXPECT_FALSE(m_frm->IsIndexingPaused());
}

}  // namespace
}  // namespace App

namespace App {
namespace {

// The options dialog the window opens: the index-update page's OK reaches the live user-activity
// condition at once (a new idle delay, "only when inactive" switched off); the files page's
// link ends the user's pause while the dialog is still open.
TEST_F(MainWindowPauseTest, TheIndexUpdatePageReachesTheLiveConditionsAndTheFilesLinkResumes) {
    m_input.available = true;
    GetAppConfig().UserSection().SetBoolean(UserKeys::BackgroundIndexingOnlyWhenUserInactive, true);
    Make();
    m_frm->Start(false);
    IndexEngine::TExecutionQueuePausedUserActivity& activity = m_conditions->UserActivity();
    ASSERT_EQ(activity.Interval(), 180000u);
    ASSERT_TRUE(m_input.handler != nullptr);
    struct Case {
        const char* number;
        std::int32_t unit;  // 0 minutes, 1 seconds
        bool onlyWhenInactive;
        std::uint32_t interval;
    };
    for (const Case& c :
         {Case{"45", 1, true, 45000}, Case{"3", 0, true, 180000}, Case{"10", 1, false, 10000}}) {
        testing::THands hands;
        hands.hands["Options"] = [&](platform::forms::TForm& form) {
            auto& dialog = static_cast<TOptionsTabFrm&>(form);
            auto& page = static_cast<TOptionRefreshFrm&>(dialog.Page(5));
            page.IdleTimeEdit.Type(c.number);
            page.IdleUnitsCombo.Choose(c.unit);
            if (page.BackgroundIndexingCB.Checked() != c.onlyWhenInactive) {
                page.BackgroundIndexingCB.Click();
            }
            dialog.OkButton().Click();
        };
        m_whileOptionsOpen = [] { RunOptionsDialog(5); };
        m_frm->OpenOptions(5);
        EXPECT_EQ(activity.Interval(), c.interval) << c.number;
        // Switched off, the condition no longer listens to the user's input.
        EXPECT_EQ(m_input.handler != nullptr, c.onlyWhenInactive) << c.number;
    }
    m_frm->SetPausedByUser(true);
    bool pausedAfterTheLink = true;
    testing::THands hands;
    hands.hands["Options"] = [&](platform::forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        auto& page = static_cast<TOptionFilesFrm&>(dialog.Page(2));
        page.RefreshBtn.Click();
        pausedAfterTheLink =
            GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser);
        dialog.CancelButton().Click();
    };
    m_whileOptionsOpen = [] { RunOptionsDialog(1); };
    m_optionsOk = false;
    m_frm->OpenOptions(1);
    EXPECT_FALSE(pausedAfterTheLink);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser));
}

}  // namespace
}  // namespace App
