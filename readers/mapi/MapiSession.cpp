#include "mapi/MapiSession.h"

#include <map>
#include <mutex>

#include "mapi/AddrBook.h"
#include "mapi/MailProfiles.h"
#include "mapi/MapiFolder.h"
#include "platform/ProcessInfo.h"

namespace MailReaders {
namespace {

struct TThreadRecord {
    std::unique_ptr<TZemMapiSession> session;
    std::int32_t uses = 0;
};

std::mutex& ThreadListMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::uint32_t, TThreadRecord>& ThreadList() {
    static std::map<std::uint32_t, TThreadRecord> list;
    return list;
}

}  // namespace

TZemMapiSession::TZemMapiSession() = default;

TZemMapiSession::~TZemMapiSession() {
    // Identity, address book, stores and service admin go first; each may answer a failure.
    try {
        m_identity.reset();
        m_addrBook.reset();
        m_stores.reset();
        m_serviceAdmin.reset();
    } catch (const EZemMapiError&) {
    }
    if (m_session) {
        try {
            Logoff();
        } catch (const EZemMapiError&) {
        }
    }
}

std::uint32_t TZemMapiSession::LogonFlags() const {
    std::uint32_t flags = MAPI_EXTENDED;
    if (AllowLogonUI) {
        flags |= MAPI_LOGON_UI;
    }
    if (!ShareSession) {
        flags |= MAPI_NEW_SESSION;
    }
    if (UseDefaultProfile) {
        flags |= MAPI_USE_DEFAULT;
    }
    return flags;
}

bool TZemMapiSession::Logon() {
    m_loggedOn = TryLogon();
    return m_loggedOn;
}

bool TZemMapiSession::TryLogon() {
    if (!IsOutlookConfiguredAnyVersion()) {
        return false;
    }
    try {
        CheckMapiResult(
            MAPIInitialize(MAPI_MULTITHREAD_NOTIFICATIONS | (NoCoInitialize ? MAPI_NO_COINIT : 0)),
            nullptr);
    } catch (const EZemMapiError&) {
        return false;
    }
    try {
        CheckMapiResult(MAPILogonEx(UIParam, ProfileName, Password, LogonFlags(), m_session),
                        nullptr);
    } catch (const EZemMapiError&) {
        m_session.reset();
    }
    return m_session != nullptr;
}

void TZemMapiSession::Logoff() {
    m_loggedOn = false;
    if (!m_session) {
        return;
    }
    m_identity.reset();
    m_stores.reset();
    m_addrBook.reset();
    m_serviceAdmin.reset();
    std::shared_ptr<IMapiSessionObject> session = std::move(m_session);
    const HRESULT result = session->Logoff(UIParam, AllowLogonUI ? MAPI_LOGOFF_UI : 0);
    session.reset();
    MAPIUninitialize();
    CheckMapiResult(result, nullptr);
}

TZemMsgStores& TZemMapiSession::GetMsgStores() {
    if (!m_stores) {
        m_stores = std::make_unique<TZemMsgStores>(*this);
    }
    return *m_stores;
}

std::unique_ptr<TZemMsgStores> TZemMapiSession::NewMsgStores() {
    return std::make_unique<TZemMsgStores>(*this);
}

TZemAddrBook& TZemMapiSession::GetAddrBook() {
    if (!m_addrBook) {
        m_addrBook = std::make_unique<TZemAddrBook>(*this);
    }
    return *m_addrBook;
}

TZemMsgServiceAdmin& TZemMapiSession::GetServiceAdmin() {
    if (!m_serviceAdmin) {
        m_serviceAdmin = std::make_unique<TZemMsgServiceAdmin>(*this);
    }
    return *m_serviceAdmin;
}

TZemMapiContact* TZemMapiSession::GetIdentity() {
    if (!m_identity && m_session) {
        TEntryIdBytes id;
        if (m_session->QueryIdentity(id) == S_OK) {
            std::unique_ptr<TZemExtendedMapiBase> entry =
                OpenEntry(TZemEntryID::CreateFromBinary(id), motMailUser);
            if (auto* contact = dynamic_cast<TZemMapiContact*>(entry.get())) {
                entry.release();
                m_identity.reset(contact);
            }
        }
    }
    return m_identity.get();
}

TMapiInterface InterfaceOfKind(TMapiObjectType kind) {
    switch (kind) {
        case motStore:
            return TMapiInterface::MsgStore;
        case motFolder:
            return TMapiInterface::Folder;
        case motABContainer:
            return TMapiInterface::ABContainer;
        case motMessage:
        case motMailMessage:
        case motContactMessage:
            return TMapiInterface::Message;
        case motMailUser:
            return TMapiInterface::MailUser;
        case motDistList:
            return TMapiInterface::DistList;
        default:
            return TMapiInterface::Any;
    }
}

std::unique_ptr<TZemExtendedMapiBase> WrapOpenedEntry(TZemMapiSession& session, TZemMsgStore* store,
                                                      std::uint32_t objectType,
                                                      std::shared_ptr<IMapiObject> object,
                                                      TMapiObjectType kind) {
    switch (objectType) {
        case MAPI_STORE:
            if (kind == motStore && store == nullptr) {
                if (auto msgStore = std::dynamic_pointer_cast<IMapiMsgStore>(object)) {
                    return std::make_unique<TZemMsgStore>(session, std::move(msgStore));
                }
            }
            return nullptr;
        case MAPI_FOLDER:
            if (kind == motFolder) {
                if (auto folder = std::dynamic_pointer_cast<IMapiFolder>(object)) {
                    return store != nullptr
                               ? TZemMapiFolder::CreateFromStore(*store, std::move(folder))
                               : TZemMapiFolder::CreateFromSession(session, std::move(folder));
                }
            }
            return nullptr;
        case MAPI_ABCONT:
            if (kind == motABContainer && store == nullptr) {
                if (auto container = std::dynamic_pointer_cast<IMapiContainer>(object)) {
                    return std::make_unique<TZemMapiContainer>(std::move(container));
                }
            }
            return nullptr;
        case MAPI_MESSAGE:
            if (kind == motMessage || kind == motMailMessage || kind == motContactMessage) {
                if (auto message = std::dynamic_pointer_cast<IMapiMessage>(object)) {
                    TZemMapiSession* owner = store != nullptr ? store->GetSession() : &session;
                    return TZemMapiMessage::Create(kind, owner, std::move(message));
                }
            }
            return nullptr;
        case MAPI_MAILUSER:
        case MAPI_DISTLIST:
            if ((objectType == MAPI_MAILUSER && kind == motMailUser) ||
                (objectType == MAPI_DISTLIST && kind == motDistList && store == nullptr)) {
                if (auto prop = std::dynamic_pointer_cast<IMapiProp>(object)) {
                    return TZemMapiContact::CreateFromInterface(std::move(prop));
                }
            }
            return nullptr;
        default:
            return nullptr;
    }
}

std::unique_ptr<TZemExtendedMapiBase> TZemMapiSession::OpenEntry(const TZemEntryID& id,
                                                                 TMapiObjectType kind,
                                                                 std::uint32_t flags) {
    if (!m_loggedOn || !m_session) {
        return nullptr;
    }
    const TMapiInterface iid = InterfaceOfKind(kind);
    if (iid == TMapiInterface::Any) {
        return nullptr;
    }
    std::uint32_t objectType = 0;
    std::shared_ptr<IMapiObject> object;
    if (m_session->OpenEntry(id.Bytes(), iid, flags, objectType, object) < 0 || !object) {
        return nullptr;
    }
    return WrapOpenedEntry(*this, nullptr, objectType, std::move(object), kind);
}

std::unique_ptr<TZemExtendedMapiBase> TZemMapiSession::OpenEntryByHex(const std::string& hex,
                                                                      TMapiObjectType kind,
                                                                      std::uint32_t flags) {
    return OpenEntry(TZemEntryID::CreateFromHex(hex), kind, flags);
}

bool TZemMapiSession::CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b) {
    if (a.Size() == 0 || b.Size() == 0 || !m_session) {
        return false;
    }
    bool equal = false;
    m_session->CompareEntryIDs(a.Bytes(), b.Bytes(), equal);
    return equal;
}

TZemMsgServiceAdmin::~TZemMsgServiceAdmin() = default;

IMapiMsgServiceAdmin& TZemMsgServiceAdmin::GetInterface() {
    if (!m_admin) {
        IMapiSessionObject* session = m_session.Object();
        if (session == nullptr) {
            throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
        }
        std::shared_ptr<IMapiMsgServiceAdmin> admin;
        CheckMapiResult(session->AdminServices(0, admin), session);
        if (!admin) {
            throw EZemMapiErrorWithCode(E_FAIL, session);
        }
        m_admin = std::move(admin);
    }
    return *m_admin;
}

TZemMsgServices& TZemMsgServiceAdmin::GetServices() {
    if (!m_services) {
        m_services = std::make_unique<TZemMsgServices>(*this);
    }
    return *m_services;
}

TZemMsgService::TZemMsgService(TZemMsgServices& list, const TZemPropValues& row)
    : DisplayName(row.GetString(PR_DISPLAY_NAME)),
      DllName(row.GetString(PR_SERVICE_DLL_NAME)),
      EntryName(row.GetString(PR_SERVICE_ENTRY_NAME)),
      ServiceName(row.GetString(PR_SERVICE_NAME)),
      m_list(list) {
    if (const TEntryIdBytes* uid = row.GetBinary(PR_SERVICE_UID)) {
        ServiceUID.SetData(*uid);
    }
}

bool TZemMsgServices::Load() {
    if (m_loaded) {
        return true;
    }
    m_services.clear();
    try {
        IMapiMsgServiceAdmin& admin = m_admin.GetInterface();
        std::shared_ptr<IMapiTable> table;
        CheckMapiResult(admin.GetMsgServiceTable(0, table), &admin);
        if (!table) {
            return false;
        }
        TZemRows rows(*table, {PR_DISPLAY_NAME, PR_SERVICE_DLL_NAME, PR_SERVICE_ENTRY_NAME,
                               PR_SERVICE_NAME, PR_SERVICE_UID});
        for (; !rows.Eof(); rows.Next()) {
            m_services.push_back(std::make_unique<TZemMsgService>(*this, rows.GetRow()));
        }
        m_loaded = true;
        return true;
    } catch (const EZemMapiErrorWithCode&) {
        m_services.clear();
        return false;
    }
}

std::int32_t TZemMsgServices::GetCount() {
    return Load() ? static_cast<std::int32_t>(m_services.size()) : 0;
}

TZemMsgService* TZemMsgServices::GetService(std::int32_t index) {
    if (!Load() || index < 0 || index >= static_cast<std::int32_t>(m_services.size())) {
        return nullptr;
    }
    return m_services[index].get();
}

void AcquireThreadMapiSession() {
    std::lock_guard<std::mutex> lock(ThreadListMutex());
    TThreadRecord& record = ThreadList()[platform::CurrentThreadId()];
    if (!record.session) {
        record.session = std::make_unique<TZemMapiSession>();
    }
    ++record.uses;
}

void ReleaseThreadMapiSession() {
    std::lock_guard<std::mutex> lock(ThreadListMutex());
    auto it = ThreadList().find(platform::CurrentThreadId());
    if (it == ThreadList().end()) {
        throw vcl::Exception("List index out of bounds: -1");
    }
    if (--it->second.uses == 0) {
        ThreadList().erase(it);  // frees the session, which logs off
    }
}

TZemMapiSession& GetThreadMapiSession() {
    std::lock_guard<std::mutex> lock(ThreadListMutex());
    auto it = ThreadList().find(platform::CurrentThreadId());
    if (it == ThreadList().end()) {
        throw vcl::Exception("List index out of bounds: -1");
    }
    if (!it->second.session->LoggedOn()) {
        it->second.session->Logon();
    }
    return *it->second.session;
}

std::int32_t ThreadMapiSessionCount() {
    std::lock_guard<std::mutex> lock(ThreadListMutex());
    return static_cast<std::int32_t>(ThreadList().size());
}

}  // namespace MailReaders
