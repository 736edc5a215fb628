// Outlook results found again in the user's message stores through the messaging layer: the
// message of a result's location ("outlook:" with the message's entry ID, then "|" and a
// record key for each attachment level), the attachment an attachment result names, and
// attachments written out to temporary files. The caller holds a use of its thread's messaging
// session while it works with what was found.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mapi/Attachments.h"
#include "mapi/MapiMessage.h"

namespace search::email {

// The message entry ID of an "outlook:" location: its text after the prefix up to the first
// "|"; empty for another location.
std::string OutlookEntryIDOfLocation(const std::string& location);

// What an Outlook result's location leads to. The objects opened on the way live as long as
// this does.
struct TOutlookResult {
    // The message the location ends at (the top message, or an attached message); null when
    // none was found.
    MailReaders::TZemMapiMessageMail* message = nullptr;
    // For a location that ends at an attachment that is not a message: that attachment of
    // `message`, and its content.
    MailReaders::TZemAttachment* attachment = nullptr;
    std::shared_ptr<MailReaders::IMapiStream> content;

    std::unique_ptr<MailReaders::TZemMapiMessageMail> top;
    std::vector<std::unique_ptr<MailReaders::TZemMapiMessageMail>> embedded;
};

// Opens the message of the location through the calling thread's session (logged on), and
// when that fails in the store of the given entry ID; then walks the attachment keys: an
// attached message becomes the current message, any other content ends the walk (the result
// keeps it when `wantAttachment`, else nothing is found). Keys that match no attachment are
// skipped. False when no message is found; messaging errors count as not found.
bool OpenOutlookResult(const std::string& location, const std::string& storeID, bool wantAttachment,
                       TOutlookResult& result);

// Writes an attachment's content into the folder under the attachment's file name made safe
// (its title for one without a name); the path, empty when nothing could be written.
std::string SaveOutlookAttachment(MailReaders::TZemAttachment& attachment,
                                  MailReaders::IMapiStream& content, const std::string& folder);

// Pictures larger than this are not served to a preview (they are held in memory whole).
inline constexpr std::size_t kInlinePictureLimit = 32u << 20;

// The whole content of a messaging stream, at most limit bytes; false on a read error or when
// the content is larger.
bool ReadMapiStream(MailReaders::IMapiStream& content, std::size_t limit, std::string& data);

// The attachment of the message whose record key (upper-case hexadecimal) is the key, with
// its content; null when none matches or it is an attached message or has no content.
MailReaders::TZemAttachment* FindOutlookFileAttachment(
    MailReaders::TZemMapiMessageMail& message, const std::string& key,
    std::shared_ptr<MailReaders::IMapiStream>& content);

// A use of the calling thread's messaging session for the length of a scope.
class TThreadMapiSessionUse {
public:
    TThreadMapiSessionUse();
    ~TThreadMapiSessionUse();
    TThreadMapiSessionUse(const TThreadMapiSessionUse&) = delete;
    TThreadMapiSessionUse& operator=(const TThreadMapiSessionUse&) = delete;
};

// The Outlook message whose attachments the details frame lists: one for the process, held
// with a use of the UI thread's messaging session while there is one (null releases it). UI
// thread only.
void SetDetailsMessage(std::unique_ptr<TOutlookResult> found);
MailReaders::TZemMapiMessageMail* GetDetailsMessage();

// The attachments of a message that the details list shows (neither hidden nor shown inline),
// in table order: their titles and record keys.
struct TListedAttachment {
    std::string title;
    std::string key;
    bool message = false;  // an attached message without an extension
    std::string extension;
};
std::vector<TListedAttachment> ListDetailsAttachments(MailReaders::TZemMapiMessageMail& message);

}  // namespace search::email
