// The work of the set-up program's starts (install, uninstall, delete the user's files):
// short settings-store and file operations without a window.
// UI thread (nothing else runs then).
#pragma once

#include <string>

namespace IndexEngine {
class TIndexRefreshCtrl;
}

namespace App {

// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\<program file name>".
std::string AppPathsKey(const std::string& programFile);
// The App Paths key (default value and "Path" = the program file) and "Path" under the brand's
// install-id key. Registry errors raise.
void RegisterAppPaths(const std::string& programFile);
void UnregisterAppPaths(const std::string& programFile);
// AppUninstalled set (the next start re-installs the integrations), an install id made, the
// autostart entry ("<program>" /tray) when RunAtStartup is on.
void RegisterInstallation(const std::string& programFile);
// The autostart entry ("<program>" /tray) written when RunAtStartup is on, else removed.
void ApplyAutostartChoice(const std::string& programFile);
// AppUninstalled set and the autostart entry removed.
void MarkUninstalled();
// The index, the logs, the queue files, then the data folder and its parent when empty. Never
// fails: each step's error is skipped.
void DeleteUserFiles();

// Upgrade steps: the old display-layout values of the user's base key go (a registry error is
// ignored); the old chunk folders "<index folder>Chunk0/", "Chunk1/", ... go while they exist
// (a folder that cannot be deleted is skipped and the next number tried).
void DeleteOldDisplayLayoutValues();
void DeleteOldChunkFolders();
// The old refresh values of the user's base key become the refresh schedules: the daily time;
// a daily refresh of every category when "RefreshEveryDayAt" was on, else every category
// enabled as "RefreshEveryXMinutes" said, every "AutomaticRefreshDelay" hours; then the five
// old values go. A registry error ends the step silently.
void MigrateOldRefreshSettings(IndexEngine::TIndexRefreshCtrl& refresh);

}  // namespace App
