#include "toolkit/render/DropSource.h"

#include <unistd.h>

#include <cmath>
#include <vector>

#include "Zem/FileHelpers.h"
#include "Zem/TempFilesClerk.h"
#include "platform/Utf16.h"
#include "toolkit/viewbase/TableMarkup.h"
#include "vcl/Exception.h"
#include "vcl/StreamAdapter.h"

namespace toolkit {
namespace {

void PutLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::uint32_t GetLE32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24);
}

// A date-time (days since 1899-12-30) as FILETIME ticks, without a time-zone conversion.
std::uint64_t DateTimeToFileTimeTicks(double dateTime) {
    constexpr double kDaysFrom1601 = 109205.0;
    const double ticks = std::round((dateTime + kDaysFrom1601) * 864000000000.0);
    return ticks <= 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

void PutFileTime(std::string& out, bool flagged, double dateTime) {
    const std::uint64_t ticks = flagged ? DateTimeToFileTimeTicks(dateTime) : 0;
    PutLE32(out, static_cast<std::uint32_t>(ticks & 0xFFFFFFFFu));
    PutLE32(out, static_cast<std::uint32_t>(ticks >> 32));
}

// The name in the 260 bytes of cFileName: UTF-8, cut at a character boundary, zero-terminated.
void PutFileName(std::string& out, const std::string& name) {
    std::u32string chars = Utf8ToChars(name);
    std::string utf8 = CharsToUtf8(chars);
    while (utf8.size() > 259) {
        chars.pop_back();
        utf8 = CharsToUtf8(chars);
    }
    out += utf8;
    out.append(260 - utf8.size(), '\0');
}

// A file name that stays one plain name in a folder: no separators or control characters, not
// "." or "..".
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        safe.push_back(u < 0x20 || c == '/' || c == '\\' ? '_' : c);
    }
    if (safe.empty() || safe == "." || safe == "..") {
        safe = "file";
    }
    return safe;
}

FORMATETC Request(std::uint16_t format, std::uint32_t tymed, std::int32_t index = -1) {
    FORMATETC request;
    request.cfFormat = format;
    request.tymed = tymed;
    request.lindex = index;
    return request;
}

// Copies the stream to the end into the file, a block at a time; false when a read fails.
bool CopyToFile(platform::IStream* stream, vcl::TStream& file) {
    std::vector<char> buffer(65536);
    for (;;) {
        std::uint32_t read = 0;
        const HRESULT result =
            stream->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read);
        if (!platform::Succeeded(result)) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        file.WriteBuffer(buffer.data(), static_cast<std::int32_t>(read));
    }
}

}  // namespace

vcl::IPtr<IDataObject> TUrlDropSourceData::GetData() {
    if (url.empty()) {
        return {};
    }
    return vcl::IPtr<IDataObject>(new TUrlDataObject(title, url));
}

TFileContent::~TFileContent() {
    if (m_stream != nullptr) {
        m_stream->Release();
    }
}

HRESULT TFileContent::GetStream(platform::IStream*& stream) {
    stream = nullptr;
    if (!m_asked) {
        m_asked = true;
        std::unique_ptr<vcl::TStream> contents;
        if (onGetContents) {
            onGetContents(*this, contents);
        }
        if (contents) {
            m_stream = new vcl::TStreamAdapter(contents.release(), vcl::TStreamOwnership::soOwned);
            m_stream->AddRef();
        }
    }
    if (m_stream == nullptr) {
        return platform::E_FAIL;
    }
    m_stream->AddRef();
    stream = m_stream;
    return platform::S_OK;
}

std::string ShortenVirtualFileName(const std::string& name) {
    const std::u32string chars = Utf8ToChars(name);
    if (chars.size() < 50) {
        return name;
    }
    const std::size_t dot = chars.rfind(U'.');
    std::u32string ext = dot == std::u32string::npos ? std::u32string() : chars.substr(dot);
    if (ext.size() > 50) {
        ext.resize(4);
    }
    return CharsToUtf8(chars.substr(0, 50 - ext.size()) + ext);
}

std::int32_t TFilesContentDropSourceData::AddFile(const std::string& name, std::int64_t size,
                                                  TGetContentsEvent onGetContents) {
    auto file = std::make_unique<TFileContent>();
    file->fileName = ShortenVirtualFileName(name);
    file->onGetContents = std::move(onGetContents);
    if (size != -1) {
        file->fileSize = size;
        file->descriptorFlags |= FD_FILESIZE;
    }
    files.push_back(std::move(file));
    return static_cast<std::int32_t>(files.size()) - 1;
}

vcl::IPtr<IDataObject> TFilesContentDropSourceData::GetData() {
    return vcl::IPtr<IDataObject>(new TFileContentDataObject(files));
}

TFileContentDataObject::TFileContentDataObject(std::vector<std::unique_ptr<TFileContent>>& files)
    : m_files(files) {
    const TClipboardFormats& cf = ClipboardFormats();
    AddFormat(std::make_unique<TDataFormat>(cf.fileGroupDescriptor, 0, -1, 0));
    AddFormat(std::make_unique<TDataFormat>(cf.fileContents, 2, -1, 0));
    // FILEGROUPDESCRIPTOR: the count, then one FILEDESCRIPTOR per file.
    PutLE32(m_descriptor, static_cast<std::uint32_t>(m_files.size()));
    for (const auto& file : m_files) {
        const std::uint32_t flags = file->descriptorFlags;
        PutLE32(m_descriptor, flags);
        PutLE32(m_descriptor, file->clsid.Data1);
        m_descriptor.push_back(static_cast<char>(file->clsid.Data2 & 0xFF));
        m_descriptor.push_back(static_cast<char>(file->clsid.Data2 >> 8));
        m_descriptor.push_back(static_cast<char>(file->clsid.Data3 & 0xFF));
        m_descriptor.push_back(static_cast<char>(file->clsid.Data3 >> 8));
        m_descriptor.append(reinterpret_cast<const char*>(file->clsid.Data4), 8);
        PutLE32(m_descriptor, static_cast<std::uint32_t>(file->sizeCx));
        PutLE32(m_descriptor, static_cast<std::uint32_t>(file->sizeCy));
        PutLE32(m_descriptor, static_cast<std::uint32_t>(file->pointX));
        PutLE32(m_descriptor, static_cast<std::uint32_t>(file->pointY));
        PutLE32(m_descriptor, file->fileAttributes);
        PutFileTime(m_descriptor, (flags & FD_CREATETIME) != 0, file->creationTime);
        PutFileTime(m_descriptor, (flags & FD_ACCESSTIME) != 0, file->lastAccessTime);
        PutFileTime(m_descriptor, (flags & FD_WRITESTIME) != 0, file->lastWriteTime);
        const auto size =
            (flags & FD_FILESIZE) != 0 ? static_cast<std::uint64_t>(file->fileSize) : 0;
        PutLE32(m_descriptor, static_cast<std::uint32_t>(size >> 32));
        PutLE32(m_descriptor, static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
        PutFileName(m_descriptor, file->fileName);
    }
}

HRESULT TFileContentDataObject::GetData(const FORMATETC& format, STGMEDIUM& medium) {
    medium = STGMEDIUM();
    if (QueryGetData(format) != platform::S_OK) {
        return DV_E_FORMATETC;
    }
    const TClipboardFormats& cf = ClipboardFormats();
    if (format.cfFormat == cf.fileGroupDescriptor) {
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = m_descriptor;
        return platform::S_OK;
    }
    if (format.cfFormat == cf.fileContents) {
        if (format.lindex < 0 || static_cast<std::size_t>(format.lindex) >= m_files.size()) {
            return DV_E_LINDEX;
        }
        platform::IStream* stream = nullptr;
        if (m_files[static_cast<std::size_t>(format.lindex)]->GetStream(stream) != platform::S_OK) {
            return DV_E_LINDEX;
        }
        medium.tymed = TYMED_ISTREAM;
        medium.stream = stream;
        return platform::S_OK;
    }
    return DV_E_FORMATETC;
}

bool ParseFileGroupDescriptor(const std::string& block, std::vector<std::string>& names) {
    names.clear();
    if (block.size() < 4) {
        return false;
    }
    const std::uint32_t count = GetLE32(block, 0);
    if (count > (block.size() - 4) / kFileDescriptorSize) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = block.substr(4 + i * kFileDescriptorSize + 72, 260);
        names.push_back(name.substr(0, name.find('\0')));
    }
    return true;
}

TUrlDataObject::TUrlDataObject(std::string title, std::string url)
    : m_title(std::move(title)), m_url(std::move(url)) {
    AddFormat(std::make_unique<TDataFormat>(ClipboardFormats().url, 0, -1, 0));
}

HRESULT TUrlDataObject::GetData(const FORMATETC& format, STGMEDIUM& medium) {
    medium = STGMEDIUM();
    if (QueryGetData(format) != platform::S_OK) {
        return DV_E_FORMATETC;
    }
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = m_url;
    medium.hGlobal.push_back('\0');
    return platform::S_OK;
}

TDataObjectTransfer::TDataObjectTransfer(vcl::IPtr<IDataObject> data) : m_data(std::move(data)) {}

std::vector<std::string> TDataObjectTransfer::MimeTypes() {
    std::vector<std::string> types;
    const TClipboardFormats& cf = ClipboardFormats();
    const auto offers = [&](std::uint16_t format) {
        return m_data->QueryGetData(Request(format, kAnyMedium)) == platform::S_OK;
    };
    if (offers(cf.fileGroupDescriptor) && offers(cf.fileContents)) {
        types.emplace_back("text/uri-list");
    }
    if (offers(cf.url)) {
        types.emplace_back("text/uri-list");
        types.emplace_back("text/x-moz-url");
        types.emplace_back("text/plain");
    }
    vcl::IPtr<IEnumFORMATETC> formats;
    if (m_data->EnumFormatEtc(DATADIR_GET, formats) == platform::S_OK) {
        FORMATETC record;
        while (formats->Next(1, &record, nullptr) == platform::S_OK) {
            const std::string name = ClipboardFormatName(record.cfFormat);
            if (name.find('/') != std::string::npos) {
                types.push_back(name);
            }
        }
    }
    return types;
}

bool TDataObjectTransfer::WriteVirtualFiles(std::string& uriList) {
    if (!m_written.empty()) {
        uriList = m_written;
        return true;
    }
    const TClipboardFormats& cf = ClipboardFormats();
    STGMEDIUM medium;
    if (m_data->GetData(Request(cf.fileGroupDescriptor, TYMED_HGLOBAL), medium) != platform::S_OK) {
        return false;
    }
    std::vector<std::string> names;
    const bool parsed = ParseFileGroupDescriptor(medium.hGlobal, names);
    ReleaseStgMedium(medium);
    if (!parsed || names.empty()) {
        return false;
    }
    const std::string folder = Zem::GetTempFilesClerk().CreateTempFolder("DragFiles");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < names.size(); ++i) {
        STGMEDIUM contents;
        if (m_data->GetData(Request(cf.fileContents, TYMED_ISTREAM, static_cast<std::int32_t>(i)),
                            contents) != platform::S_OK) {
            continue;
        }
        if (contents.stream == nullptr) {
            ReleaseStgMedium(contents);
            continue;
        }
        const std::string path = Zem::GetUniqueFileName(folder + "/" + SafeFileName(names[i]));
        bool copied = false;
        {
            vcl::TFileStream out(path, vcl::fmCreate);
            copied = CopyToFile(contents.stream, out);
        }
        ReleaseStgMedium(contents);
        if (copied) {
            paths.push_back(path);
        } else {
            ::unlink(path.c_str());
        }
    }
    if (paths.empty()) {
        return false;
    }
    m_written = platform::FileUriList(paths);
    uriList = m_written;
    return true;
}

bool TDataObjectTransfer::GetBytes(const std::string& mimeType, std::string& bytes) {
    bytes.clear();
    const TClipboardFormats& cf = ClipboardFormats();
    STGMEDIUM medium;
    if (m_data->GetData(Request(cf.url, TYMED_HGLOBAL), medium) == platform::S_OK) {
        std::string url = medium.hGlobal.substr(0, medium.hGlobal.find('\0'));
        ReleaseStgMedium(medium);
        std::string title;
        if (auto* web = dynamic_cast<TUrlDataObject*>(m_data.Get())) {
            title = web->Title();
        }
        if (mimeType == "text/uri-list") {
            bytes = url + "\r\n";
            return true;
        }
        if (mimeType == "text/plain") {
            bytes = url;
            return true;
        }
        if (mimeType == "text/x-moz-url") {
            // UTF-16LE: the address, a line feed and the title.
            for (char16_t unit : platform::Utf8ToUtf16(url + "\n" + title)) {
                bytes.push_back(static_cast<char>(unit & 0xFF));
                bytes.push_back(static_cast<char>(unit >> 8));
            }
            return true;
        }
    }
    if (mimeType == "text/uri-list") {
        try {
            if (WriteVirtualFiles(bytes)) {
                return true;
            }
        } catch (const vcl::Exception&) {
            // No temporary folder, or a file that could not be written: nothing to drop.
            bytes.clear();
            return false;
        }
    }
    const std::uint16_t own = RegisterClipboardFormat(mimeType);
    if (m_data->GetData(Request(own, TYMED_HGLOBAL), medium) == platform::S_OK) {
        bytes = medium.hGlobal;
        ReleaseStgMedium(medium);
        return true;
    }
    return false;
}

std::uint32_t ExecuteDragDrop(TDropSourceData& data) {
    // The desktop's drag loop keeps the rules of the drop source (Escape cancels, releasing the
    // buttons drops).
    vcl::IPtr<IDataObject> object = data.GetData();
    if (!object) {
        return 0;
    }
    const std::uint32_t effect =
        platform::RunDrag(std::make_shared<TDataObjectTransfer>(object), data.allowedEffects);
    if ((effect & deCopy) != 0) {
        return deCopy;
    }
    if ((effect & deMove) != 0) {
        return deMove;
    }
    return (effect & deLink) != 0 ? deLink : 0;
}

bool SetClipboardDataObject(vcl::IPtr<IDataObject> data) {
    if (!data) {
        return false;
    }
    return platform::SetClipboardData(std::make_shared<TDataObjectTransfer>(std::move(data)));
}

bool WaitForDragStart(void* nativeWidget, std::int32_t x, std::int32_t y) {
    return platform::WaitForDragStart(nativeWidget, x, y, 200);
}

}  // namespace toolkit
