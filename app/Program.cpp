#include "app/Program.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "Zem/FileHelpers.h"
#include "app/AfterFirstCall.h"
#include "app/AppIndexingSettings.h"
#include "app/AppUpdates.h"
#include "app/AutomationKernel.h"
#include "app/CategoryFrames.h"
#include "app/CommandWords.h"
#include "app/FileCrawl.h"
#include "app/IndexFieldSchema.h"
#include "app/IndexingSources.h"
#include "app/InstallActions.h"
#include "app/IntegrationInstaller.h"
#include "app/MainWindow.h"
#include "app/SearchFrames.h"
#include "app/SingleInstance.h"
#include "app/UpgradeSteps.h"
#include "app/options/AboutFrm.h"
#include "app/options/IndexFolderMove.h"
#include "app/options/OptionRefreshFrm.h"
#include "app/options/OptionsDialog.h"
#include "app/setup/FirstRunWizard.h"
#include "app/setup/FirstTimeSetup.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/InstallId.h"
#include "appconfig/VersionInfo.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "gui/Screen.h"
#include "index/IndexErrors.h"
#include "platform/Forms.h"
#include "platform/HotKeys.h"
#include "platform/MainLoop.h"
#include "platform/ProgramFolders.h"
#include "platform/RegistryStore.h"
#include "platform/ShellWindow.h"
#include "platform/Utf16.h"
#include "platform/WebView.h"
#include "plugins/GDSPluginBridge.h"
#include "queue/ExecutionQueue.h"
#include "queue/FileChangeMonitor.h"
#include "queue/IndexRefresh.h"
#include "queue/IndexingSettings.h"
#include "queue/PauseConditions.h"
#include "search/categories/email/InlineImages.h"
#include "services/reports/ErrorManager.h"
#include "vcl/Exception.h"

namespace App {

namespace shell = platform::shell;
using namespace IndexEngine;

namespace {

// The start's work after the first answered automation call waits this long for one.
constexpr std::int32_t kStartWorkFallbackMs = 2000;

// The plug-ins' component registrar follows the bridge option; failures are swallowed.
void UpdatePlugInRegistrar() {
    try {
        crawlers::plugins::UpdateComponentRegistrar(
            GetAppConfig().UserSection().GetBoolean(UserKeys::UseGDSPluginBridge));
    } catch (...) {
    }
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string AppTitle() {
    return GetBrandingConfigLine(kBrandingAppTitle, kProductName);
}

std::string ProductName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

std::string InUseMessage() {
    return "The application you are trying to remove is in use. Please close it before trying "
           "again.";
}

std::int32_t CurrentBuildNumber() {
    try {
        return std::atoi(TTalvorenVersionInfo().BuildNumber.c_str());
    } catch (...) {
        return 0;
    }
}

// The schedules change through a refresh controller that is not started yet.
void WithRefreshSchedules(const std::function<void(TIndexRefreshCtrl*)>& work) {
    TAppIndexingSettings settings;
    platform::TMainLoop loop;
    TIndexRefreshCtrl refresh(loop, settings);
    work(&refresh);
    loop.Abandon();
}

// The one-shot actions; true with the exit code when the process is to end.
bool RunStartAction(const std::vector<std::string>& parameters, const std::string& programFile,
                    int& exitCode) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    switch (StartActionOf(parameters)) {
        case TStartAction::kInstall:
            try {
                if (HasSwitch(parameters, "silentsetup")) {
                    RegisterInstallation(programFile);
                    WithRefreshSchedules(RunSilentSetup);
                    user.SetBoolean(UserKeys::DoSilentSetup, true);
                    RegisterAppPaths(programFile);
                } else {
                    RegisterAppPaths(programFile);
                    RegisterInstallation(programFile);
                }
                if (HasSwitch(parameters, "activateintegrations")) {
                    ApplySetupChoices(false);
                    user.SetBoolean(UserKeys::DoSilentSetup, true);
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "The installation failed: %s\n", error.what());
                exitCode = 1;
            }
            return true;
        case TStartAction::kUninstall:
            if (!IsInstanceRunning()) {
                UnregisterAppPaths(programFile);
                MarkUninstalled();
            } else if (!HasSwitch(parameters, "silentmulti")) {
                shell::ShowMessageBox(AppTitle(), InUseMessage(), shell::TBoxKind::kError);
            }
            return true;
        case TStartAction::kDeleteUserFiles:
            if (!IsInstanceRunning()) {
                DeleteUserFiles();
            } else if (!HasSwitch(parameters, "silentmulti")) {
                shell::ShowMessageBox(AppTitle(), InUseMessage(), shell::TBoxKind::kError);
            }
            return true;
        case TStartAction::kActivate:
            SendActivationReport();
            return !IsInstanceRunning();
        case TStartAction::kNone:
            return false;
    }
    return false;
}

bool AskRetryLockedFiles() {
    return shell::ShowMessageBox(
               "Error",
               "The data files of " + ProductName() +
                   " cannot be opened. Please make sure that no other program has them open; if "
                   "the problem remains, please contact technical support.",
               shell::TBoxKind::kRetryCancel) == 1;
}

// True when the index is open; a failure asks the user (Retry opens it again).
bool OpenIndex() {
    for (;;) {
        bool retry = false;
        try {
            GetDesktopIndex();
            return true;
        } catch (const EDesktopIndexLexiconDLLLoadError&) {
            shell::ShowMessageBox(
                "Error",
                ProductName() +
                    " cannot start because one of its library files is faulty. "
                    "Reinstalling the program is advised; if the problem remains, "
                    "please contact technical support.",
                shell::TBoxKind::kError);
        } catch (const EDesktopIndexFolderError&) {
            retry = shell::ShowMessageBox(
                        "Error",
                        "The data files of " + ProductName() +
                            " cannot be opened. Please make sure that you have the access "
                            "rights to its folder; if the problem remains, please contact "
                            "technical support.",
                        shell::TBoxKind::kRetryCancel) == 1;
        } catch (const EDesktopIndexFileError&) {
            retry = AskRetryLockedFiles();
        } catch (const vcl::EFOpenError&) {
            retry = AskRetryLockedFiles();
        }
        if (!retry) {
            return false;
        }
    }
}

TIndexingState StateOf(TExecutionQueue* queue) {
    if (queue == nullptr) {
        return TIndexingState::kIdle;
    }
    switch (queue->GetState()) {
        case qsRunning:
            return TIndexingState::kRunning;
        case qsPaused:
            return TIndexingState::kPaused;
        case qsIdle:
            return TIndexingState::kIdle;
        case qsCommitting:
            return TIndexingState::kCommitting;
    }
    return TIndexingState::kUnknown;
}

// Held: the running operation is aborted (it runs again later).
void ApplyUserPause(TExecutionQueue& queue, bool paused) {
    if (paused) {
        queue.PauseQueue(true);
    } else {
        queue.ResumeQueue();
    }
}

// Posted: a quit asked before the loop runs (a "/exit" on the command line) still ends it.
void PostQuit() {
    shell::Post([] { shell::QuitEventLoop(0); });
}

// The automation clients hear of a quit, a pause or the queue's state.
void NotifyClients(TQuorDesktopSearchKernel& kernel, TExecutionQueue& queue,
                   const std::string& what, bool paused) {
    if (what == "quit") {
        kernel.NotifyQuit();
    } else if (paused || what == "paused") {
        kernel.NotifyPaused(paused);
    } else {
        switch (queue.GetState()) {
            case qsRunning:
                kernel.NotifyIndexing();
                break;
            case qsCommitting:
                kernel.NotifyCommitting();
                break;
            case qsIdle:
                kernel.NotifyIdle();
                break;
            case qsPaused:
                kernel.NotifyPaused(true);
                break;
        }
    }
}

// From any thread: the window shows the queue's new state, on its own thread, while it lives.
void PostIndexingStateChanged(TMainFrm* frm, const std::shared_ptr<std::atomic<bool>>& alive) {
    if (alive->load()) {
        shell::Post([frm, alive] {
            if (alive->load()) {
                frm->IndexingStateChanged();
            }
        });
    }
}

// The start's work once the first client is answered (or a while after the start without one):
// the plug-ins' component registrar, which loads the integration library, and the update check.
void RunStartWork(bool tray) {
    RunDeferredIntegrationActions();
    UpdatePlugInRegistrar();
    if (!tray) {
        StartupUpdateCheck();
    }
}

// The running program: the indexing parts (settings, the index's targets, the loop, the queue,
// the crawl and the refresh schedule), the main window and what connects them to each other and
// to the automation clients, from their creation to the end of the loop.
// The parts are members in the order in which Run() makes them: what its shutdown leaves goes in
// the reverse order when the object ends. UI thread only.
class TRunningProgram {
public:
    explicit TRunningProgram(TQuorDesktopSearchKernel& kernel) : m_kernel(kernel) {}
    TRunningProgram(const TRunningProgram&) = delete;
    TRunningProgram& operator=(const TRunningProgram&) = delete;

    // Starts everything, runs the event loop and shuts down; the loop's exit code.
    int Run(const std::vector<std::string>& parameters, bool tray, bool startIndexing);

private:
    // The steps of Run(), in their order.
    void CreateIndexingParts();
    void ConnectWindowServices();
    void CreateMainWindow();
    void CreatePauseConditions();
    void ConnectQueueHooks();
    void StartQueue(bool startIndexing);
    void StartChangeMonitors();
    void RegisterSearchFrames();
    void ConnectRefreshSchedule();
    void WatchSystemTime();
    void StartWindow(const std::vector<std::string>& parameters, bool tray);
    int RunEventLoop();
    void Shutdown();
    // The steps of Shutdown(), in their order.
    void DetachWindow();
    void StopIndexing();
    void DestroyWindow();
    void ReleaseIndexingParts();

    // The window's services.
    void RefreshWholeIndex();
    void RefreshResetIndex();
    void RecheckLowDiskSpace();

    TQuorDesktopSearchKernel& m_kernel;
    TAppIndexingSettings m_settings;
    TDesktopIndex* m_index = nullptr;
    std::optional<TDesktopIndexQueueTarget> m_target;
    std::optional<TDesktopIndexShrinkTarget> m_shrinkTarget;
    std::optional<platform::TMainLoop> m_loop;
    std::optional<TFileCrawl> m_crawl;
    std::optional<TCategoryFrames> m_frames;
    TExecutionQueue* m_queue = nullptr;
    std::optional<TIndexRefreshCtrl> m_refresh;
    // What holds the queue (the user's pause, the start-up delay, low disk space, batteries,
    // the user's activity, a busy processor, a search): the window follows them.
    std::unique_ptr<TRegisteredExecutionQueuePauseStatus> m_conditions;
    std::unique_ptr<TMainFrm> m_window;
    TMainFrmServices m_services;
    // The crawl of the indexed folders, which the refreshes queue.
    const std::function<void()> m_queueFolders = [this] { m_crawl->QueueIndexedFolders(*m_queue); };
    // False once the program ends: the window's timers and the queue's handlers, which may
    // still run then, reach neither the queue nor the window any more.
    const std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<TQuorFileChangeMonitor> m_monitor;
    std::unique_ptr<Crawlers::TQuorOutlookChangeMonitor> m_outlookMonitor;
    std::optional<shell::TSystemTimeWatch> m_timeWatch;
};

int TRunningProgram::Run(const std::vector<std::string>& parameters, bool tray,
                         bool startIndexing) {
    CreateIndexingParts();
    ConnectWindowServices();
    CreateMainWindow();
    CreatePauseConditions();
    ConnectQueueHooks();
    StartQueue(startIndexing);
    StartChangeMonitors();
    RegisterSearchFrames();
    ConnectRefreshSchedule();
    WatchSystemTime();
    StartWindow(parameters, tray);
    RunAfterFirstCall([tray] { RunStartWork(tray); }, kStartWorkFallbackMs);
    const int code = RunEventLoop();
    Shutdown();
    return code;
}

// Each part is published where the code that reaches it globally finds it.
void TRunningProgram::CreateIndexingParts() {
    SetIndexingSettings(&m_settings);
    m_index = &GetDesktopIndex();
    m_target.emplace(*m_index);
    m_shrinkTarget.emplace(*m_index);
    SetShrinkableIndex(&*m_shrinkTarget);
    m_loop.emplace();
    shell::DriveMainLoop(*m_loop);
    SetExecutionQueueFactory(
        [this] { return new TExecutionQueue(*m_target, &*m_loop, m_settings); });
    m_crawl.emplace(*m_index);
    m_frames.emplace(*m_index);
    m_queue = GetExecutionQueue();
    // The refresh schedule runs once the program is configured.
    m_refresh.emplace(*m_loop, m_settings);
    // The options' schedule dialog stores through it.
    SetOptionsRefreshCtrl(&*m_refresh);
}

void TRunningProgram::ConnectWindowServices() {
    SetUpdaterLoop(&*m_loop);
    ConnectUpdateServices(m_services);
    m_services.queueState = [this] { return StateOf(m_queue); };
    m_services.pendingCount = [this] { return m_queue->GetPendingCount(); };
    m_services.filesToRead = [] { return Crawlers::FilesToRead(); };
    m_services.applyPause = [this](bool paused) { ApplyUserPause(*m_queue, paused); };
    m_services.indexCounts = [this](std::int32_t& ids, std::int32_t& live, std::int32_t& keywords) {
        return m_index->TryGetCounts(ids, live, keywords);
    };
    m_services.refreshWholeIndex = [this] { RefreshWholeIndex(); };
    m_services.refreshTopic = [this](std::int32_t topic, bool fullCleanUp) {
        RefreshIndexTopic(topic, fullCleanUp, m_queueFolders);
    };
    // The options dialog; its OK queues the configuration update of what changed.
    m_services.openOptions = RunOptionsDialog;
    m_services.optionsChanged = QueueConfigUpdate;
    m_services.showAbout = ShowProgramAboutBox;
    m_services.quit = PostQuit;
    m_services.notifyClients = [this](const std::string& what, bool paused) {
        NotifyClients(m_kernel, *m_queue, what, paused);
    };
    m_services.hotKeys = platform::CreateDesktopHotKeyEngine();
    m_services.indexWasReset = [this] { return m_index->IndexWasReset(); };
    m_services.refreshResetIndex = [this] { RefreshResetIndex(); };
    m_services.queueIndexShrink = [this] { m_queue->Add(new TIndexShrinkOperation(), 0); };
    // The window's timers may still fire while the program ends: once the queue is gone they
    // reach it no more.
    m_services.dueRefresh = [this, alive = m_alive](TDueRefresh due) {
        if (alive->load()) {
            RunDueRefresh(due, m_queueFolders);
        }
    };
    m_services.setSleepBetweenItems = [this, alive = m_alive](std::int32_t ms) {
        if (alive->load()) {
            m_queue->SetSleepBetweenItems(ms);
        }
    };
    m_services.recheckLowDiskSpace = [this] { RecheckLowDiskSpace(); };
}

// The automation clients reach the window from now on.
void TRunningProgram::CreateMainWindow() {
    m_window = std::make_unique<TMainFrm>(m_services);
    m_kernel.SetMainWindow(m_window.get());
}

// Made once the window listens: a drive already low at the start shows its warning.
void TRunningProgram::CreatePauseConditions() {
    TRegisteredExecutionQueuePauseStatus::TSources pauseSources;
    pauseSources.lowDiskSpaceTest = [this] { return m_target->IsDiskSpaceLow(); };
    GetInstalledBrandNames(pauseSources.brandNames);
    m_conditions = std::make_unique<TRegisteredExecutionQueuePauseStatus>(
        *m_loop, m_settings, m_window->PauseFlags(), std::move(pauseSources));
    m_window->SetPauseConditions(m_conditions.get());
}

// The queue's thread reads its handlers until it ends: they stay set, and tell the window only
// while it lives.
void TRunningProgram::ConnectQueueHooks() {
    TMainFrm* frm = m_window.get();
    TRegisteredExecutionQueuePauseStatus* pause = m_conditions.get();
    const std::shared_ptr<std::atomic<bool>>& alive = m_alive;
    m_queue->OnIdle = [frm, alive](TExecutionQueue&) { PostIndexingStateChanged(frm, alive); };
    // On the window's thread, the queue waiting: the operation's texts reach the window at once.
    m_queue->OnOperationBegin = [frm, alive](const std::string& text, std::uint16_t,
                                             TIndexingOperation*) {
        if (alive->load()) {
            frm->OperationStarted(text);
        }
        PostIndexingStateChanged(frm, alive);
    };
    m_queue->OnOperationEnd = [frm, alive](const std::string& text, std::uint16_t,
                                           TIndexingOperation*) {
        if (alive->load()) {
            frm->OperationEnded(text);
        }
    };
    m_queue->OnLowDiskSpace = [pause, alive](TExecutionQueue&) {
        if (alive->load()) {
            pause->LowDiskSpace().ReportLow();
        }
    };
    // The processor's load is measured while the queue works.
    m_queue->OnThreadStart = [pause] { pause->CPUUsage().QueueThreadStarted(); };
}

// The queue runs once the pause conditions let it (the window resumes it).
void TRunningProgram::StartQueue(bool startIndexing) {
    m_queue->Start();
    // Until the first indexing is done, the first time the pause conditions let the queue run
    // queues the whole index: queued here too, every source would be crawled twice.
    if (startIndexing &&
        GetAppConfig().UserSection().GetBoolean(UserKeys::AppInitialIndexingDone)) {
        RefreshAllSources(m_queueFolders);
    }
}

void TRunningProgram::StartChangeMonitors() {
    m_monitor = std::make_unique<TQuorFileChangeMonitor>(*m_loop, *m_queue, m_settings,
                                                         m_crawl->IndexingCtrl());
    m_monitor->Refresh();
    m_outlookMonitor = std::make_unique<Crawlers::TQuorOutlookChangeMonitor>(&*m_loop);
    m_outlookMonitor->Refresh();
}

void TRunningProgram::RegisterSearchFrames() {
    m_window->RegisterSearchFrames(SearchFramesInOrder());
}

void TRunningProgram::ConnectRefreshSchedule() {
    RegisterIndexRefreshOperations();
    // The schedules' next times, one write of the store's file.
    platform::registry::WriteBatch scheduleWrites;
    m_window->ConnectRefreshController(*m_refresh);
}

void TRunningProgram::WatchSystemTime() {
    TMainFrm* frm = m_window.get();
    m_timeWatch.emplace([frm] { frm->SystemTimeChanged(); });
}

// The window or the notification area's icon, then what the command line asks.
void TRunningProgram::StartWindow(const std::vector<std::string>& parameters, bool tray) {
    m_window->Start(tray);
    m_window->ExecuteCommandLine(parameters);
}

int TRunningProgram::RunEventLoop() {
    shell::QuitOnTerminationSignals();
    const int code = shell::RunEventLoop();
    // A check that has not started does not start on the way out.
    DropWorkAfterFirstCall();
    // The session ends (a termination signal): the window's placement is kept, as on exit.
    if (shell::EndedBySignal()) {
        m_window->StoreWindowPlacement();
    }
    return code;
}

// No client reaches the window any more, the monitors stop, the queue saves its operations and
// stops its thread, the index is written and closed.
void TRunningProgram::Shutdown() {
    DetachWindow();
    StopIndexing();
    DestroyWindow();
    ReleaseIndexingParts();
}

// The window's timers reach the queue, and so do the pause conditions through the window: both
// stop reaching it before it goes.
void TRunningProgram::DetachWindow() {
    ReleaseRunningInstance();
    m_kernel.SetMainWindow(nullptr);
    m_alive->store(false);
    m_window->StopTimers();
    m_window->SetPauseConditions(nullptr);
}

void TRunningProgram::StopIndexing() {
    m_outlookMonitor.reset();
    m_monitor.reset();
    FreeExecutionQueue();
    // What the queue posted on its way out runs now (and does nothing): none is left behind.
    shell::ProcessEvents();
    SetExecutionQueueFactory(nullptr);
}

void TRunningProgram::DestroyWindow() {
    m_window.reset();
    // After the queue's thread (which reaches the processor's condition) and the window.
    m_conditions.reset();
}

void TRunningProgram::ReleaseIndexingParts() {
    SetIndexingSettings(nullptr);
    FreeSoftwareUpdaterCtrl();
    SetUpdaterLoop(nullptr);
    SetOptionsRefreshCtrl(nullptr);
    m_loop->Abandon();
    SetShrinkableIndex(nullptr);
    FreeDesktopIndex();
}

// What is queued is saved at once: a program killed before its first commit still finds the
// work in its queue file at the next start.
void TRunningProgram::RefreshWholeIndex() {
    RefreshAllSources(m_queueFolders);
    m_queue->SaveQueue();
}

void TRunningProgram::RefreshResetIndex() {
    m_queue->Clear();
    RefreshAllSources(m_queueFolders);
    m_queue->SaveQueue();
}

// The drive is looked at again: the condition holds until there is space.
void TRunningProgram::RecheckLowDiskSpace() {
    if (!m_conditions) {
        return;
    }
    TExecutionQueuePausedLowDiskSpace& lowDisk = m_conditions->LowDiskSpace();
    if (lowDisk.IsPaused() && !m_target->IsDiskSpaceLow()) {
        lowDisk.Clear();
    }
}

// The running program, from the main window's creation to the end of the loop.
int RunMainWindow(const std::vector<std::string>& parameters, TQuorDesktopSearchKernel& kernel,
                  bool tray, bool startIndexing) {
    TRunningProgram program(kernel);
    return program.Run(parameters, tray, startIndexing);
}

}  // namespace

std::string RestartMarkerFile() {
    return GetProgramFolder() + "Startup.lck";
}

int RunProgram(int argc, char** argv) {
    try {
        // A display that a script started for the program alone (tools/run.sh marks the Xvfb
        // it starts): nobody would answer a box there.
        const char* unseen = std::getenv("VREL_DISPLAY_UNSEEN");
        gui::SetDisplayUnseen(unseen != nullptr && std::string(unseen) == "1");
        // Before anything opens the files concerned.
        ApplyPendingFileActionsAtStart();
        // Before the set-up, which switches off the sources it finds unavailable.
        TIndexingSources sources;
        std::vector<std::string> parameters;
        for (int i = 1; i < argc; ++i) {
            parameters.emplace_back(argv[i]);
        }
        const std::string programFile = Zem::GetCurrentModuleFileName();
        int exitCode = 0;
        if (RunStartAction(parameters, programFile, exitCode)) {
            return exitCode;
        }
        if (FileExists(RestartMarkerFile())) {
            shell::ShowMessageBox(
                AppTitle(),
                "Please restart your computer to complete the installation of " + AppTitle() + ".",
                shell::TBoxKind::kError);
            return 0;
        }
        // The previews' own schemes are declared before the application exists.
        platform::RegisterWebScheme(search::email::kInlineImageScheme);
        shell::InitApplication(argc, argv);
        TQuorDesktopSearchKernel kernel(nullptr, programFile, FireAutomationEvent);
        const TInstanceCheck check = CheckSingleInstance(parameters, kernel);
        if (check == TInstanceCheck::kHandedOver || check == TInstanceCheck::kNotReached) {
            return 0;
        }
        // The settings that the start writes up to the index's opening (the updater's, the
        // upgrade steps', a first start's defaults) go to the store's files in one write each.
        platform::registry::WriteBatch startWrites;
        // The integrations' runners start once the first call is answered (at the latest when
        // this function ends).
        DeferIntegrationActions();
        struct TDeferredActions {
            ~TDeferredActions() { RunDeferredIntegrationActions(); }
        } deferredActions;
        if (LaunchPendingUpdateInstaller()) {
            startWrites.Finish();
            ReleaseRunningInstance();
            return 0;
        }
        InitProgramErrorReporting(programFile);
        TAppConfig& config = GetAppConfig();
        config.GlobalSection().SetString(GlobalKeys::RootFolder, GetProgramFolder());
        const std::int32_t current = CurrentBuildNumber();
        WithRefreshSchedules([current](TIndexRefreshCtrl* refresh) {
            TUpgradeServices upgrade;
            upgrade.refresh = refresh;
            RunUpgradeSteps(current, upgrade);
        });
        startWrites.Finish();
        // A data folder chosen in the options moves before the index opens.
        TIndexFolderMoveHooks moveHooks;
        moveHooks.showError = [](const std::string& message) {
            shell::ShowMessageBox(AppTitle(), message, shell::TBoxKind::kError);
        };
        moveHooks.window = true;
        ApplyPendingIndexFolderMove(moveHooks);
        if (!OpenIndex()) {
            ReleaseRunningInstance();
            return 1;
        }
        TAppConfigUserConfigSection& user = config.UserSection();
        // Every start refreshes every source: what changed while the program was not running
        // (files added or removed, an index folder deleted, a queue file that could not be read
        // back) is found then; the crawl passes over what is unchanged.
        const bool startIndexing = true;
        // The first-run setup: the wizard where a user sees it, else its default choices.
        const bool configured = user.GetBoolean(UserKeys::AppConfigured);
        const bool wizard = !configured && platform::forms::DisplayAvailable();
        const bool fresh = wizard && user.GetInteger(UserKeys::LastVersionRun) == 0;
        if (wizard && !RunSetupWizard()) {
            ReleaseRunningInstance();
            FreeDesktopIndex();
            FreeAppConfig();
            return 0;
        }
        {
            // The set-up's choices and defaults go to the store's files in one write (not the
            // wizard's: the store's files stay unlocked while it waits for the user).
            platform::registry::WriteBatch settingsWrites;
            if (fresh) {
                WithRefreshSchedules(
                    [](TIndexRefreshCtrl* refresh) { refresh->SetDefaultSchedule(); });
            } else if (!configured && !wizard) {
                WithRefreshSchedules(RunSilentSetup);
            } else if (configured) {
                // Configured by a build that never wrote the default lists: written now.
                RepairEmptyDefaultLists();
            }
            if (user.GetBoolean(UserKeys::DoSilentSetup)) {
                user.SetBoolean(UserKeys::DoSilentSetup, false);
            }
            user.SetInteger(UserKeys::LastVersionRun, current);
            config.GlobalSection().SetInteger(GlobalKeys::LastVersionInstalled, current);
        }
        const bool tray = HasSwitch(parameters, "tray");
        const int code = RunMainWindow(parameters, kernel, tray, startIndexing);
        FreeAppConfig();
        // The instance's name is given up first, so that the new start does not hand over to
        // this one.
        ReleaseRunningInstance();
        RestartAfterExit(programFile);
        return code;
    } catch (const std::exception& error) {
        ReleaseRunningInstance();
        if (ErrorReportingReady()) {
            Services::Reports::GetBaseAppErrorManager().ShowErrorWindow(std::string("  ") +
                                                                        error.what() + ".");
        }
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

}  // namespace App
