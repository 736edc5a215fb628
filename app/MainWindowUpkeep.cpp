// The main window's upkeep: cross-category requests, the refresh schedule's due categories,
// low disk space, foreground tracking, the view cleared after a while in the notification
// area, the start-up notices and the brand's colours.
#include "app/MainWindow.h"

#include <sys/stat.h>

#include "Zem/ErrorLog.h"
#include "app/CategoryToolbar.h"
#include "app/IndexingSources.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "crawlers/mail/RefreshRequests.h"
#include "platform/RegistryStore.h"
#include "queue/IndexRefresh.h"
#include "queue/PauseConditions.h"

namespace App {

namespace shell = platform::shell;

namespace {

constexpr std::int32_t kAppFocusMs = 1000;
constexpr std::int32_t kMinimizedViewClearMs = 250;
constexpr std::int32_t kStartupDialogsMs = 5000;
// The toolbar settings' InstalledComponents bit of the taskbar band.
constexpr std::int32_t kTaskbandInstalled = 2;

constexpr char kDontShowAgain[] = "Do not show this message again";

std::string AppTitle() {
    return GetBrandingConfigLine(kBrandingAppTitle, kProductName);
}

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

// The taskbar band's toolbar window of this brand: the desktops here have no taskbar band, so
// none is ever found.
bool FindTaskbandToolbarWindow() {
    return false;
}

// Whether the embedded browser picks a page's encoding by itself: false only when its setting
// says so; a setting that cannot be read is taken as on (nothing to warn about).
bool BrowserEncodingAutoSelectOff() {
    namespace reg = platform::registry;
    reg::HKEY key = nullptr;
    if (reg::OpenKey(reg::HKEY_CURRENT_USER,
                     "SOFTWARE\\Microsoft\\Internet Explorer\\International", reg::KEY_READ,
                     &key) != 0) {
        return false;
    }
    std::uint32_t type = 0;
    std::uint32_t value = 0;
    std::uint32_t size = sizeof(value);
    const std::uint32_t read = reg::QueryValue(key, "AutoDetect", &type, &value, &size);
    reg::CloseKey(key);
    // A missing value is not 1: the browser leaves the encoding to the page.
    return read != 0 || type != reg::REG_DWORD || size != sizeof(value) || value != 1;
}

}  // namespace

std::vector<TDueRefresh> DueRefreshes(const std::set<int>& categories) {
    bool all = true;
    for (int category = 0; category < kRefreshCategoryCount; ++category) {
        all = all && categories.count(category) != 0;
    }
    if (all) {
        return {TDueRefresh::kWholeIndex};
    }
    std::vector<TDueRefresh> due;
    static const std::pair<int, TDueRefresh> kOrder[] = {
        {kRefreshFiles, TDueRefresh::kFiles},
        {kRefreshOutlook, TDueRefresh::kOutlook},
        {kRefreshOutlookExpress, TDueRefresh::kOutlookExpress},
        {kRefreshThunderbird, TDueRefresh::kThunderbird},
        {kRefreshEudora, TDueRefresh::kEudora},
        {kRefreshContacts, TDueRefresh::kContacts},
        {kRefreshFavoritesHistory, TDueRefresh::kHistory},
        {kRefreshFavoritesHistory, TDueRefresh::kFavorites},
    };
    for (const auto& [category, refresh] : kOrder) {
        if (categories.count(category) != 0) {
            due.push_back(refresh);
        }
    }
    return due;
}

void RunDueRefresh(TDueRefresh refresh, const std::function<void()>& queueFolders) {
    switch (refresh) {
        case TDueRefresh::kWholeIndex:
            Crawlers::ClearIndexingQueue();
            RefreshAllSources(queueFolders);
            break;
        case TDueRefresh::kFiles:
            queueFolders();
            break;
        case TDueRefresh::kOutlook:
            Crawlers::RefreshEmailClientIndex(0, false);
            break;
        case TDueRefresh::kOutlookExpress:
            Crawlers::RefreshEmailClientIndex(1, false);
            break;
        case TDueRefresh::kThunderbird:
            Crawlers::RefreshEmailClientIndex(3, false);
            break;
        case TDueRefresh::kEudora:
            Crawlers::RefreshEmailClientIndex(4, false);
            break;
        case TDueRefresh::kContacts:
            Crawlers::RefreshContactsIndex(0, false);
            break;
        case TDueRefresh::kHistory:
            Crawlers::RefreshHistoryIndex(0, false);
            break;
        case TDueRefresh::kFavorites:
            Crawlers::RefreshFavoritesIndex(0, false);
            break;
    }
}

// ---- Cross-category requests ------------------------------------------------------------------

void TMainFrm::RequestSearchInCategory(const std::string& identifier, const std::string& query) {
    if (m_destroying) {
        return;
    }
    m_crossIdentifier = identifier;
    m_crossQuery = query;
    const std::uint32_t sequence = ++m_crossSequence;
    Later(
        [this, sequence] {
            // A later request replaced this one: only the latest runs.
            if (sequence != m_crossSequence || m_destroying) {
                return;
            }
            SearchInCategory(m_crossIdentifier, m_crossQuery, true);
        },
        0);
}

// ---- The refresh schedule ---------------------------------------------------------------------

bool TMainFrm::ConnectRefreshController(IndexEngine::TIndexRefreshCtrl& refresh) {
    if (!GetAppConfig().UserSection().GetBoolean(UserKeys::AppConfigured)) {
        return false;
    }
    m_refresh = &refresh;
    refresh.OnRefresh = [this](const std::set<int>& due) { RefreshDue(due); };
    refresh.Start();
    return true;
}

void TMainFrm::RefreshDue(const std::set<int>& categories) {
    if (m_destroying) {
        return;
    }
    for (TDueRefresh refresh : DueRefreshes(categories)) {
        if (m_services.dueRefresh) {
            m_services.dueRefresh(refresh);
        }
    }
}

void TMainFrm::SystemTimeChanged() {
    if (!m_destroying && m_refresh != nullptr) {
        m_refresh->Rearm();
    }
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

bool TMainFrm::IsIndexingPaused() const {
    if (m_conditions != nullptr) {
        return m_conditions->ByUser().IsPaused() || m_conditions->LowDiskSpace().IsPaused();
    }
    return m_pausedByUser || (m_services.lowDiskSpace && m_services.lowDiskSpace());
}

bool TMainFrm::PausedByUser() const {
    return m_conditions != nullptr ? m_conditions->ByUser().IsPaused() : m_pausedByUser;
}

// ---- The pause conditions ---------------------------------------------------------------------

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

void TMainFrm::StopTimers() {
    *m_alive = false;
    m_activationWatch.reset();
    m_clearTimerRunning = false;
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

// ---- Start-up notices -------------------------------------------------------------------------

void TMainFrm::ShowStartupDialogs() {
    if (m_destroying || m_closing) {
        return;
    }
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (user.GetBoolean(UserKeys::ShowDeskbandActivationMessage) &&
        (GetToolbarConfig().GetInteger(SystemKeys::InstalledComponents) & kTaskbandInstalled) !=
            0 &&
        !FindTaskbandToolbarWindow()) {
        ShowMainWindow(true);
        shell::TDeskbandActivationForm(
            AppTitle(),
            "This desktop has no taskbar search band. Search from the window of " + AppTitle() +
                ", which its icon in the notification area and its hot key bring back.",
            BrandedPicture("DESKBANDIMAGE", "TDeskbandActivationForm"))
            .ShowModal();
    }
    user.SetBoolean(UserKeys::ShowDeskbandActivationMessage, false);

    if (!IsFormVisible() && user.GetBoolean(UserKeys::ShowEncodingAutoSelectWarning) &&
        BrowserEncodingAutoSelectOff()) {
        bool dontShow = false;
        shell::ShowMessageWithCheckBox(
            AppTitle(),
            "The web browser does not select the encoding of pages by itself, so " + AppTitle() +
                " may show some results and previews with wrong characters. Turn on the "
                "browser's automatic encoding selection.",
            shell::TBoxKind::kInformation, kDontShowAgain, dontShow);
        user.SetBoolean(UserKeys::ShowEncodingAutoSelectWarning, !dontShow);
    }
}

// ---- The brand's colours ----------------------------------------------------------------------

void TMainFrm::ApplyBrandedColors() {
    std::uint32_t color = 0;
    if (ReadBrandingColor("BackgroundColor", color)) {
        m_window->SetBackgroundColor(color);
    }
    if (ReadBrandingColor("ToolbarColor", color)) {
        m_window->SetToolbarColor(color);
    }
}

// ---- The status bar's images ----------------------------------------------------------------

void TMainFrm::LoadStatusImageList() {
    m_statusImages.clear();
    try {
        platform::Image strip;
        // Without the brand's strip or the program's own there is no image; a file that is no
        // image is left out quietly.
        if (!LoadBrandedGraphic(strip, "STATUSBARIMAGE") || strip.IsNull() || strip.Height() <= 0) {
            return;
        }
        // Squares as high as the strip, read from the left; only the running, idle and paused
        // images are ever shown, so a longer strip is read no further.
        constexpr std::size_t kShownImages = 3;
        const int size = strip.Height();
        for (int left = 0; left + size <= strip.Width() && m_statusImages.size() < kShownImages;
             left += size) {
            std::vector<std::uint32_t> pixels;
            pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const std::uint32_t pixel = strip.Pixel(left + x, y);
                    // Magenta is the transparent colour.
                    pixels.push_back((pixel & 0x00FFFFFF) == 0x00FF00FF ? 0 : pixel);
                }
            }
            m_statusImages.push_back(std::move(pixels));
        }
        m_statusImageSize = size;
    } catch (const std::exception& error) {
        m_statusImages.clear();
        Zem::LogError("TMainFrm.LoadStatusImageList", error.what());
    }
}

void TMainFrm::ShowStatusImage(shell::TTrayState state) {
    const std::size_t index = state == shell::TTrayState::kRunning ? 0
                              : state == shell::TTrayState::kIdle  ? 1
                                                                   : 2;
    if (index < m_statusImages.size()) {
        m_window->SetStatusImage(2, m_statusImageSize, m_statusImageSize, m_statusImages[index]);
    } else if (!m_statusImages.empty()) {
        m_window->SetStatusImage(2, 0, 0, {});
    }
}

}  // namespace App
