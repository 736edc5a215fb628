// Installing and removing the integrations (taskbar band, browser toolbars) without linking the
// integration library: a runner program of ours beside the program is started on one of the
// library's entry points, without waiting; without the library or the runner nothing is done.
// The bands and toolbars that the band host shows are told of changed settings and a changed
// search history by notices on the session bus (appconfig/ToolbarNotices.h), which only the
// running program sends and which never wait for a band.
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
// While the program starts: the actions asked for are kept, and started in their order by
// RunDeferredIntegrationActions (their runners' settings writes would make the start wait for
// the store's lock). Main thread only.
void DeferIntegrationActions();
void RunDeferredIntegrationActions();
// HKCU "SOFTWARE\Talvoren\Quor" InstalledComponents (3 when unreadable), 0 without the key.
std::int32_t GetQuorInstalledComponents();
// Whether the taskbar search band of this brand is shown (its host owns its bus name).
bool FindTaskbandToolbarWindow();
// The notice of a code to the browser toolbars and then to the taskbar band; true when both
// went out (whether a band took them is not known).
bool NotifyToolbars(std::int32_t code);
// The toolbar settings changed (0x8009).
bool NotifyToolbarsSettingsChanged();
// The search history changed: a query was added, or it was cleared or switched off (0x8001).
bool NotifyToolbarsHistoryCleared();
// The toolbar settings changed, to the taskbar band only; true when the band is shown.
bool NotifyTaskbandSettingsChanged();
// Closes the taskbar band's window (the band was switched off); true when it was shown.
bool CloseTaskbandWindow();

}  // namespace App
