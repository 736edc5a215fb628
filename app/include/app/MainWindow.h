// The main window: one tab per search category (frames from the search-frame seam, a frame's own
// screen placed in its tab), the toolbar with the options and help menus, the status bar with
// the indexing message, the notification-area icon with its menu, minimising to it with its
// notice, the window's placement, the options dialog with its before-and-after snapshots, the
// hot key, the welcome page, the index status window, and the command words of a command line
// or a second start. Its groups have files of their own: the user's pause, the pause conditions,
// the low disk warning and foreground tracking (MainWindowPause.cpp); the refresh schedule's
// due categories and the refreshes asked for (MainWindowRefresh.cpp); the notification-area
// icon, minimising to it and the view cleared after a while there (MainWindowTray.cpp); the
// window's placement (MainWindowPlacement.cpp); the status bar's texts and images and the index
// status window (MainWindowStatus.cpp); cross-category requests, the start-up notices and the
// brand's colours (MainWindowUpkeep.cpp).
// Where no notification-area host exists the window minimises instead of hiding, so that it
// can always be brought back.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CommandWords.h"
#include "app/HelpCtrl.h"
#include "app/IntegrationInstaller.h"
#include "app/MainWindowSeam.h"
#include "app/SearchFrames.h"
#include "app/WebPageView.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "platform/HotKeys.h"
#include "platform/ShellNotices.h"
#include "platform/ShellWindow.h"
#include "toolkit/controls/SysHotKeys.h"
#include "vcl/Object.h"

namespace Zem {
class INotifier;
}
namespace IndexEngine {
class TIndexRefreshCtrl;
class TRegisteredExecutionQueuePauseStatus;
}  // namespace IndexEngine

namespace search {
class TIndexStatusHeader;
}

namespace App {

// What a due refresh of the schedule queues, one request each.
enum class TDueRefresh {
    kWholeIndex,  // every source, no clean-up, the queue cleared first
    kFiles,       // the four file topics
    kOutlook,
    kOutlookExpress,
    kThunderbird,
    kEudora,
    kContacts,
    kHistory,
    kFavorites,
};
// The requests for the due refresh categories (0 files, 1 Outlook, 2 Outlook Express, 3
// Thunderbird, 4 Eudora, 5 contacts, 6 favorites and history): all seven together refresh the
// whole index; otherwise one request per category in that order, history before favorites.
std::vector<TDueRefresh> DueRefreshes(const std::set<int>& categories);
// Queues one due refresh through the crawlers' refresh requests (the files through
// queueFolders); none resumes the queue.
void RunDueRefresh(TDueRefresh refresh, const std::function<void()>& queueFolders);

// A category's count of results in the status bar: "1 item", "0 items", "1,200 items".
std::string ResultCountText(std::int64_t count);
// The figure of a running pass: "1 file to go", "1,112 files to go".
std::string FilesToGoText(std::int64_t count);

// What the window calls outside itself; every hook may be empty (inert).
struct TMainFrmServices {
    std::function<TIndexingState()> queueState;
    std::function<std::int32_t()> pendingCount;
    // The files that indexing found and has not read yet (the figure of a running pass).
    std::function<std::int32_t()> filesToRead;
    // To the queue: paused, it stops with its running operation aborted; else it runs.
    std::function<void(bool paused)> applyPause;
    std::function<void(std::int32_t topic, bool fullCleanUp)> refreshTopic;
    std::function<void()> quit;  // after the window closed: end the loop
    // The options dialog, modal, on a page; true when it closed with OK.
    std::function<bool(std::int32_t page)> openOptions;
    // The options that indexing depends on changed while the dialog was open (the snapshot
    // taken before it opened).
    std::function<void(std::unique_ptr<Crawlers::TConfigSnapshot> before)> optionsChanged;
    // The about box, owned by (centred on) the window given.
    std::function<void(void* owner)> showAbout;
    std::function<void(const std::string& event, bool paused)> notifyClients;
    // A document or address opened as the desktop opens it (default: the desktop's opener).
    std::function<void(const std::string& target)> openDocument;
    // An address in the web browser (default: the external browsers' choice).
    std::function<void(const std::string& url)> openUrlInBrowser;
    std::function<void()> checkForUpdates;  // the updater: a forced, non-silent check
    std::function<void()> reportProblem;    // the error report window
    // Runs fn on the UI thread after delayMs (default: the event loop's timers).
    std::function<void(std::function<void()> fn, std::int32_t delayMs)> postLater;
    // The minimise notice: the do-not-show-again state in, its final state out (default: the
    // shell's notice).
    std::function<bool(bool dontShowAgain)> askMinimizedNotice;
    // Whether a notification-area host shows the icon (default: the shell's answer).
    std::function<bool()> trayHostAvailable;
    // The global hot keys (none: no hot key; the program gives the desktop's).
    std::shared_ptr<platform::IHotKeyEngine> hotKeys;
    // A usage report (event and its detail; "Search" with a web category's report name).
    std::function<void(const std::string& event, const std::string& detail)> usageReport;
    // Shows a web category's page (an http or https address) in a browser view; the view's
    // widget, which the window places over the category pages (null: the page opens in the
    // user's browser instead). Default: the window's own web page view.
    std::function<void*(const std::string& url)> showWebPage;
    // Shows a web category's notice (it has no address to open) in a browser view, as a page of
    // the program's own; the view's widget. Default: the window's own web page view.
    std::function<void*(const std::string& text)> showWebNotice;
    // A due refresh of the schedule (none of them lets a paused queue run).
    std::function<void(TDueRefresh)> dueRefresh;
    // The window's flags for the pause conditions: bit 0 in the notification area, bit 1 the
    // foreground application.
    std::function<void(std::uint8_t flags)> setPauseFlags;
    // The queue's sleep between items, in milliseconds.
    std::function<void(std::int32_t ms)> setSleepBetweenItems;
    // Whether the low disk space condition holds, and its re-check (it holds again when the
    // queue finds the drive still low).
    std::function<bool()> lowDiskSpace;
    std::function<void()> recheckLowDiskSpace;
    // Whether this program is the foreground application (default: the shell's answer).
    std::function<bool()> isForegroundApplication;
    // The index's counts without waiting for it: document ids, live documents and keywords;
    // false while the index is busy (asked again 500 ms later).
    std::function<bool(std::int32_t& idCount, std::int32_t& liveCount, std::int32_t& keywordCount)>
        indexCounts;
    // The whole index without clean-ups, the queue kept (the first run's indexing, queued when
    // the pause conditions first let the queue run).
    std::function<void()> refreshWholeIndex;
    // Whether the index was made anew as it opened at this start (its files missing or
    // damaged), the whole index then queued afresh over a cleared queue, else the index's
    // compaction queued (it runs when enough documents were deleted).
    std::function<bool()> indexWasReset;
    std::function<void()> refreshResetIndex;
    std::function<void()> queueIndexShrink;
    // An integration's installation (default: RunIntegrationAction).
    std::function<void(TIntegrationAction)> runIntegrationAction;
};

// The notification that the category buttons must be built again (a tab shown or hidden).
constexpr std::int32_t kNotifyCategoryButtonsChanged = 71003;

// Tray menu items.
enum : std::int32_t {
    kTrayOpen = 1,
    kTrayDetails = 2,
    kTrayPause = 3,
    kTrayRefresh = 4,
    kTrayAbout = 5,
    kTrayExit = 6,
    kTrayHelp = 7,
    kTraySearchBand = 8
};

// The toolbar's buttons and their menu entries; a custom help entry n is kMenuCustomHelp + n, a
// topic refresh kMenuRefreshTopic + topic.
enum : std::int32_t { kOptionsButton = 0, kHelpButton = 1 };
enum : std::int32_t {
    kMenuOptions = 101,
    kMenuPause = 102,
    kMenuDetails = 103,
    kMenuRefreshAll = 104,
    kMenuExit = 105,
    kMenuRefreshTopic = 110,
    kMenuHelp = 201,
    kMenuHomePage = 202,
    kMenuFeedback = 203,
    kMenuSupport = 204,
    kMenuSoftwareUpdate = 205,
    kMenuPrivacy = 206,
    kMenuReportProblem = 207,
    kMenuAbout = 208,
    kMenuToolbarOptions = 209,
    kMenuCustomHelp = 300,
};

// What a [CustomHelpMenu] line adds to the Help menu.
struct TCustomHelpItem {
    std::string caption;
    std::string target;
    bool separatorBefore = false;
};
// The brand's custom help entries in file order: "name=caption|target[|third]"; a separator
// goes before the first and before each later one that has a third field.
std::vector<TCustomHelpItem> ReadCustomHelpMenu();

class TMainFrm : public IMainWindow,
                 public platform::shell::TMainWindowEvents,
                 public platform::shell::TTrayEvents {
public:
    explicit TMainFrm(TMainFrmServices services);
    ~TMainFrm() override;

    // Adds the categories in order, their frames from the seam ("theweb": the web categories),
    // and builds the category toolbar.
    void RegisterSearchFrames(const std::vector<std::string>& identifiers);
    // Rebuilds the category buttons from the frames and the settings (captions, visibility).
    void UpdateCategoryButtons();
    // A web category's page: shown in the window's web view when it is an http or https
    // address (nothing else is opened).
    void OpenWebPage(const std::string& url);
    void ShowWebNotice(const std::string& text);
    // Shows the window (or, with tray, only the icon) and activates the start-up category.
    void Start(bool tray);
    // The command line of the program's own start (parameters after the program).
    void ExecuteCommandLine(const std::vector<std::string>& parameters);

    // IMainWindow.
    bool Exists() const override { return !m_destroying; }
    bool IsFormVisible() const override;
    void MinimizeToTray(bool silent) override;
    void Quit() override;
    void ShowMainWindow(bool force) override;
    void ExecuteCommandLineText(const std::string& text) override;
    bool SearchInCategory(const std::string& identifier, const std::string& query, bool activate,
                          std::string* error = nullptr) override;
    bool SearchWeb(std::int32_t webTabIndex, const std::string& query) override;
    void OpenOptionsLater(std::int32_t page) override;
    void ShowAboutLater() override;
    std::string DialogsUnseenReason() const override;
    void ShowIndexStatusWindow() override;
    // Hides the index status window when it shows; its lines wait in the log for the next
    // showing.
    void HideIndexStatusWindow();
    // The status window's counts line, asked again while the index is busy and the details show.
    void UpdateStatusCounts();
    void RefreshTopic(std::int32_t topic, bool fullCleanUp) override;
    // Paused by the user or for low disk space.
    bool IsIndexingPaused() const override;
    void SetPausedByUser(bool paused) override;
    void UpdateStatus() override;
    std::int32_t ApplicationHandle() const override;
    std::int32_t ActiveSearchControlHandle() const override;
    std::string StatusMessage() const override { return m_keptMessage; }
    TIndexingState QueueState() const override;
    IResultFrame* FindResultFrame(const std::string& identifier) override;

    // The options dialog now, on a page; the snapshots around it decide whether the index must
    // follow the changed options.
    void OpenOptions(std::int32_t page);
    bool OptionsOpen() const { return m_optionsOpen; }
    // The status bar's first panel: the active category's status text.
    void UpdateStatusText();
    // Stores the window's placement in WindowPos.
    void StoreWindowPlacement();
    // (Re)registers the hot key as UseRQMWinkeyShortcuts and RQMWinKeyShortcut say.
    void RegisterHotKey();

    // The state of the queue changed (from the queue's notifications).
    void IndexingStateChanged();
    // The queue's operation starts, with its status text ("Indexing a.pdf in /home/u/Papers"),
    // or ended, with its done text; on the UI thread while the queue waits.
    void OperationStarted(const std::string& statusText);
    void OperationEnded(const std::string& doneText);
    // The program's pause conditions (not owned; null: only the user's pause and the low disk
    // hooks hold the queue). The window drives their user's pause, start-up delay and low disk
    // space, gives them its flags, and pauses the queue (the running operation aborted) while
    // they hold, resuming it when none does. Set before Start; they must outlive the window or
    // be set to null first.
    void SetPauseConditions(IndexEngine::TRegisteredExecutionQueuePauseStatus* conditions);
    // Writes a line into the index status window.
    void LogIndexingStatus(const std::string& line);

    // A frame asks for a query in another category: only the latest request runs, from the
    // event loop.
    void RequestSearchInCategory(const std::string& identifier, const std::string& query);
    // When the program is configured, the refresh controller's due categories come to the
    // window and the controller starts; true then. The window stops it when it goes.
    bool ConnectRefreshController(IndexEngine::TIndexRefreshCtrl& refresh);
    // The refresh schedule found these categories due.
    void RefreshDue(const std::set<int>& categories);
    // The system's clock was set: the refresh schedule is armed again.
    void SystemTimeChanged();
    // The foreground check (every second, and at once when the application's activation
    // changes).
    void CheckForeground();
    bool InForeground() const { return m_foreground; }
    std::uint8_t PauseFlags() const { return m_pauseFlags; }
    // The warning that indexing stopped for lack of disk space, with its do-not-show-again box.
    void ShowLowDiskSpaceWarning();
    bool LowDiskWarningPending() const { return m_lowDiskWarningPending; }
    // The notices five seconds after the start: the taskbar band and the browser's encoding.
    void ShowStartupDialogs();
    // Stops the timers and the activation watch, and drops every call posted by the window that
    // has not run (before the queue and the sources it reaches go).
    void StopTimers();
    // The status bar's images, one a state (running, idle, paused) from the brand's strip.
    std::size_t StatusImageCount() const { return m_statusImages.size(); }

    // Shell events.
    void CategoryChanged(std::int32_t index) override;
    void SearchRequested(std::int32_t index, const std::string& query) override;
    void CloseRequested() override;
    void QueryTyped(std::int32_t index, const std::string& text) override;
    void MenuCommand(std::int32_t id) override;
    void CategoryButtonClicked(std::int32_t index) override;
    void LogoClicked() override;
    // F1: the focused category button's help page, else the active category's, else the
    // program's contents (10).
    void HelpRequested(std::int32_t buttonContext) override;
    void RefreshRequested() override;
    bool ShortcutPressed(std::uint16_t virtualKey, bool shift, bool ctrl, bool alt) override;
    void TrayActivated() override;
    void TrayCommand(std::int32_t id) override;

    // For tests and the screenshot.
    platform::shell::TShellMainWindow& Window() { return *m_window; }
    platform::shell::TTrayIcon& Tray() { return *m_tray; }
    platform::shell::TStatusWindow& StatusWindow() { return *m_status; }
    search::TIndexStatusHeader& StatusHeader() { return *m_statusHeader; }
    const TIndexStatusLog& StatusLog() const { return m_log; }
    std::int32_t ActiveCategoryIndex() const;
    std::string ActiveCategory() const;
    // The tab of a category (-1: none).
    std::int32_t IndexOfCategory(const std::string& identifier) const {
        return IndexOf(identifier);
    }
    bool TrayShown() const;
    // The look the icon was last given.
    platform::shell::TTrayState TrayState() const { return m_trayState; }

private:
    void* WebPageWidget(const std::function<void*(const std::string&)>& hook,
                        const std::string& what, const std::function<void(TWebPageView&)>& show);
    std::int32_t IndexOf(const std::string& identifier) const;
    // The StartupTab category, else the first that lists results.
    std::int32_t StartupCategoryIndex() const;
    void ActivateCategory(std::int32_t index);
    // Every category that lists results empties its query, criteria and results.
    void ResetIndexSearches();
    void ShowFrameResults(std::int32_t index);
    void ShowState(const std::string& message, platform::shell::TTrayState state, bool keep);
    void BuildToolbar();
    // Whether what a menu entry (toolbar or tray) runs is there: its service hook, or the
    // brand's address it opens. An entry without it is hidden, never shown doing nothing.
    bool MenuCommandAvailable(std::int32_t id) const;
    // The address a Help menu entry opens (empty: none, or not an address entry).
    static std::string MenuAddress(std::int32_t id);
    void RestoreWindowPlacement();
    void FormShown();
    void Later(std::function<void()> fn, std::int32_t delayMs);
    void SearchNotified(std::int32_t id, vcl::TObject* sender,
                        const std::vector<vcl::TObject*>& args);
    void CategoryButtonsNotified(std::int32_t id, vcl::TObject* sender,
                                 const std::vector<vcl::TObject*>& args);
    void LowDiskSpaceNotified(std::int32_t id, vcl::TObject* sender,
                              const std::vector<vcl::TObject*>& args);
    void SetPauseFlag(std::uint8_t flag, bool on);
    void ApplySleepTime();
    void StartAppFocusTimer();
    void StartMinimizedViewClearTimer();
    void StopMinimizedViewClearTimer();
    void UpdatePauseChecks();
    bool PausedByUser() const;
    // The pause conditions changed: the queue follows them, the status shows them.
    void PauseConditionsChanged();
    // The user's pause set (or kept) and stored, with the low disk space looked at again and the
    // start-up delay ended; the queue follows once, after all three, and the pause items show
    // the result. True when the conditions changed.
    bool ClearPauseConditions(bool pausedByUser);
    void RecheckLowDiskSpace();
    void ShowState(const std::string& message, const std::string& title,
                   platform::shell::TTrayState state, bool keep);
    void ApplyBrandedColors();
    void LoadStatusImageList();
    void ShowStatusImage(platform::shell::TTrayState state);

    TMainFrmServices m_services;
    std::unique_ptr<platform::shell::TShellMainWindow> m_window;
    std::unique_ptr<platform::shell::TTrayIcon> m_tray;
    std::unique_ptr<platform::shell::TStatusWindow> m_status;
    // The status window's caption panel with the status text.
    std::unique_ptr<search::TIndexStatusHeader> m_statusHeader;
    std::vector<std::unique_ptr<ISearchFrame>> m_frames;
    std::vector<std::int32_t> m_positions;  // the tab position of each frame
    std::unique_ptr<TWebPageView> m_webView;
    std::unique_ptr<toolkit::THotKeyEngine> m_hotKeyEngine;
    bool m_webFramesRegistered = false;
    bool m_activating = false;
    TIndexStatusLog m_log;
    vcl::TObject m_notifySender;
    vcl::IPtr<Zem::INotifier> m_notifier;
    std::vector<TCustomHelpItem> m_customHelp;
    bool m_optionsOpen = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_destroying = false;
    bool m_pausedByUser = false;
    // A new index's first indexing was queued in this run and has not run to its end yet
    // (m_firstPassStarted: the queue has run since): until then the index is not up to date.
    bool m_firstPassWaiting = false;
    bool m_firstPassStarted = false;
    std::string m_keptMessage;
    // The status text of the operation that runs (empty before the first one).
    std::string m_operationText;
    // The active category (-1: none, after a while in the notification area).
    std::int32_t m_activeCategory = -1;
    // The cross-category request: only the one of the current number runs.
    std::string m_crossIdentifier;
    std::string m_crossQuery;
    std::uint32_t m_crossSequence = 0;
    bool m_foreground = false;
    std::uint8_t m_pauseFlags = 0;
    bool m_lowDiskWarningPending = false;
    // A started MinimizedViewClearTimer runs only while its number is the current one.
    std::uint32_t m_clearTimerSequence = 0;
    bool m_clearTimerRunning = false;
    std::unique_ptr<platform::shell::TActivationWatch> m_activationWatch;
    IndexEngine::TIndexRefreshCtrl* m_refresh = nullptr;
    IndexEngine::TRegisteredExecutionQueuePauseStatus* m_conditions = nullptr;
    // Remembered while the conditions hold, to log how indexing resumed.
    bool m_wasPaused = false;
    bool m_wasPausedByUser = false;
    // Whether the queue was last told to pause (true) or to run.
    bool m_queueHeld = true;
    // While the window changes several conditions at once, their changes wait for the end.
    std::int32_t m_pauseBatch = 0;
    bool m_pauseChangePending = false;
    platform::shell::TTrayState m_trayState = platform::shell::TTrayState::kIdle;
    std::vector<std::vector<std::uint32_t>> m_statusImages;
    std::int32_t m_statusImageSize = 0;
    // Calls posted to the event loop run only while the window lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace App
