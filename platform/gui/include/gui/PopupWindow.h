// A window that drops down under a control: top-level and above the others, shown without
// activation so that the owner's window keeps the focus, it holds one control of this layer and
// closes (onCancel) when the mouse is pressed outside it and its owner, or the program loses the
// activation. The owner passes it the keys while it is open. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gui/Graphics.h"

namespace gui {

class TPopupWindow {
public:
    TPopupWindow();
    TPopupWindow(const TPopupWindow&) = delete;
    TPopupWindow& operator=(const TPopupWindow&) = delete;
    ~TPopupWindow();

    // The control shown, filling the window above the grip: a native widget of this layer (a
    // TWinControl's or a tree view's). It stays owned by its own object and is handed back to
    // it (without a parent) when another one is set or the window goes.
    void SetContent(void* nativeWidget);
    // Presses on the owner (its native widget) are the owner's to handle and do not cancel.
    void SetOwner(void* nativeWidget);
    // A strip at the bottom with a size grip that the user drags to resize the window.
    void SetSizeGrip(bool shown);
    bool HasSizeGrip() const;
    void SetMinimumSize(std::int32_t width, std::int32_t height);
    // Moves and sizes the window to a rectangle of the screen (the whole window, grip included)
    // and shows it without activating it.
    void ShowAt(const TRect& screenRect);
    void Hide();
    bool Visible() const;
    // The window's rectangle on the screen.
    TRect ScreenBounds() const;
    void* NativeWidget() const;

    // A press outside the window and the owner, or the program's deactivation, while shown.
    std::function<void()> onCancel;
    // The user resized the window (its new size on the screen).
    std::function<void(std::int32_t width, std::int32_t height)> onResized;

    // For tests: the user drags the grip until the window has that size.
    void ResizeForTesting(std::int32_t width, std::int32_t height);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// For tests: a press of the left button at a point of the screen, delivered to the window of
// this layer under it (or to none), as the user's hand makes it.
void PressScreenForTesting(TPoint screenPoint);
// For tests: the program loses the activation to another program.
void DeactivateApplicationForTesting();

}  // namespace gui
