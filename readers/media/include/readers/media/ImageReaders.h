// The picture readers: JPEG (frame size, comment segments, EXIF directories and Photoshop
// IPTC data), GIF (logical screen size and the comments of its frames), TIFF (the size and the
// texts of its first directory, read as a JPEG's EXIF block), PNG and BMP (their size). One
// object per thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

class TZemFileInfoImage : public MediaFileInfo {
public:
    int GetKind() const override { return 1; }

    std::string Comment;
    std::int32_t Height = 0;
    std::int32_t Width = 0;

protected:
    void FillProperties() override;
};

class TZemFileInfoImageJpeg : public TZemFileInfoImage {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    bool BigEndian = false;
    std::int64_t TiffStart = 0;
    std::string Description, CameraModel, Date, Artist, Copyright;

protected:
    void FillProperties() override;
    // Reads a TIFF directory at the position (and the EXIF directory it points to).
    void ReadTiffIfd(MediaStream& stream, std::int64_t position, int depth);
    // Date := the date taken (36867), else the date digitized (36868), else the date and time
    // of the file (306), as far as they were read.
    void PickDate();
    // 16- and 32-bit values in the block's byte order.
    std::uint16_t Read16(MediaStream& stream);
    std::uint32_t Read32(MediaStream& stream);

    // The picture size of the first directory (tags 256 and 257), 0 when absent.
    std::int32_t m_tiffWidth = 0, m_tiffHeight = 0;

private:
    void ReadPhotoshopResources(MediaStream& stream, std::int64_t position);

    std::set<std::int64_t> m_directoriesRead;
    // The dates of tags 36867, 36868 and 306 in the user's short date format.
    std::array<std::string, 3> m_dates;
};

// A TIFF file: its first directory as a JPEG's EXIF block, and the size it gives.
class TZemFileInfoImageTiff : public TZemFileInfoImageJpeg {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;
};

class TZemFileInfoImageGif : public TZemFileInfoImage {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;
};

// A PNG file's size from its header chunk.
class TZemFileInfoImagePng : public TZemFileInfoImage {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;
};

// A Windows or OS/2 bitmap's size from its information header.
class TZemFileInfoImageBmp : public TZemFileInfoImage {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;
};

}  // namespace ZemMedia
