// Popup menus of the user interface: a menu of captioned commands shown at a screen point that
// answers the chosen command. No Qt type is visible here.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/Graphics.h"

namespace gui {

struct TPopupEntry {
    std::string caption;
    // The command the menu answers when this entry is chosen (never 0).
    std::int32_t command = 0;
    bool enabled = true;
    bool separator = false;
    // Shown with a check mark.
    bool checked = false;
};

// Shows the entries at the screen point and waits until the user chose one or closed the menu;
// the chosen entry's command, 0 for none (also without a GUI application).
std::int32_t TrackPopupMenu(const std::vector<TPopupEntry>& entries, TPoint screenPoint);

// For tests: a function that answers in place of the shown menu (empty restores the menu).
using TPopupTracker = std::function<std::int32_t(const std::vector<TPopupEntry>&, TPoint)>;
void SetPopupTrackerForTesting(TPopupTracker tracker);

}  // namespace gui
