// The MPEG-4/QuickTime atom walker shared by the MPEG-4 audio and video readers: it walks the
// container atoms and reports the tag values, the movie duration and the picture size of each
// track that has one ("Width", "Height") as texts. One object per thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "readers/media/MediaInfo.h"

namespace ZemMedia {

class TZemMpeg4Parser {
public:
    // (property name, value text)
    using Callback = std::function<void(const std::string&, const std::string&)>;

    explicit TZemMpeg4Parser(Callback callback) : m_callback(std::move(callback)) {}

    // Walks the atoms from start to end; raises EZemFileInfoBadFormatError on a broken
    // structure or tag and EZemFileInfoCancelError when cancel is set.
    void ParseAtoms(MediaStream& stream, const volatile std::int32_t* cancel, std::int64_t end,
                    std::int64_t start);

private:
    void Parse(MediaStream& stream, const volatile std::int32_t* cancel, std::int64_t end,
               std::int64_t start, int depth);
    void ReadValueAtom(MediaStream& stream, const std::string& type, std::int64_t atomSize);
    void ReadMovieHeader(MediaStream& stream);
    void ReadTrackHeader(MediaStream& stream, std::int64_t dataSize);

    Callback m_callback;
};

}  // namespace ZemMedia
