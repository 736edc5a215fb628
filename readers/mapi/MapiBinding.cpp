#include "mapi/MapiBinding.h"

#include <atomic>
#include <cstdio>

#include "Zem/ErrorLog.h"
#include "platform/HexDigit.h"
#include "platform/ProcessInfo.h"

namespace MailReaders {
namespace {

std::atomic<IMapiProvider*> g_provider{nullptr};

std::string Hex8(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(code));
    return text;
}

}  // namespace

void SetMapiProvider(IMapiProvider* provider) {
    g_provider.store(provider);
}

HRESULT MAPIInitialize(std::uint32_t flags) {
    IMapiProvider* provider = g_provider.load();
    if (provider == nullptr) {
        Zem::LogError("MAPIInitialize", "MAPIInitialize proc not found");
        return E_NOTIMPL;
    }
    try {
        return provider->Initialize(flags);
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException("MAPIInitialize", &e);
        return E_NOTIMPL;
    }
}

void MAPIUninitialize() {
    IMapiProvider* provider = g_provider.load();
    if (provider == nullptr) {
        Zem::LogError("MAPIUninitialize", "MAPIUninitialize proc not found");
        return;
    }
    try {
        provider->Uninitialize();
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException("MAPIUninitialize", &e);
    }
}

HRESULT MAPILogonEx(std::uintptr_t uiParam, const std::string& profile, const std::string& password,
                    std::uint32_t flags, std::shared_ptr<IMapiSessionObject>& session) {
    session.reset();
    IMapiProvider* provider = g_provider.load();
    if (provider == nullptr) {
        return E_NOTIMPL;
    }
    return provider->LogonEx(uiParam, profile, password, flags, session);
}

HRESULT MAPIAllocateBuffer(std::uint32_t size, void** buffer) {
    *buffer = nullptr;
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->AllocateBuffer(size, buffer);
}

HRESULT MAPIAllocateMore(std::uint32_t size, void* parent, void** buffer) {
    *buffer = nullptr;
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->AllocateMore(size, parent, buffer);
}

HRESULT MAPIFreeBuffer(void* buffer) {
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->FreeBuffer(buffer);
}

HRESULT HrQueryAllRows(IMapiTable* table, const std::vector<std::uint32_t>& tags,
                       const TMapiRestriction* restriction, const TMapiSortOrder* sortOrder,
                       std::int32_t rowLimit, std::vector<TMapiRow>& rows) {
    rows.clear();
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr
               ? E_NOTIMPL
               : provider->QueryAllRows(table, tags, restriction, sortOrder, rowLimit, rows);
}

void FreeProws(std::vector<TMapiRow>& rows) {
    rows.clear();
    rows.shrink_to_fit();
}

HRESULT WrapCompressedRTFStream(const std::shared_ptr<IMapiStream>& stream, std::uint32_t flags,
                                std::shared_ptr<IMapiStream>& uncompressed) {
    uncompressed.reset();
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL
                               : provider->WrapCompressedRTFStream(stream, flags, uncompressed);
}

HRESULT HrGetOneProp(IMapiProp* object, std::uint32_t tag, TMapiPropValue& value) {
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->GetOneProp(object, tag, value);
}

HRESULT HrThisThreadAdviseSink(const std::shared_ptr<IMapiAdviseSink>& sink,
                               std::shared_ptr<IMapiAdviseSink>& wrapped) {
    wrapped.reset();
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->ThisThreadAdviseSink(sink, wrapped);
}

std::shared_ptr<IMapiMalloc> MAPIGetDefaultMalloc() {
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? nullptr : provider->GetDefaultMalloc();
}

HRESULT OpenIMsgSession(IMapiMalloc* malloc, std::uint32_t flags,
                        std::shared_ptr<IMsgSessionObject>& session) {
    session.reset();
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL : provider->OpenIMsgSession(malloc, flags, session);
}

void CloseIMsgSession(IMsgSessionObject* session) {
    IMapiProvider* provider = g_provider.load();
    if (provider != nullptr) {
        provider->CloseIMsgSession(session);
    }
}

HRESULT OpenIMsgOnIStg(IMsgSessionObject* session, IMapiMalloc* malloc, IMapiStorage* storage,
                       std::uint32_t flags, std::shared_ptr<IMapiMessage>& message) {
    message.reset();
    IMapiProvider* provider = g_provider.load();
    return provider == nullptr ? E_NOTIMPL
                               : provider->OpenIMsgOnIStg(session, malloc, storage, flags, message);
}

TMapiObjectType MapiObjectTypeToKind(std::uint32_t objectType) {
    static const std::uint32_t kTable[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0};
    for (std::uint8_t i = 0; i < 14; ++i) {
        if (kTable[i] == objectType) {
            return static_cast<TMapiObjectType>(i);
        }
    }
    return motStore;
}

std::string GetMapiErrorText(HRESULT code, IMapiObject* object) {
    static const std::map<std::uint32_t, const char*> kTexts = {
        {1, "User aborted"},
        {2, "General MAPI failure"},
        {3, "Login failure"},
        {5, "Insuffisient memory"},
        {8, "The user had too many sessions open simultaneously. No session handle was returned."},
        {9, "Too many files"},
        {10, "Too many recipients"},
        {11, "Attachment not found"},
        {12, "Attachment open failure"},
        {14, "Unknown recipient"},
        {15, "Bad recipient type"},
        {18, "Text too large"},
        {21, "Ambiguous recipient"},
        {0x80040108, "May fail if system resources are exhausted."},
        {0x80040109, "The object has changed since it was opened."},
        {0x8004010A, "The object has been deleted since it was opened."},
        {0x8004010E, "Not enough system resources were available to complete the operation."},
        {0x8004010F, "At least one recipient in the lpAdrList parameter cannot be resolved."},
        {0x80040110,
         "The version of OLE installed on the workstation is not compatible with this "
         "version of MAPI."},
        {0x80040111,
         "The logon did not succeed, either because one or more of the parameters to "
         "Profile were invalid or because there were too many sessions open already."},
        {0x80040112,
         "MAPI sets up context specific to the current process. Failures may occur on "
         "Win16 if the number of processes exceeds a certain number, or on any system "
         "if available memory is exhausted."},
        {0x80040113,
         "The user canceled the operation, typically by choosing the Cancel button in "
         "a dialog box."},
        {0x80040117, "The keys required by MAPI could not be initialized."},
        {0x8004011C,
         "A service provider has not been configured, and therefore the operation did "
         "not complete."},
        {0x80040401,
         "MAPI serializes all logons through a mutex. This is returned if the another "
         "thread held the mutex."},
        {0x80040605, "The MAPI profile provider has encountered an error."},
        {0x80070005,
         "An attempt was made to modify a read-only object or to access an object for "
         "which the user has insufficient permissions."},
        {0x80070057, "Invalid parameter or flag!"},
    };
    const std::string unknown = "Unknown MAPI error(0x" + Hex8(code) + ")";
    if (code == MAPI_E_EXTENDED_ERROR) {
        std::string error;
        std::string component;
        std::uint32_t lowLevel = 0;
        std::uint32_t context = 0;
        if (object != nullptr && object->GetLastError(code, error, component, lowLevel, context)) {
            return "Mapi Extended Error: \"" + error + "\" for component: \"" + component +
                   "\". LowLevel:" + std::to_string(lowLevel) +
                   " Context:" + std::to_string(context);
        }
        return unknown;
    }
    auto it = kTexts.find(static_cast<std::uint32_t>(code));
    return it != kTexts.end() ? it->second : unknown;
}

EZemMapiErrorWithCode::EZemMapiErrorWithCode(HRESULT code, IMapiObject* object)
    : ExceptionT(GetMapiErrorText(code, object)), m_code(code) {}

void CheckMapiResult(HRESULT result, IMapiObject* object) {
    if (result < 0) {
        throw EZemMapiErrorWithCode(result, object);
    }
}

std::string MapiBinToHex(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

std::string GetPrimarySMTPAddress(const TMapiPropValue& value) {
    const auto* entries = std::get_if<std::vector<std::string>>(&value.value);
    if (entries == nullptr) {
        return {};
    }
    for (const auto& entry : *entries) {
        if (entry.compare(0, 5, "SMTP:") == 0) {
            return entry.substr(5);
        }
    }
    return {};
}

TZemExtendedMapiBase::TZemExtendedMapiBase()
    : m_thread(static_cast<std::int32_t>(platform::CurrentThreadId())) {}

TZemEntryID::TZemEntryID(const TMapiPropValue& value) {
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value.value);
    if (PROP_TYPE(value.tag) != PT_BINARY || bytes == nullptr) {
        throw EZemMapiErrorWithCode(0, nullptr);
    }
    m_bytes = *bytes;
}

TZemEntryID TZemEntryID::CreateFromBinary(const std::vector<std::uint8_t>& bytes) {
    TZemEntryID id;
    id.m_bytes = bytes;
    return id;
}

TZemEntryID TZemEntryID::CreateFromHex(const std::string& text) {
    const auto digit = platform::HexDigitValue;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return TZemEntryID();
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return CreateFromBinary(bytes);
}

bool TZemPropValues::HasValue(std::uint32_t tag) const {
    for (const auto& value : m_row) {
        if (value.tag == tag) {
            return true;
        }
    }
    return false;
}

const TMapiValue& TZemPropValues::GetValue(std::uint32_t tag) const {
    for (const auto& value : m_row) {
        if (value.tag == tag) {
            return value.value;
        }
    }
    throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
}

TZemEntryID TZemPropValues::GetEntryID(std::uint32_t tag) const {
    return TZemEntryID(TMapiPropValue{tag, GetValue(tag)});
}

TZemPropValues TZemPropValues::Create(IMapiProp& object, const std::vector<std::uint32_t>& tags) {
    TMapiRow values;
    CheckMapiResult(object.GetProps(tags, 0, values), &object);
    return TZemPropValues(std::move(values));
}

template <typename T>
const T* TZemPropValues::Find(std::uint32_t tag) const {
    for (const auto& value : m_row) {
        if (value.tag == tag) {
            return std::get_if<T>(&value.value);
        }
    }
    return nullptr;
}

std::string TZemPropValues::GetString(std::uint32_t tag, const std::string& def) const {
    const auto* value = Find<std::string>(tag);
    return value != nullptr ? *value : def;
}

std::int32_t TZemPropValues::GetInteger(std::uint32_t tag, std::int32_t def) const {
    const auto* value = Find<std::int32_t>(tag);
    return value != nullptr ? *value : def;
}

std::int64_t TZemPropValues::GetInt64(std::uint32_t tag, std::int64_t def) const {
    const auto* value = Find<std::int64_t>(tag);
    return value != nullptr ? *value : def;
}

bool TZemPropValues::GetBoolean(std::uint32_t tag, bool def) const {
    const auto* value = Find<bool>(tag);
    return value != nullptr ? *value : def;
}

std::u16string TZemPropValues::GetWideString(std::uint32_t tag) const {
    const auto* value = Find<std::u16string>(tag);
    return value != nullptr ? *value : std::u16string();
}

const TEntryIdBytes* TZemPropValues::GetBinary(std::uint32_t tag) const {
    return Find<TEntryIdBytes>(tag);
}

IMapiTable& CheckedTable(HRESULT result, const std::shared_ptr<IMapiTable>& table,
                         IMapiObject* object) {
    CheckMapiResult(result, object);
    if (!table) {
        throw EZemMapiErrorWithCode(platform::E_NOINTERFACE, object);
    }
    return *table;
}

HRESULT QueryAllRows(IMapiTable& table, const std::vector<std::uint32_t>& tags,
                     const TMapiRestriction* restriction, const TMapiSortOrder* sortOrder,
                     std::int32_t rowLimit, std::vector<TMapiRow>& rows) {
    return HrQueryAllRows(&table, tags, restriction, sortOrder, rowLimit, rows);
}

TZemRows::TZemRows(IMapiTable& table, const std::vector<std::uint32_t>& columns) {
    CheckMapiResult(QueryAllRows(table, columns, nullptr, nullptr, 0x7FFFFFFF, m_rows), &table);
}

TZemRows::~TZemRows() {
    m_current.reset();
    FreeProws(m_rows);
}

const TZemPropValues& TZemRows::GetRow() {
    if (Eof()) {
        throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
    }
    if (!m_current) {
        m_current = std::make_unique<TZemPropValues>(m_rows[m_cursor]);
    }
    return *m_current;
}

void TZemRows::Next() {
    m_current.reset();
    ++m_cursor;
}

}  // namespace MailReaders
