// Colour and drawing helpers of the toolkit: blending, resolving and contrast of colours, HTML
// colour text, banded gradients, arrows, text of several lines and icons fitted to a rectangle.
// UI thread only (system colours come from the application's palette).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gui/Bitmap.h"
#include "gui/Canvas.h"

namespace toolkit {

using gui::TColor;

// Each of red, green and blue: Color1's x Percent div 100 + Color2's x (100 - Percent) div 100.
TColor BlendColors(TColor color1, TColor color2, std::int32_t percent);
// System colours and the three link colours resolved to RGB.
TColor ColorToRGB(TColor color);
// "#RRGGBB" in upper-case hexadecimal.
std::string ColorToHtml(TColor color);
// The colour when its HLS lightness differs from the background's by at least 0.37 x 255, else
// black or white, whichever contrasts more with the background.
TColor GetContrastColor(TColor color, TColor background);

enum class TGradientDirection : std::uint8_t { gdHorizontal = 0, gdVertical = 1 };
// A linear gradient from the first colour to the second in bands (at most one per pixel, at
// most 256). Also known to callers as FillGradient.
void GradientFillRect(gui::TCanvas& canvas, const gui::TRect& rect, TColor fromColor,
                      TGradientDirection direction, TColor toColor);
inline void FillGradient(gui::TCanvas& canvas, const gui::TRect& rect, TColor fromColor,
                         TGradientDirection direction, TColor toColor) {
    GradientFillRect(canvas, rect, fromColor, direction, toColor);
}

enum class TArrowDirection : std::uint8_t { adLeft, adRight, adUp, adDown };
void DrawArrow(gui::TCanvas* canvas, TArrowDirection direction, gui::TPoint point,
               std::int32_t scale);

// Draws a text of several lines (CR LF, LF or CR between them) line by line; the height used,
// or -1 when the rectangle is empty.
std::int32_t DrawTextLines(gui::TCanvas& canvas, const gui::TRect& rect, std::string_view text,
                           std::uint32_t format);

// An icon of the rectangle's size drawn at its top-left; any other size drawn on the canvas
// content scaled to the icon's size and the result scaled back into the rectangle.
void DrawIconInRect(gui::TCanvas& canvas, const gui::TRect& rect, const gui::TIcon& icon);

}  // namespace toolkit
