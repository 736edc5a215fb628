// The objects a messaging provider hands out, shaped as the messaging interface's own (session,
// stores, folders, messages, tables, streams, the address book, advise sinks), with property
// values as small value types. A real installation would give them from an outside library;
// here the default is none, and tests use the in-memory fixture provider.
// Threading: an object belongs to the thread of the session that opened it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Com.h"

namespace MailReaders {

using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::HRESULT;
using platform::S_FALSE;
using platform::S_OK;
constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010Fu);
constexpr HRESULT MAPI_E_EXTENDED_ERROR = static_cast<HRESULT>(0x80040119u);
constexpr HRESULT MAPI_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT MAPI_E_INVALID_ENTRYID = static_cast<HRESULT>(0x80040107u);
constexpr HRESULT MAPI_E_TABLE_TOO_BIG = static_cast<HRESULT>(0x80040403u);
constexpr HRESULT MAPI_E_NO_ACCESS = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT MAPI_E_CORRUPT_DATA = static_cast<HRESULT>(0x8004011Bu);
constexpr HRESULT MAPI_W_ERRORS_RETURNED = 0x00040380;

constexpr std::uint32_t PROP_TYPE(std::uint32_t tag) {
    return tag & 0xFFFF;
}
constexpr std::uint32_t PROP_ID(std::uint32_t tag) {
    return tag >> 16;
}
constexpr std::uint32_t PROP_TAG(std::uint32_t type, std::uint32_t id) {
    return (id << 16) | type;
}
constexpr std::uint32_t PT_LONG = 0x0003;
constexpr std::uint32_t PT_ERROR = 0x000A;
constexpr std::uint32_t PT_BOOLEAN = 0x000B;
constexpr std::uint32_t PT_OBJECT = 0x000D;
constexpr std::uint32_t PT_STRING8 = 0x001E;
constexpr std::uint32_t PT_UNICODE = 0x001F;
constexpr std::uint32_t PT_SYSTIME = 0x0040;
constexpr std::uint32_t PT_BINARY = 0x0102;
constexpr std::uint32_t PT_MV_STRING8 = 0x101E;
// Bytes of a property-tag array of n tags: the count word, the tags, one spare word.
constexpr std::uint32_t PropTagArraySize(std::uint32_t n) {
    return 4 * n + 8;
}

constexpr std::uint32_t PR_ENTRYID = 0x0FFF0102;
constexpr std::uint32_t PR_DEFAULT_STORE = 0x3400000B;
constexpr std::uint32_t PR_SERVICE_UID = 0x3D0C0102;
constexpr std::uint32_t PR_SERVICE_NAME = 0x3D09001E;
constexpr std::uint32_t PR_SERVICE_DLL_NAME = 0x3D0A001E;
constexpr std::uint32_t PR_SERVICE_ENTRY_NAME = 0x3D0B001E;
constexpr std::uint32_t PR_DISPLAY_NAME = 0x3001001E;
constexpr std::uint32_t PR_EMS_AB_PROXY_ADDRESSES = 0x800F101E;
constexpr std::uint32_t PR_MDB_PROVIDER = 0x34140102;
constexpr std::uint32_t PR_IPM_SUBTREE_ENTRYID = 0x35E00102;
constexpr std::uint32_t PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
constexpr std::uint32_t PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;
constexpr std::uint32_t PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr std::uint32_t PR_RTF_COMPRESSED = 0x10090102;
constexpr std::uint32_t PR_PARENT_ENTRYID = 0x0E090102;
constexpr std::uint32_t PR_STORE_ENTRYID = 0x0FFB0102;
constexpr std::uint32_t PR_FOLDER_TYPE = 0x36010003;
constexpr std::uint32_t PR_CONTAINER_CLASS = 0x3613001E;
constexpr std::uint32_t PR_MESSAGE_CLASS = 0x001A001E;
constexpr std::uint32_t PR_ATTACH_NUM = 0x0E210003;
constexpr std::uint32_t PR_TEST_LINE_SPEED = 0x662B0102;

// Object types a provider reports when it opens an entry.
constexpr std::uint32_t MAPI_STORE = 1;
constexpr std::uint32_t MAPI_ADDRBOOK = 2;
constexpr std::uint32_t MAPI_FOLDER = 3;
constexpr std::uint32_t MAPI_ABCONT = 4;
constexpr std::uint32_t MAPI_MESSAGE = 5;
constexpr std::uint32_t MAPI_MAILUSER = 6;
constexpr std::uint32_t MAPI_ATTACH = 7;
constexpr std::uint32_t MAPI_DISTLIST = 8;

constexpr std::uint32_t MAPI_BEST_ACCESS = 0x10;
constexpr std::uint32_t MAPI_MODIFY = 0x1;
constexpr std::uint32_t MAPI_CREATE = 0x2;
constexpr std::uint32_t MDB_NO_DIALOG = 0x1;
constexpr std::uint32_t MDB_WRITE = 0x4;
constexpr std::uint32_t AB_NO_DIALOG = 0x1;

// The interface asked of an object when it is opened.
enum class TMapiInterface : std::uint8_t {
    Any,
    Prop,
    Table,
    Stream,
    MsgStore,
    Folder,
    Container,
    ABContainer,
    Message,
    Attachment,
    MailUser,
    DistList
};

using TEntryIdBytes = std::vector<std::uint8_t>;

// One property value: absent values are not stored; a value that could not be read carries
// the error type (PT_ERROR, its value the error code) and counts as absent. Times (PT_SYSTIME)
// are FILETIME counts; wide texts (PT_UNICODE) are UTF-16.
using TMapiValue = std::variant<bool, std::int32_t, std::int64_t, std::string, TEntryIdBytes,
                                std::vector<std::string>, std::u16string>;
struct TMapiPropValue {
    std::uint32_t tag;
    TMapiValue value;
};
using TMapiRow = std::vector<TMapiPropValue>;

// A table restriction: all children hold (And), or a property compares equal (Property).
struct TMapiRestriction {
    enum class TKind : std::uint8_t { And, Property } kind = TKind::Property;
    TMapiPropValue value{0, false};
    std::vector<TMapiRestriction> children;
};

// A named property: a property set and a numeric id (MNID_ID) or a name (MNID_STRING).
struct TMapiPropName {
    platform::GUID set;
    bool isId = true;
    std::uint32_t id = 0;
    std::u16string name;
};

class IMapiObject {
public:
    virtual ~IMapiObject() = default;
    // The extended error of the object's last failed call; false when it keeps none.
    virtual bool GetLastError(HRESULT code, std::string& error, std::string& component,
                              std::uint32_t& lowLevel, std::uint32_t& context);
};

class IMapiTable : public virtual IMapiObject {
public:
    virtual HRESULT SetColumns(const std::vector<std::uint32_t>& tags) = 0;
    virtual HRESULT Restrict(const TMapiRestriction* restriction) = 0;
    virtual HRESULT GetRowCount(std::uint32_t& count) = 0;
    // Up to count rows from the cursor on, which moves past them.
    virtual HRESULT QueryRows(std::int32_t count, std::vector<TMapiRow>& rows) = 0;
};

class IMapiStream : public virtual IMapiObject {
public:
    virtual HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) = 0;
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
};

// A read-only stream over bytes it holds.
class TMapiMemoryStream : public IMapiStream {
public:
    explicit TMapiMemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override;
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;

private:
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

class IMapiProp : public virtual IMapiObject {
public:
    // Every asked tag gets a value, an error value where the property is missing
    // (MAPI_W_ERRORS_RETURNED then).
    virtual HRESULT GetProps(const std::vector<std::uint32_t>& tags, std::uint32_t flags,
                             TMapiRow& values) = 0;
    // A stream (TMapiInterface::Stream) or a table (TMapiInterface::Table) over a property.
    virtual HRESULT OpenProperty(std::uint32_t tag, TMapiInterface iid, std::uint32_t flags,
                                 std::shared_ptr<IMapiObject>& object) = 0;
    // Tags of named properties; a name without a mapping gets PT_ERROR unless MAPI_CREATE
    // (which the program never asks for) creates one.
    virtual HRESULT GetIDsFromNames(const std::vector<TMapiPropName>& names, std::uint32_t flags,
                                    std::vector<std::uint32_t>& tags) = 0;
    // The tags of every property the object holds (property streams included);
    // MAPI_E_NO_SUPPORT from an object that cannot list them.
    virtual HRESULT GetPropList(std::vector<std::uint32_t>& tags);
};

// One notification of a store.
struct TMapiNotification {
    std::uint32_t eventType = 0;
    std::uint32_t objectType = 0;
    TEntryIdBytes entryID;
    TEntryIdBytes parentID;
    TEntryIdBytes oldID;
    TEntryIdBytes oldParentID;
    std::optional<std::vector<std::uint32_t>> propTags;
};

class IMapiAdviseSink : public virtual IMapiObject {
public:
    virtual std::uint32_t OnNotify(const std::vector<TMapiNotification>& notifications) = 0;
};

class IMapiContainer : public virtual IMapiProp {
public:
    virtual HRESULT GetContentsTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
    virtual HRESULT GetHierarchyTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
    virtual HRESULT OpenEntry(const TEntryIdBytes& id, TMapiInterface iid, std::uint32_t flags,
                              std::uint32_t& objectType, std::shared_ptr<IMapiObject>& object) = 0;
};

class IMapiFolder : public virtual IMapiContainer {};
class IMapiABContainer : public virtual IMapiContainer {};
class IMapiDistList : public virtual IMapiContainer {};
class IMapiMailUser : public virtual IMapiProp {};
class IMapiAttach : public virtual IMapiProp {};

class IMapiMessage : public virtual IMapiProp {
public:
    virtual HRESULT GetAttachmentTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
    virtual HRESULT OpenAttach(std::uint32_t number, TMapiInterface iid, std::uint32_t flags,
                               std::shared_ptr<IMapiAttach>& attach) = 0;
    virtual HRESULT GetRecipientTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
};

class IMapiMsgStore : public virtual IMapiProp {
public:
    virtual HRESULT OpenEntry(const TEntryIdBytes& id, TMapiInterface iid, std::uint32_t flags,
                              std::uint32_t& objectType, std::shared_ptr<IMapiObject>& object) = 0;
    virtual HRESULT CompareEntryIDs(const TEntryIdBytes& a, const TEntryIdBytes& b,
                                    std::uint32_t flags, bool& equal) = 0;
    virtual HRESULT GetReceiveFolder(const std::string& messageClass, std::uint32_t flags,
                                     TEntryIdBytes& id, std::string& explicitClass) = 0;
    virtual HRESULT Advise(const TEntryIdBytes& id, std::uint32_t eventMask,
                           std::shared_ptr<IMapiAdviseSink> sink, std::uint32_t& connection) = 0;
    virtual HRESULT Unadvise(std::uint32_t connection) = 0;
};

class IMapiAddrBook : public virtual IMapiProp {
public:
    // An empty id opens the root container.
    virtual HRESULT OpenEntry(const TEntryIdBytes& id, TMapiInterface iid, std::uint32_t flags,
                              std::uint32_t& objectType, std::shared_ptr<IMapiObject>& object) = 0;
    virtual HRESULT Details(std::uintptr_t* uiParam, const TEntryIdBytes& id,
                            std::uint32_t flags) = 0;
};

class IMapiMsgServiceAdmin : public virtual IMapiObject {
public:
    virtual HRESULT GetMsgServiceTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
};

// A logged-on session of the provider.
class IMapiSessionObject : public virtual IMapiObject {
public:
    virtual HRESULT Logoff(std::uintptr_t uiParam, std::uint32_t flags) = 0;
    virtual HRESULT GetMsgStoresTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) = 0;
    virtual HRESULT OpenMsgStore(std::uintptr_t uiParam, const TEntryIdBytes& id,
                                 std::uint32_t flags, std::shared_ptr<IMapiMsgStore>& store) = 0;
    virtual HRESULT OpenEntry(const TEntryIdBytes& id, TMapiInterface iid, std::uint32_t flags,
                              std::uint32_t& objectType, std::shared_ptr<IMapiObject>& object) = 0;
    virtual HRESULT CompareEntryIDs(const TEntryIdBytes& a, const TEntryIdBytes& b,
                                    bool& equal) = 0;
    virtual HRESULT QueryIdentity(TEntryIdBytes& id) = 0;
    virtual HRESULT OpenAddressBook(std::uintptr_t uiParam, std::uint32_t flags,
                                    std::shared_ptr<IMapiAddrBook>& addrBook) = 0;
    virtual HRESULT AdminServices(std::uint32_t flags,
                                  std::shared_ptr<IMapiMsgServiceAdmin>& admin) = 0;
};

// The message-on-storage objects of a message export (outside this layer; opaque here).
class IMapiMalloc : public virtual IMapiObject {};
class IMapiStorage : public virtual IMapiObject {};
class IMsgSessionObject : public virtual IMapiObject {};

}  // namespace MailReaders
