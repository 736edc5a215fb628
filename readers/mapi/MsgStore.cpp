#include <cstring>

#include "Zem/ErrorLog.h"
#include "mapi/AdviseSink.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"

namespace MailReaders {
namespace {

// The service whose stores are not listed.
constexpr char kSkippedService[] = "RuvoDI";

const std::uint32_t kSpecialFolderTags[kSpecialFolderCount] = {
    0, 0, PR_IPM_SENTMAIL_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID};

// Whether the store's PR_MDB_PROVIDER is exactly the provider id (read with S_OK only).
bool HasStoreProvider(IMapiMsgStore* store, const std::array<std::uint8_t, 16>& provider) {
    if (store == nullptr) {
        return false;
    }
    TMapiRow values;
    if (store->GetProps({PR_MDB_PROVIDER}, 0, values) != S_OK) {
        return false;
    }
    const TZemPropValues props(std::move(values));
    const TEntryIdBytes* found = props.GetBinary(PR_MDB_PROVIDER);
    return found != nullptr && found->size() == provider.size() &&
           std::memcmp(found->data(), provider.data(), provider.size()) == 0;
}

}  // namespace

HRESULT GetIPMReceiveFolder(IMapiMsgStore* store, TEntryIdBytes& id) {
    id.clear();
    if (store == nullptr) {
        return E_FAIL;
    }
    std::string explicitClass;
    const HRESULT result = store->GetReceiveFolder("IPM", 0, id, explicitClass);
    if (result == MAPI_E_NOT_FOUND) {
        return result;
    }
    if (result < 0) {
        id.clear();
        return E_FAIL;
    }
    return S_OK;
}

bool IsExchangeStoreProvider(IMapiMsgStore* store) {
    return HasStoreProvider(store, kExchangePrivateStoreProvider);
}

bool IsPublicFolderStoreProvider(IMapiMsgStore* store) {
    return HasStoreProvider(store, kExchangePublicStoreProvider);
}

TZemMsgStore::TZemMsgStore(TZemMsgStores& list, const TZemPropValues& row) : m_list(&list) {
    InitFromProps(row);
}

TZemMsgStore::TZemMsgStore(TZemMapiSession& session, std::shared_ptr<IMapiMsgStore> store)
    : m_session(&session), m_store(std::move(store)) {
    InitFromProps(TZemPropValues::Create(*m_store, {PR_DEFAULT_STORE, PR_ENTRYID}));
}

TZemMsgStore::~TZemMsgStore() = default;

void TZemMsgStore::InitFromProps(const TZemPropValues& values) {
    if (const TEntryIdBytes* id = values.GetBinary(PR_ENTRYID)) {
        m_entryID.SetData(*id);
    }
    if (values.HasValue(PR_DEFAULT_STORE)) {
        m_isDefault = values.GetBoolean(PR_DEFAULT_STORE);
    } else if (TZemMapiSession* session = GetSession()) {
        // Without the flag: the default store is the one whose long-term id the session calls
        // equal to the default store's.
        TZemMsgStore* def = session->GetMsgStores().GetStore(-2);
        m_isDefault = def != nullptr && def != this &&
                      session->CompareEntryIDs(def->GetEntryID(), GetEntryID());
    }
    for (auto& slot : m_specialFolders) {
        slot.Clear();
    }
}

TZemMapiSession* TZemMsgStore::GetSession() const {
    if (m_session != nullptr) {
        return m_session;
    }
    return m_list != nullptr ? &m_list->GetSession() : nullptr;
}

IMapiMsgStore* TZemMsgStore::GetMsgStoreIntf() {
    if (m_store) {
        return m_store.get();
    }
    TZemMapiSession* session = GetSession();
    if (session == nullptr || session->Object() == nullptr) {
        return nullptr;
    }
    // Read-only: best access, never MDB_WRITE; no dialog unless the session may show one.
    std::uint32_t flags = MAPI_BEST_ACCESS;
    if (!session->AllowLogonUI) {
        flags |= MDB_NO_DIALOG;
    }
    try {
        std::shared_ptr<IMapiMsgStore> store;
        CheckMapiResult(
            session->Object()->OpenMsgStore(session->UIParam, m_entryID.Bytes(), flags, store),
            session->Object());
        m_store = std::move(store);
    } catch (const EZemMapiErrorWithCode&) {
        // Closed for now; the next call tries again.
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException("TZemMsgStore.GetMsgStoreIntf", &e);
    }
    return m_store.get();
}

const TZemEntryID& TZemMsgStore::GetEntryID() {
    if (m_longTermID.Size() == 0) {
        if (m_entryID.IsLongTerm()) {
            m_longTermID = m_entryID;
        } else if (IMapiMsgStore* store = GetMsgStoreIntf()) {
            try {
                m_longTermID = TZemPropValues::Create(*store, {PR_ENTRYID}).GetEntryID(PR_ENTRYID);
            } catch (const EZemMapiError&) {
                m_longTermID.Clear();
            }
        }
    }
    return m_longTermID;
}

std::string TZemMsgStore::GetDisplayName() {
    if (!m_displayNameRead) {
        if (IMapiMsgStore* store = GetMsgStoreIntf()) {
            TMapiRow values;
            if (store->GetProps({PR_DISPLAY_NAME}, 0, values) >= 0) {
                m_displayName = TZemPropValues(std::move(values)).GetString(PR_DISPLAY_NAME);
                m_displayNameRead = true;
            }
        }
    }
    return m_displayName;
}

bool TZemMsgStore::IsExchangeStore() {
    IMapiMsgStore* store = GetMsgStoreIntf();
    return store != nullptr && IsExchangeStoreProvider(store);
}

bool TZemMsgStore::IsPublicFolderStore() {
    IMapiMsgStore* store = GetMsgStoreIntf();
    return store != nullptr && IsPublicFolderStoreProvider(store);
}

TZemMapiFolder* TZemMsgStore::GetIPMSubtree() {
    if (!m_ipmSubtree) {
        IMapiMsgStore* store = GetMsgStoreIntf();
        if (store == nullptr) {
            return nullptr;
        }
        TMapiPropValue value{PR_IPM_SUBTREE_ENTRYID, false};
        CheckMapiResult(HrGetOneProp(store, PR_IPM_SUBTREE_ENTRYID, value), store);
        m_ipmSubtree = TZemMapiFolder::CreateFromID(*this, TZemEntryID(value));
    }
    return m_ipmSubtree.get();
}

TZemMapiFolder* TZemMsgStore::GetSpecialFolder(std::int32_t kind) {
    if (kind <= 0 || kind >= kSpecialFolderCount) {
        return nullptr;
    }
    try {
        TZemEntryID& slot = m_specialFolders[kind];
        if (slot.Size() == 0) {
            IMapiMsgStore* store = GetMsgStoreIntf();
            if (store == nullptr) {
                return nullptr;
            }
            if (kind == 1) {
                TEntryIdBytes id;
                CheckMapiResult(GetIPMReceiveFolder(store, id), store);
                slot.SetData(id);
            } else {
                slot = TZemPropValues::Create(*store, {kSpecialFolderTags[kind]})
                           .GetEntryID(kSpecialFolderTags[kind]);
            }
        }
        // Special folders are looked for only directly below the top of the store.
        TZemMapiFolder* top = GetIPMSubtree();
        return top != nullptr ? top->GetSubFolders().FindByEntryID(slot) : nullptr;
    } catch (const EZemMapiError&) {
        return nullptr;
    }
}

std::unique_ptr<TZemExtendedMapiBase> TZemMsgStore::OpenEntry(const TZemEntryID& id,
                                                              TMapiObjectType kind) {
    TZemMapiSession* session = GetSession();
    IMapiMsgStore* store = GetMsgStoreIntf();
    if (store == nullptr || session == nullptr) {
        return nullptr;
    }
    if (kind != motFolder && kind != motMessage && kind != motMailMessage &&
        kind != motContactMessage && kind != motMailUser) {
        return nullptr;
    }
    std::uint32_t objectType = 0;
    std::shared_ptr<IMapiObject> object;
    if (store->OpenEntry(id.Bytes(), InterfaceOfKind(kind), MAPI_BEST_ACCESS, objectType, object) <
            0 ||
        !object) {
        return nullptr;
    }
    return WrapOpenedEntry(*session, this, objectType, std::move(object), kind);
}

std::unique_ptr<TZemExtendedMapiBase> TZemMsgStore::OpenEntryByHex(const std::string& hex,
                                                                   TMapiObjectType kind) {
    return OpenEntry(TZemEntryID::CreateFromHex(hex), kind);
}

bool TZemMsgStore::CompareEntryIDs(const TZemEntryID& a, const TZemEntryID& b) {
    IMapiMsgStore* store = GetMsgStoreIntf();
    if (store == nullptr || a.Size() == 0 || b.Size() == 0) {
        return false;
    }
    bool equal = false;
    store->CompareEntryIDs(a.Bytes(), b.Bytes(), 0, equal);
    return equal;
}

std::unique_ptr<TZemMsgStoreAdviseSink> TZemMsgStore::CreateAdviseSink() {
    return std::make_unique<TZemMsgStoreAdviseSink>(*this);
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
        std::shared_ptr<IMapiTable> table;
        CheckMapiResult(object->GetMsgStoresTable(0, table), object);
        if (!table) {
            throw EZemMapiErrorWithCode(E_FAIL, object);
        }
        TZemRows rows(*table, {PR_DEFAULT_STORE, PR_ENTRYID, PR_SERVICE_UID});
        std::int32_t skipped = 0;
        for (std::int32_t index = 0; !rows.Eof(); rows.Next(), ++index) {
            const TZemPropValues& row = rows.GetRow();
            const bool isDefault = row.GetBoolean(PR_DEFAULT_STORE);
            const TEntryIdBytes* uid = row.GetBinary(PR_SERVICE_UID);
            if (!isDefault && uid != nullptr) {
                TZemMsgServices& services = m_session.GetServiceAdmin().GetServices();
                if (!services.Load()) {
                    throw EZemMapiErrorWithCode(E_FAIL, object);  // discards the list
                }
                bool skip = false;
                for (std::int32_t i = 0; i < services.GetCount(); ++i) {
                    TZemMsgService* service = services.GetService(i);
                    if (m_session.CompareEntryIDs(service->ServiceUID,
                                                  TZemEntryID::CreateFromBinary(*uid))) {
                        skip = service->ServiceName == kSkippedService;
                        break;
                    }
                }
                if (skip) {
                    ++skipped;
                    continue;
                }
            }
            m_stores.push_back(std::make_unique<TZemMsgStore>(*this, row));
            if (m_stores.back()->IsDefault()) {
                m_defaultIndex = index - skipped;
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

}  // namespace MailReaders
