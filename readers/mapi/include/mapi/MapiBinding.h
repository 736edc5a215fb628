// The messaging interface as the crawlers use it: the entry points (bound from a provider at
// run time; the default provider is "not installed" and answers E_NOTIMPL to every call, as a
// missing library would), the error classes and their message table, property-tag helpers,
// entry ids with their hex text form, and property rows.
// Threading: the provider is installed once at start-up; the wrapper objects belong to the
// thread that made them (their recorded thread id).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Com.h"
#include "vcl/Exception.h"

namespace MailReaders {

using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::HRESULT;
using platform::S_OK;
constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010Fu);
constexpr HRESULT MAPI_E_EXTENDED_ERROR = static_cast<HRESULT>(0x80040119u);
constexpr HRESULT MAPI_W_ERRORS_RETURNED = 0x00040380;

constexpr std::uint32_t PROP_TYPE(std::uint32_t tag) { return tag & 0xFFFF; }
constexpr std::uint32_t PROP_ID(std::uint32_t tag) { return tag >> 16; }
constexpr std::uint32_t PT_BOOLEAN = 0x000B;
constexpr std::uint32_t PT_STRING8 = 0x001E;
constexpr std::uint32_t PT_BINARY = 0x0102;
constexpr std::uint32_t PT_ERROR = 0x000A;
constexpr std::uint32_t PT_MV_STRING8 = 0x101E;
// Bytes of a property-tag array of n tags: the count word, the tags, one spare word.
constexpr std::uint32_t PropTagArraySize(std::uint32_t n) { return 4 * n + 8; }

constexpr std::uint32_t PR_ENTRYID = 0x0FFF0102;
constexpr std::uint32_t PR_DEFAULT_STORE = 0x3400000B;
constexpr std::uint32_t PR_SERVICE_UID = 0x3D0C0102;
constexpr std::uint32_t PR_SERVICE_NAME = 0x3D09001E;
constexpr std::uint32_t PR_DISPLAY_NAME = 0x3001001E;
constexpr std::uint32_t PR_EMS_AB_PROXY_ADDRESSES = 0x800F101E;

enum TMapiObjectType : std::uint8_t {
    motStore, motAddrBook, motFolder, motABContainer, motMessage, motMailUser, motAttach,
    motDistList, motProfSect, motStatus, motSession, motMailMessage, motContactMessage, motAny
};
TMapiObjectType MapiObjectTypeToKind(std::uint32_t objectType);

// One property value: absent values are not stored; a value that could not be read carries
// the error type (PT_ERROR) and counts as absent.
using TMapiValue = std::variant<bool, std::int32_t, std::string, std::vector<std::uint8_t>,
                                std::vector<std::string>>;
struct TMapiPropValue {
    std::uint32_t tag;
    TMapiValue value;
};
using TMapiRow = std::vector<TMapiPropValue>;

class IMapiSessionObject;

// What a messaging system gives (an outside library in a real installation).
class IMapiProvider {
public:
    virtual ~IMapiProvider() = default;
    virtual HRESULT Initialize(std::uint32_t flags) = 0;
    virtual void Uninitialize() = 0;
    virtual HRESULT LogonEx(std::uintptr_t uiParam, const std::string& profile,
                            const std::string& password, std::uint32_t flags,
                            std::shared_ptr<IMapiSessionObject>& session) = 0;
};

// A logged-on session of the provider.
class IMapiSessionObject {
public:
    virtual ~IMapiSessionObject() = default;
    virtual HRESULT Logoff(std::uintptr_t uiParam, std::uint32_t flags) = 0;
    // The whole stores table (every row, the asked columns).
    virtual HRESULT GetMsgStoresTable(std::vector<TMapiRow>& rows) = 0;
    virtual HRESULT GetMsgServiceTable(std::vector<TMapiRow>& rows) = 0;
    virtual HRESULT CompareEntryIDs(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b, bool& equal) = 0;
    // The extended error of the last call, when the provider keeps one.
    virtual bool GetLastError(HRESULT code, std::string& error, std::string& component,
                              std::uint32_t& lowLevel, std::uint32_t& context) = 0;
};

// Installs a provider (not owned); null restores "not installed".
void SetMapiProvider(IMapiProvider* provider);

// The entry points. Without a provider: MAPIInitialize logs "MAPIInitialize proc not found"
// and answers E_NOTIMPL; MAPIUninitialize logs its own text; MAPILogonEx clears the session
// and answers E_NOTIMPL.
HRESULT MAPIInitialize(std::uint32_t flags);
void MAPIUninitialize();
HRESULT MAPILogonEx(std::uintptr_t uiParam, const std::string& profile, const std::string& password,
                    std::uint32_t flags, std::shared_ptr<IMapiSessionObject>& session);

class EZemMapiError : public vcl::ExceptionT<EZemMapiError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZemMapiError";
    using ExceptionT::ExceptionT;
};

class EZemMapiErrorWithCode : public vcl::ExceptionT<EZemMapiErrorWithCode, EZemMapiError> {
public:
    static constexpr char kClassName[] = "EZemMapiErrorWithCode";
    EZemMapiErrorWithCode(HRESULT code, IMapiSessionObject* object);
    HRESULT ErrorCode() const { return m_code; }

private:
    HRESULT m_code;
};

std::string GetMapiErrorText(HRESULT code, IMapiSessionObject* object);
// Raises EZemMapiErrorWithCode for a failure; warnings pass.
void CheckMapiResult(HRESULT result, IMapiSessionObject* object);
std::string MapiBinToHex(const std::uint8_t* bytes, std::size_t count);
// The first "SMTP:" entry (upper case: the primary address) without its prefix, or empty.
std::string GetPrimarySMTPAddress(const TMapiPropValue& value);

class TZemExtendedMapiBase {
public:
    TZemExtendedMapiBase();
    virtual ~TZemExtendedMapiBase() = default;
    std::int32_t CreatorThread() const { return m_thread; }

private:
    std::int32_t m_thread;
};

class TZemEntryID : public TZemExtendedMapiBase {
public:
    TZemEntryID() = default;
    // Raises EZemMapiErrorWithCode (code 0) for a value that is not binary.
    explicit TZemEntryID(const TMapiPropValue& value);
    static TZemEntryID CreateFromBinary(const std::vector<std::uint8_t>& bytes);
    // Lower-cased and decoded; any non-hex character leaves the id empty; an odd last
    // character is ignored.
    static TZemEntryID CreateFromHex(const std::string& text);

    std::string GetHexString() const { return MapiBinToHex(m_bytes.data(), m_bytes.size()); }
    bool IsLongTerm() const { return !m_bytes.empty() && m_bytes[0] < 8; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    void SetData(const std::vector<std::uint8_t>& bytes) { m_bytes = bytes; }
    void Clear() { m_bytes.clear(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

class TZemPropValues : public TZemExtendedMapiBase {
public:
    explicit TZemPropValues(TMapiRow row) : m_row(std::move(row)) {}
    bool HasValue(std::uint32_t tag) const;
    // Raises EZemMapiErrorWithCode with MAPI_E_NOT_FOUND when absent.
    const TMapiValue& GetValue(std::uint32_t tag) const;
    TZemEntryID GetEntryID(std::uint32_t tag) const;

private:
    TMapiRow m_row;
};

}  // namespace MailReaders
