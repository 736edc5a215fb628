#include "toolkit/graphics/ZemBitmap.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

const char kUnsupportedBitmapFormat[] = "Unsupported bitmap format";
const char kInvalidLayerSize[] = "Invalid Layer Size";

void Require(const TLayerBitmap& bitmap, std::initializer_list<TPixelFormat> formats) {
    if (std::find(formats.begin(), formats.end(), bitmap.PixelFormat()) == formats.end()) {
        throw EInvalidGraphic(std::string(kUnsupportedBitmapFormat));
    }
}

}  // namespace

TLayerArea::TLayerArea(const TLayerBitmap& bitmap, const gui::TRect& rect) {
    left = std::max(0, rect.left);
    top = std::max(0, rect.top);
    const std::int32_t right = std::min(bitmap.Width(), rect.right);
    const std::int32_t bottom = std::min(bitmap.Height(), rect.bottom);
    width = std::max(0, right - left);
    height = std::max(0, bottom - top);
}

// ---- colour layers ----

TRGBBitmapLayer::TRGBBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect)
    : m_bitmap(bitmap),
      m_area((Require(bitmap, {TPixelFormat::pf24bit, TPixelFormat::pf32bit}), bitmap), rect),
      m_bytesPerPixel(bitmap.PixelFormat() == TPixelFormat::pf24bit ? 3 : 4) {}

std::uint8_t* TRGBBitmapLayer::BeginRow(std::int32_t y) {
    m_cursor =
        m_bitmap.ScanLine(y + m_area.top) + static_cast<std::size_t>(m_area.left) * m_bytesPerPixel;
    return m_cursor;
}

std::uint8_t* TRGBBitmapLayer::NextPixel(std::int32_t step) {
    m_cursor += static_cast<std::ptrdiff_t>(step) * m_bytesPerPixel;
    return m_cursor;
}

TPaletteBitmapLayer::TPaletteBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect)
    : m_bitmap(bitmap),
      m_area((Require(bitmap, {TPixelFormat::pf8bit}), bitmap), rect),
      m_table(256 * 4, 0) {
    // Pixels whose value lies past the palette's entries show black.
    const std::size_t count = std::min<std::size_t>(bitmap.palette.size(), 256);
    for (std::size_t i = 0; i < count; ++i) {
        const gui::TColor c = bitmap.palette[i];
        m_table[4 * i] = (c >> 16) & 0xFF;
        m_table[4 * i + 1] = (c >> 8) & 0xFF;
        m_table[4 * i + 2] = c & 0xFF;
    }
}

std::uint8_t* TPaletteBitmapLayer::Entry() {
    return m_table.data() + 4 * static_cast<std::size_t>(*m_cursor);
}

std::uint8_t* TPaletteBitmapLayer::BeginRow(std::int32_t y) {
    m_cursor = m_bitmap.ScanLine(y + m_area.top) + m_area.left;
    return Entry();
}

std::uint8_t* TPaletteBitmapLayer::NextPixel(std::int32_t step) {
    m_cursor += step;
    return Entry();
}

T16BitPixelsBitmapLayer::T16BitPixelsBitmapLayer(TLayerBitmap& bitmap, const gui::TRect& rect)
    : m_bitmap(bitmap),
      m_area((Require(bitmap, {TPixelFormat::pf16bit}), bitmap), rect),
      m_row(static_cast<std::size_t>(m_area.width) * 4 + 4, 0) {}

std::uint8_t* T16BitPixelsBitmapLayer::BeginRow(std::int32_t y) {
    const std::uint8_t* line =
        m_bitmap.ScanLine(y + m_area.top) + static_cast<std::size_t>(m_area.left) * 2;
    for (std::int32_t x = 0; x < m_area.width; ++x) {
        const std::uint32_t p = line[2 * x] | (line[2 * x + 1] << 8);
        m_row[4 * x] = static_cast<std::uint8_t>((p & 31) * 255 / 31);
        m_row[4 * x + 1] = static_cast<std::uint8_t>(((p >> 5) & 63) * 255 / 63);
        m_row[4 * x + 2] = static_cast<std::uint8_t>((p >> 11) * 255 / 31);
    }
    m_position = 0;
    return m_row.data();
}

std::uint8_t* T16BitPixelsBitmapLayer::NextPixel(std::int32_t step) {
    m_position += static_cast<std::size_t>(step) * 4;
    return m_row.data() + std::min(m_position, m_row.size() - 4);
}

TFixedBackgroundColorLayer::TFixedBackgroundColorLayer(gui::TColor color) {
    const gui::TColor rgb = gui::ResolveSystemColor(color);
    m_pixel[0] = (rgb >> 16) & 0xFF;
    m_pixel[1] = (rgb >> 8) & 0xFF;
    m_pixel[2] = rgb & 0xFF;
}

// ---- alpha layers ----

T32BitBitmapAlphaLayer::T32BitBitmapAlphaLayer(const TLayerBitmap& bitmap, const gui::TRect& rect)
    : m_bitmap(bitmap), m_area((Require(bitmap, {TPixelFormat::pf32bit}), bitmap), rect) {}

const std::uint8_t* T32BitBitmapAlphaLayer::BeginRow(std::int32_t y) {
    m_cursor = m_bitmap.ScanLine(y + m_area.top) + static_cast<std::size_t>(m_area.left) * 4 + 3;
    return m_cursor;
}

const std::uint8_t* T32BitBitmapAlphaLayer::NextPixel(std::int32_t step) {
    m_cursor += static_cast<std::ptrdiff_t>(step) * 4;
    return m_cursor;
}

TMaskBitmapAlphaLayer::TMaskBitmapAlphaLayer(const TLayerBitmap& mask, const gui::TRect& rect)
    : m_mask(mask), m_area((Require(mask, {TPixelFormat::pf8bit}), mask), rect) {}

const std::uint8_t* TMaskBitmapAlphaLayer::BeginRow(std::int32_t y) {
    m_cursor = m_mask.ScanLine(y + m_area.top) + m_area.left;
    return m_cursor;
}

const std::uint8_t* TMaskBitmapAlphaLayer::NextPixel(std::int32_t step) {
    m_cursor += step;
    return m_cursor;
}

TFixedAlphaLayer::TFixedAlphaLayer(std::int32_t percent, std::unique_ptr<TAlphaLayer> inner)
    : m_inner(std::move(inner)),
      m_level(static_cast<std::uint32_t>(std::clamp(percent, 0, 100)) * 255 / 100) {}

const std::uint8_t* TFixedAlphaLayer::Level(const std::uint8_t* inner) {
    const std::uint32_t a = inner != nullptr ? *inner : 255;
    m_value = static_cast<std::uint8_t>(a * m_level / 255);
    return &m_value;
}

const std::uint8_t* TFixedAlphaLayer::BeginRow(std::int32_t y) {
    return Level(m_inner ? m_inner->BeginRow(y) : nullptr);
}

const std::uint8_t* TFixedAlphaLayer::NextPixel(std::int32_t step) {
    return Level(m_inner ? m_inner->NextPixel(step) : nullptr);
}

// ---- stretched layers ----

TStretchCursor::TStretchCursor(std::int32_t innerSize, std::int32_t targetSize)
    : scale(innerSize > 0 && targetSize > 0 ? static_cast<double>(targetSize) / innerSize : 1.0) {}

std::int32_t TStretchCursor::SourceIndex(std::int32_t target) const {
    return static_cast<std::int32_t>(std::floor(target / scale));
}

TStrectchedColorLayer::TStrectchedColorLayer(TColorLayer* inner, std::int32_t width,
                                             std::int32_t height, bool owns)
    : m_inner(inner),
      m_owns(owns),
      m_width(width),
      m_height(height),
      m_sx(inner->GetWidth(), width),
      m_sy(inner->GetHeight(), height) {}

TStrectchedColorLayer::~TStrectchedColorLayer() {
    if (m_owns) {
        delete m_inner;
    }
}

std::uint8_t* TStrectchedColorLayer::BeginRow(std::int32_t y) {
    m_column = 0;
    m_source = 0;
    m_current = m_inner->BeginRow(m_sy.SourceIndex(y));
    return m_current;
}

std::uint8_t* TStrectchedColorLayer::NextPixel(std::int32_t step) {
    m_column += step;
    const std::int32_t source = m_sx.SourceIndex(m_column);
    if (source > m_source) {
        m_current = m_inner->NextPixel(source - m_source);
        m_source = source;
    }
    return m_current;
}

TStrectchedAlphaLayer::TStrectchedAlphaLayer(TAlphaLayer* inner, std::int32_t width,
                                             std::int32_t height, bool owns)
    : m_inner(inner),
      m_owns(owns),
      m_width(width),
      m_height(height),
      m_sx(inner->GetWidth(), width),
      m_sy(inner->GetHeight(), height) {}

TStrectchedAlphaLayer::~TStrectchedAlphaLayer() {
    if (m_owns) {
        delete m_inner;
    }
}

const std::uint8_t* TStrectchedAlphaLayer::BeginRow(std::int32_t y) {
    m_column = 0;
    m_source = 0;
    m_current = m_inner->BeginRow(m_sy.SourceIndex(y));
    return m_current;
}

const std::uint8_t* TStrectchedAlphaLayer::NextPixel(std::int32_t step) {
    m_column += step;
    const std::int32_t source = m_sx.SourceIndex(m_column);
    if (source > m_source) {
        m_current = m_inner->NextPixel(source - m_source);
        m_source = source;
    }
    return m_current;
}

std::unique_ptr<TColorLayer> CreateColorLayer(TLayerBitmap& bitmap, const gui::TRect& rect) {
    switch (bitmap.PixelFormat()) {
        case TPixelFormat::pf8bit:
            return std::make_unique<TPaletteBitmapLayer>(bitmap, rect);
        case TPixelFormat::pf16bit:
            return std::make_unique<T16BitPixelsBitmapLayer>(bitmap, rect);
        case TPixelFormat::pf24bit:
        case TPixelFormat::pf32bit:
            return std::make_unique<TRGBBitmapLayer>(bitmap, rect);
        default:
            throw EUnsupportedBitmapPixelFormat(std::string("Unsupported layer pixel format"));
    }
}

void Compose(TColorLayer& source, TColorLayer& background, TColorLayer& destination,
             TAlphaLayer& alpha) {
    std::int32_t width = std::min(source.GetWidth(), destination.GetWidth());
    std::int32_t height = std::min(source.GetHeight(), destination.GetHeight());
    if (alpha.GetWidth() < width || alpha.GetHeight() < height) {
        throw EInvalidGraphic(std::string(kInvalidLayerSize));
    }
    width = std::min(width, background.GetWidth());
    height = std::min(height, background.GetHeight());
    if (background.GetWidth() < width || background.GetHeight() < height) {
        throw EInvalidGraphic(std::string(kInvalidLayerSize));
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* s = source.BeginRow(y);
        std::uint8_t* b = background.BeginRow(y);
        std::uint8_t* d = destination.BeginRow(y);
        const std::uint8_t* a = alpha.BeginRow(y);
        for (std::int32_t x = 0; x < width; ++x) {
            if (x > 0) {
                s = source.NextPixel(1);
                b = background.NextPixel(1);
                d = destination.NextPixel(1);
                a = alpha.NextPixel(1);
            }
            const std::uint32_t level = *a;
            if (level == 255) {
                std::copy(s, s + 3, d);
            } else if (level == 0) {
                std::copy(b, b + 3, d);
            } else {
                for (int c = 0; c < 3; ++c) {
                    d[c] = static_cast<std::uint8_t>((level * s[c] + (255 - level) * b[c]) / 255);
                }
            }
        }
    }
}

// ---- TZemBitmap ----

TLayerBitmap& TZemBitmap::Mask() {
    if (!m_mask) {
        m_mask = std::make_unique<TLayerBitmap>(0, 0, TPixelFormat::pf8bit);
    }
    return *m_mask;
}

bool TZemBitmap::GetTransparent() const {
    return m_mask != nullptr || PixelFormat() == TPixelFormat::pf32bit || opacity < 100 ||
           transparent;
}

void TZemBitmap::Assign(const TZemBitmap& source) {
    if (&source == this) {
        return;
    }
    TLayerBitmap::operator=(source);
    m_mask = source.m_mask ? std::make_unique<TLayerBitmap>(*source.m_mask) : nullptr;
    backgroundColor = source.backgroundColor;
    opacity = source.opacity;
    transparent = source.transparent;
}

void TZemBitmap::Assign(const TLayerBitmap& source) {
    if (&source == this) {
        return;
    }
    m_mask.reset();
    opacity = 100;
    TLayerBitmap::operator=(source);
}

void TZemBitmap::Assign(const gui::TBitmap& source) {
    m_mask.reset();
    opacity = 100;
    palette.clear();
    const std::int32_t width = source.Width();
    const std::int32_t height = source.Height();
    if (!source.transparent) {
        TLayerBitmap copy;
        copy.LoadFromBitmap(source);
        copy.SetPixelFormat(TPixelFormat::pf24bit);
        TLayerBitmap::operator=(copy);
        return;
    }
    // Drawn on white and on black: the difference of the two gives the alpha, the black one the
    // colour times alpha.
    gui::TBitmap white(width, height);
    gui::TBitmap black(width, height);
    white.Canvas().brush.color = gui::clWhite;
    white.Canvas().FillRect(gui::Bounds(0, 0, width, height));
    white.Canvas().Draw(0, 0, source);
    black.Canvas().brush.color = gui::clBlack;
    black.Canvas().FillRect(gui::Bounds(0, 0, width, height));
    black.Canvas().Draw(0, 0, source);
    TLayerBitmap wh;
    TLayerBitmap bk;
    wh.LoadFromBitmap(white);
    bk.LoadFromBitmap(black);
    TLayerBitmap result(width, height, TPixelFormat::pf32bit);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* w = wh.ScanLine(y);
        const std::uint8_t* k = bk.ScanLine(y);
        std::uint8_t* r = result.ScanLine(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t d = static_cast<std::uint8_t>(w[4 * x] - k[4 * x]);
            const std::uint32_t a = 255u - d;
            if (a == 0) {
                r[4 * x] = r[4 * x + 1] = r[4 * x + 2] = 255;
                r[4 * x + 3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                r[4 * x + c] = static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(255, k[4 * x + c] * 255u / a));
            }
            r[4 * x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    TLayerBitmap::operator=(result);
}

void TZemBitmap::DrawTo(TLayerBitmap& target, const gui::TRect& sourceRect,
                        const gui::TRect& destRect) {
    if (sourceRect.IsEmpty() || destRect.IsEmpty()) {
        return;
    }
    target.SetPixelFormat(TPixelFormat::pf24bit);
    if (PixelFormat() == TPixelFormat::pfDevice) {
        SetPixelFormat(TPixelFormat::pf24bit);
    }
    const bool stretch =
        sourceRect.Width() != destRect.Width() || sourceRect.Height() != destRect.Height();
    std::unique_ptr<TColorLayer> source = CreateColorLayer(*this, sourceRect);
    if (stretch) {
        source = std::make_unique<TStrectchedColorLayer>(source.release(), destRect.Width(),
                                                         destRect.Height(), true);
    }
    std::unique_ptr<TColorLayer> background;
    if (backgroundColor == gui::clNone) {
        background = std::make_unique<TRGBBitmapLayer>(target, destRect);
    } else {
        background = std::make_unique<TFixedBackgroundColorLayer>(backgroundColor);
    }
    std::unique_ptr<TAlphaLayer> alpha;
    if (PixelFormat() == TPixelFormat::pf32bit) {
        alpha = std::make_unique<T32BitBitmapAlphaLayer>(*this, sourceRect);
    } else if (m_mask && !m_mask->Empty()) {
        alpha = std::make_unique<TMaskBitmapAlphaLayer>(*m_mask, sourceRect);
    }
    if (opacity < 100 || !alpha) {
        alpha = std::make_unique<TFixedAlphaLayer>(opacity, std::move(alpha));
    }
    if (stretch && alpha->GetWidth() != kUnboundedLayer) {
        alpha = std::make_unique<TStrectchedAlphaLayer>(alpha.release(), destRect.Width(),
                                                        destRect.Height(), true);
    }
    TRGBBitmapLayer destination(target, destRect);
    if (source->GetWidth() > 0 && source->GetHeight() > 0 && destination.GetWidth() > 0 &&
        destination.GetHeight() > 0) {
        Compose(*source, *background, destination, *alpha);
    }
}

void TZemBitmap::DrawOnBitmap(TLayerBitmap& target, std::int32_t x, std::int32_t y) {
    DrawTo(target, gui::Bounds(0, 0, Width(), Height()), gui::Bounds(x, y, Width(), Height()));
}

void TZemBitmap::Draw(gui::TCanvas& canvas, const gui::TRect& rect) {
    if (rect.IsEmpty() || Empty()) {
        return;
    }
    gui::TBitmap under(rect.Width(), rect.Height());
    under.Canvas().CopyRect(gui::Bounds(0, 0, rect.Width(), rect.Height()), canvas, rect);
    TLayerBitmap pixels;
    pixels.LoadFromBitmap(under);
    pixels.SetPixelFormat(TPixelFormat::pf24bit);
    DrawTo(pixels, gui::Bounds(0, 0, Width(), Height()),
           gui::Bounds(0, 0, rect.Width(), rect.Height()));
    pixels.SaveToBitmap(under);
    canvas.Draw(rect.left, rect.top, under);
}

}  // namespace toolkit
