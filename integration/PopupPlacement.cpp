#include "integration/PopupPlacement.h"

namespace Integration {

namespace band = platform::band;

TPopupPosition PopupPositionNearBand(const band::TRect& toolbar, const band::TRect& tray,
                                     const band::TRect& topLevel, const band::TRect& workArea,
                                     std::int32_t width, std::int32_t height) {
    TPopupPosition at;
    if (workArea.right < width + toolbar.left) {
        at.x = workArea.right - width;
        if (workArea.Width() == tray.Width()) {
            at.x -= 20;
        } else if (workArea.right == tray.right && at.x + width > tray.left) {
            at.x = tray.left - width;
        }
    } else if (workArea.right > tray.right && toolbar.left < tray.right) {
        at.x = tray.right;
    } else {
        at.x = toolbar.left;
    }
    if (workArea.top <= topLevel.top - height) {
        at.y = topLevel.top - height;
    } else if (toolbar.top + height <= topLevel.bottom) {
        at.y = toolbar.top;
    } else if (workArea.top > topLevel.bottom - height) {
        at.y = topLevel.bottom;
    } else {
        at.y = topLevel.bottom - height;
    }
    return at;
}

TPopupPosition ParkedPopupPosition(const band::TRect& virtualDesktop, std::int32_t width,
                                   std::int32_t height) {
    return {virtualDesktop.left - 2 * width, virtualDesktop.top - 2 * height};
}

void MoveAndShowPopup(band::ICategoryPopupView& popup, std::int32_t x, std::int32_t y,
                      const std::function<void()>& onShown) {
    const bool wasHidden = !popup.Visible();
    popup.Move(x, y);
    if (!popup.Visible()) {
        popup.Show();
    }
    if (wasHidden && onShown) {
        onShown();
    }
}

void ShowPopupNearBand(band::ICategoryPopupView& popup, const band::ISearchBandView& bandView,
                       const std::function<void()>& onShown) {
    const band::TScreenInfo screen = bandView.Screen();
    if (!screen.hasMonitor) {
        return;
    }
    // The strip stands for a taskbar along its row of the screen.
    const band::TRect strip = bandView.ScreenRect();
    const band::TRect tray{screen.workArea.left, strip.top, screen.workArea.right, strip.bottom};
    const TPopupPosition at =
        PopupPositionNearBand(strip, tray, strip, screen.workArea, popup.Width(), popup.Height());
    if (popup.Left() < 0) {
        popup.RaiseWithoutActivating();
    }
    MoveAndShowPopup(popup, at.x, at.y, onShown);
}

void HidePopup(band::ICategoryPopupView* popup, const band::ISearchBandView& bandView) {
    if (popup == nullptr) {
        return;
    }
    const TPopupPosition at =
        ParkedPopupPosition(bandView.Screen().virtualDesktop, popup->Width(), popup->Height());
    popup->Move(at.x, at.y);
}

void RegisterBandHotKeys(platform::IHotKeyEngine& engine, bool enabled, std::uint32_t virtualKey,
                         std::function<void()> pressed) {
    engine.Clear();
    if (enabled) {
        engine.Add(0, platform::kModWin, virtualKey, std::move(pressed));
    }
}

}  // namespace Integration
