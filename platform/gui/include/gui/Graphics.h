// Value types of drawing: points, rectangles, fonts, brushes and pens as the canvas selects them.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Colors.h"

namespace gui {

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and bottom are exclusive, as on the original platform.
struct TRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(TPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool operator==(const TRect&) const = default;
};

inline TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return TRect{left, top, left + width, top + height};
}
TRect OffsetRect(TRect r, std::int32_t dx, std::int32_t dy);
TRect InflateRect(TRect r, std::int32_t dx, std::int32_t dy);
// The intersection; an empty rectangle at (0, 0, 0, 0) when they do not meet.
bool IntersectRect(TRect& out, const TRect& a, const TRect& b);

// Font styles as a set of bits.
enum TFontStyle : std::uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint32_t;

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

// The pixels per inch of the screen as the toolkit measures fonts (fixed: font sizes in points
// map to the same pixel heights on every machine).
constexpr std::int32_t kScreenPixelsPerInch = 96;
// The family used when a font names none that is installed, and the default font.
extern const char* const kDefaultFontName;
constexpr std::int32_t kDefaultFontSize = 8;

class TFont {
public:
    std::string name = kDefaultFontName;
    std::int32_t size = kDefaultFontSize;  // points
    TColor color = clWindowText;
    TFontStyles style = 0;
    std::uint8_t charset = 1;  // DEFAULT_CHARSET
    TFontPitch pitch = TFontPitch::fpDefault;
    std::int32_t pixelsPerInch = kScreenPixelsPerInch;

    // Windows' font height: the negative pixel height of the character cell.
    std::int32_t Height() const;
    void SetHeight(std::int32_t height);
    bool operator==(const TFont&) const = default;
};

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

class TBitmap;

class TBrush {
public:
    TColor color = clWhite;
    TBrushStyle style = TBrushStyle::bsSolid;
    const TBitmap* bitmap = nullptr;  // not owned
    // Setting a colour makes a clear brush solid, as the original run-time did.
    void SetColor(TColor c) {
        color = c;
        if (style == TBrushStyle::bsClear) {
            style = TBrushStyle::bsSolid;
        }
    }
    bool operator==(const TBrush&) const = default;
};

enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psClear };
enum class TPenMode : std::uint8_t { pmCopy, pmXor, pmNot };

class TPen {
public:
    TColor color = clBlack;
    TPenMode mode = TPenMode::pmCopy;
    TPenStyle style = TPenStyle::psSolid;
    std::int32_t width = 1;
    bool operator==(const TPen&) const = default;
};

}  // namespace gui
