// The brand as the main window's files show it: its titles, the do-not-show-again text of its
// notices and the brand's notification-area icons.
// UI thread only.
#pragma once

#include <string>

#include "platform/ShellWindow.h"

namespace App::mainwindow {

std::string AppTitle();
std::string ProductName();
inline constexpr char kDontShowAgain[] = "Do not show this message again";
// The brand's notification-area icons of the three states; a state it gives none of shows the
// program's own.
void LoadBrandedTrayIcons(platform::shell::TTrayIcon& tray);

}  // namespace App::mainwindow
