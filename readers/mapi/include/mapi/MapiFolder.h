// The folders of a message store: a folder with its name, kind, special-folder kind, parent
// and path below the top of the store; its direct sub-folders and its messages, each list read
// whole on first use and kept. Path text: "\\" store name "\" for the top of the store, then
// each folder's escaped name and "\"; "\NON_IPM_SUBTREE\" for a root; empty for a search folder.
// Threading: the thread of the folder's session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Zem/EscapeString.h"
#include "mapi/MapiMessage.h"
#include "mapi/MapiSession.h"

namespace MailReaders {

constexpr std::uint32_t PR_CONTAINER_HIERARCHY = 0x360E000D;
constexpr std::uint32_t FOLDER_ROOT = 0;
constexpr std::uint32_t FOLDER_GENERIC = 1;
constexpr std::uint32_t FOLDER_SEARCH = 2;

enum TMapiFolderType : std::uint8_t {
    mftNotSpecified,
    mftMail,
    mftCalendar,
    mftContacts,
    mftJournal,
    mftNotes,
    mftTasks
};
TMapiFolderType FolderTypeOfContainerClass(const std::string& containerClass);

// A display name in a folder path: "\" and "%" become "%5C" and "%25".
class TEscapeFolderDisplayNameForPath : public Zem::TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

class TZemMapiFolder;

class TZemMapiSubFolders : public TZemExtendedMapiBase, private TZemLoadedList<TZemMapiFolder> {
public:
    explicit TZemMapiSubFolders(TZemMapiFolder& folder) : m_folder(folder) {}
    ~TZemMapiSubFolders() override;
    std::int32_t GetCount() { return Count(); }
    TZemMapiFolder* GetFolder(std::int32_t index) { return At(index); }
    // The first sub-folder whose entry id the store calls equal, or null.
    TZemMapiFolder* FindByEntryID(const TZemEntryID& id);

private:
    std::vector<std::unique_ptr<TZemMapiFolder>> ReadItems() override;
    TZemMapiFolder& m_folder;
};

class TZemMapiFolderMessages : public TZemExtendedMapiBase,
                               private TZemLoadedList<TZemMapiMessage> {
public:
    explicit TZemMapiFolderMessages(TZemMapiFolder& folder) : m_folder(folder) {}
    ~TZemMapiFolderMessages() override;
    std::int32_t GetCount() { return Count(); }
    TZemMapiMessage* GetMessage(std::int32_t index) { return At(index); }
    // Classes tried for each row, in order (none: every message is a TZemMapiMessage).
    std::vector<const TZemMapiMessageClass*> MessageClasses;

private:
    std::vector<std::unique_ptr<TZemMapiMessage>> ReadItems() override;
    TZemMapiFolder& m_folder;
};

class TZemMapiFolder : public TZemExtendedMapiBase {
public:
    // Opened on first use through the store.
    static std::unique_ptr<TZemMapiFolder> CreateFromID(TZemMsgStore& store, const TZemEntryID& id);
    // An open folder (its PR_ENTRYID required).
    static std::unique_ptr<TZemMapiFolder> CreateFromSession(TZemMapiSession& session,
                                                             std::shared_ptr<IMapiFolder> folder);
    static std::unique_ptr<TZemMapiFolder> CreateFromStore(TZemMsgStore& store,
                                                           std::shared_ptr<IMapiFolder> folder);
    ~TZemMapiFolder() override;

    IMapiFolder& GetInterface();
    std::string GetDisplayName();
    TMapiFolderType GetFolderKind();
    // The long-term entry id.
    const TZemEntryID& GetEntryID();
    std::int32_t GetSpecialFolderKind();
    // The store; opened from PR_STORE_ENTRYID when the folder came through the session.
    TZemMsgStore* GetMsgStore();
    std::string GetPath();
    std::string GetPathBelow(const TZemEntryID& rootID);
    TZemMapiFolder* GetParentFolder();
    TZemMapiSubFolders& GetSubFolders() { return *m_subFolders; }
    TZemMapiFolderMessages& GetMessages() { return *m_messages; }
    TZemMapiSession* GetSession() const { return m_session; }

private:
    TZemMapiFolder(TZemMsgStore* store, TZemMapiSession* session);
    void TakeInterface(std::shared_ptr<IMapiFolder> folder);

    TZemMsgStore* m_store = nullptr;
    std::unique_ptr<TZemMsgStore> m_ownedStore;
    TZemMapiSession* m_session = nullptr;
    std::shared_ptr<IMapiFolder> m_folder;
    TZemEntryID m_entryID;
    std::string m_displayName;
    bool m_displayNameRead = false;
    std::unique_ptr<TZemMapiSubFolders> m_subFolders;
    std::unique_ptr<TZemMapiFolderMessages> m_messages;
    TZemEntryID m_longTermID;
    std::string m_path;
    bool m_pathKnown = false;
    TMapiFolderType m_folderType = mftNotSpecified;
    bool m_folderTypeKnown = false;
    std::int32_t m_specialKind = 0;
    bool m_specialKindKnown = false;
    std::unique_ptr<TZemMapiFolder> m_parent;
};

}  // namespace MailReaders
