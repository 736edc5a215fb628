#include "app/UpgradeSteps.h"

#include "app/InstallActions.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "queue/IndexRefresh.h"
#include "readers/MozillaProfiles.h"

namespace App {

namespace {

// The refresh categories of the schedules.
constexpr int kThunderbirdCategory = 3;
constexpr int kEudoraCategory = 4;
constexpr std::int32_t kUnitDays = 0;

}  // namespace

namespace {

void Run(TUpgradeServices& services, TIntegrationAction action) {
    if (services.runIntegrationAction) {
        services.runIntegrationAction(action);
    } else {
        RunIntegrationAction(action);
    }
}

bool FirefoxInstalled(TUpgradeServices& services) {
    return services.isFirefoxInstalled ? services.isFirefoxInstalled()
                                       : Readers::IsFirefoxInstalled();
}

}  // namespace

void ReinstallIntegrationsAfterUninstall(TUpgradeServices& services) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!user.GetBoolean(UserKeys::AppUninstalled)) {
        return;
    }
    Run(services, iaInstallDeskbar);
    if (user.GetBoolean(UserKeys::InstallIEToolbar) && !IsIEToolbarDisabledByBrand()) {
        Run(services, iaInstallIEToolbar);
    }
    if (FirefoxInstalled(services) && user.GetBoolean(UserKeys::InstallFirefoxToolbar) &&
        !IsFirefoxToolbarDisabledByBrand()) {
        Run(services, iaInstallFirefoxToolbar);
    }
    user.SetBoolean(UserKeys::AppUninstalled, false);
}

void RunUpgradeSteps(std::int32_t currentBuild, TUpgradeServices& services) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    std::int32_t last = user.GetInteger(UserKeys::LastVersionRun);
    bool firstRun = false;
    if (last == 0) {
        last = GetAppConfig().GlobalSection().GetInteger(GlobalKeys::LastVersionInstalled);
        firstRun = true;
    }
    const auto run = [&services](TIntegrationAction action) { Run(services, action); };
    const auto firefoxInstalled = [&services] { return FirefoxInstalled(services); };
    const bool silent = user.GetBoolean(UserKeys::DoSilentSetup);
    bool outlookExpressFoldersSet = false;

    if (last <= 368 && !silent) {
        user.SetBoolean(UserKeys::AppConfigured, false);
    }
    if (last <= 369) {
        DeleteOldDisplayLayoutValues();
    }
    if (last <= 411) {
        DeleteOldChunkFolders();
    }
    if (last <= 478 && services.refresh != nullptr) {
        MigrateOldRefreshSettings(*services.refresh);
    }
    if ((last <= 607 || firstRun) && services.refresh != nullptr) {
        services.refresh->SetSchedule(kThunderbirdCategory, true, kUnitDays, 1);
        services.refresh->SetSchedule(kEudoraCategory, true, kUnitDays, 1);
    }
    if (last <= 629 || firstRun) {
        if (services.setDefaultOutlookExpressExcludeFolders) {
            services.setDefaultOutlookExpressExcludeFolders();
        } else {
            Crawlers::SetDefaultOutlookExpressExcludeFolders();
        }
        outlookExpressFoldersSet = true;
    }
    if (last <= 711 || firstRun) {
        if (!silent) {
            user.SetBoolean(UserKeys::AppConfigured, false);
        }
        user.DeleteValue("StartupTab");
    }
    if ((last <= 760 || firstRun) && !outlookExpressFoldersSet) {
        if (services.migrateOutlookExpressFolderFilters) {
            services.migrateOutlookExpressFolderFilters();
        } else {
            Crawlers::PrefixOutlookExpressFoldersFilters();
        }
    }
    if ((last <= 774 || firstRun) && GetBrandShortName() == kBrandShortName) {
        run(iaUninstallOldFirefoxToolbar);
    }
    if (user.GetBoolean(UserKeys::AppConfigured) && last < currentBuild) {
        run(iaInstallDeskbar);
        if (user.GetBoolean(UserKeys::InstallIEToolbar) && !IsIEToolbarDisabledByBrand()) {
            run(iaInstallIEToolbar);
        } else if (IsIEToolbarDisabledByBrand()) {
            run(iaUninstallIEToolbar);
        }
        const bool firefox = firefoxInstalled();
        if (firefox && user.GetBoolean(UserKeys::InstallFirefoxToolbar) &&
            !IsFirefoxToolbarDisabledByBrand()) {
            run(iaInstallFirefoxToolbar);
        } else if (IsFirefoxToolbarDisabledByBrand() && firefox) {
            run(iaUninstallFirefoxToolbar);
        }
    }
}

}  // namespace App
