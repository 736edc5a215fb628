// libFuzzer target for the media readers: every reader runs over the same bytes; their own
// format errors are expected, anything else (a crash, a hang, a leak) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "readers/media/AudioContainerReaders.h"
#include "readers/media/ImageReaders.h"
#include "readers/media/MpegAudioReader.h"
#include "readers/media/VideoReaders.h"
#include "readers/media/WavReader.h"

// Text made by the charset library is freed through the same pool from another library.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::unique_ptr<ZemMedia::MediaFileInfo>> readers;
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoAudioMpeg>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoAudioWav>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoVideoAvi>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoVideoAsf>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoVideoMpeg4>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoVideoMpeg>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoAudioWma>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoAudioVorbis>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoAudioMpeg4>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoImageJpeg>());
    readers.push_back(std::make_unique<ZemMedia::TZemFileInfoImageGif>());
    ZemMedia::MemorySource source(data, size);
    for (auto& reader : readers) {
        ZemMedia::MediaStream stream(source);
        try {
            reader->LoadFromStream(stream, nullptr);
        } catch (const ZemMedia::EZemFileInfoError&) {
        }
    }
    return 0;
}
