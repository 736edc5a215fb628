// The two flat exports of the conversion library libDocFilters110.so, bound by name with dlsym:
// ConvertDocument turns a document (a stream and its MIME type) into UTF-16LE text and/or UTF-8
// XHTML written to the caller's streams and returns its properties as a 2 x N array of
// VARIANTs; SetConversionParameter changes the process-wide settings. Both may be called from
// any thread and never throw.
#pragma once

#include <cstdint>

#include "platform/Com.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace docfilters {

// Result codes beyond the COM ones.
constexpr platform::HRESULT kFailure = static_cast<platform::HRESULT>(0x87890200u);
constexpr platform::HRESULT kEmptyInput = static_cast<platform::HRESULT>(0x87890201u);
constexpr platform::HRESULT kNoConverter = static_cast<platform::HRESULT>(0x87890202u);
constexpr platform::HRESULT kNoOutputDevice = static_cast<platform::HRESULT>(0x87890203u);
constexpr platform::HRESULT kEncrypted = static_cast<platform::HRESULT>(0x87890204u);
constexpr platform::HRESULT kCorrupted = static_cast<platform::HRESULT>(0x87890205u);
constexpr platform::HRESULT kUnsupportedCharset = static_cast<platform::HRESULT>(0x87890206u);
constexpr platform::HRESULT kUnsupportedVersion = static_cast<platform::HRESULT>(0x87890207u);
constexpr platform::HRESULT kUnknownParameter = static_cast<platform::HRESULT>(0x87890208u);
constexpr platform::HRESULT kBadParameterValue = static_cast<platform::HRESULT>(0x87890209u);
constexpr platform::HRESULT kBadTemporaryFolder = static_cast<platform::HRESULT>(0x8789020Au);
constexpr platform::HRESULT kEmptyStyleSheet = static_cast<platform::HRESULT>(0x8789020Bu);

using ConvertDocumentFunction = platform::HRESULT (*)(
    const char16_t* mimeType, platform::IUnknown* input, bool* stop, platform::IUnknown* textOut,
    std::uint32_t* textCodePage, platform::IUnknown* htmlOut, std::uint32_t* htmlCodePage,
    platform::SAFEARRAY** fields);
using SetConversionParameterFunction = platform::HRESULT (*)(const char16_t* name,
                                                             platform::VARIANT value);

}  // namespace docfilters

extern "C" {

platform::HRESULT ConvertDocument(const char16_t* mimeType, platform::IUnknown* input, bool* stop,
                                  platform::IUnknown* textOut, std::uint32_t* textCodePage,
                                  platform::IUnknown* htmlOut, std::uint32_t* htmlCodePage,
                                  platform::SAFEARRAY** fields);
platform::HRESULT SetConversionParameter(const char16_t* name, platform::VARIANT value);
}
