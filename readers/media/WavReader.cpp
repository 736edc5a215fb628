// WAV files. Layout: "RIFF" (0), RIFF size (4), "WAVE" (8), then chunks of identifier (4),
// size (4, little-endian) and data padded to an even size; "fmt " comes first: format tag (0),
// channels (2), sample rate (4), bytes per second (8), block align (12), bits per sample (14).
// The sample count is the first 32-bit value of "fact"; without it the "data" size and the byte
// rate give the duration. Chunks in between (LIST/INFO, ...) are stepped over.
#include "readers/media/WavReader.h"

#include <cmath>
#include <cstring>

namespace ZemMedia {
namespace {

// Enough for any real file; a hostile run of tiny chunks stops here.
constexpr int kMaxChunks = 4096;

std::string FormatName(std::uint16_t tag) {
    switch (tag) {
        case 1:
            return "Windows PCM";
        case 2:
            return "Microsoft ADPCM";
        case 6:
            return "A-LAW";
        case 7:
            return "MU-LAW";
        case 17:
            return "DVI/IMA ADPCM";
        case 85:
            return "MPEG Layer III";
        default:
            return std::string();
    }
}

}  // namespace

void TZemFileInfoAudioWav::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".wav");
}

void TZemFileInfoAudioWav::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoAudioWav();
    std::uint8_t h[36];
    stream.Seek(0);
    if (stream.Size() <= 35 || !stream.ReadExact(h, sizeof h) || std::memcmp(h, "RIFF", 4) != 0 ||
        std::memcmp(h + 8, "WAVE", 4) != 0) {
        return;
    }
    const std::uint32_t formatSize = LittleEndian32(h + 16);
    if (stream.Size() < static_cast<std::int64_t>(formatSize)) {
        throw EZemFileInfoBadFormatError("Invalid wav file");
    }
    if (std::memcmp(h + 12, "fmt ", 4) != 0) {
        return;
    }
    const std::uint16_t channels = LittleEndian16(h + 22);
    if (channels != 1 && channels != 2) {
        return;
    }
    // Walk the chunks after the format chunk for "fact" and "data".
    bool haveFact = false;
    bool haveData = false;
    std::uint32_t dataSize = 0;
    std::int64_t dataOffset = 0;
    std::int64_t position = 20 + std::int64_t{formatSize} + (formatSize & 1);
    for (int i = 0; i < kMaxChunks && !haveData; ++i) {
        std::uint8_t c[12];
        stream.Seek(position);
        const std::size_t got = stream.Read(c, sizeof c);
        if (got < 8) {
            break;
        }
        const std::uint32_t size = LittleEndian32(c + 4);
        if (std::memcmp(c, "fact", 4) == 0 && size >= 4 && got == 12 && !haveFact) {
            haveFact = true;
            const std::int32_t count = static_cast<std::int32_t>(LittleEndian32(c + 8));
            SampleNumber = count < 0 ? 0 : static_cast<std::uint32_t>(count);
        } else if (std::memcmp(c, "data", 4) == 0) {
            haveData = true;
            dataOffset = position + 8;
            // A data chunk that claims more than the file holds counts what is there.
            const std::int64_t there = stream.Size() - dataOffset;
            dataSize =
                static_cast<std::int64_t>(size) > there ? static_cast<std::uint32_t>(there) : size;
        }
        position += 8 + std::int64_t{size} + (size & 1);
    }

    FormatID = LittleEndian16(h + 20);
    ChannelNumber = channels;
    SampleRate = LittleEndian32(h + 24);
    BytesPerSecond = LittleEndian32(h + 28);
    BlockAlign = LittleEndian16(h + 32);
    BitsPerSample = LittleEndian16(h + 34);
    FileSize = LittleEndian32(h + 4) + 8;
    if (haveData && dataOffset <= UINT32_MAX) {
        HeaderSize = static_cast<std::uint32_t>(dataOffset);
    } else {
        HeaderSize = static_cast<std::uint16_t>(formatSize) + 40u;
    }
    if (HeaderSize > FileSize) {
        HeaderSize = FileSize;
    }
    if (SampleNumber > 0 && SampleRate > 0) {
        Duration = RoundHalfEven(double(SampleNumber) / SampleRate);
    } else if (BytesPerSecond > 0) {
        const double bytes = haveData ? double(dataSize) : double(FileSize - HeaderSize);
        Duration = RoundHalfEven(bytes / BytesPerSecond);
    } else {
        Duration = 0;
    }
    FillProperties();
}

void TZemFileInfoAudioWav::FillProperties() {
    TZemFileInfoAudio::FillProperties();
    m_properties.Set("Format ID", DecimalText(FormatID));
    m_properties.Set("Format", FormatName(FormatID));
    m_properties.Set("Channels", DecimalText(ChannelNumber));
    m_properties.Set("Channel mode", ChannelNumber == 1   ? "Mono"
                                     : ChannelNumber == 2 ? "Stereo"
                                                          : "Unknown");
    m_properties.Set("Sample rate", DecimalText(SampleRate));
    m_properties.Set("Bytes per second", DecimalText(BytesPerSecond));
    m_properties.Set("Block alignment", DecimalText(BlockAlign));
    m_properties.Set("Bits per sample", DecimalText(BitsPerSample));
    m_properties.Set("Header size", DecimalText(HeaderSize));
}

}  // namespace ZemMedia
