// The binding of the conversion library (libDocFilters110.so) and the detection library
// (libVrelDetection170.so), both loaded by file name from the program's "Vrel/" folder and
// bound by name, and the one operation over them: Convert, which turns a source stream of a
// content type into 16-bit little-endian text and/or HTML plus the document's properties.
// Thread-safe: loading and unloading hold the binding's lock; Convert may run on any thread at
// once (the libraries are called concurrently).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Zem/TypedList.h"
#include "platform/Com.h"
#include "readers/extractors/ConversionFailure.h"

namespace Readers {

// Convert's result when a copy moved fewer bytes than the source holds.
constexpr platform::HRESULT kConversionIncompleteCopy = static_cast<platform::HRESULT>(0x87890205u);
// The libraries' name of the 16-bit little-endian form.
constexpr std::int32_t kWideCodePage = 1201;

// Why a document gave no text, by the conversion library's result.
TConversionFailure ConversionFailureOf(platform::HRESULT result);

constexpr const char kConversionLibraryFileName[] = "libDocFilters110.so";
constexpr const char kDetectionLibraryFileName[] = "libVrelDetection170.so";

class TVrelConversionTools {
public:
    TVrelConversionTools();
    ~TVrelConversionTools();
    TVrelConversionTools(const TVrelConversionTools&) = delete;
    TVrelConversionTools& operator=(const TVrelConversionTools&) = delete;

    // The folder of both libraries ("/" added when missing). Until set: the "Vrel/" folder
    // beside the program file.
    void SetLibraryFolder(const std::string& folder);
    std::string LibraryFolder() const;

    // Loads what is not loaded yet; true when both libraries are bound. A missing library
    // is tried again by the next call.
    bool Load();
    void Unload();
    bool Loaded() const { return m_loaded.load(); }

    // 0 success, 1 stopped through the stop flag, E_FAIL when the libraries are not loaded or
    // a step failed, kConversionIncompleteCopy for a short copy, else the conversion library's
    // own code. Outputs and the property map may be null. RTF that the conversion library
    // cannot convert (no converter of it, or the libraries missing) is read by the RTF reader:
    // UTF-16 text, UTF-8 HTML and the information fields; text without an RTF header is
    // logged and answered with the library's code of a damaged document.
    platform::HRESULT Convert(const std::u16string& contentType, platform::IStream* source,
                              platform::IStream* textOut, platform::IStream* htmlOut,
                              Zem::TZemStringValueMap* properties, bool* stop);

private:
    struct TEntryPoints;

    platform::HRESULT ConvertText(platform::IStream* source, platform::IStream* textOut,
                                  platform::IStream* htmlOut);
    platform::HRESULT ConvertHtml(platform::IStream* source, platform::IStream* textOut,
                                  platform::IStream* htmlOut);
    platform::HRESULT ConvertOther(const std::u16string& contentType, platform::IStream* source,
                                   platform::IStream* textOut, platform::IStream* htmlOut,
                                   Zem::TZemStringValueMap* properties, bool* stop);
    // RTF after the repair of code page 949 RTF: the conversion library's converter, else
    // (no converter of RTF, or the libraries missing) the RTF reader.
    platform::HRESULT ConvertRtf(bool loaded, platform::IStream* source, platform::IStream* textOut,
                                 platform::IStream* htmlOut, Zem::TZemStringValueMap* properties,
                                 bool* stop);
    // The detection library's code page, UTF-8 for text that is valid UTF-8 beyond ASCII.
    std::int32_t DetectCodePage(platform::IStream* source);
    // Puts the source, in code page codePage (0 or -1: not detected), into out as 16-bit
    // text; size is the source's size.
    platform::HRESULT ToWide(std::int32_t codePage, std::uint64_t size, platform::IStream* source,
                             platform::IStream* out);
    // The code page that the detection library could not tell: the multi-language guess.
    platform::HRESULT GuessAndConvert(platform::IStream* source, platform::IStream* out);

    mutable std::recursive_mutex m_mutex;
    std::string m_libraryFolder;          // guarded by m_mutex
    void* m_conversionLibrary = nullptr;  // guarded by m_mutex
    void* m_detectionLibrary = nullptr;   // guarded by m_mutex
    std::atomic<bool> m_loaded{false};
    TEntryPoints* m_entryPoints;  // owned; bound under m_mutex, read once loaded
};

// The process-wide binding, made on first use; it unloads at the end of the process.
TVrelConversionTools& GetConversionTools();

}  // namespace Readers
