// What the detection fuzz target does with one input, shared with the test that replays the
// committed inputs: every flat export of the detection library over a stream of the bytes, and
// the file-type detection on a buffer that cannot seek. The exports must answer, never throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VrelDetection/DetectionExports.h"
#include "VrelDetection/FileDetection.h"
#include "VrelFile/MemoryBuffer.h"
#include "platform/Com.h"
#include "vreltest/MemoryStream.h"

namespace fuzzharness {

using BytesStream = vreltest::MemoryStream;

// A buffer that cannot seek, over bytes in memory.
class OneWayBuffer : public VrelFile::StaticMemoryBuffer {
public:
    OneWayBuffer(const void* data, unsigned size) : VrelFile::StaticMemoryBuffer(data, size) {
        SetFlags(0);
    }
};

inline void DetectEveryWay(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    const auto check = [](std::int32_t result) {
        if (result != 0 && result != 103) {
            __builtin_trap();
        }
    };
    BytesStream stream(bytes, BytesStream::Borrow{});
    check(DetectCharset(&stream, &charset));
    check(DetectCharsetFromWebPage(&stream, &charset));
    check(DetectLanguageFromRawText(&stream, Vrel::CHARSET_UTF8, &language));
    check(DetectLanguageFromRawText(&stream, Vrel::CHARSET_CP1252, &language));
    check(DetectCharsetAndLanguageFromRawText(&stream, &charset, &language));
    check(DetectCharsetAndLanguageFromWebPage(&stream, &charset, &language));
    stream.SetPosition(0);
    platform::BSTR mime = nullptr;
    const platform::HRESULT type = DetectFileType(&stream, &mime);
    if (type != platform::S_OK && type != platform::S_FALSE) {
        __builtin_trap();
    }
    platform::SysFreeString(mime);
    for (const auto& [from, to] : {std::pair{Vrel::CHARSET_UTF8, Vrel::CHARSET_UTF16},
                                   std::pair{Vrel::CHARSET_UCS2BE, Vrel::CHARSET_CP1252}}) {
        stream.SetPosition(0);
        BytesStream out{std::string()};
        const platform::HRESULT converted = ConvertCharsetFromStream(from, to, &stream, &out);
        if (converted != platform::S_OK && converted != platform::S_FALSE) {
            __builtin_trap();
        }
    }
    OneWayBuffer oneWay(data, static_cast<unsigned>(size));
    VrelDetection::FileDetection::GetType(oneWay);
}

}  // namespace fuzzharness
