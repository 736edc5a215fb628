// The system browser as an application the bands drive: an open, idle browser window to show a
// web search in (or a new one), and showing or hiding a registered browser bar. No such browser
// exists on this desktop: the default provider answers "not installed" (no windows, none can
// be made); tests give one of their own.
// UI thread only: the wait for a new window runs the thread's events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace Integration {

// One browser window of the system browser's automation interface.
class IBrowserApplication {
public:
    virtual ~IBrowserApplication() = default;
    // The program's full path.
    virtual std::string FullName() = 0;
    virtual std::uintptr_t Hwnd() = 0;
    virtual bool Busy() = 0;
    // 0 uninitialised ... 3 interactive, 4 complete.
    virtual std::int32_t ReadyState() = 0;
    virtual void RestoreSavedPlacement() = 0;
    virtual bool PlacementMinimized() = 0;
    virtual void Restore() = 0;
    virtual void BringToForeground() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Navigate(const std::string& url, const std::string& postData,
                          const std::string& headers) = 0;
    virtual void ShowBrowserBar(const std::string& classId, bool show) = 0;
};
using TBrowserApplicationPtr = std::shared_ptr<IBrowserApplication>;

class IBrowserApplicationProvider {
public:
    virtual ~IBrowserApplicationProvider() = default;
    // The shell's open windows (browser and folder windows), in its order; throws when the list
    // cannot be had.
    virtual std::vector<TBrowserApplicationPtr> ShellWindows() = 0;
    // A new browser application; nullptr when none can be made.
    virtual TBrowserApplicationPtr CreateApplication() = 0;
    // Lets the thread's pending events run for up to ms milliseconds.
    virtual void ProcessEvents(std::uint32_t ms) = 0;
};

// The one of this desktop: not installed.
IBrowserApplicationProvider& NotInstalledBrowserProvider();

// How long the wait for a new window to become ready may take.
constexpr std::uint32_t kNewBrowserWindowTimeoutMs = 30000;

// An idle open browser window (the last one the shell lists) unless a new one is asked for or
// the setting AlwaysOpenSearchInNewWindow says so; else a new window on "about:blank", waited
// for (at most timeoutMs of the clock) until it is interactive. Never throws; nullptr when no
// window could be had.
TBrowserApplicationPtr GetInternetExplorerWindow(
    bool newWindow, IBrowserApplicationProvider& provider, platform::IClock& clock,
    std::uint32_t timeoutMs = kNewBrowserWindowTimeoutMs);

// Shows or hides a browser bar in the given browser (or a new, invisible one); the browser's
// failures are swallowed.
void ShowBrowserBar(TBrowserApplicationPtr browser, const std::string& classId, bool show,
                    IBrowserApplicationProvider& provider);

}  // namespace Integration
