// Installing and removing the integrations (taskbar band, browser toolbars) without linking the
// integration library: a runner program of ours beside the program is started on one of the
// library's entry points, without waiting. Without the library or the runner nothing is done
// (the integrations are not built on this platform yet). The toolbar notifications reach no
// window here: there are no toolbars to tell.
// UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

enum TIntegrationAction : std::int32_t {
    iaInstallFirefoxToolbar = 0,
    iaUninstallFirefoxToolbar = 1,
    iaUninstallOldFirefoxToolbar = 2,
    iaInstallIEToolbar = 3,
    iaUninstallIEToolbar = 4,
    iaInstallDeskbar = 5,
    // Shows the search band on its host (a window of its own on this desktop).
    iaShowSearchBand = 6,
};

const char* IntegrationActionExport(TIntegrationAction action);
// "lib" + the program's name + "Integration" + the build number + ".so", the build number left
// out when no such file is in the program folder.
std::string GetIntegrationLibraryName();
// The runner's arguments (library path, export) or empty when the library or the runner is
// missing; RunIntegrationAction starts them.
std::vector<std::string> IntegrationActionCommand(TIntegrationAction action);
void RunIntegrationAction(TIntegrationAction action);
// HKCU "SOFTWARE\Talvoren\Quor" InstalledComponents (3 when unreadable), 0 without the key.
std::int32_t GetQuorInstalledComponents();
bool NotifyToolbarsSettingsChanged();
bool NotifyToolbarsHistoryCleared();
bool NotifyTaskbandSettingsChanged();

}  // namespace App
