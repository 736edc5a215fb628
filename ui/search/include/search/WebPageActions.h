// What the categories of web pages (favorites, history) share: which addresses are handed to
// the user's browser, opening one there (anything else refused with a message), the site of an
// address, and the base item, commander, preview and details frame of a web page. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/DetailsFrame.h"
#include "search/PreviewFrame.h"

namespace IndexEngine {
class TDesktopIndex;
}

namespace search {

class TSearchEnvironment;

// True for an http or https address (scheme in any case) with something after "://" and no
// blank or control character: the only addresses opened in another program.
bool IsWebPageAddress(const std::string& url);

// Opens a web page address in the user's browser (the environment's), as one argument; any
// other address is refused with a message through the environment. True when it was opened.
bool OpenWebPage(TSearchEnvironment& environment, const std::string& url);
// The same through the environment of the item's search frame (the default one without).
bool OpenWebPageOfItem(TViewItem& item, const std::string& url);

// The message shown for an address that is not opened.
std::string NotAWebPageText(const std::string& url);

// The previews of web pages start this long after the selection stays (ms).
inline constexpr std::int32_t kWebPagePreviewDelay = 500;
// Shows the loading page; an error there is ignored unless it is a failed assertion.
void ShowLoadingPage(IPreviewBrowser& browser);
// The page that an item (what: "history item", "favorite") cannot be previewed, with a link
// that opens the address (only a web page's address is a link; the address is HTML-escaped).
std::string CannotPreviewPage(const std::string& what, const std::string& address);

// The site of an address: without everything up to and including the first "://", without
// leading "/" characters, cut before the next "/".
std::string SiteOfAddress(const std::string& url);

// The texts of the document's fields, in the order of fieldIds (empty for a field it lacks), and
// its location (UTF-8); false when the document is gone.
bool ReadDocumentTexts(IndexEngine::TDesktopIndex& index, std::int32_t documentId,
                       const std::vector<std::int32_t>& fieldIds, std::vector<std::string>& texts,
                       std::string& uri);

// The environment of the item's result search frame; the default environment without one
// (may be null).
TSearchEnvironment* EnvironmentOfItem(const TViewItem& item);

// A result that is a web page (a favorite, a visited page): its name and address, its icon, the
// one open action, the menu of open and copy, and dragging the address as a URL.
class TWebPageViewItem : public TViewItem {
public:
    virtual std::string PageName() const = 0;
    virtual std::string PageAddress() const = 0;
    // The application icon of the category.
    virtual std::int32_t IconIndex() const = 0;

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    bool GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) override;
    void GetActions(TContextualCommanderOperationList& list) override;
    // Open (with its accelerator), a separator, copy.
    void ShowPopupMenu(gui::TPoint screenPoint) override;
    // Drags the address as a URL named by the page's name; false without an address.
    bool StartDrag() override;
};

// 1 opens the page's address in the user's browser (web addresses only; always offered), 3 copies
// the item's URL (when it has one); nothing else.
class TWebPageCommander : public TViewItemCommander {
public:
    using TViewItemCommander::TViewItemCommander;
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
};

// The preview of a web page: the loading page first, then the page navigated to when it may be
// previewed, else the page that it cannot be (500 ms after the selection).
class TWebPagePreviewFrm : public TPreviewBrowserFrm {
public:
    TWebPagePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread,
                       std::unique_ptr<IPreviewBrowser> browser = nullptr);
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item) override;
    bool ShowsKeywordToolbar() override { return false; }
    // Where the browser goes for the page (empty, or not a web page's address: not previewed).
    virtual std::string PreviewTarget(TWebPageViewItem& item) = 0;
    // What the cannot-preview page calls the item.
    virtual std::string ItemNoun() const = 0;
};

// The address link of a page's details frame: its text and hint are the address, its width
// that of its text at most the room it has; a click opens the shown item's page.
struct TUrlLink {
    std::string caption;
    std::string hint;
    gui::TRect bounds;
};

// A details frame one line high whose address link starts at the left (at linkLeft).
class TWebPageDetailsFrm : public TCustomFileDetailsFrm {
public:
    static constexpr std::int32_t kFrameHeight = 15;
    explicit TWebPageDetailsFrm(std::int32_t linkLeft);
    void ShowItem(TViewItem& item) override;
    void ClearItem() override;
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void Resized() override { FitUrlLink(); }
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                 std::int32_t y) override;
    // The link as wide as its text, at most to LinkRight().
    void FitUrlLink();
    // Runs action 1 (open) on the shown item when it may.
    void UrlLinkClick();
    const TUrlLink& UrlLink() const { return m_link; }

protected:
    virtual std::int32_t LinkRight() const { return Width(); }

private:
    TUrlLink m_link;
};

}  // namespace search
