// The desktop's save-file chooser: a modal dialog that proposes a file name in a folder, offers
// a list of file-type filters and asks before it replaces an existing file.
// UI thread only (the GUI application must exist).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct SaveFileDialogOptions {
    std::string title;
    // The filters offered, first one chosen: each a caption (the dialog shows the patterns
    // after it) and its patterns ("*" for every file, "*.txt"; several separated by ";").
    std::vector<std::pair<std::string, std::string>> filters;
    // The file name proposed (a name, or a whole path) and the folder the dialog starts in.
    std::string fileName;
    std::string startFolder;
    bool overwritePrompt = true;
    void* owner = nullptr;  // the owner's widget
};

// Runs the dialog; true with the chosen path, false when it was cancelled.
bool RunSaveFileDialog(const SaveFileDialogOptions& options, std::string& path);

// For tests: called with the open dialog's native widget (a file dialog) once it shows.
void SetSaveFileDialogTestHook(std::function<void(void* nativeDialog)> hook);

}  // namespace platform
