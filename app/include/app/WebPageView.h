// The window's browser view for the web categories' pages: the program's browser frame with
// active content allowed (its rules hold: popups refused, clicked links in the user's own
// browser, no script message boxes), sent only to http and https addresses.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Services {
class TWebBrowserFrm;
}

namespace App {

// True for an http or https address that the launch rule lets through.
bool IsWebPageAddress(const std::string& url);

class TWebPageView {
public:
    // Clicked links and the pages' new windows go to openInBrowser (only addresses the launch
    // rule lets through); without it, to the frame's default, the user's browser.
    explicit TWebPageView(std::function<void(const std::string& url)> openInBrowser = {});
    ~TWebPageView();
    TWebPageView(const TWebPageView&) = delete;
    TWebPageView& operator=(const TWebPageView&) = delete;

    // Navigates to the address (false, nothing done, when it is no web page address).
    bool Navigate(const std::string& url);
    // Shows a text of the program's own (a page served from memory, nothing requested).
    void ShowNotice(const std::string& text);
    // The view's widget for the window.
    void* NativeWidget() const;

private:
    std::unique_ptr<Services::TWebBrowserFrm> m_frame;
};

}  // namespace App
