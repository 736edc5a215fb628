/*
 * Wraps a QImage behind a private data struct so that users of the class need no Qt header.
 * Loading decodes into a temporary and replaces the held image only on success, and the accessors
 * treat an absent image as empty.
 */
#include "platform/Image.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

namespace platform {

struct Image::Data {
    QImage image;
};

Image::Image() : m_data(std::make_unique<Data>()) {}
Image::~Image() = default;
Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;
// Copies own separate Data objects, so loading into one leaves the other as it was.
Image::Image(const Image& other) : m_data(std::make_unique<Data>(*other.m_data)) {}
Image& Image::operator=(const Image& other) {
    if (this != &other) {
        m_data = std::make_unique<Data>(*other.m_data);
    }
    return *this;
}

bool Image::LoadFile(const std::string& path) {
    QImage image;
    if (!image.load(QString::fromStdString(path))) {
        return false;
    }
    m_data->image = std::move(image);
    return true;
}

bool Image::LoadData(const std::string& bytes) {
    QImage image;
    if (!image.loadFromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
        return false;
    }
    m_data->image = std::move(image);
    return true;
}

bool Image::IsNull() const {
    // A moved-from image has no Data left, so the pointer is tested before the image.
    return m_data == nullptr || m_data->image.isNull();
}

int Image::Width() const {
    return IsNull() ? 0 : m_data->image.width();
}

int Image::Height() const {
    return IsNull() ? 0 : m_data->image.height();
}

bool Image::HasAlpha() const {
    return !IsNull() && m_data->image.hasAlphaChannel();
}

std::uint32_t Image::Pixel(int x, int y) const {
    if (IsNull() || !m_data->image.valid(x, y)) {
        return 0;
    }
    return m_data->image.pixel(x, y);
}

Image Image::OverBackground(std::uint32_t windowsColor) const {
    Image result;
    if (IsNull()) {
        return result;
    }
    QImage flat(m_data->image.size(), QImage::Format_RGB888);
    // The colour's lowest byte is red: 0x0000FF00 gives red 0, green 255, blue 0.
    flat.fill(QColor(static_cast<int>(windowsColor & 0xFF),
                     static_cast<int>((windowsColor >> 8) & 0xFF),
                     static_cast<int>((windowsColor >> 16) & 0xFF)));
    {
        // The painter must be finished before the image it draws on is moved, hence the inner
        // scope.
        QPainter painter(&flat);
        painter.drawImage(0, 0, m_data->image);
    }
    result.m_data->image = std::move(flat);
    return result;
}

}  // namespace platform
