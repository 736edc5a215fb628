/*
 * Opens an Outlook message, or an attachment nested inside it, from a location made of "outlook:",
 * an entry ID and attachment record keys separated by "|". The entry ID is opened through the
 * thread's MAPI session, and the keys are then followed level by level, through embedded messages,
 * until a file stream ends the path. Such a stream can be saved to a folder or read into memory up
 * to a limit. One opened message is also held for the details view, with a session use that is
 * released after it when the view is cleared. Failures to open come back as null or false.
 */
#include "search/categories/email/OutlookMessages.h"

#include <cstdio>

#include "mapi/MapiSession.h"
#include "search/categories/email/MboxMessageStore.h"

namespace search::email {
namespace {

constexpr char kOutlookPrefix[] = "outlook:";
// sizeof counts the terminating zero too, so one is taken off: the nine bytes give a prefix of 8
// characters.
constexpr std::size_t kOutlookPrefixSize = sizeof kOutlookPrefix - 1;

// Takes the text after each bar: "outlook:AB|01|02" gives "01" and "02", and a location without a
// bar gives no keys. Adjacent bars or a trailing bar give an empty key.
std::vector<std::string> AttachmentKeysOfLocation(const std::string& location) {
    std::vector<std::string> keys;
    std::size_t bar = location.find('|');
    while (bar != std::string::npos) {
        const std::size_t next = location.find('|', bar + 1);
        keys.push_back(location.substr(
            bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1));
        bar = next;
    }
    return keys;
}

// Ownership moves only after the cast succeeds. An object of another class stays with its first
// owner and is destroyed on the null return.
std::unique_ptr<MailReaders::TZemMapiMessageMail> AsMailMessage(
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> object) {
    auto* mail = dynamic_cast<MailReaders::TZemMapiMessageMail*>(object.get());
    if (mail == nullptr) {
        return nullptr;
    }
    object.release();
    return std::unique_ptr<MailReaders::TZemMapiMessageMail>(mail);
}

// The whole session is tried first and the named store second, and only when the first try gave no
// message and a store ID is known. An exception in the first try counts as "not found", so the
// store still gets its turn.
std::unique_ptr<MailReaders::TZemMapiMessageMail> OpenTopMessage(const std::string& entryID,
                                                                 const std::string& storeID) {
    if (entryID.empty()) {
        return nullptr;
    }
    MailReaders::TZemMapiSession* found = nullptr;
    try {
        found = &MailReaders::GetThreadMapiSession();
    } catch (const std::exception&) {
        return nullptr;  // no messaging provider, or the logon failed
    }
    MailReaders::TZemMapiSession& session = *found;
    if (!session.LoggedOn()) {
        return nullptr;
    }
    std::unique_ptr<MailReaders::TZemMapiMessageMail> message;
    try {
        message = AsMailMessage(session.OpenEntryByHex(entryID, MailReaders::motMailMessage));
    } catch (const std::exception&) {
        message.reset();
    }
    if (message == nullptr && !storeID.empty()) {
        try {
            if (MailReaders::TZemMsgStore* store = session.GetMsgStores().FindStoreByHex(storeID)) {
                message =
                    AsMailMessage(store->OpenEntryByHex(entryID, MailReaders::motMailMessage));
            }
        } catch (const std::exception&) {
            message.reset();
        }
    }
    return message;
}

}  // namespace

// "outlook:AB|01" has its bar at 10, so two characters from position 8 give "AB". Another prefix
// gives an empty ID, which OpenTopMessage answers with null.
std::string OutlookEntryIDOfLocation(const std::string& location) {
    if (location.compare(0, kOutlookPrefixSize, kOutlookPrefix) != 0) {
        return std::string();
    }
    const std::size_t bar = location.find('|', kOutlookPrefixSize);
    return location.substr(kOutlookPrefixSize,
                           bar == std::string::npos ? std::string::npos : bar - kOutlookPrefixSize);
}

// Follows the location's keys from the top message down. result.message is a plain pointer to the
// deepest message reached; its owner is result.top or an element of result.embedded, so it must
// not outlive result. With wantAttachment false, a path that ends on a file is a failure.
bool OpenOutlookResult(const std::string& location, const std::string& storeID, bool wantAttachment,
                       TOutlookResult& result) {
    result = TOutlookResult();
    result.top = OpenTopMessage(OutlookEntryIDOfLocation(location), storeID);
    result.message = result.top.get();
    if (result.message == nullptr) {
        return false;
    }
    try {
        for (const std::string& key : AttachmentKeysOfLocation(location)) {
            MailReaders::TZemAttachment* attachment =
                result.message->GetAttachments().FindByRecordKey(key);
            // A key that is not found is passed over, and the next key is looked up in the same
            // message.
            if (attachment == nullptr) {
                continue;
            }
            MailReaders::TZemAttachmentContent content = attachment->Open();
            if (content.Message != nullptr) {
                result.message = content.Message.get();
                // The owner is kept in the result, so the pointer taken from it just before stays
                // valid after this round of the loop.
                result.embedded.push_back(std::move(content.Message));
                continue;
            }
            if (!wantAttachment || content.Stream == nullptr) {
                result.message = nullptr;
                return false;
            }
            result.attachment = attachment;
            result.content = std::move(content.Stream);
            // A file has no attachments to descend into, so keys after it are not looked at.
            break;
        }
    } catch (const std::exception&) {
        result.message = nullptr;
        return false;
    }
    // A path that ended on a message is enough unless the caller asked for a file.
    return !wantAttachment || result.attachment != nullptr;
}

// Looks only among the message's own attachments and refuses an embedded message. The content is
// cleared first and set just before success, so a null return leaves it empty. The returned
// pointer is borrowed from the message.
MailReaders::TZemAttachment* FindOutlookFileAttachment(
    MailReaders::TZemMapiMessageMail& message, const std::string& key,
    std::shared_ptr<MailReaders::IMapiStream>& content) {
    content.reset();
    try {
        MailReaders::TZemAttachment* attachment = message.GetAttachments().FindByRecordKey(key);
        if (attachment == nullptr) {
            return nullptr;
        }
        MailReaders::TZemAttachmentContent opened = attachment->Open();
        if (opened.Message != nullptr || opened.Stream == nullptr) {
            return nullptr;
        }
        content = std::move(opened.Stream);
        return attachment;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Returns the path written, or an empty string on failure. The attachment's own file name is
// preferred, and its title stands in when that is empty.
std::string SaveOutlookAttachment(MailReaders::TZemAttachment& attachment,
                                  MailReaders::IMapiStream& content, const std::string& folder) {
    std::string name;
    try {
        name = SafeAttachmentFileName(!attachment.FileName.empty() ? attachment.FileName
                                                                   : attachment.GetTitle());
    } catch (const std::exception&) {
        return std::string();
    }
    if (name.empty() || folder.empty()) {
        return std::string();
    }
    const std::string path = folder + "/" + name;
    // The "x" makes the open fail when the file already exists, so nothing is overwritten, and the
    // removal further down can only hit a file created here.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return std::string();
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        std::uint32_t got = 0;
        if (content.Read(buffer, sizeof buffer, &got) < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        ok = std::fwrite(buffer, 1, got, file) == got;
    }
    // Closing flushes buffered bytes and can fail, for example on a full disk, so its result
    // counts. It stands before the && so that the file is closed even after a failed read or
    // write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        return std::string();
    }
    return path;
}

// The limit is inclusive: with a limit of 100, 100 bytes pass and 101 fail. The bytes gather in a
// local string, so data keeps its old contents when false is returned.
bool ReadMapiStream(MailReaders::IMapiStream& content, std::size_t limit, std::string& data) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        std::uint32_t got = 0;
        if (content.Read(buffer, sizeof buffer, &got) < 0 || bytes.size() + got > limit) {
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    data = std::move(bytes);
    return true;
}

// Acquire here and release in the destructor tie the session use to a scope, so early returns and
// exceptions give it back too.
TThreadMapiSessionUse::TThreadMapiSessionUse() {
    MailReaders::AcquireThreadMapiSession();
}

TThreadMapiSessionUse::~TThreadMapiSessionUse() {
    MailReaders::ReleaseThreadMapiSession();
}

namespace {

struct TDetailsMessage {
    std::unique_ptr<TOutlookResult> found;
    std::unique_ptr<TThreadMapiSessionUse> use;
};

TDetailsMessage& DetailsMessage() {
    static TDetailsMessage held;
    return held;
}

}  // namespace

// A result without a message counts as none. The session use is taken with the first message, kept
// while one message replaces another, and dropped when null clears the holder.
void SetDetailsMessage(std::unique_ptr<TOutlookResult> found) {
    TDetailsMessage& held = DetailsMessage();
    if (found != nullptr && found->message == nullptr) {
        found.reset();
    }
    if (found != nullptr && held.use == nullptr) {
        held.use = std::make_unique<TThreadMapiSessionUse>();
    }
    // The message goes before the session use that kept it.
    held.found = std::move(found);
    if (held.found == nullptr) {
        held.use.reset();
    }
}

// The pointer is borrowed from the holder and is good only until the next SetDetailsMessage.
MailReaders::TZemMapiMessageMail* GetDetailsMessage() {
    const TDetailsMessage& held = DetailsMessage();
    return held.found != nullptr ? held.found->message : nullptr;
}

// Hidden and inline attachments are left out, so positions in the list can differ from those in
// the message; the record key identifies an entry.
std::vector<TListedAttachment> ListDetailsAttachments(MailReaders::TZemMapiMessageMail& message) {
    std::vector<TListedAttachment> listed;
    MailReaders::TZemAttachments& attachments = message.GetAttachments();
    for (std::int32_t i = 0; i < attachments.GetCount(); ++i) {
        MailReaders::TZemAttachment* attachment = attachments.GetAttachment(i);
        if (attachment->Hidden || attachment->IsInline()) {
            continue;
        }
        listed.push_back({attachment->GetTitle(), attachment->RecordKey,
                          attachment->Extension.empty() && attachment->GetKind() == 0,
                          attachment->Extension});
    }
    return listed;
}

}  // namespace search::email
