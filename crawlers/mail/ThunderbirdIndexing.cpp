#include "crawlers/mail/ThunderbirdIndexing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "Zem/ClassRepository.h"
#include "Zem/ZlibStream.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/FileInfoKeywordSource.h"
#include "crawlers/KeywordCollector.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexingSupport.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/FileInfo.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/mail/MboxMessages.h"
#include "readers/mail/MessageAddresses.h"
#include "readers/media/FileInfoRegistration.h"
#include "vcl/Stream.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;
using Readers::TMBOXMessage;
using Readers::TMBOXMessageBinaryBodyPart;
using Readers::TMBOXMessageBodyPart;
using Readers::TMBOXMessageHTMLBodyPart;
using Readers::TMBOXMessageMessageBodyPart;
using TParts = std::vector<std::unique_ptr<TMBOXMessageBodyPart>>;

namespace {

constexpr char kSeparator[] = "From - ";
// Newer summaries give a message's size without its separator line: a range is read this much
// further, and whatever follows the message's end is split off at the next separator.
constexpr std::int64_t kSeparatorSlack = 1024;
// A summary's size is not trusted beyond this: a message larger is read this far.
constexpr std::int64_t kMaxMessageRead = 256LL << 20;
constexpr std::int64_t kEmailTopic = 6;
constexpr std::int64_t kThunderbirdType = 3;
// Attached messages inside attached messages are followed this deep.
constexpr std::size_t kMaxPrefixDepth = 8;

// The operation's cancel state as the keyword extractors poll it.
class TOperationStop : public IStopCheck {
public:
    explicit TOperationStop(const TIndexingOperation& operation) : m_operation(operation) {}
    bool StopRequested() override { return m_operation.IsCancelled(); }

private:
    const TIndexingOperation& m_operation;
};

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::int64_t ReadLength(std::uint32_t size) {
    return std::min(static_cast<std::int64_t>(size) + kSeparatorSlack, kMaxMessageRead);
}

double NowUTC() {
    return 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
}

std::u16string Wide(const std::string& ansi) {
    return platform::AnsiToWide(ansi);
}

std::string WithoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? path
               : path.substr(0, dot);
}

std::string AttachmentNameOf(const TMBOXMessageBodyPart& part) {
    if (const auto* binary = dynamic_cast<const TMBOXMessageBinaryBodyPart*>(&part)) {
        return binary->Name;
    }
    const auto& message = static_cast<const TMBOXMessageMessageBodyPart&>(part);
    return message.GetSubject() + ".eml";
}

// A name in a location: a "/" would add a folder.
std::string LocationName(std::string name) {
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

// The text of every part in order (HTML as plain text, binary parts left out).
std::u16string BodyText(const TParts& parts) {
    std::u16string text;
    for (const auto& part : parts) {
        if (auto* html = dynamic_cast<TMBOXMessageHTMLBodyPart*>(part.get())) {
            text += html->GetPlainText();
        } else if (dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get()) == nullptr) {
            text += part->GetText();
        } else {
            continue;
        }
        text += u"\n";
    }
    return text;
}

// The content blob's text: kind letter, descriptor, body length, "|", body (UTF-8; the length
// counts the body's bytes). Empty for no blob.
std::string BlobText(const TParts& parts, const std::string& descriptor) {
    bool isHTML = false;
    const std::int32_t index = Readers::FindMessageBodyPart(parts, isHTML);
    if (index < 0) {
        return descriptor.empty() ? std::string() : "T" + descriptor + "0|";
    }
    const std::string body =
        platform::Utf16ToUtf8(parts[static_cast<std::size_t>(index)]->GetText());
    return std::string(isHTML ? "H" : "T") + descriptor + std::to_string(body.size()) + "|" + body;
}

std::string Compress(const std::string& text) {
    vcl::TMemoryStream source;
    source.Write(text.data(), static_cast<std::int32_t>(text.size()));
    source.SetPosition(0);
    vcl::TMemoryStream target;
    if (!Zem::ZlibCompressStream(source, target)) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(target.GetSize()), '\0');
    target.SetPosition(0);
    target.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

// From: the name (the address without one), the address as keyword suffix. To: the names joined
// by "; ", the addresses as suffix.
void AddAddressFields(TDesktopIndexCustomFieldsListWrapper& fields, const std::string& from,
                      const std::string& to) {
    std::string name;
    std::string address;
    Readers::SplitEmailAddress(from, name, address);
    fields.AddField(MailFields::kEmailFrom, Wide(name), kEmailMiniKeywordExtractor, false, nullptr,
                    Wide(address));
    std::string addresses;
    std::string names;
    Readers::SplitEmailAddressList(to, addresses, names);
    fields.AddField(MailFields::kEmailTo, Wide(names), kEmailMiniKeywordExtractor, false, nullptr,
                    Wide(addresses));
}

void AddDates(TDesktopIndexCustomFieldsListWrapper& fields, double date) {
    fields.AddField(MailFields::kEmailDateSent, TDateValue{date});
    fields.AddField(Fields::kFileDate, TDateValue{date});
    fields.AddField(MailFields::kEmailDateReceived, TDateValue{date});
}

// The keywords of the subject, from and to fields.
void AddAddressKeywords(TDesktopIndexStringsAdapterWrapper& keywords,
                        const TDesktopIndexCustomFieldsListWrapper& fields) {
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const TDesktopIndexCustomFieldInfo& info = fields.GetItem(i);
        if (info.fieldID == MailFields::kEmailSubject || info.fieldID == MailFields::kEmailFrom ||
            info.fieldID == MailFields::kEmailTo) {
            keywords.AddCustomField(info);
        }
    }
}

bool MailIndexingAllowed() {
    return Readers::IsThunderbirdMailAvailable() &&
           App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexThunderbirdMails) &&
           !IsThunderbirdCrawlInProgress();
}

// The folder of the default profile found by the path without its extension, accepted by the
// folder filters.
bool FolderIndexed(const std::string& filePath) {
    auto* tree = new Readers::TTBFolderTree(Readers::GetThunderbirdDefaultProfileFolder());
    tree->AddRef();
    const Readers::TTBFolder* folder = tree->FindFolder(WithoutExtension(filePath));
    const bool indexed = folder != nullptr && TOptionEmailsFrm::IsThunderbirdFolderIndexed(*folder);
    tree->Release();
    return indexed;
}

// The shortest decimal text that reads back as the same date-time.
std::string FloatText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string StoreID(const std::string& mbox, double fileTime, const std::string& rowID,
                    std::uint32_t size) {
    return mbox + "|" + FloatText(fileTime) + "|" + rowID + "|" + std::to_string(size);
}

// Queues an attachment operation per attachment part, last to first; the descriptor's text.
std::string QueueAttachments(std::uint32_t offset, std::uint32_t size, const std::string& mbox,
                             const std::string& folder, double messageDate, double summaryDate,
                             const std::string& sender, const std::string& recipients,
                             const std::string& prefix, double fileTime, const TParts& parts) {
    std::string descriptor;
    std::int32_t count = 0;
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (!IsMailAttachmentPart(*parts[i])) {
            continue;
        }
        const std::string name = AttachmentNameOf(*parts[i]);
        descriptor += std::to_string(name.size()) + "|" + name;
        ++count;
        QueueOperation(
            new TThunderbirdMailAttachmentIndexingOperation(
                offset, size, mbox, name, folder, messageDate, static_cast<std::int32_t>(i), prefix,
                sender, recipients, summaryDate, fileTime),
            0);
    }
    return std::to_string(count) + "|" + descriptor;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TThunderbirdMailIndexingOperation

TThunderbirdMailIndexingOperation::TThunderbirdMailIndexingOperation(
    std::uint32_t offset, bool contentAvailable, double summaryDate, const std::string& recipients,
    const std::string& sender, const std::string& subject, const std::string& folderPath,
    const std::string& mboxPath, std::uint32_t size, double fileTime)
    : m_contentIsAvailable(contentAvailable) {
    m_fileTimeStamp = fileTime;
    m_messageSize = size;
    m_subject = subject;
    m_messageFile = mboxPath;
    m_filePath = mboxPath + (contentAvailable ? ".sbd" : ".msf");
    m_folder = folderPath;
    m_sender = sender;
    m_recipients = recipients;
    m_docDate = summaryDate;
    SetMessageOffset(offset);
}

TThunderbirdMailIndexingOperation::~TThunderbirdMailIndexingOperation() = default;

vcl::TClass TThunderbirdMailIndexingOperation::StaticClass() {
    using T = TThunderbirdMailIndexingOperation;
    using P = TMailMessageProperty;
    static const vcl::TPropertyTable props =
        MailMessagePropertyTable<T, P::FileTimeStamp, P::MessageOffset, P::MessageSize, P::Subject,
                                 P::MessageFile, P::FilePath, P::Folder, P::MessageDateTime,
                                 P::RowID, P::Sender, P::Recipients, P::DocDate>(
            {vcl::BooleanProperty<T>("ContentIsAvailable", &T::GetContentIsAvailable,
                                     &T::SetContentIsAvailable)});
    static const vcl::TClassInfo info{
        "TThunderbirdMailIndexingOperation", TMailIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<T>, &props};
    return &info;
}

void TThunderbirdMessageProperties::SetMessageOffset(std::uint32_t value) {
    m_messageOffset = value;
    m_rowID = HexOffset(value);
}

std::string TThunderbirdMailIndexingOperation::GetKey() {
    return ThunderbirdMessageURI(m_messageFile, m_messageOffset);
}

std::string TThunderbirdMailIndexingOperation::GetStatusText() {
    return "Indexing the Thunderbird message " + m_subject;
}

std::string TThunderbirdMailIndexingOperation::GetDoneText() {
    return "Thunderbird message indexed";
}

bool TThunderbirdMailIndexingOperation::CanExecute(std::uint32_t&) {
    if (!MailIndexingAllowed()) {
        return false;
    }
    if (m_contentIsAvailable && IsFile(m_messageFile)) {
        double age = 0;
        if (!GetFileDateUTC(m_messageFile, age) || age != m_fileTimeStamp) {
            QueueOperation(new TThunderbirdMailCrawlingOperation(
                               Readers::GetThunderbirdDefaultProfileFolder()),
                           0);
            return false;
        }
    }
    if (!Exists(m_filePath)) {
        return true;
    }
    return FolderIndexed(m_filePath);
}

void TThunderbirdMailIndexingOperation::ReadMessage() {
    if (m_messageRead || !m_contentIsAvailable) {
        return;
    }
    m_messageRead = true;
    m_message = Readers::LoadMBOXMessage(m_messageFile, m_messageOffset, ReadLength(m_messageSize),
                                         kSeparator);
    if (m_message == nullptr) {
        return;
    }
    m_message->Parse();
    m_messageDateTime = m_message->GetDate();
    const std::string raw = m_message->GetHeader("Subject");
    if (!raw.empty()) {
        m_subject = Readers::DecodeMIMEHeaderValue(raw);
    }
}

bool TThunderbirdMailIndexingOperation::Execute(std::uint32_t&) {
    ReadMessage();
    if (m_message == nullptr && m_contentIsAvailable) {
        return true;
    }
    double date = m_messageDateTime;
    if (m_message == nullptr) {
        date = m_docDate;
        m_messageDateTime = m_docDate;
    }
    if (date <= 0) {
        date = NowUTC();
    }
    TDesktopIndex& index = CrawlerIndex();
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    fields.AddField(Fields::kTopic, kEmailTopic);
    fields.AddField(MailFields::kEmailType, kThunderbirdType);
    fields.AddField(MailFields::kEmailSubject, Wide(m_subject));
    AddAddressFields(
        fields, !m_sender.empty() || m_message == nullptr ? m_sender : m_message->GetFrom(),
        !m_recipients.empty() || m_message == nullptr ? m_recipients : m_message->GetTo());
    AddDates(fields, m_messageDateTime);
    fields.AddField(MailFields::kEmailImportance, m_message != nullptr
                                                      ? MailImportance(m_message->GetImportance())
                                                      : std::int64_t{1});
    fields.AddField(
        MailFields::kEmailStoreID,
        platform::Utf8ToUtf16(StoreID(m_messageFile, m_fileTimeStamp, m_rowID, m_messageSize)));
    fields.AddField(Fields::kDisplayFolder, Wide(m_folder));
    fields.AddField(Fields::kDocLocation,
                    platform::Utf8ToUtf16(ThunderbirdFolderLocation(m_folder) + "/" + m_rowID),
                    kMailDocLocationKeywordExtractor);
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{0});
    fields.AddField(MailFields::kEmailOffline, std::int64_t{m_message == nullptr ? 1 : 0});
    fields.AddField(MailFields::kEmailDate, TDateValue{m_docDate});
    fields.AddField(
        MailFields::kEmailHasAttachments,
        std::int64_t{m_message != nullptr && HasMailAttachmentParts(m_message->GetParts())});
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});

    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), true));
    std::u16string body;
    if (m_message != nullptr) {
        body = BodyText(m_message->GetParts());
        if (body.empty()) {
            body = Wide(m_message->RawText);
        }
    }
    TOperationStop stop(*this);
    if (!keywords->AddWideText(body, nullptr, &stop)) {
        return false;
    }
    AddAddressKeywords(*keywords, fields);
    keywords->AddText(m_folder, nullptr, nullptr);

    const std::u16string uri = platform::Utf8ToUtf16(GetKey());
    const std::int32_t existing = index.FindDocument(uri);
    if (existing >= 0) {
        index.DeleteDocument(existing);
    }
    std::string blob;
    if (m_message != nullptr) {
        const std::string descriptor = QueueAttachments(
            m_messageOffset, m_messageSize, m_messageFile, m_folder, m_messageDateTime, m_docDate,
            m_sender, m_recipients, "", m_fileTimeStamp, m_message->GetParts());
        const std::string text = BlobText(m_message->GetParts(), descriptor);
        if (!text.empty()) {
            blob = Compress(text);
        }
    }
    const std::int32_t added = index.AddDocumentFromStrings(
        uri, blob.empty() ? nullptr : blob.data(), date, static_cast<std::int32_t>(blob.size()),
        &fields, vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get()), this);
    return added != -1;
}

// ---------------------------------------------------------------------------------------------
// TThunderbirdMailAttachmentIndexingOperation

TThunderbirdMailAttachmentIndexingOperation::TThunderbirdMailAttachmentIndexingOperation(
    std::uint32_t offset, std::uint32_t size, const std::string& mboxPath,
    const std::string& attachmentName, const std::string& folder, double messageDate,
    std::int32_t attachmentIndex, const std::string& prefix, const std::string& sender,
    const std::string& recipients, double summaryDate, double fileTime)
    : TMailIndexingOperation(iopBelowNormal) {
    m_filePath = mboxPath + ".sbd";
    m_attachmentName = attachmentName;
    m_messageFile = mboxPath;
    m_messageDateTime = messageDate;
    m_folder = folder;
    m_fileTimeStamp = fileTime;
    m_messageSize = size;
    m_attachmentIndex = attachmentIndex;
    m_attachmentPrefix = prefix;
    m_sender = sender;
    m_recipients = recipients;
    m_docDate = summaryDate;
    SetMessageOffset(offset);
}

vcl::TClass TThunderbirdMailAttachmentIndexingOperation::StaticClass() {
    using T = TThunderbirdMailAttachmentIndexingOperation;
    using P = TMailMessageProperty;
    static const vcl::TPropertyTable props =
        MailMessagePropertyTable<T, P::FilePath, P::AttachmentName, P::MessageFile,
                                 P::MessageDateTime, P::Folder, P::FileTimeStamp, P::MessageOffset,
                                 P::MessageSize, P::RowID, P::AttachmentIndex, P::AttachmentPrefix,
                                 P::Sender, P::Recipients, P::DocDate>();
    static const vcl::TClassInfo info{
        "TThunderbirdMailAttachmentIndexingOperation", TMailIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<T>, &props};
    return &info;
}

std::string TThunderbirdMailAttachmentIndexingOperation::GetKey() {
    return ThunderbirdMessageURI(m_messageFile, m_messageOffset) + "/" + m_attachmentPrefix +
           m_attachmentName;
}

std::string TThunderbirdMailAttachmentIndexingOperation::GetStatusText() {
    return "Indexing the Thunderbird attachment " + m_attachmentName;
}

std::string TThunderbirdMailAttachmentIndexingOperation::GetDoneText() {
    return "Thunderbird attachment indexed";
}

void TThunderbirdMailAttachmentIndexingOperation::Cancel() {
    __atomic_store_n(&m_cancelFlag, -1, __ATOMIC_RELAXED);
    TMailIndexingOperation::Cancel();
}

bool TThunderbirdMailAttachmentIndexingOperation::CanExecute(std::uint32_t&) {
    if (!MailIndexingAllowed() || !IsFile(m_messageFile)) {
        return false;
    }
    double age = 0;
    if (!GetFileDateUTC(m_messageFile, age) || age != m_fileTimeStamp) {
        return false;
    }
    return FolderIndexed(m_filePath);
}

bool TThunderbirdMailAttachmentIndexingOperation::Execute(std::uint32_t&) {
    std::unique_ptr<TMBOXMessage> message = Readers::LoadMBOXMessage(
        m_messageFile, m_messageOffset, ReadLength(m_messageSize), kSeparator);
    if (message == nullptr) {
        return true;
    }
    message->Parse();
    // The part list that holds the attachment: an attached message's, down the prefix's chain.
    TParts* parts = &message->GetParts();
    std::size_t depth = 0;
    for (std::size_t from = 0; from < m_attachmentPrefix.size();) {
        const std::size_t bar = m_attachmentPrefix.find('|', from);
        if (bar == std::string::npos || ++depth > kMaxPrefixDepth) {
            return true;
        }
        const std::size_t index =
            std::strtoul(m_attachmentPrefix.substr(from, bar - from).c_str(), nullptr, 10);
        auto* inner = index < parts->size()
                          ? dynamic_cast<TMBOXMessageMessageBodyPart*>((*parts)[index].get())
                          : nullptr;
        if (inner == nullptr) {
            return true;
        }
        parts = &inner->Parts;
        from = bar + 1;
    }
    if (m_attachmentIndex < 0 || static_cast<std::size_t>(m_attachmentIndex) >= parts->size()) {
        return true;
    }
    TMBOXMessageBodyPart& part = *(*parts)[static_cast<std::size_t>(m_attachmentIndex)];
    TDesktopIndex& index = CrawlerIndex();
    const std::u16string uri = platform::Utf8ToUtf16(GetKey());
    const std::int32_t existing = index.FindDocument(uri);
    if (existing >= 0) {
        index.DeleteDocument(existing);
    }
    const double date = m_messageDateTime > 0 ? m_messageDateTime : NowUTC();
    const std::string location =
        ThunderbirdFolderLocation(m_folder) + "/" + m_rowID + "|" + m_attachmentPrefix;
    const std::string storeID = StoreID(m_messageFile, m_fileTimeStamp, m_rowID, m_messageSize) +
                                "|" + m_attachmentPrefix + std::to_string(m_attachmentIndex);

    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), true));
    TDesktopIndexKeywordSources sources;
    TOperationStop stop(*this);
    std::string blobText;
    fields.AddField(Fields::kTopic, kEmailTopic);
    fields.AddField(MailFields::kEmailType, kThunderbirdType);

    if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(&part)) {
        AddAddressFields(fields, !m_sender.empty() ? m_sender : message->GetFrom(),
                         !m_recipients.empty() ? m_recipients : message->GetTo());
        AddDates(fields, m_messageDateTime);
        fields.AddField(MailFields::kEmailImportance, MailImportance(message->GetImportance()));
        fields.AddField(Fields::kDisplayFolder, Wide(m_folder));
        fields.AddField(Fields::kDocLocation,
                        platform::Utf8ToUtf16(location + LocationName(m_attachmentName)),
                        kMailDocLocationKeywordExtractor);
        fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
        fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
        const std::string extension = FileExtensionOf(m_attachmentName);
        fields.AddField(MailFields::kEmailAttachExt, Wide(extension));
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{0});
        fields.AddField(Fields::kFileSize, static_cast<std::int64_t>(binary->Content.GetSize()));
        Readers::TPropertyPairs values;
        Readers::TAttachmentOptions options;
        options.maxContentIndexingFileSize = SkipDocumentsLargerThanXMBSetting();
        binary->Content.SetPosition(0);
        __atomic_store_n(&m_cancelFlag, IsCancelled() ? -1 : 0, __ATOMIC_RELAXED);
        const std::int32_t outcome = Readers::ExtractAttachmentContent(
            [&sources](std::unique_ptr<Readers::TZemFileInfo> extractor) {
                Readers::TZemFileInfo* owned = extractor.release();
                if (owned->ContentIsUnicode()) {
                    sources.Add(std::make_unique<TZemFileInfoKeywordSource>(owned, true));
                } else {
                    sources.Add(std::make_unique<TZemFileInfoKeywordSourceAnsi>(owned, true));
                }
            },
            binary->Content, extension, &m_cancelFlag, false, values, options,
            Readers::GetFileInfoRepository());
        // Cancelled (a pause, a search, another topic first): the attachment is indexed when
        // the operation runs again; finished now, it would stay without a document, since its
        // message, already indexed, queues it no more.
        if (outcome == Readers::arCancelled) {
            return false;
        }
        if (outcome == Readers::arRejected) {
            return true;
        }
        fields.AddField(Fields::kFileIndexedContent, std::int64_t{outcome});
        if (outcome == Readers::arDone) {
            for (const auto& [name, value] : values) {
                if (name == "Content" && !keywords->AddText(value, nullptr, &stop)) {
                    return false;
                }
            }
        }
        if (!keywords->AddText(m_attachmentName, nullptr, &stop)) {
            return false;
        }
        fields.AddField(MailFields::kEmailSubject, Wide(m_attachmentName));
        fields.AddField(MailFields::kEmailHasAttachments, std::int64_t{0});
        blobText = "0|";
    } else {
        auto& attached = static_cast<TMBOXMessageMessageBodyPart&>(part);
        fields.AddField(MailFields::kEmailSubject, Wide(attached.GetSubject()));
        AddAddressFields(fields, attached.GetFrom(), attached.GetTo());
        AddDates(fields, Readers::ParseMailDate(attached.GetDateText()));
        fields.AddField(MailFields::kEmailImportance, MailImportance(attached.GetImportance()));
        if (!keywords->AddWideText(attached.GetText(), nullptr, &stop)) {
            return false;
        }
        fields.AddField(Fields::kDisplayFolder, Wide(m_folder));
        fields.AddField(Fields::kDocLocation,
                        platform::Utf8ToUtf16(location + std::to_string(m_attachmentIndex)),
                        kMailDocLocationKeywordExtractor);
        fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
        fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});
        fields.AddField(MailFields::kEmailHasAttachments,
                        std::int64_t{HasMailAttachmentParts(attached.Parts)});
        std::string descriptor = "0|";
        if (HasMailAttachmentParts(attached.Parts) && depth < kMaxPrefixDepth) {
            // Kept in the outer message's coordinates: the chain of part indexes leads there.
            descriptor =
                QueueAttachments(m_messageOffset, m_messageSize, m_messageFile, m_folder,
                                 m_messageDateTime, m_docDate, m_sender, m_recipients,
                                 m_attachmentPrefix + std::to_string(m_attachmentIndex) + "|",
                                 m_fileTimeStamp, attached.Parts);
        }
        blobText = BlobText(attached.Parts, descriptor);
    }
    fields.AddField(MailFields::kEmailStoreID, platform::Utf8ToUtf16(storeID));
    AddAddressKeywords(*keywords, fields);
    fields.AddField(MailFields::kEmailDate, TDateValue{m_docDate});
    keywords->AddText(m_folder, nullptr, nullptr);
    sources.Add(std::make_unique<TDesktopIndexStringsAdapterKeywordSource>(
        vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get())));
    const std::string blob = blobText.empty() ? std::string() : Compress(blobText);
    const std::int32_t added =
        index.AddDocument(uri, blob.empty() ? nullptr : blob.data(), date,
                          static_cast<std::int32_t>(blob.size()), &fields, &sources, this);
    return added != -1;
}

}  // namespace Crawlers
