// The preview pane's frames: the base with its preview delay (rapid selection changes start
// nothing until a selection stays for the whole delay), the browser preview that shows a result
// or a status page in the embedded browser, and the media preview that plays audio and video
// files in a player page. UI thread only; content is extracted on the preview thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Canvas.h"
#include "gui/Graphics.h"
#include "search/BaseViewItem.h"
#include "search/PreviewThread.h"
#include "search/SearchEnvironment.h"

namespace search {

class IKeywordHighlight;
class IPreviewNavigation;

// What a browser preview asks of the embedded browser (the browser frame of the web services,
// or a fake in tests).
class IPreviewBrowser {
public:
    virtual ~IPreviewBrowser() = default;
    virtual bool IsReady() = 0;
    virtual void LoadFromStream(vcl::TStream& stream, const std::string& mimeType,
                                std::int64_t count) = 0;
    virtual void LoadHtml(const std::string& html) = 0;
    // The folder whose files the pages of LoadHtml may show (pictures, media); empty: none.
    virtual void SetLocalFolder(const std::string&) {}
    virtual void Navigate(const std::string& url) = 0;
    virtual void ShowMessagePage(std::uint8_t kind) = 0;
    virtual void Clear() = 0;
    // The widget that shows it, for the window that hosts the preview; null when none.
    virtual void* NativeWidget() { return nullptr; }
    // The browser's keyword highlighting; null when it has none.
    virtual IKeywordHighlight* KeywordHighlight() { return nullptr; }
    // The document commands of the page shown (by default nothing to copy or select).
    virtual bool HasSelection() { return false; }
    virtual bool HasDocument() { return false; }
    virtual void CopySelection() {}
    virtual void SelectAll() {}
    // Where a right click in the browser goes: the frame's menu, at the click's screen point
    // (empty: no menu).
    virtual void SetPopupMenu(std::function<void(gui::TPoint screenPoint)>) {}
};

// The browser frame of the web services (scripts only with allowActiveContent).
std::unique_ptr<IPreviewBrowser> CreateWebPreviewBrowser(bool allowActiveContent);

// A URL scheme of the program's own that the previews' pages may name, answered from memory:
// true with the MIME type and bytes. Installed in the embedded browser when the first preview
// browser is made (the scheme itself is declared before the application starts).
using TPreviewSchemeServer =
    std::function<bool(const std::string& url, std::string& mimeType, std::string& data)>;
void AddPreviewScheme(const std::string& scheme, TPreviewSchemeServer server);

// Status pages of the browser frame.
enum : std::uint8_t {
    kPageLoading = 1,
    kPageNoQuickPreview = 2,
    kPageFileNotFound = 3,
    kPageError = 4,
    kPageCopyProtected = 5,
    kPageLoadingConversion = 6,
    kPageDriveNotAvailable = 8,
    // Why a document shows no preview, as its converter tells it.
    kPageEncrypted = 12,
    kPageDamaged = 13,
    kPageUnsupported = 14,
};

class TPreviewFrm : public IPreviewResultHandler {
public:
    TPreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread);
    virtual ~TPreviewFrm();

    std::int32_t PreviewDelay() const { return m_timer->Interval(); }
    void SetPreviewDelay(std::int32_t ms) { m_timer->SetInterval(ms); }
    // Restarts the delay for a new item; no item clears the preview at once.
    virtual void SetItem(std::shared_ptr<TViewItem> item);
    virtual bool CanStartPreview() { return true; }
    // Cancels the running job and posts this item's; 0.
    virtual TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item);
    virtual void ShowPreviewStatus(const std::shared_ptr<TViewItem>&, TPreviewStatus) {}
    virtual void ClearPreview() { m_timer->SetEnabled(false); }
    void PreviewReady(vcl::TStream&, TPreviewStatus, const std::string&) override {}
    virtual bool ShowsKeywordToolbar() { return true; }
    // The keyword highlighting of the page shown; null when the frame has none.
    virtual IKeywordHighlight* KeywordHighlight() { return nullptr; }
    // The next and previous buttons of the frame; null when it has none.
    virtual IPreviewNavigation* PreviewNavigation() { return nullptr; }
    // A preview that draws itself paints what it shows into the rectangle (sized to it) for a
    // picture of the search frame; false for previews shown by a browser.
    virtual bool PaintPreview(gui::TCanvas&, const gui::TRect&) { return false; }

    const std::shared_ptr<TViewItem>& Item() const { return m_item; }
    ISearchTimer& Timer() { return *m_timer; }
    TPreviewThread& Thread() { return m_thread; }
    TSearchEnvironment& Environment() { return m_environment; }

protected:
    void DoPreview();

private:
    TSearchEnvironment& m_environment;
    TPreviewThread& m_thread;
    std::weak_ptr<char> m_threadAlive;
    std::unique_ptr<ISearchTimer> m_timer;
    std::shared_ptr<TViewItem> m_item;
};

class TPreviewBrowserFrm : public TPreviewFrm {
public:
    // The browser is made by the frame when none is given.
    TPreviewBrowserFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                       std::unique_ptr<IPreviewBrowser> browser = nullptr);
    virtual bool AllowsActiveContent() { return false; }
    bool CanStartPreview() override;
    void ClearPreview() override;
    // Shows a result by its status: 0 the stream, 1 and 5 the error page, 2 and 3 the page
    // that no quick preview is available, 4 the file-not-found page.
    void PreviewReady(vcl::TStream& stream, TPreviewStatus status,
                      const std::string& mimeType) override;
    IPreviewBrowser& Browser() { return *m_browser; }
    bool PanelVisible() const { return m_panelVisible; }
    // The browser's (made now when the frame has none yet).
    IKeywordHighlight* KeywordHighlight() override;

protected:
    // The frame's menu for right clicks in the browser (now, and for a browser made later).
    void SetBrowserPopupMenu(std::function<void(gui::TPoint screenPoint)> popup);

private:
    IPreviewBrowser* EnsureBrowser();

    std::unique_ptr<IPreviewBrowser> m_browser;
    std::function<void(gui::TPoint)> m_popupMenu;
    bool m_panelVisible = false;
};

class TPreviewMediaFrm : public TPreviewBrowserFrm {
public:
    using TPreviewBrowserFrm::TPreviewBrowserFrm;
    bool AllowsActiveContent() override { return true; }
    virtual bool ShowsVideo() = 0;
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item) override;
    void ShowPreviewStatus(const std::shared_ptr<TViewItem>& item, TPreviewStatus status) override;
    bool ShowsKeywordToolbar() override { return false; }
    // 4 for a missing file, 3 for RealMedia, else the player page is loaded and 0.
    TPreviewStatus ShowMediaFile(const std::string& path);
};

// What a view item names as its preview: makes the frame (one per class in a search frame).
class TPreviewFrameClass {
public:
    virtual ~TPreviewFrameClass() = default;
    virtual std::unique_ptr<TPreviewFrm> Create(TSearchEnvironment& environment,
                                                TPreviewThread& thread) const = 0;
};

template <typename F>
class TPreviewFrameClassOf : public TPreviewFrameClass {
public:
    std::unique_ptr<TPreviewFrm> Create(TSearchEnvironment& environment,
                                        TPreviewThread& thread) const override {
        return std::make_unique<F>(environment, thread);
    }
};

// The player page of a media file: the file as a file: URL, escaped as an HTML attribute, in an
// audio player 45 pixels high or a full-size video player, on the window colour; a file the
// player cannot play gives a message in its place.
std::string MediaPlayerPage(const std::string& path, bool video,
                            const std::string& backgroundColor);
// A file: URL of a path, percent-encoded.
std::string FileUrlOfPath(const std::string& path);

}  // namespace search
