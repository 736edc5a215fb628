#include "app/IntegrationInstaller.h"

#include <sys/stat.h>

#include <mutex>

#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarNotices.h"
#include "appconfig/VersionInfo.h"
#include "platform/Launch.h"

namespace App {

namespace {

constexpr char kRunnerName[] = "TalvorenDesktopSearchRunner";

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string BuildNumber() {
    try {
        return TTalvorenVersionInfo().BuildNumber;
    } catch (...) {
        return std::string();
    }
}

}  // namespace

const char* IntegrationActionExport(TIntegrationAction action) {
    switch (action) {
        case iaInstallFirefoxToolbar:
            return "InstallFirefoxToolbar";
        case iaUninstallFirefoxToolbar:
            return "UninstallFirefoxToolbar";
        case iaUninstallOldFirefoxToolbar:
            return "UninstallOldFirefoxToolbar";
        case iaInstallIEToolbar:
            return "InstallIEToolbar";
        case iaUninstallIEToolbar:
            return "UninstallIEToolbar";
        case iaInstallDeskbar:
            return "InstallDeskbar";
        case iaShowSearchBand:
            return "RunSearchBand";
    }
    return "";
}

std::string GetIntegrationLibraryName() {
    static std::once_flag once;
    static std::string name;
    std::call_once(once, [] {
        const std::string base = "lib" + GetExeNameWithoutExtension() + "Integration";
        const std::string build = BuildNumber();
        name = base + build + ".so";
        if (!build.empty() && !FileExists(GetProgramFolder() + name)) {
            name = base + ".so";
        }
    });
    return name;
}

std::vector<std::string> IntegrationActionCommand(TIntegrationAction action) {
    const std::string library = GetProgramFolder() + GetIntegrationLibraryName();
    const std::string runner = GetProgramFolder() + kRunnerName;
    if (!FileExists(library) || !FileExists(runner)) {
        return {};
    }
    return {runner, library, IntegrationActionExport(action)};
}

namespace {
bool g_deferActions = false;
std::vector<TIntegrationAction> g_deferredActions;
}  // namespace

void DeferIntegrationActions() {
    g_deferActions = true;
}

void RunDeferredIntegrationActions() {
    g_deferActions = false;
    const std::vector<TIntegrationAction> actions = std::move(g_deferredActions);
    g_deferredActions.clear();
    for (TIntegrationAction action : actions) {
        RunIntegrationAction(action);
    }
}

void RunIntegrationAction(TIntegrationAction action) {
    if (g_deferActions) {
        g_deferredActions.push_back(action);
        return;
    }
    try {
        const std::vector<std::string> command = IntegrationActionCommand(action);
        if (command.empty()) {
            Zem::LogError("Integrations", std::string("Not installed, so not run: ") +
                                              IntegrationActionExport(action));
            return;
        }
        platform::SpawnDetached(command);
    } catch (...) {
    }
}

std::int32_t GetQuorInstalledComponents() {
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_READ);
        if (!registry.TryOpenKey("SOFTWARE\\Talvoren\\Quor")) {
            return 0;
        }
        return registry.ReadIntegerSafe("InstalledComponents", 3);
    } catch (...) {
        return 0;
    }
}

bool FindTaskbandToolbarWindow() {
    return SearchBandShown();
}

bool NotifyToolbars(std::int32_t code) {
    // The browser toolbars first, then the taskbar band, whether or not the first went out.
    const bool toolbars = SendToolbarNotice(code, kNoticeBrowserToolbars);
    const bool band = SendToolbarNotice(code, kNoticeTaskband);
    return toolbars && band;
}

bool NotifyToolbarsSettingsChanged() {
    return NotifyToolbars(kNoticeSettingsChanged);
}

bool NotifyToolbarsHistoryCleared() {
    return NotifyToolbars(kNoticeHistoryChanged);
}

bool NotifyTaskbandSettingsChanged() {
    return FindTaskbandToolbarWindow() &&
           SendToolbarNotice(kNoticeSettingsChanged, kNoticeTaskband);
}

bool CloseTaskbandWindow() {
    return FindTaskbandToolbarWindow() && SendToolbarNotice(kNoticeCloseBand, kNoticeTaskband);
}

}  // namespace App
