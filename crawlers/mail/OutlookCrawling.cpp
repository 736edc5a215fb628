#include "crawlers/mail/OutlookCrawling.h"

#include <algorithm>

#include "Zem/ClassRepository.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using IndexEngine::TDesktopIndex;
using IndexEngine::TIndexingOperation;
using MailReaders::EZemMapiError;
using MailReaders::TZemMapiFolder;
using MailReaders::TZemMapiMessage;
using MailReaders::TZemMsgStore;

namespace {

// Deeper folder trees than this are not walked (a damaged store could loop).
constexpr int kMaxFolderDepth = 256;

std::string FolderHex(TZemMapiFolder& folder) {
    return folder.GetEntryID().GetHexString();
}

std::string StoreHex(TZemMsgStore& store) {
    return store.GetEntryID().GetHexString();
}

// The term (@Field="value") with the value quoted exactly.
std::string Term(const std::string& field, const char* op, const std::string& value) {
    return "(@" + field + op + IndexEngine::QuoteClauseValue(value) + ")";
}

}  // namespace

const vcl::TEnumInfo& MapiFolderTypeInfo() {
    static const vcl::TEnumInfo info{{"mftNotSpecified", "mftMail", "mftCalendar", "mftContacts",
                                      "mftJournal", "mftNotes", "mftTasks"}};
    return info;
}

// ---------------------------------------------------------------------------------------------
// TOutlookBaseIndexingOperation

TOutlookBaseIndexingOperation::TOutlookBaseIndexingOperation(
    TOutlookCrawlingType type, IndexEngine::TIndexingOperationPriority priority)
    : TMailCrawlingOperation(type, priority) {}

vcl::TClass TOutlookBaseIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TOutlookBaseIndexingOperation",
                                      TMailCrawlingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

std::string TOutlookBaseIndexingOperation::GetStatusText() {
    return GetCrawlingType() == octContacts ? "Scanning contacts" : "Scanning mail";
}

std::string TOutlookBaseIndexingOperation::GetDoneText() {
    return GetCrawlingType() == octContacts ? "Address book scan finished" : "E-mail scan finished";
}

bool TOutlookBaseIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (!IsOutlookAvailable()) {
        return false;
    }
    return GetCrawlingType() == octContacts ? IndexContactsOutlookSetting()
                                            : IndexOutlookMailsSetting();
}

bool TOutlookBaseIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    try {
        return ProcessItem();
    } catch (const EZemMapiError&) {
        return true;
    }
}

bool TOutlookBaseIndexingOperation::FindIndexedDocument(const std::string& uri, std::int32_t& id,
                                                        double itemDate) {
    TDesktopIndex& index = CrawlerIndex();
    id = index.FindDocument(platform::Utf8ToUtf16(uri));
    if (id == -1) {
        return true;
    }
    double stored = 0;
    return !index.GetDocumentDate(id, stored) || itemDate > stored;
}

bool TOutlookBaseIndexingOperation::IsFolderExcluded(TZemMapiFolder& folder) {
    return GetCrawlingType() == octMails && !IsOutlookFolderIndexed(folder);
}

// ---------------------------------------------------------------------------------------------
// TOutlookCrawlAllStores

TOutlookCrawlAllStores::TOutlookCrawlAllStores(TOutlookCrawlingType type)
    : TOutlookBaseIndexingOperation(type, IndexEngine::iopNormal),
      m_folderType(type == octContacts ? MailReaders::mftContacts : MailReaders::mftMail) {}

vcl::TClass TOutlookCrawlAllStores::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::EnumProperty<TOutlookCrawlAllStores, MailReaders::TMapiFolderType>(
            "MapiFolderType", MapiFolderTypeInfo(), &TOutlookCrawlAllStores::GetMapiFolderType,
            &TOutlookCrawlAllStores::SetMapiFolderType),
    }};
    static const vcl::TClassInfo info{
        "TOutlookCrawlAllStores", TOutlookBaseIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookCrawlAllStores>, &props};
    return &info;
}

void TOutlookCrawlAllStores::SetMapiFolderType(MailReaders::TMapiFolderType type) {
    m_folderType = type <= MailReaders::mftTasks ? type : MailReaders::mftMail;
}

bool TOutlookCrawlAllStores::ProcessItem() {
    MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
    if (!session.LoggedOn()) {
        return true;
    }
    std::unique_ptr<MailReaders::TZemMsgStores> stores = session.NewMsgStores();
    const bool contacts = GetCrawlingType() == octContacts;
    const std::string storeField =
        contacts ? FieldNames::kContactStoreID : FieldNames::kEmailStoreID;
    std::string query = contacts ? Term(FieldNames::kTopic, "=", "7") + " AND " +
                                       Term(FieldNames::kContactType, "=", "2")
                                 : Term(FieldNames::kTopic, "=", "6") + " AND " +
                                       Term(FieldNames::kEmailType, "=", "0");
    query += " AND " + Term(storeField, "<>", "");
    TZemMsgStore* defaultStore = nullptr;
    std::vector<std::pair<std::string, TZemMsgStore*>> crawlList;
    const std::int32_t count = stores->GetCount();
    for (std::int32_t i = 0; i < count && !IsCancelled(); ++i) {
        TZemMsgStore* store = stores->GetStore(i);
        if (store == nullptr) {
            continue;
        }
        // A store that cannot be read now keeps its documents: its listed id stays out of the
        // stale-store selection.
        std::string hex = store->ListedEntryID().GetHexString();
        try {
            if (store->IsDefault()) {
                defaultStore = store;
            } else if (!store->IsExchangeStore()) {
                crawlList.emplace_back(store->GetDisplayName(), store);
            }
            const std::string longTerm = StoreHex(*store);
            if (!longTerm.empty() && longTerm != hex) {
                query += " AND (NOT " + Term(storeField, "=", longTerm) + ")";
            }
        } catch (const EZemMapiError&) {
        }
        if (!hex.empty()) {
            query += " AND (NOT " + Term(storeField, "=", hex) + ")";
        }
    }
    std::stable_sort(crawlList.begin(), crawlList.end(), [](const auto& a, const auto& b) {
        return vcl::AnsiCompareText(a.first, b.first) < 0;
    });
    if (IsCancelled()) {
        return false;
    }
    // A profile whose store list could not be read counts as unknown, not as empty.
    if (count > 0) {
        TDesktopIndex& index = CrawlerIndex();
        std::vector<std::int32_t> stale;
        index.Search(platform::Utf8ToUtf16(query), &stale);
        for (std::int32_t id : stale) {
            index.DeleteDocument(id);
        }
    }
    std::vector<TZemMsgStore*> walk;
    if (defaultStore != nullptr) {
        walk.push_back(defaultStore);
    }
    for (const auto& entry : crawlList) {
        walk.push_back(entry.second);
    }
    for (TZemMsgStore* store : walk) {
        if (IsCancelled()) {
            return false;
        }
        try {
            WalkStore(*store);
        } catch (const EZemMapiError&) {
        }
    }
    return !IsCancelled();
}

void TOutlookCrawlAllStores::WalkStore(TZemMsgStore& store) {
    TZemMapiFolder* top = store.GetIPMSubtree();
    if (top == nullptr) {
        return;
    }
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> opened =
        store.OpenEntry(top->GetEntryID(), MailReaders::motFolder);
    auto* root = dynamic_cast<TZemMapiFolder*>(opened.get());
    if (root == nullptr) {
        return;
    }
    if (GetCrawlingType() == octMails) {
        QueueFolderCrawl(*root, store);
        for (std::int32_t kind : {1, 2, 4}) {
            if (TZemMapiFolder* special = store.GetSpecialFolder(kind)) {
                QueueFolderCrawl(*special, store);
                WalkSubFolders(*special, store, 1);
            }
        }
    }
    WalkSubFolders(*root, store, 0);
}

void TOutlookCrawlAllStores::WalkSubFolders(TZemMapiFolder& folder, TZemMsgStore& store,
                                            int depth) {
    if (depth >= kMaxFolderDepth) {
        return;
    }
    MailReaders::TZemMapiSubFolders& subFolders = folder.GetSubFolders();
    for (std::int32_t i = 0; i < subFolders.GetCount(); ++i) {
        if (IsCancelled()) {
            return;
        }
        TZemMapiFolder* sub = subFolders.GetFolder(i);
        if (sub == nullptr) {
            continue;
        }
        const MailReaders::TMapiFolderType kind = sub->GetFolderKind();
        if (kind == m_folderType ||
            (kind == MailReaders::mftNotSpecified && sub->GetSpecialFolderKind() == 0 &&
             GetCrawlingType() != octContacts)) {
            QueueFolderCrawl(*sub, store);
        }
        WalkSubFolders(*sub, store, depth + 1);
    }
    const std::string storeHex = StoreHex(store);
    if (!storeHex.empty()) {
        TOutlookSubFolderFolderCleanup cleanup(GetCrawlingType(), FolderHex(folder), storeHex);
        std::uint32_t delay = 0;
        cleanup.Execute(delay);
        cleanup.ReleaseResources();
    }
}

void TOutlookCrawlAllStores::QueueFolderCrawl(TZemMapiFolder& folder, TZemMsgStore& store) {
    if (GetCrawlingType() == octMails && !IsOutlookFolderIndexed(folder)) {
        return;
    }
    const std::string storeHex = StoreHex(store);
    if (storeHex.empty()) {
        return;
    }
    QueueOperation(new TOutlookCrawlFolder(GetCrawlingType(), FolderHex(folder), storeHex), 0);
}

// ---------------------------------------------------------------------------------------------
// TOutlookCrawlFolder

TOutlookCrawlFolder::TOutlookCrawlFolder(TOutlookCrawlingType type, const std::string& folderHex,
                                         const std::string& storeHex)
    : TOutlookBaseIndexingOperation(type, IndexEngine::iopBelowNormal),
      m_folderHex(folderHex),
      m_storeHex(storeHex) {}

TOutlookCrawlFolder::~TOutlookCrawlFolder() {
    m_folder.reset();
}

vcl::TClass TOutlookCrawlFolder::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TOutlookCrawlFolder>("MsgStoreEntryIDStr",
                                                 &TOutlookCrawlFolder::GetMsgStoreEntryIDStr,
                                                 &TOutlookCrawlFolder::SetMsgStoreEntryIDStr),
        vcl::StringProperty<TOutlookCrawlFolder>("FolderEntryIDStr",
                                                 &TOutlookCrawlFolder::GetFolderEntryIDStr,
                                                 &TOutlookCrawlFolder::SetFolderEntryIDStr),
    }};
    static const vcl::TClassInfo info{
        "TOutlookCrawlFolder", TOutlookBaseIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookCrawlFolder>, &props};
    return &info;
}

std::string TOutlookCrawlFolder::GetKey() {
    return ClassName() + m_folderHex;
}

TZemMapiFolder* TOutlookCrawlFolder::GetFolder() {
    if (!m_folderTried) {
        m_folderTried = true;
        try {
            if (TZemMsgStore* store = m_stores.Find(m_storeHex)) {
                m_folder = store->OpenEntryByHex(m_folderHex, MailReaders::motFolder);
                if (dynamic_cast<TZemMapiFolder*>(m_folder.get()) == nullptr) {
                    m_folder.reset();
                }
            }
        } catch (const EZemMapiError&) {
            m_folder.reset();
        }
    }
    return static_cast<TZemMapiFolder*>(m_folder.get());
}

void TOutlookCrawlFolder::ReleaseResources() {
    m_folder.reset();
    m_stores.Reset();
    m_folderTried = false;
}

std::string TOutlookCrawlFolder::GetStatusText() {
    TZemMapiFolder* folder = GetFolder();
    return folder != nullptr
               ? "Scanning the Outlook folder " + GetOutlookFolderRelativePath(*folder)
               : "Scanning an Outlook folder";
}

std::string TOutlookCrawlFolder::GetDoneText() {
    return "Outlook folder scanned";
}

bool TOutlookCrawlFolder::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    TZemMapiFolder* folder = GetFolder();
    if (folder == nullptr || !TOutlookBaseIndexingOperation::CanExecute(delayMs)) {
        return false;
    }
    try {
        if (IsFolderExcluded(*folder)) {
            const std::vector<std::int32_t> ids =
                FindOutlookFolderDocuments(IncludeTrailingBackslash(folder->GetPath()));
            if (!ids.empty()) {
                QueueDocumentsCleanup(ids, true, GetOperationTopic(), {});
            }
            return false;
        }
    } catch (const EZemMapiError&) {
        return false;
    }
    return true;
}

bool TOutlookCrawlFolder::ProcessItem() {
    TZemMapiFolder* folder = GetFolder();
    if (folder == nullptr) {
        return true;
    }
    const std::string path = IncludeTrailingBackslash(folder->GetPath());
    const std::string folderForm = MapiUtf8(path);
    std::vector<std::int32_t> before = FindOutlookFolderDocuments(path);
    std::sort(before.begin(), before.end());
    std::vector<std::int32_t> after;
    const bool contacts = GetCrawlingType() == octContacts;
    TDesktopIndex& index = CrawlerIndex();
    MailReaders::TZemMapiFolderMessages& messages = folder->GetMessages();
    for (std::int32_t i = 0; i < messages.GetCount(); ++i) {
        if (IsCancelled()) {
            return false;
        }
        try {
            TZemMapiMessage* message = messages.GetMessage(i);
            if (message == nullptr) {
                continue;
            }
            if (contacts && !IsOutlookContactClass(message->GetMessageClass())) {
                continue;
            }
            const std::string uri = GetOutlookItemURI(*message);
            std::int32_t id = -1;
            const double date = message->LastModificationTime();
            bool mustIndex = FindIndexedDocument(uri, id, date);
            if (!mustIndex) {
                // Moved here from another folder: its stored location names the old one.
                std::string location;
                ReadDocumentLocation(index, id, location);
                mustIndex = location.substr(0, location.rfind('\\') + 1) != folderForm;
            }
            if (mustIndex) {
                const std::string itemHex = message->GetEntryID().GetHexString();
                if (contacts) {
                    QueueOperation(new TOutlookContactsIndexingOperation(m_storeHex, itemHex), 0);
                } else {
                    QueueOperation(new TOutlookMailIndexingOperation(m_storeHex, date, itemHex), 0);
                }
            }
            if (id != -1 && std::binary_search(before.begin(), before.end(), id)) {
                after.push_back(id);
            }
        } catch (const EZemMapiError&) {
        }
    }
    if (IsCancelled()) {
        return false;  // a crawl cut short removes nothing
    }
    if (!before.empty()) {
        QueueDocumentsCleanup(before, true, GetOperationTopic(), after);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TOutlookSubFolderFolderCleanup

vcl::TClass TOutlookSubFolderFolderCleanup::StaticClass() {
    static const vcl::TClassInfo info{
        "TOutlookSubFolderFolderCleanup", TOutlookCrawlFolder::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookSubFolderFolderCleanup>,
        nullptr};
    return &info;
}

std::string TOutlookSubFolderFolderCleanup::GetStatusText() {
    TZemMapiFolder* folder = GetFolder();
    return folder != nullptr
               ? "Cleaning up the Outlook folder " + GetOutlookFolderRelativePath(*folder)
               : "Cleaning up an Outlook folder";
}

std::string TOutlookSubFolderFolderCleanup::GetDoneText() {
    return "Outlook folder cleaned up";
}

bool TOutlookSubFolderFolderCleanup::ProcessItem() {
    TZemMapiFolder* folder = GetFolder();
    if (folder == nullptr) {
        return true;
    }
    // The names as the stored locations write them ("\" and "%" escaped).
    std::vector<std::string> names;
    MailReaders::TEscapeFolderDisplayNameForPath escape;
    MailReaders::TZemMapiSubFolders& subFolders = folder->GetSubFolders();
    for (std::int32_t i = 0; i < subFolders.GetCount(); ++i) {
        if (TZemMapiFolder* sub = subFolders.GetFolder(i)) {
            names.push_back(escape.Escape(sub->GetDisplayName()));
        }
    }
    RunFoldersCleanup(IncludeTrailingBackslash(folder->GetPath()), GetOperationTopic(), names);
    return true;
}

// ---------------------------------------------------------------------------------------------

std::string GetOutlookItemURI(TZemMapiMessage& message) {
    return "outlook:" + message.GetEntryID().GetHexString();
}

bool IsOutlookContactClass(const std::string& messageClass) {
    return messageClass == "IPM.Contact" || messageClass.starts_with("IPM.Contact.") ||
           IsSupportedMessageClass(messageClass) || messageClass == "IPM.DistList" ||
           messageClass.starts_with("IPM.DistList.");
}

void RegisterOutlookOperations() {
    InstallAttachmentReferenceFilter();
    // Outlook's documents lie in their folder's path as the filters keep it ("\\Store\Inbox\").
    SetMailFolderLocationForm(kEmailTypeOutlook, [](const std::string& folderPath) {
        return IncludeTrailingBackslash(folderPath);
    });
    Zem::RegisterRepositoryClasses(
        {TOutlookCrawlFolder::StaticClass(), TOutlookSubFolderFolderCleanup::StaticClass(),
         TOutlookCrawlAllStores::StaticClass(), TOutlookMailIndexingOperation::StaticClass(),
         TOutlookMailAttachmentIndexingOperation::StaticClass(),
         TOutlookContactsCrawlingOperation::StaticClass(),
         TOutlookContactsIndexingOperation::StaticClass(),
         TOutlookGALContactsCrawlingOperation::StaticClass(),
         TOutlookGALContactsIndexingOperation::StaticClass()});
}

}  // namespace Crawlers
