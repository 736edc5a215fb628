// The video readers: AVI (RIFF chunks) and ASF/Windows Media (GUID-tagged objects) give their
// picture size, duration and descriptive texts. One object per thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

class TZemFileInfoVideo : public MediaFileInfo {
public:
    int GetKind() const override { return 2; }

    std::string Height, Width;
    std::int32_t Duration = 0;
    std::string Description, Artist, Title;

protected:
    void FillProperties() override;
};

class TZemFileInfoVideoAvi : public TZemFileInfoVideo {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::string Commissioned, Comments, Copyright, CreationDate, Engineer, Genre, Keywords, Product,
        Subject, Software, Source, Technician;

protected:
    void FillProperties() override;
};

class TZemFileInfoVideoAsf : public TZemFileInfoVideo {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::string Copyright, Rating, ContentType, BitRate, Author, Distributor, Genre, Mcdi, Provider,
        TrackNumber;
    bool AudioSeen = false;
    bool VideoSeen = false;

protected:
    void FillProperties() override;

private:
    void ReadExtendedAttributes(MediaStream& stream);
};

// MPEG-1/2 program and elementary streams: the sequence header (and its MPEG-2 extension)
// gives size, aspect ratio, frame rate and bit rate; the last pack header gives the duration.
class TZemFileInfoVideoMpeg : public TZemFileInfoVideo {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::string FrameRate, BitRate, AspectRatio;

protected:
    void FillProperties() override;

private:
    static constexpr std::int64_t kCacheSize = 4096;
    static constexpr std::int64_t kSearchBudget = 131072;

    bool PeekBytes(std::size_t n, std::uint8_t* out);
    std::uint32_t NextStartCode(std::int64_t step, std::int64_t& budget);
    bool FindStartCode(std::uint32_t code, std::int64_t step);
    std::uint32_t ReadBits(int count);
    void ReadMarkerBit();
    void EmptyBitBuffer() { m_bitCount = 0; }

    MediaStream* m_stream = nullptr;
    const volatile std::int32_t* m_cancel = nullptr;
    std::int64_t m_position = -1;
    std::uint8_t m_bits = 0;
    int m_bitCount = 0;
    std::vector<std::uint8_t> m_cache;
    std::int64_t m_cacheStart = 0;
    std::int64_t m_cacheEnd = 0;
};

// MPEG-4 and QuickTime video (".mov", ".mp4"): the atom tags and the movie duration.
class TZemFileInfoVideoMpeg4 : public TZemFileInfoVideo {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::vector<std::pair<std::string, std::string>> Extra;

protected:
    void FillProperties() override;

private:
    void ReportValue(const std::string& name, const std::string& value);
};

}  // namespace ZemMedia
