/*
 * Shows previews and message pages in an embedded web view and decides what such a page may load,
 * open or run. TWebBrowserEx owns the view, acts as its host and passes the host calls to optional
 * handlers, with a fixed answer where none is set. TWebBrowserFrm owns a TWebBrowserEx and fills
 * those handlers with the popup blocker, the menu, the failure text and the keyword search.
 * Content given as text or as a stream is first exchanged for an address, which is then navigated
 * to like any other. After a successful load the keywords are fetched and two scripts run in the
 * page, one marking the words and one selecting a hit; their answers come back through callbacks.
 */
#include "services/WebBrowserFrame.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Zem/HtmlEscapes.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "index/WordSeparators.h"
#include "services/ExternalBrowsers.h"
#include "services/ProtocolPages.h"

namespace Services {

namespace {

// The program's own scheme is answered from the page registry, installed with the first view.
void EnsureOwnScheme() {
    // Two views created at the same moment on different threads must not both install the scheme:
    // the second waits here until the first has finished both steps, and later callers pass
    // straight through.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::EnsureWebApplication({kOwnProtocol});
        platform::SetWebSchemeServer(kOwnProtocol, &ServeProtocolPage);
    });
}

// Hands out 1, 2, 3 and so on, since fetch_add returns the value before the addition. The atomic
// counter keeps two browsers made on different threads from getting the same number.
std::uint32_t NextIdentity() {
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1);
}

// The text lands in the page as markup, so whatever comes from outside must be escaped before it
// is put in. As a printf format the template may hold no other percent sign unless it is doubled.
constexpr char kMessageTemplate[] =
    "<html><body bgcolor=#FFFFFF><font face=verdana size=-1 color=#999999>%s</font></body></html>";

std::string JsString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c == 0x7F) {
            // Six characters and the terminating zero, seven bytes in all.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Wraps every occurrence of the words (case ignored, at a word start) in a coloured mark, in
// the document and in every same-origin frame, each document visited once; answers the count.
constexpr char kHighlightScript[] = R"JS(
(function(words, colours) {
  var seen = [];
  var count = 0;
  function visit(doc) {
    if (!doc || seen.indexOf(doc) >= 0) return;
    seen.push(doc);
    if (!doc.body) return;
    var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT, null);
    var nodes = [];
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var p = n.parentNode && n.parentNode.nodeName;
      if (p !== 'SCRIPT' && p !== 'STYLE' && !(n.parentNode.dataset && n.parentNode.dataset.kw)) nodes.push(n);
    }
    nodes.forEach(function(node) {
      var text = node.nodeValue, lower = text.toLowerCase(), pos = 0, parts = [], found = false;
      while (pos < text.length) {
        var best = -1, which = -1;
        for (var i = 0; i < words.length; i++) {
          var at = lower.indexOf(words[i], pos);
          while (at > 0 && /[\w\u00C0-\uFFFF]/.test(text.charAt(at - 1))) at = lower.indexOf(words[i], at + 1);
          if (at >= 0 && (best < 0 || at < best)) { best = at; which = i; }
        }
        if (best < 0) break;
        parts.push(doc.createTextNode(text.substring(pos, best)));
        var mark = doc.createElement('span');
        mark.dataset.kw = '1';
        mark.style.backgroundColor = colours[which % colours.length];
        mark.style.color = '#000000';
        mark.textContent = text.substr(best, words[which].length);
        parts.push(mark);
        pos = best + words[which].length;
        found = true;
        count++;
      }
      if (!found) return;
      parts.push(doc.createTextNode(text.substring(pos)));
      var parent = node.parentNode;
      parts.forEach(function(part) { parent.insertBefore(part, node); });
      parent.removeChild(node);
    });
    var frames = doc.querySelectorAll('iframe,frame');
    for (var f = 0; f < frames.length; f++) {
      try { visit(frames[f].contentDocument); } catch (e) {}
    }
  }
  visit(document);
  return String(count);
})
)JS";

// The characters that end a word, as the index splits words: what is highlighted or found is
// what the index matched.
std::string SeparatorsForScript() {
    static const std::string text = [] {
        const IndexEngine::TDesktopIndexWordSeparatorsList& list =
            IndexEngine::GetDefaultWordSeparators();
        std::string js = "\"";
        // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0
        // and the loop would never end.
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            if (list.IsSeparator(static_cast<char16_t>(c))) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                js += escape;
            }
        }
        return js + "\"";
    }();
    return text;
}

// Finds the next or previous occurrence of any of the words in the documents of the page and
// its same-origin frames, in document order, after (or before) the last one found for the same
// query; wraps around once; selects it and scrolls it into view.
constexpr char kFindScript[] = R"JS(
(function(words, marked, exact, backward, separators) {
  function sep(c) { return c === undefined || c === '' || separators.indexOf(c) >= 0; }
  var docs = [];
  (function collect(doc) {
    if (!doc || docs.indexOf(doc) >= 0) return;
    docs.push(doc);
    var frames = doc.querySelectorAll('iframe,frame');
    for (var f = 0; f < frames.length; f++) { try { collect(frames[f].contentDocument); } catch (e) {} }
  })(document);
  var hits = [];
  docs.forEach(function(doc) {
    if (!doc.body) return;
    var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT, null);
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var p = n.parentNode && n.parentNode.nodeName;
      if (p === 'SCRIPT' || p === 'STYLE') continue;
      var lower = n.nodeValue.toLowerCase();
      for (var i = 0; i < words.length; i++) {
        if (words[i].length < 2) continue;
        for (var at = lower.indexOf(words[i]); at >= 0; at = lower.indexOf(words[i], at + 1)) {
          var before = at > 0 ? n.nodeValue.charAt(at - 1) : '';
          var after = n.nodeValue.charAt(at + words[i].length);
          var whole = exact || marked[i];
          if (!sep(before)) continue;
          if (whole && !sep(after)) continue;
          hits.push({doc: doc, node: n, at: at, length: words[i].length});
        }
      }
    }
  });
  // Document order: documents in collection order, nodes in tree order, then offsets.
  hits.sort(function(a, b) {
    if (a.doc !== b.doc) return docs.indexOf(a.doc) - docs.indexOf(b.doc);
    if (a.node !== b.node) return a.node.compareDocumentPosition(b.node) & 4 ? -1 : 1;
    return a.at - b.at;
  });
  var key = JSON.stringify([words, marked, exact]);
  var state = window.__keywordFind;
  if (!state || state.key !== key) state = window.__keywordFind = {key: key, index: -1};
  if (hits.length === 0) return '';
  var index = backward ? (state.index <= 0 ? hits.length - 1 : state.index - 1)
                       : (state.index + 1 >= hits.length ? 0 : state.index + 1);
  state.index = index;
  var hit = hits[index];
  var range = hit.doc.createRange();
  range.setStart(hit.node, hit.at);
  range.setEnd(hit.node, hit.at + hit.length);
  docs.forEach(function(d) { var s = d.getSelection && d.getSelection(); if (s) s.removeAllRanges(); });
  var selection = hit.doc.getSelection();
  selection.addRange(range);
  if (hit.node.parentElement) hit.node.parentElement.scrollIntoView(true);
  return String(index) + ':' + range.toString();
})
)JS";

}  // namespace

// Maps a message kind to a complete page. Kinds 1 and 6 share the loading text, and a number
// without a case of its own gives an empty white page; TWebBrowserFrm::Clear relies on that by
// asking for kind 0.
std::string MessagePageHtml(std::uint8_t kind) {
    // Used only with the literals below, which contain no markup characters and therefore need no
    // escaping. The page is limited to 511 bytes including the template, so a much longer message
    // needs a bigger buffer or it loses its closing tags.
    auto plain = [](const char* text) {
        char page[512];
        std::snprintf(page, sizeof page, kMessageTemplate, text);
        return std::string(page);
    };
    switch (kind) {
        case 1:
        case 6:
            return plain("Loading...");
        case 2:
            return plain("A quick preview of the selected file is not available.");
        case 3:
            return plain("The selected file cannot be found.");
        case 4:
            return plain("An error occurred while previewing the selected file.");
        case 5:
            return plain("No quick preview: the selected file is protected against copying.");
        // This page brings its own style sheet and a heading, so it is returned whole and not put
        // into the grey one-line template.
        case 7:
            return "<html><head><style>body{font-family:Verdana,Arial;font-size:9pt;margin:15px;"
                   "color:#000000;background:#FFFFFF}.subtitle{color:#600000;font-size:15pt;"
                   "font-weight:bold}</style></head><body><span class=\"subtitle\">The e-mail is "
                   "not available</span><br><br>The selected e-mail cannot be found.</body></html>";
        case 8:
            return plain(
                "The selected file is on a network or removable drive that is not "
                "available now.");
        case 9:
            return plain("The selected message is on an IMAP server that needs a login.");
        case 10:
            return plain("The selected message is offline and cannot be previewed.");
        case 11:
            return plain("The file was indexed, but no quick preview is available for it.");
        case 12:
            return plain(
                "No preview: the selected file is encrypted (protected by a password). It was "
                "indexed by its name and properties only.");
        case 13:
            return plain(
                "No preview: the selected file is damaged or incomplete. It was indexed by its "
                "name and properties only.");
        case 14:
            return plain(
                "No preview: the selected file is in a format or version that cannot be read. It "
                "was indexed by its name and properties only.");
        default:
            return "<html><body bgcolor=#FFFFFF></body></html>";
    }
}

// The scheme has to be served before a view exists that could ask for it, and the view has to
// exist before SetDownloadControl can change its settings. The last call brings the view in line
// with the initial value of m_downloadControl.
TWebBrowserEx::TWebBrowserEx() : m_identity(NextIdentity()) {
    EnsureOwnScheme();
    m_view = std::make_unique<platform::WebView>(this);
    SetDownloadControl(m_downloadControl);
}

// The view was given this object as its host. Destroying it here, while the handlers are still
// alive, means that a call it makes during its own teardown still meets a complete object.
TWebBrowserEx::~TWebBrowserEx() {
    m_view.reset();
}

// Translates the flags into view settings. Scripts and plugins are on unless a flag forbids them,
// while images are off unless a flag asks for them, so a value of 0 gives scripts and plugins but
// no images. Either of the two plugin flags is enough to turn plugins off. The other bits are
// merely remembered in m_downloadControl.
void TWebBrowserEx::SetDownloadControl(std::uint32_t flags) {
    m_downloadControl = flags;
    // Starts from the current settings so that the fields set elsewhere, such as ConfineToDocument
    // and LocalFolder, survive the Apply.
    platform::WebViewSettings settings = m_view->Settings();
    settings.Scripts = (flags & DLCTL_NO_SCRIPTS) == 0;
    settings.Images = (flags & DLCTL_DLIMAGES) != 0;
    settings.Plugins = (flags & (DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_JAVA)) == 0;
    m_view->Apply(settings);
}

// Displays nothing by itself: it returns the address under which the content can be loaded, and
// the caller has to navigate there. The identity tells the content of this browser from that of
// others.
std::string TWebBrowserEx::LoadFromStream(std::unique_ptr<vcl::TStream>& stream,
                                          const std::string& mimeType, bool ownsStream,
                                          std::int64_t count) {
    // The namespace has to be written out, because the bare name would find this member function
    // first.
    return Services::LoadFromStream(m_identity, stream, mimeType, ownsStream, count);
}

std::string TWebBrowserEx::LoadFromString(const std::string& text, const std::string& mimeType) {
    return Services::LoadFromString(m_identity, text, mimeType);
}

// Ends a load still under way before the new one begins.
void TWebBrowserEx::Navigate(const std::string& url) {
    m_view->Stop();
    m_view->Navigate(url);
}

void TWebBrowserEx::NavigateBlank() {
    Navigate("about:blank");
}

// Without a handler every navigation is accepted, whereas a new window, in the method below, is
// refused unless a handler allows it.
bool TWebBrowserEx::AcceptNavigation(const std::string& url, NavigationKind kind, bool mainFrame,
                                     bool) {
    return OnBeforeNavigate ? OnBeforeNavigate(url, kind, mainFrame) : true;
}

bool TWebBrowserEx::AcceptNewWindow(const std::string& url, bool userGesture) {
    return OnNewWindow ? OnNewWindow(url, userGesture) : false;
}

// The answer false leaves the menu to the engine, which is also what happens when no handler is
// set.
bool TWebBrowserEx::ContextMenu(int x, int y) {
    return OnShowContextMenu ? OnShowContextMenu(x, y) : false;
}

// True means that the message has been dealt with, so without a handler no box appears.
bool TWebBrowserEx::ShowMessage(const std::string& text) {
    return OnShowMessage ? OnShowMessage(text) : true;
}

void TWebBrowserEx::Refused(const std::string& url) {
    if (OnRequestRefused) {
        OnRequestRefused(url);
    }
}

void TWebBrowserEx::LoadFinished(bool ok) {
    if (OnDocumentComplete) {
        OnDocumentComplete(ok);
    }
}

void TWebBrowserEx::LoadFailed(const std::string& url, const std::string& error) {
    if (OnLoadFailed) {
        OnLoadFailed(url, error);
    }
}

namespace {

namespace reg = platform::registry;

// The blocker's settings: the user's "PopupBlocker" key under the brand's base key, read once
// per process; the counts and blocked sites are written back whenever a popup is blocked.
TPopupSettings& ProcessPopupSettings() {
    // One object for the process, handed out by reference so that SavePopupCounts stores the same
    // counts that were loaded here. If the key cannot be opened, the initial values of
    // TPopupSettings stay; if the key opens but a value is missing, the default given in the read
    // applies. An exception halfway keeps what was read up to then.
    static TPopupSettings settings = [] {
        TPopupSettings loaded;
        try {
            Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
            if (registry.TryOpenKey(App::GetPopupBlockerRegistryKey())) {
                loaded.Exceptions = registry.ReadStringDef("Exceptions", std::string());
                loaded.DisableScriptErrors = registry.ReadBoolDef("DisableScriptErrors", true);
                loaded.BlockedUrls = registry.ReadIntegerDef("BlockedUrls", 0);
                loaded.BlockedSites = registry.ReadStringDef("BlockedSites", std::string());
            }
        } catch (const std::exception&) {
            // the defaults
        }
        return loaded;
    }();
    return settings;
}

// Writes back only the two values that change through blocking. Exceptions and DisableScriptErrors
// are left as they are in the registry.
void SavePopupCounts(const TPopupSettings& settings) {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ | reg::KEY_WRITE);
        registry.OpenKey(App::GetPopupBlockerRegistryKey(), true);
        registry.WriteInteger("BlockedUrls", settings.BlockedUrls);
        registry.WriteString("BlockedSites", settings.BlockedSites);
    } catch (const std::exception&) {
        // a count that cannot be stored is not worth more than the page
    }
}

// The user's choices for previews: popups blocked, frames and other navigations loaded.
bool UserBoolean(std::int32_t key, bool def) {
    // A setting that cannot be read must not keep the frame from being built, so the caller names
    // the value to use instead: the constructor passes false for blocking popups and true for
    // loading frames.
    try {
        return App::GetAppConfig().UserSection().GetBoolean(key);
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace

// Sets the view up completely before anything is loaded: first the settings, then the handlers,
// and the blank page last, so that even this first navigation passes through OnBeforeNavigate. The
// handlers capture this, which ties them to the lifetime of the frame.
TWebBrowserFrm::TWebBrowserFrm(bool allowActiveContent)
    : m_browser(std::make_unique<TWebBrowserEx>()),
      m_popupBlocker(std::make_unique<TPopupBlocker>(ProcessPopupSettings())),
      m_allowActiveContent(allowActiveContent) {
    // Images are allowed in either case; allowActiveContent decides about scripts and plugins.
    std::uint32_t flags = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_SILENT;
    if (!allowActiveContent) {
        flags |=
            DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS;
    }
    m_browser->SetDownloadControl(flags);
    SetConfinedToDocument(true);
    m_browser->OnShowMessage = [](const std::string&) { return true; };  // no message boxes
    // Once ShowBrowserPopup is off, the answer is true whatever OnContextPopup reports in handled,
    // so the engine's menu stays away even when the host shows none.
    m_browser->OnShowContextMenu = [this](int x, int y) {
        if (ShowBrowserPopup) {
            return false;  // the engine's own menu
        }
        bool handled = false;
        if (OnContextPopup) {
            OnContextPopup(x, y, handled);
        }
        return true;  // the frame's menu, or none
    };
    // The user's settings are only the starting values. The two fields belong to the frame and may
    // change later, which is why the handlers below copy them to the blocker again before they ask
    // it.
    BlockPopups = UserBoolean(App::UserKeys::BlockPreviewPopups, false);
    AllowOtherNavigation = UserBoolean(App::UserKeys::LoadFramesInMailPreview, true);
    m_popupBlocker->BlockPopups = BlockPopups;
    m_popupBlocker->AllowOtherNavigation = AllowOtherNavigation;
    m_popupBlocker->OnPopupBlocked = [](const std::string&, std::int32_t) {
        SavePopupCounts(ProcessPopupSettings());
    };
    // For mailto: and about:blank the handler returns with handled untouched and leaves the
    // decision to the blocker. A search with rfind from position 0 is a prefix test, so
    // about:blank followed by a fragment counts too.
    m_popupBlocker->OnOpenNewWindow = [this](const std::string& url, bool& handled) {
        // Nothing opens inside the frame: web and mail addresses go to the user's browser.
        if (url.rfind("mailto:", 0) == 0 || url.rfind("about:blank", 0) == 0) {
            return;
        }
        // A host that sets OnOpenExternal gets the address and decides for itself; only without
        // one is the address checked by IsLaunchableURL and given to the default browser. An
        // address that fails the check opens nothing but still counts as handled.
        if (OnOpenExternal) {
            OnOpenExternal(url);
        } else if (IsLaunchableURL(url)) {
            OpenURLInDefaultBrowser(url, false);
        }
        handled = true;
    };
    m_popupBlocker->OnQueryNewWindow = [](const std::string&, std::uint8_t& action) { action = 1; };
    m_browser->OnBeforeNavigate =
        [this](const std::string& url, platform::WebViewHost::NavigationKind kind, bool mainFrame) {
            using Kind = platform::WebViewHost::NavigationKind;
            // Matters for subframes only: the program's own pages, blank frames and frames filled
            // through the srcdoc attribute load even when AllowOtherNavigation is off.
            const bool own =
                url.rfind(kOwnProtocol, 0) == 0 || url == "about:blank" || url == "about:srcdoc";
            if (!mainFrame) {
                return own || AllowOtherNavigation;
            }
            // Reset comes before the question, so that what the blocker remembers of the previous
            // page has no influence on the new one. The second argument is false because no link
            // was clicked; below it is true for links alone.
            if (kind == Kind::Typed) {
                // Only the frame itself loads addresses (nobody types here): its own pages and the
                // addresses its hosts navigate to start a new page for the blocker.
                m_popupBlocker->Reset();
                return m_popupBlocker->BeforeNavigate(url, false);
            }
            m_popupBlocker->BlockPopups = BlockPopups;
            m_popupBlocker->AllowOtherNavigation = AllowOtherNavigation;
            return m_popupBlocker->BeforeNavigate(url, kind == Kind::Link);
        };
    // The blocker gets the address of the page now shown along with the wanted one, and whether
    // the user's own action asked for the window.
    m_browser->OnNewWindow = [this](const std::string& url, bool userGesture) {
        m_popupBlocker->BlockPopups = BlockPopups;
        return m_popupBlocker->NewWindow(url, m_browser->View().Url(), userGesture);
    };
    // A load that failed has no document worth searching, so the keywords are left alone.
    m_browser->OnDocumentComplete = [this](bool ok) {
        if (ok) {
            Highlight();
        }
    };
    // Without scripts the engine's own page for a load that failed stays blank: say what
    // happened instead (with scripts the engine's page says it).
    m_browser->OnLoadFailed = [this](const std::string& url, const std::string& error) {
        if (!m_browser->View().Settings().Scripts) {
            ShowMessageText(LoadFailedText(url, error));
        }
    };
    m_browser->NavigateBlank();
}

// The blocker and other members go away together with the browser, and the view may still report
// events while it is being destroyed. With these handlers cleared, TWebBrowserEx falls back to its
// fixed answers and no longer calls into a half-destroyed frame.
TWebBrowserFrm::~TWebBrowserFrm() {
    m_browser->OnLoadFailed = nullptr;
    m_browser->OnBeforeNavigate = nullptr;
    m_browser->OnNewWindow = nullptr;
    m_browser->OnDocumentComplete = nullptr;
}

// Changes this one field and keeps the others, so it can be called before or after
// SetDownloadControl.
void TWebBrowserFrm::SetConfinedToDocument(bool confined) {
    platform::WebViewSettings settings = m_browser->View().Settings();
    settings.ConfineToDocument = confined;
    m_browser->View().Apply(settings);
}

void TWebBrowserFrm::SetLocalFolder(const std::string& folder) {
    platform::WebViewSettings settings = m_browser->View().Settings();
    settings.LocalFolder = folder;
    m_browser->View().Apply(settings);
}

// The count belongs to the page being left. It is cleared here because the highlighting script
// reports a new one only after the next page has loaded, and possibly never.
void TWebBrowserFrm::DoNavigate(const std::string& url) {
    m_highlighted = 0;
    m_browser->Navigate(url);
}

void TWebBrowserFrm::Navigate(const std::string& url) {
    DoNavigate(url);
}

// Works on a copy, so the caller keeps its stream and may free it as soon as this returns. A count
// of 0 means the whole stream from its beginning, any other count that many bytes from the current
// position. With 5000 bytes and the position at 200, a count of 0 copies all 5000, and a count of
// 300 copies bytes 200 to 499.
void TWebBrowserFrm::LoadFromStream(vcl::TStream& stream, const std::string& mimeType,
                                    std::int64_t count) {
    auto copy = std::make_unique<vcl::TMemoryStream>();
    if (count == 0) {
        stream.SetPosition(0);
    }
    copy->CopyFrom(stream, count == 0 ? stream.GetSize() : count);
    std::unique_ptr<vcl::TStream> owned = std::move(copy);
    // The copy is given away with ownsStream set. The 0 now refers to the copy, which already
    // holds exactly the wanted bytes.
    DoNavigate(m_browser->LoadFromStream(owned, mimeType, true, 0));
}

void TWebBrowserFrm::LoadHtml(const std::string& html) {
    DoNavigate(m_browser->LoadFromString(html, "text/html"));
}

void TWebBrowserFrm::Clear() {
    ShowMessagePage(0);
}

void TWebBrowserFrm::ShowMessagePage(std::uint8_t kind) {
    LoadHtml(MessagePageHtml(kind));
}

// Returns plain text, not markup; the address and the error come from outside and have to be
// escaped before display, as ShowMessageText does. An error of "timed out" appears in parentheses
// after "cannot be loaded", while an empty one leaves the parentheses out.
std::string LoadFailedText(const std::string& url, const std::string& error) {
    return "The page " + url + " cannot be loaded" + (error.empty() ? "" : " (" + error + ")") +
           ". It may need a network connection that is not there now.";
}

// For free text, in contrast to the fixed messages of MessagePageHtml: it is escaped first, so
// that a < in an address shows as a character and does not start a tag. The finished page is
// limited to 4095 bytes.
void TWebBrowserFrm::ShowMessageText(const std::string& text) {
    char page[4096];
    std::snprintf(page, sizeof page, kMessageTemplate,
                  Zem::EscapeMarkup(text, Zem::kEscapeApostrophe).c_str());
    LoadHtml(page);
}

namespace {

// Separates the leading = that asks for a whole word from the word itself: "=cat" gives "cat" and
// true, "cat" gives "cat" and false. Both lists grow in step and are appended to, so callers pass
// them in empty and may use one index for both.
void SplitMarked(const std::vector<std::string>& given, std::vector<std::string>& words,
                 std::vector<bool>& marked) {
    for (const std::string& word : given) {
        const bool isMarked = !word.empty() && word[0] == '=';
        words.push_back(isMarked ? word.substr(1) : word);
        marked.push_back(isMarked);
    }
}

}  // namespace

// Runs after each successful load. Marking and scrolling are both on until a handler switches them
// off, and they are independent of each other: the keywords are fetched if at least one of them is
// wanted.
void TWebBrowserFrm::Highlight() {
    bool highlight = true;
    if (OnHighlight) {
        OnHighlight(highlight);
    }
    bool scroll = true;
    if (OnAutoScrollToKeyword) {
        OnAutoScrollToKeyword(scroll);
    }
    if ((!highlight && !scroll) || !OnGetKeyWords) {
        return;
    }
    std::vector<std::string> words;
    OnGetKeyWords(words);
    // An empty string would match at any position without moving the marking script forward, so
    // such entries are taken out before a list is built from them.
    words.erase(
        std::remove_if(words.begin(), words.end(), [](const std::string& w) { return w.empty(); }),
        words.end());
    if (words.empty()) {
        return;
    }
    if (highlight) {
        HighlightAll(words);
    }
    if (scroll) {
        // After the marks (scripts run in order): the first occurrence, selected and in view.
        std::vector<std::string> plain;
        std::vector<bool> marked;
        SplitMarked(words, plain, marked);
        // The last argument is an empty function, which Step checks for before it calls it. A
        // newly loaded page has no search state yet, so this forward step selects the first hit.
        Step(plain, marked, false, false, {});
    }
}

// Writes the words and colours as JavaScript arrays and appends them as a call to the script's
// function. The script takes the nearest match each time and, at equal positions, the word listed
// first: with "mail" before "mailbox", only the first four letters of "mailbox" are marked.
// Colours repeat when there are more words than colours, so of three words with two colours the
// third gets the first colour.
void TWebBrowserFrm::HighlightAll(const std::vector<std::string>& words) {
    std::vector<std::uint32_t> colours;
    if (OnGetHighlightColors) {
        OnGetHighlightColors(colours);
    }
    // The script picks a colour by the remainder of a division by the list's length, so the list
    // must not be empty.
    if (colours.empty()) {
        colours.push_back(0xFFFF00);  // yellow
    }
    std::string wordList = "[";
    for (const std::string& marked : words) {
        const std::string word = marked[0] == '=' ? marked.substr(1) : marked;
        std::string lower = word;
        // The script compares with the lower-cased page text, so the words must arrive in lower
        // case. Only A to Z are changed here; the bytes of UTF-8 sequences lie outside that range
        // and stay intact.
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
            }
        }
        // The list starts as "[", so a length above 1 means that an entry is already there and a
        // comma is due.
        wordList += (wordList.size() > 1 ? "," : "") + JsString(lower);
    }
    wordList += "]";
    std::string colourList = "[";
    for (std::uint32_t colour : colours) {
        char text[16];
        // The mask drops the top byte and the format pads to six digits: 0x0000FF becomes
        // "#0000FF".
        std::snprintf(text, sizeof text, "\"#%06X\"", colour & 0xFFFFFF);
        colourList += (colourList.size() > 1 ? "," : "") + std::string(text);
    }
    colourList += "]";
    // Page scripts may be off; the program's own script runs in the page's world regardless.
    m_browser->View().RunJavaScript(
        std::string(kHighlightScript) + "(" + wordList + "," + colourList + ")",
        [this](const std::string& result) {
            // Until this answer arrives the count stays at the 0 that DoNavigate set; an empty
            // answer, from a script that gave no result, counts as 0 too.
            m_highlighted = result.empty() ? 0 : std::atoi(result.c_str());
        });
}

// Moves the selection to the next or previous hit and reports through done whether there was one.
// The page itself keeps the position, together with the words, marks and exact flag; another query
// starts afresh, but a change of direction continues from the same hit. With three hits, forward
// steps go 0, 1, 2 and back to 0, and a backward step from 0 goes to 2. Words shorter than two
// characters are skipped, and marked needs an entry for each word.
void TWebBrowserFrm::Step(const std::vector<std::string>& words, const std::vector<bool>& marked,
                          bool exact, bool backward, std::function<void(bool)> done) {
    std::string wordList = "[";
    std::string markedList = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string lower = words[i];
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
            }
        }
        wordList += (i != 0 ? "," : "") + JsString(lower);
        // One operand must be a std::string here, since two character pointers cannot be added.
        markedList += std::string(i != 0 ? "," : "") + (marked[i] ? "true" : "false");
    }
    wordList += "]";
    markedList += "]";
    const std::string call = std::string(kFindScript) + "(" + wordList + "," + markedList + "," +
                             (exact ? "true" : "false") + "," + (backward ? "true" : "false") +
                             "," + SeparatorsForScript() + ")";
    m_browser->View().RunJavaScript(call, [done](const std::string& result) {
        // The script answers with the hit's index and text, or with an empty string when nothing
        // matched, so any text at all means success.
        if (done) {
            done(!result.empty());
        }
    });
}

// Asks for the keywords anew at each step, so a changed search takes effect at once. Without a
// handler the list is empty, the script finds nothing and done receives false.
void TWebBrowserFrm::FindNextKeyword(std::function<void(bool)> done) {
    std::vector<std::string> given;
    if (OnGetKeyWords) {
        OnGetKeyWords(given);
    }
    std::vector<std::string> words;
    std::vector<bool> marked;
    SplitMarked(given, words, marked);
    Step(words, marked, false, false, std::move(done));
}

// Builds the same query as FindNextKeyword, so both share one position in the page and can be used
// in turn.
void TWebBrowserFrm::FindPreviousKeyword(std::function<void(bool)> done) {
    std::vector<std::string> given;
    if (OnGetKeyWords) {
        OnGetKeyWords(given);
    }
    std::vector<std::string> words;
    std::vector<bool> marked;
    SplitMarked(given, words, marked);
    Step(words, marked, false, true, std::move(done));
}

// Takes the text literally: a leading = is searched for and not read as a mark. The page remembers
// a single query, so a search here makes the next keyword step start over.
void TWebBrowserFrm::FindKeyword(const std::string& text, bool exact, bool backward,
                                 std::function<void(bool)> done) {
    Step({text}, {false}, exact, backward, std::move(done));
}

bool TWebBrowserFrm::HasSelection() const {
    return m_browser->View().HasSelection();
}

bool TWebBrowserFrm::HasDocument() const {
    return m_browser->View().HasDocument();
}

void TWebBrowserFrm::CopySelection() {
    m_browser->View().CopySelection();
}

void TWebBrowserFrm::SelectAll() {
    m_browser->View().SelectAll();
}

void TWebBrowserFrm::SelectedText(std::function<void(const std::string&)> done) {
    // A selection is an object, and String() turns it into the text that the callback receives.
    m_browser->View().RunJavaScript("String(document.getSelection())", std::move(done));
}

}  // namespace Services
