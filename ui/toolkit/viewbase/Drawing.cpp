/*
 * Computes colours and paints gradients, arrows, multi-line text and scaled icons on a canvas. The
 * colour functions first pass their input through ColorToRGB, because red, green and blue can be
 * read only from a resolved colour, not from a system colour code. The functions keep no state
 * between calls, and the gradient and arrow helpers put back the brush and pen settings they
 * change.
 */
#include "toolkit/viewbase/Drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace toolkit {

using gui::GetBValue;
using gui::GetGValue;
using gui::GetRValue;

TColor ColorToRGB(TColor color) {
    return gui::ResolveSystemColor(color);
}

// The percentage is the weight of color1: 100 gives the first colour and 0 the second. It should
// lie in 0 to 100, or channels can leave their range. The two shares are truncated separately, so
// 255 mixed with 255 at 50 gives 127 + 127 = 254.
TColor BlendColors(TColor color1, TColor color2, std::int32_t percent) {
    const TColor a = ColorToRGB(color1);
    const TColor b = ColorToRGB(color2);
    auto mix = [percent](int x, int y) { return x * percent / 100 + y * (100 - percent) / 100; };
    return gui::RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                    mix(GetBValue(a), GetBValue(b)));
}

std::string ColorToHtml(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // Holds the hash sign, six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb),
                  GetBValue(rgb));
    return text;
}

namespace {

// HLS lightness on the 0 .. 255 scale.
double Lightness(TColor color) {
    const TColor rgb = ColorToRGB(color);
    const int r = GetRValue(rgb);
    const int g = GetGValue(rgb);
    const int b = GetBValue(rgb);
    // Averages the strongest and the weakest channel, so pure red gives 127.5.
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
}

}  // namespace

TColor GetContrastColor(TColor color, TColor background) {
    const double lb = Lightness(background);
    // The colour is kept if its lightness differs from the background by at least 94.35. Grey 128
    // on grey 200 differs by only 72, so it is replaced, here by black because the background is
    // light.
    if (std::abs(Lightness(color) - lb) >= 0.37 * 255) {
        return color;
    }
    return lb > 255 - lb ? gui::clBlack : gui::clWhite;
}

void GradientFillRect(gui::TCanvas& canvas, const gui::TRect& rect, TColor fromColor,
                      TGradientDirection direction, TColor toColor) {
    if (rect.IsEmpty()) {
        return;
    }
    const TColor a = ColorToRGB(fromColor);
    const TColor b = ColorToRGB(toColor);
    const bool horizontal = direction == TGradientDirection::gdHorizontal;
    const std::int32_t length = horizontal ? rect.Width() : rect.Height();
    const std::int32_t bands = std::min(length, 256);
    const gui::TBrush saved = canvas.brush;
    for (std::int32_t i = 0; i < bands; ++i) {
        // Band edges are computed from the whole length, so neighbours meet without gaps and the
        // last one ends exactly at the edge. For 1000 pixels in 256 bands the first two cover 0 to
        // 3 and 3 to 7.
        const std::int32_t from =
            static_cast<std::int32_t>(static_cast<std::int64_t>(length) * i / bands);
        const std::int32_t to =
            static_cast<std::int32_t>(static_cast<std::int64_t>(length) * (i + 1) / bands);
        // Dividing by one less than the band count makes the last band exactly toColor. A single
        // band would divide by zero, so it uses 1 and shows fromColor.
        const int d = bands > 1 ? bands - 1 : 1;
        auto channel = [i, d](int x, int y) { return x + (y - x) * i / d; };
        canvas.brush.style = gui::TBrushStyle::bsSolid;
        canvas.brush.color =
            gui::RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                     channel(GetBValue(a), GetBValue(b)));
        if (horizontal) {
            canvas.FillRect(gui::TRect{rect.left + from, rect.top, rect.left + to, rect.bottom});
        } else {
            canvas.FillRect(gui::TRect{rect.left, rect.top + from, rect.right, rect.top + to});
        }
    }
    canvas.brush = saved;
}

void DrawArrow(gui::TCanvas* canvas, TArrowDirection direction, gui::TPoint point,
               std::int32_t scale) {
    if (canvas == nullptr) {
        return;
    }
    // Indexed by the numeric value of the direction, so the rows must stay in the order of
    // TArrowDirection. Corners are in units of scale: a right arrow at (10, 10) with scale 4 has
    // corners (10, 10), (14, 14) and (10, 18).
    static const int kShapes[4][3][2] = {
        {{1, 0}, {0, 1}, {1, 2}},  // left
        {{0, 0}, {1, 1}, {0, 2}},  // right
        {{0, 1}, {1, 0}, {2, 1}},  // up
        {{0, 0}, {1, 1}, {2, 0}},  // down
    };
    const auto& shape = kShapes[static_cast<int>(direction)];
    std::vector<gui::TPoint> points;
    for (const auto& corner : shape) {
        points.push_back(gui::TPoint{point.x + corner[0] * scale, point.y + corner[1] * scale});
    }
    const gui::TBrush savedBrush = canvas->brush;
    const std::int32_t savedWidth = canvas->pen.width;
    canvas->brush.style = gui::TBrushStyle::bsSolid;
    // The fill takes the pen colour so that outline and interior match.
    canvas->brush.color = canvas->pen.color;
    canvas->pen.width = 1;
    canvas->Polygon(points);
    canvas->brush = savedBrush;
    canvas->pen.width = savedWidth;
}

// Returns the total height of the lines, or -1 for an empty rectangle. CR, LF and CR LF each count
// as one break, and text ending in a break gets one more blank line.
std::int32_t DrawTextLines(gui::TCanvas& canvas, const gui::TRect& rect, std::string_view text,
                           std::uint32_t format) {
    if (rect.IsEmpty()) {
        return -1;
    }
    std::int32_t top = rect.top;
    std::size_t i = 0;
    for (;;) {
        std::size_t end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        const std::string_view line = text.substr(i, end - i);
        gui::TRect lineRect{rect.left, top, rect.right, rect.bottom};
        std::int32_t height =
            canvas.DrawText(lineRect, line.empty() ? std::string_view(" ") : line, format);
        top += height;
        if (end >= text.size()) {
            break;
        }
        i = end + 1;
        if (text[end] == '\r' && i < text.size() && text[i] == '\n') {
            ++i;
        }
    }
    return top - rect.top;
}

void DrawIconInRect(gui::TCanvas& canvas, const gui::TRect& rect, const gui::TIcon& icon) {
    if (icon.Empty()) {
        return;
    }
    if (icon.Width() == rect.Width() && icon.Height() == rect.Height()) {
        canvas.Draw(rect.left, rect.top, icon);
        return;
    }
    gui::TBitmap scratch(icon.Width(), icon.Height());
    // The icon is drawn over a copy of the background scaled to icon size, and the result is
    // stretched back, so see-through parts of the icon keep showing what was behind them.
    scratch.Canvas().CopyRect(gui::TRect{0, 0, icon.Width(), icon.Height()}, canvas, rect);
    scratch.Canvas().Draw(0, 0, icon);
    canvas.StretchDraw(rect, scratch);
}

}  // namespace toolkit
