// The flat C exports of the detection library, which the program binds by name after loading
// it from its "Vrel" folder. They may be called from any thread and never throw; the streams
// must offer IStream and stay owned by the caller.
#pragma once

#include <cstdint>

#include "VrelCharset/Charset.h"
#include "VrelDetection/Language.h"
#include "platform/Com.h"
#include "platform/Variant.h"

extern "C" {

// DetectionResult codes: 0 success, 101 a null pointer, 102 no IStream or no size, 103 no
// bytes, 1000 an exception. The first 65,536 bytes of the stream are examined, from its start.
std::int32_t DetectCharset(platform::IUnknown* stream, Vrel::CHARSET* charset);
std::int32_t DetectCharsetFromWebPage(platform::IUnknown* stream, Vrel::CHARSET* charset);
std::int32_t DetectLanguageFromRawText(platform::IUnknown* stream, Vrel::CHARSET charset,
                                       Vrel::LANGUAGE* language);
std::int32_t DetectCharsetAndLanguageFromRawText(platform::IUnknown* stream, Vrel::CHARSET* charset,
                                                 Vrel::LANGUAGE* language);
std::int32_t DetectCharsetAndLanguageFromWebPage(platform::IUnknown* stream, Vrel::CHARSET* charset,
                                                 Vrel::LANGUAGE* language);
// S_OK with a new BSTR (the caller frees it), S_FALSE and null for a file of no known type.
platform::HRESULT DetectFileType(platform::IUnknown* stream, platform::BSTR* mimeType);
// Converts the input from its position to its end into the output. S_FALSE for an empty
// input, E_INVALIDARG for a charset not implemented, E_FAIL when the output refuses bytes.
platform::HRESULT ConvertCharsetFromStream(Vrel::CHARSET from, Vrel::CHARSET to,
                                           platform::IUnknown* input, platform::IUnknown* output);
}
