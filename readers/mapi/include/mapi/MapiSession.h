// One messaging logon (TZemMapiSession) with its message stores and services, and the
// process-wide list of sessions per thread: a thread acquires its session when it starts,
// every user on that thread fetches it (logging on at first use, and only when Outlook looks
// configured), and the last release frees it. Stores are opened read-only: the program never
// writes into a user's mail store.
// Threading: a session and its stores belong to one thread; the thread list has its own lock
// (the logon inside GetThreadMapiSession happens under it, on the caller's own session).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapi/MapiBinding.h"

namespace MailReaders {

constexpr std::uint32_t MAPI_MULTITHREAD_NOTIFICATIONS = 0x1;
constexpr std::uint32_t MAPI_NO_COINIT = 0x8;
constexpr std::uint32_t MAPI_LOGON_UI = 0x1;
constexpr std::uint32_t MAPI_NEW_SESSION = 0x2;
constexpr std::uint32_t MAPI_EXTENDED = 0x20;
constexpr std::uint32_t MAPI_USE_DEFAULT = 0x40;
constexpr std::uint32_t MAPI_LOGOFF_UI = 0x2;

class TZemMapiSession;
class TZemMsgStores;
class TZemMapiFolder;
class TZemAddrBook;
class TZemMapiContact;
class TZemMsgStoreAdviseSink;

// The store providers' ids (PR_MDB_PROVIDER) of an Exchange mailbox (the private store) and of
// the Exchange public folders, as the MAPI headers publish them.
inline constexpr std::array<std::uint8_t, 16> kExchangePrivateStoreProvider = {
    0x54, 0x94, 0xA1, 0xC0, 0x29, 0x7F, 0x10, 0x1B, 0xA5, 0x87, 0x08, 0x00, 0x2B, 0x2A, 0x25, 0x17};
inline constexpr std::array<std::uint8_t, 16> kExchangePublicStoreProvider = {
    0x78, 0xB2, 0xFA, 0x70, 0xAF, 0xF7, 0x11, 0xCD, 0x9B, 0xC8, 0x00, 0xAA, 0x00, 0x2F, 0xC4, 0x5A};

// Special folders of a store: 0 none, 1 inbox, 2 sent items, 3 outbox, 4 deleted items.
constexpr std::int32_t kSpecialFolderCount = 5;

class TZemMsgStore : public TZemExtendedMapiBase {
public:
    TZemMsgStore(TZemMsgStores& list, const TZemPropValues& row);
    // A store opened through the session (its PR_DEFAULT_STORE and PR_ENTRYID read from it).
    TZemMsgStore(TZemMapiSession& session, std::shared_ptr<IMapiMsgStore> store);
    ~TZemMsgStore() override;

    // The open store, or null while it cannot be opened (the next call tries again).
    IMapiMsgStore* GetMsgStoreIntf();
    // The long-term entry id (empty while the store cannot be opened), and the id the store
    // was listed with.
    const TZemEntryID& GetEntryID();
    const TZemEntryID& ListedEntryID() const { return m_entryID; }
    bool IsDefault() const { return m_isDefault; }
    std::string GetDisplayName();
    // Whether the store is an Exchange mailbox (its provider is the private store's); false
    // while it cannot be opened.
    bool IsExchangeStore();
    // Whether the store is the Exchange public-folder store (its provider is the public
    // store's); false while it cannot be opened.
    bool IsPublicFolderStore();
    TZemMapiFolder* GetIPMSubtree();
    TZemMapiFolder* GetSpecialFolder(std::int32_t kind);
    std::unique_ptr<TZemExtendedMapiBase> OpenEntry(const TZemEntryID& id, TMapiObjectType kind);
    std::unique_ptr<TZemExtendedMapiBase> OpenEntryByHex(const std::string& hex,
                                                         TMapiObjectType kind);
    bool CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b);
    std::unique_ptr<TZemMsgStoreAdviseSink> CreateAdviseSink();
    TZemMapiSession* GetSession() const;

private:
    void InitFromProps(const TZemPropValues& values);

    TZemMsgStores* m_list = nullptr;
    TZemMapiSession* m_session = nullptr;
    std::shared_ptr<IMapiMsgStore> m_store;
    TZemEntryID m_entryID;
    bool m_isDefault = false;
    std::string m_displayName;
    bool m_displayNameRead = false;
    std::unique_ptr<TZemMapiFolder> m_ipmSubtree;
    std::array<TZemEntryID, kSpecialFolderCount> m_specialFolders;
    TZemEntryID m_longTermID;
};

class TZemMsgStores : public TZemExtendedMapiBase {
public:
    explicit TZemMsgStores(TZemMapiSession& session) : m_session(session) {}
    // 0 while not loaded (not logged on, or the last load failed).
    std::int32_t GetCount();
    // Index -2: the default store. Null for a bad index.
    TZemMsgStore* GetStore(std::int32_t index);
    TZemMsgStore* FindStore(const TZemEntryID& id);
    TZemMsgStore* FindStoreByHex(const std::string& hex);
    std::int32_t DefaultIndex();
    TZemMapiSession& GetSession() const { return m_session; }

private:
    bool Load();
    TZemMapiSession& m_session;
    bool m_loaded = false;
    bool m_loading = false;
    std::vector<std::unique_ptr<TZemMsgStore>> m_stores;
    std::int32_t m_defaultIndex = -1;
};

class TZemMsgServices;

// One message service of the profile, from its row of the services table.
class TZemMsgService : public TZemExtendedMapiBase {
public:
    TZemMsgService(TZemMsgServices& list, const TZemPropValues& row);
    std::string DisplayName;
    std::string DllName;
    std::string EntryName;
    std::string ServiceName;
    TZemEntryID ServiceUID;

private:
    TZemMsgServices& m_list;
};

class TZemMsgServiceAdmin;

class TZemMsgServices : public TZemExtendedMapiBase {
public:
    explicit TZemMsgServices(TZemMsgServiceAdmin& admin) : m_admin(admin) {}
    // 0 when the services table cannot be read.
    std::int32_t GetCount();
    TZemMsgService* GetService(std::int32_t index);
    // Reads the table on first use; false when it cannot be read (tried again next time).
    bool Load();

private:
    TZemMsgServiceAdmin& m_admin;
    bool m_loaded = false;
    std::vector<std::unique_ptr<TZemMsgService>> m_services;
};

class TZemMsgServiceAdmin : public TZemExtendedMapiBase {
public:
    explicit TZemMsgServiceAdmin(TZemMapiSession& session) : m_session(session) {}
    ~TZemMsgServiceAdmin() override;
    // The service admin object (opened on first use, checked).
    IMapiMsgServiceAdmin& GetInterface();
    TZemMsgServices& GetServices();

private:
    TZemMapiSession& m_session;
    std::shared_ptr<IMapiMsgServiceAdmin> m_admin;
    std::unique_ptr<TZemMsgServices> m_services;
};

class TZemMapiSession : public TZemExtendedMapiBase {
public:
    TZemMapiSession();
    ~TZemMapiSession() override;

    std::uintptr_t UIParam = 0;
    bool AllowLogonUI = false;
    bool UseDefaultProfile = true;
    bool ShareSession = false;
    std::string ProfileName;
    std::string Password;
    bool NoCoInitialize = false;

    bool Logon();
    bool TryLogon();
    void Logoff();
    bool LoggedOn() const { return m_loggedOn; }
    // The flags MAPILogonEx is called with (0x62 with the defaults).
    std::uint32_t LogonFlags() const;
    TZemMsgStores& GetMsgStores();
    // A fresh store list owned by the caller (the cached one is never refreshed).
    std::unique_ptr<TZemMsgStores> NewMsgStores();
    TZemAddrBook& GetAddrBook();
    // The logged-on user as an address-book entry, or null (tried again next time).
    TZemMapiContact* GetIdentity();
    TZemMsgServiceAdmin& GetServiceAdmin();
    // A wrapper of the entry of the wanted kind, or null (not logged on, not found, or of
    // another kind).
    std::unique_ptr<TZemExtendedMapiBase> OpenEntry(const TZemEntryID& id, TMapiObjectType kind,
                                                    std::uint32_t flags = MAPI_BEST_ACCESS);
    std::unique_ptr<TZemExtendedMapiBase> OpenEntryByHex(const std::string& hex,
                                                         TMapiObjectType kind,
                                                         std::uint32_t flags = MAPI_BEST_ACCESS);
    bool CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b);
    IMapiSessionObject* Object() const { return m_session.get(); }

private:
    std::shared_ptr<IMapiSessionObject> m_session;
    std::unique_ptr<TZemMsgStores> m_stores;
    std::unique_ptr<TZemAddrBook> m_addrBook;
    bool m_loggedOn = false;
    std::unique_ptr<TZemMapiContact> m_identity;
    std::unique_ptr<TZemMsgServiceAdmin> m_serviceAdmin;
};

// The receive folder of the message class "IPM": S_OK, MAPI_E_NOT_FOUND, or E_FAIL for an
// empty store and any other failure.
HRESULT GetIPMReceiveFolder(IMapiMsgStore* store, TEntryIdBytes& id);
// Whether the store's provider is the Exchange private store (a mailbox), and whether it is
// the Exchange public-folder store.
bool IsExchangeStoreProvider(IMapiMsgStore* store);
bool IsPublicFolderStoreProvider(IMapiMsgStore* store);

// The wrapper of an opened object when its type fits the wanted kind, else null.
std::unique_ptr<TZemExtendedMapiBase> WrapOpenedEntry(TZemMapiSession& session, TZemMsgStore* store,
                                                      std::uint32_t objectType,
                                                      std::shared_ptr<IMapiObject> object,
                                                      TMapiObjectType kind);
// The interface an open of the wanted kind asks for (Any: a kind that is not opened).
TMapiInterface InterfaceOfKind(TMapiObjectType kind);

void AcquireThreadMapiSession();
// Raises (the list's index error) on a thread that acquired none.
void ReleaseThreadMapiSession();
// The calling thread's session, logging on when it is not (every call retries a failed logon).
TZemMapiSession& GetThreadMapiSession();
// Number of threads holding a session (tests).
std::int32_t ThreadMapiSessionCount();

}  // namespace MailReaders
