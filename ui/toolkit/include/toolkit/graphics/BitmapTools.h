// Bitmap helpers of the toolkit: bilinear resampling, tinting toward a colour, and pictures with
// an 8-bit alpha mask (one, or a list of them of a common size) blended onto 24-bit bitmaps.
// UI thread only (a masked bitmap loads the program's own pictures).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/LayerBitmap.h"

namespace toolkit {

// Sets both bitmaps to 24 bits and resamples source into target at width x height by bilinear
// interpolation (stepFactor 0: in one step; a larger factor halves the size in steps of at
// most that factor first). A size of 0 or less, or an empty source, leaves target empty.
void ResizeBitmap(TLayerBitmap& source, TLayerBitmap& target, std::int32_t width,
                  std::int32_t height, std::int32_t stepFactor = 0);

// Moves every channel of every pixel (of rect, null: the whole bitmap) toward the colour's by
// amount / 256 of the difference (128: halfway). The bitmap becomes 24-bit.
void TintBitmap(gui::TColor color, TLayerBitmap& bitmap, std::int32_t amount,
                const gui::TRect* rect = nullptr);

// A 24-bit picture with an 8-bit alpha mask of the same size.
class TMaskedBitmap {
public:
    TMaskedBitmap() = default;
    // The image and the mask from the program's own pictures (module: empty for the program;
    // no other module is loaded); false, and both empty, when either is missing or the sizes
    // differ. A mask picture gives its grey level (the red channel) as the alpha.
    bool LoadFromResourceName(const std::string& module, const std::string& imageName,
                              const std::string& maskName);
    // The same from two bitmaps (the mask's red channel).
    bool Load(const gui::TBitmap& image, const gui::TBitmap& mask);
    // Blends the image through its mask onto the target at (x, y), width x height of it (0: the
    // whole image): 255 copies, 0 leaves the target, others (source x mask + target x (255 -
    // mask)) / 256; clipped to the target, which becomes 24-bit.
    void DrawOnBitmap(TLayerBitmap& target, std::int32_t x, std::int32_t y, std::int32_t width = 0,
                      std::int32_t height = 0) const;

    TLayerBitmap image{0, 0, TPixelFormat::pf24bit};
    TLayerBitmap mask{0, 0, TPixelFormat::pf8bit};
    std::int32_t Width() const { return image.Width(); }
    std::int32_t Height() const { return image.Height(); }
};

// An owned list of masked pictures of a common size (16 x 16 at first).
class TMaskedImageList {
public:
    std::int32_t width = 16;
    std::int32_t height = 16;
    std::int32_t Count() const { return static_cast<std::int32_t>(m_images.size()); }
    // Null outside the list.
    TMaskedBitmap* GetBitmap(std::int32_t index) const;
    // Appends; the index of the new entry.
    std::int32_t Add(std::unique_ptr<TMaskedBitmap> bitmap);
    void Clear() { m_images.clear(); }

private:
    std::vector<std::unique_ptr<TMaskedBitmap>> m_images;
};

}  // namespace toolkit
