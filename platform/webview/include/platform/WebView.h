// The embedded browser over Qt WebEngine, behind an interface without Qt types: a view that
// navigates, runs page scripts and is painted into a picture; the program's own URL schemes
// answered from memory; and the host's decisions on navigations, new windows and script
// message boxes.
// Threading: the UI thread only (the thread of the application object).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Readies the engine's process settings for this user (the superuser's engine runs without its
// sandbox, which would refuse to start). Every entry point below calls it first.
void PrepareWebEngine();
// The logging rules that keep the engine's debug and information categories (its start-up
// dump of graphics settings and the like) quiet: empty when the user's own QT_LOGGING_RULES
// (userRules, null when unset) is given, which then decides alone. Warnings stay on.
std::string QuietWebEngineLogRules(const char* userRules);

// How the views put their pages on the screen. Software, the default: the engine draws and
// composites on the processor (Qt Quick's software renderer, the engine without its GPU), and
// neither the engine nor the application opens a graphics context, so no graphics driver is
// loaded (on a display without a GPU that driver is a whole software renderer with its
// compiler, tens of megabytes, for pages that are mostly still). The X display's OpenGL is then
// off for the whole process from the engine's first use. OpenGL: through a graphics context
// shared with the application's, and the engine's GPU thread.
enum class WebCompositing { Software, OpenGL };

// Chooses the views' compositing; before the engine is first used (the first view, scheme
// server or address check), which reads the choice once for the process. Later calls change
// nothing: WebCompositingInUse tells what the views use.
void ChooseWebCompositing(WebCompositing compositing);
// The compositing the views of this process use (or will use, before the engine loads).
WebCompositing WebCompositingInUse();

// Whether an address names the machine itself or a private network (loopback, link-local,
// private and shared ranges, "localhost"): what a confined view never requests.
bool IsLocalNetworkAddress(const std::string& address);

// Declares a URL scheme of the program's own (served from memory, local, no network), before
// the engine's first view or server; it loads nothing (the engine module declares it when it
// loads). EnsureWebApplication calls it for the schemes given to it.
void RegisterWebScheme(const std::string& scheme);

// Creates the application object when none exists, after registering the schemes.
void EnsureWebApplication(std::initializer_list<const char*> schemes);

// Answers the requests of a registered scheme: true with the MIME type and bytes of the page.
using WebSchemeServer =
    std::function<bool(const std::string& url, std::string& mimeType, std::string& data)>;
void SetWebSchemeServer(const std::string& scheme, WebSchemeServer server);

// Runs the UI thread's events until done answers true or timeoutMs passes; true when done.
bool RunWebEventsUntil(const std::function<bool()>& done, int timeoutMs);

struct WebViewSettings {
    bool Scripts = false;
    bool Images = true;
    bool Plugins = false;
    bool ContextMenu = true;
    bool LocalContentCanReachRemote = false;
    // A preview: the view shows the document the program opened and nothing else it names.
    // Frames, objects and navigations the program did not ask for are refused unless they are
    // that document itself (a link the user clicks goes to the host as before); a file: address
    // is loaded only as the document or as its pictures, style sheets, fonts and media from the
    // document's own folder (and below it) or the program's folder; no request reaches a
    // loopback or private network address.
    bool ConfineToDocument = false;
    // For a confined view's pages that are no file (the program's own pages): the one folder
    // whose files they may load as pictures, style sheets, fonts and media; empty: none.
    std::string LocalFolder;
};

// The host's side of a view. Every answer has the default given here when not overridden.
class WebViewHost {
public:
    virtual ~WebViewHost() = default;
    enum class NavigationKind { Link, Typed, Form, BackForward, Reload, Redirect, Other };
    // A navigation about to start; false cancels it.
    virtual bool AcceptNavigation(const std::string& /*url*/, NavigationKind, bool /*mainFrame*/,
                                  bool /*userGesture*/) {
        return true;
    }
    // A page asks for a new window for url; true lets the host open it (in this view).
    virtual bool AcceptNewWindow(const std::string& /*url*/, bool /*userGesture*/) { return false; }
    // A script's message box; true when the host has shown it (or decided not to).
    virtual bool ShowMessage(const std::string& /*text*/) { return true; }
    // The user asks for a context menu at a point of the view; true when the host showed its
    // own (or none), false for the engine's.
    virtual bool ContextMenu(int /*x*/, int /*y*/) { return false; }
    virtual void LoadStarted() {}
    virtual void LoadFinished(bool /*ok*/) {}
    // The page at url could not be had: no connection, no such host, a refused or broken
    // connection, certificate or response (the engine's text of the error). An aborted load is
    // no failure, and a server's error page is a page.
    virtual void LoadFailed(const std::string& /*url*/, const std::string& /*error*/) {}
    virtual void TitleChanged(const std::string& /*title*/) {}
    // A confined view refused a request or navigation of its page (ConfineToDocument).
    virtual void Refused(const std::string& /*url*/) {}
};

class WebView {
public:
    explicit WebView(WebViewHost* host);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    void Apply(const WebViewSettings& settings);
    const WebViewSettings& Settings() const;
    void Navigate(const std::string& url);
    void SetHtml(const std::string& utf8Html, const std::string& baseUrl);
    std::string Url() const;
    std::string Title() const;
    bool IsLoading() const;
    void Stop();
    // Runs a script of the program's own on the main frame's document (in a world apart from the
    // page's scripts, so it runs when they may not); done gets its result as text.
    void RunJavaScript(const std::string& script, std::function<void(const std::string&)> done);
    void Resize(int width, int height);
    void Show();
    // Paints the view into a PNG file; false when nothing could be painted yet.
    bool SaveToPng(const std::string& path);
    // The colour (0xRRGGBB) of one pixel of the painted view, or -1.
    std::int32_t PixelAt(int x, int y);
    // Whether the painted view shows this colour (0xRRGGBB) anywhere.
    bool ShowsColour(std::int32_t rgb);
    // What a right click at a point of the view does (the host's ContextMenu decides).
    void ContextMenuAt(int x, int y);
    // A point of the view in screen coordinates (for a menu shown there).
    void MapToScreen(int x, int y, int& screenX, int& screenY) const;
    // The document commands. The selection is the engine's last report of it: it changes a
    // moment after the user (or SelectAll) changed it, when the engine has told the view.
    bool HasSelection() const;
    std::string SelectedText() const;
    // Copies the selection to the clipboard (nothing without one).
    void CopySelection();
    void SelectAll();
    // Whether the view shows a document: a page has been loaded into it.
    bool HasDocument() const;
    // The widget, for embedding in a window of the platform layer (a QWidget*).
    void* NativeWidget() const;
    // The live view whose widget this is; null for any other widget (tests reach a window's
    // view through the widget the window shows).
    static WebView* FromNativeWidget(const void* widget);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
