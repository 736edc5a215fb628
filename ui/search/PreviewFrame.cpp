/*
 * Previews the selected item in an embedded browser. SetItem starts a timer whose tick runs
 * DoPreview, and this waits until the browser is ready and then calls StartPreview. The base
 * version posts a content extraction job to the preview thread, and PreviewReady loads a resulting
 * stream or shows a message page. Media files skip the thread: ShowMediaFile checks the path and
 * loads a generated player page.
 */
#include "search/PreviewFrame.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "Zem/HtmlEscapes.h"
#include "platform/WebView.h"
#include "search/KeywordHighlight.h"
#include "services/WebBrowserFrame.h"
#include "toolkit/viewbase/Drawing.h"

namespace search {
namespace {

// Colours of the toolkit (0x00BBGGRR) as the browser frame takes them (0xRRGGBB).
std::uint32_t ToBrowserColor(gui::TColor color) {
    const auto rgb = static_cast<std::uint32_t>(toolkit::ColorToRGB(color));
    // Exchanges the outer bytes and leaves green in place: 0x00112233 becomes 0x332211.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Adapts the browser frame to the preview and keyword interfaces, and remembers the last address
// so that the page can be loaded again for new highlighting.
class TWebPreviewBrowser : public IPreviewBrowser, public IKeywordHighlight {
public:
    explicit TWebPreviewBrowser(bool allowActiveContent) : m_frame(allowActiveContent) {}
    IKeywordHighlight* KeywordHighlight() override { return this; }
    void SetHighlightHandlers(TColorsHandler colors, TKeywordsHandler keywords,
                              TSwitchHandler highlight, TSwitchHandler autoScroll) override {
        // The handlers are copied into the frame's callbacks, which ask them anew at each call. A
        // missing handler leaves the list empty.
        m_frame.OnGetHighlightColors = [colors](std::vector<std::uint32_t>& out) {
            out.clear();
            if (colors) {
                std::array<gui::TColor, 10> values{};
                colors(values);
                for (gui::TColor c : values) {
                    out.push_back(ToBrowserColor(c));
                }
            }
        };
        m_frame.OnGetKeyWords = [keywords](std::vector<std::string>& words) {
            words.clear();
            if (keywords) {
                THighlightTerms terms;
                keywords(terms);
                for (const THighlightTerm& term : terms) {
                    words.push_back(term.text);
                }
            }
        };
        // Without a handler, highlighting is allowed, and so is scrolling to the keyword below.
        m_frame.OnHighlight = [highlight](bool& allow) { allow = !highlight || highlight(); };
        m_frame.OnAutoScrollToKeyword = [autoScroll](bool& allow) {
            allow = !autoScroll || autoScroll();
        };
    }
    void ApplyHighlight() override {
        // The page is shown again: the browser frame highlights a page once it is complete.
        if (!m_lastUrl.empty()) {
            m_frame.Navigate(m_lastUrl);
        }
    }
    void FindKeyword(const std::string& term, bool phrase, bool backward) override {
        m_frame.FindKeyword(term, phrase, backward);
    }
    bool IsReady() override { return m_frame.IsReady(); }
    void LoadFromStream(vcl::TStream& stream, const std::string& mimeType,
                        std::int64_t count) override {
        m_frame.LoadFromStream(stream, mimeType, count);
    }
    void LoadHtml(const std::string& html) override { m_frame.LoadHtml(html); }
    void SetLocalFolder(const std::string& folder) override { m_frame.SetLocalFolder(folder); }
    void Navigate(const std::string& url) override {
        m_lastUrl = url;
        m_frame.Navigate(url);
    }
    void ShowMessagePage(std::uint8_t kind) override {
        // Forgetting the address keeps a later ApplyHighlight from replacing the message with the
        // previous page; Clear does the same.
        m_lastUrl.clear();
        m_frame.ShowMessagePage(kind);
    }
    void Clear() override {
        m_lastUrl.clear();
        m_frame.Clear();
    }
    void* NativeWidget() override { return m_frame.Browser().View().NativeWidget(); }
    bool HasSelection() override { return m_frame.HasSelection(); }
    bool HasDocument() override { return m_frame.HasDocument(); }
    void CopySelection() override { m_frame.CopySelection(); }
    void SelectAll() override { m_frame.SelectAll(); }
    void SetPopupMenu(std::function<void(gui::TPoint)> popup) override {
        if (!popup) {
            m_frame.OnContextPopup = nullptr;
            return;
        }
        // The browser reports a point within its view, while the menu needs one on the screen.
        // Setting handled tells the frame that the popup was dealt with.
        m_frame.OnContextPopup = [this, popup](int x, int y, bool& handled) {
            gui::TPoint screen{};
            m_frame.Browser().View().MapToScreen(x, y, screen.x, screen.y);
            popup(screen);
            handled = true;
        };
    }

private:
    Services::TWebBrowserFrm m_frame;
    std::string m_lastUrl;
};

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The extension with its dot, in capitals.
std::string UpperExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/file" has no extension, while
    // "/m/clip.mov" gives ".MOV".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string ext = path.substr(dot);
    for (char& c : ext) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return ext;
}

bool ExtensionInList(const std::string& ext, const std::string& list) {
    // The leading dot and the added ";" make this match whole entries: ".RA" finds ".RA;" but not
    // ".RAM;". Each entry, the last included, must therefore end in ";".
    return !ext.empty() && list.find(ext + ";") != std::string::npos;
}

}  // namespace

namespace {

std::map<std::string, TPreviewSchemeServer>& PreviewSchemes() {
    // Created at the first call, so schemes can be added even while other static objects are being
    // set up.
    static std::map<std::string, TPreviewSchemeServer> schemes;
    return schemes;
}

}  // namespace

void AddPreviewScheme(const std::string& scheme, TPreviewSchemeServer server) {
    // A second server for the same scheme replaces the first. Schemes have to be added before the
    // first browser is created, as they are passed on only then.
    PreviewSchemes()[scheme] = std::move(server);
}

std::unique_ptr<IPreviewBrowser> CreateWebPreviewBrowser(bool allowActiveContent) {
    auto browser = std::make_unique<TWebPreviewBrowser>(allowActiveContent);
    // The browser made its engine; the schemes' servers go in once.
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (const auto& [scheme, server] : PreviewSchemes()) {
            platform::SetWebSchemeServer(scheme, server);
        }
    }
    return browser;
}

// ---- TPreviewFrm ----

TPreviewFrm::TPreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread)
    : m_environment(environment),
      m_thread(thread),
      m_threadAlive(thread.LifetimeToken()),
      m_timer(environment.CreateTimer()) {
    m_timer->SetEnabled(false);
    // Waiting 250 ms before the preview starts spares the work for items that are merely passed on
    // the way through a list.
    m_timer->SetInterval(250);
    m_timer->onTimer = [this] { DoPreview(); };
}

TPreviewFrm::~TPreviewFrm() {
    // A job this frame posted may still run: its result must not reach a freed frame.
    if (!m_threadAlive.expired()) {
        m_thread.ClearHandler(this);
    }
}

void TPreviewFrm::SetItem(std::shared_ptr<TViewItem> item) {
    // The timer is stopped first, so a wait begun for the previous item does not carry over.
    // Without an item there is nothing to wait for, and the preview is cleared at once.
    m_timer->SetEnabled(false);
    m_item = std::move(item);
    if (m_item) {
        m_timer->SetEnabled(true);
    } else {
        ClearPreview();
    }
}

void TPreviewFrm::DoPreview() {
    if (!CanStartPreview()) {
        // The timer stays enabled here, so a browser that is not ready yet is tried again at a
        // later tick.
        return;
    }
    m_timer->SetEnabled(false);
    if (!m_item) {
        ClearPreview();
        return;
    }
    // The local copy keeps the item alive and unchanged through both calls, even if m_item is
    // replaced meanwhile.
    const std::shared_ptr<TViewItem> item = m_item;
    const TPreviewStatus status = StartPreview(item);
    if (status != kPreviewShown) {
        ShowPreviewStatus(item, status);
    }
}

// The status says only that the job was posted; the outcome of the extraction arrives later.
// Earlier work is cancelled first, so the thread turns to the newest selection.
TPreviewStatus TPreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    m_thread.Cancel();
    m_thread.PostJob(item, item->CreateContentExtractor(), this);
    return kPreviewShown;
}

// ---- TPreviewBrowserFrm ----

TPreviewBrowserFrm::TPreviewBrowserFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                                       std::unique_ptr<IPreviewBrowser> browser)
    : TPreviewFrm(environment, thread), m_browser(std::move(browser)) {}

// Creates the browser at first need and gives it the popup menu set before then. The result is
// null if the environment supplies none, so callers have to check it.
IPreviewBrowser* TPreviewBrowserFrm::EnsureBrowser() {
    if (!m_browser) {
        m_browser = Environment().CreatePreviewBrowser(AllowsActiveContent());
        if (m_browser && m_popupMenu) {
            m_browser->SetPopupMenu(m_popupMenu);
        }
    }
    return m_browser.get();
}

void TPreviewBrowserFrm::SetBrowserPopupMenu(std::function<void(gui::TPoint)> popup) {
    // Kept even while there is no browser, for EnsureBrowser to apply.
    m_popupMenu = std::move(popup);
    if (m_browser) {
        m_browser->SetPopupMenu(m_popupMenu);
    }
}

// More than a query: it marks the panel visible and may create the browser.
bool TPreviewBrowserFrm::CanStartPreview() {
    m_panelVisible = true;
    IPreviewBrowser* browser = EnsureBrowser();
    return browser != nullptr && browser->IsReady();
}

IKeywordHighlight* TPreviewBrowserFrm::KeywordHighlight() {
    IPreviewBrowser* browser = EnsureBrowser();
    return browser != nullptr ? browser->KeywordHighlight() : nullptr;
}

void TPreviewBrowserFrm::ClearPreview() {
    TPreviewFrm::ClearPreview();
    m_panelVisible = false;
    // Clearing does not create a browser that was never needed.
    if (m_browser) {
        m_browser->Clear();
    }
}

void TPreviewBrowserFrm::PreviewReady(vcl::TStream& stream, TPreviewStatus status,
                                      const std::string& mimeType) {
    if (!m_browser) {
        return;
    }
    switch (status) {
        case kPreviewShown:
            // The length counts from the current position: a stream of 1000 bytes standing at 200
            // passes on 800.
            m_browser->LoadFromStream(stream, mimeType, stream.GetSize() - stream.GetPosition());
            break;
        case kPreviewFailed:
        case kPreviewOtherFailure:
            m_browser->ShowMessagePage(kPageError);
            break;
        case kPreviewNotAvailable:
        case kPreviewNoQuickPreview:
            m_browser->ShowMessagePage(kPageNoQuickPreview);
            break;
        case kPreviewFileNotFound:
            m_browser->ShowMessagePage(kPageFileNotFound);
            break;
        default:
            break;
    }
}

// ---- TPreviewMediaFrm ----

TPreviewStatus TPreviewMediaFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    // Runs without the preview thread. A status other than kPreviewShown goes back to DoPreview,
    // which calls ShowPreviewStatus.
    return ShowMediaFile(item->URL());
}

void TPreviewMediaFrm::ShowPreviewStatus(const std::shared_ptr<TViewItem>& item,
                                         TPreviewStatus status) {
    TPreviewBrowserFrm::ShowPreviewStatus(item, status);
    // Any status without a page of its own gets the error page.
    std::uint8_t page = kPageError;
    if (status == kPreviewNoQuickPreview) {
        page = kPageNoQuickPreview;
    } else if (status == kPreviewFileNotFound) {
        page = kPageFileNotFound;
    }
    Browser().ShowMessagePage(page);
}

TPreviewStatus TPreviewMediaFrm::ShowMediaFile(const std::string& path) {
    if (!FileExists(path)) {
        return kPreviewFileNotFound;
    }
    const std::string ext = UpperExtension(path);
    if (ExtensionInList(ext, ".RA;.RMA;.RV;.RAM;")) {
        return kPreviewNoQuickPreview;
    }
    // Besides testing readiness, this call creates the browser that the lines below use.
    if (!CanStartPreview()) {
        return kPreviewFailed;
    }
    // The player page may play the file from its folder, and no other local file.
    Browser().SetLocalFolder(path.substr(0, path.find_last_of('/') + 1));
    // The folder is set before the page loads, because the player starts fetching the file's
    // metadata right away. The extensions listed here get a video player even in a frame that
    // otherwise plays sound.
    Browser().LoadHtml(MediaPlayerPage(path, ShowsVideo() || ExtensionInList(ext, ".MOV;.QT;"),
                                       toolkit::ColorToHtml(gui::clWindow)));
    return kPreviewShown;
}

std::string FileUrlOfPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Works byte by byte: a space becomes %20 and a two-byte letter such as C3 A9 becomes %C3%A9.
    // The slash stays, so the path keeps its folders. The byte must be unsigned for c >> 4 to stay
    // within the sixteen digits.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string MediaPlayerPage(const std::string& path, bool video,
                            const std::string& backgroundColor) {
    // Both values end up inside quoted attributes, so markup characters in them must not close the
    // attribute.
    const std::string source = Zem::EscapeMarkup(FileUrlOfPath(path), Zem::kEscapeApostrophe);
    const std::string color = Zem::EscapeMarkup(backgroundColor, Zem::kEscapeApostrophe);
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\" "
        "bgcolor=\"" +
        color + "\">";
    // Both players carry the id that the script below looks up. The script checks m.error as well
    // as listening for the event, since loading may have failed before the listener was attached.
    if (video) {
        page +=
            "<video id=\"player\" controls preload=\"metadata\" "
            "style=\"width:100%;height:100%\" src=\"" +
            source + "\"></video>";
    } else {
        page +=
            "<audio id=\"player\" controls preload=\"metadata\" "
            "style=\"width:100%;height:45px\" src=\"" +
            source + "\"></audio>";
    }
    // A file the engine cannot play (its format or codec) shows a message, not an empty player.
    page += std::string(
                "<p id=\"cannot\" style=\"display:none;margin:12px;font:13px sans-serif;"
                "color:#666666\">") +
            (video ? "This video cannot be played in the preview."
                   : "This sound cannot be played in the preview.") +
            " Open it to play it with its program.</p>"
            "<script>(function(){var m=document.getElementById('player');"
            "function cannot(){m.style.display='none';"
            "document.getElementById('cannot').style.display='block';}"
            "if(m.error){cannot();}m.addEventListener('error',cannot);})();</script>";
    page += "</body></html>";
    return page;
}

}  // namespace search
