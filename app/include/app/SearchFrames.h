// The search categories of the main window and the seam where the search frames plug in: a
// factory of frames by category identifier (the program's category frames install theirs). A
// category the factory makes no frame for gets no tab. The web categories are the search
// frames' own web frames (CreateWebSearchFrames).
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindowSeam.h"
#include "gui/Bitmap.h"
#include "platform/ShellWindow.h"

namespace App {

// What a frame asks of the window that shows it: whether the window is in front, whether the
// frame's page is the one shown (its timers wait while not), and a refresh of the indexing
// topic the user asked for. Unset: in front, shown, no refresh.
struct TSearchFrameHost {
    std::function<bool()> windowInFront;
    std::function<bool()> frameShown;
    std::function<void(std::int32_t topic)> refreshTopic;
};

class ISearchFrame : public IResultFrame {
public:
    virtual std::string Identifier() const = 0;
    virtual std::string Caption() const = 0;
    // True for the frames that list results of the index (never the web).
    virtual bool ListsResults() const = 0;
    // Whether the frame's screen and controls are made: a frame made on first use (a tab not
    // shown yet) calls the host given here once it is; made at once, it calls it at once.
    virtual bool Built() const { return true; }
    virtual void SetBuiltHost(std::function<void()> host) {
        if (host) {
            host();
        }
    }
    // The query as text to search later (the frame's set-query-text).
    virtual void SetQueryText(const std::string& query) = 0;
    // The query to search now (set-encoded-query-text): the command line's quoted form.
    virtual void SetEncodedQueryText(const std::string& query) = 0;
    // The query as text to search now, whole (the automation's and the other tabs' requests).
    // By default the frame's own set-query-text, which schedules its search. Nothing waits on
    // a box: why the search failed (the query's error text) is the answer, empty when it ran.
    virtual std::string SearchQueryText(const std::string& query) {
        SetQueryText(query);
        return std::string();
    }
    virtual std::string QueryText() const = 0;
    // The lines the frame shows for its results.
    virtual std::vector<std::string> ResultLines() = 0;
    // The frame's own screen for its tab (its drawn result view, criteria, preview); false when
    // it has none and the tab shows its result lines.
    virtual bool Screen(platform::shell::TCategoryScreen&) { return false; }
    // Where the frame shows its preview: the host gets the preview's widget (null: none) each
    // time the selection changes it.
    virtual void SetPreviewHost(std::function<void(void* preview)>) {}
    // Where the frame asks for the options dialog on one of its pages (its options link).
    virtual void SetOptionsHost(std::function<void(std::int32_t page)>) {}
    virtual void SetFrameHost(TSearchFrameHost) {}
    // What the user typed into the query line (the frame schedules its own search), and Enter.
    virtual void QueryTyped(const std::string&) {}
    virtual void QueryEntered(const std::string& query) { SetEncodedQueryText(query); }
    // The category's status text (the status bar's first panel); empty: the window counts.
    virtual std::string StatusText() { return std::string(); }

    // What the toolbar button of the category shows. Standard: the user may hide it, and it
    // shows only when TabVisible says so (the ShowTab... key of the category by default).
    virtual bool Standard() const { return true; }
    virtual bool TabVisible() const;
    // The category's picture at size x size (its application icon by default).
    virtual void TabIcon(gui::TIcon& icon, std::int32_t size) const;
    // The button of a frame that lists no results: the frame takes over the current query (the
    // query of the active category).
    virtual void TakeOverQuery(const std::string& /*activeQuery*/) {}
    // The detail of that button's "Search" usage report; empty: the button's hint.
    virtual std::string ReportName() const { return std::string(); }
    // A web category's tab index (-1 for the others) and the query it searches next.
    virtual std::int32_t WebTabIndex() const { return -1; }
    virtual void SetPendingQuery(const std::string&) {}
    // Where the frame asks for a query in another category (its identifier, the query); null
    // while the frame is not the active one.
    virtual void SetCrossCategoryHandler(
        std::function<void(const std::string& identifier, const std::string& query)>) {}
    // The window shows no category any more (after a while in the notification area).
    virtual void Deactivate() {}
    // The window made the frame's category the active one.
    virtual void Activated() {}
    // The user asked for the results again (Ctrl+F5); false when the frame has no refresh.
    virtual bool RefreshResults() { return false; }
    // A shortcut key pressed in the window while the category shows (its virtual-key code);
    // true when the frame took it.
    virtual bool HandleShortcut(std::uint16_t /*virtualKey*/, bool /*shift*/, bool /*ctrl*/,
                                bool /*alt*/) {
        return false;
    }
    // Empties the query, the criteria and the results (the window goes to the notification
    // area); a frame that lists no results has none.
    virtual void ResetSearch() {}
    // The window went to the notification area: the frame lets its previews' pages go, so that
    // the browser engine's helper processes end; shown again, it makes them again.
    virtual void WindowHidden() {}
    virtual void WindowShown() {}
    // Forgets the words the user searched for in the category (the options' clear-history link).
    virtual void ClearSearchHistory() {}
    // The number of the category's help page (the help controller's context); 0: none of its
    // own.
    virtual std::int32_t HelpContext() const;
};

// The application icon of a category identifier ("files" 0 ... "theweb" 8); -1 for none.
std::int32_t CategoryIconIndex(const std::string& identifier);

using TSearchFrameFactory = std::function<std::unique_ptr<ISearchFrame>(const std::string&)>;
// Installs the frames of the search screens (null: none) and returns the factory it replaces.
TSearchFrameFactory SetSearchFrameFactory(TSearchFrameFactory factory);
// The frame of a category; null when no factory is installed or it makes none.
std::unique_ptr<ISearchFrame> CreateSearchFrame(const std::string& identifier);

// The categories in tab order: the brand's [CategoriesOrder] when valid, else web; e-mails,
// files, music, pictures, videos; contacts, favorites, history.
std::vector<std::string> SearchFramesInOrder();
// A category's caption and the user key of its toolbar button (-1 for none).
std::string CategoryCaption(const std::string& identifier);
std::int32_t CategoryShowTabKey(const std::string& identifier);
// The same with each category's tab position (the brand's number, else 0, 1 and 2 for the
// three groups above); the toolbar puts a separator where the position changes.
std::vector<std::pair<std::string, std::int32_t>> SearchFramePositions();

// The web categories (the brand's custom ones, else the standard one), registered once in the
// search frames' list at the tab position; each seen through the frame seam. Their pages open
// through the web page host.
std::vector<std::unique_ptr<ISearchFrame>> CreateWebSearchFrames(std::int32_t position);
// Empties the search frames' list again (the window that registered the web categories ends).
void ClearWebSearchFrames();
// Where the web categories open their pages (empty: the user's browser).
using TWebPageHost = std::function<void(const std::string& url)>;
void SetWebPageHost(TWebPageHost host);
// Where a web category's notice shows when it has no page to open (no address).
using TWebNoticeHost = std::function<void(const std::string& text)>;
void SetWebNoticeHost(TWebNoticeHost host);

}  // namespace App
