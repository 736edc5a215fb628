#include "mapi/MapiSession.h"

#include <map>
#include <mutex>

#include "mapi/MailProfiles.h"
#include "platform/ProcessInfo.h"

namespace MailReaders {
namespace {

// The service whose stores are not listed.
constexpr char kSkippedService[] = "RuvoDI";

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

const std::vector<std::uint8_t>* BinaryOf(const TZemPropValues& values, std::uint32_t tag) {
    if (!values.HasValue(tag)) {
        return nullptr;
    }
    return std::get_if<std::vector<std::uint8_t>>(&values.GetValue(tag));
}

}  // namespace

TZemMsgStore::TZemMsgStore(TZemMapiSession& session, const TZemPropValues& row) {
    if (const auto* id = BinaryOf(row, PR_ENTRYID)) {
        m_entryID.SetData(*id);
    }
    if (row.HasValue(PR_DEFAULT_STORE)) {
        const auto* flag = std::get_if<bool>(&row.GetValue(PR_DEFAULT_STORE));
        m_isDefault = flag != nullptr && *flag;
    } else {
        // Without the flag: the default store is the one whose id the session calls equal to
        // the default store's.
        TZemMsgStore* def = session.GetMsgStores().GetStore(-2);
        m_isDefault = def != nullptr && session.CompareEntryIDs(def->GetEntryID(), m_entryID);
    }
}

bool TZemMsgStores::Load() {
    if (m_loaded) {
        return true;
    }
    IMapiSessionObject* object = m_session.Object();
    if (object == nullptr) {
        return false;
    }
    m_stores.clear();
    m_defaultIndex = -1;
    struct TLoading {
        bool& flag;
        ~TLoading() { flag = false; }
    } loading{m_loading = true};
    try {
        std::vector<TMapiRow> rows;
        CheckMapiResult(object->GetMsgStoresTable(rows), object);
        std::vector<TMapiRow> services;
        bool servicesRead = false;
        std::int32_t skipped = 0;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const TZemPropValues row(rows[index]);
            bool isDefault = false;
            if (row.HasValue(PR_DEFAULT_STORE)) {
                const auto* flag = std::get_if<bool>(&row.GetValue(PR_DEFAULT_STORE));
                isDefault = flag != nullptr && *flag;
            }
            const auto* uid = BinaryOf(row, PR_SERVICE_UID);
            if (!isDefault && uid != nullptr) {
                if (!servicesRead) {
                    CheckMapiResult(object->GetMsgServiceTable(services), object);
                    servicesRead = true;
                }
                bool skip = false;
                for (const auto& serviceRow : services) {
                    const TZemPropValues service(serviceRow);
                    const auto* serviceUid = BinaryOf(service, PR_SERVICE_UID);
                    bool equal = false;
                    if (serviceUid != nullptr &&
                        object->CompareEntryIDs(*serviceUid, *uid, equal) >= 0 && equal) {
                        const auto* name = service.HasValue(PR_SERVICE_NAME)
                                               ? std::get_if<std::string>(&service.GetValue(PR_SERVICE_NAME))
                                               : nullptr;
                        skip = name != nullptr && *name == kSkippedService;
                        break;
                    }
                }
                if (skip) {
                    ++skipped;
                    continue;
                }
            }
            m_stores.push_back(std::make_unique<TZemMsgStore>(m_session, row));
            if (m_stores.back()->IsDefault()) {
                m_defaultIndex = static_cast<std::int32_t>(index) - skipped;
            }
        }
        m_loaded = true;
        return true;
    } catch (const EZemMapiErrorWithCode&) {
        m_stores.clear();
        m_defaultIndex = -1;
        return false;
    }
}

std::int32_t TZemMsgStores::GetCount() {
    return Load() ? static_cast<std::int32_t>(m_stores.size()) : 0;
}

std::int32_t TZemMsgStores::DefaultIndex() {
    Load();
    return m_defaultIndex;
}

TZemMsgStore* TZemMsgStores::GetStore(std::int32_t index) {
    if (m_loading) {
        // Asked while loading (a store without the default flag looks for the default): only
        // what was read so far.
        if (index == -2 && m_defaultIndex >= 0 &&
            m_defaultIndex < static_cast<std::int32_t>(m_stores.size())) {
            return m_stores[m_defaultIndex].get();
        }
        return nullptr;
    }
    if (!Load()) {
        return nullptr;
    }
    if (index == -2) {
        index = m_defaultIndex;
    }
    if (index < 0 || index >= static_cast<std::int32_t>(m_stores.size())) {
        return nullptr;
    }
    return m_stores[index].get();
}

TZemMsgStore* TZemMsgStores::FindStore(const TZemEntryID& id) {
    const std::int32_t count = GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (m_session.CompareEntryIDs(id, m_stores[i]->GetEntryID())) {
            return m_stores[i].get();
        }
    }
    return nullptr;
}

TZemMsgStore* TZemMsgStores::FindStoreByHex(const std::string& hex) {
    return FindStore(TZemEntryID::CreateFromHex(hex));
}

TZemMapiSession::TZemMapiSession() = default;

TZemMapiSession::~TZemMapiSession() {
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
        CheckMapiResult(MAPIInitialize(MAPI_MULTITHREAD_NOTIFICATIONS |
                                       (NoCoInitialize ? MAPI_NO_COINIT : 0)),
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
    m_stores.reset();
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

bool TZemMapiSession::CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b) {
    if (a.Size() == 0 || b.Size() == 0 || !m_session) {
        return false;
    }
    bool equal = false;
    m_session->CompareEntryIDs(a.Bytes(), b.Bytes(), equal);
    return equal;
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
