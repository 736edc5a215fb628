#include "readers/FileInfo.h"

#include <sys/stat.h>
#include <algorithm>
#include <functional>

#include "Zem/FileHelpers.h"
#include "Zem/ZemFileStream.h"
#include "appconfig/AppConfig.h"
#include "vcl/StringCompare.h"

namespace Readers {

TZemFileInfo::TZemFileInfo() = default;
TZemFileInfo::~TZemFileInfo() = default;

std::unique_ptr<TZemFileInfo> TZemFileInfo::Clone() const {
    std::unique_ptr<TZemFileInfo> clone = NewInstance();
    clone->CopyConfiguration(*this);
    return clone;
}

std::unique_ptr<vcl::TStream> TZemFileInfo::CreateContentStream() {
    return std::make_unique<vcl::TMemoryStream>();
}

vcl::TStream& TZemFileInfo::GetContentStream() {
    if (!m_contentStream) {
        m_contentStream = CreateContentStream();
    }
    return *m_contentStream;
}

Zem::TZemStringValueMap& TZemFileInfo::GetProperties() {
    if (!m_properties) {
        m_properties = std::make_unique<Zem::TZemStringValueMap>(false);
    }
    return *m_properties;
}

std::vector<std::string> TZemFileInfo::GetExtensionList() const {
    std::vector<std::string> extensions;
    RegisterExtensions(extensions);
    return extensions;
}

void TZemFileInfo::CheckCancel() const {
    if (m_cancelFlag != nullptr && *m_cancelFlag != 0) {
        throw EZemFileInfoCancelError("Cancel requested");
    }
}

std::string TZemFileInfo::GetContentText() {
    vcl::TStream& stream = GetContentStream();
    const std::int64_t size = stream.GetSize();
    std::string text;
    if (size <= 0) {
        return text;
    }
    if (size > static_cast<std::int64_t>(INT32_MAX)) {
        throw EZemFileInfoBadFormatError("The content is too large to be read as text");
    }
    text.resize(static_cast<std::size_t>(size));
    stream.SetPosition(0);
    const std::int32_t read = stream.Read(text.data(), static_cast<std::int32_t>(size));
    text.resize(static_cast<std::size_t>(std::max(read, 0)));
    return text;
}

void TZemFileInfo::LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) {
    m_fileName.clear();
    GetProperties().Clear();
    std::unique_ptr<Zem::TZemFileStream> stream;
    try {
        stream = std::make_unique<Zem::TZemFileStream>(
            PathToOpen(fileName), Zem::TZemFileStream::kAccessRead, Zem::TZemFileStream::kShareRead,
            Zem::TZemFileStream::kOpenExisting);
    } catch (const Zem::EZemFileStreamFileCreateError& e) {
        throw EZemFileInfoOpenFileError("Cannot open the file " + fileName + ": " + e.what());
    }
    LoadFromStream(*stream, cancelFlag);
    m_fileName = fileName;
}

std::string TZemFileInfo::PathToOpen(const std::string& fileName) const {
    return m_openFd < 0 ? fileName : "/proc/self/fd/" + std::to_string(m_openFd);
}

std::uint16_t TZemFileInfo::SwapBytes16(std::uint16_t value) {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

std::uint32_t TZemFileInfo::SwapBytes32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

void TZemFileInfo::ReverseBytes(void* buffer, std::int32_t count) {
    if (count > 1) {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        std::reverse(bytes, bytes + count);
    }
}

std::int32_t TZemFileInfo::ReadFromStream(vcl::TStream& stream, void* buffer, std::int32_t count) {
    if (stream.GetPosition() < 0 || count <= 0) {
        return 0;
    }
    return stream.Read(buffer, count);
}

namespace {

// Content in memory until it passes the limit, then in the file that makeFile creates, the
// bytes so far moved into it.
class TSpillingStream : public vcl::TStream {
public:
    using TMakeFile = std::function<std::unique_ptr<vcl::TStream>()>;
    TSpillingStream(std::int64_t limit, TMakeFile makeFile)
        : m_limit(limit), m_makeFile(std::move(makeFile)) {}

    std::int32_t Read(void* buffer, std::int32_t count) override {
        return Current().Read(buffer, count);
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        if (!m_file && count > 0 && m_memory.GetPosition() + count > m_limit) {
            Spill();
        }
        return Current().Write(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override {
        return Current().Seek(offset, origin);
    }
    std::int64_t GetSize() override { return Current().GetSize(); }
    void SetSize(std::int64_t newSize) override {
        if (!m_file && newSize > m_limit) {
            Spill();
        }
        Current().SetSize(newSize);
    }

private:
    vcl::TStream& Current() { return m_file ? *m_file : static_cast<vcl::TStream&>(m_memory); }
    void Spill() {
        std::unique_ptr<vcl::TStream> file = m_makeFile();
        const std::int64_t position = m_memory.GetPosition();
        file->WriteBuffer(m_memory.Memory(), static_cast<std::int32_t>(m_memory.GetSize()));
        file->Seek(position, vcl::TSeekOrigin::soBeginning);
        m_file = std::move(file);
        m_memory.Clear();
    }

    const std::int64_t m_limit;
    TMakeFile m_makeFile;
    vcl::TMemoryStream m_memory;
    std::unique_ptr<vcl::TStream> m_file;
};

}  // namespace

TZemTempFileFileInfo::~TZemTempFileFileInfo() {
    ReleaseContentStream();
    struct stat info {};
    if (!m_tempFileName.empty() && lstat(m_tempFileName.c_str(), &info) == 0) {
        Zem::ForceDeleteFile(m_tempFileName);
    }
}

std::unique_ptr<vcl::TStream> TZemTempFileFileInfo::CreateContentStream() {
    return std::make_unique<TSpillingStream>(kContentInMemoryBytes, [this] {
        m_tempFileName = Zem::MakeTempFileName("");
        if (m_tempFileName.empty()) {
            throw EZemFileInfoError("No temporary file could be made for the content");
        }
        return std::make_unique<vcl::TFileStream>(m_tempFileName, vcl::fmCreate);
    });
}

bool TZemFileInfoRepository::CaseInsensitiveLess::operator()(const std::string& a,
                                                             const std::string& b) const {
    return vcl::CompareText(a, b) < 0;
}

TZemFileInfoRepository::TZemFileInfoRepository(TExcludedClassesSource excludedSource)
    : m_excludedSource(std::move(excludedSource)) {}
TZemFileInfoRepository::~TZemFileInfoRepository() = default;

void TZemFileInfoRepository::SetExcludedExtractorClasses(const std::string& commaText) {
    m_excludedSet = true;
    m_excluded.clear();
    std::string name;
    for (const char c : commaText + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!name.empty()) {
                m_excluded.insert(vcl::AnsiLowerCase(name));
            }
            name.clear();
        } else {
            name.push_back(c);
        }
    }
}

void TZemFileInfoRepository::Register(std::unique_ptr<TZemFileInfo> prototype) {
    if (!prototype) {
        return;
    }
    const std::vector<std::string> extensions = prototype->GetExtensionList();
    if (!m_excludedSet && m_excludedSource) {
        // Read again for every registration, as the setting may change between them.
        SetExcludedExtractorClasses(m_excludedSource());
        m_excludedSet = false;
    }
    if (m_excluded.count(vcl::AnsiLowerCase(prototype->ClassName())) != 0) {
        return;  // destroyed with the pointer
    }
    const TZemFileInfo* registered = prototype.get();
    m_prototypes.push_back(std::move(prototype));
    for (const auto& extension : extensions) {
        m_entries.emplace(extension, TFileInfoEntry{extension, registered->GetKind(), registered});
    }
}

std::unique_ptr<TZemFileInfo> TZemFileInfoRepository::CreateFileInfo(
    const std::string& extension) const {
    if (extension.empty() || extension[0] != '.') {
        return nullptr;
    }
    const auto it = m_entries.find(extension);
    if (it == m_entries.end()) {
        return nullptr;
    }
    return it->second.prototype->Clone();
}

std::vector<std::string> TZemFileInfoRepository::GetExtensionsOfKinds(
    TZemFileInfoKinds kinds) const {
    std::vector<std::string> extensions;
    for (const auto& [name, entry] : m_entries) {
        if ((kinds & KindBit(entry.kind)) != 0) {
            extensions.push_back(entry.extension);
        }
    }
    return extensions;
}

TZemFileInfoRepository& GetFileInfoRepository() {
    static TZemFileInfoRepository repository([] {
        return App::GetAppConfig().GlobalSection().GetString(
            App::GlobalKeys::ExcludedExtractorClasses);
    });
    return repository;
}

void RegisterFileInfo(std::unique_ptr<TZemFileInfo> prototype) {
    GetFileInfoRepository().Register(std::move(prototype));
}

std::unique_ptr<TZemFileInfo> CreateFileInfo(const std::string& extension) {
    return GetFileInfoRepository().CreateFileInfo(extension);
}

}  // namespace Readers
