// The flat entry points and the library's global context: the current settings (replaced
// whole, copy on write, under the configuration lock), the temporary folder and the MIME
// table. No exception leaves these functions.
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "ConverterExceptions.h"
#include "ConvertersFactory.h"
#include "MultipleOutputDevice.h"
#include "Vrel/LogEntry.h"
#include "Vrel/Variant.h"
#include "Vrel/VrelExceptions.h"
#include "VrelCharset/Charset.h"
#include "VrelFile/DiskBuffer.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Path.h"
#include "converters/DocFilters.h"

namespace DudovOduvuzaruvNS {

namespace {

using platform::HRESULT;

// Config and TemporaryFolder may change at run time and are guarded by ConfigurationLock.
// MimeTypes is filled before the context is published and only read afterwards, so lookups take no
// lock.
struct GlobalConversionContext {
    Vrel::SmartPtrToConst<ConvertersFactoryConfig> Config;
    std::string TemporaryFolder;
    std::map<Vrel::WString, VrelDetection::DocumentTypes> MimeTypes;
};

// A function-local static is built on first use, and the language makes that thread-safe, so the
// lock does not depend on initialisation order.
std::mutex& ContextCreationLock() {
    static std::mutex lock;
    return lock;
}

// Guards the settings pointer and the temporary folder together, so a conversion takes both from
// the same moment.
std::recursive_mutex& ConfigurationLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Null until the first call of Context. The release store there pairs with the acquire load, so a
// thread that sees the pointer also sees the filled object.
std::atomic<GlobalConversionContext*> g_context{nullptr};

// The empty string is ruled out first, since it stands for "no folder" in this file.
bool IsFolder(const std::string& path) {
    return !path.empty() && VrelFile::PathT<char>(path).IsDirectory();
}

// An unset variable and one that names no existing folder both give an empty string, which lets
// the caller try the next variable. The value is copied, as getenv's memory is not ours to keep.
std::string FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !IsFolder(value)) {
        return std::string();
    }
    return value;
}

// Creates the context on first use with double-checked locking: later calls cost one atomic load,
// and the mutex is taken only while no context is visible.
GlobalConversionContext& Context() {
    GlobalConversionContext* context = g_context.load(std::memory_order_acquire);
    if (context != nullptr) {
        return *context;
    }
    std::lock_guard<std::mutex> guard(ContextCreationLock());
    // Another thread may have finished the creation while this one waited for the lock; without
    // the second look a second context would replace the first and leak it.
    context = g_context.load(std::memory_order_acquire);
    if (context == nullptr) {
        // Held by a unique_ptr until complete. If anything below throws, the partial context is
        // freed, g_context stays null and the next call starts again.
        auto created = std::make_unique<GlobalConversionContext>();
        // TEMP wins over TMP. If TEMP names a folder that does not exist and TMP is /tmp, the
        // result is /tmp.
        created->TemporaryFolder = FolderFromEnvironment("TEMP");
        if (created->TemporaryFolder.empty()) {
            created->TemporaryFolder = FolderFromEnvironment("TMP");
        }
        // Otherwise empty: the disk buffers use the program's private temporary folder.
        created->Config =
            Vrel::SmartPtrToConst<ConvertersFactoryConfig>(new ConvertersFactoryConfig());
        // A listed type need not have a converter: text/html is found here as DOCTYPE_HTML, but
        // the factory maps that to CONVERTER_NONE and the call ends with kNoConverter.
        static const std::pair<const char16_t*, VrelDetection::DocumentTypes> kMimeTable[] = {
            {u"text/text", VrelDetection::DOCTYPE_TEXT},
            {u"application/msword", VrelDetection::DOCTYPE_MSWORD},
            {u"application/vnd.ms-excel", VrelDetection::DOCTYPE_MSEXCEL},
            {u"application/vnd.ms-powerpoint", VrelDetection::DOCTYPE_MSPOWERPOINT},
            {u"text/html", VrelDetection::DOCTYPE_HTML},
            {u"application/postscript", VrelDetection::DOCTYPE_POSTSCRIPT},
            {u"application/rtf", VrelDetection::DOCTYPE_RTF},
            {u"application/wordperfect", VrelDetection::DOCTYPE_WORDPERFECT},
            {u"application/zip", VrelDetection::DOCTYPE_ZIP},
            {u"message/rfc822", VrelDetection::DOCTYPE_MIME_MESSAGE},
            {u"application/lotus-123", VrelDetection::DOCTYPE_LOTUS123},
            {u"text/xml", VrelDetection::DOCTYPE_XML},
            {u"application/pdf", VrelDetection::DOCTYPE_PDF},
        };
        for (const auto& [mime, type] : kMimeTable) {
            created->MimeTypes.emplace(mime, type);
        }
        context = created.release();
        // Must stay the last step: once stored, other threads use the context without taking the
        // creation lock.
        g_context.store(context, std::memory_order_release);
    }
    return *context;
}

// Frees the context when the library is unloaded.
struct ContextOwner {
    // The exchange takes the pointer out before deleting, so g_context does not keep the address
    // of a freed object.
    ~ContextOwner() { delete g_context.exchange(nullptr); }
} g_contextOwner;

// An unlisted MIME type is no error here. It becomes DOCTYPE_UNKNOWN, for which the factory
// returns no converter.
VrelDetection::DocumentTypes MimeTypeToDocumentType(const Vrel::WString& mime) {
    const auto& table = Context().MimeTypes;
    auto found = table.find(mime);
    return found != table.end() ? found->second : VrelDetection::DOCTYPE_UNKNOWN;
}

// The caller must hold ConfigurationLock, because the current settings are read through a plain
// reference. The style sheet is shared with the original and not copied, so a change of style
// needs a new sheet object.
Vrel::SmartPtrToConst<ConvertersFactoryConfig> CloneConfiguration() {
    const ConvertersFactoryConfig& current = *Context().Config;
    auto* clone = new ConvertersFactoryConfig();
    clone->StyleSheet(current.StyleSheet());
    clone->MaxHTMLOutputSize(current.MaxHTMLOutputSize());
    clone->MaxTextOutputSize(current.MaxTextOutputSize());
    clone->MaxXMLOutputSize(current.MaxXMLOutputSize());
    clone->TimeoutValue(current.TimeoutValue());
    clone->HTMLDocType(current.HTMLDocType());
    return Vrel::SmartPtrToConst<ConvertersFactoryConfig>(clone);
}

// Reads the stream to its end (or `count` bytes) in 4,096-byte chunks.
void CopyStreamToBuffer(platform::IStream* stream, Vrel::BinaryStreamBuf& buffer, unsigned count) {
    unsigned char chunk[4096];
    unsigned total = 0;
    while (total < count) {
        // Keeps the last chunk within the limit: for a count of 10,000 the requests are 4,096,
        // 4,096 and 1,808 bytes.
        const unsigned want = std::min<unsigned>(sizeof chunk, count - total);
        std::uint32_t got = 0;
        const HRESULT result = stream->Read(chunk, want, &got);
        // Zero bytes must end the loop even with a success code, or a stream at its end would keep
        // it running forever.
        if (result < 0 || got == 0) {
            break;
        }
        buffer.Write(chunk, got);
        total += got;
        // A success code other than S_OK, such as S_FALSE, announces a short final read; the bytes
        // that came with it are already stored.
        if (result != platform::S_OK) {
            break;
        }
    }
}

// Copies the buffer to the stream; false when the stream refuses a write or takes fewer
// bytes than given.
bool CopyBufferToStream(Vrel::BinaryStreamBuf& buffer, platform::IStream* stream, unsigned count) {
    unsigned char chunk[4096];
    unsigned total = 0;
    while (total < count) {
        const unsigned want = std::min<unsigned>(sizeof chunk, count - total);
        // A short read is fine, since the next request is computed from the running total; only
        // zero bytes mean the end.
        const unsigned got = buffer.Get(chunk, want);
        if (got == 0) {
            break;
        }
        std::uint32_t written = 0;
        const HRESULT result = stream->Write(chunk, got, &written);
        // The count must match exactly: 4,096 bytes given and 4,000 taken is a failure, even with
        // a success code. Because written starts at 0, a stream that does not report its count
        // fails as well.
        if (result < 0 || written != got) {
            return false;
        }
        total += got;
    }
    return true;
}

// On success the caller owns one reference and must release it. When no interface comes back, the
// object's own error is replaced by E_INVALIDARG and the output is set to null. The object itself
// must not be null.
HRESULT QueryStream(platform::IUnknown* object, platform::IStream** stream) {
    void* found = nullptr;
    HRESULT result = object->QueryInterface(platform::IID_IStream, &found);
    if (found == nullptr) {
        result = platform::E_INVALIDARG;
    }
    *stream = static_cast<platform::IStream*>(found);
    return result;
}

// Releases the interface on every way out of a scope, including exceptions. It adds no reference
// of its own, so it must not be copied: two holders would release the same reference twice.
struct StreamHolder {
    platform::IStream* stream = nullptr;
    ~StreamHolder() {
        if (stream != nullptr) {
            stream->Release();
        }
    }
};

// Gathers the properties in a map first, because the array needs its final size at creation. On
// success the caller owns the array; on failure *fields is null and nothing is left to free.
HRESULT BuildFieldArray(const DocumentInfo& info, platform::SAFEARRAY** fields) {
    DocumentInfo::FieldMap map;
    if (!info.Title().empty()) {
        map.emplace("Title", Vrel::Variant(info.Title()));
    }
    if (!info.Author().empty()) {
        map.emplace("Author", Vrel::Variant(info.Author()));
    }
    if (!info.Summary().empty()) {
        map.emplace("Summary", Vrel::Variant(info.Summary()));
    }
    // Added unconditionally, so the array has at least one entry, even for a document without any
    // properties.
    map.emplace("IsCopyProtected", Vrel::Variant(info.DocumentCopyProtected()));
    // The minimum date marks a document without a date, so it is left out instead of being
    // reported as a real one.
    if (!(info.Date() == Vrel::DateTime::minimum)) {
        map.emplace("Date", Vrel::Variant(info.Date()));
    }
    for (auto it = info.FieldBegin(); it != info.FieldEnd(); ++it) {
        map.emplace(it->first, it->second);
    }
    // The first index picks name (0) or value (1), the second the field. With a title and the copy
    // flag only, the array is 2 x 2, and field 1 has its name at {0, 1} and its value at {1, 1}.
    const platform::SAFEARRAYBOUND bounds[2] = {{2, 0},
                                                {static_cast<std::uint32_t>(map.size()), 0}};
    platform::SAFEARRAY* array = platform::SafeArrayCreate(platform::VT_VARIANT, 2, bounds);
    if (array == nullptr) {
        *fields = nullptr;
        return platform::E_OUTOFMEMORY;
    }
    try {
        std::int32_t row = 0;
        for (const auto& [name, value] : map) {
            Vrel::WString wideName;
            // Field names are kept as single-byte CP1252 text, while a BSTR holds UTF-16, so each
            // name is converted first.
            VrelCharset::Conv::ConvertString(Vrel::CHARSET_CP1252, Vrel::CHARSET_UCS2LE, name,
                                             wideName);
            platform::VARIANT nameVariant;
            platform::VariantInit(&nameVariant);
            nameVariant.vt = platform::VT_BSTR;
            // Allocated by length, so no terminator is searched for. A null result is turned into
            // E_OUTOFMEMORY below.
            nameVariant.bstrVal = platform::SysAllocStringLen(
                wideName.data(), static_cast<std::uint32_t>(wideName.size()));
            const std::int32_t nameIndex[2] = {0, row};
            HRESULT result = nameVariant.bstrVal != nullptr
                                 ? platform::SafeArrayPutElement(array, nameIndex, &nameVariant)
                                 : platform::E_OUTOFMEMORY;
            // The array holds its own copy of an element, so the local string is freed whether or
            // not the put succeeded.
            platform::VariantClear(&nameVariant);
            platform::VARIANT valueVariant = value.AsWindowsVariant();
            const std::int32_t valueIndex[2] = {1, row};
            // Skipped when the name failed, so that the first error is kept. The value variant is
            // cleared below in both cases.
            if (result == platform::S_OK) {
                result = platform::SafeArrayPutElement(array, valueIndex, &valueVariant);
            }
            platform::VariantClear(&valueVariant);
            if (result != platform::S_OK) {
                // Destroying the array also frees the names and values stored in earlier rounds.
                platform::SafeArrayDestroy(array);
                *fields = nullptr;
                return result;
            }
            ++row;
        }
    } catch (...) {
        // Converting a name or a value can throw, and the raw array has no owner that would free
        // it, so it is destroyed before the exception goes on to ConvertDocument.
        platform::SafeArrayDestroy(array);
        *fields = nullptr;
        throw;
    }
    *fields = array;
    return platform::S_OK;
}

// Runs one conversion through temporary buffers. The outputs reach the caller's streams only after
// the converter has finished, so a conversion that throws or is stopped writes nothing to them. A
// null output stream means that this output is not wanted.
HRESULT Convert(const char16_t* mimeType, platform::IStream* input, bool* stop,
                platform::IStream* textOut, std::uint32_t* textCodePage, platform::IStream* htmlOut,
                std::uint32_t* htmlCodePage, platform::SAFEARRAY** fields) {
    GlobalConversionContext& context = Context();
    const VrelDetection::DocumentTypes type = MimeTypeToDocumentType(mimeType);
    Vrel::SmartPtrToConst<ConvertersFactoryConfig> config;
    std::string folder;
    {
        // Takes a snapshot and lets go of the lock at once, so a long conversion blocks no
        // settings change and keeps the settings it started with.
        std::lock_guard<std::recursive_mutex> guard(ConfigurationLock());
        config = context.Config;
        folder = context.TemporaryFolder;
    }
    Vrel::SmartPtr<ConvertersFactory> factory(new ConvertersFactory(folder, config));
    Vrel::SmartPtrToConst<BaseConverter> converter = factory->CreateConverter(type);
    // Tested before the input is read, so an unsupported type costs no copying.
    if (converter.IsNull()) {
        return docfilters::kNoConverter;
    }
    // The converter writes to this one device, to which the requested text and HTML devices are
    // added below.
    Vrel::SmartPtr<MultipleOutputDevice> device(new MultipleOutputDevice(folder));
    VrelFile::DiskBuffer textBuffer(folder, 65536, 1048576);
    if (textOut != nullptr) {
        Vrel::SmartPtr<OutputDevice> text =
            factory->CreateOutputDevice(OUTPUT_TEXT, 1, &textBuffer);
        if (text.IsNull()) {
            return docfilters::kNoOutputDevice;
        }
        device->AddOutputDevice(text);
    }
    VrelFile::DiskBuffer htmlBuffer(folder, 65536, 1048576);
    if (htmlOut != nullptr) {
        Vrel::SmartPtr<OutputDevice> html =
            factory->CreateOutputDevice(OUTPUT_HTML, 0, &htmlBuffer);
        if (html.IsNull()) {
            return docfilters::kNoOutputDevice;
        }
        device->AddOutputDevice(html);
    }
    VrelFile::DiskBuffer inputBuffer(folder, 65536, 1048576);
    // The input is buffered whole, which lets the converters seek. As it is passed on as
    // uncompressed, SeekableInput can return this buffer without a second copy.
    CopyStreamToBuffer(input, inputBuffer, 0xFFFFFFFFu);
    if (inputBuffer.Size() == 0) {
        return docfilters::kEmptyInput;
    }
    // Filling the buffer and reading it are separate steps; the converter must start from the
    // first byte.
    inputBuffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    bool localStop = false;
    // Must stay a reference: another thread sets the caller's flag during the conversion, and a
    // copy would miss that. Without a flag, the local false stands in and the conversion cannot be
    // stopped.
    const bool& stopFlag = stop != nullptr ? *stop : localStop;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log(new Vrel::LogEntry());
    // Needs a named variable, since ConvertParams keeps only a reference. The input is a bare
    // stream without an address of its own, so a neutral URI is recorded as the source.
    const Vrel::WString uri = u"about:blank";
    converter->Convert(
        BaseConverter::ConvertParams(uri, inputBuffer, false, 3, stopFlag, *device, log));
    HRESULT result = platform::S_OK;
    if (textOut != nullptr) {
        textBuffer.ClearLookAhead();
        textBuffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        // A stream that refuses the output fails the call instead of reporting success.
        if (!CopyBufferToStream(textBuffer, textOut, 0xFFFFFFFFu)) {
            return docfilters::kFailure;
        }
        if (textCodePage != nullptr) {
            *textCodePage = 1201;
        }
    }
    const DocumentInfo& info = *device->GetDocumentInfo();
    // For a copy-protected document the HTML is withheld and its code page left unset, while the
    // text has already been delivered. The call still succeeds; the IsCopyProtected field tells
    // the caller why.
    if (htmlOut != nullptr && !info.DocumentCopyProtected()) {
        htmlBuffer.ClearLookAhead();
        htmlBuffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        if (!CopyBufferToStream(htmlBuffer, htmlOut, 0xFFFFFFFFu)) {
            return docfilters::kFailure;
        }
        if (htmlCodePage != nullptr) {
            *htmlCodePage = 65001;
        }
    }
    if (fields != nullptr) {
        // Comes last, so an error here is returned although the output streams have already been
        // written.
        result = BuildFieldArray(info, fields);
    }
    return result;
}

// Changes a private clone and publishes it only on success, so conversions under way keep the old
// object. The lock is held from cloning to publishing; otherwise two simultaneous changes could
// start from the same settings and one would be lost.
HRESULT SetParameter(const char16_t* name, const platform::VARIANT& value) {
    GlobalConversionContext& context = Context();
    std::lock_guard<std::recursive_mutex> guard(ConfigurationLock());
    Vrel::SmartPtrToConst<ConvertersFactoryConfig> clone = CloneConfiguration();
    // Writing through the const pointer is allowed because the clone was created non-const and no
    // other thread can see it yet.
    auto& settings = const_cast<ConvertersFactoryConfig&>(*clone);
    const Vrel::WString key = name;
    HRESULT result = platform::S_OK;
    if (key == u"TextMaximumOutputSize") {
        settings.MaxTextOutputSize(Vrel::Variant(value).AsULong());
    } else if (key == u"HtmlMaximumOutputSize") {
        settings.MaxHTMLOutputSize(Vrel::Variant(value).AsULong());
    } else if (key == u"TemporaryDirectory") {
        const std::string folder = Vrel::Variant(value).AsString();
        if (!IsFolder(folder)) {
            result = docfilters::kBadTemporaryFolder;
        } else {
            // The folder lives in the context and not in the cloned settings, so it changes at
            // once. Running conversions have their own copy of the path.
            context.TemporaryFolder = folder;
        }
    } else if (key == u"HtmlExportStyleSheet") {
        // Always a new object: the current sheet may be in use by running conversions and must not
        // be altered.
        Vrel::SmartPtr<HTMLStyleSheet> sheet(new HTMLStyleSheet());
        // Strips the array and by-reference flags to leave the base type: VT_BYREF | VT_UNKNOWN is
        // 0x400D, and the mask gives 0x000D, which is VT_UNKNOWN.
        const unsigned kind = value.vt & 0x0FFF;
        // An empty variant is the way back to the default style sheet.
        if (value.vt == platform::VT_EMPTY) {
            sheet->LoadDefault();
        } else if (kind == platform::VT_BSTR) {
            sheet->LoadFromFile(Vrel::Variant(value).AsString(), false);
        } else if (kind == platform::VT_UNKNOWN && (value.vt & platform::VT_ARRAY) == 0) {
            // By reference, the value points to the interface pointer.
            platform::IUnknown* object = nullptr;
            if ((value.vt & platform::VT_BYREF) == 0) {
                object = static_cast<platform::IUnknown*>(value.byref);
            } else if (value.byref != nullptr) {
                object = *static_cast<platform::IUnknown**>(value.byref);
            }
            StreamHolder stream;
            // The null test must come first, as QueryStream calls through the pointer. The holder
            // releases the stream at the end of this branch.
            if (object == nullptr || QueryStream(object, &stream.stream) < 0) {
                result = docfilters::kBadParameterValue;
            } else {
                VrelFile::MemoryBuffer buffer(65536);
                CopyStreamToBuffer(stream.stream, buffer, 0xFFFFFFFFu);
                if (buffer.Size() == 0) {
                    // An empty stream is refused, and the style sheet in force stays.
                    result = docfilters::kEmptyStyleSheet;
                } else {
                    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
                    sheet->LoadFromBuffer(buffer);
                }
            }
        } else {
            result = docfilters::kBadParameterValue;
        }
        // Failure codes have the top bit set and are negative as HRESULT: after kEmptyStyleSheet,
        // 0x8789020B, neither this test nor the one before publishing passes.
        if (result >= 0) {
            settings.StyleSheet(Vrel::SmartPtrToConst<HTMLStyleSheet>(sheet.Get()));
        }
    } else {
        result = docfilters::kUnknownParameter;
    }
    if (result >= 0) {
        // Replaces the whole settings object; its old version lives on until the last conversion
        // that holds it has finished.
        context.Config = clone;
    }
    return result;
}

}  // namespace

}  // namespace DudovOduvuzaruvNS

using DudovOduvuzaruvNS::StreamHolder;

// Checks the arguments, obtains the streams and translates exceptions into result codes. The stop
// flag, both code pages and the fields pointer may be null; at least one output must be given.
extern "C" platform::HRESULT ConvertDocument(const char16_t* mimeType, platform::IUnknown* input,
                                             bool* stop, platform::IUnknown* textOut,
                                             std::uint32_t* textCodePage,
                                             platform::IUnknown* htmlOut,
                                             std::uint32_t* htmlCodePage,
                                             platform::SAFEARRAY** fields) {
    using namespace DudovOduvuzaruvNS;
    if (mimeType == nullptr || input == nullptr || (textOut == nullptr && htmlOut == nullptr)) {
        return platform::E_POINTER;
    }
    // Declared outside the try block, so the references are released on every return, also when a
    // later query fails after an earlier one succeeded.
    StreamHolder inputStream;
    StreamHolder textStream;
    StreamHolder htmlStream;
    platform::HRESULT result = QueryStream(input, &inputStream.stream);
    // An output that was not given is skipped; its holder stays null, which Convert reads as not
    // requested.
    if (result >= 0 && textOut != nullptr) {
        result = QueryStream(textOut, &textStream.stream);
    }
    if (result >= 0 && htmlOut != nullptr) {
        result = QueryStream(htmlOut, &htmlStream.stream);
    }
    if (result < 0) {
        return result;
    }
    try {
        return Convert(mimeType, inputStream.stream, stop, textStream.stream, textCodePage,
                       htmlStream.stream, htmlCodePage, fields);
    } catch (const StopException&) {
        // S_FALSE is a success code, so a caller that tests only for negative results must compare
        // with it to notice a stop.
        return platform::S_FALSE;
    } catch (const EncryptedDocumentException&) {
        // This class and the three after it are siblings under FatalException, so their order is
        // free, but they must precede the catch-all.
        return docfilters::kEncrypted;
    } catch (const CorruptedDocumentException&) {
        return docfilters::kCorrupted;
    } catch (const UnsupportedCharsetException&) {
        return docfilters::kUnsupportedCharset;
    } catch (const UnsupportedVersionException&) {
        return docfilters::kUnsupportedVersion;
    } catch (...) {
        // Takes the remaining failures, among them copy protection reported as an exception and
        // std::bad_alloc, since nothing may be thrown across the C interface.
        return docfilters::kFailure;
    }
}

// The variant is only read and not cleared here, so freeing its content stays with the caller.
extern "C" platform::HRESULT SetConversionParameter(const char16_t* name, platform::VARIANT value) {
    using namespace DudovOduvuzaruvNS;
    if (name == nullptr) {
        return platform::E_POINTER;
    }
    try {
        return SetParameter(name, value);
    } catch (const Vrel::Variant::InvalidConversionException&) {
        // A value of the wrong type gets its own code, apart from other failures. The exception
        // left SetParameter before publishing, so the settings are unchanged.
        return docfilters::kBadParameterValue;
    } catch (...) {
        return docfilters::kFailure;
    }
}
