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

namespace App {

// What the move reports and where a test may stop it.
struct TIndexFolderMoveHooks {
    // Before each file operation of the move ("mkdir", "copy", "sync", "switch", "delete"...).
    std::function<void(const char* step, const std::string& path)> beforeStep;
    // The user's messages (no access, no space), as the error box shows them.
    std::function<void(const std::string& message)> showError;
    // The free bytes on the destination's file system (statvfs when empty).
    std::function<std::int64_t(const std::string& folder)> freeSpace;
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
