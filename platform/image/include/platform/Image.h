// Images read through Qt's image readers (BMP, ICO, PNG, JPEG, GIF, ...), for the layers above
// the platform, which include no Qt: an image in memory with its size and pixels, and the same
// image drawn over a background colour as a 24-bit image.
// Not thread-safe: an image belongs to one thread at a time; reading needs no application
// object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Image {
public:
    Image();
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image& other);
    Image& operator=(const Image& other);

    // False, and the image left as it was, when the file or the bytes hold no image that a
    // reader understands.
    bool LoadFile(const std::string& path);
    bool LoadData(const std::string& bytes);

    bool IsNull() const;
    int Width() const;
    int Height() const;
    bool HasAlpha() const;
    // 0xAARRGGBB; 0 outside the image.
    std::uint32_t Pixel(int x, int y) const;

    // The image alpha-blended over a Windows colour (0x00BBGGRR), without alpha, 24 bits a pixel.
    Image OverBackground(std::uint32_t windowsColor) const;

    struct Data;

private:
    std::unique_ptr<Data> m_data;
};

}  // namespace platform
