// What a mail message hands out besides its body: its recipients, its sender (with the SMTP
// address worked out through the address book) and its attachments, named by record key, with
// their kind, whether they sit inline, and their content. An attachment by reference names a
// file path: its content is opened only when the reference filter accepts the path (none is
// accepted by default), so that a message cannot make the program read any local file; the file
// is opened once, not through a link in its last component, and what was opened must pass the
// filter by its real path too.
// Threading: the thread of the message's session; the reference filter is set at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapi/MapiMessage.h"

namespace MailReaders {

constexpr std::uint32_t PR_SMTP_ADDRESS = 0x39FE001E;
constexpr std::uint32_t PR_RECIPIENT_TYPE = 0x0C150003;
constexpr std::uint32_t PR_SENDER_NAME = 0x0C1A001E;
constexpr std::uint32_t PR_SENDER_ADDRTYPE = 0x0C1E001E;
constexpr std::uint32_t PR_SENDER_EMAIL_ADDRESS = 0x0C1F001E;
constexpr std::uint32_t PR_SENDER_ENTRYID = 0x0C190102;
constexpr std::uint32_t PR_ATTACH_EXTENSION = 0x3703001E;
constexpr std::uint32_t PR_RECORD_KEY = 0x0FF90102;
constexpr std::uint32_t PR_ATTACHMENT_HIDDEN = 0x7FFE000B;
constexpr std::uint32_t PR_ATTACH_LONG_FILENAME = 0x3707001E;
constexpr std::uint32_t PR_ATTACH_FILENAME = 0x3704001E;
constexpr std::uint32_t PR_ATTACH_CONTENT_ID_W = 0x3712001F;
constexpr std::uint32_t PR_ATTACH_MIME_TAG = 0x370E001E;
constexpr std::uint32_t PR_ATTACH_CONTENT_LOCATION_W = 0x3713001F;
constexpr std::uint32_t PR_RENDERING_POSITION = 0x370B0003;
constexpr std::uint32_t PR_ATTACH_SIZE = 0x0E200003;
constexpr std::uint32_t PR_ATTACH_METHOD = 0x37050003;
constexpr std::uint32_t PR_ATTACH_DATA_BIN = 0x37010102;
constexpr std::uint32_t PR_ATTACH_DATA_OBJ = 0x3701000D;
constexpr std::uint32_t PR_ATTACH_LONG_PATHNAME = 0x370D001E;
constexpr std::uint32_t NO_ATTACHMENT = 0;
constexpr std::uint32_t ATTACH_BY_VALUE = 1;
constexpr std::uint32_t ATTACH_BY_REFERENCE = 2;
constexpr std::uint32_t ATTACH_BY_REF_RESOLVE = 3;
constexpr std::uint32_t ATTACH_BY_REF_ONLY = 4;
constexpr std::uint32_t ATTACH_EMBEDDED_MSG = 5;
constexpr std::uint32_t ATTACH_OLE = 6;

class TZemMapiMessageMail;

class TZemRecipient : public TZemExtendedMapiBase {
public:
    explicit TZemRecipient(const TZemPropValues& row);
    std::string DisplayName;
    std::string EmailAddress;
    std::string SMTPAddress;
    // 0 to, 1 cc, 2 bcc.
    std::int32_t Kind = 0;
};

class TZemRecipients : public TZemExtendedMapiBase, private TZemLoadedList<TZemRecipient> {
public:
    explicit TZemRecipients(TZemMapiMessageMail& message) : m_message(message) {}
    ~TZemRecipients() override;
    std::int32_t GetCount() { return Count(); }
    TZemRecipient* GetRecipient(std::int32_t index) { return At(index); }

private:
    std::vector<std::unique_ptr<TZemRecipient>> ReadItems() override;
    TZemMapiMessageMail& m_message;
};

class TZemSender : public TZemExtendedMapiBase {
public:
    // The sender's four properties read with one GetProps; a failure leaves them empty.
    explicit TZemSender(TZemMapiMessageMail& message);
    std::string GetSMTPAddress();
    bool IsCurrentUser();
    std::string Name;
    std::string AddressType;
    std::string EmailAddress;
    TZemEntryID EntryID;

private:
    TZemMapiMessageMail& m_message;
    std::string m_smtpAddress;
};

// An attachment's content: a stream, or an embedded message.
struct TZemAttachmentContent {
    std::shared_ptr<IMapiStream> Stream;
    std::unique_ptr<TZemMapiMessageMail> Message;
    TZemAttachmentContent();
    TZemAttachmentContent(TZemAttachmentContent&&) noexcept;
    ~TZemAttachmentContent();
};

class TZemAttachment : public TZemExtendedMapiBase {
public:
    TZemAttachment(TZemMapiMessageMail& message, const TZemPropValues& row);
    // 0 embedded message, 1 file, 2 OLE object.
    std::int32_t GetKind();
    bool IsInline();
    std::string GetTitle();
    // The content, or an empty one (no content, a refused or missing referenced file).
    TZemAttachmentContent Open();
    std::shared_ptr<IMapiStream> OpenStream();

    std::int32_t Number = 0;
    std::string DisplayName;
    std::string Extension;
    std::string RecordKey;
    bool Hidden = false;
    std::string FileName;
    std::u16string ContentID;
    std::string MimeTag;
    std::u16string ContentLocation;
    std::int32_t RenderingPosition = -1;
    std::int32_t Size = 0;

    // Whether a referenced file may be read (the crawlers accept paths inside an indexed
    // folder); null refuses every path.
    using TReferenceFilter = std::function<bool(const std::string& path)>;
    static void SetReferenceFilter(TReferenceFilter filter);
    // Tests: called with a referenced path after the filter accepted it, before it is opened.
    static void SetReferenceOpenHook(std::function<void(const std::string& path)> hook);
    // The title of an attachment without a name (the program's localized caption).
    static void SetUntitledCaption(const std::string& caption);

private:
    std::shared_ptr<IMapiAttach> OpenAttach(std::uint32_t& method);
    TZemMapiMessageMail& m_message;
    std::string m_title;
    bool m_titleKnown = false;
};

class TZemAttachments : public TZemExtendedMapiBase, private TZemLoadedList<TZemAttachment> {
public:
    explicit TZemAttachments(TZemMapiMessageMail& message) : m_message(message) {}
    ~TZemAttachments() override;
    std::int32_t GetCount() { return Count(); }
    TZemAttachment* GetAttachment(std::int32_t index) { return At(index); }
    TZemAttachment* FindByRecordKey(const std::string& hex);

private:
    std::vector<std::unique_ptr<TZemAttachment>> ReadItems() override;
    TZemMapiMessageMail& m_message;
};

}  // namespace MailReaders
