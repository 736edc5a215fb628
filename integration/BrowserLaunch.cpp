#include "integration/BrowserLaunch.h"

#include "appconfig/ToolbarConfig.h"
#include "vcl/StringCompare.h"

namespace Integration {
namespace {

class TNotInstalledProvider : public IBrowserApplicationProvider {
public:
    std::vector<TBrowserApplicationPtr> ShellWindows() override { return {}; }
    TBrowserApplicationPtr CreateApplication() override { return nullptr; }
    void ProcessEvents(std::uint32_t) override {}
};

// Both kinds of slash count as separators, and a path without one is taken whole:
// "C:\Apps\IEXPLORE.EXE" becomes "iexplore.exe".
std::string LowerFileName(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return vcl::AsciiLowerCase(separator == std::string::npos ? path : path.substr(separator + 1));
}

bool ReadyOrInteractive(IBrowserApplication& browser) {
    const std::int32_t state = browser.ReadyState();
    return state == 3 || state == 4;
}

constexpr std::uint32_t kWaitStepMs = 55;

}  // namespace

IBrowserApplicationProvider& NotInstalledBrowserProvider() {
    static TNotInstalledProvider provider;
    return provider;
}

TBrowserApplicationPtr GetInternetExplorerWindow(bool newWindow,
                                                 IBrowserApplicationProvider& provider,
                                                 platform::IClock& clock, std::uint32_t timeoutMs) {
    TBrowserApplicationPtr found;
    bool reuse = !newWindow;
    try {
        reuse = reuse && !GetToolbarConfig().GetBoolean(ToolbarKeys::AlwaysOpenSearchInNewWindow);
    } catch (...) {
        // If the setting can't be read, a new window is opened rather than reused.
        reuse = false;
    }
    if (reuse) {
        std::vector<TBrowserApplicationPtr> windows;
        try {
            windows = provider.ShellWindows();
        } catch (...) {
            windows.clear();
        }
        for (const TBrowserApplicationPtr& window : windows) {
            try {
                if (window && LowerFileName(window->FullName()) == "iexplore.exe" &&
                    window->Hwnd() != 0) {
                    // The loop goes on after a match, so with several matching windows the last
                    // one listed is kept.
                    found = window;
                }
            } catch (...) {
                // This window is skipped.
            }
        }
    }
    try {
        // A busy window, or one that throws when asked, is not handed out; control falls through
        // to creating a new one.
        if (found && !found->Busy()) {
            return found;
        }
    } catch (...) {
    }
    TBrowserApplicationPtr created;
    try {
        created = provider.CreateApplication();
        if (!created) {
            return nullptr;
        }
        created->RestoreSavedPlacement();
        created->BringToForeground();
        if (created->PlacementMinimized()) {
            created->Restore();
        }
        created->SetVisible(true);
        created->Navigate("about:blank", std::string(), std::string());
        // A window that never becomes ready (hung, or closed under us) ends the wait at the
        // time limit instead of holding the band's thread for good.
        const std::uint64_t deadline = clock.NowMs() + timeoutMs;
        while (!ReadyOrInteractive(*created) && clock.NowMs() < deadline) {
            provider.ProcessEvents(kWaitStepMs);
        }
    } catch (...) {
    }
    // Null here means that creation itself threw. If a later step threw, the window is still
    // returned, possibly not yet ready.
    return created;
}

void ShowBrowserBar(TBrowserApplicationPtr browser, const std::string& classId, bool show,
                    IBrowserApplicationProvider& provider) {
    try {
        if (!browser) {
            browser = provider.CreateApplication();
        }
        if (browser) {
            browser->ShowBrowserBar(classId, show);
        }
    } catch (...) {
    }
}

}  // namespace Integration
