// Popup menus and the clipboard of the user interface: a menu of captioned commands shown at a
// screen point that answers the chosen command, and the clipboard written as plain text or as
// files (text/uri-list with the paths as plain text). No Qt type is visible here.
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
};

// Shows the entries at the screen point and waits until the user chose one or closed the menu;
// the chosen entry's command, 0 for none (also without a GUI application).
std::int32_t TrackPopupMenu(const std::vector<TPopupEntry>& entries, TPoint screenPoint);

// For tests: a function that answers in place of the shown menu (empty restores the menu).
using TPopupTracker = std::function<std::int32_t(const std::vector<TPopupEntry>&, TPoint)>;
void SetPopupTrackerForTesting(TPopupTracker tracker);

// Puts the text on the clipboard as text/plain; false without a GUI application.
bool SetClipboardText(const std::string& text);
// Puts the files on the clipboard as text/uri-list (file: URLs, percent-encoded) and their
// paths, one a line, as text/plain; false without a GUI application.
bool SetClipboardFiles(const std::vector<std::string>& paths);
// The clipboard's bytes of a MIME type (empty when it holds none).
std::string GetClipboardData(const std::string& mimeType);

}  // namespace gui
