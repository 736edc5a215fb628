// The main window's part in pausing: the user's pause, the pause conditions that the queue
// follows, the low disk space warning and the foreground flag with its sleep between items.
#include "app/MainWindow.h"

#include <sys/stat.h>

#include "appconfig/AppConfig.h"
#include "queue/PauseConditions.h"

#include "MainWindowBrand.h"

namespace App {

namespace shell = platform::shell;

using mainwindow::AppTitle;
using mainwindow::kDontShowAgain;

namespace {

constexpr std::int32_t kAppFocusMs = 1000;

// The mount point that holds a folder: the drive of the index here.
std::string MountPointOf(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat info {};
    while (!path.empty() && ::stat(path.c_str(), &info) != 0) {
        const std::size_t slash = path.find_last_of('/');
        path = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
        if (path == "/") {
            break;
        }
    }
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return "/";
    }
    while (path != "/") {
        const std::size_t slash = path.find_last_of('/');
        const std::string parent =
            slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev) {
            break;
        }
        path = parent;
    }
    return path;
}

}  // namespace

// ---- The user's pause and the pause conditions ------------------------------------------------

bool TMainFrm::IsIndexingPaused() const {
    if (m_conditions != nullptr) {
        return m_conditions->ByUser().IsPaused() || m_conditions->LowDiskSpace().IsPaused();
    }
    return m_pausedByUser || (m_services.lowDiskSpace && m_services.lowDiskSpace());
}

bool TMainFrm::PausedByUser() const {
    return m_conditions != nullptr ? m_conditions->ByUser().IsPaused() : m_pausedByUser;
}

void TMainFrm::SetPausedByUser(bool paused) {
    if (paused == IsIndexingPaused() || m_destroying) {
        return;
    }
    if (m_conditions != nullptr) {
        const bool changed = ClearPauseConditions(paused);
        // Clients heard of a change already; otherwise they hear that nothing changed.
        if (!changed && m_services.notifyClients) {
            m_services.notifyClients("paused", m_conditions->IsPaused());
        }
        return;
    }
    m_pausedByUser = paused;
    GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, paused);
    // The drive is looked at again: the condition holds again while it is still low.
    RecheckLowDiskSpace();
    UpdatePauseChecks();
    if (m_services.applyPause) {
        m_services.applyPause(paused);
    }
    if (m_services.notifyClients) {
        m_services.notifyClients("paused", paused);
    }
}

void TMainFrm::SetPauseConditions(IndexEngine::TRegisteredExecutionQueuePauseStatus* conditions) {
    if (m_conditions != nullptr) {
        m_conditions->OnChange = nullptr;
    }
    m_conditions = conditions;
    // The queue is made paused: the conditions let it run.
    m_queueHeld = true;
    if (m_conditions == nullptr) {
        return;
    }
    m_conditions->SetFlags(m_pauseFlags);
    m_conditions->OnChange = [this](IndexEngine::TExecutionQueuePauseStatus&) {
        PauseConditionsChanged();
    };
}

void TMainFrm::PauseConditionsChanged() {
    if (m_destroying || m_conditions == nullptr) {
        return;
    }
    if (m_pauseBatch > 0) {
        m_pauseChangePending = true;
        return;
    }
    // The queue and the clients hear of a change of the whole; the status follows every change
    // (another condition may hold now).
    const bool held = m_conditions->IsPaused();
    const bool changed = held != m_queueHeld;
    m_queueHeld = held;
    if (held) {
        if (changed && m_services.applyPause) {
            m_services.applyPause(true);
        }
        if (changed && m_services.notifyClients) {
            m_services.notifyClients("paused", true);
        }
        m_wasPaused = true;
        m_wasPausedByUser = m_conditions->ByUser().IsPaused();
    } else if (changed) {
        if (m_services.notifyClients) {
            m_services.notifyClients("paused", false);
        }
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        if (!user.GetBoolean(UserKeys::AppInitialIndexingDone)) {
            // The first time the queue may run: the whole index is queued once. The flag is
            // written only after that (the queue keeps what was queued): a program killed in
            // between queues it again at its next start instead of never.
            if (m_services.refreshWholeIndex) {
                m_services.refreshWholeIndex();
            }
            user.SetBoolean(UserKeys::AppInitialIndexingDone, true);
            m_firstPassWaiting = true;
            m_firstPassStarted = false;
        }
        if (m_services.applyPause) {
            m_services.applyPause(false);
        }
        // A resumption with nothing to index changes nothing the user sees: the user's every
        // input would log one.
        const std::int32_t pending = m_services.pendingCount ? m_services.pendingCount() : 0;
        if (m_wasPaused && (pending > 0 || m_wasPausedByUser)) {
            LogIndexingStatus(m_wasPausedByUser ? "Indexing resumed by the user"
                                                : "Indexing resumed");
        }
        m_wasPaused = false;
        m_wasPausedByUser = false;
    }
    UpdatePauseChecks();
    UpdateStatus();
    UpdateStatusText();
}

bool TMainFrm::ClearPauseConditions(bool pausedByUser) {
    // The three changes reach the queue as one: a pause does not abort work that the next
    // change lets run again.
    // Stored at once, so that the user's choice outlives a hard end of the program.
    GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, pausedByUser);
    ++m_pauseBatch;
    const bool pendingBefore = m_pauseChangePending;
    m_pauseChangePending = false;
    m_conditions->ByUser().SetPaused(pausedByUser);
    RecheckLowDiskSpace();
    m_conditions->StartupTimer().CancelDelay();
    const bool changed = m_pauseChangePending;
    m_pauseChangePending = pendingBefore;
    --m_pauseBatch;
    if (changed) {
        PauseConditionsChanged();
    }
    UpdatePauseChecks();
    return changed;
}

void TMainFrm::RecheckLowDiskSpace() {
    if (m_services.recheckLowDiskSpace) {
        m_services.recheckLowDiskSpace();
    } else if (m_conditions != nullptr && m_conditions->LowDiskSpace().IsPaused()) {
        // The queue finds the drive low again when it still is.
        m_conditions->LowDiskSpace().Clear();
    }
}

void TMainFrm::UpdatePauseChecks() {
    const bool checked = IsIndexingPaused();
    m_tray->SetMenuItemChecked(kTrayPause, checked);
    m_window->SetMenuItemChecked(kMenuPause, checked);
}

// ---- Low disk space ---------------------------------------------------------------------------

void TMainFrm::LowDiskSpaceNotified(std::int32_t, vcl::TObject*,
                                    const std::vector<vcl::TObject*>&) {
    if (m_destroying ||
        !GetAppConfig().UserSection().GetBoolean(UserKeys::ShowLowDiskSpaceWarning)) {
        return;
    }
    UpdatePauseChecks();
    UpdateStatus();
    if (IsFormVisible()) {
        ShowLowDiskSpaceWarning();
    } else {
        m_lowDiskWarningPending = true;
    }
}

void TMainFrm::ShowLowDiskSpaceWarning() {
    m_lowDiskWarningPending = false;
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!user.GetBoolean(UserKeys::ShowLowDiskSpaceWarning)) {
        return;
    }
    const std::string drive = MountPointOf(GetIndexFolder());
    bool dontShow = false;
    shell::ShowMessageWithCheckBox(
        AppTitle(),
        "Indexing has stopped because there is not enough free space on " + drive +
            ", which holds the index. Indexing goes on when more space is free there.",
        shell::TBoxKind::kInformation, kDontShowAgain, dontShow);
    user.SetBoolean(UserKeys::ShowLowDiskSpaceWarning, !dontShow);
}

// ---- Foreground tracking ----------------------------------------------------------------------

void TMainFrm::SetPauseFlag(std::uint8_t flag, bool on) {
    const std::uint8_t flags = on ? static_cast<std::uint8_t>(m_pauseFlags | flag)
                                  : static_cast<std::uint8_t>(m_pauseFlags & ~flag);
    if (flags == m_pauseFlags) {
        return;
    }
    m_pauseFlags = flags;
    if (m_conditions != nullptr) {
        m_conditions->SetFlags(m_pauseFlags);
    }
    if (m_services.setPauseFlags) {
        m_services.setPauseFlags(m_pauseFlags);
    }
}

void TMainFrm::ApplySleepTime() {
    if (!m_services.setSleepBetweenItems) {
        return;
    }
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    m_services.setSleepBetweenItems(
        user.GetInteger(m_foreground ? UserKeys::ForegroundIndexingSleepTimeBetweenItems
                                     : UserKeys::BackgroundIndexingSleepTimeBetweenItems));
}

void TMainFrm::CheckForeground() {
    if (m_destroying) {
        return;
    }
    const bool active = m_services.isForegroundApplication ? m_services.isForegroundApplication()
                                                           : shell::IsApplicationActive();
    const bool foreground = active && IsFormVisible();
    if (foreground == m_foreground) {
        return;
    }
    m_foreground = foreground;
    SetPauseFlag(IndexEngine::kFlagForeground, foreground);
    if (foreground) {
        StopMinimizedViewClearTimer();
    }
    ApplySleepTime();
}

void TMainFrm::StartAppFocusTimer() {
    Later(
        [this] {
            CheckForeground();
            StartAppFocusTimer();
        },
        kAppFocusMs);
}

}  // namespace App
