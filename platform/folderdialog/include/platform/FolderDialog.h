// The desktop's folder chooser: a modal dialog that shows folders only, starting in a given
// folder, with a status line under the folder view and an optional extra push button or check
// box; events when it is shown, when the current folder changes and when the extra button is
// clicked.
// UI thread only (the GUI application must exist).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct FolderDialogOptions {
    std::string title;
    std::string startFolder;
    // The folder above which the user cannot go (empty: the whole file system).
    std::string rootFolder;
    bool customButton = false;
    bool customButtonIsCheckBox = false;
    bool customButtonChecked = false;
    bool customButtonEnabled = true;
    std::string customButtonCaption;
    std::int32_t customButtonWidth = 75;
    void* owner = nullptr;  // the owner's widget
};

class FolderDialog {
public:
    explicit FolderDialog(FolderDialogOptions options);
    FolderDialog(const FolderDialog&) = delete;
    FolderDialog& operator=(const FolderDialog&) = delete;
    ~FolderDialog();

    // Runs the dialog; true with the chosen folder, false when it was cancelled.
    bool Execute(std::string& folder);

    // While the dialog is open:
    void SetStatusText(const std::string& text);
    std::string StatusText() const;
    void SetOkEnabled(bool enabled);
    bool OkEnabled() const;
    void SetCustomButtonEnabled(bool enabled);
    void SetCustomButtonCaption(const std::string& caption);
    bool CustomButtonEnabled() const;
    bool CustomButtonChecked() const;
    std::int32_t CustomButtonWidth() const;
    void* NativeDialog() const;

    std::function<void(FolderDialog&)> onInitialized;
    std::function<void(FolderDialog&, const std::string& folder)> onSelectionChanged;
    std::function<void(FolderDialog&)> onCustomButtonClick;
    // On OK, before the dialog closes.
    std::function<void(FolderDialog&)> onAccept;

    // For tests, while the dialog is open (a selection is reported as the user's).
    void SelectForTesting(const std::string& folder);
    void ClickCustomButtonForTesting();
    void AcceptForTesting();
    void RejectForTesting();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// For tests: runs on the event loop right after the next dialog opened (empty: none).
void SetFolderDialogTestHook(std::function<void(FolderDialog&)> hook);

}  // namespace platform
