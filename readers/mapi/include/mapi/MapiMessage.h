// The messages of a folder: light objects made from their row of the folder's contents table
// (or from an open message), and the body of a message as RTF (decompressed), HTML or plain
// text; an RTF body wins over the other two. A message is opened only when a body or a
// property outside its row is asked for, and then not kept.
// Threading: the thread of the message's session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Zem/DateTimeHelpers.h"
#include "mapi/MapiBinding.h"

namespace vcl {
class TStrings;
}

namespace MailReaders {

constexpr std::uint32_t PR_SUBJECT = 0x0037001E;
constexpr std::uint32_t PR_NORMALIZED_SUBJECT = 0x0E1D001E;
constexpr std::uint32_t PR_LAST_MODIFICATION_TIME = 0x30080040;
constexpr std::uint32_t PR_ATTR_HIDDEN = 0x10F4000B;
constexpr std::uint32_t PR_CLIENT_SUBMIT_TIME = 0x00390040;
constexpr std::uint32_t PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr std::uint32_t PR_IMPORTANCE = 0x00170003;
constexpr std::uint32_t PR_MSG_EDITOR_FORMAT = 0x59090003;
constexpr std::uint32_t PR_HASATTACH = 0x0E1B000B;
constexpr std::uint32_t PR_FLAG_STATUS = 0x10900003;
constexpr std::uint32_t PR_HTML = 0x10130102;
constexpr std::uint32_t PR_BODY_HTML = 0x1013001E;
constexpr std::uint32_t PR_BODY = 0x1000001E;

class TZemMapiSession;
class TZemMapiFolder;
class TZemMapiMessage;

// What a message class needs and takes: its required properties, the message classes it
// accepts, and an empty object of it.
class TZemMapiMessageClass {
public:
    virtual ~TZemMapiMessageClass() = default;
    virtual std::vector<std::uint32_t> GetRequiredProperties() const = 0;
    virtual bool AcceptsMessage(const std::string& messageClass) const = 0;
    virtual std::unique_ptr<TZemMapiMessage> NewInstance() const = 0;
};

class TZemMapiMessage : public TZemExtendedMapiBase {
public:
    static const TZemMapiMessageClass& Class();
    // An open message wrapped as the wanted kind (motMessage, motMailMessage or
    // motContactMessage): the class's required properties read with one GetProps.
    static std::unique_ptr<TZemMapiMessage> Create(TMapiObjectType kind, TZemMapiSession* session,
                                                   std::shared_ptr<IMapiMessage> message);
    ~TZemMapiMessage() override;

    // Fills the fields from a property-value set.
    virtual void CreateFromProps(const TZemPropValues& values);
    void Attach(TZemMapiSession* session, TZemMapiFolder* folder);

    // The open message: the one given, else opened through the folder (not kept).
    std::shared_ptr<IMapiMessage> GetInterface();
    const TZemEntryID& GetEntryID();
    const TZemEntryID& GetParentEntryID();
    TZemMapiFolder* GetParentFolder();
    std::string GetMessageClass();
    std::int32_t GetFlagStatus();
    bool GetRTFBody(std::string& text);
    bool GetBodyHTML(vcl::TStrings& list);
    void GetBodyText(vcl::TStrings& list);
    bool ReadBodyStream(std::uint32_t tag, vcl::TStrings& list);

    TZemMapiSession* Session() const { return m_session; }
    const std::string& DisplayName() const { return m_displayName; }
    const std::string& Subject() const { return m_subject; }
    const std::string& NormalizedSubject() const { return m_normalizedSubject; }
    Zem::TDateTime LastModificationTime() const { return m_lastModificationTime; }
    bool Hidden() const { return m_hidden; }

protected:
    TZemMapiMessage();
    // A property stream of the message read whole (4096 bytes a read); false when it cannot
    // be opened.
    bool ReadStream(std::uint32_t tag, std::string& bytes);

private:
    TZemMapiSession* m_session = nullptr;
    TZemMapiFolder* m_folder = nullptr;
    std::unique_ptr<TZemMapiFolder> m_ownedParent;
    std::shared_ptr<IMapiMessage> m_message;
    TZemEntryID m_entryID;
    TZemEntryID m_longTermID;
    TZemEntryID m_parentID;
    bool m_parentIDRead = false;
    std::string m_displayName;
    std::string m_subject;
    std::string m_normalizedSubject;
    Zem::TDateTime m_lastModificationTime = 0;
    bool m_hidden = false;
    std::string m_messageClass;
};

// FILETIME counts of a PT_SYSTIME value as a date-time (UTC), 0 when absent or out of range.
Zem::TDateTime MapiTimeValue(const TZemPropValues& values, std::uint32_t tag);

class TZemSender;
class TZemRecipients;
class TZemAttachments;

class TZemMapiMessageMail : public TZemMapiMessage {
public:
    static const TZemMapiMessageClass& Class();
    TZemMapiMessageMail();
    ~TZemMapiMessageMail() override;
    void CreateFromProps(const TZemPropValues& values) override;
    // Made on first use.
    TZemSender& GetSender();
    TZemRecipients& GetRecipients() { return *m_recipients; }
    // Empty, and never read, when the message has no attachments.
    TZemAttachments& GetAttachments() { return *m_attachments; }

    Zem::TDateTime SubmitTime = 0;
    Zem::TDateTime DeliveryTime = 0;
    // 0 low, 1 normal, 2 high.
    std::int32_t Importance = 1;
    // 1 plain text, 2 HTML, 3 RTF, 0 any other.
    std::int32_t EditorFormat = 0;
    bool HasAttachments = false;

private:
    std::unique_ptr<TZemSender> m_sender;
    std::unique_ptr<TZemAttachments> m_attachments;
    std::unique_ptr<TZemRecipients> m_recipients;
};

}  // namespace MailReaders
