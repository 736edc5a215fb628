// The engine module's side of the embedded browser: the library that holds the browser engine
// is loaded on first use, so a program that never shows a page never maps the engine. The
// module is reached through one C entry point that returns these interfaces.
// Threading: the UI thread only, as WebView.h.
#pragma once

#include <memory>
#include <string>

#include "platform/WebView.h"

namespace platform::webmodule {

// One view of the engine: WebView forwards to it.
class ViewBackend {
public:
    virtual ~ViewBackend() = default;
    virtual void Apply(const WebViewSettings& settings) = 0;
    virtual const WebViewSettings& Settings() const = 0;
    virtual void Navigate(const std::string& url) = 0;
    virtual void SetHtml(const std::string& utf8Html, const std::string& baseUrl) = 0;
    virtual std::string Url() const = 0;
    virtual std::string Title() const = 0;
    virtual bool IsLoading() const = 0;
    virtual void Stop() = 0;
    virtual void RunJavaScript(const std::string& script,
                               std::function<void(const std::string&)> done) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void Show() = 0;
    virtual bool SaveToPng(const std::string& path) = 0;
    virtual std::int32_t PixelAt(int x, int y) = 0;
    virtual bool ShowsColour(std::int32_t rgb) = 0;
    virtual void ContextMenuAt(int x, int y) = 0;
    virtual void MapToScreen(int x, int y, int& screenX, int& screenY) const = 0;
    virtual bool HasSelection() const = 0;
    virtual std::string SelectedText() const = 0;
    virtual void CopySelection() = 0;
    virtual void SelectAll() = 0;
    virtual bool HasDocument() const = 0;
    virtual void* NativeWidget() const = 0;
};

// The module's process-wide services.
class Module {
public:
    virtual ~Module() = default;
    // How the views composite; called once, first, before any scheme, profile or view.
    virtual void UseCompositing(WebCompositing compositing) = 0;
    // Declares a scheme to the engine; before the engine's first profile or page.
    virtual void RegisterScheme(const std::string& scheme) = 0;
    virtual void SetSchemeServer(const std::string& scheme, WebSchemeServer server) = 0;
    virtual bool IsLocalNetworkAddress(const std::string& address) = 0;
    // A new view with its host (may be null).
    virtual std::unique_ptr<ViewBackend> CreateView(WebViewHost* host) = 0;
};

// The module's file name, found beside the program (or in the program folder beside the tests'
// folder), and its entry point.
inline constexpr const char* kModuleFileName = "libVrelWebView.so";
inline constexpr const char* kModuleEntryName = "VrelWebViewModule";
using ModuleEntry = Module* (*)();

}  // namespace platform::webmodule
