// Pictures: a 32-bit bitmap with its own canvas (optionally drawn with a transparent key colour),
// an icon with alpha, and loading pictures from files as data (never code). UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Canvas.h"

namespace gui {

class TBitmap {
public:
    class Impl;
    TBitmap();
    TBitmap(std::int32_t width, std::int32_t height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap();

    std::int32_t Width() const;
    std::int32_t Height() const;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    void SetSize(std::int32_t width, std::int32_t height);
    TCanvas& Canvas();
    void Assign(const TBitmap& source);
    // A copy of the part (x, y, width, height) of another bitmap.
    void AssignPart(const TBitmap& source, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);

    bool transparent = false;
    TColor transparentColor = clFuchsia;

    TColor Pixel(std::int32_t x, std::int32_t y) const;
    // Reads a PNG, BMP or other picture file; false (and an empty bitmap) when it is none.
    bool LoadFromFile(const std::string& path);
    // The same from the bytes of a picture file.
    bool LoadFromData(const void* data, std::size_t size);
    bool SaveToPng(const std::string& path) const;
    // Pixels as 0xAARRGGBB (straight alpha), row after row; SetPixels takes width x height of
    // them (nothing is read for a size of 0).
    void SetPixels(std::int32_t width, std::int32_t height, const std::uint32_t* argb);
    std::vector<std::uint32_t> Pixels() const;

    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// An icon: a picture with an alpha channel.
class TIcon {
public:
    TIcon();
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;
    ~TIcon();
    std::int32_t Width() const;
    std::int32_t Height() const;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    void Assign(const TIcon& source);
    // The icon's picture from a bitmap (its transparent key colour, when set, becomes alpha 0).
    void FromBitmap(const TBitmap& bitmap);
    bool LoadFromFile(const std::string& path);
    TBitmap& Picture() const { return *picture_; }

private:
    std::unique_ptr<TBitmap> picture_;
};

}  // namespace gui
