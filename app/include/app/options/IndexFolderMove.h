// Moving the program's data folder (the index among it): the folder the user chose is kept as
// pending (NewUserDataFolder) and moved to at the next start, before the index opens.
// The move is safe against a kill at any point: the files are copied and synced into the new
// folder first, then the stored UserDataFolder is switched in one atomic settings write, and
// only then is the old folder deleted. Before the switch the old folder is in use and intact;
// after it the new one is complete. A failed copy removes only what the move itself created
// (marked by "IndexMove.lck" in the destination while a move is under way), never what the
// destination held before.
// UI thread, at start-up, before the index and the indexing thread exist.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/options/DialogCaption.h"
#include "platform/Forms.h"

namespace App {

// What the move reports and where a test may stop it.
struct TIndexFolderMoveHooks {
    // Before each file operation of the move ("mkdir", "copy", "sync", "switch", "delete"...).
    std::function<void(const char* step, const std::string& path)> beforeStep;
    // The user's messages (no access, no space), as the error box shows them.
    std::function<void(const std::string& message)> showError;
    // The free bytes on the destination's file system (statvfs when empty).
    std::function<std::int64_t(const std::string& folder)> freeSpace;
    // Each file as the copy reaches it: the share of the data copied so far, in percent.
    std::function<void(std::int32_t percent, const std::string& file)> progress;
    // The copy runs in the move window (the program's start); off: without a window.
    bool window = false;
};

// The window of the move: a progress bar and the file being copied; the move starts at the
// timer's first tick once the window shows, and the window closes itself when it ends.
class TMoveIndexFolderFrm : public platform::forms::TForm {
public:
    using TProgress = std::function<void(std::int32_t percent, const std::string& file)>;
    TMoveIndexFolderFrm(const std::string& source, const std::string& destination);
    // The move itself, reporting through the progress given; true when it succeeded.
    std::function<bool(const TProgress&)> onMove;
    bool Moved() const { return m_moved; }

    platform::forms::TProgressBar ProgressBar;
    platform::forms::TLabel ProgressLabel;
    platform::forms::TLabel FilesLabel;
    platform::forms::TTimer StartTimer;
    // The caption panel at the window's head.
    TDialogCaption CaptionPanel;

private:
    void StartTimerTimer();

    bool m_started = false;
    bool m_moved = false;
    bool m_done = false;
};

// The validation of a chosen folder: an absolute path whose every component is a valid file
// name (not empty, not "." or "..", no control character).
bool IsValidIndexFolderPath(const std::string& folder);
// The choice of the options: the current folder (as chosen, or with the suffix) clears a
// pending move; an invalid folder or
// one inside the current folder is refused (the message in error); else the folder (with
// "ZoderizEderer/" appended unless it ends so) is stored as pending. True when stored.
bool ChangeIndexFolder(const std::string& folder, std::string& error);
// A restart asked for at the end of this run (the options' new data folder, taken at once).
void SetRestartRequested(bool requested);
bool RestartRequested();
// At the very end of the process: starts the program file again when a restart was asked for.
void RestartAfterExit(const std::string& programFile);

// Applies a pending move (all errors end it quietly, the old folder staying in use).
void ApplyPendingIndexFolderMove(const TIndexFolderMoveHooks& hooks = {});

}  // namespace App
