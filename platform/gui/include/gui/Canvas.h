// The drawing surface of the toolkit: a canvas with a font, a brush and a pen that draws text,
// rectangles, lines, polygons and pictures on a bitmap off screen or on a control being painted.
// Text is UTF-8 at the interface and code points where characters are counted (fit counts and
// character edges). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Graphics.h"

namespace gui {

class TBitmap;
class TIcon;

// DrawText format flags (the original platform's values).
enum : std::uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_EDITCONTROL = 0x2000,
    DT_END_ELLIPSIS = 0x8000,
};

struct TSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const TSize&) const = default;
};

class TCanvas {
public:
    class Impl;
    explicit TCanvas(std::unique_ptr<Impl> impl);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    TFont font;
    TBrush brush;
    TPen pen;

    // The extent of a text in the current font (width of the advance, height of the cell).
    TSize TextExtent(std::u32string_view text);
    std::int32_t TextWidth(std::string_view utf8);
    std::int32_t TextHeight(std::string_view utf8);
    // How many leading characters fit in maxWidth; their width in extent.
    std::int32_t GetFitCount(std::u32string_view text, std::int32_t maxWidth, std::int32_t& extent);
    // The right edge of each character (the width of characters 0 .. i).
    std::vector<std::int32_t> GetCharRights(std::u32string_view text);

    // The characters in the rectangle, single line, aligned to its bottom, no prefixes.
    void DrawChars(const TRect& rect, std::u32string_view text);
    void TextOut(std::int32_t x, std::int32_t y, std::string_view utf8);
    // Several lines or one, as the format says; returns the height of the text drawn (or that
    // would be drawn with DT_CALCRECT, which also sets rect's right and bottom).
    std::int32_t DrawText(TRect& rect, std::string_view utf8, std::uint32_t format);

    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(const TRect& rect);
    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y);
    void Polygon(const std::vector<TPoint>& points);
    // The dotted focus rectangle, inverting what is below it.
    void DrawFocusRect(const TRect& rect);
    void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);
    void Draw(std::int32_t x, std::int32_t y, const TIcon& icon);
    void StretchDraw(const TRect& rect, const TBitmap& bitmap);
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // The colour the surface shows for a colour (system colours resolved; the surfaces here are
    // 32-bit, so the colour itself).
    TColor GetNearestColor(TColor color);
    TColor Pixel(std::int32_t x, std::int32_t y);
    TRect ClipRect() const;

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    TPoint penPos_;
};

}  // namespace gui
