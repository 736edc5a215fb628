#include "app/Program.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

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

// The running program: window, kernel, queue and monitor, from creation to the end of the loop.
int RunMainWindow(const std::vector<std::string>& parameters, const std::string& programFile,
                  TQuorDesktopSearchKernel& kernel, bool tray, bool startIndexing) {
    TAppIndexingSettings settings;
    SetIndexingSettings(&settings);
    TDesktopIndex& index = GetDesktopIndex();
    TDesktopIndexQueueTarget target(index);
    TDesktopIndexShrinkTarget shrinkTarget(index);
    SetShrinkableIndex(&shrinkTarget);
    platform::TMainLoop loop;
    shell::DriveMainLoop(loop);
    SetExecutionQueueFactory([&] { return new TExecutionQueue(target, &loop, settings); });
    TFileCrawl crawl(index);
    TCategoryFrames frames(index);

    TExecutionQueue& queue = *GetExecutionQueue();
    // The refresh schedule runs once the program is configured.
    TIndexRefreshCtrl refresh(loop, settings);
    // The options' schedule dialog stores through it.
    SetOptionsRefreshCtrl(&refresh);
    // What holds the queue (the user's pause, the start-up delay, low disk space, batteries,
    // the user's activity, a busy processor, a search): the window follows them.
    std::unique_ptr<TRegisteredExecutionQueuePauseStatus> conditions;
    std::unique_ptr<TMainFrm> window;
    TMainFrmServices services;
    SetUpdaterLoop(&loop);
    ConnectUpdateServices(services);
    services.queueState = [&queue] { return StateOf(&queue); };
    services.pendingCount = [&queue] { return queue.GetPendingCount(); };
    services.filesToRead = [] { return Crawlers::FilesToRead(); };
    // Held: the running operation is aborted (it runs again later).
    services.applyPause = [&queue](bool paused) {
        if (paused) {
            queue.PauseQueue(true);
        } else {
            queue.ResumeQueue();
        }
    };
    const auto queueFolders = [&queue, &crawl] { crawl.QueueIndexedFolders(queue); };
    // What is queued is saved at once: a program killed before its first commit still finds
    // the work in its queue file at the next start.
    services.indexCounts = [&index](std::int32_t& ids, std::int32_t& live, std::int32_t& keywords) {
        return index.TryGetCounts(ids, live, keywords);
    };
    services.refreshWholeIndex = [queueFolders, &queue] {
        RefreshAllSources(queueFolders);
        queue.SaveQueue();
    };
    services.refreshTopic = [queueFolders](std::int32_t topic, bool fullCleanUp) {
        RefreshIndexTopic(topic, fullCleanUp, queueFolders);
    };
    // The options dialog; its OK queues the configuration update of what changed.
    services.openOptions = RunOptionsDialog;
    services.optionsChanged = QueueConfigUpdate;
    services.showAbout = ShowProgramAboutBox;
    // Posted: a quit asked before the loop runs (a "/exit" on the command line) still ends it.
    services.quit = [] { shell::Post([] { shell::QuitEventLoop(0); }); };
    services.notifyClients = [&kernel, &queue](const std::string& what, bool paused) {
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
    };
    services.hotKeys = platform::CreateDesktopHotKeyEngine();
    services.indexWasReset = [&index] { return index.IndexWasReset(); };
    services.refreshResetIndex = [queueFolders, &queue] {
        queue.Clear();
        RefreshAllSources(queueFolders);
        queue.SaveQueue();
    };
    services.queueIndexShrink = [&queue] {
        queue.Add(new IndexEngine::TIndexShrinkOperation(), 0);
    };
    // The window's timers may still fire while the program ends: once the queue is gone they
    // reach it no more.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    services.dueRefresh = [queueFolders, alive](TDueRefresh due) {
        if (alive->load()) {
            RunDueRefresh(due, queueFolders);
        }
    };
    services.setSleepBetweenItems = [&queue, alive](std::int32_t ms) {
        if (alive->load()) {
            queue.SetSleepBetweenItems(ms);
        }
    };
    // The drive is looked at again: the condition holds until there is space.
    services.recheckLowDiskSpace = [&conditions, &target] {
        if (!conditions) {
            return;
        }
        TExecutionQueuePausedLowDiskSpace& lowDisk = conditions->LowDiskSpace();
        if (lowDisk.IsPaused() && !target.IsDiskSpaceLow()) {
            lowDisk.Clear();
        }
    };
    window = std::make_unique<TMainFrm>(services);
    kernel.SetMainWindow(window.get());
    TMainFrm* frm = window.get();
    {
        // Made once the window listens: a drive already low at the start shows its warning.
        TRegisteredExecutionQueuePauseStatus::TSources pauseSources;
        pauseSources.lowDiskSpaceTest = [&target] { return target.IsDiskSpaceLow(); };
        GetInstalledBrandNames(pauseSources.brandNames);
        conditions = std::make_unique<TRegisteredExecutionQueuePauseStatus>(
            loop, settings, frm->PauseFlags(), std::move(pauseSources));
        window->SetPauseConditions(conditions.get());
    }
    TRegisteredExecutionQueuePauseStatus* pause = conditions.get();
    // The queue's thread reads its handlers until it ends: they stay set, and tell the window
    // only while it lives.
    const auto tellWindow = [frm, alive] {
        if (alive->load()) {
            shell::Post([frm, alive] {
                if (alive->load()) {
                    frm->IndexingStateChanged();
                }
            });
        }
    };
    queue.OnIdle = [tellWindow](TExecutionQueue&) { tellWindow(); };
    // On the window's thread, the queue waiting: the operation's texts reach the window at once.
    queue.OnOperationBegin = [tellWindow, frm, alive](const std::string& text, std::uint16_t,
                                                      TIndexingOperation*) {
        if (alive->load()) {
            frm->OperationStarted(text);
        }
        tellWindow();
    };
    queue.OnOperationEnd = [frm, alive](const std::string& text, std::uint16_t,
                                        TIndexingOperation*) {
        if (alive->load()) {
            frm->OperationEnded(text);
        }
    };
    queue.OnLowDiskSpace = [pause, alive](TExecutionQueue&) {
        if (alive->load()) {
            pause->LowDiskSpace().ReportLow();
        }
    };
    // The processor's load is measured while the queue works.
    queue.OnThreadStart = [pause] { pause->CPUUsage().QueueThreadStarted(); };
    queue.Start();
    // Until the first indexing is done, the first time the pause conditions let the queue run
    // queues the whole index: queued here too, every source would be crawled twice.
    if (startIndexing &&
        GetAppConfig().UserSection().GetBoolean(UserKeys::AppInitialIndexingDone)) {
        RefreshAllSources(queueFolders);
    }
    // The queue runs once the pause conditions let it (the window resumes it).
    auto monitor =
        std::make_unique<TQuorFileChangeMonitor>(loop, queue, settings, crawl.IndexingCtrl());
    monitor->Refresh();
    auto outlookMonitor = std::make_unique<Crawlers::TQuorOutlookChangeMonitor>(&loop);
    outlookMonitor->Refresh();

    window->RegisterSearchFrames(SearchFramesInOrder());
    RegisterIndexRefreshOperations();
    {
        // The schedules' next times, one write of the store's file.
        platform::registry::WriteBatch scheduleWrites;
        window->ConnectRefreshController(refresh);
    }
    shell::TSystemTimeWatch timeWatch([frm] { frm->SystemTimeChanged(); });
    window->Start(tray);
    window->ExecuteCommandLine(parameters);
    // Once the first client is answered (or a while after the start without one): the
    // plug-ins' component registrar, which loads the integration library, and the update check.
    RunAfterFirstCall(
        [tray] {
            RunDeferredIntegrationActions();
            UpdatePlugInRegistrar();
            if (!tray) {
                StartupUpdateCheck();
            }
        },
        kStartWorkFallbackMs);
    (void)programFile;

    shell::QuitOnTerminationSignals();
    const int code = shell::RunEventLoop();
    // A check that has not started does not start on the way out.
    DropWorkAfterFirstCall();
    // The session ends (a termination signal): the window's placement is kept, as on exit.
    if (shell::EndedBySignal()) {
        window->StoreWindowPlacement();
    }

    // The end: no client reaches the window any more, the monitor stops, the queue saves its
    // operations and stops its thread, the index is written and closed.
    ReleaseRunningInstance();
    kernel.SetMainWindow(nullptr);
    alive->store(false);
    // The window's timers reach the queue, and so do the pause conditions through the window:
    // both stop reaching it before it goes.
    window->StopTimers();
    window->SetPauseConditions(nullptr);
    outlookMonitor.reset();
    monitor.reset();
    FreeExecutionQueue();
    // What the queue posted on its way out runs now (and does nothing): none is left behind.
    shell::ProcessEvents();
    SetExecutionQueueFactory(nullptr);
    window.reset();
    // After the queue's thread (which reaches the processor's condition) and the window.
    conditions.reset();
    SetIndexingSettings(nullptr);
    FreeSoftwareUpdaterCtrl();
    SetUpdaterLoop(nullptr);
    SetOptionsRefreshCtrl(nullptr);
    loop.Abandon();
    SetShrinkableIndex(nullptr);
    FreeDesktopIndex();
    return code;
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
        const int code = RunMainWindow(parameters, programFile, kernel, tray, startIndexing);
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
