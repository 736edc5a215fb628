// What the Outlook crawlers ask before they touch a store: whether Outlook is usable, the
// display path of a folder, whether the user's folder filter indexes a folder, the settings of
// the Outlook sources, and the index selections by folder location and by item that they
// delete or clean up with. Index selections are composed exactly (a folder name may hold
// quotation marks, blanks or query words) and every document found is checked against its own
// stored location or URI, so that a look-alike folder or item is never touched.
// Threading: the queue thread (or the user-interface thread for the change monitor); settings
// and the index guard themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crawlers/mail/MailSourceChecks.h"
#include "index/IndexingOperation.h"
#include "index/WordSeparators.h"
#include "vcl/Persistent.h"

namespace MailReaders {
class TZemMapiFolder;
class TZemMsgStore;
class TZemMsgStores;
}  // namespace MailReaders

namespace Crawlers {

// The 8-bit texts of the messaging interface (names, paths, subjects) are in the system code
// page, as the interface hands them out.
std::u16string MapiWide(const std::string& text);
std::string MapiUtf8(const std::string& text);

// The folder's path below the top of the information store for a folder of the default store,
// its whole path in any other store, without the trailing backslash; empty on a MAPI error.
std::string GetOutlookFolderRelativePath(MailReaders::TZemMapiFolder& folder);

// Whether the Outlook folder filter indexes the folder: a mail folder (or one of no known kind)
// of a store path, not the outbox, which is or lies below an included folder with no nearer
// excluded or default-excluded folder. False on a MAPI error.
bool IsOutlookFolderIndexed(MailReaders::TZemMapiFolder& folder);
// The same judgement on a folder path (with its trailing backslash).
bool IsOutlookFolderPathIndexed(const std::string& path);

// A store of the thread's session by its entry-id hex: from the session's store list, else
// (a store added to the profile since the session read its list) from a fresh list that the
// finder keeps for as long as what is opened through it. Null when neither has it.
class TOutlookStoreFinder {
public:
    TOutlookStoreFinder();
    ~TOutlookStoreFinder();
    MailReaders::TZemMsgStore* Find(const std::string& storeHex);
    void Reset();

private:
    std::unique_ptr<MailReaders::TZemMsgStores> m_fresh;
};

// The entry ids by which an operation on one Outlook item (a message, an attachment, a contact)
// reaches the item again, also after a restart: published as MsgStoreEntryIdStr and
// MailEntryIdStr.
class TOutlookItemEntryIds {
public:
    std::string GetMsgStoreEntryIdStr() const { return m_storeHex; }
    void SetMsgStoreEntryIdStr(const std::string& hex) { m_storeHex = hex; }
    std::string GetMailEntryIdStr() const { return m_itemHex; }
    void SetMailEntryIdStr(const std::string& hex) { m_itemHex = hex; }

protected:
    ~TOutlookItemEntryIds() = default;

    std::string m_storeHex;
    std::string m_itemHex;
};

// The property table of C (a TOutlookItemEntryIds): the two entry ids, then C's own rows.
template <typename C>
vcl::TPropertyTable OutlookItemPropertyTable(std::vector<vcl::TPropInfo> own = {}) {
    vcl::TPropertyTable table{{
        vcl::StringProperty<C>("MsgStoreEntryIdStr", &C::GetMsgStoreEntryIdStr,
                               &C::SetMsgStoreEntryIdStr),
        vcl::StringProperty<C>("MailEntryIdStr", &C::GetMailEntryIdStr, &C::SetMailEntryIdStr),
    }};
    for (vcl::TPropInfo& row : own) {
        table.properties.push_back(std::move(row));
    }
    return table;
}

// The stop check of an operation's cancel state, as the keyword readers poll it.
class TOperationCancelCheck : public IndexEngine::IStopCheck {
public:
    explicit TOperationCancelCheck(const IndexEngine::TIndexingOperation& operation)
        : m_operation(operation) {}
    bool StopRequested() override { return m_operation.IsCancelled(); }

private:
    const IndexEngine::TIndexingOperation& m_operation;
};

// The user settings of the Outlook sources.
bool IndexOutlookMailsSetting();
bool IndexContactsOutlookSetting();
bool IndexContactsOutlookGALSetting();
bool EnableOutlookMonitoringSetting();
std::string SupportedMessageClassesSetting();
std::uint32_t NoMAPISessionRetryDelaySetting();
std::uint32_t OutlookMailMonitoringDelaySetting();
std::uint32_t OutlookFolderMonitoringDelaySetting();

// Whether a message class matches one of the ";"-separated masks of SupportedMessageClasses
// ("*" and "?" wildcards, without regard to case).
bool IsSupportedMessageClass(const std::string& messageClass);

// The path with a trailing backslash.
std::string IncludeTrailingBackslash(const std::string& path);

// The documents whose stored location lies directly in the folder (path with its trailing
// backslash), ascending.
std::vector<std::int32_t> FindOutlookFolderDocuments(const std::string& folderPath);
// The documents of one Outlook item: the item's own ("outlook:" + hex) and those of its
// attachments ("outlook:" + hex + "|" ...), ascending.
std::vector<std::int32_t> FindOutlookItemDocuments(const std::string& itemHex);
void DeleteOutlookItemDocuments(const std::string& itemHex);

// Queues the clean-up of a crawl: the documents of before that are not in after are removed,
// an attachment document (its URI holds "|") only when its message is gone as well when
// checkForAttachments is set.
void QueueDocumentsCleanup(const std::vector<std::int32_t>& before, bool checkForAttachments,
                           IndexEngine::TOperationTopic topic,
                           const std::vector<std::int32_t>& after);
// Queues the removal of the documents below the folder (path with its trailing backslash) that
// lie in a sub-folder whose name (as the location writes it) is not among names.
void RunFoldersCleanup(const std::string& folderPath, IndexEngine::TOperationTopic topic,
                       const std::vector<std::string>& names);

}  // namespace Crawlers
