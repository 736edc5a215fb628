#include "mapi/MapiMessage.h"

#include "Zem/RTFParser.h"
#include "mapi/AddrBook.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace MailReaders {
namespace {

constexpr std::uint32_t kReadPiece = 4096;

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           vcl::SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Reads a stream to its end in pieces.
bool ReadWhole(IMapiStream& stream, std::string& bytes) {
    bytes.clear();
    char piece[kReadPiece];
    for (;;) {
        std::uint32_t read = 0;
        if (stream.Read(piece, kReadPiece, &read) < 0) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        bytes.append(piece, read);
    }
}

template <typename T>
class TClassOf : public TZemMapiMessageClass {
public:
    TClassOf(std::vector<std::uint32_t> required, const char* const* prefixes)
        : m_required(std::move(required)), m_prefixes(prefixes) {}
    std::vector<std::uint32_t> GetRequiredProperties() const override { return m_required; }
    bool AcceptsMessage(const std::string& messageClass) const override {
        if (m_prefixes == nullptr) {
            return true;
        }
        for (const char* const* prefix = m_prefixes; *prefix != nullptr; ++prefix) {
            if (StartsWithNoCase(messageClass, *prefix)) {
                return true;
            }
        }
        return false;
    }
    std::unique_ptr<TZemMapiMessage> NewInstance() const override { return std::make_unique<T>(); }

private:
    std::vector<std::uint32_t> m_required;
    const char* const* m_prefixes;
};

const std::vector<std::uint32_t> kMessageProperties = {
    PR_ENTRYID,     PR_DISPLAY_NAME, PR_SUBJECT, PR_NORMALIZED_SUBJECT, PR_LAST_MODIFICATION_TIME,
    PR_ATTR_HIDDEN, PR_MESSAGE_CLASS};

std::vector<std::uint32_t> Join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

Zem::TDateTime MapiTimeValue(const TZemPropValues& values, std::uint32_t tag) {
    if (!values.HasValue(tag)) {
        return 0;
    }
    const std::int64_t fileTime = values.GetInt64(tag);
    if (fileTime <= 0) {
        return 0;
    }
    return Zem::FileTimeToDateTimeDef(static_cast<Zem::TFileTime>(fileTime), 0);
}

class TZemMapiMessageBaseAccess : public TZemMapiMessage {
public:
    TZemMapiMessageBaseAccess() = default;
};

const TZemMapiMessageClass& TZemMapiMessage::Class() {
    static const TClassOf<TZemMapiMessageBaseAccess> kClass(kMessageProperties, nullptr);
    return kClass;
}

const TZemMapiMessageClass& TZemMapiMessageMail::Class() {
    static const char* const kPrefixes[] = {"IPM.Note", "IPM.Post", nullptr};
    static const TClassOf<TZemMapiMessageMail> kClass(
        Join(kMessageProperties, {PR_CLIENT_SUBMIT_TIME, PR_MESSAGE_DELIVERY_TIME, PR_IMPORTANCE,
                                  PR_MSG_EDITOR_FORMAT, PR_HASATTACH}),
        kPrefixes);
    return kClass;
}

TZemMapiMessage::TZemMapiMessage() = default;
TZemMapiMessage::~TZemMapiMessage() = default;

std::unique_ptr<TZemMapiMessage> TZemMapiMessage::Create(TMapiObjectType kind,
                                                         TZemMapiSession* session,
                                                         std::shared_ptr<IMapiMessage> message) {
    const TZemMapiMessageClass& messageClass = kind == motMailMessage ? TZemMapiMessageMail::Class()
                                               : kind == motContactMessage
                                                   ? TZemMapiMessageContact::Class()
                                                   : TZemMapiMessage::Class();
    std::unique_ptr<TZemMapiMessage> wrapper = messageClass.NewInstance();
    wrapper->m_session = session;
    wrapper->m_message = message;
    wrapper->CreateFromProps(
        TZemPropValues::Create(*message, messageClass.GetRequiredProperties()));
    return wrapper;
}

void TZemMapiMessage::Attach(TZemMapiSession* session, TZemMapiFolder* folder) {
    m_session = session;
    m_folder = folder;
}

void TZemMapiMessage::CreateFromProps(const TZemPropValues& values) {
    if (const TEntryIdBytes* id = values.GetBinary(PR_ENTRYID)) {
        m_entryID.SetData(*id);
    }
    m_displayName = values.GetString(PR_DISPLAY_NAME);
    m_subject = values.GetString(PR_SUBJECT);
    m_messageClass = values.GetString(PR_MESSAGE_CLASS);
    m_normalizedSubject = values.GetString(PR_NORMALIZED_SUBJECT);
    m_lastModificationTime = MapiTimeValue(values, PR_LAST_MODIFICATION_TIME);
    m_hidden = values.GetBoolean(PR_ATTR_HIDDEN);
}

std::shared_ptr<IMapiMessage> TZemMapiMessage::GetInterface() {
    if (m_message) {
        return m_message;
    }
    TZemMapiFolder* folder = GetParentFolder();
    if (folder == nullptr) {
        throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
    }
    IMapiFolder& open = folder->GetInterface();
    std::uint32_t objectType = 0;
    std::shared_ptr<IMapiObject> object;
    CheckMapiResult(open.OpenEntry(m_entryID.Bytes(), TMapiInterface::Message, MAPI_BEST_ACCESS,
                                   objectType, object),
                    &open);
    auto message = std::dynamic_pointer_cast<IMapiMessage>(object);
    if (!message) {
        throw EZemMapiErrorWithCode(platform::E_NOINTERFACE, &open);
    }
    return message;
}

const TZemEntryID& TZemMapiMessage::GetEntryID() {
    if (m_longTermID.Size() == 0) {
        if (m_entryID.IsLongTerm()) {
            m_longTermID = m_entryID;
        } else {
            std::shared_ptr<IMapiMessage> message = GetInterface();
            TMapiPropValue value{PR_ENTRYID, false};
            CheckMapiResult(HrGetOneProp(message.get(), PR_ENTRYID, value), message.get());
            m_longTermID = TZemEntryID(value);
        }
    }
    return m_longTermID;
}

const TZemEntryID& TZemMapiMessage::GetParentEntryID() {
    if (!m_parentIDRead) {
        std::shared_ptr<IMapiMessage> message = m_message;
        if (!message && m_folder != nullptr) {
            message = GetInterface();
        }
        if (message) {
            const TZemPropValues values = TZemPropValues::Create(*message, {PR_PARENT_ENTRYID});
            if (const TEntryIdBytes* id = values.GetBinary(PR_PARENT_ENTRYID)) {
                m_parentID.SetData(*id);
            }
        }
        m_parentIDRead = true;
    }
    return m_parentID;
}

TZemMapiFolder* TZemMapiMessage::GetParentFolder() {
    if (m_folder != nullptr) {
        return m_folder;
    }
    if (!m_ownedParent && m_session != nullptr && GetParentEntryID().Size() > 0) {
        std::unique_ptr<TZemExtendedMapiBase> entry = m_session->OpenEntry(m_parentID, motFolder);
        if (auto* folder = dynamic_cast<TZemMapiFolder*>(entry.get())) {
            entry.release();
            m_ownedParent.reset(folder);
        }
    }
    return m_ownedParent.get();
}

std::string TZemMapiMessage::GetMessageClass() {
    if (m_messageClass.empty()) {
        std::shared_ptr<IMapiMessage> message = GetInterface();
        m_messageClass =
            TZemPropValues::Create(*message, {PR_MESSAGE_CLASS}).GetString(PR_MESSAGE_CLASS);
    }
    return m_messageClass;
}

std::int32_t TZemMapiMessage::GetFlagStatus() {
    std::shared_ptr<IMapiMessage> message = GetInterface();
    const TZemPropValues values = TZemPropValues::Create(*message, {PR_FLAG_STATUS});
    if (!values.HasValue(PR_FLAG_STATUS)) {
        return 0;
    }
    const std::int32_t status = values.GetInteger(PR_FLAG_STATUS);
    return status == 0 || status == 1 ? status : 2;
}

bool TZemMapiMessage::ReadStream(std::uint32_t tag, std::string& bytes) {
    bytes.clear();
    std::shared_ptr<IMapiMessage> message = GetInterface();
    std::shared_ptr<IMapiObject> object;
    if (message->OpenProperty(tag, TMapiInterface::Stream, 0, object) < 0) {
        return false;
    }
    auto stream = std::dynamic_pointer_cast<IMapiStream>(object);
    if (!stream || stream->Seek(0, platform::STREAM_SEEK_SET, nullptr) < 0) {
        return false;
    }
    return ReadWhole(*stream, bytes);
}

bool TZemMapiMessage::GetRTFBody(std::string& text) {
    std::shared_ptr<IMapiMessage> message = GetInterface();
    std::shared_ptr<IMapiObject> object;
    if (message->OpenProperty(PR_RTF_COMPRESSED, TMapiInterface::Stream, 0, object) < 0) {
        return false;
    }
    auto stream = std::dynamic_pointer_cast<IMapiStream>(object);
    if (!stream) {
        return false;
    }
    stream->Seek(0, platform::STREAM_SEEK_SET, nullptr);
    std::shared_ptr<IMapiStream> uncompressed;
    if (WrapCompressedRTFStream(stream, 0, uncompressed) < 0 || !uncompressed) {
        text.clear();
        return false;
    }
    return ReadWhole(*uncompressed, text);
}

bool TZemMapiMessage::ReadBodyStream(std::uint32_t tag, vcl::TStrings& list) {
    std::string bytes;
    const bool read = ReadStream(tag, bytes);
    list.SetTextStr(read ? bytes : std::string());
    return read;
}

namespace {

// The RTF body after the code-page fix-up, through the RTF reader.
bool ConvertRtf(const std::string& rtf, bool html, std::string& result) {
    std::string text = rtf;
    std::string fixed;
    if (Zem::ConvertCP949RtfToUnicodeRtf(text, fixed, false)) {
        text = std::move(fixed);
    }
    Zem::TRTFParserMachine parser;
    parser.SetProduceHTML(html);
    parser.SetProduceText(!html);
    parser.Parse(text);
    result = html ? parser.GetHTML() : parser.GetText();
    return true;
}

}  // namespace

bool TZemMapiMessage::GetBodyHTML(vcl::TStrings& list) {
    std::string rtf;
    if (GetRTFBody(rtf)) {
        std::string html;
        ConvertRtf(rtf, true, html);
        list.SetTextStr(html);
        return true;
    }
    return ReadBodyStream(PR_HTML, list) || ReadBodyStream(PR_BODY_HTML, list);
}

void TZemMapiMessage::GetBodyText(vcl::TStrings& list) {
    std::string rtf;
    if (GetRTFBody(rtf)) {
        std::string text;
        ConvertRtf(rtf, false, text);
        if (!text.empty()) {
            list.SetTextStr(text);
        }
        return;
    }
    ReadBodyStream(PR_BODY, list);
}

TZemMapiMessageMail::TZemMapiMessageMail() = default;
TZemMapiMessageMail::~TZemMapiMessageMail() = default;

TZemSender& TZemMapiMessageMail::GetSender() {
    if (!m_sender) {
        m_sender = std::make_unique<TZemSender>(*this);
    }
    return *m_sender;
}

void TZemMapiMessageMail::CreateFromProps(const TZemPropValues& values) {
    TZemMapiMessage::CreateFromProps(values);
    m_recipients = std::make_unique<TZemRecipients>(*this);
    SubmitTime = MapiTimeValue(values, PR_CLIENT_SUBMIT_TIME);
    DeliveryTime = MapiTimeValue(values, PR_MESSAGE_DELIVERY_TIME);
    const std::int32_t importance = values.GetInteger(PR_IMPORTANCE, 1);
    Importance = importance >= 0 && importance <= 2 ? importance : 1;
    const std::int32_t format = values.GetInteger(PR_MSG_EDITOR_FORMAT, 0);
    EditorFormat = format >= 1 && format <= 3 ? format : 0;
    // Without the flag the table is read; with it false, never.
    HasAttachments = !values.HasValue(PR_HASATTACH) || values.GetBoolean(PR_HASATTACH);
    m_attachments = std::make_unique<TZemAttachments>(*this);
}

}  // namespace MailReaders
