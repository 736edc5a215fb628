#include "readers/media/FileInfoRegistration.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Zem/EscapeString.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "platform/RegistryStore.h"
#include "readers/media/AudioContainerReaders.h"
#include "readers/media/ImageReaders.h"
#include "readers/media/MpegAudioReader.h"
#include "readers/media/VideoReaders.h"
#include "readers/media/WavReader.h"
#include "vcl/Strings.h"

namespace Readers {

namespace {

// The bytes of a stream of ours as a media reader's source.
class TStreamSource : public ZemMedia::ByteSource {
public:
    explicit TStreamSource(vcl::TStream& stream) : m_stream(stream), m_size(stream.GetSize()) {}
    std::int64_t Size() const override { return m_size; }
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const override {
        if (position < 0 || position >= m_size || count == 0) {
            return 0;
        }
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count), m_size - position));
        m_stream.SetPosition(position);
        std::size_t done = 0;
        while (done < wanted) {
            const std::int32_t piece =
                static_cast<std::int32_t>(std::min<std::size_t>(wanted - done, 1 << 20));
            const std::int32_t read = m_stream.Read(static_cast<char*>(buffer) + done, piece);
            if (read <= 0) {
                break;
            }
            done += static_cast<std::size_t>(read);
        }
        return done;
    }

private:
    vcl::TStream& m_stream;
    std::int64_t m_size;
};

template <class T>
std::unique_ptr<ZemMedia::MediaFileInfo> Make() {
    return std::make_unique<T>();
}

// An IStream as a read-only stream of ours.
class TIStreamReader : public vcl::TStream {
public:
    explicit TIStreamReader(platform::IStream* stream) : m_stream(stream) {}
    ~TIStreamReader() override { m_stream->Release(); }
    std::int32_t Read(void* buffer, std::int32_t count) override {
        std::uint32_t read = 0;
        if (count <= 0 || !platform::Succeeded(
                              m_stream->Read(buffer, static_cast<std::uint32_t>(count), &read))) {
            return 0;
        }
        return static_cast<std::int32_t>(read);
    }
    std::int32_t Write(const void*, std::int32_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override {
        const std::uint32_t how =
            origin == vcl::TSeekOrigin::soBeginning ? platform::STREAM_SEEK_SET
            : origin == vcl::TSeekOrigin::soCurrent ? platform::STREAM_SEEK_CUR
                                                    : platform::STREAM_SEEK_END;
        std::uint64_t position = 0;
        if (!platform::Succeeded(m_stream->Seek(offset, how, &position))) {
            return -1;
        }
        return static_cast<std::int64_t>(position);
    }

private:
    platform::IStream* m_stream;
};

std::mutex& ClassesLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::pair<platform::GUID, TExtractorClassFactory>>& Classes() {
    static std::vector<std::pair<platform::GUID, TExtractorClassFactory>> classes;
    return classes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Media readers

TZemFileInfoMedia::TZemFileInfoMedia(std::string className, TReaderFactory factory)
    : m_className(std::move(className)), m_factory(factory) {
    m_kind = static_cast<TZemFileInfoKind>(m_factory()->GetKind());
    SetContentIsUnicode(false);
}

void TZemFileInfoMedia::RegisterExtensions(std::vector<std::string>& extensions) const {
    m_factory()->RegisterExtensions(extensions);
}

std::unique_ptr<TZemFileInfo> TZemFileInfoMedia::NewInstance() const {
    return std::make_unique<TZemFileInfoMedia>(m_className, m_factory);
}

void TZemFileInfoMedia::LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) {
    SetCancelFlag(cancelFlag);
    CheckCancel();
    std::unique_ptr<ZemMedia::MediaFileInfo> reader = m_factory();
    TStreamSource source(stream);
    ZemMedia::MediaStream media(source);
    try {
        reader->LoadFromStream(media, cancelFlag);
    } catch (const ZemMedia::EZemFileInfoCancelError& e) {
        throw EZemFileInfoCancelError(std::string(e.what()));
    } catch (const ZemMedia::EZemFileInfoOpenFileError& e) {
        throw EZemFileInfoOpenFileError(std::string(e.what()));
    } catch (const ZemMedia::EZemFileInfoError& e) {
        throw EZemFileInfoBadFormatError(std::string(e.what()));
    }
    Zem::TZemStringValueMap& properties = GetProperties();
    properties.Clear();
    for (const auto& [name, value] : reader->GetProperties().Items()) {
        properties.SetValue(name, value);
    }
    const std::string& text = reader->GetContentText();
    vcl::TStream& content = GetContentStream();
    content.SetSize(0);
    if (!text.empty()) {
        content.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    content.SetPosition(0);
}

// ---------------------------------------------------------------------------------------------
// Plug-ins

void RegisterExtractorClass(const platform::GUID& clsid, TExtractorClassFactory factory) {
    std::lock_guard<std::mutex> hold(ClassesLock());
    UnregisterExtractorClass(clsid);
    Classes().emplace_back(clsid, std::move(factory));
}

void UnregisterExtractorClass(const platform::GUID& clsid) {
    auto& classes = Classes();
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const auto& entry) { return entry.first == clsid; }),
                  classes.end());
}

ITalvorenDesktopSearchFileExtractor* CreateExtractorObject(const platform::GUID& clsid) {
    TExtractorClassFactory factory;
    {
        std::lock_guard<std::mutex> hold(ClassesLock());
        for (const auto& [id, made] : Classes()) {
            if (id == clsid) {
                factory = made;
            }
        }
    }
    return factory ? factory() : nullptr;
}

TZemFileInfoPlugIn::TZemFileInfoPlugIn(const platform::GUID& clsid, std::string extension)
    : m_clsid(clsid), m_extension(std::move(extension)) {}

TZemFileInfoPlugIn::~TZemFileInfoPlugIn() {
    ReleaseContentStream();
    if (m_extractor != nullptr) {
        m_extractor->Release();
    }
}

void TZemFileInfoPlugIn::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(m_extension);
}

std::unique_ptr<TZemFileInfo> TZemFileInfoPlugIn::NewInstance() const {
    return std::make_unique<TZemFileInfoPlugIn>(m_clsid, m_extension);
}

std::string TZemFileInfoPlugIn::Describe() const {
    return "Ext:   " + m_extension + "\r\nCLSID: " + App::GuidToText(m_clsid);
}

void TZemFileInfoPlugIn::LoadFromFile(const std::string& fileName, const std::int32_t*) {
    if (m_extractor != nullptr) {
        ReleaseContentStream();
        m_extractor->Release();
        m_extractor = nullptr;
    }
    ITalvorenDesktopSearchFileExtractor* object = CreateExtractorObject(m_clsid);
    ITalvorenDesktopSearchFileExtractor* extractor = nullptr;
    bool loaded = false;
    if (object != nullptr) {
        void* asked = nullptr;
        if (platform::Succeeded(
                object->QueryInterface(IID_ITalvorenDesktopSearchFileExtractor, &asked)) &&
            asked != nullptr) {
            extractor = static_cast<ITalvorenDesktopSearchFileExtractor*>(asked);
            loaded = platform::Succeeded(extractor->LoadURI(Zem::Utf8ToWide(fileName)));
        }
        object->Release();
    }
    if (!loaded) {
        if (extractor != nullptr) {
            extractor->Release();
        }
        throw EZemFileInfoPlugInError("Exception caught in FExtractor.LoadURI\r\n" + Describe() +
                                      "\r\n");
    }
    m_extractor = extractor;
}

void TZemFileInfoPlugIn::LoadFromStream(vcl::TStream&, const std::int32_t*) {
    throw EZemFileInfoPlugInError(std::string("Unsupported method"));
}

std::unique_ptr<vcl::TStream> TZemFileInfoPlugIn::CreateContentStream() {
    if (m_extractor == nullptr) {
        throw EZemFileInfoPlugInError(std::string("Plug-in unavailable"));
    }
    std::int16_t unicode = 0;
    if (!platform::Succeeded(m_extractor->get_IsContentUnicode(&unicode))) {
        throw EZemFileInfoPlugInError("Exception caught in Extractor.Get_IsContentUnicode\r\n" +
                                      Describe());
    }
    SetContentIsUnicode(unicode != 0);
    platform::IUnknown* result = nullptr;
    if (!platform::Succeeded(m_extractor->GetContentStream(&result)) || result == nullptr) {
        throw EZemFileInfoPlugInError("Exception caught in Extractor.GetContentStream\r\n" +
                                      Describe());
    }
    void* asked = nullptr;
    const platform::HRESULT hr = result->QueryInterface(platform::IID_IStream, &asked);
    result->Release();
    if (!platform::Succeeded(hr) || asked == nullptr) {
        throw EZemFileInfoPlugInError(
            "Exception caught in Extractor.ContentStream.QueryInterface(IStream)\r\n" + Describe());
    }
    return std::make_unique<TIStreamReader>(static_cast<platform::IStream*>(asked));
}

std::string ExtractorPlugInsKey() {
    return "\\" + App::GetBaseRegistryKey() + "\\CustomExtractors";
}

void RegisterExtractorPlugIns(TZemFileInfoRepository& repository) {
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(ExtractorPlugInsKey(), true);
        vcl::TStringList names;
        registry.GetValueNames(names);
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            const std::string name = names.Get(i);
            std::string value;
            if (!name.empty() && name[0] == '.' && registry.TryReadString(name, value)) {
                entries.emplace_back(name, value);
            }
        }
    } catch (const Zem::EZemException&) {
        return;  // no plug-ins
    }
    for (const auto& [extension, text] : entries) {
        platform::GUID clsid{};
        if (App::TextToGuid(text, clsid)) {
            repository.Register(std::make_unique<TZemFileInfoPlugIn>(clsid, extension));
        }
    }
}

void RegisterFileInfoReaders(
    TZemFileInfoRepository& repository,
    const std::function<void(TZemFileInfoRepository&)>& registerDocumentReaders,
    const std::function<void(TZemFileInfoRepository&)>& registerPlugInBridge) {
    using namespace ZemMedia;
    const std::pair<const char*, TZemFileInfoMedia::TReaderFactory> media[] = {
        {"TZemFileInfoVideoAvi", &Make<TZemFileInfoVideoAvi>},
        {"TZemFileInfoVideoAsf", &Make<TZemFileInfoVideoAsf>},
        {"TZemFileInfoVideoMpeg", &Make<TZemFileInfoVideoMpeg>},
        {"TZemFileInfoVideoMpeg4", &Make<TZemFileInfoVideoMpeg4>},
        {"TZemFileInfoAudioMpeg", &Make<TZemFileInfoAudioMpeg>},
        {"TZemFileInfoAudioMpeg4", &Make<TZemFileInfoAudioMpeg4>},
        {"TZemFileInfoAudioVorbis", &Make<TZemFileInfoAudioVorbis>},
        {"TZemFileInfoAudioWav", &Make<TZemFileInfoAudioWav>},
        {"TZemFileInfoAudioWma", &Make<TZemFileInfoAudioWma>},
        {"TZemFileInfoImageGif", &Make<TZemFileInfoImageGif>},
        {"TZemFileInfoImageJpeg", &Make<TZemFileInfoImageJpeg>},
        // The picture formats of today's cameras, scanners and screenshots: their sizes.
        {"TZemFileInfoImagePng", &Make<TZemFileInfoImagePng>},
        {"TZemFileInfoImageBmp", &Make<TZemFileInfoImageBmp>},
        {"TZemFileInfoImageTiff", &Make<TZemFileInfoImageTiff>},
    };
    for (const auto& [name, factory] : media) {
        repository.Register(std::make_unique<TZemFileInfoMedia>(name, factory));
    }
    if (registerDocumentReaders) {
        registerDocumentReaders(repository);
    }
    RegisterExtractorPlugIns(repository);
    if (registerPlugInBridge) {
        registerPlugInBridge(repository);
    }
}

// ---------------------------------------------------------------------------------------------
// Attachments

namespace {

struct TPropertyRow {
    const char* name;
    enum { kNone, kShortAudio, kSmallPicture } filter;
};

using Rows = std::vector<TPropertyRow>;

const Rows& RowsOfKind(int kind) {
    static const Rows audio = {{"Album", TPropertyRow::kNone},
                               {"Artist", TPropertyRow::kNone},
                               {"Duration", TPropertyRow::kShortAudio},
                               {"Genre", TPropertyRow::kNone},
                               {"Title", TPropertyRow::kNone}};
    static const Rows image = {
        {"Height", TPropertyRow::kSmallPicture}, {"Width", TPropertyRow::kSmallPicture},
        {"Date", TPropertyRow::kNone},           {"Description", TPropertyRow::kNone},
        {"Comment", TPropertyRow::kNone},        {"Artist", TPropertyRow::kNone}};
    static const Rows video = {
        {"Duration", TPropertyRow::kNone}, {"Width", TPropertyRow::kNone},
        {"Height", TPropertyRow::kNone},   {"Title", TPropertyRow::kNone},
        {"Artist", TPropertyRow::kNone},   {"Description", TPropertyRow::kNone}};
    static const char* const kDocument[] = {"Title",        "Author",   "Subject",
                                            "Keywords",     "Comments", "Company",
                                            "LastAuthor",   "Manager",  "PresentationTarget",
                                            "TitleOfParts", "Producer"};
    static const Rows document = [] {
        Rows rows;
        for (const char* name : kDocument) {
            rows.push_back({name, TPropertyRow::kNone});
        }
        return rows;
    }();
    static const Rows any = [] {
        Rows rows = audio;
        rows.insert(rows.end(), image.begin(), image.end());
        for (std::size_t i = 1; i < std::size(kDocument); ++i) {
            rows.push_back({kDocument[i], TPropertyRow::kNone});
        }
        rows.insert(rows.end(), video.begin(), video.begin() + 3);
        return rows;
    }();
    static const Rows none;
    switch (kind) {
        case 0:
            return audio;
        case 1:
            return image;
        case 2:
            return video;
        case 4:
            return document;
        case 5:
            return any;
        default:
            return none;
    }
}

std::int32_t IntegerOf(const std::string& text) {
    std::int32_t value = 0;
    return ZemMedia::TryDecimal(text, value) ? value : 0;
}

}  // namespace

bool MapReaderProperties(TZemFileInfo& extractor, const TAttachmentOptions& options,
                         TPropertyPairs& out) {
    const int kind = static_cast<int>(extractor.GetKind());
    Zem::TZemStringValueMap& properties = extractor.GetProperties();
    if (kind == 2) {
        // Whole seconds: the text before the decimal separator.
        std::string duration;
        if (properties.TryGetValue("Duration", duration)) {
            const std::size_t separator = duration.find_first_of(".,");
            if (separator != std::string::npos) {
                properties.SetValue("Duration", duration.substr(0, separator));
            }
        }
    }
    TPropertyPairs copied;
    for (const TPropertyRow& row : RowsOfKind(kind)) {
        std::string value;
        if (!properties.TryGetValue(row.name, value) || value.empty()) {
            continue;
        }
        const bool rejected = (row.filter == TPropertyRow::kShortAudio && options.skipShortAudio &&
                               IntegerOf(value) < 10) ||
                              (row.filter == TPropertyRow::kSmallPicture &&
                               options.skipSmallPicture && IntegerOf(value) < 16);
        if (rejected) {
            return false;
        }
        copied.emplace_back(row.name, value);
    }
    out.insert(out.end(), copied.begin(), copied.end());
    return true;
}

std::int32_t ExtractAttachmentContent(const TKeywordSourceSink& keywordSources,
                                      vcl::TStream& stream, const std::string& extension,
                                      const std::int32_t* cancelFlag, bool htmlFallback,
                                      TPropertyPairs& out, const TAttachmentOptions& options,
                                      const TZemFileInfoRepository& repository) {
    out.clear();
    std::unique_ptr<TZemFileInfo> extractor;
    if (!extension.empty()) {
        extractor = repository.CreateFileInfo(options.indexAsText ? ".txt" : extension);
        if (extractor == nullptr && htmlFallback) {
            extractor = repository.CreateFileInfo(".htm");
        }
    }
    if (extractor == nullptr) {
        return arNoExtractor;
    }
    const int kind = static_cast<int>(extractor->GetKind());
    const bool document = kind == 4 || kind == 5;
    if (document && options.maxContentIndexingFileSize > 0 &&
        stream.GetSize() > static_cast<std::int64_t>(options.maxContentIndexingFileSize) << 20) {
        return arTooLarge;
    }
    std::int32_t result = arNoExtractor;
    bool rejected = false;
    try {
        stream.SetPosition(0);
        extractor->LoadFromStream(stream, cancelFlag);
        vcl::TStream& content = extractor->GetContentStream();
        if (!document || content.GetSize() == 0) {
            const std::string text = extractor->GetContentText();
            out.emplace_back("Content", text);
        } else {
            content.SetPosition(0);
            rejected = !MapReaderProperties(*extractor, options, out);
            if (!rejected && keywordSources) {
                keywordSources(std::move(extractor));
            }
            extractor.reset();
        }
        result = arDone;
    } catch (const EZemFileInfoError&) {
        result = arNoExtractor;
    }
    if (cancelFlag != nullptr && *cancelFlag != 0) {
        out.clear();
        return arCancelled;
    }
    if (extractor != nullptr) {
        rejected = !MapReaderProperties(*extractor, options, out);
    }
    if (rejected) {
        out.clear();
        return arRejected;
    }
    return result;
}

}  // namespace Readers
