#include "Zem/TempFilesClerk.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "search/ShellOpen.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/OutlookMessages.h"
#include "search/categories/email/SaveMessage.h"

namespace search::email {
namespace {

constexpr std::int32_t kActionOpen = 1;

std::string FreshAttachmentsFolder() {
    try {
        return Zem::GetTempFilesClerk().CreateTempFolder("AttachmentsTemp");
    } catch (const std::exception&) {
        return std::string();
    }
}

}  // namespace

bool TOutlookEmailViewItemCommander::CanExecute(std::int32_t actionId, const TActionArgs& args) {
    if (TEmailViewItemCommander::CanExecute(actionId, args)) {
        return true;
    }
    if (!Crawlers::IsOutlookAvailable()) {
        return false;
    }
    TEmailViewItem& item = EmailItem();
    const bool fileAttachment = item.IsAttachment() && !item.IsMessage();
    switch (actionId) {
        case kActionOpen:
            return fileAttachment;
        case kActionSaveToTemp:
            return true;  // a message as a ".msg" file, an attachment as its own file
        case kActionOpenOneAttachment:
        case kActionSaveOneAttachment:
            return item.IsMessage() && item.HasAttachments();
        default:
            return false;
    }
}

void TOutlookEmailViewItemCommander::Execute(std::int32_t actionId, TActionResult& result,
                                             const TActionArgs& args) {
    if (!CanExecute(actionId, args)) {
        return;
    }
    const std::string key = args.empty() ? std::string() : args.front();
    switch (actionId) {
        case kActionOpen: {
            const std::string path = SaveItemToTemp();
            if (!path.empty()) {
                ShellOpen(path);
            }
            break;
        }
        case kActionSaveToTemp:
            result = SaveItemToTemp();
            break;
        case kActionOpenOneAttachment: {
            const std::string path = SaveAttachmentToTemp(key);
            if (!path.empty()) {
                ShellOpen(path);
            }
            break;
        }
        case kActionSaveOneAttachment:
            result = SaveAttachmentToTemp(key);
            break;
        default:
            TEmailViewItemCommander::Execute(actionId, result, args);
    }
}

std::string TOutlookEmailViewItemCommander::SaveItemToTemp() {
    TEmailViewItem& item = EmailItem();
    std::string storeID;
    ReadResultStoreID(item, storeID);
    const TThreadMapiSessionUse use;
    TOutlookResult found;
    const bool fileAttachment = item.IsAttachment() && !item.IsMessage();
    if (!OpenOutlookResult(item.URL(), storeID, fileAttachment, found)) {
        return std::string();
    }
    if (fileAttachment) {
        return SaveOutlookAttachment(*found.attachment, *found.content, FreshAttachmentsFolder());
    }
    // A message, or an attached one: a message file named for its subject (with the extension
    // of message files, as a dragged message is named).
    try {
        const std::string name = SafeAttachmentFileName(found.message->Subject() + ".msg");
        const std::string folder = FreshAttachmentsFolder();
        std::shared_ptr<MailReaders::IMapiMessage> message = found.message->GetInterface();
        if (name.empty() || folder.empty() || message == nullptr) {
            return std::string();
        }
        const std::string path = folder + "/" + name;
        SaveMessageAsMsg(*message, path);
        return path;
    } catch (const std::exception&) {
        return std::string();  // messaging and message-file errors alike
    }
}

std::string TOutlookEmailViewItemCommander::SaveAttachmentToTemp(const std::string& key) {
    TEmailViewItem& item = EmailItem();
    if (key.empty()) {
        return std::string();
    }
    std::string storeID;
    ReadResultStoreID(item, storeID);
    const TThreadMapiSessionUse use;
    TOutlookResult found;
    if (!OpenOutlookResult(item.URL(), storeID, false, found)) {
        return std::string();
    }
    std::shared_ptr<MailReaders::IMapiStream> content;
    MailReaders::TZemAttachment* attachment =
        FindOutlookFileAttachment(*found.message, key, content);
    if (attachment == nullptr) {
        return std::string();
    }
    return SaveOutlookAttachment(*attachment, *content, FreshAttachmentsFolder());
}

}  // namespace search::email
