/*
 * Loads picture files through Qt into plain pixel rows, either fitted into a box or at full size,
 * and can report a size alone. Both pixel readers go through Read, which checks the file and its
 * stated size before decoding, then checks the decoded image again.
 */
#include "platform/PictureThumbnail.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace platform {
namespace {

void ToPixels(const QImage& image, PicturePixels& out) {
    // This format is 32 bits a pixel with unmultiplied alpha, so each row below can be copied as
    // it stands; rows are taken one by one through constScanLine, which does not detach the image.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    out.width = straight.width();
    out.height = straight.height();
    out.argb.clear();
    out.argb.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < straight.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        out.argb.insert(out.argb.end(), line, line + straight.width());
    }
}

bool Read(const std::string& path, std::int32_t maxWidth, std::int32_t maxHeight, bool fit,
          PicturePixels& out) {
    // Emptied first, so every failing return leaves no old pixels behind.
    out = PicturePixels();
    // Only regular files: a pipe or a device would block the reader.
    const QFileInfo info(QString::fromUtf8(path.c_str()));
    if (!info.isFile()) {
        return false;
    }
    QImageReader reader(QString::fromUtf8(path.c_str()));
    // The turn is applied by read(), while size() still gives the unturned size; width and height
    // may therefore swap between the two.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // An invalid size means that the format does not tell it in advance; the check after read()
    // covers that case.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        return false;
    }
    if (fit && size.isValid() && (size.width() > maxWidth || size.height() > maxHeight)) {
        // A 60x120 picture in a 100x75 box is read at 37x75. A very flat one, 16000x10 in the same
        // box, would come out 0 high, so each side is raised to at least 1.
        reader.setScaledSize(
            size.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
        return false;
    }
    // Readers that cannot scale while reading (and pictures turned by their orientation)
    // are scaled afterwards.
    if (fit && (image.width() > maxWidth || image.height() > maxHeight)) {
        // For example, 400x300 read at 100x75 and then turned is 75x100, too high for the box, and
        // becomes 56x75.
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) {
        return false;
    }
    ToPixels(image, out);
    return true;
}

}  // namespace

bool ReadPictureThumbnail(const std::string& path, std::int32_t maxWidth, std::int32_t maxHeight,
                          PicturePixels& out) {
    if (maxWidth <= 0 || maxHeight <= 0 || maxWidth > kMaxPictureSide ||
        maxHeight > kMaxPictureSide) {
        out = PicturePixels();
        return false;
    }
    return Read(path, maxWidth, maxHeight, true, out);
}

bool ReadPicture(const std::string& path, PicturePixels& out) {
    // The box is ignored when fit is false.
    return Read(path, 0, 0, false, out);
}

bool ReadPictureSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    const QFileInfo info(QString::fromUtf8(path.c_str()));
    if (!info.isFile()) {
        return false;
    }
    QImageReader reader(QString::fromUtf8(path.c_str()));
    const QSize size = reader.size();
    // The outputs are still zero here. kMaxPictureSide is not applied, so a size may be reported
    // for a picture that the pixel readers refuse.
    if (!size.isValid() || size.isEmpty()) {
        return false;
    }
    width = size.width();
    height = size.height();
    return true;
}

}  // namespace platform
