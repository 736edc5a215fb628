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
