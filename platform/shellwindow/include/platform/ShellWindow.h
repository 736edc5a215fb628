// The program's windows over Qt Widgets: the main window with one page per search category (a
// query line and a result list, or the category's own screen: its drawn result view, criteria
// and preview), switched by the large category buttons of its toolbar, which also holds the
// drop-down menu buttons and the logo; a page for a hosted web view; a status bar and its
// placement; the
// notification-area icon with its menu; the index status window; message boxes; the event loop
// and posting to it.
// No Qt header is visible above; UI thread only (Post from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class TMainLoop;
}

namespace platform::shell {

// Makes the Qt application once (the program's arguments; offscreen when QT_QPA_PLATFORM says so).
void InitApplication(int argc, char** argv);
bool ApplicationExists();
// Runs the event loop until QuitEventLoop; its exit code.
int RunEventLoop();
void QuitEventLoop(int code = 0);
// Runs fn on the UI thread's event loop (from any thread), after delayMs when given.
void Post(std::function<void()> fn, std::int32_t delayMs = 0);
// Runs the events that are waiting (tests).
void ProcessEvents();
// Waits for the next events (a posted call, a timer) and runs them (tests).
void WaitForEvents();
// SIGTERM, SIGINT and SIGHUP end the event loop (the program then ends in order).
void QuitOnTerminationSignals();
// True once such a signal ended the loop (the session is ending).
bool EndedBySignal();
// The loop of our own (posted calls and timers of the engine) runs inside the event loop.
void DriveMainLoop(TMainLoop& loop);

enum class TBoxKind { kError, kRetryCancel, kInformation, kQuestion };
// 1 for OK, Retry or Yes, 0 for Cancel or No. Offscreen (tests, no display) and on a display
// marked unseen (gui::SetDisplayUnseen: nobody would answer) the box is not
// shown: the text goes to standard error and the answer is 0 (Cancel, No) for a Retry or a
// question box, else 1.
std::int32_t ShowMessageBox(const std::string& caption, const std::string& text, TBoxKind kind);

class TMainWindowEvents {
public:
    virtual ~TMainWindowEvents() = default;
    virtual void CategoryChanged(std::int32_t index) = 0;
    // Enter in a category's query line.
    virtual void SearchRequested(std::int32_t index, const std::string& query) = 0;
    // The window's close button: the owner decides (the window stays).
    virtual void CloseRequested() = 0;
    // The user changed a category's query line (each keystroke).
    virtual void QueryTyped(std::int32_t, const std::string&) {}
    // A toolbar menu entry.
    virtual void MenuCommand(std::int32_t) {}
    // A category button of the toolbar was clicked (its index in the last SetCategoryButtons).
    virtual void CategoryButtonClicked(std::int32_t) {}
    // The logo at the end of the toolbar was clicked.
    virtual void LogoClicked() {}
    // F1 in the window: the help context of the category button that has the focus, 0 when
    // the focus is elsewhere.
    virtual void HelpRequested(std::int32_t /*buttonContext*/) {}
    // Ctrl+F5 in the window: the shown category's results are asked for again.
    virtual void RefreshRequested() {}
    // A key with Ctrl or Alt (or a function key) pressed anywhere in the window, before the
    // control with the focus sees it: its virtual-key code ('A'-'Z', '0'-'9', 0x70 F1 ...,
    // 0x2E Delete) and modifiers. True when taken; the control then never gets it. The keys a
    // text field edits with (Ctrl+A, C, V, X, Y, Z, Delete) stay the field's.
    virtual bool ShortcutPressed(std::uint16_t /*virtualKey*/, bool /*shift*/, bool /*ctrl*/,
                                 bool /*alt*/) {
        return false;
    }
};

// A picture handed to the window: width x height pixels as 0xAARRGGBB, row after row; empty:
// none.
struct TPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// A large button of the category toolbar.
struct TCategoryButton {
    std::string caption;  // "&" marks the accelerator
    std::string hint;
    TPicture icon;  // drawn at 24 x 24
    // Checked style: grouped, one down at a time (the categories that search the index); a
    // plain button otherwise.
    bool checkable = true;
    bool visible = true;
    bool separatorBefore = false;
    std::int32_t helpContext = 0;  // the category's help page
};

// A category button as the toolbar shows it.
struct TShownCategoryButton {
    std::string text;  // the caption shown (empty when captions are hidden)
    std::string hint;
    bool hasIcon = false;
    bool checkable = false;
    bool visible = false;
    bool down = false;
    bool separatorBefore = false;
    std::int32_t helpContext = 0;
};

// One criterion under a category's query line: a drop-down list of choices, editable when text
// may be typed besides them.
struct TCriterion {
    std::string caption;
    // A control of the gui layer shown in place of the choices (its NativeWidget; it stays
    // owned by that layer and is handed back when the screen is set again).
    void* control = nullptr;
    // What the control shows (for Criteria).
    std::function<std::string()> controlText;
    std::vector<std::string> choices;
    std::int32_t selected = 0;
    bool editable = false;
    // The text an editable box shows when it is made (empty: its selected choice).
    std::string text;
    // A choice picked (its index; -1 for typed text) with the text shown.
    std::function<void(std::int32_t choice, const std::string& text)> changed;
    // Date fields beside the choices (days since 1899-12-30, the time of day left out): how many
    // a choice shows (0, 1 or 2; none when unset), their dates, and their change (two fields
    // keep their range ordered).
    std::function<std::int32_t(std::int32_t choice)> dateFieldsFor;
    double dates[2] = {0, 0};
    std::function<void(double from, double to)> datesChanged;
    // A whole-number field with a list of modes beside the choices, shown for numberChoice only.
    std::int32_t numberChoice = -1;
    std::vector<std::string> numberModes;
    std::int32_t numberMode = 0;
    std::int32_t number = 0;
    std::int32_t numberMinimum = 0;
    std::int32_t numberMaximum = 32000;
    std::int32_t numberStep = 10;
    std::function<void(std::int32_t mode, std::int32_t value)> numberChanged;
    // A number field of the gui layer shown in place of the built-in one (its NativeWidget; it
    // stays owned by that layer and is handed back when the screen is set again): it keeps its
    // own value, numberChanged then tells the mode alone (value -1), and the arrows beside it
    // step it through numberStepped (+1 up, -1 down).
    void* numberControl = nullptr;
    std::function<void(std::int32_t steps)> numberStepped;
};

// A category's own search screen: the toolkit's drawn result view (a widget of the platform's
// gui layer, as its NativeWidget gives it; it stays owned by that layer) and its criteria. The
// tab shows them in place of its lines.
struct TCategoryScreen {
    void* resultView = nullptr;
    std::vector<TCriterion> criteria;
};

// An entry of a toolbar button's drop-down menu; id 0 is a separator.
struct TMenuItem {
    std::int32_t id = 0;
    std::string caption;
    bool checkable = false;
    bool checked = false;
    bool visible = true;
    bool enabled = true;
};

// Where the window stands: its normal bounds and its state (0 normal, 1 minimised, 2
// maximised).
struct TWindowPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t state = 0;
};

class TShellMainWindow {
public:
    explicit TShellMainWindow(TMainWindowEvents& events);
    ~TShellMainWindow();
    TShellMainWindow(const TShellMainWindow&) = delete;
    TShellMainWindow& operator=(const TShellMainWindow&) = delete;

    std::int32_t AddCategory(const std::string& caption);
    std::int32_t CategoryCount() const;
    void ActivateCategory(std::int32_t index);
    std::int32_t ActiveCategory() const;
    void SetQuery(std::int32_t index, const std::string& text);
    std::string Query(std::int32_t index) const;
    void SetResults(std::int32_t index, const std::vector<std::string>& lines);
    std::vector<std::string> Results(std::int32_t index) const;
    void SetStatusText(std::int32_t panel, const std::string& text);
    std::string StatusText(std::int32_t panel) const;
    void SetTitle(const std::string& title);
    std::string Title() const;
    // The brand's colours (Windows colours, 0x00BBGGRR): the window's and its category area's
    // background, and the toolbar's.
    void SetBackgroundColor(std::uint32_t color);
    void SetToolbarColor(std::uint32_t color);
    // The colours set, 0xFFFFFFFF when none.
    std::uint32_t BackgroundColor() const;
    std::uint32_t ToolbarColor() const;
    // An image before a status bar panel's text (pixels 0xAARRGGBB, row by row; none when
    // empty), and whether one shows.
    void SetStatusImage(std::int32_t panel, std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& argb);
    bool HasStatusImage(std::int32_t panel) const;

    // The category's own screen in its tab (in place of the result lines).
    void SetCategoryScreen(std::int32_t index, const TCategoryScreen& screen);
    bool HasCategoryScreen(std::int32_t index) const;
    // The preview beside the result view (a widget as for the screen; null: no preview; one that
    // the screen's own view hosts stays where it is). The one shown before is hidden, not freed:
    // its layer owns it.
    void SetCategoryPreview(std::int32_t index, void* preview);
    void* CategoryPreview(std::int32_t index) const;
    // Its criteria as shown: caption and the text of the current choice.
    std::vector<std::pair<std::string, std::string>> Criteria(std::int32_t index) const;
    // What the user's hand does (tests): pick a criterion's choice, type into a query line, press
    // Enter in it.
    void ChooseCriterion(std::int32_t index, std::int32_t criterion, std::int32_t choice);
    // The fields beside a criterion's choices as shown (date fields shown, the number field
    // shown), and the user's entry into them.
    std::int32_t CriterionDateFieldsShown(std::int32_t index, std::int32_t criterion) const;
    bool CriterionNumberShown(std::int32_t index, std::int32_t criterion) const;
    void EnterCriterionDates(std::int32_t index, std::int32_t criterion, double from, double to);
    void EnterCriterionNumber(std::int32_t index, std::int32_t criterion, std::int32_t mode,
                              std::int32_t value);
    // The arrows beside another layer's number field clicked (tests): up for steps > 0.
    void StepCriterionNumber(std::int32_t index, std::int32_t criterion, std::int32_t steps);
    // The dates the fields show (days since 1899-12-30).
    std::pair<double, double> CriterionDates(std::int32_t index, std::int32_t criterion) const;
    void TypeQuery(std::int32_t index, const std::string& text);
    void PressEnter(std::int32_t index);

    // A toolbar button with a drop-down menu (buttons are numbered by the caller; a second call
    // with the same number replaces the button's caption and menu).
    void SetToolbarButton(std::int32_t button, const std::string& caption,
                          const std::vector<TMenuItem>& menu);
    std::vector<TMenuItem> ToolbarMenu(std::int32_t button) const;
    void SetToolbarButtonIcon(std::int32_t button, const TPicture& icon);
    void SetToolbarButtonVisible(std::int32_t button, bool visible);
    // Captions of the menu buttons shown beside their pictures, or pictures alone.
    void SetToolbarCaptionsShown(bool shown);
    // Whether the menu button shows its caption and a picture, and whether it is visible.
    bool ToolbarButtonShown(std::int32_t button, bool& captionShown, bool& hasIcon) const;

    // The category buttons, before the menu buttons, in the given order (replacing those set
    // before); captions shown or not. No button is down afterwards.
    void SetCategoryButtons(const std::vector<TCategoryButton>& buttons, bool showCaptions);
    std::vector<TShownCategoryButton> CategoryButtons() const;
    // Releases every category button and presses the one of the index (-1: none).
    void SetCategoryButtonDown(std::int32_t index);
    // A click on a category button as the user's hand does it (tests); false when it is hidden.
    bool ClickCategoryButton(std::int32_t index);
    // F1 as the user's hand presses it (tests): on the category button of that index, or (-1)
    // on the control that has the window's focus.
    void PressHelpKey(std::int32_t categoryButton = -1);
    // Ctrl+F5 as the user's hand presses it (tests), on the control that has the focus.
    void PressRefreshKey();
    // A key pressed in a category's query line (tests): a virtual-key code as ShortcutPressed
    // gives them.
    void PressQueryKey(std::int32_t index, std::uint16_t virtualKey, bool shift, bool ctrl,
                       bool alt);
    // The logo at the end of the toolbar (empty: none).
    void SetLogo(const TPicture& logo);
    bool HasLogo() const;
    bool ClickLogo();

    // A view of its own layer (a widget of the platform's web view) shown in place of the
    // category pages until a category is activated again; null removes it. It is not freed.
    void ShowHostedView(void* view);
    void* HostedView() const;
    void SetMenuItemChecked(std::int32_t id, bool checked);
    // Runs a menu entry as a click does (tests); false when no visible, enabled entry has it.
    bool TriggerMenuItem(std::int32_t id);

    TWindowPlacement Placement() const;
    void SetPlacement(const TWindowPlacement& placement);

    void Show();
    void Hide();
    void Minimize();
    void Raise();
    bool IsShown() const;
    bool IsMinimized() const;
    // Stable numbers standing for the window and the active query line (automation clients).
    std::int32_t Handle() const;
    std::int32_t SearchControlHandle() const;
    // The window's widget, as the dialogs it owns take it (centred on it).
    void* NativeWidget() const;
    // What the window shows, as a PNG file.
    bool SaveImage(const std::string& path);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

class TTrayEvents {
public:
    virtual ~TTrayEvents() = default;
    virtual void TrayActivated() = 0;               // double click, or the first menu item
    virtual void TrayCommand(std::int32_t id) = 0;  // a menu item
};

enum class TTrayState { kRunning, kIdle, kPaused };

class TTrayIcon {
public:
    // True when a notification-area host is there to show the icon.
    static bool HostAvailable();
    explicit TTrayIcon(TTrayEvents& events);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    void AddMenuItem(std::int32_t id, const std::string& caption, bool checkable = false);
    void SetMenuItemChecked(std::int32_t id, bool checked);
    bool IsMenuItemChecked(std::int32_t id) const;
    // The tip is cut to 127 characters.
    void SetTip(const std::string& tip);
    std::string Tip() const;
    void SetState(TTrayState state);
    // The icon of a state (the brand's); empty: the program's own mark, a magnifying glass whose
    // lens has the state's colour.
    void SetStateIcon(TTrayState state, const TPicture& icon);
    // The icon shown, at 16 x 16 (tests).
    TPicture ShownIcon() const;
    void SetVisible(bool visible);
    // Shown: wanted and a host there to show it.
    bool IsVisible() const;
    bool IsWanted() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The index status window: a header with the current status and its Hide and Details
// buttons, and the details panel with the log of indexing states (newest last, at most
// kMaxLines) and the index's counts.
class TStatusWindow {
public:
    static constexpr std::size_t kMaxLines = 250;
    TStatusWindow();
    ~TStatusWindow();
    void SetTitle(const std::string& title);
    // A header of another layer (its NativeWidget; it stays owned by that layer, and the window
    // gives it back when the window goes first) across the window's head, height pixels high,
    // under the Hide and Details buttons; it shows the status text in place of the window's
    // own label (StatusText still tells the text set).
    void SetHeader(void* nativeWidget, std::int32_t height);
    void* NativeWidget() const;
    void SetStatusText(const std::string& text);
    std::string StatusText() const;
    // Appended after the oldest line went when the log holds kMaxLines.
    void AppendLine(const std::string& line);
    void ClearLines();
    std::vector<std::string> Lines() const;
    // The counts line under the log, and its tip.
    void SetCounts(const std::string& text, const std::string& hint);
    std::string CountsText() const;
    // The details panel shown or folded away (the Details button toggles it).
    void SetDetailsShown(bool shown);
    bool DetailsShown() const;
    void Show();
    void Hide();
    bool IsShown() const;
    // The Hide button and the close box: the owner hides the window (it is not freed).
    std::function<void()> onHide;
    // The details panel was opened: the owner fills the counts.
    std::function<void()> onDetailsShown;
    // The buttons as the user's hand clicks them (tests).
    void ClickHide();
    void ClickDetails();

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::shell
