#include "app/InstallActions.h"

#include <unistd.h>

#include <filesystem>

#include "Zem/FileHelpers.h"
#include "Zem/PendingFileActions.h"
#include "Zem/QuorLog.h"
#include "Zem/ZemRegistry.h"
#include "app/AppUpdates.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/InstallId.h"
#include "index/DesktopIndex.h"
#include "platform/AutostartEntry.h"
#include "platform/MainLoop.h"
#include "queue/IndexRefresh.h"
#include "queue/QueueFile.h"

namespace App {

namespace reg = platform::registry;

namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AutostartName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

void RemoveIfEmpty(const std::string& folder) {
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_empty(folder, error) && !error) {
        std::filesystem::remove(folder, error);
    }
}

}  // namespace

std::string AppPathsKey(const std::string& programFile) {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + FileNameOf(programFile);
}

void RegisterAppPaths(const std::string& programFile) {
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    registry.OpenKey("\\" + AppPathsKey(programFile), true);
    registry.WriteString("", programFile);
    registry.WriteString("Path", programFile);
    registry.CloseKey();
    registry.OpenKey("\\" + GetInstallIDRegistryKey(), true);
    registry.WriteString("Path", programFile);
    registry.CloseKey();
}

void UnregisterAppPaths(const std::string& programFile) {
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    registry.DeleteKey("\\" + AppPathsKey(programFile));
}

void RegisterInstallation(const std::string& programFile) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::AppUninstalled, true);
    EnsureInstallID();
    if (user.GetBoolean(UserKeys::RunAtStartup)) {
        platform::WriteAutostartEntry(AutostartName(), "\"" + programFile + "\" /tray", false);
    }
    GetSoftwareUpdaterCtrl().ResetUpdateState();
}

void ApplyAutostartChoice(const std::string& programFile) {
    if (GetAppConfig().UserSection().GetBoolean(UserKeys::RunAtStartup)) {
        platform::WriteAutostartEntry(AutostartName(), "\"" + programFile + "\" /tray", false);
    } else {
        platform::RemoveAutostartEntry(AutostartName(), false);
    }
}

void MarkUninstalled() {
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppUninstalled, true);
    platform::RemoveAutostartEntry(AutostartName(), false);
    // The components no other application uses go; the installer's thread reports on a loop
    // of this action's own.
    platform::TMainLoop loop;
    SetUpdaterLoop(&loop);
    try {
        GetSoftwareUpdaterCtrl().UninstallComponents();
    } catch (const std::exception&) {
    }
    FreeSoftwareUpdaterCtrl();
    SetUpdaterLoop(nullptr);
    loop.Abandon();
}

void DeleteUserFiles() {
    std::string dataFolder;
    try {
        dataFolder = GetUserDataFolder();
    } catch (...) {
    }
    try {
        IndexEngine::TDesktopIndex::DeleteIndexFolder(GetIndexFolder());
    } catch (...) {
    }
    try {
        Zem::DeleteAllLogs();
    } catch (...) {
    }
    try {
        std::error_code error;
        const std::string queueFile = dataFolder + IndexEngine::kQueueFileName;
        std::filesystem::remove(queueFile, error);
        std::filesystem::remove(queueFile + IndexEngine::kQueueTempSuffix, error);
        // Moves and deletions put off until the next start go with the user's files.
        const std::string pending = Zem::PendingFileActionsPath();
        std::filesystem::remove(pending, error);
        std::filesystem::remove(pending + ".lock", error);
    } catch (...) {
    }
    try {
        if (!dataFolder.empty()) {
            std::string folder = dataFolder;
            while (!folder.empty() && folder.back() == '/') {
                folder.pop_back();
            }
            RemoveIfEmpty(folder);
            RemoveIfEmpty(std::filesystem::path(folder).parent_path().string());
        }
    } catch (...) {
    }
}

void DeleteOldDisplayLayoutValues() {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        if (!registry.TryOpenKey("\\" + GetBaseRegistryKey())) {
            return;
        }
        for (const char* name : {"DisplayLayoutEmailSearchFrame", "DisplayLayoutHistorySearchFrame",
                                 "DisplayLayoutFavoritesSearchFrame"}) {
            registry.DeleteValue(name);
        }
    } catch (const Zem::EZemException&) {
    }
}

void DeleteOldChunkFolders() {
    const std::string indexFolder = GetIndexFolder();
    for (std::int32_t n = 0;; ++n) {
        const std::string folder = indexFolder + "Chunk" + std::to_string(n) + "/";
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            return;
        }
        try {
            Zem::DelTree(folder);
        } catch (const Zem::EDelTreeError&) {
        }
    }
}

void MigrateOldRefreshSettings(IndexEngine::TIndexRefreshCtrl& refresh) {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        if (!registry.TryOpenKey("\\" + GetBaseRegistryKey())) {
            return;
        }
        refresh.SetDailyRefreshTime(registry.ReadFloatDef("RefreshEveryDayTime", 0));
        const bool daily = registry.ReadBoolDef("RefreshEveryDayAt", false);
        const bool enabled = daily || registry.ReadBoolDef("RefreshEveryXMinutes", true);
        const std::int32_t interval =
            daily ? 1 : registry.ReadIntegerDef("AutomaticRefreshDelay", 1);
        const std::int32_t unit = daily ? 0 : 1;  // days, else hours
        for (int category = 0; category < IndexEngine::kRefreshCategoryCount; ++category) {
            refresh.SetSchedule(category, enabled, unit, interval);
        }
        for (const char* name : {"RefreshEveryDayAt", "RefreshEveryDayTime", "RefreshEveryXMinutes",
                                 "AutomaticRefreshDelay", "LastAutoIndexationStartupTime"}) {
            registry.DeleteValue(name);
        }
        registry.CloseKey();
    } catch (const Zem::EZemException&) {
    }
}

}  // namespace App
