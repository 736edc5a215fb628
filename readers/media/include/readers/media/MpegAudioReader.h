// The MPEG audio reader (".mp3"): ID3v1 and ID3v2 (2.2, 2.3, 2.4) tags, the first frame header
// with an optional Xing or VBRI header, and the encoder signature at the end of the file.
// It reads a bounded number of bytes whatever the file size. One object per thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

struct TMpegFrameHeader {
    bool Found = false;
    std::int32_t Position = 0;
    std::int32_t Size = 0;
    bool EmptySideInfo = false;
    std::array<std::uint8_t, 4> Data{};
    std::uint8_t VersionID = 1;
    std::uint8_t LayerID = 0;
    bool ProtectionBit = false;
    std::uint16_t BitRateID = 0;
    std::uint16_t SampleRateID = 3;
    bool PaddingBit = false;
    bool PrivateBit = false;
    std::uint8_t ModeID = 4;
    std::uint8_t ModeExtensionID = 4;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    std::uint8_t EmphasisID = 2;
};

struct TVBRData {
    bool Found = false;
    std::string ID;
    // An "Info" header: a Xing header of a CBR file, and the bit rate of its audio frames.
    bool Cbr = false;
    int CbrBitRate = 0;
    std::uint32_t Frames = 0;
    std::uint32_t Bytes = 0;
    std::uint8_t Scale = 0;
    std::string VendorID;
};

class TZemFileInfoAudioMpeg : public TZemFileInfoAudio {
public:
    static constexpr int kWindowSize = 3458;

    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::string Composer, Copyright, Encoder, Language, Link, Layer, Version, Type, BitRateText,
        ChannelModeText, EmphasisText, TagVersion, VendorID;
    std::int64_t FileSize = 0;
    TMpegFrameHeader Frame;
    bool TagExists = false, TagV1Exists = false, TagV2Exists = false;
    std::int64_t TagV2Size = 0;
    bool Copyrighted = false, Original = false;
    std::int32_t SampleRate = 0;
    std::int32_t Track = 0;
    TVBRData Vbr;

    // Exposed for tests: the frame-header checks and the value decoding.
    static bool IsValidFrameHeader(const std::uint8_t* b);
    static std::string DecodeFrameText(const std::string& value);

protected:
    void FillProperties() override;

private:
    struct TagV1 {
        std::string Title, Artist, Album, Comment, Genre;
        std::int32_t Year = -1;
        std::int32_t Track = -1;
    };
    void ResetData();
    void ReadTagV1(MediaStream& stream, TagV1& tag);
    void ReadTagV2(MediaStream& stream, const TagV1& tag);
    void ReadFrames(MediaStream& stream, int version, std::array<std::string, 17>& slots);
    void LocateFirstFrame(const std::uint8_t* window, std::size_t bytesRead);
    int BitRateOfTable() const;
    int TableBitRate(std::uint16_t bitRateID) const;
    int SampleRateOfTable() const;
    int SamplesCoefficient() const;
    int PaddingSize() const;
    int FrameLength() const;
    int GetBitRate() const;
    int GetDuration() const;
    int GetEncoderID() const;
    std::string GetEncoderText() const;
};

}  // namespace ZemMedia
