/*
 * Integer rectangle arithmetic, plus the conversion between a font's size in points and its height
 * in pixels, which is negative for a positive size.
 */
#include "gui/Graphics.h"

#include <algorithm>
#include <cstdint>

namespace gui {

TRect OffsetRect(TRect r, std::int32_t dx, std::int32_t dy) {
    return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

TRect InflateRect(TRect r, std::int32_t dx, std::int32_t dy) {
    return TRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
    out = TRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (out.IsEmpty()) {
        out = TRect{};
        return false;
    }
    return true;
}

std::int32_t TFont::Height() const {
    // -MulDiv(Size, PixelsPerInch, 72), rounded to nearest as MulDiv does.
    const std::int64_t num = static_cast<std::int64_t>(size) * pixelsPerInch;
    // Adding half the divisor before the truncating division rounds to nearest: size 8 at 96
    // pixels per inch gives (768 + 36) / 72 = 11, so the height is -11. SetHeight(-11) leads back
    // to 8.
    const std::int64_t rounded = (num >= 0 ? num + 36 : num - 36) / 72;
    return static_cast<std::int32_t>(-rounded);
}

void TFont::SetHeight(std::int32_t height) {
    const std::int64_t num = static_cast<std::int64_t>(-height) * 72;
    size = static_cast<std::int32_t>(
        (num >= 0 ? num + pixelsPerInch / 2 : num - pixelsPerInch / 2) / pixelsPerInch);
}

}  // namespace gui
