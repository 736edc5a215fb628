/*
 * Connects the program to its update, error report and usage report services. A single updater
 * controller is made on first use, gets handlers that show its windows, and is freed together with
 * the reporting. TLoopOwner carries the controller's calls to the loop given to SetUpdaterLoop;
 * without one they run directly on the calling thread. The menu, startup and activation checks all
 * go through GetSoftwareUpdaterCtrl and differ in the flags they pass to CheckForUpdates.
 */
#include "app/AppUpdates.h"

#include <cstdio>
#include <memory>

#include "Zem/PendingFileActions.h"
#include "app/MainWindow.h"
#include "app/SoftwareUpdateFrm.h"
#include "app/options/DialogCaption.h"
#include "app/options/IndexFolderMove.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/ErrorReportDialog.h"
#include "platform/MainLoop.h"
#include "platform/ShellWindow.h"
#include "readers/mail/EmailAddress.h"
#include "services/ExternalBrowsers.h"
#include "services/reports/ErrorManager.h"
#include "services/reports/UsageReporting.h"

namespace App {

namespace shell = platform::shell;
using Services::Reports::TErrorReportKind;
using Services::Update::TDesktopSearchSoftwareUpdaterCtrl;

namespace {

// How long the activate command waits for its report's request at the most.
constexpr std::uint32_t kActivationWaitMs = 60000;

// The controller's owner thread: the program's main loop once there is one.
class TLoopOwner : public Services::IOwnerThread {
public:
    // Not owned. Whoever sets it must set it back to null before the loop is destroyed.
    platform::TMainLoop* loop = nullptr;
    // Without a loop every thread counts as the owner, so work is never held back for a thread
    // that does not exist.
    bool IsOwnerThread() const override { return loop == nullptr || loop->IsLoopThread(); }
    void Send(const std::function<void()>& fn) override {
        // RunSync may refuse the call; the function then runs here, on the calling thread, so that
        // it is not lost.
        if (loop == nullptr || !loop->RunSync(fn)) {
            fn();
        }
    }
    // Without a loop this returns at once, whether the condition holds or not. A caller that
    // depends on it needs a loop set first.
    void PumpUntil(const std::function<bool()>& done) override {
        if (loop != nullptr) {
            loop->WaitPumping(done);
        }
    }
    void Wake() override {
        if (loop != nullptr) {
            loop->Wake();
        }
    }
};

TLoopOwner& Owner() {
    static TLoopOwner owner;
    return owner;
}

// The controller is freed in order at the program's end (FreeSoftwareUpdaterCtrl); an exit()
// before that leaves it, as it leaves the index, rather than destroying it after the services
// it uses.
std::unique_ptr<TDesktopSearchSoftwareUpdaterCtrl>& Controller() {
    static auto& controller = *new std::unique_ptr<TDesktopSearchSoftwareUpdaterCtrl>;
    return controller;
}

std::string AppName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

// The download's progress and the installer's start, from the notices of the updater.
class TProgressNotices {
public:
    // The link holds a handler bound to this object, so the destructor must remove it before the
    // object goes. The object lives just as long as one progress dialog needs it.
    TProgressNotices() {
        m_link = Zem::GetNotificationCtrl().NewLink(
            Services::Update::kNotifyDownloadProgress, Services::Update::kNotifyRunStarts,
            Zem::MakeNotifyHandler<&TProgressNotices::On>(this), nullptr);
        Zem::GetNotificationCtrl().AddLink(m_link);
    }
    ~TProgressNotices() { Zem::GetNotificationCtrl().RemoveLink(m_link); }
    void On(std::int32_t id, vcl::TObject*, const Zem::TNotifyArgs& args) {
        if (id == Services::Update::kNotifyDownloadProgress && !args.empty()) {
            // The cast is unchecked: the sender of the progress notice has to pass a
            // TIntegerWrapper as its first argument.
            percent = static_cast<Zem::TIntegerWrapper*>(args[0])->value;
        } else if (id == Services::Update::kNotifyRunStarts) {
            installing = true;
        }
    }
    int percent = 0;
    bool installing = false;

private:
    Zem::TNotifyLink* m_link;
};

}  // namespace

void ShowErrorReportWindow(TErrorReportKind kind, const std::string& errorLine) {
    shell::TErrorReportDialogSpec spec;
    spec.caption = AppName();
    spec.problemReport = kind == TErrorReportKind::ProblemReport;
    // The dialog gets this object's native widget, so the header has to live until
    // ShowErrorReportDialog has returned.
    TErrorReportCaption header(kind, AppName());
    spec.heading = header.Panel().Caption();
    spec.header = header.NativeWidget();
    spec.headerHeight = TErrorReportCaption::kHeight;
    spec.message = spec.problemReport
                       ? "Please tell us about the problem: what did you do, what happened?"
                       : AppName() +
                             " has met a problem and must close. A report was prepared: "
                             "please tell us what you were doing when it happened.";
    spec.email = Services::Reports::StoredUserEmail();
    spec.privacyAddress = Services::Reports::PrivacyPolicyAddress();
    // The report is built only when the dialog asks for it, from the choices made by then. The
    // kind and error line are captured by value and do not depend on the caller's variables.
    spec.buildReport = [kind, errorLine](const shell::TErrorReportChoices& choices) {
        Services::Reports::TBaseAppErrorReportGenerator generator;
        generator.Kind = kind;
        generator.ContactAddress = choices.email;
        std::string line;
        // The added line break pushes out the last line, which would otherwise be lost. "a\r\nb"
        // gives "a" and "b", and an empty description gives one empty line.
        for (const char c : choices.description + "\n") {
            if (c == '\n') {
                generator.Description.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        generator.SystemInformation = choices.systemInformation;
        generator.ErrorDetails = choices.errorDetails;
        // Without an error line the generator keeps the ErrorLines it started with.
        if (!errorLine.empty()) {
            generator.ErrorLines = {errorLine};
        }
        return generator.GenerateText();
    };
    spec.send = [](const std::string& text) {
        const auto& product = Services::Reports::GetBaseAppErrorReport().Product;
        return Services::Reports::SendErrorReport(text, product.BuildNumber, product.InternalName);
    };
    spec.storeEmail = [](const std::string& email) { Services::Reports::StoreUserEmail(email); };
    spec.validEmail = [](const std::string& email) {
        return Readers::IsValidEmailAddress(email, true);
    };
    spec.openUrl = [](const std::string& url) { Services::OpenURLInDefaultBrowser(url, true); };
    shell::ShowErrorReportDialog(spec);
}

void ApplyPendingFileActionsAtStart() {
    Zem::ApplyPendingFileActions();
}

void SetUpdaterLoop(platform::TMainLoop* loop) {
    Owner().loop = loop;
}

// Makes the controller on the first call and connects its handlers once. The posted handlers call
// this function again when they run instead of holding a reference, since the controller may have
// been freed in the meantime.
TDesktopSearchSoftwareUpdaterCtrl& GetSoftwareUpdaterCtrl() {
    if (!Controller()) {
        const std::int32_t delay =
            GetAppConfig().GlobalSection().GetInteger(GlobalKeys::CheckForUpdateDayDelay);
        // A delay of zero or less in the settings counts as 3.
        Controller() =
            std::make_unique<TDesktopSearchSoftwareUpdaterCtrl>(Owner(), delay > 0 ? delay : 3);
        TDesktopSearchSoftwareUpdaterCtrl& ctrl = *Controller();
        ctrl.Windows.postUpdateAvailable = [](bool asked, bool found) {
            // Posted, so the window opens from the event loop and not inside the updater's own
            // call. A found update is handled whether or not the user asked; a check that finds
            // nothing speaks up only if asked.
            shell::Post([asked, found] {
                if (found) {
                    GetSoftwareUpdaterCtrl().ProcessAvailableUpdate();
                } else if (asked) {
                    GetSoftwareUpdaterCtrl().ShowNoUpdateWindow();
                }
            });
        };
        ctrl.Windows.showUpdatePrompt = [](const std::string& version, const std::string& build,
                                           const Services::Update::TSoftwareComponentItem& entry) {
            return ShowUpdatePrompt(version, build, entry);
        };
        ctrl.Windows.runUpdateProgress = [](Services::Update::TSoftwareUpdater& updater,
                                            Services::Update::TSoftwareComponentItem& entry) {
            // If the installation does not start, there is nothing to wait for and no dialog
            // appears.
            if (!updater.InstallComponent(entry)) {
                return false;
            }
            // Declared before the dialog's spec, whose functions refer to it, and unlinked when
            // this handler returns.
            TProgressNotices notices;
            shell::TProgressDialogSpec spec;
            spec.caption = AppName();
            spec.label = "The update package is being downloaded.";
            spec.done = [&updater] { return !updater.IsBusy(); };
            spec.percent = [&notices] { return notices.percent; };
            // Cancelling is possible during the download and ends once the notice of the
            // installer's start has arrived.
            spec.cancellable = [&notices] { return !notices.installing; };
            spec.cancel = [&updater] { updater.Cancel(); };
            // The dialog may end while the updater is still busy. The wait lets it finish first,
            // so that the result read below is the final one.
            if (!shell::RunProgressDialog(spec)) {
                Owner().PumpUntil([&updater] { return !updater.IsBusy(); });
            }
            return updater.SingleInstallSucceeded();
        };
        ctrl.Windows.showNoUpdateWindow = [] {
            shell::ShowMessageBox(AppName(),
                                  "You are running the latest version of " + AppName() +
                                      ". No update is available now.",
                                  shell::TBoxKind::kInformation);
        };
        ctrl.Windows.closeProgramForUpdate = [] {
            // The installer replaces the program: no start again after it exits (a request the
            // index folder move made).
            SetRestartRequested(false);
            shell::QuitEventLoop(0);
        };
        Services::Reports::GetClientSideReporting().OnActivationCheck = [] {
            // Runs as an asked check, but with the second flag off, unlike the check from the
            // menu.
            GetSoftwareUpdaterCtrl().CheckForUpdates(true, false);
        };
    }
    return *Controller();
}

// Cancels running work before the controller is destroyed. The reporting goes last, and also when
// no controller was ever made.
void FreeSoftwareUpdaterCtrl() {
    if (Controller()) {
        Controller()->Cancel();
    }
    Controller().reset();
    Services::Reports::FreeClientSideReporting();
}

bool LaunchPendingUpdateInstaller() {
    try {
        return GetSoftwareUpdaterCtrl().LaunchPendingInstaller();
    } catch (const std::exception&) {
        // A failure counts as "no installer launched", so the caller can go on as usual.
        return false;
    }
}

namespace {
// Raised once by InitProgramErrorReporting and not lowered again.
bool g_errorReportingReady = false;
}  // namespace

bool ErrorReportingReady() {
    return g_errorReportingReady;
}

void InitProgramErrorReporting(const std::string& programFile) {
    g_errorReportingReady = true;
    Services::Reports::InitErrorReporting(programFile);
    // Set after InitErrorReporting, so from here on the error manager shows its reports through
    // the window above.
    Services::Reports::GetBaseAppErrorManager().ShowWindow = ShowErrorReportWindow;
}

void ConnectUpdateServices(TMainFrmServices& services) {
    services.checkForUpdates = [] {
        TDesktopSearchSoftwareUpdaterCtrl& ctrl = GetSoftwareUpdaterCtrl();
        // Clears the stored date before the check, so an earlier showing leaves no date behind
        // when the user asks.
        ctrl.Settings().SetDate("LastSofwareUpdateShown", 0);
        ctrl.CheckForUpdates(true, true);
    };
    services.reportProblem = [] {
        Services::Reports::GetBaseAppErrorManager().ShowReportProblemWindow();
    };
    services.usageReport = ReportUsage;
}

// Sends the report from a command that has no main loop of its own, so it makes a local one and
// waits on it. The clean-up stands after the catch and also runs when sending failed. Its order
// matters: the controller is freed while its loop still exists, then the pointer is cleared, and
// the loop is given up last.
void SendActivationReport() {
    platform::TMainLoop loop;
    SetUpdaterLoop(&loop);
    try {
        // The controller connects the report's update check.
        TDesktopSearchSoftwareUpdaterCtrl& ctrl = GetSoftwareUpdaterCtrl();
        Services::Reports::GetClientSideReporting().SendActivation();
        // The request goes out on a thread of its own; the command's process must not end
        // before it has been made, nor wait for ever on a server that never answers (the
        // controller's end cancels what is still running then).
        bool late = false;
        const platform::TMainLoop::TimerId limit = loop.StartTimer(
            kActivationWaitMs, [&late] { late = true; }, false);
        // Ends when the updater is no longer busy or the timer has set the flag, whichever comes
        // first. If no request is running, it need not wait at all.
        loop.WaitPumping([&ctrl, &late] { return late || !ctrl.Updater().IsBusy(); });
        // The timer's function refers to a local flag, so the timer is stopped before that flag
        // goes out of scope.
        loop.StopTimer(limit);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The activation report failed: %s\n", error.what());
    }
    FreeSoftwareUpdaterCtrl();
    SetUpdaterLoop(nullptr);
    loop.Abandon();
}

// Usage reporting must not disturb the action being reported, so a standard exception ends here
// without a message.
void ReportUsage(const std::string& event, const std::string& detail) {
    try {
        Services::Reports::GetClientSideReporting().StampDate(event, detail);
    } catch (const std::exception&) {
    }
}

// The quiet check: both flags are off, so finding no update opens no window. A standard exception
// is written to stderr and the start goes on.
void StartupUpdateCheck() {
    try {
        GetSoftwareUpdaterCtrl().CheckForUpdates(false, false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The check for updates failed: %s\n", error.what());
    }
}

}  // namespace App
