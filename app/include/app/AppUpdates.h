// The program's updater, usage counts and error reports: the start-up steps that apply the
// moves and deletions put off until this start, start a waiting update installer and set up
// error reporting; the update controller on the program's main loop; and the main window's
// hooks to check for updates, report a problem and count a search.
// UI thread.
#pragma once

#include <string>

#include "services/reports/ErrorReport.h"
#include "services/update/UpdateController.h"

namespace platform {
class TMainLoop;
}

namespace App {

struct TMainFrmServices;

// First of all at start-up: the replacements and deletions that waited for this start.
void ApplyPendingFileActionsAtStart();
// A waiting update installer started (its signature checked): the program then ends.
bool LaunchPendingUpdateInstaller();
// The error-report record and window; an unhandled error ends in it.
void InitProgramErrorReporting(const std::string& programFile);
// The error-report window of a kind (its caption panel by the kind) for an error line (empty
// for a problem report); returns when it closes.
void ShowErrorReportWindow(Services::Reports::TErrorReportKind kind, const std::string& errorLine);
// Whether an error from now on ends in the error window (it does once set up).
bool ErrorReportingReady();

// The controller runs on this loop from now on (null: none, calls run where they are made).
void SetUpdaterLoop(platform::TMainLoop* loop);
Services::Update::TDesktopSearchSoftwareUpdaterCtrl& GetSoftwareUpdaterCtrl();
void FreeSoftwareUpdaterCtrl();

// Counts one usage event (the report "Search" with a category name) as far as the brand
// enables usage reports; a failure to count is dropped. Only the name is counted, never what
// was searched for.
void ReportUsage(const std::string& event, const std::string& detail);

// The activate command: the activation usage report, with the forced update check that carries
// it, on a loop of its own; returns once the check's request has been answered or has failed.
void SendActivationReport();

// The window's hooks: checkForUpdates, reportProblem and usageReport.
void ConnectUpdateServices(TMainFrmServices& services);
// The check at start-up (neither forced nor asked for).
void StartupUpdateCheck();

}  // namespace App
