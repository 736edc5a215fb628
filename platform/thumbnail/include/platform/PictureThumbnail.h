// Pictures read as data through Qt's image readers into plain pixels: scaled down to fit a box
// (read at the reduced size where the format allows it, as JPEG does) or at their own size.
// Thread-safe: every call has its own reader and image; no application object is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PicturePixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // 0xAARRGGBB (straight alpha), row after row.
    std::vector<std::uint32_t> argb;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Pictures wider or higher than this are refused unread.
constexpr std::int32_t kMaxPictureSide = 16384;

// The picture scaled to fit maxWidth x maxHeight with its aspect kept (a smaller picture keeps
// its size); false, and out emptied, when the file holds no picture that a reader understands.
bool ReadPictureThumbnail(const std::string& path, std::int32_t maxWidth, std::int32_t maxHeight,
                          PicturePixels& out);

// The picture at its own size (the first image of a file of several).
bool ReadPicture(const std::string& path, PicturePixels& out);

// The picture's size as its file states it, without decoding the pixels (before any turn its
// orientation asks for); false when no reader understands the file.
bool ReadPictureSize(const std::string& path, std::int32_t& width, std::int32_t& height);

}  // namespace platform
