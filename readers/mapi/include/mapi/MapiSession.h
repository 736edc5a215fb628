// One messaging logon (TZemMapiSession) with its message stores, and the process-wide list of
// sessions per thread: a thread acquires its session when it starts, every user on that thread
// fetches it (logging on at first use, and only when Outlook looks configured), and the last
// release frees it.
// Threading: a session and its stores belong to one thread; the thread list has its own lock
// (the logon inside GetThreadMapiSession happens under it, on the caller's own session).
#pragma once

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

class TZemMsgStore : public TZemExtendedMapiBase {
public:
    TZemMsgStore(TZemMapiSession& session, const TZemPropValues& row);
    const TZemEntryID& GetEntryID() const { return m_entryID; }
    bool IsDefault() const { return m_isDefault; }

private:
    TZemEntryID m_entryID;
    bool m_isDefault = false;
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

private:
    bool Load();
    TZemMapiSession& m_session;
    bool m_loaded = false;
    bool m_loading = false;
    std::vector<std::unique_ptr<TZemMsgStore>> m_stores;
    std::int32_t m_defaultIndex = -1;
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
    bool CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b);
    IMapiSessionObject* Object() const { return m_session.get(); }

private:
    std::shared_ptr<IMapiSessionObject> m_session;
    bool m_loggedOn = false;
    std::unique_ptr<TZemMsgStores> m_stores;
};

void AcquireThreadMapiSession();
// Raises (the list's index error) on a thread that acquired none.
void ReleaseThreadMapiSession();
// The calling thread's session, logging on when it is not (every call retries a failed logon).
TZemMapiSession& GetThreadMapiSession();
// Number of threads holding a session (tests).
std::int32_t ThreadMapiSessionCount();

}  // namespace MailReaders
