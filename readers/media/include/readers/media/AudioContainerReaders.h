// The audio container readers: Windows Media audio (".wma", ASF objects), Ogg Vorbis (".ogg",
// the comment header) and MPEG-4 audio (".m4a", ".m4p", ".aac", the atom tags). One object per
// thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

class TZemFileInfoAudioWma : public TZemFileInfoAudio {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::uint8_t ChannelNumber = 0;
    std::int32_t SampleRate = 0;
    std::int32_t BitRate = 0;
    std::int32_t Track = 0;
    std::string Lyrics, MediaPrimaryClassID, WMFSDKVersion, WMFSDKNeeded;
    bool IsVBR = false;
    std::int32_t TrackNumber = 0;
    double EncodingTime = 0;
    std::string UniqueFileID, Composer, AlbumArtist, MCDI, Provider;

protected:
    void FillProperties() override;
};

class TZemFileInfoAudioVorbis : public TZemFileInfoAudio {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::string TrackNumber, Performer, Description, Version, Copyright, License, Organization;

protected:
    void FillProperties() override;
};

class TZemFileInfoAudioMpeg4 : public TZemFileInfoAudio {
public:
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(MediaStream& stream, const volatile std::int32_t* cancel) override;

    std::vector<std::pair<std::string, std::string>> Extra;

protected:
    void FillProperties() override;

private:
    void ReportValue(const std::string& name, const std::string& value);
};

// The year of a date text: its first four characters, else (for day-month-year texts of ten
// characters or more) characters 7 to 10; -1 when neither is a number.
std::int32_t YearOfDate(const std::string& text);
// Adds value as a line of its own unless the field already holds that line.
void AppendLine(std::string& field, const std::string& value);
// Keeps, per name, the longer of the kept and the new value (the kept one on a tie).
void KeepLonger(std::vector<std::pair<std::string, std::string>>& list, const std::string& name,
                const std::string& value);

}  // namespace ZemMedia
