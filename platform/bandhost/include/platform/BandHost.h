// The band host: on this desktop no taskbar or browser hosts search bands, so a band lives in a
// small top-level window of ours (the band's strip), its category popup in a frameless window
// beside it. The interfaces below are what the bands' forms see of those windows; the Qt
// windows implement them (CreateSearchBandWindow and the others), tests give fakes.
// UI thread only: every call and every event runs on the thread of the band's event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::band {

struct TRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const TRect&) const = default;
};

// Key codes and shift bits as the bands' handlers take them (the original platform's values).
enum : std::uint32_t {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkEscape = 0x1B,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkDelete = 0x2E,
};
enum : std::uint32_t { kShiftKey = 1, kAltKey = 2, kCtrlKey = 4 };

// Geometry of the screen the band stands on.
struct TScreenInfo {
    TRect workArea;        // of the band's monitor (else the primary one)
    TRect virtualDesktop;  // every monitor
    bool hasMonitor = true;
};

// The taskbar search band's strip: the search box (a one-line edit that shows a logo while it
// is empty) and the search button.
class ISearchBandView {
public:
    virtual ~ISearchBandView() = default;
    virtual std::string Text() const = 0;
    // Does not raise OnTextChanged.
    virtual void SetText(const std::string& text) = 0;
    // In characters before the caret.
    virtual std::int32_t CaretPosition() const = 0;
    virtual void SetCaretPosition(std::int32_t position) = 0;
    virtual bool HasSelection() const = 0;
    virtual void SetLogoVisible(bool visible) = 0;
    virtual bool LogoVisible() const = 0;
    virtual void FocusSearchBox() = 0;
    virtual bool SearchBoxHasFocus() const = 0;
    virtual void BringToFront() = 0;
    virtual TRect ScreenRect() const = 0;  // the strip
    virtual TScreenInfo Screen() const = 0;
    virtual void SetSearchBoxWidth(std::int32_t width) = 0;
    virtual std::int32_t SearchBoxWidth() const = 0;
    virtual std::int32_t StripWidth() const = 0;
    virtual std::int32_t SearchButtonWidth() const = 0;
    // The popup timer (10 ms), which raises OnPopupTimer while it runs.
    virtual void SetPopupTimerRunning(bool running) = 0;
    virtual bool PopupTimerRunning() const = 0;
    // Named integer properties of the strip's window, by which the band of a brand is told
    // apart; 0 for one that is not set.
    virtual void SetWindowProperty(const std::string& name, std::int32_t value) = 0;
    virtual void RemoveWindowProperty(const std::string& name) = 0;
    virtual std::int32_t WindowProperty(const std::string& name) const = 0;

    std::function<void()> OnTextChanged;
    // key may be set to 0 (consumed); shift: kShiftKey | kAltKey | kCtrlKey.
    std::function<void(std::uint32_t& key, std::uint32_t shift)> OnKeyDown;
    // A typed character; set to 0 to drop it.
    std::function<void(char& key)> OnKeyPress;
    std::function<void()> OnSearchBoxEnter;  // the search box got the focus
    std::function<void()> OnSearchClick;
    std::function<void()> OnLogoClick;
    std::function<void()> OnPopupTimer;
    std::function<void()> OnOptions;  // the strip's context menu item
    std::function<void()> OnClosed;
};

// One cell of the category popup.
struct TPopupCell {
    std::string caption;
    std::string icon;  // .ico bytes; empty: none
    TRect bounds;      // in the popup, group panels included
    bool selected = false;
};

// The category popup: a frameless, always-on-top grid of categories under two headings.
class ICategoryPopupView {
public:
    virtual ~ICategoryPopupView() = default;
    virtual void SetHeadings(const std::string& web, const std::string& desktop,
                             std::int32_t webTop, std::int32_t desktopTop) = 0;
    virtual void SetCells(const std::vector<TPopupCell>& cells, std::int32_t width,
                          std::int32_t height) = 0;
    virtual void SetSelected(std::int32_t cell, bool selected) = 0;
    // The cell's caption takes the focus.
    virtual void FocusCell(std::int32_t cell) = 0;
    // Whether the keyboard focus is on a cell's caption.
    virtual bool CellHasFocus() const = 0;
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual void Move(std::int32_t x, std::int32_t y) = 0;
    virtual bool Visible() const = 0;
    virtual void Show() = 0;
    virtual void RaiseWithoutActivating() = 0;
    // The width of a caption in the bold caption font.
    virtual std::int32_t BoldTextWidth(const std::string& text) const = 0;
    virtual std::int32_t PixelsPerInch() const = 0;

    std::function<void(std::int32_t cell)> OnCellClick;
    std::function<void(std::int32_t cell)> OnCellDblClick;
    std::function<void(std::uint32_t& key)> OnKeyDown;
    std::function<void(char& key)> OnKeyPress;
    std::function<void()> OnCloseClick;
};

// A menu item of the browser toolbar's drop-downs.
struct TMenuEntry {
    std::string caption;
    std::string icon;  // .ico bytes
    bool isDefault = false;
};

// The browser toolbar's strip: main button with its menu, search box with history, web search
// button with the web categories, desktop search button with the desktop categories, and the
// keyword buttons after a separator.
class IBrowserToolbarView {
public:
    virtual ~IBrowserToolbarView() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetHistory(const std::vector<std::string>& items) = 0;
    virtual void SetWebMenu(const std::vector<TMenuEntry>& items) = 0;
    virtual void SetDesktopMenu(const std::vector<TMenuEntry>& items) = 0;
    virtual void SetDesktopButtonCaption(const std::string& caption) = 0;
    virtual void SetKeywordButtons(const std::vector<std::string>& words) = 0;
    virtual void SetKeywordTimerRunning(bool running) = 0;
    virtual bool ShiftHeld() const = 0;
    virtual void BringToFront() = 0;

    std::function<void()> OnTextChanged;
    std::function<void(char& key, bool shift)> OnKeyPress;
    std::function<void()> OnSearchClick;
    std::function<void()> OnDesktopSearchClick;
    std::function<void(std::int32_t index)> OnWebMenuItem;
    std::function<void(std::int32_t index)> OnDesktopMenuItem;
    std::function<void()> OnDesktopMenuPopup;
    std::function<void(std::int32_t index)> OnKeywordClick;
    std::function<void()> OnKeywordTimer;
    std::function<void()> OnOptions;
    std::function<void()> OnClearHistory;
    std::function<void()> OnHelp;
    std::function<void()> OnAbout;
    std::function<void()> OnClosed;
};

// The Qt windows. Each needs the band's event loop (RunBandEventLoop) to be shown. A logo is
// the bytes of a picture in any format the image readers know (BMP, PNG, ...), an icon the
// bytes of an .ico file; empty or unreadable: none. The popup's selected category stands on the
// selection picture when one is given, else on a highlight; its close button is the icon
// given, else a cross drawn as text. The band's search button shows its icon in place of its
// caption; the toolbar's main button its logo in place of the product name, the desktop search
// button the computer icon beside its caption.
std::unique_ptr<ISearchBandView> CreateSearchBandWindow(
    const std::string& title, const std::string& logo, const std::string& optionsCaption,
    const std::string& searchButtonIcon = std::string());
std::unique_ptr<ICategoryPopupView> CreateCategoryPopupWindow(
    const std::string& logo, const std::string& selectedBackground = std::string(),
    const std::string& closeButton = std::string());
std::unique_ptr<IBrowserToolbarView> CreateBrowserToolbarWindow(
    const std::string& title, const std::string& logo = std::string(),
    const std::string& computerIcon = std::string());
void ShowBandWindow(ISearchBandView& view);
void ShowBandWindow(IBrowserToolbarView& view);

// Makes the application object when there is none (false without a display).
bool EnsureBandApplication();
// Runs the events until the last band window closes (or QuitBandEventLoop); returns at once
// without a display.
void RunBandEventLoop();
// Ends RunBandEventLoop as if the band windows had closed (the band was switched off).
void QuitBandEventLoop();
// Saves what a band window shows as a PNG (the host's picture hook); false on failure.
bool SaveBandWindowPicture(const std::string& path);

}  // namespace platform::band
