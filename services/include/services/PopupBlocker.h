// The popup blocker of a browser frame: new windows that no user action asked for are refused
// and counted, a page's exceptions (by address prefix or by domain) let it open windows and
// navigate, clicked links go to the host, and other navigations after the first are refused
// unless the host allows them. Which action was the user's comes from the browser engine.
// Threading: the UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Services {

// The blocker's stored settings (the user section "PopupBlocker").
struct TPopupSettings {
    std::string Exceptions;  // pairs "text kind" separated by blanks
    bool DisableScriptErrors = true;
    std::int32_t BlockedUrls = 0;
    std::string BlockedSites;  // at most 26, separated by blanks
};

struct TPopupException {
    std::string Text;
    std::uint8_t Kind = 0;  // 0: the address begins with Text; 1: the address or its domain is Text
};

class TPopupBlocker {
public:
    // The settings object outlives the blocker; blocked sites are saved into it.
    explicit TPopupBlocker(TPopupSettings& settings);
    ~TPopupBlocker();

    bool BlockPopups = false;
    bool AllowOtherNavigation = true;
    std::function<void(const std::string& url, std::int32_t blockedCount)> OnPopupBlocked;
    std::function<void(const std::string& url)> OnPopupAllowed;
    // The host opens the address itself (true) or leaves it (false: nothing opens here).
    std::function<void(const std::string& url, bool& handled)> OnOpenNewWindow;
    // What a clicked address does: 1 open it as a new window, 2 treat it as a blocked popup.
    std::function<void(const std::string& url, std::uint8_t& action)> OnQueryNewWindow;

    void LoadPopupExceptions();
    bool IsException(const std::string& url) const;
    const std::vector<TPopupException>& Exceptions() const { return m_exceptions; }
    const std::vector<std::string>& BlockedSites() const { return m_blockedSites; }

    // A page (at location) asks for a new window on url; true lets the engine open it.
    bool NewWindow(const std::string& url, const std::string& location, bool userGesture);
    // A navigation of the main frame is about to start; false cancels it.
    bool BeforeNavigate(const std::string& url, bool linkClicked);
    // A new page is shown: the next navigation is its first.
    void Reset() { m_firstNavigationDone = false; }

private:
    void BlockPopupUrl(const std::string& url);
    void SaveBlockedSites();

    TPopupSettings& m_settings;
    std::vector<TPopupException> m_exceptions;
    std::vector<std::string> m_blockedSites;
    bool m_firstNavigationDone = false;
};

}  // namespace Services
