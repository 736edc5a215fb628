// The screen and the application of the user interface: the Qt application (made on demand for
// tools and tests), font files, screen size and work area, colour depth, the double-click time,
// the small-icon size and the screen cursor. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Graphics.h"

namespace gui {

// Makes the process's GUI application when there is none yet (tests and benchmarks run it
// with QT_QPA_PLATFORM=offscreen).
void EnsureApplication();
// Adds a font file to the fonts that the application finds (tests pin their fonts with it).
bool AddFontFile(const std::string& path);
void ProcessEvents();

// A display that nobody looks at (an Xvfb that a script started for the program alone): the
// program marks it so at its start. No modal box waits for a click there: it is logged and
// takes its default answer.
void SetDisplayUnseen(bool unseen);
bool DisplayUnseen();
// Whether a box shown now is seen by a user: an application exists, its platform shows windows
// (not offscreen) and the display is not marked unseen.
bool BoxesSeen();

std::int32_t ScreenWidth();
std::int32_t ScreenHeight();
// The desktop's work area; false when there is no screen (then 0, 0, width, height).
bool GetWorkArea(TRect& area);
// Bits per pixel of the screen; 0 when it cannot be asked.
std::int32_t ScreenBitsPerPixel();
// For tests: a colour depth to report instead (0 removes the override).
void SetScreenBitsPerPixelOverride(std::int32_t bits);
std::int32_t DoubleClickTime();
std::int32_t SmallIconSize();

enum class TCursor : std::uint8_t { crDefault, crHandPoint, crHourGlass };
void SetScreenCursor(TCursor cursor);
TCursor GetScreenCursor();

}  // namespace gui

namespace gui {

// For tests and benchmarks: runs Qt off screen (unless QT_QPA_PLATFORM is set), makes the
// application and pins the fonts to the DejaVu files of Debian's fonts-dejavu-core, so that
// text measures the same on every machine. False when the font files are missing.
bool EnsureHeadlessApplication();

}  // namespace gui
