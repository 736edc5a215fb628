#include <sys/stat.h>

#include <charconv>

#include "Zem/TempFilesClerk.h"
#include "search/ShellOpen.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/OutlookExpressMessages.h"

namespace search::email {
namespace {

constexpr std::int32_t kActionOpen = 1;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The part index an attachment result's location ends with ("|<index>"); -1 for none.
std::int32_t PartIndexOfLocation(const std::string& location) {
    const std::size_t bar = location.rfind('|');
    if (bar == std::string::npos) {
        return -1;
    }
    std::int32_t index = -1;
    const char* first = location.data() + bar + 1;
    const char* last = location.data() + location.size();
    const auto [end, error] = std::from_chars(first, last, index);
    return error == std::errc() && end == last && first != last && index >= 0 ? index : -1;
}

}  // namespace

bool TOutlookExpressEmailViewItemCommander::CanExecute(std::int32_t actionId,
                                                       const TActionArgs& args) {
    if (TEmailViewItemCommander::CanExecute(actionId, args)) {
        return true;
    }
    TEmailViewItem& item = EmailItem();
    switch (actionId) {
        case kActionOpen:
            return !item.MailIsOffline();
        case kActionOpenContainingMessage:
            return item.IsAttachment() && !item.MailIsOffline();
        case kActionSaveToTemp:
            return item.IsAttachment();
        default:
            return false;
    }
}

void TOutlookExpressEmailViewItemCommander::Execute(std::int32_t actionId, TActionResult& result,
                                                    const TActionArgs& args) {
    if (!CanExecute(actionId, args)) {
        return;
    }
    switch (actionId) {
        case kActionOpen:
            OpenMessage(false);
            break;
        case kActionOpenContainingMessage:
            OpenMessage(true);
            break;
        case kActionSaveToTemp:
            result = SaveItemToTemp();
            break;
        default:
            TEmailViewItemCommander::Execute(actionId, result, args);
    }
}

Readers::TOutlookExpressBodyPart* TOutlookExpressEmailViewItemCommander::FindResultPart(
    std::unique_ptr<Readers::TOutlookExpressSMMessage>& message) {
    std::string data;
    const std::int32_t index = PartIndexOfLocation(EmailItem().URL());
    if (index < 0 || !ReadResultData(EmailItem(), data)) {
        return nullptr;
    }
    message = FindOutlookExpressMessage(data);
    if (message == nullptr) {
        return nullptr;
    }
    try {
        if (!message->LoadBody(true)) {
            return nullptr;
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    if (static_cast<std::size_t>(index) >= message->Parts.size()) {
        return nullptr;
    }
    return message->Parts[static_cast<std::size_t>(index)].get();
}

void TOutlookExpressEmailViewItemCommander::OpenMessage(bool wholeMessage) {
    TEmailViewItem& item = EmailItem();
    std::string data;
    if (!ReadResultData(item, data)) {
        return;
    }
    std::string path;
    if (wholeMessage || !item.IsAttachment()) {
        path = SaveOutlookExpressMessageAsEml(data);
    } else {
        path = SaveItemToTemp();
    }
    if (FileExists(path)) {
        ShellOpen(path);
    } else {
        item.SetMailIsOffline(true);
    }
}

std::string TOutlookExpressEmailViewItemCommander::SaveItemToTemp() {
    std::unique_ptr<Readers::TOutlookExpressSMMessage> message;
    Readers::TOutlookExpressBodyPart* part = FindResultPart(message);
    if (part == nullptr) {
        return std::string();
    }
    std::string folder;
    try {
        folder = Zem::GetTempFilesClerk().CreateTempFolder("AttachmentsTemp");
    } catch (const std::exception&) {
        return std::string();
    }
    return SaveOutlookExpressPart(*part, folder);
}

}  // namespace search::email
