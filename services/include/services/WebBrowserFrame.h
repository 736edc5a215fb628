// The frame every preview and web page of the program is shown in: one embedded browser
// control, pages from memory through the program's own scheme, the fixed status pages, and
// the frame's rules for shown pages: no script message boxes, scripts only when the host
// allows active content, popups refused, clicked links opened in the user's own browser, and
// the search keywords highlighted once a page is complete.
// Threading: the UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WebView.h"
#include "services/PopupBlocker.h"
#include "vcl/Stream.h"

namespace Services {

// The ambient download-control flags of the browser control and the engine settings they map
// to (scripts, images, plugins); DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS is 0x70.
enum TDownloadControlItem : std::uint32_t {
    DLCTL_DLIMAGES = 0x10,
    DLCTL_VIDEOS = 0x20,
    DLCTL_BGSOUNDS = 0x40,
    DLCTL_NO_SCRIPTS = 0x80,
    DLCTL_NO_JAVA = 0x100,
    DLCTL_NO_RUNACTIVEXCTLS = 0x200,
    DLCTL_NO_DLACTIVEXCTLS = 0x400,
    DLCTL_SILENT = 0x40000000,
};

// The browser control: the engine's view with the host's decisions, and page registration.
class TWebBrowserEx : public platform::WebViewHost {
public:
    TWebBrowserEx();
    ~TWebBrowserEx() override;

    std::uint32_t GetDownloadControl() const { return m_downloadControl; }
    void SetDownloadControl(std::uint32_t flags);

    // Registers a page (see the page registry) and returns its address.
    std::string LoadFromStream(std::unique_ptr<vcl::TStream>& stream, const std::string& mimeType,
                               bool ownsStream, std::int64_t count);
    std::string LoadFromString(const std::string& text, const std::string& mimeType);
    void Navigate(const std::string& url);
    void NavigateBlank();
    platform::WebView& View() { return *m_view; }
    const platform::WebView& View() const { return *m_view; }
    std::uint32_t Identity() const { return m_identity; }

    // The host's answers (the frame sets them).
    std::function<bool(const std::string& url, NavigationKind, bool mainFrame)> OnBeforeNavigate;
    std::function<bool(const std::string& url, bool userGesture)> OnNewWindow;
    std::function<bool(const std::string& text)> OnShowMessage;
    // A context menu asked for at a point: true when the host showed its own.
    std::function<bool(int x, int y)> OnShowContextMenu;
    std::function<void(bool ok)> OnDocumentComplete;
    std::function<void(const std::string& url, const std::string& error)> OnLoadFailed;
    // A request or navigation of the page that the frame's confinement refused.
    std::function<void(const std::string& url)> OnRequestRefused;

    bool AcceptNavigation(const std::string& url, NavigationKind kind, bool mainFrame,
                          bool userGesture) override;
    bool AcceptNewWindow(const std::string& url, bool userGesture) override;
    bool ShowMessage(const std::string& text) override;
    bool ContextMenu(int x, int y) override;
    void LoadFinished(bool ok) override;
    void LoadFailed(const std::string& url, const std::string& error) override;
    void Refused(const std::string& url) override;

private:
    std::unique_ptr<platform::WebView> m_view;
    std::uint32_t m_downloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
    std::uint32_t m_identity;
};

class TWebBrowserFrm {
public:
    explicit TWebBrowserFrm(bool allowActiveContent = false);
    ~TWebBrowserFrm();

    void Navigate(const std::string& url);
    void LoadFromStream(vcl::TStream& stream, const std::string& mimeType, std::int64_t count);
    void LoadHtml(const std::string& html);
    void Clear();
    // 0 and unknown kinds: the blank page.
    void ShowMessagePage(std::uint8_t kind);
    void ShowMessageText(const std::string& text);
    bool IsReady() const { return true; }
    // A frame shows the document it was given and nothing else that document names (no frame,
    // object or navigation the user did not click, no local file or local network address but
    // its own pictures and styles): on from creation, for previews; off for a view of web
    // pages, which follow their own links and redirects.
    void SetConfinedToDocument(bool confined);
    // The one folder whose files the program's own pages (LoadHtml, the status pages) may show
    // as pictures, styles and media while confined; empty (the start): none. A file shown by
    // its own address may show those of its own folder.
    void SetLocalFolder(const std::string& folder);

    // The keywords to highlight and their background colours (0xRRGGBB; none: yellow),
    // applied once the page is complete. A keyword given with a leading "=" is marked: it must
    // stand as a whole word.
    std::function<void(std::vector<std::string>& words)> OnGetKeyWords;
    std::function<void(std::vector<std::uint32_t>& colours)> OnGetHighlightColors;
    std::function<void(bool& allow)> OnHighlight;
    // Whether a complete page is scrolled to the first occurrence of the keywords, which is
    // selected (allow starts true); the keyword steps below go on from there.
    std::function<void(bool& allow)> OnAutoScrollToKeyword;
    // The browser's own context menu instead of the frame's (false after creation); without it a
    // right click goes to OnContextPopup, which shows the host's menu (handled) or none.
    bool ShowBrowserPopup = false;
    std::function<void(int x, int y, bool& handled)> OnContextPopup;
    // Where clicked links go (the user's browser by default); tests record them.
    std::function<void(const std::string& url)> OnOpenExternal;
    // From the user's settings (BlockPreviewPopups, LoadFramesInMailPreview) at creation.
    bool BlockPopups = false;
    bool AllowOtherNavigation = true;

    // Steps to the next or previous occurrence of the keywords (at word starts; marked words
    // whole), selects it and scrolls it into view, wrapping around once; done tells whether
    // one was found.
    void FindNextKeyword(std::function<void(bool)> done = {});
    void FindPreviousKeyword(std::function<void(bool)> done = {});
    // The same for one text: exact, it must stand alone; else at a word start.
    void FindKeyword(const std::string& text, bool exact, bool backward,
                     std::function<void(bool)> done = {});
    // The document commands of the shown page: selection and document tests, copy of the
    // selection to the clipboard, select all.
    bool HasSelection() const;
    bool HasDocument() const;
    void CopySelection();
    void SelectAll();
    // done gets the selected text (empty: no selection).
    void SelectedText(std::function<void(const std::string&)> done);

    TWebBrowserEx& Browser() { return *m_browser; }
    TPopupBlocker& PopupBlocker() { return *m_popupBlocker; }
    // The number of highlighted occurrences of the last page (after it completed).
    int HighlightedCount() const { return m_highlighted; }

private:
    void DoNavigate(const std::string& url);
    // On a complete page: highlights the keywords and scrolls to the first, as the host allows.
    void Highlight();
    void HighlightAll(const std::vector<std::string>& words);
    void Step(const std::vector<std::string>& words, const std::vector<bool>& marked, bool exact,
              bool backward, std::function<void(bool)> done);

    std::unique_ptr<TWebBrowserEx> m_browser;
    std::unique_ptr<TPopupBlocker> m_popupBlocker;
    bool m_allowActiveContent;
    int m_highlighted = 0;
};

// The text of a status page kind.
std::string MessagePageHtml(std::uint8_t kind);
// What a view without scripts shows for a page that could not be loaded (the engine's text of
// the error in brackets).
std::string LoadFailedText(const std::string& url, const std::string& error);

}  // namespace Services
