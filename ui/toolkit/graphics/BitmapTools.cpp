#include "toolkit/graphics/BitmapTools.h"

#include <algorithm>
#include <cmath>

#include "toolkit/render/GraphicalObject.h"

namespace toolkit {
namespace {

// One bilinear pass of a 24-bit source into a 24-bit target of the given size.
void Resample(const TLayerBitmap& source, TLayerBitmap& target, std::int32_t width,
              std::int32_t height) {
    target.SetPixelFormat(TPixelFormat::pf24bit);
    target.SetSize(width, height);
    const std::int32_t sw = source.Width();
    const std::int32_t sh = source.Height();
    const double fx = static_cast<double>(sw) / width;
    const double fy = static_cast<double>(sh) / height;
    for (std::int32_t y = 0; y < height; ++y) {
        const double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, static_cast<double>(sh - 1));
        const std::int32_t y0 = static_cast<std::int32_t>(sy);
        const std::int32_t y1 = std::min(y0 + 1, sh - 1);
        const double wy = sy - y0;
        const std::uint8_t* r0 = source.ScanLine(y0);
        const std::uint8_t* r1 = source.ScanLine(y1);
        std::uint8_t* out = target.ScanLine(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, static_cast<double>(sw - 1));
            const std::int32_t x0 = static_cast<std::int32_t>(sx);
            const std::int32_t x1 = std::min(x0 + 1, sw - 1);
            const double wx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                const double top = r0[3 * x0 + c] * (1 - wx) + r0[3 * x1 + c] * wx;
                const double bottom = r1[3 * x0 + c] * (1 - wx) + r1[3 * x1 + c] * wx;
                out[3 * x + c] =
                    static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
}

}  // namespace

void ResizeBitmap(TLayerBitmap& source, TLayerBitmap& target, std::int32_t width,
                  std::int32_t height, std::int32_t stepFactor) {
    source.SetPixelFormat(TPixelFormat::pf24bit);
    target.SetPixelFormat(TPixelFormat::pf24bit);
    if (width <= 0 || height <= 0 || source.Empty()) {
        target.SetSize(0, 0);
        return;
    }
    if (stepFactor < 2) {
        Resample(source, target, width, height);
        return;
    }
    // Shrinking by more than the factor goes in steps, each at most the factor smaller.
    TLayerBitmap current = source;
    while (current.Width() > width * stepFactor || current.Height() > height * stepFactor) {
        TLayerBitmap next;
        Resample(current, next, std::max(width, current.Width() / stepFactor),
                 std::max(height, current.Height() / stepFactor));
        current = std::move(next);
    }
    Resample(current, target, width, height);
}

void TintBitmap(gui::TColor color, TLayerBitmap& bitmap, std::int32_t amount,
                const gui::TRect* rect) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const gui::TColor rgb = gui::ResolveSystemColor(color);
    const std::int32_t tint[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    const gui::TRect whole = gui::Bounds(0, 0, bitmap.Width(), bitmap.Height());
    gui::TRect area = whole;
    if (rect != nullptr && !gui::IntersectRect(area, whole, *rect)) {
        return;
    }
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (std::int32_t x = area.left; x < area.right; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::int32_t value = row[3 * x + c];
                row[3 * x + c] = static_cast<std::uint8_t>(
                    std::clamp(value + (tint[c] - value) * amount / 256, 0, 255));
            }
        }
    }
}

bool TMaskedBitmap::LoadFromResourceName(const std::string& /*module*/,
                                         const std::string& imageName,
                                         const std::string& maskName) {
    gui::TBitmap picture;
    gui::TBitmap alpha;
    if (!LoadGlyphResource(imageName, picture) || !LoadGlyphResource(maskName, alpha)) {
        image.SetSize(0, 0);
        mask.SetSize(0, 0);
        return false;
    }
    return Load(picture, alpha);
}

bool TMaskedBitmap::Load(const gui::TBitmap& picture, const gui::TBitmap& alpha) {
    if (picture.Empty() || picture.Width() != alpha.Width() || picture.Height() != alpha.Height()) {
        image.SetSize(0, 0);
        mask.SetSize(0, 0);
        return false;
    }
    image.LoadFromBitmap(picture);
    image.SetPixelFormat(TPixelFormat::pf24bit);
    mask = TLayerBitmap(alpha.Width(), alpha.Height(), TPixelFormat::pf8bit);
    const std::vector<std::uint32_t> pixels = alpha.Pixels();
    for (std::int32_t y = 0; y < mask.Height(); ++y) {
        std::uint8_t* row = mask.ScanLine(y);
        for (std::int32_t x = 0; x < mask.Width(); ++x) {
            row[x] = (pixels[static_cast<std::size_t>(y) * mask.Width() + x] >> 16) & 0xFF;
        }
    }
    return true;
}

void TMaskedBitmap::DrawOnBitmap(TLayerBitmap& target, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height) const {
    target.SetPixelFormat(TPixelFormat::pf24bit);
    if (width <= 0 || width > Width()) {
        width = Width();
    }
    if (height <= 0 || height > Height()) {
        height = Height();
    }
    for (std::int32_t sy = 0; sy < height; ++sy) {
        const std::int32_t ty = y + sy;
        if (ty < 0 || ty >= target.Height()) {
            continue;
        }
        const std::uint8_t* source = image.ScanLine(sy);
        const std::uint8_t* alpha = mask.ScanLine(sy);
        std::uint8_t* out = target.ScanLine(ty);
        for (std::int32_t sx = 0; sx < width; ++sx) {
            const std::int32_t tx = x + sx;
            if (tx < 0 || tx >= target.Width()) {
                continue;
            }
            const std::uint32_t a = alpha[sx];
            if (a == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& d = out[3 * tx + c];
                d = a == 255
                        ? source[3 * sx + c]
                        : static_cast<std::uint8_t>((source[3 * sx + c] * a + d * (255 - a)) / 256);
            }
        }
    }
}

TMaskedBitmap* TMaskedImageList::GetBitmap(std::int32_t index) const {
    return index >= 0 && index < Count() ? m_images[static_cast<std::size_t>(index)].get()
                                         : nullptr;
}

std::int32_t TMaskedImageList::Add(std::unique_ptr<TMaskedBitmap> bitmap) {
    m_images.push_back(std::move(bitmap));
    return Count() - 1;
}

}  // namespace toolkit
