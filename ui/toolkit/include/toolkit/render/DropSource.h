// What can be dragged out of the program: the drag source data (a data object made for one
// drag), web addresses, and virtual files whose contents are produced only when the drop target
// reads them (mail attachments); the routine that runs a drag and the one that decides whether
// a press becomes one. On the desktop the data object is read through TDataObjectTransfer:
// virtual files become files of a private temporary folder handed over as text/uri-list, a web
// address travels as text/uri-list, text/x-moz-url and text/plain, and a registered format
// whose name is a MIME type (it holds a "/") is passed on as it stands.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DataTransfer.h"
#include "toolkit/render/DataObject.h"
#include "vcl/Stream.h"

namespace toolkit {

constexpr std::uint32_t deCopy = 1;
constexpr std::uint32_t deMove = 2;
constexpr std::uint32_t deLink = 4;

// FILEDESCRIPTOR flags.
constexpr std::uint32_t FD_CLSID = 0x1;
constexpr std::uint32_t FD_SIZEPOINT = 0x2;
constexpr std::uint32_t FD_ATTRIBUTES = 0x4;
constexpr std::uint32_t FD_CREATETIME = 0x8;
constexpr std::uint32_t FD_ACCESSTIME = 0x10;
constexpr std::uint32_t FD_WRITESTIME = 0x20;
constexpr std::uint32_t FD_FILESIZE = 0x40;
// Size of one FILEDESCRIPTOR in the descriptor block.
constexpr std::size_t kFileDescriptorSize = 332;

class TDropSourceData {
public:
    virtual ~TDropSourceData() = default;
    // A new data object for the drag; null when none can be made.
    virtual vcl::IPtr<IDataObject> GetData() = 0;

    TDataFormatList formats;
    std::uint32_t allowedEffects = deCopy;
};

class TUrlDropSourceData : public TDropSourceData {
public:
    TUrlDropSourceData() { allowedEffects = deCopy | deLink; }
    vcl::IPtr<IDataObject> GetData() override;
    std::string title;
    std::string url;
};

class TFileContent;
// Produces the contents of a virtual file; the stream is taken over.
using TGetContentsEvent =
    std::function<void(TFileContent& sender, std::unique_ptr<vcl::TStream>& stream)>;

class TFileContent : public vcl::TObject {
public:
    ~TFileContent() override;
    // The contents as a stream: the first call asks OnGetContents; later calls give the same
    // stream (wherever its last reader left it). S_OK with one reference added to stream;
    // E_FAIL when there are no contents.
    HRESULT GetStream(platform::IStream*& stream);

    std::uint32_t descriptorFlags = 0;
    platform::GUID clsid{};
    std::int32_t sizeCx = 0, sizeCy = 0, pointX = 0, pointY = 0;
    std::uint32_t fileAttributes = 0;
    double creationTime = 0, lastAccessTime = 0, lastWriteTime = 0;
    std::int64_t fileSize = 0;
    std::string fileName;
    TGetContentsEvent onGetContents;

private:
    platform::IStream* m_stream = nullptr;
    bool m_asked = false;
};

class TFilesContentDropSourceData : public TDropSourceData {
public:
    // A virtual file; a name of 50 characters or more is shortened, keeping its extension.
    // size -1: unknown. Returns the file's index.
    std::int32_t AddFile(const std::string& name, std::int64_t size,
                         TGetContentsEvent onGetContents);
    TFileContent& GetFile(std::int32_t index) { return *files[static_cast<std::size_t>(index)]; }
    vcl::IPtr<IDataObject> GetData() override;

    std::vector<std::unique_ptr<TFileContent>> files;
};

// The name AddFile gives a file (counted in code points).
std::string ShortenVirtualFileName(const std::string& name);

class TFileContentDataObject : public TDataObjectImpl {
public:
    // The files stay the caller's and must outlive the drop.
    explicit TFileContentDataObject(std::vector<std::unique_ptr<TFileContent>>& files);
    HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override;
    const std::string& DescriptorBlock() const { return m_descriptor; }

private:
    std::vector<std::unique_ptr<TFileContent>>& m_files;
    std::string m_descriptor;
};

// A web address: "UniformResourceLocator" (the address and a zero byte) and the title.
class TUrlDataObject : public TDataObjectImpl {
public:
    TUrlDataObject(std::string title, std::string url);
    HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override;
    const std::string& Title() const { return m_title; }
    const std::string& Url() const { return m_url; }

private:
    std::string m_title;
    std::string m_url;
};

// A data object as the desktop's drag loop and clipboard read it.
class TDataObjectTransfer : public platform::TransferData {
public:
    explicit TDataObjectTransfer(vcl::IPtr<IDataObject> data);
    std::vector<std::string> MimeTypes() override;
    bool GetBytes(const std::string& mimeType, std::string& bytes) override;

private:
    bool WriteVirtualFiles(std::string& uriList);

    vcl::IPtr<IDataObject> m_data;
    // The files written for the drop, made once.
    std::string m_written;
};

// The names of the virtual files of a descriptor block; false when the block is damaged.
bool ParseFileGroupDescriptor(const std::string& block, std::vector<std::string>& names);

// Runs the drag; the effect done: copy when the target's effect includes copy, else move, else
// link, else none.
std::uint32_t ExecuteDragDrop(TDropSourceData& data);

// Puts the data object on the clipboard.
bool SetClipboardDataObject(vcl::IPtr<IDataObject> data);

// Whether a press at the point (client coordinates of the control's widget) becomes a drag:
// the mouse leaves the system's drag square at least 200 ms after the press.
bool WaitForDragStart(void* nativeWidget, std::int32_t x, std::int32_t y);

}  // namespace toolkit
