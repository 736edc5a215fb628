// Where the category popup of the taskbar search band goes: next to the band, on whichever edge
// of the screen the band's strip stands, and how it is hidden (parked outside the virtual
// screen, so that it is shown once and afterwards only moved). Also the band's hot key.
// UI thread only (the band's).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/BandHost.h"
#include "platform/HotKeys.h"

namespace Integration {

struct TPopupPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// toolbar: the band's toolbar (R, read again as R2); tray: the taskbar's window (TR);
// topLevel: the toolbar's top-level window (T); workArea: the tray's monitor's work area.
TPopupPosition PopupPositionNearBand(const platform::band::TRect& toolbar,
                                     const platform::band::TRect& tray,
                                     const platform::band::TRect& topLevel,
                                     const platform::band::TRect& workArea, std::int32_t width,
                                     std::int32_t height);

// The parked position: left of and above the whole virtual desktop by twice the popup's size.
TPopupPosition ParkedPopupPosition(const platform::band::TRect& virtualDesktop, std::int32_t width,
                                   std::int32_t height);

// Moves the popup to x, y and shows it when it is hidden; onShown when it was hidden before.
void MoveAndShowPopup(platform::band::ICategoryPopupView& popup, std::int32_t x, std::int32_t y,
                      const std::function<void()>& onShown);

// Places the popup next to the band and shows it; nothing without a monitor. The band's strip
// is its own top-level window here and stands for a taskbar along its row of the screen.
void ShowPopupNearBand(platform::band::ICategoryPopupView& popup,
                       const platform::band::ISearchBandView& band,
                       const std::function<void()>& onShown);
void HidePopup(platform::band::ICategoryPopupView* popup,
               const platform::band::ISearchBandView& band);

// The band's hot key: the engine's keys are replaced by Win + virtualKey when enabled, by none
// otherwise. A key another program holds is not registered; the band works without it.
void RegisterBandHotKeys(platform::IHotKeyEngine& engine, bool enabled, std::uint32_t virtualKey,
                         std::function<void()> pressed);

}  // namespace Integration
