// The main window's notification-area icon: its menu, minimising to it with the notice, and
// the view cleared after a while there.
#include "app/MainWindow.h"

#include "app/CategoryToolbar.h"
#include "app/IntegrationInstaller.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "queue/PauseConditions.h"

#include "MainWindowBrand.h"

namespace App {

namespace shell = platform::shell;

using mainwindow::AppTitle;

namespace {

constexpr std::int32_t kMinimizedViewClearMs = 250;

}  // namespace

namespace mainwindow {

// A menu entry hidden by the brand's [HelpMenu] key.
void LoadBrandedTrayIcons(shell::TTrayIcon& tray) {
    const std::pair<shell::TTrayState, const char*> names[] = {
        {shell::TTrayState::kRunning, "TRAYRUNNINGICON"},
        {shell::TTrayState::kIdle, "TRAYIDLEICON"},
        {shell::TTrayState::kPaused, "TRAYPAUSEDICON"}};
    for (const auto& [state, name] : names) {
        platform::Image image;
        if (!LoadBrandedIcon(image, name) || image.IsNull()) {
            continue;
        }
        shell::TPicture picture;
        picture.width = image.Width();
        picture.height = image.Height();
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                picture.pixels.push_back(image.Pixel(x, y));
            }
        }
        tray.SetStateIcon(state, picture);
    }
}

}  // namespace mainwindow

bool TMainFrm::TrayShown() const {
    if (m_services.trayHostAvailable) {
        return m_tray->IsWanted() && m_services.trayHostAvailable();
    }
    return m_tray->IsVisible();
}

void TMainFrm::MinimizeToTray(bool silent) {
    SetPauseFlag(IndexEngine::kFlagInTray, true);
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!silent && TrayShown() && user.GetBoolean(UserKeys::ShowMinimizedToTrayWarning)) {
        const bool dontShow =
            m_services.askMinimizedNotice
                ? m_services.askMinimizedNotice(false)
                : shell::TMinimizedToTrayFrm(
                      AppTitle(),
                      AppTitle() +
                          " goes on running in the notification area, where its icon "
                          "brings the window back.",
                      BrandedPicture("MINIMIZEDTOTRAYIMAGE", "TMinimizedToTrayFrm"))
                      .Ask(false);
        user.SetBoolean(UserKeys::ShowMinimizedToTrayWarning, !dontShow);
    }
    HideIndexStatusWindow();
    ResetIndexSearches();
    for (const std::unique_ptr<ISearchFrame>& frame : m_frames) {
        frame->WindowHidden();
    }
    // The minimise notice and the animation need a notification area; without an icon there
    // (no host, or the icon hidden by the user) the window is minimised and stays reachable.
    if (TrayShown()) {
        const bool wasShown = m_window->IsShown();
        m_window->Hide();
        if (wasShown && !silent) {
            StartMinimizedViewClearTimer();
        }
    } else {
        if (!m_window->IsShown()) {
            m_window->Show();
        }
        m_window->Minimize();
    }
    m_foreground = false;
    SetPauseFlag(IndexEngine::kFlagForeground, false);
    ApplySleepTime();
}

void TMainFrm::TrayActivated() {
    ShowMainWindow(false);
}

void TMainFrm::TrayCommand(std::int32_t id) {
    switch (id) {
        case kTrayOpen:
            ShowMainWindow(false);
            break;
        case kTrayDetails:
            ShowMainWindow(false);
            ShowIndexStatusWindow();
            break;
        case kTrayPause:
            // The item shows checked while paused by the user or for low disk space.
            SetPausedByUser(!IsIndexingPaused());
            UpdateStatus();
            break;
        case kTrayRefresh:
            RefreshTopic(-1, false);
            break;
        case kTrayHelp: {
            bool callHelp = false;
            GetHelpCtrl().OnHelp(1, kHelpContents, callHelp);
            break;
        }
        case kTrayAbout:
            ShowAboutLater();
            break;
        case kTraySearchBand:
            if (m_services.runIntegrationAction) {
                m_services.runIntegrationAction(iaShowSearchBand);
            } else {
                RunIntegrationAction(iaShowSearchBand);
            }
            break;
        case kTrayExit:
            StoreWindowPlacement();
            Quit();
            break;
        default:
            break;
    }
}

// ---- The view cleared in the notification area ------------------------------------------------

void TMainFrm::StartMinimizedViewClearTimer() {
    m_clearTimerRunning = true;
    const std::uint32_t sequence = ++m_clearTimerSequence;
    Later(
        [this, sequence] {
            if (!m_clearTimerRunning || sequence != m_clearTimerSequence) {
                return;
            }
            m_clearTimerRunning = false;
            if (!m_destroying && !m_window->IsShown()) {
                ActivateCategory(-1);
            }
        },
        kMinimizedViewClearMs);
}

void TMainFrm::StopMinimizedViewClearTimer() {
    m_clearTimerRunning = false;
    ++m_clearTimerSequence;
}

}  // namespace App
