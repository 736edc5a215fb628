#include "crawlers/mail/EudoraIndexing.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "Zem/ClassRepository.h"
#include "Zem/DateTimeHelpers.h"
#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "Zem/ZlibStream.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/MailIndexingSupport.h"
#include "index/QueryComposer.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/mail/MboxMessages.h"
#include "readers/mail/MessageAddresses.h"
#include "readers/media/FileInfoRegistration.h"
#include "vcl/Exception.h"

namespace Crawlers {

using namespace IndexEngine;
using Readers::TMBOXMessage;
using Readers::TMBOXMessageBinaryBodyPart;
using Readers::TMBOXMessageBodyPart;
using Readers::TMBOXMessageHTMLBodyPart;
using Readers::TMBOXMessageMessageBodyPart;
using Readers::TMBOXMessageTextBodyPart;

const char kEudoraSeparator[] = "From ???@???";

namespace {

using TParts = std::vector<std::unique_ptr<TMBOXMessageBodyPart>>;

std::u16string Wide(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8);
}

std::u16string FromAnsi(const std::string& text) {
    return platform::AnsiToWide(text);
}

// The Eudora mail folder: the one the user chose, else the one Eudora's configuration names;
// empty without either.
std::string EudoraMailFolder() {
    try {
        return Readers::GetEudoraMailFolder(EudoraProfileToIndexSetting());
    } catch (const Readers::EEudoraNotFound&) {
        return {};
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text of each part in part order: HTML as plain text, every other text part (attached
// messages included) as it is.
std::u16string PartsText(const TParts& parts) {
    std::u16string text;
    for (const auto& part : parts) {
        if (auto* html = dynamic_cast<TMBOXMessageHTMLBodyPart*>(part.get())) {
            text += html->GetPlainText();
            text += u' ';
        } else if (dynamic_cast<TMBOXMessageTextBodyPart*>(part.get()) != nullptr) {
            text += part->GetText();
            text += u' ';
        }
    }
    return text;
}

// "H" or "T", the descriptor, the length of the text and the text: from the first HTML part,
// else the first plain-text part; fallback (the raw text) when there is neither. The blob is
// stored as UTF-8 and the length counts the text's bytes there, so that it cuts the text.
std::u16string BlobText(const TParts& parts, const std::string& descriptor,
                        const std::u16string* fallback) {
    bool isHTML = false;
    const std::int32_t body = Readers::FindMessageBodyPart(parts, isHTML);
    std::u16string text;
    if (body >= 0) {
        text = parts[body]->GetText();
    } else if (fallback != nullptr) {
        text = *fallback;
    } else {
        return {};
    }
    return FromAnsi((body >= 0 && isHTML ? "H" : "T") + descriptor +
                    std::to_string(platform::Utf16ToUtf8(text).size()) + "|") +
           text;
}

// The stored form of a blob text: "ZS" 01 00 and the text (UTF-8) compressed; no data for an
// empty text.
std::string CompressedBlob(const std::u16string& text) {
    if (text.empty()) {
        return {};
    }
    const std::string bytes = platform::Utf16ToUtf8(text);
    vcl::TMemoryStream source;
    source.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    source.SetPosition(0);
    vcl::TMemoryStream target;
    Zem::ZlibCompressStream(source, target);
    return std::string(static_cast<const char*>(target.Memory()),
                       static_cast<std::size_t>(target.GetSize()));
}

// The fields of a message (or an attached message) from its headers.
void FillEudoraMailFields(TDesktopIndexCustomFieldsListWrapper& fields, const std::string& from,
                          const std::string& to, const std::string& importance, double date,
                          const std::string& subject, IStopCheck& stop) {
    fields.AddField(Fields::kTopic, static_cast<std::int64_t>(otEMails));
    fields.AddField(MailFields::kEmailType, static_cast<std::int64_t>(kEmailTypeEudora));
    fields.AddField(MailFields::kEmailSubject, FromAnsi(subject));
    std::string name;
    std::string address;
    Readers::SplitEmailAddress(from, name, address);
    fields.AddField(MailFields::kEmailFrom, FromAnsi(name), kEmailMiniKeywordExtractor, false,
                    &stop, FromAnsi(address));
    std::string addresses;
    std::string names;
    Readers::SplitEmailAddressList(to, addresses, names);
    fields.AddField(MailFields::kEmailTo, FromAnsi(names), kEmailMiniKeywordExtractor, false, &stop,
                    FromAnsi(Zem::Trim(addresses)));
    fields.AddField(MailFields::kEmailDateSent, TDateValue{date});
    fields.AddField(Fields::kFileDate, TDateValue{date});
    fields.AddField(MailFields::kEmailDateReceived, TDateValue{date});
    fields.AddField(MailFields::kEmailImportance, MailImportance(importance));
}

// The keywords of the subject, sender and receivers fields, then the mailbox name.
void AddHeaderKeywords(TDesktopIndexStringsAdapterWrapper& keywords,
                       const TDesktopIndexCustomFieldsListWrapper& fields,
                       const std::string& mailboxName) {
    for (std::int32_t id :
         {MailFields::kEmailSubject, MailFields::kEmailFrom, MailFields::kEmailTo}) {
        const std::int32_t at = fields.IndexOfID(id);
        if (at >= 0) {
            keywords.AddCustomField(fields.GetItem(at));
        }
    }
    keywords.AddWideText(Wide(mailboxName), nullptr, nullptr);
}

void DeleteDocumentAt(TDesktopIndex& index, const std::string& uri) {
    const std::int32_t existing = index.FindDocument(Wide(uri));
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
}

double DocumentDate(double messageDate) {
    return messageDate < 0 ? Zem::NowLocal() : messageDate;
}

// The URI names a message of the mailbox ("eudora:/" + file + "/" + digits): the offset, or -1
// for anything else (an attachment, another mailbox).
std::int64_t MessageOffsetOf(const std::u16string& uri, const std::u16string& mailboxPrefix) {
    if (uri.size() <= mailboxPrefix.size() ||
        uri.compare(0, mailboxPrefix.size(), mailboxPrefix) != 0) {
        return -1;
    }
    std::int64_t offset = 0;
    for (std::size_t i = mailboxPrefix.size(); i < uri.size(); ++i) {
        if (uri[i] < u'0' || uri[i] > u'9' || offset > 0xFFFFFFFFll) {
            return -1;
        }
        offset = offset * 10 + (uri[i] - u'0');
    }
    return offset;
}

enum class TMailboxState { kEmpty, kMailbox, kDamaged };

// An empty file, a mailbox (it opens with the separator line) or a file that cannot be read
// as one (unreadable, or other bytes).
TMailboxState CheckMailbox(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return TMailboxState::kDamaged;
    }
    std::string head(sizeof kEudoraSeparator - 1, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.gcount() == 0) {
        return TMailboxState::kEmpty;
    }
    return head == kEudoraSeparator ? TMailboxState::kMailbox : TMailboxState::kDamaged;
}

// The message size of a document's EmailStoreID (its last field); -1 when it has none.
std::int64_t StoredMessageSize(TDesktopIndex& index, std::int32_t id) {
    TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    std::u16string text;
    if (!index.GetDocumentFields(id, false, values, {MailFields::kEmailStoreID}, data, false, date,
                                 uri) ||
        values.empty() || !GetStoredText(values[0].value, text)) {
        return -1;
    }
    const std::string size = platform::Utf16ToUtf8(text.substr(text.rfind(u'|') + 1));
    if (size.empty() || size.size() > 10 ||
        size.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoll(size);
}

}  // namespace

double EudoraFileTimeStamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    const double seconds = static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    return Zem::UTCToLocalDateTime(Zem::UnixToDateTime(info.st_mtim.tv_sec) + seconds / 86400.0);
}

std::string EudoraMessageURI(const std::string& mailboxFile, std::uint32_t offset) {
    return "eudora:/" + mailboxFile + "/" + std::to_string(offset);
}

// ---------------------------------------------------------------------------------------------
// The crawl

TEudoraMailCrawlingOperation::TEudoraMailCrawlingOperation() = default;

TEudoraMailCrawlingOperation::TEudoraMailCrawlingOperation(const std::string& mailFolder)
    : m_baseLocation(mailFolder) {}

vcl::TClass TEudoraMailCrawlingOperation::StaticClass() {
    using Self = TEudoraMailCrawlingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<Self>("BaseLocation", &Self::GetBaseLocation, &Self::SetBaseLocation),
    }};
    static const vcl::TClassInfo info{
        "TEudoraMailCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TEudoraMailCrawlingOperation::GetKey() {
    return "eudora:" + m_baseLocation;
}

bool TEudoraMailCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return Readers::IsEudoraAvailable() && IndexEudoraMailsSetting();
}

bool TEudoraMailCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    auto* tree = new Readers::TEudoraFolderTree(m_baseLocation);
    tree->AddRef();
    std::vector<Readers::TEudoraFolder*> stack;
    for (auto it = tree->Roots.rbegin(); it != tree->Roots.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        Readers::TEudoraFolder* folder = stack.back();
        stack.pop_back();
        if (Zem::EndsWith(folder->FilePath, ".mbx", false)) {
            QueueOperation(new TEudoraMBXCrawlingOperation(folder->FilePath, folder->GetPath()), 0);
        }
        for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    tree->Release();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The file-unchanged test

namespace {

// True when the mailbox file still has the crawl's time stamp and its folder is indexed;
// a changed or missing file queues a new crawl of the mail folder.
bool MailboxUnchanged(const std::string& file, double stamp, const std::string& mailFolder) {
    if (EudoraFileTimeStamp(file) == stamp && stamp != 0) {
        Readers::TEudoraFolderTree tree(mailFolder);
        const Readers::TEudoraFolder* folder = tree.FindFolder(file);
        return folder != nullptr && TOptionEmailsFrm::IsEudoraFolderIndexed(*folder);
    }
    QueueOperation(new TEudoraMailCrawlingOperation(mailFolder), 0);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mailbox crawl

TEudoraMBXCrawlingOperation::TEudoraMBXCrawlingOperation() = default;

TEudoraMBXCrawlingOperation::TEudoraMBXCrawlingOperation(const std::string& mailboxFile,
                                                         const std::string& eudoraFolder) {
    m_filePath = mailboxFile;
    m_fileTimeStamp = EudoraFileTimeStamp(mailboxFile);
    m_eudoraFolder = eudoraFolder;
}

vcl::TClass TEudoraMBXCrawlingOperation::StaticClass() {
    using Self = TEudoraMBXCrawlingOperation;
    using P = TMailMessageProperty;
    static const vcl::TPropertyTable props =
        MailMessagePropertyTable<Self, P::FilePath, P::FileTimeStamp, P::EudoraFolder>();
    static const vcl::TClassInfo info{
        "TEudoraMBXCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TEudoraMBXCrawlingOperation::GetStatusText() {
    const std::string name = m_filePath.substr(m_filePath.rfind('/') + 1);
    return "Scanning the Eudora folder " + name.substr(0, name.rfind('.'));
}

std::string TEudoraMBXCrawlingOperation::GetDoneText() {
    return "Eudora folder scan finished";
}

bool TEudoraMBXCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string mailFolder = EudoraMailFolder();
    if (!Readers::IsEudoraAvailable() || !IsFolder(mailFolder)) {
        return false;
    }
    return MailboxUnchanged(m_filePath, m_fileTimeStamp, mailFolder);
}

bool TEudoraMBXCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    TDesktopIndex& index = CrawlerIndex();
    // The documents of this mailbox, each checked against its own URI: its messages, and the
    // attachments, which are kept exactly while their message is.
    const std::string criteria = ComposeQuery(
        "", {{FieldNames::kTopic, std::to_string(static_cast<int>(otEMails)), false, false, false},
             {FieldNames::kEmailType, std::to_string(kEmailTypeEudora), false, false, false}});
    const std::u16string mailboxPrefix = Wide("eudora:/" + m_filePath + "/");
    std::vector<std::int32_t> before;
    std::vector<std::pair<std::int32_t, std::u16string>> attachments;
    for (std::int32_t id :
         FindDocumentsInLocationFolder("eudora:" + MailLocationFolder(m_eudoraFolder), criteria)) {
        std::u16string uri;
        if (!ReadDocumentURI(index, id, uri)) {
            continue;
        }
        if (MessageOffsetOf(uri, mailboxPrefix) >= 0) {
            before.push_back(id);
        } else if (uri.compare(0, mailboxPrefix.size(), mailboxPrefix) == 0) {
            before.push_back(id);
            attachments.emplace_back(id, uri);
        }
    }

    Readers::TMBOXFolderMessages mailbox(m_filePath);
    mailbox.SetSeparator(kEudoraSeparator);
    Readers::TMBOXPositions positions;
    std::vector<std::string> subjects;
    const TMailboxState state = CheckMailbox(m_filePath);
    if (state == TMailboxState::kMailbox) {
        mailbox.ScanMessages(positions, &subjects, 0);
    }
    if (state == TMailboxState::kDamaged) {
        Zem::LogError(ClassName(), "The mailbox " + m_filePath +
                                       " cannot be read as a mailbox; its mail is kept as indexed");
        return true;
    }
    const double stamp = EudoraFileTimeStamp(m_filePath);
    const std::string name = m_filePath.substr(m_filePath.rfind('/') + 1);
    const std::string mailboxName = name.substr(0, name.rfind('.'));
    std::vector<std::int32_t> after;
    std::set<std::u16string> present;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i].Offset > 0xFFFFFFFFll || positions[i].Length > 0xFFFFFFFFll) {
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(positions[i].Offset);
        const std::string uri = EudoraMessageURI(m_filePath, offset);
        std::int32_t id = index.FindDocument(Wide(uri));
        // A message is known by its offset and its size: after a compaction another message
        // may begin at the offset of an indexed one.
        if (id != -1 && StoredMessageSize(index, id) != positions[i].Length) {
            id = -1;
        }
        if (id == -1) {
            QueueOperation(new TEudoraMailIndexingOperation(
                               offset, i < subjects.size() ? subjects[i] : std::string(),
                               m_eudoraFolder, mailboxName, m_filePath,
                               static_cast<std::uint32_t>(positions[i].Length), stamp),
                           0);
        } else {
            after.push_back(id);
            present.insert(Wide(uri) + u'/');
        }
    }
    for (const auto& [id, uri] : attachments) {
        const std::size_t slash = uri.find(u'/', mailboxPrefix.size());
        if (slash != std::u16string::npos && present.count(uri.substr(0, slash + 1)) != 0) {
            after.push_back(id);
        }
    }
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, false, otEMails, &after), 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The message operations' base

TEudoraMessageOperation::TEudoraMessageOperation() = default;

TEudoraMessageOperation::TEudoraMessageOperation(TIndexingOperationPriority priority)
    : TMailIndexingOperation(priority) {}

vcl::TClass TEudoraMessageOperation::StaticClass() {
    static const vcl::TClassInfo info{"TEudoraMessageOperation",
                                      TMailIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

bool TEudoraMessageOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (!Readers::IsEudoraAvailable() || !IndexEudoraMailsSetting()) {
        return false;
    }
    const std::string mailFolder = EudoraMailFolder();
    if (!IsFolder(mailFolder)) {
        return false;
    }
    return MailboxUnchanged(m_messageFile, m_fileTimeStamp, mailFolder);
}

std::unique_ptr<TMBOXMessage> TEudoraMessageOperation::LoadMessage() const {
    std::unique_ptr<TMBOXMessage> message =
        Readers::LoadMBOXMessage(m_messageFile, m_messageOffset, m_messageSize, kEudoraSeparator);
    if (message == nullptr) {
        return nullptr;
    }
    message->Parse();
    const std::string mailFolder = EudoraMailFolder();
    if (!mailFolder.empty()) {
        message->ExtractConvertedAttachments(Readers::GetEudoraAttachmentFolder(mailFolder));
    }
    return message;
}

std::string TEudoraMessageOperation::StoreID() const {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%.15g", m_fileTimeStamp);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%X", m_messageOffset);
    return m_messageFile + "|" + stamp + "|" + offset + "|" + std::to_string(m_messageSize);
}

std::string TEudoraMessageOperation::MessageLocation() const {
    return "eudora:" + MailLocationFolder(m_eudoraFolder) + "/" + std::to_string(m_messageOffset);
}

std::string TEudoraMessageOperation::QueueAttachments(const TParts& parts,
                                                      const std::string& prefix) const {
    std::string entries;
    std::int32_t count = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string name;
        if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(parts[i].get())) {
            name = binary->Name;
        } else if (auto* attached = dynamic_cast<TMBOXMessageMessageBodyPart*>(parts[i].get())) {
            name = attached->GetSubject() + ".msg";
        } else {
            continue;
        }
        ++count;
        entries += std::to_string(name.size()) + "|" + name;
        QueueOperation(
            new TEudoraMailAttachmentIndexingOperation(
                m_messageOffset, m_eudoraFolder, prefix, static_cast<std::int32_t>(i),
                m_messageDateTime, name, m_folder, m_messageFile, m_messageSize, m_fileTimeStamp),
            0);
    }
    return std::to_string(count) + "|" + entries;
}

// ---------------------------------------------------------------------------------------------
// The message operation

TEudoraMailIndexingOperation::TEudoraMailIndexingOperation() = default;

TEudoraMailIndexingOperation::TEudoraMailIndexingOperation(
    std::uint32_t offset, const std::string& subject, const std::string& eudoraFolder,
    const std::string& mailboxName, const std::string& mailboxFile, std::uint32_t size,
    double fileTimeStamp) {
    SetSubject(subject);
    SetMessageOffset(offset);
    SetEudoraFolder(eudoraFolder);
    SetFolder(mailboxName);
    SetMessageFile(mailboxFile);
    SetFilePath(mailboxFile);
    SetMessageSize(size);
    SetFileTimeStamp(fileTimeStamp);
}

vcl::TClass TEudoraMailIndexingOperation::StaticClass() {
    using Self = TEudoraMailIndexingOperation;
    using P = TMailMessageProperty;
    static const vcl::TPropertyTable props =
        MailMessagePropertyTable<Self, P::FileTimeStamp, P::MessageOffset, P::MessageSize,
                                 P::Subject, P::MessageFile, P::FilePath, P::Folder,
                                 P::MessageDateTime, P::EudoraFolder>();
    static const vcl::TClassInfo info{
        "TEudoraMailIndexingOperation", TEudoraMessageOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TEudoraMailIndexingOperation::GetStatusText() {
    return "Indexing the Eudora message " + m_subject;
}

std::string TEudoraMailIndexingOperation::GetDoneText() {
    return "Eudora message indexed";
}

std::string TEudoraMailIndexingOperation::GetURI() const {
    return EudoraMessageURI(GetMessageFile(), GetMessageOffset());
}

bool TEudoraMailIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::unique_ptr<TMBOXMessage> message = LoadMessage();
    if (message == nullptr) {
        // The file is unchanged, yet the range holds no message: nothing to index there.
        Zem::LogError(ClassName(), "No message at " + GetURI());
        return true;
    }
    SetMessageDateTime(message->GetDate());
    m_subject = Readers::DecodeMIMEHeaderValue(message->GetHeader("Subject"));
    const double date = DocumentDate(GetMessageDateTime());
    TDesktopIndex& index = CrawlerIndex();
    TMailOperationStopCheck stop(*this);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    FillEudoraMailFields(fields, message->GetFrom(), message->GetTo(), message->GetImportance(),
                         GetMessageDateTime(), m_subject, stop);
    fields.AddField(MailFields::kEmailStoreID, Wide(StoreID()));
    fields.AddField(Fields::kDisplayFolder, Wide(GetFolder()));
    fields.AddField(Fields::kDocLocation, Wide(MessageLocation()), kMailDocLocationKeywordExtractor,
                    false, &stop);
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{0});
    fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
    TParts& parts = message->GetParts();
    fields.AddField(MailFields::kEmailHasAttachments,
                    static_cast<std::int64_t>(HasMailAttachmentParts(parts)));
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});

    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    std::u16string text = PartsText(parts);
    const std::u16string raw = FromAnsi(message->RawText);
    if (TrimWideText(text).empty()) {
        text = raw;
    }
    if (!keywords->AddWideText(text, nullptr, &stop)) {
        return false;
    }
    AddHeaderKeywords(*keywords, fields, GetFolder());
    const std::string uri = GetURI();
    DeleteDocumentAt(index, uri);
    const std::string descriptor = QueueAttachments(parts, "");
    const std::string blob = CompressedBlob(BlobText(parts, descriptor, &raw));
    const std::int32_t id =
        index.AddDocumentFromStrings(Wide(uri), blob.empty() ? nullptr : blob.data(), date,
                                     static_cast<std::int32_t>(blob.size()), &fields,
                                     vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get()), this);
    return id != -1;
}

// ---------------------------------------------------------------------------------------------
// The attachment operation

TEudoraMailAttachmentIndexingOperation::TEudoraMailAttachmentIndexingOperation()
    : TEudoraMessageOperation(iopBelowNormal) {}

TEudoraMailAttachmentIndexingOperation::TEudoraMailAttachmentIndexingOperation(
    std::uint32_t offset, const std::string& eudoraFolder, const std::string& prefix,
    std::int32_t partIndex, double messageDate, const std::string& name,
    const std::string& mailboxName, const std::string& mailboxFile, std::uint32_t size,
    double fileTimeStamp)
    : TEudoraMessageOperation(iopBelowNormal) {
    SetAttachmentName(name);
    SetAttachmentIndex(partIndex);
    SetAttachmentPrefix(prefix);
    SetMessageOffset(offset);
    SetEudoraFolder(eudoraFolder);
    SetMessageDateTime(messageDate);
    SetFolder(mailboxName);
    SetMessageFile(mailboxFile);
    SetFilePath(mailboxFile);
    SetMessageSize(size);
    SetFileTimeStamp(fileTimeStamp);
}

vcl::TClass TEudoraMailAttachmentIndexingOperation::StaticClass() {
    using Self = TEudoraMailAttachmentIndexingOperation;
    using P = TMailMessageProperty;
    static const vcl::TPropertyTable props =
        MailMessagePropertyTable<Self, P::FilePath, P::AttachmentName, P::MessageFile,
                                 P::MessageDateTime, P::Folder, P::FileTimeStamp, P::MessageOffset,
                                 P::MessageSize, P::AttachmentIndex, P::AttachmentPrefix,
                                 P::EudoraFolder>();
    static const vcl::TClassInfo info{
        "TEudoraMailAttachmentIndexingOperation", TEudoraMessageOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TEudoraMailAttachmentIndexingOperation::GetStatusText() {
    return "Indexing the Eudora attachment " + m_attachmentName;
}

std::string TEudoraMailAttachmentIndexingOperation::GetDoneText() {
    return "Eudora attachment indexed";
}

std::string TEudoraMailAttachmentIndexingOperation::GetURI() const {
    return EudoraMessageURI(GetMessageFile(), GetMessageOffset()) + "/" + m_attachmentName;
}

bool TEudoraMailAttachmentIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::unique_ptr<TMBOXMessage> message = LoadMessage();
    if (message == nullptr) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    const std::string uri = GetURI();
    DeleteDocumentAt(index, uri);
    const double date = DocumentDate(GetMessageDateTime());
    // The part: the prefix names the attached messages that enclose it, outermost first.
    TParts* parts = &message->GetParts();
    std::size_t start = 0;
    while (start < m_attachmentPrefix.size()) {
        const std::size_t bar = m_attachmentPrefix.find('|', start);
        if (bar == std::string::npos) {
            return true;
        }
        const std::string number = m_attachmentPrefix.substr(start, bar - start);
        start = bar + 1;
        if (number.empty() || number.size() > 6 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return true;
        }
        const std::size_t at = std::stoul(number);
        auto* enclosing = at < parts->size()
                              ? dynamic_cast<TMBOXMessageMessageBodyPart*>((*parts)[at].get())
                              : nullptr;
        if (enclosing == nullptr) {
            return true;
        }
        parts = &enclosing->Parts;
    }
    if (m_attachmentIndex < 0 || static_cast<std::size_t>(m_attachmentIndex) >= parts->size()) {
        return true;
    }
    TMBOXMessageBodyPart& part = *(*parts)[m_attachmentIndex];
    TMailOperationStopCheck stop(*this);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TDesktopIndexKeywordSources sources;
    std::u16string blobText;
    fields.AddField(MailFields::kEmailStoreID,
                    Wide(StoreID() + "|" + m_attachmentPrefix + std::to_string(m_attachmentIndex)));
    if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(&part)) {
        FillEudoraMailFields(fields, message->GetFrom(), message->GetTo(), message->GetImportance(),
                             GetMessageDateTime(), m_attachmentName, stop);
        fields.AddField(Fields::kDisplayFolder, Wide(GetFolder()));
        fields.AddField(Fields::kDocLocation, Wide(MessageLocation() + "|" + m_attachmentName),
                        kMailDocLocationKeywordExtractor, false, &stop);
        fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
        fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
        const std::string extension = NameExtension(m_attachmentName);
        fields.AddField(MailFields::kEmailAttachExt, FromAnsi(extension));
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{0});
        fields.AddField(Fields::kFileSize, static_cast<std::int64_t>(binary->Content.GetSize()));
        std::string title;
        const std::int32_t result = ExtractMailAttachment(binary->Content, extension, *this,
                                                          sources, *keywords, fields, title);
        if (result == Readers::arCancelled) {
            return false;
        }
        if (result == Readers::arRejected) {
            return true;
        }
        fields.AddField(Fields::kFileIndexedContent, static_cast<std::int64_t>(result));
        keywords->AddText(m_attachmentName, nullptr, nullptr);
        fields.AddField(MailFields::kEmailHasAttachments, std::int64_t{0});
        blobText = u"0|";
    } else if (auto* attached = dynamic_cast<TMBOXMessageMessageBodyPart*>(&part)) {
        FillEudoraMailFields(fields, attached->GetFrom(), attached->GetTo(),
                             attached->GetImportance(),
                             Readers::ParseMailDate(attached->GetDateText()),
                             Readers::DecodeMIMEHeaderValue(attached->GetSubject()), stop);
        if (!keywords->AddWideText(attached->GetText(), nullptr, &stop)) {
            return false;
        }
        fields.AddField(Fields::kDisplayFolder, Wide(GetFolder()));
        fields.AddField(Fields::kDocLocation,
                        Wide(MessageLocation() + "|" + std::to_string(m_attachmentIndex)),
                        kMailDocLocationKeywordExtractor, false, &stop);
        fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
        fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});
        const bool nested = HasMailAttachmentParts(attached->Parts);
        fields.AddField(MailFields::kEmailHasAttachments, static_cast<std::int64_t>(nested));
        std::string descriptor = "0|";
        if (nested) {
            descriptor = QueueAttachments(
                attached->Parts, m_attachmentPrefix + std::to_string(m_attachmentIndex) + "|");
        }
        blobText = BlobText(attached->Parts, descriptor, nullptr);
    } else {
        return true;
    }
    AddHeaderKeywords(*keywords, fields, GetFolder());
    sources.Add(std::make_unique<TDesktopIndexStringsAdapterKeywordSource>(
        vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get())));
    const std::string blob = CompressedBlob(blobText);
    const std::int32_t id =
        index.AddDocument(Wide(uri), blob.empty() ? nullptr : blob.data(), date,
                          static_cast<std::int32_t>(blob.size()), &fields, &sources, this);
    return id != -1;
}

void RegisterEudoraOperations() {
    Zem::RegisterRepositoryClasses({TEudoraMailCrawlingOperation::StaticClass(),
                                    TEudoraMBXCrawlingOperation::StaticClass(),
                                    TEudoraMailIndexingOperation::StaticClass(),
                                    TEudoraMailAttachmentIndexingOperation::StaticClass()});
}

}  // namespace Crawlers
