// Bitmaps that draw themselves with transparency: per-pixel alpha from their own 32-bit alpha
// channel, from an 8-bit mask or from a uniform opacity, blended in software over what lies
// under them or over a fixed background colour, row by row through layer objects that present
// any pixel source as rows of colour triples (blue, green, red) or of alpha bytes, optionally
// stretched by nearest-neighbour sampling. Not thread-safe: layers are cursors of one caller.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/graphics/LayerBitmap.h"

namespace toolkit {

class EBitmapLayerException : public vcl::ExceptionT<EBitmapLayerException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EBitmapLayerException";
    using ExceptionT::ExceptionT;
};

class EUnsupportedBitmapPixelFormat
    : public vcl::ExceptionT<EUnsupportedBitmapPixelFormat, EBitmapLayerException> {
public:
    static constexpr char kClassName[] = "EUnsupportedBitmapPixelFormat";
    using ExceptionT::ExceptionT;
};

inline constexpr std::int32_t kUnboundedLayer = 0x7FFFFFFF;

// A row cursor over colour triples: the pointer addresses blue, green, red.
class TColorLayer {
public:
    virtual ~TColorLayer() = default;
    virtual std::int32_t GetHeight() = 0;
    virtual std::int32_t GetWidth() = 0;
    virtual std::uint8_t* BeginRow(std::int32_t y) = 0;
    virtual std::uint8_t* NextPixel(std::int32_t step) = 0;
};

// A row cursor over alpha bytes (0 transparent, 255 opaque).
class TAlphaLayer {
public:
    virtual ~TAlphaLayer() = default;
    virtual std::int32_t GetHeight() = 0;
    virtual std::int32_t GetWidth() = 0;
    virtual const std::uint8_t* BeginRow(std::int32_t y) = 0;
    virtual const std::uint8_t* NextPixel(std::int32_t step) = 0;
};

// The rectangle of a bitmap a layer covers, clipped to the bitmap.
struct TLayerArea {
    TLayerArea(const TLayerBitmap& bitmap, const gui::TRect& rect);
    std::int32_t left, top, width, height;
};

class TRGBBitmapLayer : public TColorLayer {
public:
    // 24- or 32-bit bitmaps; others raise EInvalidGraphic "Unsupported bitmap format".
    TRGBBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect);
    std::int32_t GetHeight() override { return m_area.height; }
    std::int32_t GetWidth() override { return m_area.width; }
    std::uint8_t* BeginRow(std::int32_t y) override;
    std::uint8_t* NextPixel(std::int32_t step) override;

private:
    TLayerBitmap& m_bitmap;
    TLayerArea m_area;
    std::int32_t m_bytesPerPixel;
    std::uint8_t* m_cursor = nullptr;
};

class TPaletteBitmapLayer : public TColorLayer {
public:
    TPaletteBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect);
    std::int32_t GetHeight() override { return m_area.height; }
    std::int32_t GetWidth() override { return m_area.width; }
    std::uint8_t* BeginRow(std::int32_t y) override;
    std::uint8_t* NextPixel(std::int32_t step) override;

private:
    std::uint8_t* Entry();
    TLayerBitmap& m_bitmap;
    TLayerArea m_area;
    // 4 bytes an entry: blue, green, red, 0; 256 entries (those past the palette black).
    std::vector<std::uint8_t> m_table;
    const std::uint8_t* m_cursor = nullptr;
};

class T16BitPixelsBitmapLayer : public TColorLayer {
public:
    T16BitPixelsBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect);
    std::int32_t GetHeight() override { return m_area.height; }
    std::int32_t GetWidth() override { return m_area.width; }
    std::uint8_t* BeginRow(std::int32_t y) override;
    std::uint8_t* NextPixel(std::int32_t step) override;

private:
    TLayerBitmap& m_bitmap;
    TLayerArea m_area;
    std::vector<std::uint8_t> m_row;
    std::size_t m_position = 0;
};

class TFixedBackgroundColorLayer : public TColorLayer {
public:
    explicit TFixedBackgroundColorLayer(gui::TColor color);
    std::int32_t GetHeight() override { return kUnboundedLayer; }
    std::int32_t GetWidth() override { return kUnboundedLayer; }
    std::uint8_t* BeginRow(std::int32_t) override { return m_pixel; }
    std::uint8_t* NextPixel(std::int32_t) override { return m_pixel; }

private:
    std::uint8_t m_pixel[3];
};

class T32BitBitmapAlphaLayer : public TAlphaLayer {
public:
    T32BitBitmapAlphaLayer(const TLayerBitmap& bitmap, const gui::TRect& rect);
    std::int32_t GetHeight() override { return m_area.height; }
    std::int32_t GetWidth() override { return m_area.width; }
    const std::uint8_t* BeginRow(std::int32_t y) override;
    const std::uint8_t* NextPixel(std::int32_t step) override;

private:
    const TLayerBitmap& m_bitmap;
    TLayerArea m_area;
    const std::uint8_t* m_cursor = nullptr;
};

class TMaskBitmapAlphaLayer : public TAlphaLayer {
public:
    TMaskBitmapAlphaLayer(const TLayerBitmap& mask, const gui::TRect& rect);
    std::int32_t GetHeight() override { return m_area.height; }
    std::int32_t GetWidth() override { return m_area.width; }
    const std::uint8_t* BeginRow(std::int32_t y) override;
    const std::uint8_t* NextPixel(std::int32_t step) override;

private:
    const TLayerBitmap& m_mask;
    TLayerArea m_area;
    const std::uint8_t* m_cursor = nullptr;
};

class TFixedAlphaLayer : public TAlphaLayer {
public:
    // Percent 0..100 of the inner alpha (255 without an inner layer).
    TFixedAlphaLayer(std::int32_t percent, std::unique_ptr<TAlphaLayer> inner = nullptr);
    std::int32_t GetHeight() override { return m_inner ? m_inner->GetHeight() : kUnboundedLayer; }
    std::int32_t GetWidth() override { return m_inner ? m_inner->GetWidth() : kUnboundedLayer; }
    const std::uint8_t* BeginRow(std::int32_t y) override;
    const std::uint8_t* NextPixel(std::int32_t step) override;

private:
    const std::uint8_t* Level(const std::uint8_t* inner);
    std::unique_ptr<TAlphaLayer> m_inner;
    std::uint32_t m_level;
    std::uint8_t m_value = 0;
};

// The nearest-neighbour scaling of both stretched layers: destination pixel x shows source pixel
// floor(x / scale).
class TStretchCursor {
public:
    TStretchCursor(std::int32_t innerSize, std::int32_t targetSize);
    std::int32_t SourceIndex(std::int32_t target) const;
    double scale;
};

class TStrectchedColorLayer : public TColorLayer {
public:
    // Owns the inner layer when owns is true (else the caller keeps it alive).
    TStrectchedColorLayer(TColorLayer* inner, std::int32_t width, std::int32_t height, bool owns);
    ~TStrectchedColorLayer() override;
    std::int32_t GetHeight() override { return m_height; }
    std::int32_t GetWidth() override { return m_width; }
    std::uint8_t* BeginRow(std::int32_t y) override;
    std::uint8_t* NextPixel(std::int32_t step) override;

private:
    TColorLayer* m_inner;
    bool m_owns;
    std::int32_t m_width, m_height;
    TStretchCursor m_sx, m_sy;
    std::int32_t m_column = 0;
    std::int32_t m_source = 0;
    std::uint8_t* m_current = nullptr;
};

class TStrectchedAlphaLayer : public TAlphaLayer {
public:
    TStrectchedAlphaLayer(TAlphaLayer* inner, std::int32_t width, std::int32_t height, bool owns);
    ~TStrectchedAlphaLayer() override;
    std::int32_t GetHeight() override { return m_height; }
    std::int32_t GetWidth() override { return m_width; }
    const std::uint8_t* BeginRow(std::int32_t y) override;
    const std::uint8_t* NextPixel(std::int32_t step) override;

private:
    TAlphaLayer* m_inner;
    bool m_owns;
    std::int32_t m_width, m_height;
    TStretchCursor m_sx, m_sy;
    std::int32_t m_column = 0;
    std::int32_t m_source = 0;
    const std::uint8_t* m_current = nullptr;
};

// The colour layer for the bitmap's format (8, 16, 24, 32 bits); others raise
// EUnsupportedBitmapPixelFormat "Unsupported layer pixel format".
std::unique_ptr<TColorLayer> CreateColorLayer(TLayerBitmap& bitmap, const gui::TRect& rect);

// Blends source over background into destination through the alpha layer, over the area
// common to source and destination (raises EInvalidGraphic "Invalid Layer Size" when the alpha
// or the background layer is smaller than that area).
void Compose(TColorLayer& source, TColorLayer& background, TColorLayer& destination,
             TAlphaLayer& alpha);

class TZemBitmap : public TLayerBitmap {
public:
    TZemBitmap() = default;
    TZemBitmap(std::int32_t width, std::int32_t height, TPixelFormat format = TPixelFormat::pf24bit)
        : TLayerBitmap(width, height, format) {}
    TZemBitmap(const TZemBitmap& source) : TLayerBitmap(source) { Assign(source); }
    TZemBitmap& operator=(const TZemBitmap& source) {
        Assign(source);
        return *this;
    }

    // gui::clNone ($1FFFFFFF): blended over the destination's own pixels.
    gui::TColor backgroundColor = gui::clNone;
    // 0..100.
    std::int32_t opacity = 100;
    // The 8-bit mask (made empty on first request).
    TLayerBitmap& Mask();
    bool HasMask() const { return m_mask != nullptr; }
    void FreeMask() { m_mask.reset(); }
    // True with a mask, as a 32-bit bitmap, below full opacity or when marked transparent.
    bool GetTransparent() const;
    bool transparent = false;

    void Assign(const TZemBitmap& source);
    // A plain bitmap: the mask goes, opacity 100, then its pixels.
    void Assign(const TLayerBitmap& source);
    // A window-toolkit picture: one with transparency becomes 32 bits with alpha, recovered
    // from the picture drawn on white and on black; an opaque one is copied as it is.
    void Assign(const gui::TBitmap& source);

    // Blends the whole bitmap, stretched to rect, over what the canvas shows there.
    void Draw(gui::TCanvas& canvas, const gui::TRect& rect);
    // Blends the whole bitmap, unscaled, into target with its top-left at (x, y); the target
    // becomes 24-bit.
    void DrawOnBitmap(TLayerBitmap& target, std::int32_t x, std::int32_t y);
    // The core of both: sourceRect of this bitmap into destRect of target.
    void DrawTo(TLayerBitmap& target, const gui::TRect& sourceRect, const gui::TRect& destRect);

private:
    std::unique_ptr<TLayerBitmap> m_mask;
};

}  // namespace toolkit
