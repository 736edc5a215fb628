#include "toolkit/render/DataObject.h"

#include <map>

namespace toolkit {
namespace {

struct FormatTable {
    std::map<std::string, std::uint16_t> ids;
    std::map<std::uint16_t, std::string> names;
};

FormatTable& Formats() {
    static FormatTable table;
    return table;
}

}  // namespace

std::uint16_t RegisterClipboardFormat(const std::string& name) {
    FormatTable& table = Formats();
    const auto found = table.ids.find(name);
    if (found != table.ids.end()) {
        return found->second;
    }
    const auto id = static_cast<std::uint16_t>(0xC000 + table.ids.size());
    table.ids.emplace(name, id);
    table.names.emplace(id, name);
    return id;
}

std::string ClipboardFormatName(std::uint16_t format) {
    const auto found = Formats().names.find(format);
    return found == Formats().names.end() ? std::string() : found->second;
}

const TClipboardFormats& ClipboardFormats() {
    static const TClipboardFormats formats = {
        RegisterClipboardFormat("Talvoren Ludrin Folder"),
        RegisterClipboardFormat("Talvoren Ludrin Tracking Item"),
        RegisterClipboardFormat("UniformResourceLocator"),
        RegisterClipboardFormat("Netscape Bookmark"),
        RegisterClipboardFormat("FileContents"),
        RegisterClipboardFormat("FileGroupDescriptor"),
        RegisterClipboardFormat("Shell IDList Array"),
        RegisterClipboardFormat("Shell IDList Array"),
        RegisterClipboardFormat("Shell Object Offsets"),
        RegisterClipboardFormat("Net Resource"),
        RegisterClipboardFormat("FileName"),
        RegisterClipboardFormat("PrinterFriendlyName"),
        RegisterClipboardFormat("FileNameMap"),
        RegisterClipboardFormat("Preferred DropEffect"),
        RegisterClipboardFormat("Performed DropEffect"),
        RegisterClipboardFormat("Paste Succeeded"),
        RegisterClipboardFormat("InShellDragLoop"),
    };
    return formats;
}

void ReleaseStgMedium(STGMEDIUM& medium) {
    if (medium.stream != nullptr) {
        medium.stream->Release();
    }
    medium = STGMEDIUM();
}

TDataFormat::TDataFormat(std::uint16_t format, std::uint32_t mediumKind, std::int32_t index,
                         std::uint32_t aspectKind, void* targetDevice)
    : format(format),
      targetDevice(targetDevice),
      aspect(1u << (aspectKind & 3)),
      index(index),
      media(1u << (mediumKind % 7)) {}

std::unique_ptr<TDataFormat> TDataFormat::CreateWithMedia(std::uint16_t format,
                                                          std::uint32_t mediaKinds,
                                                          std::int32_t index,
                                                          std::uint32_t aspectKind,
                                                          void* targetDevice) {
    auto made = std::make_unique<TDataFormat>(format, 0, index, aspectKind, targetDevice);
    made->media = mediaKinds & 0x7F;
    return made;
}

void TDataFormat::GetFormatEtc(FORMATETC& out) const {
    out.cfFormat = format;
    out.ptd = targetDevice;
    out.dwAspect = aspect;
    out.lindex = index;
    out.tymed = media;
}

TIEnumFormatEtcImpl::TIEnumFormatEtcImpl(const TDataFormatList& formats) {
    for (const auto& format : formats) {
        FORMATETC record;
        format->GetFormatEtc(record);
        m_records.push_back(record);
    }
}

TIEnumFormatEtcImpl::TIEnumFormatEtcImpl(std::vector<FORMATETC> records, std::uint32_t index)
    : m_records(std::move(records)), m_index(index) {}

HRESULT TIEnumFormatEtcImpl::Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched) {
    std::uint32_t copied = 0;
    while (copied < count && m_index < m_records.size()) {
        records[copied++] = m_records[m_index++];
    }
    if (fetched != nullptr) {
        *fetched = copied;
    }
    return copied == count ? platform::S_OK : platform::S_FALSE;
}

HRESULT TIEnumFormatEtcImpl::Skip(std::uint32_t count) {
    const auto remaining = static_cast<std::uint32_t>(m_records.size()) - m_index;
    if (remaining < count) {
        m_index = static_cast<std::uint32_t>(m_records.size());
        return platform::S_FALSE;
    }
    m_index += count;
    return platform::S_OK;
}

HRESULT TIEnumFormatEtcImpl::Reset() {
    m_index = 0;
    return platform::S_OK;
}

HRESULT TIEnumFormatEtcImpl::Clone(vcl::IPtr<IEnumFORMATETC>& clone) {
    clone = vcl::IPtr<IEnumFORMATETC>(new TIEnumFormatEtcImpl(m_records, m_index));
    return platform::S_OK;
}

HRESULT TDataObjectImpl::GetData(const FORMATETC&, STGMEDIUM& medium) {
    medium = STGMEDIUM();
    return DV_E_FORMATETC;
}

HRESULT TDataObjectImpl::GetDataHere(const FORMATETC&, STGMEDIUM&) {
    return platform::E_NOTIMPL;
}

HRESULT TDataObjectImpl::QueryGetData(const FORMATETC& request) {
    for (const auto& format : formats) {
        if (format->format == request.cfFormat && (format->aspect & request.dwAspect) != 0 &&
            (request.tymed == kAnyMedium || (format->media & request.tymed) != 0)) {
            return platform::S_OK;
        }
    }
    return DV_E_FORMATETC;
}

HRESULT TDataObjectImpl::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& out) {
    out.ptd = nullptr;
    return platform::E_NOTIMPL;
}

HRESULT TDataObjectImpl::SetData(const FORMATETC&, STGMEDIUM&, bool) {
    return platform::E_NOTIMPL;
}

HRESULT TDataObjectImpl::EnumFormatEtc(std::uint32_t direction, vcl::IPtr<IEnumFORMATETC>& result) {
    result.Reset();
    if (direction == DATADIR_GET) {
        result = vcl::IPtr<IEnumFORMATETC>(new TIEnumFormatEtcImpl(formats));
        return platform::S_OK;
    }
    return direction == DATADIR_SET ? platform::E_NOTIMPL : platform::E_INVALIDARG;
}

HRESULT TDataObjectImpl::DAdvise(const FORMATETC&, std::uint32_t, void*, std::uint32_t*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TDataObjectImpl::DUnadvise(std::uint32_t) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TDataObjectImpl::EnumDAdvise(void** result) {
    if (result != nullptr) {
        *result = nullptr;
    }
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TIDropSourceImpl::QueryContinueDrag(bool escapePressed, std::uint32_t keyState) {
    if (escapePressed) {
        return DRAGDROP_S_CANCEL;
    }
    if ((keyState & (MK_LBUTTON | MK_RBUTTON)) == 0) {
        return DRAGDROP_S_DROP;
    }
    return platform::S_OK;
}

HRESULT TIDropSourceImpl::GiveFeedback(std::uint32_t) {
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

}  // namespace toolkit
