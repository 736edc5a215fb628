// The WAV reader (".wav"): the RIFF format chunk and the sample count of the "fact" chunk, or
// the size of the "data" chunk, give the format and the duration. One object per thread.
#pragma once

#include <cstdint>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

class TZemFileInfoAudioWav : public TZemFileInfoAudio {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::uint16_t FormatID = 0;
    std::uint16_t ChannelNumber = 0;
    std::uint32_t SampleRate = 0;
    std::uint32_t BytesPerSecond = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint32_t SampleNumber = 0;
    std::uint32_t HeaderSize = 0;
    std::uint32_t FileSize = 0;

protected:
    void FillProperties() override;
};

}  // namespace ZemMedia
