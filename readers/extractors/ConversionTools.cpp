#include "readers/extractors/ConversionTools.h"

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/HtmlEscapes.h"
#include "Zem/RTFParser.h"
#include "converters/DocFilters.h"
#include "platform/Locale.h"
#include "platform/SafeArray.h"
#include "platform/Utf16.h"
#include "platform/Variant.h"
#include "readers/extractors/StreamHelpers.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace Readers {

namespace {

using platform::HRESULT;

using DetectCharsetFunction = std::int32_t (*)(platform::IUnknown*, std::int32_t*);
using ConvertCharsetFunction = HRESULT (*)(std::int32_t, std::int32_t, platform::IUnknown*,
                                           platform::IUnknown*);

constexpr std::int32_t kUtf8CodePage = 65001;
constexpr std::uint32_t kHtmlMaximumOutputSize = 0x180000;
// What the guess of an undetected code page looks at.
constexpr std::uint32_t kGuessBytes = 65536;

// A wide text in memory of its own, which can be cut back to its length without a copy (the
// allocator gives the end of a large block back in place).
class TWideTextBuffer {
public:
    TWideTextBuffer() = default;
    TWideTextBuffer(const TWideTextBuffer&) = delete;
    TWideTextBuffer& operator=(const TWideTextBuffer&) = delete;
    ~TWideTextBuffer() { std::free(m_units); }

    char16_t* Units() const { return m_units; }
    std::size_t Size() const { return m_size; }
    void Reserve(std::size_t units) {
        if (units > m_capacity) {
            Reallocate(units);
        }
    }
    // Units beyond the old size are zero.
    void Resize(std::size_t units) {
        if (units > m_capacity) {
            Reallocate(std::max(units, m_capacity + m_capacity / 2));
        }
        if (units > m_size) {
            std::memset(m_units + m_size, 0, (units - m_size) * sizeof(char16_t));
        }
        m_size = units;
    }
    void ShrinkToFit() {
        if (m_size < m_capacity) {
            Reallocate(m_size);
        }
    }
    void Clear() {
        std::free(m_units);
        m_units = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    void Reallocate(std::size_t units) {
        if (units == 0) {
            Clear();
            return;
        }
        void* moved = std::realloc(m_units, units * sizeof(char16_t));
        if (moved == nullptr) {
            throw vcl::EOutOfMemory();
        }
        m_units = static_cast<char16_t*>(moved);
        m_capacity = units;
    }

    char16_t* m_units = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// A stream whose bytes are the units of a wide text, low byte first (this machine's order), so
// that a converter writes UTF-16 straight into the text. A last odd byte is not kept in it.
class TWideTextStream : public vcl::TStream {
public:
    explicit TWideTextStream(TWideTextBuffer& text) : m_text(text) {
        m_text.Resize(0);
        static_assert(std::endian::native == std::endian::little);
    }
    ~TWideTextStream() override { m_text.Resize(static_cast<std::size_t>(m_size / 2)); }

    std::int32_t Read(void* buffer, std::int32_t count) override {
        if (count <= 0 || m_position >= m_size) {
            return 0;
        }
        const auto moved =
            static_cast<std::int32_t>(std::min<std::int64_t>(count, m_size - m_position));
        std::memcpy(buffer, Bytes() + m_position, static_cast<std::size_t>(moved));
        m_position += moved;
        return moved;
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        if (count <= 0) {
            return 0;
        }
        const std::int64_t end = m_position + count;
        if (end > m_size) {
            SetSize(end);
        }
        std::memcpy(Bytes() + m_position, buffer, static_cast<std::size_t>(count));
        m_position = end;
        return count;
    }
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override {
        const std::int64_t base = origin == vcl::TSeekOrigin::soBeginning ? 0
                                  : origin == vcl::TSeekOrigin::soCurrent ? m_position
                                                                          : m_size;
        m_position = std::max<std::int64_t>(base + offset, 0);
        return m_position;
    }
    std::int64_t GetSize() override { return m_size; }
    void SetSize(std::int64_t newSize) override {
        if (newSize < 0 || newSize > std::numeric_limits<std::int32_t>::max()) {
            throw vcl::EOutOfMemory();
        }
        m_text.Resize(static_cast<std::size_t>((newSize + 1) / 2));
        m_size = newSize;
    }

private:
    char* Bytes() { return reinterpret_cast<char*>(m_text.Units()); }

    TWideTextBuffer& m_text;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
};

bool NotDetected(std::int32_t codePage) {
    // The detection library answers 0 ("unsure") where the conversion expects -1.
    return codePage == 0 || codePage == -1;
}

void* OpenLibrary(const std::string& path) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        Zem::LogError("Conversion", "Cannot load \"" + path +
                                        "\": " + (error != nullptr ? error : "unknown error"));
    }
    return module;
}

template <typename Proc>
Proc Bind(void* module, const char* name) {
    return reinterpret_cast<Proc>(dlsym(module, name));
}

// Whether the bytes are UTF-8 with at least one sequence beyond ASCII; a sequence cut by the
// end of the sample does not count against it.
bool LooksLikeUtf8(const unsigned char* bytes, std::size_t size, bool truncated) {
    bool beyondAscii = false;
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const platform::Utf8Sequence sequence = platform::DecodeUtf8Sequence(bytes + i, size - i);
        if (!sequence.complete && truncated) {
            break;  // cut by the end of the sample
        }
        if (!sequence.valid) {
            return false;
        }
        beyondAscii = true;
        i += sequence.length;
    }
    return beyondAscii;
}

// The first bytes of the stream, from its start.
bool ReadSample(platform::IStream* source, std::vector<unsigned char>& sample) {
    Rewind(source);
    sample.resize(kGuessBytes);
    std::uint32_t got = 0;
    if (!platform::Succeeded(source->Read(sample.data(), kGuessBytes, &got))) {
        sample.clear();
        return false;
    }
    sample.resize(got);
    return true;
}

bool StartIsUtf8(platform::IStream* source) {
    std::vector<unsigned char> sample;
    return ReadSample(source, sample) &&
           LooksLikeUtf8(sample.data(), sample.size(), sample.size() == kGuessBytes);
}

bool IsPlatformCodePage(std::int32_t codePage) {
    return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

// The platform's conversion of the whole source (a single-byte Windows code page, UTF-8 or
// the wide form) into 16-bit text; S_OK or E_FAIL.
HRESULT PlatformConvert(std::int32_t codePage, platform::IStream* source, platform::IStream* out) {
    std::string bytes;
    if (!ReadWhole(source, bytes)) {
        return platform::E_FAIL;
    }
    std::u16string wide;
    if (codePage == kWideCodePage) {
        return WriteAll(out, bytes.data(), bytes.size()) ? platform::S_OK : platform::E_FAIL;
    }
    if (codePage == kUtf8CodePage) {
        wide = platform::Utf8ToUtf16(bytes);
    } else {
        wide = platform::CodePageToWide(static_cast<std::uint32_t>(codePage), bytes);
    }
    return WriteAll(out, wide.data(), static_cast<std::uint64_t>(wide.size()) * 2)
               ? platform::S_OK
               : platform::E_FAIL;
}

std::string VariantText(const platform::VARIANT& value) {
    switch (value.vt) {
        case platform::VT_BSTR:
            return value.bstrVal == nullptr
                       ? std::string()
                       : platform::WideToAnsi(std::u16string_view(
                             value.bstrVal, platform::SysStringLen(value.bstrVal)));
        case platform::VT_BOOL:
            return value.boolVal != 0 ? "True" : "False";
        case platform::VT_I1:
            return std::to_string(value.cVal);
        case platform::VT_I2:
            return std::to_string(value.iVal);
        case platform::VT_I4:
        case platform::VT_INT:
            return std::to_string(value.lVal);
        case platform::VT_I8:
            return std::to_string(value.llVal);
        case platform::VT_UI1:
            return std::to_string(value.bVal);
        case platform::VT_UI2:
            return std::to_string(value.uiVal);
        case platform::VT_UI4:
        case platform::VT_UINT:
            return std::to_string(value.ulVal);
        case platform::VT_UI8:
            return std::to_string(static_cast<std::uint64_t>(value.llVal));
        case platform::VT_R4:
        case platform::VT_R8: {
            char text[40];
            std::snprintf(text, sizeof text, "%.15g",
                          value.vt == platform::VT_R4 ? value.fltVal : value.dblVal);
            return text;
        }
        case platform::VT_DATE: {
            platform::SYSTEMTIME time{};
            if (platform::VariantTimeToSystemTime(value.date, &time) == 0) {
                return std::string();
            }
            char text[40];
            std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear,
                          time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
            return text;
        }
        default:
            return std::string();
    }
}

void ReadFieldArray(platform::SAFEARRAY* array, Zem::TZemStringValueMap& properties) {
    if (platform::SafeArrayGetDim(array) != 2) {
        return;
    }
    std::int32_t nameRow = 0;
    std::int32_t valueRow = 0;
    std::int32_t first = 0;
    std::int32_t last = -1;
    if (platform::SafeArrayGetLBound(array, 1, &nameRow) != platform::S_OK ||
        platform::SafeArrayGetUBound(array, 1, &valueRow) != platform::S_OK ||
        platform::SafeArrayGetLBound(array, 2, &first) != platform::S_OK ||
        platform::SafeArrayGetUBound(array, 2, &last) != platform::S_OK) {
        return;
    }
    for (std::int32_t j = first; j <= last; ++j) {
        platform::VARIANT name;
        platform::VARIANT value;
        platform::VariantInit(&name);
        platform::VariantInit(&value);
        const std::int32_t nameIndex[2] = {nameRow, j};
        const std::int32_t valueIndex[2] = {valueRow, j};
        if (platform::SafeArrayGetElement(array, nameIndex, &name) == platform::S_OK &&
            platform::SafeArrayGetElement(array, valueIndex, &value) == platform::S_OK) {
            const std::string nameText = VariantText(name);
            if (!nameText.empty()) {
                properties.SetValue(nameText, VariantText(value));
            }
        }
        platform::VariantClear(&name);
        platform::VariantClear(&value);
    }
}

constexpr char16_t kRtfContentType[] = u"application/rtf";

// Whether the text opens as RTF does: "{\\rtf" after blanks.
bool HasRtfHeader(std::string_view rtf) {
    const std::size_t start = rtf.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && rtf.compare(start, 5, "{\\rtf") == 0;
}

// The RTF reader's text, HTML and information fields, where the conversion library has no
// converter of RTF or is missing. Text that is not RTF is not converted (and logged, the
// library loaded or not).
HRESULT ReadRtf(const std::string& rtf, platform::IStream* textOut, platform::IStream* htmlOut,
                Zem::TZemStringValueMap* properties, const bool* stop) {
    if (stop != nullptr && *stop) {
        return platform::S_FALSE;
    }
    if (!HasRtfHeader(rtf)) {
        Zem::LogError("Conversion",
                      "The RTF text is damaged: it does not start with an RTF "
                      "header; it is not converted");
        return docfilters::kCorrupted;
    }
    Zem::TRTFParserMachine parser;
    parser.SetProduceText(textOut != nullptr);
    parser.SetProduceHTML(htmlOut != nullptr);
    const std::int32_t status = parser.Parse(rtf);
    if (status < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<std::uint32_t>(status));
        Zem::LogError("Conversion",
                      std::string("The RTF text is damaged (") + code + "); it is not converted");
        return docfilters::kCorrupted;
    }
    if (stop != nullptr && *stop) {
        return platform::S_FALSE;
    }
    if (textOut != nullptr) {
        const std::u16string text = parser.GetWideText();
        if (!WriteAll(textOut, text.data(), static_cast<std::uint64_t>(text.size()) * 2)) {
            return platform::E_FAIL;
        }
    }
    if (htmlOut != nullptr) {
        const std::string html = parser.GetHTML();
        if (!WriteAll(htmlOut, html.data(), html.size())) {
            return platform::E_FAIL;
        }
    }
    if (properties != nullptr) {
        const Zem::TRTFDocumentInfo& info = parser.DocumentInfo();
        const std::pair<const char*, const std::u16string*> fields[] = {
            {"Title", &info.Title},        {"Author", &info.Author},
            {"Subject", &info.Subject},    {"Keywords", &info.Keywords},
            {"Comments", &info.Comments},  {"Category", &info.Category},
            {"Company", &info.Company},    {"Manager", &info.Manager},
            {"LastAuthor", &info.Operator}};
        for (const auto& [name, value] : fields) {
            if (!value->empty()) {
                properties->SetValue(name, platform::WideToAnsi(*value));
            }
        }
    }
    return platform::S_OK;
}

}  // namespace

struct TVrelConversionTools::TEntryPoints {
    std::atomic<docfilters::ConvertDocumentFunction> convertDocument{nullptr};
    std::atomic<docfilters::SetConversionParameterFunction> setConversionParameter{nullptr};
    std::atomic<ConvertCharsetFunction> convertCharsetFromStream{nullptr};
    std::atomic<DetectCharsetFunction> detectCharset{nullptr};
    std::atomic<DetectCharsetFunction> detectCharsetFromWebPage{nullptr};
};

TVrelConversionTools::TVrelConversionTools() : m_entryPoints(new TEntryPoints) {}

TVrelConversionTools::~TVrelConversionTools() {
    Unload();
    delete m_entryPoints;
}

void TVrelConversionTools::SetLibraryFolder(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_libraryFolder = folder;
    if (!m_libraryFolder.empty() && m_libraryFolder.back() != '/') {
        m_libraryFolder += '/';
    }
}

std::string TVrelConversionTools::LibraryFolder() const {
    std::lock_guard lock(m_mutex);
    if (!m_libraryFolder.empty()) {
        return m_libraryFolder;
    }
    const std::string program = Zem::GetCurrentModuleFileName();
    return program.substr(0, program.find_last_of('/') + 1) + "Vrel/";
}

bool TVrelConversionTools::Load() {
    if (m_loaded.load()) {
        return true;
    }
    std::lock_guard lock(m_mutex);
    if (m_loaded.load()) {
        return true;
    }
    const std::string folder = LibraryFolder();
    TEntryPoints& entries = *m_entryPoints;
    if (m_conversionLibrary == nullptr) {
        m_conversionLibrary = OpenLibrary(folder + kConversionLibraryFileName);
        if (m_conversionLibrary != nullptr) {
            entries.convertDocument =
                Bind<docfilters::ConvertDocumentFunction>(m_conversionLibrary, "ConvertDocument");
            entries.setConversionParameter = Bind<docfilters::SetConversionParameterFunction>(
                m_conversionLibrary, "SetConversionParameter");
            if (auto* set = entries.setConversionParameter.load()) {
                platform::VARIANT limit;
                platform::VariantInit(&limit);
                limit.vt = platform::VT_I4;
                limit.lVal = static_cast<std::int32_t>(kHtmlMaximumOutputSize);
                set(u"HtmlMaximumOutputSize", limit);
            }
        }
    }
    if (m_detectionLibrary == nullptr) {
        m_detectionLibrary = OpenLibrary(folder + kDetectionLibraryFileName);
        if (m_detectionLibrary != nullptr) {
            entries.convertCharsetFromStream =
                Bind<ConvertCharsetFunction>(m_detectionLibrary, "ConvertCharsetFromStream");
            entries.detectCharset =
                Bind<DetectCharsetFunction>(m_detectionLibrary, "DetectCharset");
            entries.detectCharsetFromWebPage =
                Bind<DetectCharsetFunction>(m_detectionLibrary, "DetectCharsetFromWebPage");
        }
    }
    // A library without its entry points is as good as missing.
    const bool bound = entries.convertDocument.load() != nullptr &&
                       entries.convertCharsetFromStream.load() != nullptr &&
                       entries.detectCharset.load() != nullptr;
    m_loaded = m_conversionLibrary != nullptr && m_detectionLibrary != nullptr && bound;
    return m_loaded.load();
}

void TVrelConversionTools::Unload() {
    std::lock_guard lock(m_mutex);
    TEntryPoints& entries = *m_entryPoints;
    entries.convertDocument = nullptr;
    entries.setConversionParameter = nullptr;
    entries.convertCharsetFromStream = nullptr;
    entries.detectCharset = nullptr;
    entries.detectCharsetFromWebPage = nullptr;
    m_loaded = false;
    if (m_conversionLibrary != nullptr) {
        dlclose(m_conversionLibrary);
        m_conversionLibrary = nullptr;
    }
    if (m_detectionLibrary != nullptr) {
        dlclose(m_detectionLibrary);
        m_detectionLibrary = nullptr;
    }
}

TConversionFailure ConversionFailureOf(HRESULT result) {
    // The conversion library's codes (0x87890200 and on).
    switch (static_cast<std::uint32_t>(result)) {
        case 0x00000000u:
        case 0x00000001u:
            return TConversionFailure::kNone;
        case 0x87890204u:
            return TConversionFailure::kEncrypted;
        case 0x87890201u:  // no bytes to read
        case 0x87890205u:
            return TConversionFailure::kDamaged;
        case 0x87890202u:  // no converter of the type
        case 0x87890206u:  // its character set
        case 0x87890207u:  // its version
            return TConversionFailure::kUnsupported;
        default:
            return TConversionFailure::kOther;
    }
}

std::string ConversionFailureText(TConversionFailure failure) {
    switch (failure) {
        case TConversionFailure::kNone:
            return {};
        case TConversionFailure::kEncrypted:
            return "is encrypted (protected by a password)";
        case TConversionFailure::kDamaged:
            return "is damaged or incomplete";
        case TConversionFailure::kUnsupported:
            return "is in a format or version that cannot be read";
        case TConversionFailure::kOther:
            break;
    }
    return "could not be read";
}

HRESULT TVrelConversionTools::Convert(const std::u16string& contentType, platform::IStream* source,
                                      platform::IStream* textOut, platform::IStream* htmlOut,
                                      Zem::TZemStringValueMap* properties, bool* stop) {
    if (source == nullptr) {
        return platform::E_FAIL;
    }
    const bool loaded = Load();
    if (contentType == kRtfContentType) {
        return ConvertRtf(loaded, source, textOut, htmlOut, properties, stop);
    }
    if (!loaded) {
        return platform::E_FAIL;
    }
    if (contentType == u"text/text") {
        return ConvertText(source, textOut, htmlOut);
    }
    if (contentType == u"text/html") {
        return ConvertHtml(source, textOut, htmlOut);
    }
    return ConvertOther(contentType, source, textOut, htmlOut, properties, stop);
}

HRESULT TVrelConversionTools::ConvertText(platform::IStream* source, platform::IStream* textOut,
                                          platform::IStream* htmlOut) {
    const std::int32_t codePage = DetectCodePage(source);
    std::uint64_t size = 0;
    if (!StreamSize(source, size)) {
        return platform::E_FAIL;
    }
    if (NotDetected(codePage)) {
        if (textOut != nullptr && GuessAndConvert(source, textOut) != platform::S_OK) {
            return platform::E_FAIL;
        }
        if (htmlOut != nullptr) {
            Rewind(source);
            CopyWhole(source, htmlOut);
        }
        return platform::S_OK;
    }
    HRESULT result = platform::S_OK;
    for (platform::IStream* out : {textOut, htmlOut}) {
        if (out != nullptr) {
            result = ToWide(codePage, size, source, out);
        }
    }
    return result;
}

HRESULT TVrelConversionTools::ConvertHtml(platform::IStream* source, platform::IStream* textOut,
                                          platform::IStream* htmlOut) {
    const std::int32_t codePage = DetectCodePage(source);
    std::uint64_t size = 0;
    if (!StreamSize(source, size)) {
        return platform::E_FAIL;
    }
    HRESULT result = platform::S_OK;
    if (textOut != nullptr) {
        // The page is converted straight into one wide text and its tags are removed in
        // place: a large page is held once while it is stripped, not in two or three copies.
        TWideTextBuffer page;
        // The page's room is set aside at once (every source byte gives at most one UTF-16
        // unit), so that a large page is not copied while it grows.
        if (size < (std::uint64_t{1} << 29)) {
            page.Reserve(static_cast<std::size_t>(size) + 1);
        }
        {
            TWideTextStream pageBytes(page);
            TStreamInterface pageStream(pageBytes);
            result = ToWide(codePage, size, source, pageStream.Get());
        }
        if (result != platform::S_OK && result != platform::S_FALSE) {
            return result;
        }
        result = platform::S_OK;
        // The page is cut back to its text in place before the references are decoded beside
        // it.
        page.Resize(Zem::StripHtmlTags(page.Units(), page.Size()));
        page.ShrinkToFit();
        std::u16string stripped;
        if (page.Size() > 0) {
            stripped.assign(page.Units(), page.Size());
        }
        page.Clear();
        // Character references are decoded once the tags are gone.
        const std::u16string text = Zem::DecodeCharacterReferences(stripped);
        stripped.clear();
        stripped.shrink_to_fit();
        if (!text.empty() &&
            !WriteAll(textOut, text.data(), static_cast<std::uint64_t>(text.size()) * 2)) {
            return platform::E_FAIL;
        }
    }
    if (htmlOut != nullptr) {
        result = ToWide(codePage, size, source, htmlOut);
        if (result == platform::S_FALSE) {
            result = platform::S_OK;
        }
    }
    return result;
}

std::int32_t TVrelConversionTools::DetectCodePage(platform::IStream* source) {
    std::int32_t codePage = 0;
    m_entryPoints->detectCharset.load()(source, &codePage);
    // The detection library takes short UTF-8 texts for code page 1252; text that is valid
    // UTF-8 beyond ASCII is practically never meant as a single-byte code page.
    if (codePage != kWideCodePage && codePage != kUtf8CodePage && StartIsUtf8(source)) {
        codePage = kUtf8CodePage;
    }
    Rewind(source);
    return codePage;
}

HRESULT TVrelConversionTools::ToWide(std::int32_t codePage, std::uint64_t size,
                                     platform::IStream* source, platform::IStream* out) {
    Rewind(source);
    if (NotDetected(codePage)) {
        return GuessAndConvert(source, out) == platform::S_OK ? platform::S_OK : platform::E_FAIL;
    }
    if (codePage == kWideCodePage) {
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        CopyWhole(source, out, &read, &written);
        return read == written && written == size ? platform::S_OK : kConversionIncompleteCopy;
    }
    const HRESULT result =
        m_entryPoints->convertCharsetFromStream.load()(codePage, kWideCodePage, source, out);
    if (result == platform::E_INVALIDARG && IsPlatformCodePage(codePage)) {
        // A code page the detection library tells but does not convert.
        Rewind(source);
        return PlatformConvert(codePage, source, out);
    }
    return result;
}

HRESULT TVrelConversionTools::GuessAndConvert(platform::IStream* source, platform::IStream* out) {
    // The multi-language service: a byte-order mark, else UTF-8 when the start of the text is
    // valid UTF-8 beyond ASCII, else the user's ANSI code page; converted by the platform.
    std::vector<unsigned char> sample;
    if (!ReadSample(source, sample)) {
        return platform::E_FAIL;
    }
    if (sample.empty()) {
        return platform::S_OK;
    }
    std::int32_t codePage = static_cast<std::int32_t>(platform::AnsiCodePage());
    if (sample.size() >= 2 && sample[0] == 0xFF && sample[1] == 0xFE) {
        codePage = kWideCodePage;
    } else if (LooksLikeUtf8(sample.data(), sample.size(), sample.size() == kGuessBytes)) {
        codePage = kUtf8CodePage;
    }
    return PlatformConvert(codePage, source, out);
}

HRESULT TVrelConversionTools::ConvertOther(const std::u16string& contentType,
                                           platform::IStream* source, platform::IStream* textOut,
                                           platform::IStream* htmlOut,
                                           Zem::TZemStringValueMap* properties, bool* stop) {
    platform::SAFEARRAY* fields = nullptr;
    const HRESULT result = m_entryPoints->convertDocument.load()(
        contentType.c_str(), source, stop, textOut, nullptr, htmlOut, nullptr, &fields);
    if (fields != nullptr) {
        if (properties != nullptr && platform::Succeeded(result)) {
            ReadFieldArray(fields, *properties);
        }
        platform::SafeArrayDestroy(fields);
    }
    return result;
}

HRESULT TVrelConversionTools::ConvertRtf(bool loaded, platform::IStream* source,
                                         platform::IStream* textOut, platform::IStream* htmlOut,
                                         Zem::TZemStringValueMap* properties, bool* stop) {
    std::string input;
    if (!ReadWhole(source, input)) {
        return platform::E_FAIL;
    }
    std::string repaired;
    const bool isRepaired = Zem::ConvertCP949RtfToUnicodeRtf(input, repaired, false);
    if (isRepaired) {
        input.clear();
        input.shrink_to_fit();
    }
    const std::string& rtf = isRepaired ? repaired : input;
    if (loaded && HasRtfHeader(rtf)) {
        // The source itself unless it was repaired.
        vcl::TMemoryStream memory;
        std::unique_ptr<TStreamInterface> repairedStream;
        if (isRepaired) {
            memory.WriteBuffer(rtf.data(), static_cast<std::int32_t>(rtf.size()));
            memory.SetPosition(0);
            repairedStream = std::make_unique<TStreamInterface>(memory);
            source = repairedStream->Get();
        }
        Rewind(source);
        const HRESULT result =
            ConvertOther(kRtfContentType, source, textOut, htmlOut, properties, stop);
        if (result != docfilters::kNoConverter) {
            return result;
        }
    }
    return ReadRtf(rtf, textOut, htmlOut, properties, stop);
}

TVrelConversionTools& GetConversionTools() {
    static TVrelConversionTools tools;
    return tools;
}

}  // namespace Readers
