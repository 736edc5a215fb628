// Moves, renames and deletions put off until the program's next start: a list in the user data
// folder, replaced atomically at each change, applied at start-up before anything opens the
// files concerned. Each applied action is removed from the list by an atomic rewrite; an
// action found already done (its source gone) counts as done, so a kill during the apply
// leaves every action done once or still pending.
// Thread-safe: every change and the apply run under a lock between processes on the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Zem/ZemException.h"

namespace Zem {

class EOnRebootError : public ZemExceptionT<EOnRebootError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EOnRebootError";
    using ExceptionT::ExceptionT;
};

struct TPendingFileAction {
    std::string source;
    std::string target;  // empty: the source is deleted
    bool operator==(const TPendingFileAction&) const = default;
};

// The list file: "PendingFileActions" in the user data folder, unless a test set another.
std::string PendingFileActionsPath();
void SetPendingFileActionsPathForTesting(const std::string& path);

// The actions waiting for the next start, in order; a damaged line is dropped.
std::vector<TPendingFileAction> ReadPendingFileActions();

// Schedules the move of source over target (target empty: the deletion of source) at the next
// start; EOnRebootError when the list cannot be written.
void MoveFileOnReboot(const std::string& source, const std::string& target);
void RenameFileOnReboot(const std::string& source, const std::string& target);
void DeleteFileOnReboot(const std::string& fileName);
// Deletes the file now (clearing read-only); when that fails, schedules its deletion: true
// when it was deleted at once.
bool DeleteFileNowOrOnReboot(const std::string& fileName);

// Applies the pending actions in order and empties the list; an action that fails stays
// pending. Returns the number applied. The hook (tests) runs after each action is done on
// disk and before the list is rewritten.
std::int32_t ApplyPendingFileActions(const std::function<void(std::size_t)>& afterAction = {});

}  // namespace Zem
