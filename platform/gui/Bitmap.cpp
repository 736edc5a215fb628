/*
 * Keeps each bitmap as a 32-bit premultiplied QImage, with loading, saving, raw pixel exchange and
 * an icon type built on top. The image is shared with the canvas that paints on it, so before
 * pixels are read or the image is replaced, EndPainting closes a painter still open on it. A
 * second copy with the key colour cut out is cached beside the image; code that changes the image
 * empties that copy, and DrawnImage builds it again when next asked.
 */
#include "gui/Bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "CanvasImpl.h"

namespace gui {

// Returns a reference into this object: the image itself, or the cached keyed copy. The copy is
// rebuilt when the resolved key or the size differs, so a changed system colour is noticed
// although the key passed in is the same.
const QImage& TBitmap::Impl::DrawnImage(bool transparent, TColor key) {
    EndPainting();
    if (!transparent) {
        return image;
    }
    const TColor rgbKey = ResolveSystemColor(key);
    if (keyedColor != rgbKey || keyed.size() != image.size() || keyed.isNull()) {
        keyed = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb match = qRgb(GetRValue(rgbKey), GetGValue(rgbKey), GetBValue(rgbKey));
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x) {
                // Alpha is masked off on both sides, so colour alone decides, and 0 is fully
                // transparent. The copy is straight ARGB32 because premultiplied channels are
                // scaled by alpha: half-transparent red would be stored near 0x80800000 and miss a
                // red key.
                if ((line[x] & 0xFFFFFF) == (match & 0xFFFFFF)) {
                    line[x] = 0;
                }
            }
        }
        keyedColor = rgbKey;
    }
    return keyed;
}

TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) {}

TBitmap::TBitmap(std::int32_t width, std::int32_t height) : TBitmap() {
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // The canvas may hold an open painter, which has to end before its image is destroyed.
    impl_->canvas.reset();
}

std::int32_t TBitmap::Width() const {
    return impl_->image.width();
}

std::int32_t TBitmap::Height() const {
    return impl_->image.height();
}

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    if (width == Width() && height == Height()) {
        return;
    }
    // The early return above keeps the pixels when the size is unchanged. From here on the old
    // content is dropped and a new image starts white.
    impl_->EndPainting();
    if (width <= 0 || height <= 0) {
        impl_->image = QImage();
    } else {
        QImage next(width, height, QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::white);
        impl_->image = std::move(next);
    }
    impl_->keyed = QImage();
}

// The canvas is made once and points at the image member, not at its pixels, so it stays usable
// after the image is replaced. Asking for it counts as a change and drops the keyed copy.
TCanvas& TBitmap::Canvas() {
    if (!impl_->canvas) {
        impl_->canvas = std::make_unique<TCanvas>(std::make_unique<TCanvas::Impl>(&impl_->image));
    }
    impl_->keyed = QImage();
    return *impl_->canvas;
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) {
        return;
    }
    source.impl_->EndPainting();
    impl_->EndPainting();
    impl_->image = source.impl_->image.copy();
    impl_->keyed = QImage();
    transparent = source.transparent;
    transparentColor = source.transparentColor;
}

void TBitmap::AssignPart(const TBitmap& source, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height) {
    source.impl_->EndPainting();
    impl_->EndPainting();
    // The copy is complete before the assignment, so source may be this bitmap. Areas outside the
    // source come out transparent.
    impl_->image = source.impl_->image.copy(x, y, width, height);
    impl_->keyed = QImage();
    transparent = source.transparent;
    transparentColor = source.transparentColor;
}

TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    impl_->EndPainting();
    if (!impl_->image.valid(x, y)) {
        return clNone;
    }
    const QRgb rgb = impl_->image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

namespace {

bool ReadPicture(QImageReader& reader, QImage& image) {
    // Pictures are read as data; a picture larger than any screen is refused.
    const QSize size = reader.size();
    // The size is asked for before decoding, so an oversized picture costs no pixel memory. A side
    // of exactly 16384 still passes.
    if (size.isValid() && (size.width() > 16384 || size.height() > 16384)) {
        image = QImage();
        return false;
    }
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        image = QImage();
        return false;
    }
    image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

}  // namespace

bool TBitmap::LoadFromData(const void* data, std::size_t size) {
    impl_->EndPainting();
    impl_->keyed = QImage();
    // The bytes, the buffer and the reader each use the one before, so this order of declaration
    // lets them be destroyed in the right order. A failed load leaves the bitmap empty, not with
    // its former picture.
    QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadPicture(reader, impl_->image);
}

bool TBitmap::LoadFromFile(const std::string& path) {
    impl_->EndPainting();
    impl_->keyed = QImage();
    QImageReader reader(QString::fromUtf8(path.c_str()));
    return ReadPicture(reader, impl_->image);
}

bool TBitmap::SaveToPng(const std::string& path) const {
    impl_->EndPainting();
    return impl_->image.save(QString::fromUtf8(path.c_str()), "PNG");
}

void TBitmap::SetPixels(std::int32_t width, std::int32_t height, const std::uint32_t* argb) {
    impl_->EndPainting();
    impl_->keyed = QImage();
    if (width <= 0 || height <= 0) {
        impl_->image = QImage();
        return;
    }
    QImage straight(width, height, QImage::Format_ARGB32);
    for (std::int32_t y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (std::int32_t x = 0; x < width; ++x) {
            // Rows follow each other without padding: at width 4, pixel (1, 2) is argb[9]. The
            // index is computed in size_t so that large sizes do not overflow 32 bits.
            line[x] = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)];
        }
    }
    impl_->image = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<std::uint32_t> TBitmap::Pixels() const {
    impl_->EndPainting();
    const QImage straight = impl_->image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(straight.width()) *
                static_cast<std::size_t>(straight.height()));
    for (int y = 0; y < straight.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        out.insert(out.end(), line, line + straight.width());
    }
    return out;
}

TIcon::TIcon() : picture_(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;

std::int32_t TIcon::Width() const {
    return picture_->Width();
}

std::int32_t TIcon::Height() const {
    return picture_->Height();
}

void TIcon::Assign(const TIcon& source) {
    picture_->Assign(*source.picture_);
}

void TIcon::FromBitmap(const TBitmap& bitmap) {
    picture_->Assign(bitmap);
    if (bitmap.transparent) {
        picture_->impl().image = bitmap.impl()
                                     .DrawnImage(true, bitmap.transparentColor)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The key colour is already turned into alpha in the pixels, so the flag is cleared to
        // keep later drawing from keying a second time.
        picture_->transparent = false;
    }
}

bool TIcon::LoadFromFile(const std::string& path) {
    return picture_->LoadFromFile(path);
}

}  // namespace gui
