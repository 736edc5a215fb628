// One fuzz input through the conversion library's flat entry point as a Word document, to text
// and XHTML with the field array; shared by the libFuzzer target and the test that replays its
// committed inputs. Any result code is fine; a crash, a hang or a leak is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converters/DocFilters.h"
#include "vreltest/MemoryStream.h"

namespace fuzzharness {

// Returns the result code of the conversion of the input as the given MIME type.
inline platform::HRESULT ConvertFuzzDocument(const char16_t* mimeType, const std::uint8_t* data,
                                             std::size_t size) {
    vreltest::MemoryStream input(std::string_view(reinterpret_cast<const char*>(data), size),
                                 vreltest::MemoryStream::Borrow{});
    vreltest::MemoryStream text;
    vreltest::MemoryStream html;
    text.DiscardWrites(true);
    html.DiscardWrites(true);
    std::uint32_t textPage = 0;
    std::uint32_t htmlPage = 0;
    platform::SAFEARRAY* fields = nullptr;
    const platform::HRESULT result =
        ConvertDocument(mimeType, &input, nullptr, &text, &textPage, &html, &htmlPage, &fields);
    platform::SafeArrayDestroy(fields);
    return result;
}

inline platform::HRESULT ConvertWordDocument(const std::uint8_t* data, std::size_t size) {
    return ConvertFuzzDocument(u"application/msword", data, size);
}

}  // namespace fuzzharness
