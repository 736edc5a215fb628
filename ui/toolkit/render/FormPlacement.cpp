#include "toolkit/render/FormPlacement.h"

#include <cstdio>

#include "gui/Screen.h"
#include "toolkit/viewbase/TableMarkup.h"

namespace toolkit {

void GetDesktopWorkArea(gui::TRect& rect) {
    if (!gui::GetWorkArea(rect)) {
        rect = gui::TRect{0, 0, gui::ScreenWidth(), gui::ScreenHeight()};
    }
}

void OffsetByWorkArea(std::int32_t& x, std::int32_t& y) {
    gui::TRect area;
    GetDesktopWorkArea(area);
    x += area.left;
    y += area.top;
}

std::string GetFormPlacementText(const IPlacedForm& form) {
    const gui::TRect r = form.NormalBounds();
    const char* maximized = form.IsMaximized() ? "1" : "0";
    char text[96];
    if (form.IsSizeable()) {
        std::snprintf(text, sizeof text, "%d;%d;%d;%d;%s", r.left, r.top, r.Width(), r.Height(),
                      maximized);
    } else {
        std::snprintf(text, sizeof text, "%d;%d;;;%s", r.left, r.top, maximized);
    }
    return text;
}

void ParseFormPlacementText(const IPlacedForm& form, const std::string& text, std::int32_t& left,
                            std::int32_t& top, std::int32_t& width, std::int32_t& height,
                            TWindowState& windowState) {
    left = form.Left();
    top = form.Top();
    width = form.Width();
    height = form.Height();
    if (text.empty()) {
        return;
    }
    std::size_t fieldStart = 0;
    std::int32_t field = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';') {
            std::int32_t value = 0;
            if (TryParseInt(std::string_view(text).substr(fieldStart, i - fieldStart), value)) {
                if (field == 0) {
                    left = value;
                } else if (field == 1) {
                    top = value;
                } else if (field == 2 && form.IsSizeable()) {
                    width = value;
                } else if (field == 3 && form.IsSizeable()) {
                    height = value;
                }
            }
            ++field;
            fieldStart = i + 1;
        }
        if (i + 1 == text.size()) {
            OffsetByWorkArea(left, top);
            const std::int32_t desktopWidth = gui::ScreenWidth();
            const std::int32_t desktopHeight = gui::ScreenHeight();
            width = std::min(width, desktopWidth);
            height = std::min(height, desktopHeight);
            left = std::max(left, 0);
            top = std::max(top, 0);
            if (left + width > desktopWidth) {
                left -= left + width - desktopWidth;
            }
            if (top + height > desktopHeight) {
                top -= top + height - desktopHeight;
            }
            std::int32_t state = 0;
            if (!TryParseInt(std::string_view(text).substr(fieldStart), state)) {
                state = 0;
            }
            windowState = state > 0 ? TWindowState::wsMaximized : TWindowState::wsNormal;
        }
    }
}

bool IsHighColorDisplay() {
    return gui::ScreenBitsPerPixel() > 8;
}

void SetDoubleBufferedRecursive(IBufferedControl& control, bool value) {
    control.SetDoubleBuffered(value);
    for (IBufferedControl* child : control.WindowedChildren()) {
        SetDoubleBufferedRecursive(*child, value);
    }
}

}  // namespace toolkit
