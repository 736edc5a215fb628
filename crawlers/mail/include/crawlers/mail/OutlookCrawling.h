// The Outlook crawl: the operation that walks every message store of the thread's session and
// queues the crawl of each indexed folder (mail folders, or with the contacts crawling type the
// contacts folders), the crawl of one folder, which queues the indexing of every new, changed
// or moved item and the clean-up of the folder's vanished items, and the clean-up of a folder's
// vanished sub-folders. The crawling type travels in the queue file (the base publishes it), so
// a contacts crawl read back after a restart is a contacts crawl again.
//
// Documents of Outlook items: URI "outlook:" + the item's entry-id hex; DocLocation the parent
// folder's path (with its trailing backslash) + the item's hex, through the Outlook location
// keyword extractor, which adds the keyword <hex>|* to every document of one item.
// Threading: the queue thread, with that thread's MAPI session; Cancel from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/mail/MailOperations.h"
#include "crawlers/mail/OutlookSources.h"
#include "mapi/MapiFolder.h"

namespace Crawlers {

const vcl::TEnumInfo& MapiFolderTypeInfo();

// The base of every Outlook crawl and indexing operation.
class TOutlookBaseIndexingOperation : public TMailCrawlingOperation {
public:
    TOutlookBaseIndexingOperation() = default;
    TOutlookBaseIndexingOperation(TOutlookCrawlingType type,
                                  IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    // Outlook is available and the crawling type's source is switched on.
    bool CanExecute(std::uint32_t& delayMs) override;
    // Runs ProcessItem; a MAPI error ends the operation as finished.
    bool Execute(std::uint32_t& delayMs) override;

    // Whether the item must be indexed: not in the index, its date unreadable, or the item's
    // date later than the stored one. id is the stored document (-1 when absent).
    static bool FindIndexedDocument(const std::string& uri, std::int32_t& id, double itemDate);
    // For mail, a folder the filter does not index; contacts folders are never excluded.
    bool IsFolderExcluded(MailReaders::TZemMapiFolder& folder);

protected:
    virtual bool ProcessItem() = 0;
};

class TOutlookCrawlAllStores : public TOutlookBaseIndexingOperation {
public:
    TOutlookCrawlAllStores() = default;
    explicit TOutlookCrawlAllStores(TOutlookCrawlingType type);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    MailReaders::TMapiFolderType GetMapiFolderType() const { return m_folderType; }
    void SetMapiFolderType(MailReaders::TMapiFolderType type);

protected:
    bool ProcessItem() override;

private:
    void WalkStore(MailReaders::TZemMsgStore& store);
    void WalkSubFolders(MailReaders::TZemMapiFolder& folder, MailReaders::TZemMsgStore& store,
                        int depth);
    void QueueFolderCrawl(MailReaders::TZemMapiFolder& folder, MailReaders::TZemMsgStore& store);

    MailReaders::TMapiFolderType m_folderType = MailReaders::mftMail;
};

class TOutlookCrawlFolder : public TOutlookBaseIndexingOperation {
public:
    TOutlookCrawlFolder() = default;
    TOutlookCrawlFolder(TOutlookCrawlingType type, const std::string& folderHex,
                        const std::string& storeHex);
    ~TOutlookCrawlFolder() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    void ReleaseResources() override;

    std::string GetFolderEntryIDStr() const { return m_folderHex; }
    void SetFolderEntryIDStr(const std::string& hex) { m_folderHex = hex; }
    std::string GetMsgStoreEntryIDStr() const { return m_storeHex; }
    void SetMsgStoreEntryIDStr(const std::string& hex) { m_storeHex = hex; }

    // The folder, opened through the thread's session on first use; null when it does not open.
    MailReaders::TZemMapiFolder* GetFolder();

protected:
    bool ProcessItem() override;

private:
    std::string m_folderHex;
    std::string m_storeHex;
    TOutlookStoreFinder m_stores;
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> m_folder;
    bool m_folderTried = false;
};

class TOutlookSubFolderFolderCleanup : public TOutlookCrawlFolder {
public:
    TOutlookSubFolderFolderCleanup() = default;
    using TOutlookCrawlFolder::TOutlookCrawlFolder;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;

protected:
    bool ProcessItem() override;
};

// "outlook:" + the message's entry-id hex.
std::string GetOutlookItemURI(MailReaders::TZemMapiMessage& message);
// The message classes of contact items and distribution lists (exact), or a supported class.
bool IsOutlookContactClass(const std::string& messageClass);

// Registers the Outlook operation classes for the queue file and lets a by-reference
// attachment be read only inside a folder indexed for files.
void RegisterOutlookOperations();

}  // namespace Crawlers
