// Small routines shared by the program's windows: the text that stores a form's position and
// size, the desktop work area, the colour-depth test and double buffering of a control tree.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Graphics.h"

namespace toolkit {

// What the placement text needs of a form.
class IPlacedForm {
public:
    virtual ~IPlacedForm() = default;
    // The normal (restored) bounds, relative to the desktop work area.
    virtual gui::TRect NormalBounds() const = 0;
    virtual bool IsMaximized() const = 0;
    // Border style sizeable or sizeable tool window, or the resizable-dialog tag 222.
    virtual bool IsSizeable() const = 0;
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Top() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
};

enum class TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

void GetDesktopWorkArea(gui::TRect& rect);
void OffsetByWorkArea(std::int32_t& x, std::int32_t& y);
std::string GetFormPlacementText(const IPlacedForm& form);
void ParseFormPlacementText(const IPlacedForm& form, const std::string& text, std::int32_t& left,
                            std::int32_t& top, std::int32_t& width, std::int32_t& height,
                            TWindowState& windowState);
// The screen's bits per pixel are more than 8; false when the screen cannot be asked.
bool IsHighColorDisplay();

// A windowed control whose double buffering can be switched, with its windowed children.
class IBufferedControl {
public:
    virtual ~IBufferedControl() = default;
    virtual void SetDoubleBuffered(bool value) = 0;
    virtual std::vector<IBufferedControl*> WindowedChildren() const = 0;
};
void SetDoubleBufferedRecursive(IBufferedControl& control, bool value);

}  // namespace toolkit
