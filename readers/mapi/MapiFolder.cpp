#include "mapi/MapiFolder.h"

#include <algorithm>

namespace MailReaders {
namespace {

// A property a folder must have: MAPI_E_NOT_FOUND when it is absent or of another type.
template <typename T>
T RequiredValue(const TZemPropValues& values, std::uint32_t tag) {
    const auto* value = std::get_if<T>(&values.GetValue(tag));
    if (value == nullptr) {
        throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
    }
    return *value;
}

}  // namespace

TMapiFolderType FolderTypeOfContainerClass(const std::string& containerClass) {
    static const std::pair<const char*, TMapiFolderType> kClasses[] = {
        {"IPF.Note", mftMail},       {"IPF.Appointment", mftCalendar}, {"IPF.Contact", mftContacts},
        {"IPF.Journal", mftJournal}, {"IPF.StickyNote", mftNotes},     {"IPF.Task", mftTasks},
    };
    for (const auto& [name, type] : kClasses) {
        if (containerClass == name) {
            return type;
        }
    }
    return mftNotSpecified;
}

void TEscapeFolderDisplayNameForPath::EscapeUnit(const std::uint8_t* src, std::int32_t,
                                                 std::int32_t& consumed, std::int32_t& outLen,
                                                 const std::uint8_t*& out) {
    consumed = 1;
    if (*src != '\\' && *src != '%') {
        return;
    }
    std::uint8_t* buffer = GetBuffer(3);
    buffer[0] = '%';
    buffer[1] = *src == '\\' ? '5' : '2';
    buffer[2] = *src == '\\' ? 'C' : '5';
    outLen = 3;
    out = buffer;
}

TZemMapiFolder::TZemMapiFolder(TZemMsgStore* store, TZemMapiSession* session)
    : m_store(store),
      m_session(session),
      m_subFolders(std::make_unique<TZemMapiSubFolders>(*this)),
      m_messages(std::make_unique<TZemMapiFolderMessages>(*this)) {}

TZemMapiFolder::~TZemMapiFolder() = default;

std::unique_ptr<TZemMapiFolder> TZemMapiFolder::CreateFromID(TZemMsgStore& store,
                                                             const TZemEntryID& id) {
    std::unique_ptr<TZemMapiFolder> folder(new TZemMapiFolder(&store, store.GetSession()));
    folder->m_entryID = id;
    return folder;
}

std::unique_ptr<TZemMapiFolder> TZemMapiFolder::CreateFromSession(
    TZemMapiSession& session, std::shared_ptr<IMapiFolder> open) {
    std::unique_ptr<TZemMapiFolder> folder(new TZemMapiFolder(nullptr, &session));
    folder->TakeInterface(std::move(open));
    return folder;
}

std::unique_ptr<TZemMapiFolder> TZemMapiFolder::CreateFromStore(TZemMsgStore& store,
                                                                std::shared_ptr<IMapiFolder> open) {
    std::unique_ptr<TZemMapiFolder> folder(new TZemMapiFolder(&store, store.GetSession()));
    folder->TakeInterface(std::move(open));
    return folder;
}

void TZemMapiFolder::TakeInterface(std::shared_ptr<IMapiFolder> folder) {
    m_folder = std::move(folder);
    m_entryID = TZemPropValues::Create(*m_folder, {PR_ENTRYID}).GetEntryID(PR_ENTRYID);
}

IMapiFolder& TZemMapiFolder::GetInterface() {
    if (!m_folder) {
        TZemMsgStore* owner = GetMsgStore();
        IMapiMsgStore* store = owner != nullptr ? owner->GetMsgStoreIntf() : nullptr;
        if (store == nullptr) {
            throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
        }
        std::uint32_t objectType = 0;
        std::shared_ptr<IMapiObject> object;
        CheckMapiResult(store->OpenEntry(m_entryID.Bytes(), TMapiInterface::Folder,
                                         MAPI_BEST_ACCESS, objectType, object),
                        store);
        m_folder = std::dynamic_pointer_cast<IMapiFolder>(object);
        if (!m_folder) {
            throw EZemMapiErrorWithCode(platform::E_NOINTERFACE, store);
        }
    }
    return *m_folder;
}

std::string TZemMapiFolder::GetDisplayName() {
    if (!m_displayNameRead) {
        const TZemPropValues values = TZemPropValues::Create(GetInterface(), {PR_DISPLAY_NAME});
        m_displayName = RequiredValue<std::string>(values, PR_DISPLAY_NAME);
        m_displayNameRead = true;
    }
    return m_displayName;
}

TMapiFolderType TZemMapiFolder::GetFolderKind() {
    if (!m_folderTypeKnown) {
        const TZemPropValues values = TZemPropValues::Create(GetInterface(), {PR_CONTAINER_CLASS});
        m_folderType = FolderTypeOfContainerClass(values.GetString(PR_CONTAINER_CLASS));
        m_folderTypeKnown = true;
    }
    return m_folderType;
}

const TZemEntryID& TZemMapiFolder::GetEntryID() {
    if (m_longTermID.Size() == 0) {
        m_longTermID =
            m_entryID.IsLongTerm()
                ? m_entryID
                : TZemPropValues::Create(GetInterface(), {PR_ENTRYID}).GetEntryID(PR_ENTRYID);
    }
    return m_longTermID;
}

std::int32_t TZemMapiFolder::GetSpecialFolderKind() {
    if (!m_specialKindKnown) {
        m_specialKind = 0;
        if (TZemMsgStore* store = GetMsgStore()) {
            for (std::int32_t kind = 1; kind < kSpecialFolderCount; ++kind) {
                TZemMapiFolder* special = store->GetSpecialFolder(kind);
                if (special != nullptr &&
                    store->CompareEntryIDs(special->GetEntryID(), GetEntryID())) {
                    m_specialKind = kind;
                    break;
                }
            }
        }
        m_specialKindKnown = true;
    }
    return m_specialKind;
}

TZemMsgStore* TZemMapiFolder::GetMsgStore() {
    if (m_store == nullptr && m_session != nullptr && m_folder) {
        const TZemPropValues values = TZemPropValues::Create(*m_folder, {PR_STORE_ENTRYID});
        if (const TEntryIdBytes* id = values.GetBinary(PR_STORE_ENTRYID)) {
            std::unique_ptr<TZemExtendedMapiBase> entry =
                m_session->OpenEntry(TZemEntryID::CreateFromBinary(*id), motStore);
            if (auto* store = dynamic_cast<TZemMsgStore*>(entry.get())) {
                entry.release();
                m_ownedStore.reset(store);
                m_store = store;
            }
        }
    }
    return m_store;
}

std::string TZemMapiFolder::GetPath() {
    TZemMsgStore* store = GetMsgStore();
    TZemMapiFolder* top = nullptr;
    try {
        top = store != nullptr ? store->GetIPMSubtree() : nullptr;
    } catch (const EZemMapiError&) {
        top = nullptr;  // a store without a top of its information store
    }
    if (top == nullptr) {
        return {};
    }
    return GetPathBelow(top->GetEntryID());
}

std::string TZemMapiFolder::GetPathBelow(const TZemEntryID& rootID) {
    if (m_pathKnown) {
        return m_path;
    }
    // Each level reads its parent: the depth a store can reach is bounded, and a loop in a
    // damaged store's parent ids ends at this limit with an empty path.
    static thread_local int depth = 0;
    constexpr int kMaxDepth = 256;
    if (depth >= kMaxDepth) {
        return {};
    }
    struct TDepth {
        TDepth() { ++depth; }
        ~TDepth() { --depth; }
    } level;
    const TZemPropValues values =
        TZemPropValues::Create(GetInterface(), {PR_FOLDER_TYPE, PR_PARENT_ENTRYID});
    const std::int32_t type = RequiredValue<std::int32_t>(values, PR_FOLDER_TYPE);
    TZemMsgStore* store = GetMsgStore();
    if (type == static_cast<std::int32_t>(FOLDER_ROOT)) {
        m_path = "\\NON_IPM_SUBTREE\\";
    } else if (type == static_cast<std::int32_t>(FOLDER_GENERIC)) {
        if (store != nullptr && store->CompareEntryIDs(GetEntryID(), rootID)) {
            m_path = "\\\\" + store->GetDisplayName() + "\\";
        } else {
            std::string parentPath;
            if (const TEntryIdBytes* parentID = values.GetBinary(PR_PARENT_ENTRYID)) {
                if (store != nullptr) {
                    std::unique_ptr<TZemMapiFolder> parent =
                        CreateFromID(*store, TZemEntryID::CreateFromBinary(*parentID));
                    parentPath = parent->GetPathBelow(rootID);
                }
            }
            TEscapeFolderDisplayNameForPath escape;
            m_path = parentPath + escape.Escape(GetDisplayName()) + "\\";
        }
    } else {
        m_path.clear();
    }
    m_pathKnown = true;
    return m_path;
}

TZemMapiFolder* TZemMapiFolder::GetParentFolder() {
    if (!m_parent) {
        try {
            const TZemPropValues values =
                TZemPropValues::Create(GetInterface(), {PR_PARENT_ENTRYID});
            const TZemEntryID parentID = values.GetEntryID(PR_PARENT_ENTRYID);
            std::unique_ptr<TZemExtendedMapiBase> entry;
            if (TZemMsgStore* store = GetMsgStore()) {
                entry = store->OpenEntry(parentID, motFolder);
            } else if (m_session != nullptr) {
                entry = m_session->OpenEntry(parentID, motFolder);
            }
            if (auto* folder = dynamic_cast<TZemMapiFolder*>(entry.get())) {
                entry.release();
                m_parent.reset(folder);
            }
        } catch (const EZemMapiError&) {
            m_parent.reset();
        }
    }
    return m_parent.get();
}

TZemMapiSubFolders::~TZemMapiSubFolders() = default;

std::vector<std::unique_ptr<TZemMapiFolder>> TZemMapiSubFolders::ReadItems() {
    std::shared_ptr<IMapiObject> object;
    IMapiFolder& folder = m_folder.GetInterface();
    CheckMapiResult(folder.OpenProperty(PR_CONTAINER_HIERARCHY, TMapiInterface::Table, 0, object),
                    &folder);
    TZemRows rows(CheckedTable(S_OK, std::dynamic_pointer_cast<IMapiTable>(object), &folder),
                  {PR_ENTRYID});
    TZemMsgStore* store = m_folder.GetMsgStore();
    if (store == nullptr) {
        throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, &folder);
    }
    std::vector<std::unique_ptr<TZemMapiFolder>> folders;
    for (; !rows.Eof(); rows.Next()) {
        folders.push_back(
            TZemMapiFolder::CreateFromID(*store, rows.GetRow().GetEntryID(PR_ENTRYID)));
    }
    return folders;
}

TZemMapiFolder* TZemMapiSubFolders::FindByEntryID(const TZemEntryID& id) {
    const auto& folders = Items();
    TZemMsgStore* store = m_folder.GetMsgStore();
    for (const auto& folder : folders) {
        if (store != nullptr && store->CompareEntryIDs(folder->GetEntryID(), id)) {
            return folder.get();
        }
    }
    return nullptr;
}

TZemMapiFolderMessages::~TZemMapiFolderMessages() = default;

std::vector<std::unique_ptr<TZemMapiMessage>> TZemMapiFolderMessages::ReadItems() {
    std::vector<std::uint32_t> columns = TZemMapiMessage::Class().GetRequiredProperties();
    for (const TZemMapiMessageClass* messageClass : MessageClasses) {
        const std::vector<std::uint32_t> required = messageClass->GetRequiredProperties();
        columns.insert(columns.end(), required.begin(), required.end());
    }
    if (!MessageClasses.empty()) {
        columns.push_back(PR_MESSAGE_CLASS);
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

    IMapiFolder& folder = m_folder.GetInterface();
    std::shared_ptr<IMapiTable> table;
    const HRESULT result = folder.GetContentsTable(0, table);
    TZemRows rows(CheckedTable(result, table, &folder), columns);
    std::vector<std::unique_ptr<TZemMapiMessage>> messages;
    messages.reserve(static_cast<std::size_t>(rows.GetRowCount()));
    for (; !rows.Eof(); rows.Next()) {
        const TZemPropValues& row = rows.GetRow();
        const TZemMapiMessageClass* chosen = &TZemMapiMessage::Class();
        const std::string messageClass = row.GetString(PR_MESSAGE_CLASS);
        for (const TZemMapiMessageClass* candidate : MessageClasses) {
            if (candidate->AcceptsMessage(messageClass)) {
                chosen = candidate;
                break;
            }
        }
        std::unique_ptr<TZemMapiMessage> message = chosen->NewInstance();
        message->Attach(m_folder.GetSession(), &m_folder);
        message->CreateFromProps(row);
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace MailReaders
