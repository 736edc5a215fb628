// Dialog windows and their standard controls over Qt Widgets: a modal form, panels and group
// boxes, labels (also as links), check boxes, radio buttons, push buttons, one-line edits, a
// report list, a combo box, a tab bar, a progress bar, a time edit and a picture. Controls are
// placed by bounds in their parent, as the option pages and wizard pages lay them out; the
// parent owns its controls' windows, the caller owns the objects (destroy children first).
// A test may take over every modal run (SetModalDriver): the form is shown, the driver acts on
// it as the user's hand would and ends it. No Qt header is visible above.
// UI thread only (the GUI application must exist).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::forms {

// Modal results, as the dialogs report them.
enum TModalResult : std::int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};

class TContainer;

class TControl {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl();

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t Left() const;
    std::int32_t Top() const;
    std::int32_t Width() const;
    std::int32_t Height() const;
    // Shown when it and its parents are (the control's own wish).
    void SetVisible(bool visible);
    bool Visible() const;
    void SetEnabled(bool enabled);
    // Its own flag and every parent's.
    bool Enabled() const;
    void SetHint(const std::string& hint);
    std::string Hint() const;
    void SetFocus();
    // Moves the control to another parent (null: none).
    void SetParent(TContainer* parent);
    void BringToFront();
    void* NativeWidget() const { return m_widget; }

protected:
    explicit TControl(void* widget);
    void* m_widget;  // owned by its parent window, or by this object without one
};

// A plain panel, or a group box with a caption.
class TContainer : public TControl {
public:
    explicit TContainer(TContainer* parent, bool groupBox = false);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The space inside the frame of a group box.
    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const;
    // A colour (0x00BBGGRR) for the panel's background; 0xFFFFFFFF: the window's.
    void SetColor(std::uint32_t color);
    // A plain panel drawn with a sunken bevel (a group box keeps its frame).
    void SetBevel(bool bevel);
    bool Bevel() const;

protected:
    explicit TContainer(void* widget);
};

class TLabel : public TControl {
public:
    explicit TLabel(TContainer* parent, const std::string& text = std::string());
    void SetText(const std::string& text);
    std::string Text() const;
    void SetWordWrap(bool wrap);
    void SetBold(bool bold);
    void SetUnderline(bool underline);
    // Text colour (0x00BBGGRR); 0xFFFFFFFF: the window's text colour.
    void SetTextColor(std::uint32_t color);
    std::uint32_t TextColor() const;
    // The colour the text is drawn in now: the text colour, the desktop's grey while disabled.
    std::uint32_t DrawnTextColor() const;
    // The pointing-hand cursor over it.
    void SetHandCursor(bool hand);
    // The height the text needs at the label's width.
    std::int32_t TextHeight() const;
    // A one-line text wider than the label ends in an ellipsis (kEnd), or loses its middle
    // (kPath: a path keeps its start and its last folder); Text() stays the whole text.
    enum class TEllipsis { kNone, kEnd, kPath };
    void SetEllipsis(TEllipsis ellipsis);
    // The text as drawn (tests).
    std::string ShownText() const;
    std::function<void()> onClick;
    std::function<void(bool inside)> onHover;
    // A click as the user's hand makes it (tests); nothing while disabled.
    void Click();
};

// A check box, or a radio button (the radio buttons of one parent exclude each other).
class TCheckBox : public TControl {
public:
    TCheckBox(TContainer* parent, const std::string& caption, bool radio = false);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // Sets the state without a click notice.
    void SetChecked(bool checked);
    bool Checked() const;
    void SetWordWrap(bool wrap);
    std::function<void()> onClick;
    // A click as the user's hand makes it (tests): a check box toggles, a radio button becomes
    // checked; then onClick. Nothing while disabled.
    void Click();

private:
    void* m_label = nullptr;  // the wrapping caption, when word wrap is on
};

class TButton : public TControl {
public:
    TButton(TContainer* parent, const std::string& caption);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // Enter in the form presses it.
    void SetDefault(bool isDefault);
    std::function<void()> onClick;
    // Nothing while disabled or hidden.
    void Click();
};

class TEdit : public TControl {
public:
    explicit TEdit(TContainer* parent);
    void SetText(const std::string& text);
    std::string Text() const;
    void SetReadOnly(bool readOnly);
    std::function<void()> onChange;
    // Replaces the text as typing does (tests): onChange follows.
    void Type(const std::string& text);
};

// A report list: columns, rows of texts, one selected row (-1: none).
class TListView : public TControl {
public:
    explicit TListView(TContainer* parent);
    void SetColumns(const std::vector<std::pair<std::string, std::int32_t>>& columns);
    void SetColumnWidth(std::int32_t column, std::int32_t width);
    std::int32_t ColumnWidth(std::int32_t column) const;
    // The width the columns have without a horizontal scroll bar (a vertical one left room).
    std::int32_t ColumnSpace() const;
    void Clear();
    std::int32_t AddRow(const std::vector<std::string>& cells);
    void InsertRow(std::int32_t index, const std::vector<std::string>& cells);
    void SetRow(std::int32_t index, const std::vector<std::string>& cells);
    void DeleteRow(std::int32_t index);
    std::int32_t RowCount() const;
    std::vector<std::string> Row(std::int32_t index) const;
    // Check boxes before the first column's text.
    void SetCheckBoxes(bool shown);
    void SetRowChecked(std::int32_t index, bool checked);
    bool RowChecked(std::int32_t index) const;
    void SetSelected(std::int32_t index);
    std::int32_t Selected() const;
    std::function<void()> onSelect;
    std::function<void()> onDoubleClick;
    // A double click on a row as the user's hand makes it (tests).
    void DoubleClick(std::int32_t index);
    // Column headers that report clicks (off by default).
    void SetColumnsClickable(bool clickable);
    std::function<void(std::int32_t column)> onColumnClick;
    // A click on a column header (tests).
    void ClickColumn(std::int32_t column);
};

class TComboBox : public TControl {
public:
    explicit TComboBox(TContainer* parent);
    void SetItems(const std::vector<std::string>& items);
    std::int32_t Count() const;
    void SetIndex(std::int32_t index);
    std::int32_t Index() const;
    std::string Text() const;
    std::function<void()> onChange;
    // A choice as the user's hand makes it (tests): onChange follows.
    void Choose(std::int32_t index);
};

// Tabs in as many rows as the bar's width needs (the row of the selected tab next to the page
// below, as multi-line tab controls show them).
class TTabBar : public TControl {
public:
    explicit TTabBar(TContainer* parent);
    std::int32_t AddTab(const std::string& caption);
    std::int32_t Count() const;
    std::string Caption(std::int32_t index) const;
    // Selects without a change notice.
    void SetIndex(std::int32_t index);
    std::int32_t Index() const;
    std::function<void()> onChange;
    // A click on a tab (tests): onChange follows.
    void Choose(std::int32_t index);
    // The height of the tab rows at the bar's width.
    std::int32_t TabHeight() const;
    std::int32_t RowCount() const;
    // Where a tab is drawn, in the bar (tests).
    void TabRect(std::int32_t index, std::int32_t& left, std::int32_t& top, std::int32_t& width,
                 std::int32_t& height) const;
};

// A borderless box that scrolls its content (its children) when it is smaller than them.
class TScrollBox : public TContainer {
public:
    explicit TScrollBox(TContainer* parent);
    // The size of the content area that scrolls.
    void SetContentSize(std::int32_t width, std::int32_t height);
    // The width of a vertical scroll bar.
    static std::int32_t ScrollBarWidth();
};

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TContainer* parent);
    void SetMaximum(std::int32_t maximum);
    void SetPosition(std::int32_t position);
    std::int32_t Position() const;
};

// Hours and minutes of a day.
class TTimeEdit : public TControl {
public:
    explicit TTimeEdit(TContainer* parent);
    void SetTime(std::int32_t hour, std::int32_t minute);
    std::int32_t Hour() const;
    std::int32_t Minute() const;
    std::function<void()> onChange;
};

// A picture: width x height pixels as 0xAARRGGBB, row after row.
class TImage : public TControl {
public:
    explicit TImage(TContainer* parent);
    void SetPicture(std::int32_t width, std::int32_t height,
                    const std::vector<std::uint32_t>& argb);
    bool HasPicture() const;
    // One of the desktop's message icons, at the picture's size.
    enum class TStandardIcon { kNone, kWarning, kError, kInformation, kQuestion };
    void SetStandardIcon(TStandardIcon icon);
};

// A colour swatch: a rectangle filled with its colour and framed in its line colour (the
// window-frame colour by default); it takes the keyboard focus and then draws a focus rectangle
// 2 pixels inside. A click or the space bar reports onActivate. Colours are 0x00BBGGRR.
class TColorSample : public TControl {
public:
    explicit TColorSample(TContainer* parent);
    void SetColor(std::uint32_t color);
    std::uint32_t Color() const;
    void SetLineColor(std::uint32_t color);
    std::uint32_t LineColor() const;
    bool Focused() const;
    std::function<void()> onActivate;
    // A click and the space bar as the user's hand gives them (tests); nothing while disabled.
    void Click();
    void PressSpace();
};

// The colour dialog preset to color; true and the chosen colour on OK. customColors (at most
// 16) are shown as the dialog's custom colours and take what the user made of them.
bool ChooseColor(std::uint32_t& color, std::vector<std::uint32_t>& customColors);
// A test's hand for the colour dialog: it gets the preset colour and the custom colours and
// answers in their place (true: OK).
void SetColorDialogDriver(
    std::function<bool(std::uint32_t& color, std::vector<std::uint32_t>& customColors)> driver);

// A window made by another module (its native widget) shown in a container at given bounds.
// The module keeps owning the widget and must destroy it before the container goes.
void PlaceNativeWidget(void* nativeWidget, TContainer* parent, std::int32_t left, std::int32_t top,
                       std::int32_t width, std::int32_t height);

// A window timer: onTimer every Interval milliseconds while enabled, on the UI thread.
class TTimer {
public:
    explicit TTimer(std::int32_t intervalMs);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    std::function<void()> onTimer;
    // A tick as the clock would give it (tests).
    void Fire();

private:
    void* m_timer;
};

// A dialog window; its client area is the container.
class TForm : public TContainer {
public:
    TForm();
    ~TForm() override;
    void SetClientSize(std::int32_t width, std::int32_t height);
    // Shows the form modally until EndModal (or its close button: mrCancel); the result. On a
    // display marked unseen (gui::SetDisplayUnseen) the form is not shown: logged, mrCancel.
    std::int32_t ShowModal();
    bool IsModal() const;
    void EndModal(std::int32_t result);
    // The result set so far (mrNone while it runs).
    std::int32_t ModalResult() const;
    void SetModalResult(std::int32_t result);
    // Where the form shows: centred on its owner (the window given, else the active window,
    // else the screen), or on the screen; either way kept inside the screen's work area.
    enum class TPosition { kOwnerCenter, kScreenCenter };
    void SetPosition(TPosition position);
    // The owner window (its native widget); null: the active window when the form shows.
    void SetOwnerWindow(void* nativeWidget);
    // The frame's place on the screen (the title bar included).
    void FrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                   std::int32_t& height) const;
    // The highest client area whose frame fits the work area.
    std::int32_t MaxClientHeight() const;
    // Kept above the other windows while shown.
    void SetStayOnTop(bool onTop);
    // Asked before the window closes (its close button, Escape): false keeps it open.
    std::function<bool()> onCloseQuery;
    std::function<void()> onShow;
    // A form that ends by itself, with no answer of the user (a progress window): it is shown
    // even on a display nobody sees, where a form that waits for a click is not.
    bool closesItself = false;
    // A key (Qt's key code of Escape is mapped to 27, Tab to 9) with Ctrl and Shift: true when
    // the form took it.
    std::function<bool(std::int32_t key, bool ctrl, bool shift)> onKey;
    // The close button, Escape, as the user's hand does it (tests).
    void RequestClose();
    void PressKey(std::int32_t key, bool ctrl = false, bool shift = false);
    // What the form shows, as a PNG file.
    bool SaveImage(const std::string& path);
};

// A test's hand: when set, ShowModal shows the form, runs onShow and then the driver, which
// acts on the form and ends it (a form the driver leaves running ends with mrCancel). Forms
// opened from inside the driver come to it as well.
void SetModalDriver(std::function<void(TForm&)> driver);

// The work area of the screen a window shows on (the screen less its panels).
void WorkArea(void* nativeWidget, std::int32_t& left, std::int32_t& top, std::int32_t& width,
              std::int32_t& height);
// A test's screen: the work area every form keeps inside (width 0: the real screens').
void SetWorkAreaForTests(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height);

// The hourglass cursor while it lives.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Runs the events that are waiting.
void ProcessEvents();
// Waits for the next events and runs them (a test waiting for a thread's report).
void WaitForEvents();
// Whether windows are shown to a user (false offscreen, without a display, and on a display
// marked unseen, gui::SetDisplayUnseen, as the program marks the Xvfb that tools/run.sh starts).
bool DisplayAvailable();

}  // namespace platform::forms
