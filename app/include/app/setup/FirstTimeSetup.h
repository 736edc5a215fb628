// The first-run setup's work without pages: the preparations of a new installation (schedules,
// mail folders to leave out, default folders, extension lists, browser sources), the initial
// choices of what to index (settings overridden by the brand), applying them, and the user's
// anonymous identifier. The silent setup runs all of it without windows.
// Threading: the preparations may run on a thread of their own (the settings store has its own
// lock); everything else runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/IndexingOperation.h"

namespace IndexEngine {
class TIndexRefreshCtrl;
}

namespace App {

// The preparations of a first run, once: nothing is done when the program is configured or
// ran before.
class TFirstTimeSetupOperation : public IndexEngine::TIndexingOperation {
public:
    static constexpr std::int32_t kStepCount = 9;

    TFirstTimeSetupOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Setting up..."; }
    std::string GetDoneText() override { return "Setup done"; }
    // False when a step failed (the others still ran); a failed assertion passes on.
    bool Execute(std::uint32_t& delayMs) override;

    // (step, step count) after each step, when set.
    std::function<void(std::int32_t, std::int32_t)> OnProgress;
    // The schedules reset to their defaults, when set (not owned).
    IndexEngine::TIndexRefreshCtrl* Refresh = nullptr;

private:
    void Progress(std::int32_t step);
};
void RegisterFirstTimeSetupOperation();

// The browser sources of a first run: a browser's favorites and history are on when it is
// installed and the default browser, or, when no installed browser is the default (the usual
// case here), when it is installed at all. IndexBrowser names the browser chosen.
void SetDefaultBrowserSources();

// Initial choices: the settings, then the brand's [InitialIndexing] values.
bool IsAnyMailSourceAvailable();
bool GetInitialIndexEmails();
bool GetInitialIndexFavorites();
bool GetInitialIndexHistory();
bool GetInitialIndexFiles();
bool GetInitialInstallFirefoxToolbar();
bool GetInitialInstallIEToolbar();

void ApplyIndexEmailsChoice(bool index);
void ApplyIndexFavoritesChoice(bool index);
void ApplyIndexHistoryChoice(bool index);
void ApplyIndexFilesChoice(bool index);
// The identifier, the integrations, AppConfigured, the welcome page and the brand's tabs.
void ApplySetupChoices(bool showWelcomePage);

// The preparations and the initial choices without windows; an error raises.
void RunSilentSetup(IndexEngine::TIndexRefreshCtrl* refresh);

// An installation configured while the default lists were never written (every extension list
// and the folder list empty) gets them now; true when it did (the whole index is then queued).
bool RepairEmptyDefaultLists();

// The anonymous identifier (a braced GUID) under the program's key; a missing or damaged one,
// or one asked anew, is replaced. Empty when the key cannot be opened.
std::string GetUserID(bool forceNew);
std::string CreateUserID();

}  // namespace App
