// A bitmap in memory with a pixel format of its own (8-bit with a palette, 16-bit 5-6-5, 24-bit
// and 32-bit with alpha, rows of bytes in the order blue, green, red[, alpha]), the form in which
// the toolkit blends, tints and resamples pictures; converted from and to the window toolkit's
// bitmaps at the edges. Not thread-safe: one owner at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "vcl/Exception.h"

namespace toolkit {

class EInvalidGraphic : public vcl::ExceptionT<EInvalidGraphic, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EInvalidGraphic";
    using ExceptionT::ExceptionT;
};

enum class TPixelFormat : std::uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit
};

// Bits a pixel of the format (pfDevice counts as 32).
std::int32_t BitsPerPixel(TPixelFormat format);

class TLayerBitmap {
public:
    TLayerBitmap() = default;
    TLayerBitmap(std::int32_t width, std::int32_t height,
                 TPixelFormat format = TPixelFormat::pf24bit);
    virtual ~TLayerBitmap() = default;
    TLayerBitmap(const TLayerBitmap&) = default;
    TLayerBitmap& operator=(const TLayerBitmap&) = default;

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    TPixelFormat PixelFormat() const { return m_format; }
    // A new size; the pixels are zero (black, alpha 0).
    void SetSize(std::int32_t width, std::int32_t height);
    // Converts the pixels: from any format that has a colour layer to 24 or 32 bits (alpha 255
    // when there was none) and from 32 to 24; to any other format the pixels become zero.
    void SetPixelFormat(TPixelFormat format);
    std::int32_t RowBytes() const { return m_rowBytes; }
    std::uint8_t* ScanLine(std::int32_t y) {
        return m_bytes.data() + static_cast<std::size_t>(y) * m_rowBytes;
    }
    const std::uint8_t* ScanLine(std::int32_t y) const {
        return m_bytes.data() + static_cast<std::size_t>(y) * m_rowBytes;
    }
    // The palette of an 8-bit bitmap, colours as $00BBGGRR (at most 256 are used).
    std::vector<gui::TColor> palette;

    // Fills every pixel with the colour (system colours resolved); a 32-bit bitmap gets alpha 255.
    void Fill(gui::TColor color);
    // The colour of a pixel as $00BBGGRR (through the palette for 8 bits; black outside).
    gui::TColor PixelColor(std::int32_t x, std::int32_t y) const;
    std::uint8_t PixelAlpha(std::int32_t x, std::int32_t y) const;
    void SetPixelColor(std::int32_t x, std::int32_t y, gui::TColor color, std::uint8_t alpha = 255);

    // From a window-toolkit bitmap: 32 bits with its alpha.
    void LoadFromBitmap(const gui::TBitmap& bitmap);
    // Into a window-toolkit bitmap (a 32-bit bitmap keeps its alpha, other formats are opaque).
    void SaveToBitmap(gui::TBitmap& bitmap) const;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    TPixelFormat m_format = TPixelFormat::pf24bit;
    std::int32_t m_rowBytes = 0;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace toolkit
