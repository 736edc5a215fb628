// Keeps the Outlook part of the index current while the program runs: every suitable message
// store of the user-interface thread's session gets a notification sink, and each notification
// becomes delayed work on the execution queue (the indexing of one message, the crawl of a
// folder or of a folder tree, the clean-up of a folder's vanished sub-folders). A burst of
// notifications about one item gives one queued operation, as the queue merges equal keys.
// Threading: made, refreshed and freed on the user-interface thread, whose main loop takes the
// store notifications; the handlers run there and only add operations to the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mapi/AdviseSink.h"

namespace platform {
class TMainLoop;
}

namespace MailReaders {
class TZemMapiSession;
class TZemMapiFolder;
class TZemMsgStores;
}  // namespace MailReaders

namespace Crawlers {

class TQuorOutlookChangeMonitor {
public:
    // Takes a use of the calling thread's session; its notifications arrive through loop (none:
    // they are handled at once on the thread that sends them).
    explicit TQuorOutlookChangeMonitor(platform::TMainLoop* loop = nullptr);
    ~TQuorOutlookChangeMonitor();
    TQuorOutlookChangeMonitor(const TQuorOutlookChangeMonitor&) = delete;
    TQuorOutlookChangeMonitor& operator=(const TQuorOutlookChangeMonitor&) = delete;

    // Re-reads the delays and rebuilds the sinks: none unless mail indexing and monitoring are
    // on and the session is logged on; a store of the Exchange primary user, without a top of
    // its information store, or whose top folder is not indexed gets none.
    void Refresh();
    std::size_t SinkCount() const { return m_sinks.size(); }

private:
    MailReaders::TZemMapiSession* Session();
    std::unique_ptr<MailReaders::TZemMapiFolder> OpenFolder(const MailReaders::TZemEntryID& id);
    void QueueFolderCleanup(MailReaders::TZemMapiFolder* folder);
    void IndexMessage(const MailReaders::TZemEntryID* folderID, const MailReaders::TZemEntryID& id);
    void CrawlFolder(const MailReaders::TZemEntryID& id, bool tree);
    void CrawlFolderTree(MailReaders::TZemMapiFolder& folder, int depth);
    void CleanupSubFolders(const MailReaders::TZemEntryID& id);
    void CleanupParentSubFolders(const MailReaders::TZemEntryID& id);
    void SetHandlers(MailReaders::TZemMsgStoreAdviseSink& sink);

    platform::TMainLoop* m_loop;
    // The stores the sinks advise (read afresh by each Refresh), then the sinks.
    std::unique_ptr<MailReaders::TZemMsgStores> m_stores;
    std::vector<std::unique_ptr<MailReaders::TZemMsgStoreAdviseSink>> m_sinks;
    std::uint32_t m_mailDelay = 10000;
    std::uint32_t m_folderDelay = 60000;
};

}  // namespace Crawlers
