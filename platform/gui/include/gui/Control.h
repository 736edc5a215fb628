// A windowed control that the toolkit draws itself: a Qt widget behind an interface of ours that
// hands paint, mouse, key, size and leave events to a handler and offers invalidation, focus,
// client size and painting into a bitmap. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Canvas.h"

namespace gui {

class TBitmap;

// Shift state bits.
enum : std::uint32_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};
using TShiftState = std::uint32_t;

// Virtual key codes (the original platform's values).
enum : std::uint16_t {
    VK_BACK = 0x08,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_F4 = 0x73,
};

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

class TControlHandler {
public:
    virtual ~TControlHandler() = default;
    virtual void Paint(TCanvas& canvas, const TRect& update) = 0;
    virtual void MouseMove(TShiftState, std::int32_t, std::int32_t) {}
    virtual void MouseDown(TMouseButton, TShiftState, std::int32_t, std::int32_t) {}
    virtual void MouseUp(TMouseButton, TShiftState, std::int32_t, std::int32_t) {}
    // The second press of a double click (after its MouseDown).
    virtual void DblClick(TMouseButton, TShiftState, std::int32_t, std::int32_t) {}
    virtual void MouseLeave() {}
    // Wheel turns in 1/120 steps, positive away from the user.
    virtual void MouseWheel(std::int32_t, TShiftState) {}
    virtual void KeyDown(std::uint16_t&, TShiftState) {}
    virtual void KeyPress(char32_t&) {}
    // The user moved the vertical or the horizontal scroll bar to a position.
    virtual void Scrolled(bool /*vertical*/, std::int32_t /*pos*/) {}
    virtual void Resized() {}
    // The control took or lost the keyboard focus.
    virtual void FocusChanged(bool /*focused*/) {}
    virtual void Destroying() {}
};

class TWinControl {
public:
    class Impl;
    explicit TWinControl(TControlHandler* handler);
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;
    ~TWinControl();

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // The size inside the scroll bars shown.
    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const;
    // A scroll bar at the right (vertical) or the bottom edge over a range of max units, page of
    // which show, at pos; hidden while everything shows (max <= page).
    void SetScrollBar(bool vertical, std::int32_t max, std::int32_t page, std::int32_t pos);
    bool ScrollBarShown(bool vertical) const;
    void Invalidate();
    void InvalidateRect(const TRect& rect);
    bool Focused() const;
    void SetFocus();
    void Show();
    // Paints the whole client area into the bitmap (sized to it) through the handler.
    void PaintTo(TBitmap& bitmap);
    TPoint ScreenToClient(TPoint p) const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint CursorPos() const;
    void* NativeWidget() const;
    // Makes a widget of this layer (another control's, a web view's) a child of this control at
    // bounds in client coordinates and shows it; it stays owned by its own layer and is given
    // back (without a parent) when this control ends first.
    void HostChild(void* nativeWidget, const TRect& bounds);
    // Whether the widget still lives and is a child of this control (its layer may free it).
    bool HostsChild(const void* nativeWidget) const;
    // The tip the window system shows while the mouse rests on the control (empty: none).
    void SetHint(const std::string& hint);
    std::string Hint() const;

private:
    std::unique_ptr<Impl> impl_;
};

// A widget of this layer moved to bounds in its parent's client coordinates, shown or hidden.
void PlaceNativeWidget(void* nativeWidget, const TRect& bounds);
void SetNativeWidgetVisible(void* nativeWidget, bool visible);

// For tests: input synthesised as window-system events and delivered to the control's widget,
// so that it takes the same path as the user's.
enum class TSyntheticMouse : std::uint8_t { move, press, release, doubleClick };
void SendMouseForTesting(TWinControl& control, TSyntheticMouse kind, TMouseButton button,
                         TPoint point, TShiftState shift = 0);
// The scroll bar dragged to a position by the user's hand.
void DragScrollBarForTesting(TWinControl& control, bool vertical, std::int32_t pos);
// A key by its virtual key code (a letter's code for a letter key), with the character it types.
void SendKeyForTesting(TWinControl& control, std::uint16_t virtualKey, char32_t text = 0,
                       TShiftState shift = 0);
// The control as the screen shows it: its own painting with every shown child widget drawn in
// (a hidden child, or one that is not the control's, does not show).
void GrabForTesting(const TWinControl& control, TBitmap& bitmap);
// Whether a widget shows inside another widget of this layer (a control's, a hosted view's): it
// and every parent up to that one are shown.
bool ShowsWidgetForTesting(const void* outerWidget, const void* nativeWidget);
// Where a widget stands in the other's client coordinates (empty when it is not inside it).
TRect WidgetRectForTesting(const void* outerWidget, const void* nativeWidget);

// A borderless top-level window that shows a tip without taking the focus, painted by its
// owner.
class TTipWindow {
public:
    using TPaintHandler = std::function<void(TCanvas&, const TRect&)>;
    explicit TTipWindow(TPaintHandler paint);
    TTipWindow(const TTipWindow&) = delete;
    TTipWindow& operator=(const TTipWindow&) = delete;
    ~TTipWindow();
    // Moves and sizes the window to a rectangle of the screen and shows it.
    void ShowAt(const TRect& screenRect);
    void Hide();
    bool Visible() const;
    void Repaint();
    // A press of the mouse on the tip (its point in the tip).
    std::function<void(TPoint)> onClick;
    // The press as the user's hand makes it (tests).
    void ClickForTesting(TPoint point);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A window timer (interval in milliseconds) that fires on the UI thread.
class TTimer {
public:
    TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();
    void SetInterval(std::int32_t ms);
    void SetEnabled(bool enabled);
    bool Enabled() const;
    std::function<void()> onTimer;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs a function on the UI thread later (posted) or now and waits for it (sent).
void PostToUiThread(std::function<void()> fn);
void SendToUiThread(std::function<void()> fn);

}  // namespace gui
