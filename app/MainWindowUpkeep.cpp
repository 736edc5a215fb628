// The main window's upkeep: cross-category requests, the start-up notices, the brand's colours
// and the timers' end.
#include "app/MainWindow.h"

#include "app/CategoryToolbar.h"
#include "app/IntegrationInstaller.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"
#include "queue/PauseConditions.h"

#include "MainWindowBrand.h"

namespace App {

namespace shell = platform::shell;

using mainwindow::AppTitle;
using mainwindow::kDontShowAgain;

namespace {

constexpr std::int32_t kStartupDialogsMs = 5000;
// The toolbar settings' InstalledComponents bit of the taskbar band.
constexpr std::int32_t kTaskbandInstalled = 2;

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

// ---- The timers' end --------------------------------------------------------------------------

void TMainFrm::StopTimers() {
    *m_alive = false;
    m_activationWatch.reset();
    m_clearTimerRunning = false;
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

}  // namespace App
