// What the main window's upkeep asks of the desktop: message boxes with a do-not-show-again
// box and the two notices with their pictures (and a hook that answers them in tests), whether
// the program is the active application and when that changes, and when the system's clock is
// set.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ShellWindow.h"

namespace platform::shell {

// A message box or a notice as it would be shown: the hook may change checked (the user's
// tick).
struct TMessageRequest {
    std::string caption;
    std::string text;
    TBoxKind kind = TBoxKind::kInformation;
    std::string checkCaption;  // empty: no check box
    bool checked = false;
    // The notice's form ("TMinimizedToTrayFrm", "TDeskbandActivationForm"; empty for a message
    // box) and its picture (empty: none).
    std::string form;
    TPicture picture;
    // A standard message dialog's buttons (kDlg... bits), help context and place on the
    // screen as asked (left and top; negative: centred).
    std::uint32_t buttons = 0;
    std::int32_t helpContext = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
// Answers every message box of ShowMessageWithCheckBox and every notice below in place of the
// user (null: none).
using TMessageHook = std::function<std::int32_t(TMessageRequest& request)>;
void SetMessageHookForTesting(TMessageHook hook);

// A message box with a check box under its text, ticked as checked says; checked is its final
// state. The answer as ShowMessageBox gives it; offscreen (no hook) the box is not shown, the
// text goes to standard error and checked stays as it was.
std::int32_t ShowMessageWithCheckBox(const std::string& caption, const std::string& text,
                                     TBoxKind kind, const std::string& checkCaption, bool& checked);

// The standard message dialog: its type (the caption and icon), its buttons and the modal
// results that its buttons give.
enum class TDialogType { kWarning, kError, kInformation, kConfirmation, kCustom };
enum : std::uint32_t {
    kDlgYes = 1,
    kDlgNo = 2,
    kDlgOK = 4,
    kDlgCancel = 8,
    kDlgAbort = 16,
    kDlgRetry = 32,
    kDlgIgnore = 64,
    kDlgAll = 128,
    kDlgNoToAll = 256,
    kDlgYesToAll = 512,
    kDlgHelp = 1024
};
enum : std::int32_t {
    kResultNone = 0,
    kResultOk = 1,
    kResultCancel = 2,
    kResultAbort = 3,
    kResultRetry = 4,
    kResultIgnore = 5,
    kResultYes = 6,
    kResultNo = 7,
    kResultAll = 8,
    kResultNoToAll = 9,
    kResultYesToAll = 10
};
// The dialog's top-left corner: left and top each where given (not negative), a negative one
// centring the dialog on the screen in that direction.
void MessageDialogPosition(std::int32_t left, std::int32_t top, std::int32_t width,
                           std::int32_t height, std::int32_t screenLeft, std::int32_t screenTop,
                           std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t& x,
                           std::int32_t& y);
// Shows the dialog modally, owned by parent (a window's widget; null: none), at left and top
// (each only when not negative; centred on the screen when negative); the modal result of the
// button the user chose. Offscreen (no hook) the dialog is not shown, the text goes to
// standard error and the answer is that of its most cautious button (Cancel, No, OK, else
// the first).
std::int32_t ShowMessageDialogAt(const std::string& text, TDialogType type, std::uint32_t buttons,
                                 void* parent, std::int32_t helpContext, std::int32_t top,
                                 std::int32_t left);
std::int32_t ShowMessageDialog(const std::string& text, TDialogType type, std::uint32_t buttons,
                               void* parent, std::int32_t helpContext);

// The notice that the window went to the notification area: the system's information icon,
// the text, the picture under it (none when empty), OK and the do-not-show-again box.
class TMinimizedToTrayFrm {
public:
    TMinimizedToTrayFrm(std::string caption, std::string text, TPicture picture);
    // Shows the notice modally with the box ticked as given; the box's final state. Offscreen
    // (no hook) the notice is not shown and the box stays as given.
    bool Ask(bool dontShowAgain);

private:
    TMessageRequest m_request;
};

// The notice about the taskbar search band after it was installed: the text, the picture under
// it (none when empty) and OK.
class TDeskbandActivationForm {
public:
    TDeskbandActivationForm(std::string caption, std::string text, TPicture picture);
    // Offscreen (no hook) the notice is not shown; its text goes to standard error.
    void ShowModal();

private:
    TMessageRequest m_request;
};

// True while one of the program's windows is the active window of the desktop.
bool IsApplicationActive();

// Tells of each change of the application's activation while it lives.
class TActivationWatch {
public:
    explicit TActivationWatch(std::function<void(bool active)> changed);
    ~TActivationWatch();
    TActivationWatch(const TActivationWatch&) = delete;
    TActivationWatch& operator=(const TActivationWatch&) = delete;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Tells, on the event loop, each time the system's real-time clock is set (a timer that the
// kernel cancels when the clock jumps). Where that is not possible, it never tells.
class TSystemTimeWatch {
public:
    explicit TSystemTimeWatch(std::function<void()> changed);
    ~TSystemTimeWatch();
    TSystemTimeWatch(const TSystemTimeWatch&) = delete;
    TSystemTimeWatch& operator=(const TSystemTimeWatch&) = delete;
    bool Watching() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::shell
