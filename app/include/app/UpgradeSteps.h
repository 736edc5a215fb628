// The steps that bring the settings of an older build up to this one, chosen by the build
// number of the user's last run (or, for a user who never ran this program, of the last
// installation, with every first-run step too).
// UI thread, at start-up, before the index opens.
#pragma once

#include <cstdint>
#include <functional>

#include "app/IntegrationInstaller.h"

namespace IndexEngine {
class TIndexRefreshCtrl;
}

namespace App {

// What the steps call outside the settings; empty hooks take the defaults named.
struct TUpgradeServices {
    // The refresh schedules (required).
    IndexEngine::TIndexRefreshCtrl* refresh = nullptr;
    // Default: RunIntegrationAction.
    std::function<void(TIntegrationAction)> runIntegrationAction;
    // Default: the browser discovery's answer.
    std::function<bool()> isFirefoxInstalled;
    // The mail crawlers' Outlook Express steps (default: the crawlers' own, which switch the
    // Outlook Express mail off when no store of it can be read).
    std::function<void()> setDefaultOutlookExpressExcludeFolders;
    std::function<void()> migrateOutlookExpressFolderFilters;
};

// Runs the steps for the last build number stored against the current one.
void RunUpgradeSteps(std::int32_t currentBuild, TUpgradeServices& services);

// After an uninstallation (AppUninstalled set): the taskbar band, the browser toolbars the
// user chose and the brand allows installed again, then AppUninstalled cleared.
void ReinstallIntegrationsAfterUninstall(TUpgradeServices& services);

}  // namespace App
