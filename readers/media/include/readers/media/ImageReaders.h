// The picture readers: JPEG (frame size, comment segments, EXIF directories and Photoshop
// IPTC data) and GIF (logical screen size and the comments of its frames). One object per
// thread at a time.
#pragma once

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

private:
    void ReadTiffIfd(MediaStream& stream, std::int64_t position, int depth);
    void ReadPhotoshopResources(MediaStream& stream, std::int64_t position);
    std::uint16_t Read16(MediaStream& stream);
    std::uint32_t Read32(MediaStream& stream);

    std::set<std::int64_t> m_directoriesRead;
};

class TZemFileInfoImageGif : public TZemFileInfoImage {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;
};

}  // namespace ZemMedia
