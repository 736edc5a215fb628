// The messaging interface as the crawlers use it: the entry points (bound from a provider at
// run time; the default provider is "not installed" and answers E_NOTIMPL to every call, as a
// missing library would), the error classes and their message table, entry ids with their hex
// text form, property values and whole tables.
// Threading: the provider is installed once at start-up; the wrapper objects belong to the
// thread that made them (their recorded thread id).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapi/MapiObjects.h"
#include "vcl/Exception.h"

namespace platform {
class TMainLoop;
}

namespace MailReaders {

enum TMapiObjectType : std::uint8_t {
    motStore,
    motAddrBook,
    motFolder,
    motABContainer,
    motMessage,
    motMailUser,
    motAttach,
    motDistList,
    motProfSect,
    motStatus,
    motSession,
    motMailMessage,
    motContactMessage,
    motAny
};
TMapiObjectType MapiObjectTypeToKind(std::uint32_t objectType);

// A sort order of a table query (no caller of this layer sorts).
struct TMapiSortOrder {
    std::vector<std::uint32_t> tags;
};

constexpr std::uint32_t MAPI_UNICODE = 0x80000000u;

// What a messaging system gives (an outside library in a real installation). The helpers below
// the logon have this layer's own behaviour, which a provider may replace.
class IMapiProvider {
public:
    virtual ~IMapiProvider() = default;
    virtual HRESULT Initialize(std::uint32_t flags) = 0;
    virtual void Uninitialize() = 0;
    virtual HRESULT LogonEx(std::uintptr_t uiParam, const std::string& profile,
                            const std::string& password, std::uint32_t flags,
                            std::shared_ptr<IMapiSessionObject>& session) = 0;

    // Buffers: one allocation and the "more" blocks linked to it, freed together.
    virtual HRESULT AllocateBuffer(std::uint32_t size, void** buffer);
    virtual HRESULT AllocateMore(std::uint32_t size, void* parent, void** buffer);
    virtual HRESULT FreeBuffer(void* buffer);
    // Columns, restriction and every row of a table; MAPI_E_TABLE_TOO_BIG past rowLimit
    // (0: no limit).
    virtual HRESULT QueryAllRows(IMapiTable* table, const std::vector<std::uint32_t>& tags,
                                 const TMapiRestriction* restriction,
                                 const TMapiSortOrder* sortOrder, std::int32_t rowLimit,
                                 std::vector<TMapiRow>& rows);
    // The uncompressed text of a compressed RTF stream, read-only; a damaged stream answers
    // MAPI_E_CORRUPT_DATA (CompressedRtf.h).
    virtual HRESULT WrapCompressedRTFStream(const std::shared_ptr<IMapiStream>& stream,
                                            std::uint32_t flags,
                                            std::shared_ptr<IMapiStream>& uncompressed);
    // The value of one property; an error value's code when it is missing.
    virtual HRESULT GetOneProp(IMapiProp* object, std::uint32_t tag, TMapiPropValue& value);
    // A sink whose notifications reach the sink on the calling thread: through the main loop
    // the thread set with SetNotificationLoop, or at once when it set none.
    virtual HRESULT ThisThreadAdviseSink(const std::shared_ptr<IMapiAdviseSink>& sink,
                                         std::shared_ptr<IMapiAdviseSink>& wrapped);
    // The message-on-storage functions of a message export: this layer's own messages on a
    // compound file (MsgOnStorage.h) unless a provider gives its own.
    virtual std::shared_ptr<IMapiMalloc> GetDefaultMalloc();
    virtual HRESULT OpenIMsgSession(IMapiMalloc* malloc, std::uint32_t flags,
                                    std::shared_ptr<IMsgSessionObject>& session);
    virtual void CloseIMsgSession(IMsgSessionObject* session);
    virtual HRESULT OpenIMsgOnIStg(IMsgSessionObject* session, IMapiMalloc* malloc,
                                   IMapiStorage* storage, std::uint32_t flags,
                                   std::shared_ptr<IMapiMessage>& message);
};

// Installs a provider (not owned); null restores "not installed".
void SetMapiProvider(IMapiProvider* provider);
// The loop on which the calling thread takes its store notifications (null: none).
void SetNotificationLoop(platform::TMainLoop* loop);

// The entry points. Without a provider each answers as a missing library would: MAPIInitialize
// logs "MAPIInitialize proc not found" and answers E_NOTIMPL; MAPIUninitialize logs its own
// text; FreeProws and CloseIMsgSession do nothing; MAPIGetDefaultMalloc gives no allocator;
// every other one clears its out value and answers E_NOTIMPL.
HRESULT MAPIInitialize(std::uint32_t flags);
void MAPIUninitialize();
HRESULT MAPILogonEx(std::uintptr_t uiParam, const std::string& profile, const std::string& password,
                    std::uint32_t flags, std::shared_ptr<IMapiSessionObject>& session);
HRESULT MAPIAllocateBuffer(std::uint32_t size, void** buffer);
HRESULT MAPIAllocateMore(std::uint32_t size, void* parent, void** buffer);
HRESULT MAPIFreeBuffer(void* buffer);
HRESULT HrQueryAllRows(IMapiTable* table, const std::vector<std::uint32_t>& tags,
                       const TMapiRestriction* restriction, const TMapiSortOrder* sortOrder,
                       std::int32_t rowLimit, std::vector<TMapiRow>& rows);
void FreeProws(std::vector<TMapiRow>& rows);
HRESULT WrapCompressedRTFStream(const std::shared_ptr<IMapiStream>& stream, std::uint32_t flags,
                                std::shared_ptr<IMapiStream>& uncompressed);
HRESULT HrGetOneProp(IMapiProp* object, std::uint32_t tag, TMapiPropValue& value);
HRESULT HrThisThreadAdviseSink(const std::shared_ptr<IMapiAdviseSink>& sink,
                               std::shared_ptr<IMapiAdviseSink>& wrapped);
std::shared_ptr<IMapiMalloc> MAPIGetDefaultMalloc();
HRESULT OpenIMsgSession(IMapiMalloc* malloc, std::uint32_t flags,
                        std::shared_ptr<IMsgSessionObject>& session);
void CloseIMsgSession(IMsgSessionObject* session);
HRESULT OpenIMsgOnIStg(IMsgSessionObject* session, IMapiMalloc* malloc, IMapiStorage* storage,
                       std::uint32_t flags, std::shared_ptr<IMapiMessage>& message);

class EZemMapiError : public vcl::ExceptionT<EZemMapiError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZemMapiError";
    using ExceptionT::ExceptionT;
};

class EZemMapiErrorWithCode : public vcl::ExceptionT<EZemMapiErrorWithCode, EZemMapiError> {
public:
    static constexpr char kClassName[] = "EZemMapiErrorWithCode";
    EZemMapiErrorWithCode(HRESULT code, IMapiObject* object);
    HRESULT ErrorCode() const { return m_code; }

private:
    HRESULT m_code;
};

std::string GetMapiErrorText(HRESULT code, IMapiObject* object);
// Raises EZemMapiErrorWithCode for a failure; warnings pass.
void CheckMapiResult(HRESULT result, IMapiObject* object);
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
    // One GetProps of the tags on the object (checked).
    static TZemPropValues Create(IMapiProp& object, const std::vector<std::uint32_t>& tags);
    bool HasValue(std::uint32_t tag) const;
    // Raises EZemMapiErrorWithCode with MAPI_E_NOT_FOUND when absent.
    const TMapiValue& GetValue(std::uint32_t tag) const;
    TZemEntryID GetEntryID(std::uint32_t tag) const;
    // The value when present and of its tag's type; the default otherwise.
    std::string GetString(std::uint32_t tag, const std::string& def = {}) const;
    std::int32_t GetInteger(std::uint32_t tag, std::int32_t def = 0) const;
    std::int64_t GetInt64(std::uint32_t tag, std::int64_t def = 0) const;
    bool GetBoolean(std::uint32_t tag, bool def = false) const;
    std::u16string GetWideString(std::uint32_t tag) const;
    const TEntryIdBytes* GetBinary(std::uint32_t tag) const;
    const TMapiRow& Row() const { return m_row; }

private:
    template <typename T>
    const T* Find(std::uint32_t tag) const;
    TMapiRow m_row;
};

// Every row of a table, read in one call, with a cursor over them.
class TZemRows : public TZemExtendedMapiBase {
public:
    // QueryAllRows of the columns (no restriction, no sort order, row limit 0x7FFFFFFF),
    // checked.
    TZemRows(IMapiTable& table, const std::vector<std::uint32_t>& columns);
    ~TZemRows() override;
    std::int32_t GetRowCount() const { return static_cast<std::int32_t>(m_rows.size()); }
    bool Eof() const { return m_cursor >= GetRowCount(); }
    // The values of the current row, valid until Next.
    const TZemPropValues& GetRow();
    void Next();

private:
    std::vector<TMapiRow> m_rows;
    std::int32_t m_cursor = 0;
    std::unique_ptr<TZemPropValues> m_current;
};

// The table a call gave: its result checked, and a success without a table an error too.
IMapiTable& CheckedTable(HRESULT result, const std::shared_ptr<IMapiTable>& table,
                         IMapiObject* object);

// A list of wrappers read whole on first use and kept; a read that raises is tried again on
// the next use.
template <typename T>
class TZemLoadedList {
public:
    virtual ~TZemLoadedList() = default;
    std::int32_t Count() {
        Ensure();
        return static_cast<std::int32_t>(m_items.size());
    }
    // Null for an index out of range.
    T* At(std::int32_t index) {
        Ensure();
        return index >= 0 && index < static_cast<std::int32_t>(m_items.size())
                   ? m_items[index].get()
                   : nullptr;
    }
    const std::vector<std::unique_ptr<T>>& Items() {
        Ensure();
        return m_items;
    }

protected:
    virtual std::vector<std::unique_ptr<T>> ReadItems() = 0;

private:
    void Ensure() {
        if (!m_loaded) {
            m_items = ReadItems();
            m_loaded = true;
        }
    }
    bool m_loaded = false;
    std::vector<std::unique_ptr<T>> m_items;
};

HRESULT QueryAllRows(IMapiTable& table, const std::vector<std::uint32_t>& tags,
                     const TMapiRestriction* restriction, const TMapiSortOrder* sortOrder,
                     std::int32_t rowLimit, std::vector<TMapiRow>& rows);

}  // namespace MailReaders
