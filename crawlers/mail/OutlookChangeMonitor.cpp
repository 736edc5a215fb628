#include "crawlers/mail/OutlookChangeMonitor.h"

#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"

namespace Crawlers {

using MailReaders::EZemMapiError;
using MailReaders::TMapiObjectType;
using MailReaders::TZemEntryID;
using MailReaders::TZemMapiFolder;
using MailReaders::TZemMapiMessageMail;
using MailReaders::TZemMsgStore;

namespace {

constexpr std::uint32_t kLastModificationTimeTag = 0x30080040;
constexpr std::uint32_t kDisplayNameTag = 0x3001001E;
constexpr int kMaxFolderDepth = 256;

std::unique_ptr<TZemMapiFolder> AsFolder(std::unique_ptr<MailReaders::TZemExtendedMapiBase> entry) {
    if (dynamic_cast<TZemMapiFolder*>(entry.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<TZemMapiFolder>(static_cast<TZemMapiFolder*>(entry.release()));
}

// The hex texts of a folder's entry id and of its store's; false when either is empty.
bool FolderIDs(TZemMapiFolder& folder, std::string& folderHex, std::string& storeHex) {
    TZemMsgStore* store = folder.GetMsgStore();
    if (store == nullptr) {
        return false;
    }
    folderHex = folder.GetEntryID().GetHexString();
    storeHex = store->GetEntryID().GetHexString();
    return !folderHex.empty() && !storeHex.empty();
}

}  // namespace

TQuorOutlookChangeMonitor::TQuorOutlookChangeMonitor(platform::TMainLoop* loop) : m_loop(loop) {
    MailReaders::AcquireThreadMapiSession();
}

TQuorOutlookChangeMonitor::~TQuorOutlookChangeMonitor() {
    m_sinks.clear();
    m_stores.reset();
    MailReaders::ReleaseThreadMapiSession();
}

MailReaders::TZemMapiSession* TQuorOutlookChangeMonitor::Session() {
    MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
    return session.LoggedOn() ? &session : nullptr;
}

std::unique_ptr<TZemMapiFolder> TQuorOutlookChangeMonitor::OpenFolder(const TZemEntryID& id) {
    MailReaders::TZemMapiSession* session = Session();
    return session != nullptr ? AsFolder(session->OpenEntry(id, MailReaders::motFolder)) : nullptr;
}

void TQuorOutlookChangeMonitor::QueueFolderCleanup(TZemMapiFolder* folder) {
    std::string folderHex;
    std::string storeHex;
    if (folder != nullptr && FolderIDs(*folder, folderHex, storeHex)) {
        QueueOperation(new TOutlookSubFolderFolderCleanup(octMails, folderHex, storeHex),
                       m_folderDelay);
    }
}

void TQuorOutlookChangeMonitor::Refresh() {
    m_mailDelay = OutlookMailMonitoringDelaySetting();
    m_folderDelay = OutlookFolderMonitoringDelaySetting();
    // A fresh store list, so that stores added to the profile since are watched too; the
    // sinks (declared after it) go before the stores they advise.
    std::unique_ptr<MailReaders::TZemMsgStores> storeList;
    std::vector<std::unique_ptr<MailReaders::TZemMsgStoreAdviseSink>> sinks;
    MailReaders::TZemMapiSession* session = nullptr;
    if (IndexOutlookMailsSetting() && EnableOutlookMonitoringSetting()) {
        session = Session();
    }
    if (session != nullptr) {
        storeList = session->NewMsgStores();
        // The sinks take their notifications on this thread's loop.
        MailReaders::SetNotificationLoop(m_loop);
        MailReaders::TZemMsgStores& stores = *storeList;
        for (std::int32_t i = 0; i < stores.GetCount(); ++i) {
            std::unique_ptr<MailReaders::TZemMsgStoreAdviseSink> sink;
            try {
                TZemMsgStore* store = stores.GetStore(i);
                if (store == nullptr || store->IsExchangeStore()) {
                    continue;
                }
                TZemMapiFolder* top = store->GetIPMSubtree();
                if (top == nullptr || !IsOutlookFolderIndexed(*top)) {
                    continue;
                }
                sink = store->CreateAdviseSink();
                SetHandlers(*sink);
                sinks.push_back(std::move(sink));
            } catch (const EZemMapiError&) {
                // the store is not watched; a sink made for it is freed here
            }
        }
        MailReaders::SetNotificationLoop(nullptr);
    }
    m_sinks.swap(sinks);
    sinks.clear();  // the previous sinks unadvise while their stores still exist
    m_stores.swap(storeList);
}

void TQuorOutlookChangeMonitor::SetHandlers(MailReaders::TZemMsgStoreAdviseSink& sink) {
    using MailReaders::motFolder;
    using MailReaders::motMessage;
    // MAPI errors while a notification is handled are swallowed: the item is not handled.
    const auto guarded = [](auto&& work) {
        try {
            work();
        } catch (const EZemMapiError&) {
        }
    };
    sink.BeginUpdate();
    sink.SetOnNewMail([this, guarded](const TZemEntryID& id, const TZemEntryID& parent) {
        guarded([&] { IndexMessage(&parent, id); });
    });
    sink.SetOnObjectCreated(
        [this, guarded](TMapiObjectType kind, const TZemEntryID& id, const TZemEntryID& parent) {
            guarded([&] {
                if (kind == motMessage) {
                    IndexMessage(&parent, id);
                } else if (kind == motFolder) {
                    CrawlFolder(id, true);
                }
            });
        });
    sink.SetOnObjectCopied([this, guarded](TMapiObjectType kind, const TZemEntryID& id,
                                           const TZemEntryID& parent, const TZemEntryID&) {
        guarded([&] {
            if (kind == motMessage) {
                IndexMessage(&parent, id);
            } else if (kind == motFolder) {
                CrawlFolder(id, true);
            }
        });
    });
    sink.SetOnObjectDeleted(
        [this, guarded](TMapiObjectType kind, const TZemEntryID&, const TZemEntryID& parent) {
            guarded([&] {
                if (kind == motMessage) {
                    CrawlFolder(parent, false);
                } else if (kind == motFolder) {
                    CleanupSubFolders(parent);
                }
            });
        });
    sink.SetOnObjectMoved([this, guarded](TMapiObjectType kind, const TZemEntryID& id,
                                          const TZemEntryID& parent, const TZemEntryID&,
                                          const TZemEntryID& oldParent) {
        guarded([&] {
            if (kind == motMessage) {
                CrawlFolder(oldParent, false);
                IndexMessage(&parent, id);
            } else {
                CleanupSubFolders(oldParent);
                CrawlFolder(id, true);
            }
        });
    });
    sink.SetOnObjectModified([this, guarded](TMapiObjectType kind, const TZemEntryID& id,
                                             const MailReaders::TZemPropTagArray& tags) {
        guarded([&] {
            if (kind == motMessage && tags.ContainsAny({kLastModificationTimeTag})) {
                IndexMessage(nullptr, id);
            } else if (kind == motFolder && tags.ContainsAny({kDisplayNameTag})) {
                CleanupParentSubFolders(id);
                CrawlFolder(id, true);
            }
        });
    });
    sink.EndUpdate();
}

void TQuorOutlookChangeMonitor::IndexMessage(const TZemEntryID* folderID, const TZemEntryID& id) {
    MailReaders::TZemMapiSession* session = Session();
    if (session == nullptr) {
        return;
    }
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> entry =
        session->OpenEntry(id, MailReaders::motMailMessage);
    auto* message = dynamic_cast<TZemMapiMessageMail*>(entry.get());
    if (message == nullptr) {
        return;
    }
    TZemMapiFolder* parent = message->GetParentFolder();
    if (parent == nullptr) {
        return;
    }
    std::string storeHex;
    bool given = false;
    if (folderID != nullptr && folderID->Size() > 0) {
        std::unique_ptr<TZemMapiFolder> folder =
            AsFolder(session->OpenEntry(*folderID, MailReaders::motFolder));
        std::string folderHex;
        if (folder && IsOutlookFolderIndexed(*folder) && FolderIDs(*folder, folderHex, storeHex)) {
            given = true;
        }
    }
    if (!given) {
        std::string parentHex;
        if (!IsOutlookFolderIndexed(*parent) || !FolderIDs(*parent, parentHex, storeHex)) {
            return;
        }
    }
    const std::string messageHex = message->GetEntryID().GetHexString();
    if (messageHex.empty()) {
        return;
    }
    QueueOperation(
        new TOutlookMailIndexingOperation(storeHex, message->LastModificationTime(), messageHex),
        m_mailDelay);
}

void TQuorOutlookChangeMonitor::CrawlFolder(const TZemEntryID& id, bool tree) {
    std::unique_ptr<TZemMapiFolder> folder = OpenFolder(id);
    if (!folder) {
        return;
    }
    if (tree) {
        CrawlFolderTree(*folder, 0);
        return;
    }
    std::string folderHex;
    std::string storeHex;
    if (IsOutlookFolderIndexed(*folder) && FolderIDs(*folder, folderHex, storeHex)) {
        QueueOperation(new TOutlookCrawlFolder(octMails, folderHex, storeHex), m_folderDelay);
    }
}

void TQuorOutlookChangeMonitor::CrawlFolderTree(TZemMapiFolder& folder, int depth) {
    std::string folderHex;
    std::string storeHex;
    if (IsOutlookFolderIndexed(folder) && FolderIDs(folder, folderHex, storeHex)) {
        QueueOperation(new TOutlookCrawlFolder(octMails, folderHex, storeHex), m_folderDelay);
    }
    if (depth >= kMaxFolderDepth) {
        return;
    }
    MailReaders::TZemMapiSubFolders& subFolders = folder.GetSubFolders();
    for (std::int32_t i = 0; i < subFolders.GetCount(); ++i) {
        if (TZemMapiFolder* sub = subFolders.GetFolder(i)) {
            CrawlFolderTree(*sub, depth + 1);
        }
    }
}

void TQuorOutlookChangeMonitor::CleanupSubFolders(const TZemEntryID& id) {
    QueueFolderCleanup(OpenFolder(id).get());
}

void TQuorOutlookChangeMonitor::CleanupParentSubFolders(const TZemEntryID& id) {
    std::unique_ptr<TZemMapiFolder> folder = OpenFolder(id);
    QueueFolderCleanup(folder ? folder->GetParentFolder() : nullptr);
}

}  // namespace Crawlers
