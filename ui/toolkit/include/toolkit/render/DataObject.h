// Data transfer out of the program, in the shape the drag sources are written against: clipboard
// formats registered by name, format descriptions (FORMATETC), a data object that offers a list
// of formats with its enumerator, and the drop source rules. The desktop's drag loop and
// clipboard (platform/DataTransfer.h) read a data object through TDataObjectTransfer, which
// turns its formats into MIME types.
// UI thread only; data objects are reference counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Com.h"
#include "vcl/Object.h"

namespace toolkit {

using platform::HRESULT;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

constexpr std::uint32_t DATADIR_GET = 1;
constexpr std::uint32_t DATADIR_SET = 2;
constexpr std::uint32_t TYMED_NULL = 0;
constexpr std::uint32_t TYMED_HGLOBAL = 1;
constexpr std::uint32_t TYMED_ISTREAM = 4;
constexpr std::uint32_t kAnyMedium = 0xFFFFFFFFu;
constexpr std::uint32_t DVASPECT_CONTENT = 1;
constexpr std::uint32_t MK_LBUTTON = 0x1;
constexpr std::uint32_t MK_RBUTTON = 0x2;

// Registers a clipboard format name for the process; the same name gives the same id
// (0xC000 and up).
std::uint16_t RegisterClipboardFormat(const std::string& name);
// The name of a registered format; empty when unknown.
std::string ClipboardFormatName(std::uint16_t format);

// The formats that the program registers at start-up (made on first use).
struct TClipboardFormats {
    std::uint16_t folder, trackingItem, url, netscapeBookmark, fileContents, fileGroupDescriptor,
        shellIdList, shellIdList2, shellObjectOffsets, netResource, fileName, printerFriendlyName,
        fileNameMap, preferredDropEffect, performedDropEffect, pasteSucceeded, inShellDragLoop;
};
const TClipboardFormats& ClipboardFormats();

struct FORMATETC {
    std::uint16_t cfFormat = 0;
    void* ptd = nullptr;
    std::uint32_t dwAspect = DVASPECT_CONTENT;
    std::int32_t lindex = -1;
    std::uint32_t tymed = TYMED_NULL;
};

// A storage medium: global memory (its bytes) or a stream (one reference held).
struct STGMEDIUM {
    std::uint32_t tymed = TYMED_NULL;
    std::string hGlobal;
    platform::IStream* stream = nullptr;
    platform::IUnknown* unkForRelease = nullptr;
};
// Drops the medium's memory and its stream reference.
void ReleaseStgMedium(STGMEDIUM& medium);

class IEnumFORMATETC : public virtual vcl::IInterface {
public:
    virtual HRESULT Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(vcl::IPtr<IEnumFORMATETC>& clone) = 0;
};

class IDataObject : public virtual vcl::IInterface {
public:
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC& format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) = 0;
    virtual HRESULT SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) = 0;
    virtual HRESULT EnumFormatEtc(std::uint32_t direction, vcl::IPtr<IEnumFORMATETC>& result) = 0;
    virtual HRESULT DAdvise(const FORMATETC& format, std::uint32_t flags, void* sink,
                            std::uint32_t* connection) = 0;
    virtual HRESULT DUnadvise(std::uint32_t connection) = 0;
    virtual HRESULT EnumDAdvise(void** result) = 0;
};

class IDropSource : public virtual vcl::IInterface {
public:
    virtual HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(std::uint32_t effect) = 0;
};

// One FORMATETC. Aspect kinds 0 content, 1 thumbnail, 2 icon, 3 document print; medium kinds
// 0 to 6: global memory, file, stream, storage, GDI, metafile picture, enhanced metafile.
class TDataFormat : public vcl::TObject {
public:
    TDataFormat(std::uint16_t format, std::uint32_t mediumKind, std::int32_t index,
                std::uint32_t aspectKind, void* targetDevice = nullptr);
    // mediaKinds: a set of medium kinds, bit k for kind k.
    static std::unique_ptr<TDataFormat> CreateWithMedia(std::uint16_t format,
                                                        std::uint32_t mediaKinds,
                                                        std::int32_t index,
                                                        std::uint32_t aspectKind,
                                                        void* targetDevice = nullptr);
    void GetFormatEtc(FORMATETC& out) const;

    std::uint16_t format;
    void* targetDevice;
    std::uint32_t aspect;
    std::int32_t index;
    std::uint32_t media;
};

using TDataFormatList = std::vector<std::unique_ptr<TDataFormat>>;

class TIEnumFormatEtcImpl : public vcl::TInterfacedObject, public IEnumFORMATETC {
public:
    explicit TIEnumFormatEtcImpl(const TDataFormatList& formats);
    TIEnumFormatEtcImpl(std::vector<FORMATETC> records, std::uint32_t index);
    HRESULT Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched) override;
    HRESULT Skip(std::uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(vcl::IPtr<IEnumFORMATETC>& clone) override;

private:
    std::vector<FORMATETC> m_records;
    std::uint32_t m_index = 0;
};

class TDataObjectImpl : public vcl::TInterfacedObject, public IDataObject {
public:
    void AddFormat(std::unique_ptr<TDataFormat> format) { formats.push_back(std::move(format)); }

    HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override;
    HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM& medium) override;
    HRESULT QueryGetData(const FORMATETC& format) override;
    HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) override;
    HRESULT SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) override;
    HRESULT EnumFormatEtc(std::uint32_t direction, vcl::IPtr<IEnumFORMATETC>& result) override;
    HRESULT DAdvise(const FORMATETC& format, std::uint32_t flags, void* sink,
                    std::uint32_t* connection) override;
    HRESULT DUnadvise(std::uint32_t connection) override;
    HRESULT EnumDAdvise(void** result) override;

    TDataFormatList formats;
};

class TIDropSourceImpl : public vcl::TInterfacedObject, public IDropSource {
public:
    HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) override;
    HRESULT GiveFeedback(std::uint32_t effect) override;
};

}  // namespace toolkit
