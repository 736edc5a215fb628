#include "mapi/Attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "Zem/ErrorLog.h"
#include "mapi/AddrBook.h"
#include "mapi/MailProfiles.h"
#include "mapi/MapiSession.h"

namespace MailReaders {
namespace {

struct TAttachmentSettings {
    std::mutex mutex;
    TZemAttachment::TReferenceFilter filter;             // guarded by mutex
    std::function<void(const std::string&)> beforeOpen;  // guarded by mutex
    std::string untitled = "Untitled";                   // guarded by mutex
};

TAttachmentSettings& Settings() {
    static TAttachmentSettings settings;
    return settings;
}

// A referenced file read through the descriptor it was opened and checked with.
class TDescriptorMapiStream : public IMapiStream {
public:
    TDescriptorMapiStream(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
    ~TDescriptorMapiStream() override { ::close(m_fd); }
    TDescriptorMapiStream(const TDescriptorMapiStream&) = delete;
    TDescriptorMapiStream& operator=(const TDescriptorMapiStream&) = delete;
    HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override {
        const std::size_t wanted = std::min<std::uint32_t>(size, 0x40000000u);
        ssize_t count = 0;
        do {
            count = ::pread(m_fd, data, wanted, static_cast<off_t>(m_position));
        } while (count < 0 && errno == EINTR);
        if (read != nullptr) {
            *read = count > 0 ? static_cast<std::uint32_t>(count) : 0;
        }
        if (count < 0) {
            return platform::E_FAIL;
        }
        m_position += count;
        return S_OK;
    }
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override {
        const std::int64_t base = origin == platform::STREAM_SEEK_CUR   ? m_position
                                  : origin == platform::STREAM_SEEK_END ? m_size
                                                                        : 0;
        if (base + move < 0) {
            return platform::E_INVALIDARG;
        }
        m_position = base + move;
        if (newPosition != nullptr) {
            *newPosition = static_cast<std::uint64_t>(m_position);
        }
        return S_OK;
    }

private:
    int m_fd;
    std::int64_t m_size;
    std::int64_t m_position = 0;
};

// Opens the file a reference names once, for reading: the last component is never followed,
// only a regular file is read (a pipe or a device could block or never end), and the file the
// descriptor really stands for must pass the filter too, so that a folder of the path swapped
// for a link after the filter judged it leads nowhere. Null when refused or not there.
std::shared_ptr<IMapiStream> OpenReferencedFile(const std::string& path,
                                                const TZemAttachment::TReferenceFilter& filter) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::string real(4096, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), real.data(), real.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= real.size()) {
        ::close(fd);
        return nullptr;
    }
    real.resize(static_cast<std::size_t>(length));
    if (real != path && !filter(real)) {
        Zem::LogError("TZemAttachment.Open", "A referenced file was not read: " + path +
                                                 " leads to " + real +
                                                 ", outside what may be read");
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<TDescriptorMapiStream>(fd, static_cast<std::int64_t>(info.st_size));
}

std::string ExtensionOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return fileName.substr(dot);
}

}  // namespace

TZemRecipient::TZemRecipient(const TZemPropValues& row)
    : DisplayName(row.GetString(PR_DISPLAY_NAME)),
      EmailAddress(row.GetString(PR_EMAIL_ADDRESS)),
      SMTPAddress(row.GetString(PR_SMTP_ADDRESS)) {
    if (!row.HasValue(PR_SMTP_ADDRESS) && row.GetString(PR_ADDRTYPE) == "SMTP") {
        SMTPAddress = EmailAddress;
    }
    const std::int32_t type = row.GetInteger(PR_RECIPIENT_TYPE);
    Kind = type == 2 ? 1 : type == 3 ? 2 : 0;
}

TZemRecipients::~TZemRecipients() = default;

std::vector<std::unique_ptr<TZemRecipient>> TZemRecipients::ReadItems() {
    std::shared_ptr<IMapiMessage> message = m_message.GetInterface();
    std::shared_ptr<IMapiTable> table;
    const HRESULT result = message->GetRecipientTable(0, table);
    TZemRows rows(
        CheckedTable(result, table, message.get()),
        {PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SMTP_ADDRESS, PR_RECIPIENT_TYPE});
    std::vector<std::unique_ptr<TZemRecipient>> recipients;
    for (; !rows.Eof(); rows.Next()) {
        recipients.push_back(std::make_unique<TZemRecipient>(rows.GetRow()));
    }
    return recipients;
}

TZemSender::TZemSender(TZemMapiMessageMail& message) : m_message(message) {
    try {
        std::shared_ptr<IMapiMessage> open = message.GetInterface();
        const TZemPropValues values = TZemPropValues::Create(
            *open,
            {PR_SENDER_NAME, PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS, PR_SENDER_ENTRYID});
        Name = values.GetString(PR_SENDER_NAME);
        AddressType = values.GetString(PR_SENDER_ADDRTYPE);
        EmailAddress = values.GetString(PR_SENDER_EMAIL_ADDRESS);
        if (const TEntryIdBytes* id = values.GetBinary(PR_SENDER_ENTRYID)) {
            EntryID.SetData(*id);
        }
    } catch (const EZemMapiError&) {
    }
}

std::string TZemSender::GetSMTPAddress() {
    if (!m_smtpAddress.empty()) {
        return m_smtpAddress;
    }
    if (AddressType == "SMTP") {
        m_smtpAddress = EmailAddress;
        return m_smtpAddress;
    }
    TZemMapiSession* session = m_message.Session();
    if (EntryID.Size() == 0 || session == nullptr || session->Object() == nullptr) {
        return {};
    }
    try {
        std::uint32_t objectType = 0;
        std::shared_ptr<IMapiObject> object;
        if (session->Object()->OpenEntry(EntryID.Bytes(), TMapiInterface::MailUser,
                                         MAPI_BEST_ACCESS, objectType, object) >= 0) {
            if (auto user = std::dynamic_pointer_cast<IMapiMailUser>(object)) {
                const TZemPropValues values = TZemPropValues::Create(
                    *user, {PR_EMAIL_ADDRESS, PR_EMS_AB_PROXY_ADDRESSES, PR_ADDRTYPE});
                if (values.HasValue(PR_ADDRTYPE)) {
                    AddressType = values.GetString(PR_ADDRTYPE);
                }
                if (AddressType == "SMTP") {
                    m_smtpAddress = EmailAddress;
                } else if (values.HasValue(PR_EMS_AB_PROXY_ADDRESSES)) {
                    m_smtpAddress = GetPrimarySMTPAddress(
                        {PR_EMS_AB_PROXY_ADDRESSES, values.GetValue(PR_EMS_AB_PROXY_ADDRESSES)});
                }
            }
        }
    } catch (const std::exception& e) {
        Zem::LogUnexpectedException("TZemSender.GetSMTPAddress", &e);
        m_smtpAddress.clear();
    }
    return m_smtpAddress;
}

bool TZemSender::IsCurrentUser() {
    TZemMapiSession* session = m_message.Session();
    TZemMapiContact* identity = session != nullptr ? session->GetIdentity() : nullptr;
    if (EntryID.Size() > 0 && identity != nullptr) {
        return session->CompareEntryIDs(identity->EntryID, EntryID);
    }
    std::string own;
    GetMailAccountValue(4, "", own);
    return EmailAddress == own;
}

TZemAttachmentContent::TZemAttachmentContent() = default;
TZemAttachmentContent::TZemAttachmentContent(TZemAttachmentContent&&) noexcept = default;
TZemAttachmentContent::~TZemAttachmentContent() = default;

TZemAttachment::TZemAttachment(TZemMapiMessageMail& message, const TZemPropValues& row)
    : Number(row.GetInteger(PR_ATTACH_NUM)),
      DisplayName(row.GetString(PR_DISPLAY_NAME)),
      Extension(row.GetString(PR_ATTACH_EXTENSION)),
      Hidden(row.GetBoolean(PR_ATTACHMENT_HIDDEN)),
      FileName(row.GetString(PR_ATTACH_LONG_FILENAME)),
      ContentID(row.GetWideString(PR_ATTACH_CONTENT_ID_W)),
      MimeTag(row.GetString(PR_ATTACH_MIME_TAG)),
      ContentLocation(row.GetWideString(PR_ATTACH_CONTENT_LOCATION_W)),
      RenderingPosition(row.GetInteger(PR_RENDERING_POSITION, -1)),
      Size(row.GetInteger(PR_ATTACH_SIZE)),
      m_message(message) {
    if (FileName.empty()) {
        FileName = row.GetString(PR_ATTACH_FILENAME);
    }
    if (DisplayName.empty()) {
        DisplayName = FileName;
    }
    if (Extension.empty()) {
        Extension = ExtensionOf(FileName);
    }
    if (const TEntryIdBytes* key = row.GetBinary(PR_RECORD_KEY)) {
        RecordKey = MapiBinToHex(key->data(), key->size());
    }
}

void TZemAttachment::SetReferenceFilter(TReferenceFilter filter) {
    std::lock_guard<std::mutex> lock(Settings().mutex);
    Settings().filter = std::move(filter);
}

void TZemAttachment::SetReferenceOpenHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(Settings().mutex);
    Settings().beforeOpen = std::move(hook);
}

void TZemAttachment::SetUntitledCaption(const std::string& caption) {
    std::lock_guard<std::mutex> lock(Settings().mutex);
    Settings().untitled = caption;
}

std::shared_ptr<IMapiAttach> TZemAttachment::OpenAttach(std::uint32_t& method) {
    std::shared_ptr<IMapiMessage> message = m_message.GetInterface();
    std::shared_ptr<IMapiAttach> attach;
    CheckMapiResult(message->OpenAttach(static_cast<std::uint32_t>(Number),
                                        TMapiInterface::Attachment, 0, attach),
                    message.get());
    if (!attach) {
        throw EZemMapiErrorWithCode(platform::E_NOINTERFACE, message.get());
    }
    TMapiPropValue value{PR_ATTACH_METHOD, false};
    CheckMapiResult(HrGetOneProp(attach.get(), PR_ATTACH_METHOD, value), attach.get());
    const auto* number = std::get_if<std::int32_t>(&value.value);
    method = number != nullptr ? static_cast<std::uint32_t>(*number) : NO_ATTACHMENT;
    return attach;
}

std::int32_t TZemAttachment::GetKind() {
    std::uint32_t method = 0;
    OpenAttach(method);
    return method == ATTACH_EMBEDDED_MSG ? 0 : method == ATTACH_OLE ? 2 : 1;
}

bool TZemAttachment::IsInline() {
    switch (m_message.EditorFormat) {
        case 1:
            return false;
        case 3:
            return RenderingPosition >= 0 && GetKind() == 2;
        default:
            return !ContentID.empty() &&
                   (MimeTag == "image/gif" || MimeTag == "image/jpeg" || MimeTag == "image/bmp");
    }
}

std::string TZemAttachment::GetTitle() {
    if (!m_titleKnown) {
        m_title = DisplayName;
        if (m_title.empty() && GetKind() == 0) {
            TZemAttachmentContent content = Open();
            if (content.Message) {
                m_title = content.Message->Subject();
            }
        }
        if (m_title.empty()) {
            std::lock_guard<std::mutex> lock(Settings().mutex);
            m_title = Settings().untitled;
        }
        m_titleKnown = true;
    }
    return m_title;
}

TZemAttachmentContent TZemAttachment::Open() {
    TZemAttachmentContent content;
    std::uint32_t method = 0;
    std::shared_ptr<IMapiAttach> attach = OpenAttach(method);
    switch (method) {
        case ATTACH_BY_VALUE: {
            std::shared_ptr<IMapiObject> object;
            CheckMapiResult(
                attach->OpenProperty(PR_ATTACH_DATA_BIN, TMapiInterface::Stream, 0, object),
                attach.get());
            content.Stream = std::dynamic_pointer_cast<IMapiStream>(object);
            break;
        }
        case ATTACH_BY_REFERENCE:
        case ATTACH_BY_REF_RESOLVE: {
            TMapiPropValue value{PR_ATTACH_LONG_PATHNAME, false};
            CheckMapiResult(HrGetOneProp(attach.get(), PR_ATTACH_LONG_PATHNAME, value),
                            attach.get());
            const auto* path = std::get_if<std::string>(&value.value);
            TReferenceFilter filter;
            std::function<void(const std::string&)> beforeOpen;
            {
                std::lock_guard<std::mutex> lock(Settings().mutex);
                filter = Settings().filter;
                beforeOpen = Settings().beforeOpen;
            }
            if (path == nullptr || !filter || !filter(*path)) {
                break;  // a path the message names is not read unless the filter accepts it
            }
            if (beforeOpen) {
                beforeOpen(*path);
            }
            content.Stream = OpenReferencedFile(*path, filter);  // null: missing or refused
            break;
        }
        case ATTACH_EMBEDDED_MSG: {
            std::shared_ptr<IMapiObject> object;
            CheckMapiResult(
                attach->OpenProperty(PR_ATTACH_DATA_OBJ, TMapiInterface::Message, 0, object),
                attach.get());
            if (auto message = std::dynamic_pointer_cast<IMapiMessage>(object)) {
                std::unique_ptr<TZemMapiMessage> wrapper = TZemMapiMessage::Create(
                    motMailMessage, m_message.Session(), std::move(message));
                content.Message.reset(static_cast<TZemMapiMessageMail*>(wrapper.release()));
            }
            break;
        }
        default:
            break;
    }
    return content;
}

std::shared_ptr<IMapiStream> TZemAttachment::OpenStream() {
    return Open().Stream;
}

TZemAttachments::~TZemAttachments() = default;

std::vector<std::unique_ptr<TZemAttachment>> TZemAttachments::ReadItems() {
    std::vector<std::unique_ptr<TZemAttachment>> attachments;
    if (!m_message.HasAttachments) {
        return attachments;  // the table is never read
    }
    std::shared_ptr<IMapiMessage> message = m_message.GetInterface();
    std::shared_ptr<IMapiTable> table;
    const HRESULT result = message->GetAttachmentTable(0, table);
    TZemRows rows(
        CheckedTable(result, table, message.get()),
        {PR_ATTACH_NUM, PR_RECORD_KEY, PR_DISPLAY_NAME, PR_ATTACH_EXTENSION, PR_ATTACHMENT_HIDDEN,
         PR_ATTACH_FILENAME, PR_ATTACH_LONG_FILENAME, PR_RENDERING_POSITION, PR_ATTACH_CONTENT_ID_W,
         PR_ATTACH_CONTENT_LOCATION_W, PR_ATTACH_MIME_TAG, PR_ATTACH_SIZE});
    for (; !rows.Eof(); rows.Next()) {
        attachments.push_back(std::make_unique<TZemAttachment>(m_message, rows.GetRow()));
    }
    return attachments;
}

TZemAttachment* TZemAttachments::FindByRecordKey(const std::string& hex) {
    for (const auto& attachment : Items()) {
        if (attachment->RecordKey == hex) {
            return attachment.get();
        }
    }
    return nullptr;
}

}  // namespace MailReaders
