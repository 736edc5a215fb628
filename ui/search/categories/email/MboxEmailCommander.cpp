#include "search/categories/email/MboxEmailCommander.h"

#include <sys/stat.h>

#include "Zem/TempFilesClerk.h"
#include "crawlers/mail/MailIndexingSupport.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/mail/MessageAddresses.h"
#include "search/MailCompose.h"
#include "search/ShellOpen.h"
#include "search/categories/files/FilesSearchFrame.h"

namespace search::email {
namespace {

using Readers::TMBOXMessageBinaryBodyPart;
using Readers::TMBOXMessageBodyPart;
using Readers::TMBOXMessageHTMLBodyPart;
using Readers::TMBOXMessageMessageBodyPart;
using TParts = std::vector<std::unique_ptr<TMBOXMessageBodyPart>>;

constexpr std::int32_t kActionOpen = 1;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string AnsiToUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(platform::AnsiToWide(text));
}

// A fresh folder of the temporary-files clerk; empty when none could be made.
std::string FreshFolder(const char* name) {
    try {
        return Zem::GetTempFilesClerk().CreateTempFolder(name);
    } catch (const std::exception&) {
        return std::string();
    }
}

// The body of a part list as plain text (an HTML body as the text it shows).
std::string BodyText(const TParts& parts) {
    bool html = false;
    const std::int32_t index = Readers::FindMessageBodyPart(parts, html);
    if (index < 0) {
        return std::string();
    }
    TMBOXMessageBodyPart& part = *parts[static_cast<std::size_t>(index)];
    if (auto* page = dynamic_cast<TMBOXMessageHTMLBodyPart*>(&part); page != nullptr && html) {
        return platform::Utf16ToUtf8(page->GetPlainText());
    }
    return platform::Utf16ToUtf8(part.GetText());
}

// The attachments of a part list written for composing: binary parts and attached messages.
std::vector<std::string> SaveAttachmentsForMail(TParts& parts) {
    std::vector<std::string> paths;
    std::string folder;
    for (const auto& part : parts) {
        if (dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get()) == nullptr &&
            dynamic_cast<TMBOXMessageMessageBodyPart*>(part.get()) == nullptr) {
            continue;
        }
        if (folder.empty()) {
            folder = FreshFolder("OpenMail");
            if (folder.empty()) {
                return paths;
            }
        }
        const std::string path = WritePartFile(*part, folder);
        if (!path.empty()) {
            paths.push_back(path);
        }
    }
    return paths;
}

}  // namespace

namespace {

// The result's document: its EmailStoreID field and, when asked, its data.
bool ReadResultDocument(TEmailViewItem& item, std::string& storeID, std::string& data,
                        bool withData) {
    storeID.clear();
    data.clear();
    IndexEngine::TDesktopIndex* index = files::IndexOfItem(item);
    if (index == nullptr) {
        return false;
    }
    const std::int32_t id = index->FindDocument(platform::Utf8ToUtf16(item.URL()));
    if (id < 0) {
        return false;
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    double date = 0;
    std::u16string location;
    if (!index->GetDocumentFields(id, false, values, {IndexEngine::Fields::kEmailStoreID}, data,
                                  withData, date, location)) {
        return false;
    }
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& info : values) {
        std::u16string text;
        if (info.fieldID == IndexEngine::Fields::kEmailStoreID &&
            IndexEngine::GetStoredText(info.value, text)) {
            storeID = platform::Utf16ToUtf8(text);
        }
    }
    return true;
}

}  // namespace

bool ReadResultStoreID(TEmailViewItem& item, std::string& storeID) {
    std::string data;
    return ReadResultDocument(item, storeID, data, false) && !storeID.empty();
}

bool ReadResultData(TEmailViewItem& item, std::string& data) {
    std::string storeID;
    return ReadResultDocument(item, storeID, data, true);
}

std::string EudoraAttachmentFolder() {
    try {
        const std::string folder =
            Readers::GetEudoraMailFolder(Crawlers::EudoraProfileToIndexSetting());
        return folder.empty() ? std::string() : Readers::GetEudoraAttachmentFolder(folder);
    } catch (const std::exception&) {
        return std::string();
    }
}

// ---- TMBOXEmailViewItemCommander ----

bool TMBOXEmailViewItemCommander::CanExecute(std::int32_t actionId, const TActionArgs& args) {
    return TEmailViewItemCommander::CanExecute(actionId, args) || ClientOffers(actionId, args);
}

void TMBOXEmailViewItemCommander::Execute(std::int32_t actionId, TActionResult& result,
                                          const TActionArgs& args) {
    const std::string argument = args.empty() ? std::string() : args[0];
    if (!CanExecute(actionId, args)) {
        return;
    }
    switch (actionId) {
        case kActionOpen:
            ComposeWithMailClient(false, false, false);
            break;
        case kActionOpenOneAttachment:
            OpenAttachment(argument);
            break;
        case kActionForward:
            ComposeWithMailClient(false, false, true);
            break;
        case kActionReply:
            ComposeWithMailClient(false, true, false);
            break;
        case kActionSaveOneAttachment:
            result = SavePartToTemp(argument);
            break;
        case kActionSaveToTemp:
            result = SavePartToTemp(std::string());
            break;
        default:
            TEmailViewItemCommander::Execute(actionId, result, args);
    }
}

std::unique_ptr<Readers::TMBOXMessage> TMBOXEmailViewItemCommander::FindMessageAgain(
    TMboxStoreID& id) {
    std::string storeID;
    if (!ReadResultStoreID(EmailItem(), storeID) || !ParseStoreID(storeID, id)) {
        return nullptr;
    }
    return LoadStoredMessage(id, GetSeparator(), ConvertedAttachmentFolder());
}

std::string TMBOXEmailViewItemCommander::SavePartToTemp(const std::string& name) {
    TMboxStoreID id;
    std::unique_ptr<Readers::TMBOXMessage> message = FindMessageAgain(id);
    if (message == nullptr) {
        return std::string();
    }
    TMBOXMessageBodyPart* part = nullptr;
    if (!id.partPath.empty()) {
        part = PartAtPath(*message, id.partPath);
        // A name asks for a part inside an attached message.
        if (auto* embedded = dynamic_cast<TMBOXMessageMessageBodyPart*>(part);
            embedded != nullptr && !name.empty()) {
            part = FindNamedPart(name, *embedded);
        }
    } else if (!name.empty()) {
        for (const auto& candidate : message->GetParts()) {
            // The name as the message gives it (the crawler stores that one), or as it is
            // written out.
            const auto* binary = dynamic_cast<const TMBOXMessageBinaryBodyPart*>(candidate.get());
            if (PartName(*candidate) == name || (binary != nullptr && binary->Name == name)) {
                part = candidate.get();
                break;
            }
        }
    }
    if (part == nullptr) {
        return std::string();
    }
    if (dynamic_cast<TMBOXMessageBinaryBodyPart*>(part) == nullptr &&
        dynamic_cast<TMBOXMessageMessageBodyPart*>(part) == nullptr) {
        return std::string();
    }
    const std::string folder = FreshFolder("AttachmentsTemp");
    return folder.empty() ? std::string() : WritePartFile(*part, folder);
}

void TMBOXEmailViewItemCommander::OpenAttachment(const std::string& name) {
    const std::string path = SavePartToTemp(name);
    if (FileExists(path)) {
        ShellOpen(path);
    }
}

void TMBOXEmailViewItemCommander::ComposeWithMailClient(bool wholeMessage, bool reply,
                                                        bool forward) {
    TEmailViewItem& item = EmailItem();
    if (item.IsAttachment() && !item.IsMessage() && !wholeMessage) {
        OpenAttachment(std::string());
        return;
    }
    TMboxStoreID id;
    std::unique_ptr<Readers::TMBOXMessage> message = FindMessageAgain(id);
    if (message == nullptr) {
        return;
    }
    TParts* parts = &message->GetParts();
    std::string from = message->GetFrom();
    std::string to = message->GetTo();
    std::string cc = message->GetCC();
    std::string bcc = message->GetBCC();
    if (!wholeMessage && !id.partPath.empty()) {
        auto* embedded =
            dynamic_cast<TMBOXMessageMessageBodyPart*>(PartAtPath(*message, id.partPath));
        if (embedded == nullptr) {
            return;
        }
        parts = &embedded->Parts;
        from = embedded->GetFrom();
        to = embedded->GetTo();
        cc = Readers::GetHeaderValue(embedded->Headers, "Cc:");
        bcc = Readers::GetHeaderValue(embedded->Headers, "Bcc:");
    }
    TMailDraft draft;
    draft.subject = item.Subject();
    draft.body = BodyText(*parts);
    draft.to = reply     ? AddressesOfList(AnsiToUtf8(from))
               : forward ? std::vector<std::string>()
                         : AddressesOfList(AnsiToUtf8(to));
    draft.cc = AddressesOfList(AnsiToUtf8(cc));
    draft.bcc = AddressesOfList(AnsiToUtf8(bcc));
    if (!reply) {
        draft.attachments = SaveAttachmentsForMail(*parts);
    }
    ComposeMail(draft);
}

// ---- the clients' tables ----

bool TThunderbirdEmailViewItemCommander::ClientOffers(std::int32_t actionId, const TActionArgs&) {
    TEmailViewItem& item = EmailItem();
    const bool message = item.IsMessage();
    const bool attachment = item.IsAttachment();
    switch (actionId) {
        case kActionOpen:
            return attachment && !message;
        case kActionOpenOneAttachment:
            // Something to open: a part of a message, or the attachment itself.
            return (message && item.HasAttachments()) || (attachment && !message);
        case kActionForward:
        case kActionReply:
            return message && !item.MailIsOffline() && CanComposeMail();
        case kActionSaveOneAttachment:
            return message && item.HasAttachments();
        case kActionSaveToTemp:
            return attachment;
        default:
            return false;
    }
}

bool TEudoraEmailViewItemCommander::ClientOffers(std::int32_t actionId, const TActionArgs&) {
    TEmailViewItem& item = EmailItem();
    const bool message = item.IsMessage();
    const bool attachment = item.IsAttachment();
    switch (actionId) {
        case kActionOpen:
        case kActionOpenOneAttachment:
            return attachment && !message;
        case kActionForward:
        case kActionReply:
            return message && !attachment && CanComposeMail();
        case kActionSaveOneAttachment:
            return message && item.HasAttachments();
        case kActionSaveToTemp:
            return attachment;
        default:
            return false;
    }
}

std::unique_ptr<TEmailViewItemCommander> CreateEmailCommander(TEmailViewItem& item) {
    switch (MailClientOfLocation(item.URL())) {
        case kThunderbirdMail:
            return std::make_unique<TThunderbirdEmailViewItemCommander>(item);
        case kEudoraMail:
            return std::make_unique<TEudoraEmailViewItemCommander>(item);
        case kOutlookMail:
            return std::make_unique<TOutlookEmailViewItemCommander>(item);
        case kOutlookExpressMail:
            return std::make_unique<TOutlookExpressEmailViewItemCommander>(item);
        default:
            return std::make_unique<TEmailViewItemCommander>(item);
    }
}

}  // namespace search::email
