#include "toolkit/graphics/LayerBitmap.h"

#include <algorithm>

namespace toolkit {

std::int32_t BitsPerPixel(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf1bit:
            return 1;
        case TPixelFormat::pf4bit:
            return 4;
        case TPixelFormat::pf8bit:
            return 8;
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit:
            return 16;
        case TPixelFormat::pf24bit:
            return 24;
        default:
            return 32;
    }
}

TLayerBitmap::TLayerBitmap(std::int32_t width, std::int32_t height, TPixelFormat format)
    : m_format(format) {
    SetSize(width, height);
}

void TLayerBitmap::SetSize(std::int32_t width, std::int32_t height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // Rows padded to whole bytes only (no 4-byte alignment is needed here).
    m_rowBytes = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(m_width) * BitsPerPixel(m_format) + 7) / 8);
    m_bytes.assign(static_cast<std::size_t>(m_rowBytes) * static_cast<std::size_t>(m_height), 0);
}

void TLayerBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == m_format) {
        return;
    }
    const TLayerBitmap old = *this;
    m_format = format;
    SetSize(old.m_width, old.m_height);
    const bool fromColours =
        old.m_format == TPixelFormat::pf8bit || old.m_format == TPixelFormat::pf16bit ||
        old.m_format == TPixelFormat::pf24bit || old.m_format == TPixelFormat::pf32bit ||
        old.m_format == TPixelFormat::pfDevice;
    if (!fromColours || (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit)) {
        return;
    }
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            SetPixelColor(x, y, old.PixelColor(x, y), old.PixelAlpha(x, y));
        }
    }
}

void TLayerBitmap::Fill(gui::TColor color) {
    const gui::TColor rgb = gui::ResolveSystemColor(color);
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            SetPixelColor(x, y, rgb, 255);
        }
    }
}

gui::TColor TLayerBitmap::PixelColor(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    const std::uint8_t* row = ScanLine(y);
    auto rgb = [](std::uint32_t b, std::uint32_t g, std::uint32_t r) {
        return static_cast<gui::TColor>(r | (g << 8) | (b << 16));
    };
    switch (m_format) {
        case TPixelFormat::pf8bit: {
            const std::uint8_t index = row[x];
            return index < palette.size() ? palette[index] & 0xFFFFFF : 0;
        }
        case TPixelFormat::pf16bit: {
            const std::uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
            return rgb((p & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p >> 11) * 255 / 31);
        }
        case TPixelFormat::pf24bit:
            return rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice:
            return rgb(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
        default:
            return 0;
    }
}

std::uint8_t TLayerBitmap::PixelAlpha(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    if (m_format == TPixelFormat::pf32bit) {
        return ScanLine(y)[4 * x + 3];
    }
    return 255;
}

void TLayerBitmap::SetPixelColor(std::int32_t x, std::int32_t y, gui::TColor color,
                                 std::uint8_t alpha) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    std::uint8_t* row = ScanLine(y);
    const std::uint8_t r = color & 0xFF;
    const std::uint8_t g = (color >> 8) & 0xFF;
    const std::uint8_t b = (color >> 16) & 0xFF;
    switch (m_format) {
        case TPixelFormat::pf24bit:
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
            break;
        case TPixelFormat::pf32bit:
        case TPixelFormat::pfDevice:
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = m_format == TPixelFormat::pf32bit ? alpha : 0;
            break;
        case TPixelFormat::pf16bit: {
            const std::uint32_t p = ((r * 31 / 255) << 11) | ((g * 63 / 255) << 5) | (b * 31 / 255);
            row[2 * x] = p & 0xFF;
            row[2 * x + 1] = (p >> 8) & 0xFF;
            break;
        }
        default:
            break;
    }
}

void TLayerBitmap::LoadFromBitmap(const gui::TBitmap& bitmap) {
    m_format = TPixelFormat::pf32bit;
    palette.clear();
    SetSize(bitmap.Width(), bitmap.Height());
    const std::vector<std::uint32_t> argb = bitmap.Pixels();
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint8_t* row = ScanLine(y);
        for (std::int32_t x = 0; x < m_width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * m_width + x];
            row[4 * x] = p & 0xFF;
            row[4 * x + 1] = (p >> 8) & 0xFF;
            row[4 * x + 2] = (p >> 16) & 0xFF;
            row[4 * x + 3] = (p >> 24) & 0xFF;
        }
    }
}

void TLayerBitmap::SaveToBitmap(gui::TBitmap& bitmap) const {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(m_width) *
                                    static_cast<std::size_t>(m_height));
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            const gui::TColor c = PixelColor(x, y);
            const std::uint32_t r = c & 0xFF;
            const std::uint32_t g = (c >> 8) & 0xFF;
            const std::uint32_t b = (c >> 16) & 0xFF;
            argb[static_cast<std::size_t>(y) * m_width + x] =
                (static_cast<std::uint32_t>(PixelAlpha(x, y)) << 24) | (r << 16) | (g << 8) | b;
        }
    }
    bitmap.SetPixels(m_width, m_height, argb.data());
}

}  // namespace toolkit
