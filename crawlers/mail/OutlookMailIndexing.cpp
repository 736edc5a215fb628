#include "crawlers/mail/OutlookMailIndexing.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <algorithm>

#include "Zem/HtmlEscapes.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileInfoKeywordSource.h"
#include "crawlers/KeywordCollector.h"
#include "crawlers/mail/OutlookSources.h"
#include "index/DesktopIndex.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/FileInfo.h"
#include "readers/media/FileInfoRegistration.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace Crawlers {

using IndexEngine::TDateValue;
using IndexEngine::TDesktopIndex;
using IndexEngine::TIndexingOperation;
using MailReaders::EZemMapiError;
using MailReaders::TZemAttachment;
using MailReaders::TZemMapiFolder;
using MailReaders::TZemMapiMessageMail;
using MailReaders::TZemMsgStore;

namespace {

// Attached messages nested deeper than this are not followed.
constexpr std::size_t kMaxAttachmentDepth = 16;
// An attachment larger than this is indexed by its name only (its content is read whole).
constexpr std::uint64_t kMaxAttachmentBytes = 256u << 20;

std::int64_t Flag(bool value) {
    return value ? 1 : 0;
}

// Opens the message of hex in the store of storeHex through the thread's session; null when
// either is not found or is of another kind.
std::unique_ptr<TZemMapiMessageMail> OpenMail(TOutlookStoreFinder& stores,
                                              const std::string& storeHex,
                                              const std::string& mailHex) {
    TZemMsgStore* store = stores.Find(storeHex);
    if (store == nullptr) {
        return nullptr;
    }
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> entry =
        store->OpenEntryByHex(mailHex, MailReaders::motMailMessage);
    if (dynamic_cast<TZemMapiMessageMail*>(entry.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<TZemMapiMessageMail>(static_cast<TZemMapiMessageMail*>(entry.release()));
}

bool IsMailClass(const std::string& messageClass) {
    return messageClass == "IPM.Note" || messageClass == "IPM.Post" ||
           messageClass.starts_with("IPM.Post.") || messageClass.starts_with("IPM.Note.") ||
           IsSupportedMessageClass(messageClass);
}

// The parts of a document that come from the message's folder.
struct TFolderPlace {
    std::string relativePath;
    std::string path;  // with its trailing backslash
};

bool FolderPlace(TZemMapiMessageMail& message, TFolderPlace& place) {
    TZemMapiFolder* folder = message.GetParentFolder();
    if (folder == nullptr) {
        return false;
    }
    place.relativePath = GetOutlookFolderRelativePath(*folder);
    place.path = IncludeTrailingBackslash(folder->GetPath());
    return true;
}

void AddPlaceFields(TDesktopIndexCustomFieldsListWrapper& fields, const TFolderPlace& place,
                    const std::string& locationTail, const std::string& storeHex) {
    fields.AddField(Fields::kDisplayFolder, MapiWide(place.relativePath));
    fields.AddField(Fields::kDocLocation, MapiWide(place.path + locationTail),
                    kOutlookMailDocLocationKeywordExtractor);
    fields.AddField(MailFields::kEmailStoreID, platform::Utf8ToUtf16(storeHex));
}

void AddFieldWords(TDesktopIndexStringsAdapterWrapper& words,
                   const TDesktopIndexCustomFieldsListWrapper& fields,
                   std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids) {
        const std::int32_t at = fields.IndexOfID(id);
        if (at >= 0) {
            words.AddCustomField(fields.GetItem(at));
        }
    }
}

void FillMessageFields(TZemMapiMessageMail& message, TDesktopIndexCustomFieldsListWrapper& fields,
                       const std::string& subject) {
    fields.AddField(Fields::kTopic, std::int64_t{IndexEngine::otEMails});
    fields.AddField(MailFields::kEmailType, std::int64_t{0});
    fields.AddField(MailFields::kEmailSubject, MapiWide(subject));
    MailReaders::TZemSender& sender = message.GetSender();
    fields.AddField(MailFields::kEmailFrom, MapiWide(sender.Name), kEmailMiniKeywordExtractor,
                    false, nullptr, MapiWide(sender.GetSMTPAddress()));
    std::string names;
    std::string addresses;
    MailReaders::TZemRecipients& recipients = message.GetRecipients();
    for (std::int32_t i = 0; i < recipients.GetCount(); ++i) {
        MailReaders::TZemRecipient* recipient = recipients.GetRecipient(i);
        if (recipient == nullptr) {
            continue;
        }
        names += (names.empty() ? "" : "; ") + recipient->DisplayName;
        if (!recipient->SMTPAddress.empty()) {
            addresses += (addresses.empty() ? "" : "; ") + recipient->SMTPAddress;
        }
    }
    fields.AddField(MailFields::kEmailTo, MapiWide(names), kEmailMiniKeywordExtractor, false,
                    nullptr, MapiWide(addresses));
    fields.AddField(MailFields::kEmailDateSent, TDateValue{message.SubmitTime});
    fields.AddField(Fields::kFileDate, TDateValue{message.DeliveryTime});
    fields.AddField(MailFields::kEmailDateReceived, TDateValue{message.DeliveryTime});
    fields.AddField(MailFields::kEmailImportance, std::int64_t{message.Importance});
    fields.AddField(MailFields::kEmailFlag, std::int64_t{message.GetFlagStatus()});
    fields.AddField(MailFields::kEmailSentFromProfile, Flag(sender.IsCurrentUser()));
}

std::string JoinLines(vcl::TStrings& lines) {
    std::string text;
    for (std::int32_t i = 0; i < lines.GetCount(); ++i) {
        text += lines.Get(i) + "\r\n";
    }
    return text;
}

// A read-only copy of a messaging stream's bytes; false when it is larger than the limit.
bool ReadWholeStream(MailReaders::IMapiStream& stream, vcl::TMemoryStream& copy) {
    std::uint64_t size = 0;
    if (stream.Seek(0, 2, &size) < 0 || size > kMaxAttachmentBytes ||
        stream.Seek(0, 0, nullptr) < 0) {
        return false;
    }
    char buffer[65536];
    std::uint64_t total = 0;
    while (total <= kMaxAttachmentBytes) {
        std::uint32_t read = 0;
        if (stream.Read(buffer, sizeof buffer, &read) < 0 || read == 0) {
            break;
        }
        copy.WriteBuffer(buffer, static_cast<std::int32_t>(read));
        total += read;
    }
    copy.SetPosition(0);
    return total <= kMaxAttachmentBytes;
}

}  // namespace

void FillMailFields(TZemMapiMessageMail& message, TDesktopIndexCustomFieldsListWrapper& fields,
                    std::string& text) {
    FillMessageFields(message, fields, message.Subject());
    vcl::TStringList lines;
    message.GetBodyText(lines);
    text = JoinLines(lines);
    // A message with neither an RTF nor a plain-text body still has its HTML body's words.
    if (text.empty()) {
        vcl::TStringList html;
        if (message.GetBodyHTML(html)) {
            // Tags become word breaks as a browser shows them, references their characters.
            text = platform::WideToAnsi(Zem::HtmlToText(platform::AnsiToWide(JoinLines(html))));
        }
    }
}

bool HasVisibleAttachments(TZemMapiMessageMail& message) {
    MailReaders::TZemAttachments& attachments = message.GetAttachments();
    for (std::int32_t i = 0; i < attachments.GetCount(); ++i) {
        TZemAttachment* attachment = attachments.GetAttachment(i);
        try {
            if (attachment != nullptr && !attachment->Hidden && !attachment->IsInline()) {
                return true;
            }
        } catch (const EZemMapiError&) {
        }
    }
    return false;
}

void QueueAttachmentOperations(const std::string& storeHex, TZemMapiMessageMail& message,
                               const std::string& mailHex, double mailAge,
                               const std::string& keyPrefix) {
    const std::size_t depth =
        static_cast<std::size_t>(std::count(keyPrefix.begin(), keyPrefix.end(), '|'));
    if (depth >= kMaxAttachmentDepth) {
        return;
    }
    MailReaders::TZemAttachments& attachments = message.GetAttachments();
    for (std::int32_t i = 0; i < attachments.GetCount(); ++i) {
        TZemAttachment* attachment = attachments.GetAttachment(i);
        try {
            // An attachment without a record key cannot be found again.
            if (attachment == nullptr || attachment->RecordKey.empty() || attachment->Hidden ||
                attachment->IsInline()) {
                continue;
            }
            auto* operation = new TOutlookMailAttachmentIndexingOperation(
                storeHex, mailAge, keyPrefix + attachment->RecordKey, mailHex);
            operation->SetPriority(IndexEngine::iopBelowNormal);
            QueueOperation(operation, 0);
        } catch (const EZemMapiError&) {
        }
    }
}

bool IsReadableAttachmentReference(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return false;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return false;
    }
    const std::string real = resolved;
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    return FileIndexingFilter().IsIndexedFolder(real.substr(0, real.rfind('/') + 1));
}

void InstallAttachmentReferenceFilter() {
    TZemAttachment::SetReferenceFilter(&IsReadableAttachmentReference);
}

// ---------------------------------------------------------------------------------------------
// TOutlookDatedMailIndexingOperation

TOutlookDatedMailIndexingOperation::TOutlookDatedMailIndexingOperation(double mailAge)
    : TOutlookBaseIndexingOperation(octMails, IndexEngine::iopNormal), TPublishedMailAge(mailAge) {}

vcl::TClass TOutlookDatedMailIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        MailAgeProperty<TOutlookDatedMailIndexingOperation>(),
    }};
    static const vcl::TClassInfo info{"TOutlookDatedMailIndexingOperation",
                                      TOutlookBaseIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

std::int32_t TOutlookDatedMailIndexingOperation::Compare(TIndexingOperation& other) {
    if (dynamic_cast<IDatedMailOperation*>(&other) != nullptr) {
        return CompareMailAge(*this, other);
    }
    return TOutlookBaseIndexingOperation::Compare(other);
}

bool TOutlookDatedMailIndexingOperation::SessionReady(std::uint32_t& delayMs) {
    delayMs = 0;
    if (!IsOutlookAvailable()) {
        return false;  // nothing can be judged: the documents stay
    }
    if (!IndexOutlookMailsSetting() || MailReaders::GetThreadMapiSession().LoggedOn()) {
        return true;
    }
    delayMs = NoMAPISessionRetryDelaySetting();
    return false;
}

// ---------------------------------------------------------------------------------------------
// TOutlookMailIndexingOperation

TOutlookMailIndexingOperation::TOutlookMailIndexingOperation(const std::string& storeHex,
                                                             double mailAge,
                                                             const std::string& mailHex)
    : TOutlookDatedMailIndexingOperation(mailAge) {
    m_storeHex = storeHex;
    m_itemHex = mailHex;
}

TOutlookMailIndexingOperation::~TOutlookMailIndexingOperation() {
    m_mail.reset();
}

vcl::TClass TOutlookMailIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props =
        OutlookItemPropertyTable<TOutlookMailIndexingOperation>();
    static const vcl::TClassInfo info{
        "TOutlookMailIndexingOperation", TOutlookDatedMailIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookMailIndexingOperation>,
        &props};
    return &info;
}

std::string TOutlookMailIndexingOperation::GetKey() {
    return ClassName() + m_itemHex;
}

TZemMapiMessageMail* TOutlookMailIndexingOperation::GetMail() {
    if (!m_mailTried) {
        m_mailTried = true;
        try {
            m_mail = OpenMail(m_stores, m_storeHex, m_itemHex);
        } catch (const EZemMapiError&) {
            m_mail.reset();
        }
    }
    return static_cast<TZemMapiMessageMail*>(m_mail.get());
}

void TOutlookMailIndexingOperation::ReleaseResources() {
    m_mail.reset();
    m_stores.Reset();
    m_mailTried = false;
}

std::string TOutlookMailIndexingOperation::GetStatusText() {
    TZemMapiMessageMail* mail = GetMail();
    return mail != nullptr ? "Indexing the Outlook message " + mail->Subject()
                           : "Indexing an Outlook message";
}

std::string TOutlookMailIndexingOperation::GetDoneText() {
    return "Outlook mail indexed";
}

bool TOutlookMailIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    if (!SessionReady(delayMs)) {
        return false;
    }
    bool result = false;
    if (TOutlookBaseIndexingOperation::CanExecute(delayMs)) {
        try {
            if (TZemMapiMessageMail* mail = GetMail()) {
                TZemMapiFolder* folder = mail->GetParentFolder();
                if (folder != nullptr && !IsFolderExcluded(*folder) && !mail->Hidden()) {
                    result = IsMailClass(mail->GetMessageClass());
                }
            }
        } catch (const EZemMapiError&) {
            result = false;
        }
    }
    delayMs = 0;
    if (!result) {
        DeleteOutlookItemDocuments(m_itemHex);
    }
    return result;
}

bool TOutlookMailIndexingOperation::ProcessItem() {
    TZemMapiMessageMail* mail = GetMail();
    if (mail == nullptr) {
        return true;
    }
    TFolderPlace place;
    if (!FolderPlace(*mail, place)) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    const std::u16string uri = platform::Utf8ToUtf16("outlook:" + m_itemHex);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    std::string text;
    FillMailFields(*mail, fields, text);
    AddPlaceFields(fields, place, m_itemHex, m_storeHex);
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{0});
    fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
    fields.AddField(MailFields::kEmailHasAttachments, Flag(HasVisibleAttachments(*mail)));
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});

    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> words(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TOperationCancelCheck stop(*this);
    if (!words->AddText(text, nullptr, &stop)) {
        return false;
    }
    AddFieldWords(*words, fields,
                  {MailFields::kEmailSubject, MailFields::kEmailFrom, MailFields::kEmailTo});
    words->AddText(place.relativePath, nullptr, nullptr);

    const std::int32_t existing = index.FindDocument(uri);
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
    DeleteOutlookItemDocuments(m_itemHex);
    QueueAttachmentOperations(m_storeHex, *mail, m_itemHex, GetMailAge(), "");
    const double date = mail->LastModificationTime();
    ReleaseResources();
    return index.AddDocumentFromStrings(
               uri, nullptr, date, 0, &fields,
               vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(words.Get()), this) != -1;
}

// ---------------------------------------------------------------------------------------------
// TOutlookMailAttachmentIndexingOperation

TOutlookMailAttachmentIndexingOperation::TOutlookMailAttachmentIndexingOperation(
    const std::string& storeHex, double mailAge, const std::string& recordKeys,
    const std::string& mailHex)
    : TOutlookDatedMailIndexingOperation(mailAge), m_recordKeys(recordKeys) {
    m_storeHex = storeHex;
    m_itemHex = mailHex;
}

TOutlookMailAttachmentIndexingOperation::~TOutlookMailAttachmentIndexingOperation() {
    ReleaseResources();
}

vcl::TClass TOutlookMailAttachmentIndexingOperation::StaticClass() {
    using T = TOutlookMailAttachmentIndexingOperation;
    static const vcl::TPropertyTable props = OutlookItemPropertyTable<T>({
        vcl::StringProperty<T>("AttachmentRecordKey", &T::GetAttachmentRecordKey,
                               &T::SetAttachmentRecordKey),
    });
    static const vcl::TClassInfo info{
        "TOutlookMailAttachmentIndexingOperation",
        TOutlookDatedMailIndexingOperation::StaticClass(), vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TOutlookMailAttachmentIndexingOperation>, &props};
    return &info;
}

std::string TOutlookMailAttachmentIndexingOperation::GetKey() {
    return ClassName() + m_itemHex + "|" + m_recordKeys;
}

void TOutlookMailAttachmentIndexingOperation::ReleaseResources() {
    m_attachment = nullptr;
    m_opened.clear();
    m_top.reset();
    m_stores.Reset();
    m_resolved = false;
}

void TOutlookMailAttachmentIndexingOperation::Resolve() {
    m_resolved = true;
    m_opened.clear();
    m_attachment = nullptr;
    try {
        m_top = OpenMail(m_stores, m_storeHex, m_itemHex);
        TZemMapiMessageMail* current = m_top.get();
        std::size_t start = 0;
        std::size_t depth = 0;
        while (start <= m_recordKeys.size()) {
            std::size_t end = m_recordKeys.find('|', start);
            if (end == std::string::npos) {
                end = m_recordKeys.size();
            }
            const std::string key = m_recordKeys.substr(start, end - start);
            start = end + 1;
            TZemAttachment* attachment = current != nullptr && ++depth <= kMaxAttachmentDepth
                                             ? current->GetAttachments().FindByRecordKey(key)
                                             : nullptr;
            if (attachment == nullptr) {
                m_attachment = nullptr;
                m_opened.clear();
                return;
            }
            m_opened.push_back(attachment->Open());
            m_attachment = attachment;
            current = m_opened.back().Message.get();
        }
    } catch (const EZemMapiError&) {
        m_attachment = nullptr;
        m_opened.clear();
        m_top.reset();
    }
}

std::string TOutlookMailAttachmentIndexingOperation::GetStatusText() {
    if (!m_resolved) {
        Resolve();
    }
    return m_top ? "Indexing an attachment of " + m_top->Subject()
                 : "Indexing an Outlook attachment";
}

std::string TOutlookMailAttachmentIndexingOperation::GetDoneText() {
    return "Outlook attachment indexed";
}

bool TOutlookMailAttachmentIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    if (!SessionReady(delayMs)) {
        return false;
    }
    if (!TOutlookBaseIndexingOperation::CanExecute(delayMs)) {
        return false;
    }
    if (!m_resolved) {
        Resolve();
    }
    try {
        TZemMapiFolder* folder = m_top ? m_top->GetParentFolder() : nullptr;
        return folder != nullptr && !IsFolderExcluded(*folder);
    } catch (const EZemMapiError&) {
        return false;
    }
}

bool TOutlookMailAttachmentIndexingOperation::ProcessItem() {
    if (!m_resolved) {
        Resolve();
    }
    if (!m_top || m_attachment == nullptr || m_opened.empty()) {
        return true;
    }
    MailReaders::TZemAttachmentContent& last = m_opened.back();
    if (last.Message) {
        return IndexAttachedMessage(*last.Message);
    }
    if (last.Stream) {
        return IndexFileAttachment(*last.Stream);
    }
    // A file whose content may not be read (a reference outside the indexed folders, a
    // missing file) is indexed by its name; an OLE object not at all.
    if (m_attachment->GetKind() == 1) {
        MailReaders::TMapiMemoryStream empty{std::string()};
        return IndexFileAttachment(empty);
    }
    return true;
}

bool TOutlookMailAttachmentIndexingOperation::IndexAttachedMessage(TZemMapiMessageMail& attached) {
    TFolderPlace place;
    if (!FolderPlace(*m_top, place)) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    const std::string tail = m_itemHex + "|" + m_recordKeys;
    const std::u16string uri = platform::Utf8ToUtf16("outlook:" + tail);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    std::string text;
    FillMailFields(attached, fields, text);
    AddPlaceFields(fields, place, tail, m_storeHex);
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
    fields.AddField(MailFields::kEmailHasAttachments, Flag(HasVisibleAttachments(attached)));

    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> words(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TOperationCancelCheck stop(*this);
    if (!words->AddText(text, nullptr, &stop)) {
        return false;
    }
    AddFieldWords(*words, fields,
                  {MailFields::kEmailSubject, MailFields::kEmailFrom, MailFields::kEmailTo});
    const std::int32_t existing = index.FindDocument(uri);
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
    QueueAttachmentOperations(m_storeHex, attached, m_itemHex, GetMailAge(), m_recordKeys + "|");
    const double date = attached.LastModificationTime();
    ReleaseResources();
    return index.AddDocumentFromStrings(
               uri, nullptr, date, 0, &fields,
               vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(words.Get()), this) != -1;
}

bool TOutlookMailAttachmentIndexingOperation::IndexFileAttachment(
    MailReaders::IMapiStream& stream) {
    TFolderPlace place;
    if (!FolderPlace(*m_top, place)) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    const std::u16string uri = platform::Utf8ToUtf16("outlook:" + m_itemHex + "|" + m_recordKeys);
    const std::string title = m_attachment->GetTitle();
    const std::string extension = m_attachment->Extension;
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    FillMessageFields(*m_top, fields, title);
    AddPlaceFields(fields, place, m_itemHex, m_storeHex);
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{0});
    fields.AddField(MailFields::kEmailOffline, std::int64_t{0});
    fields.AddField(MailFields::kEmailHasAttachments, std::int64_t{0});
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
    fields.AddField(MailFields::kEmailAttachExt, MapiWide(extension));

    vcl::TMemoryStream content;
    const bool readable = ReadWholeStream(stream, content);
    fields.AddField(Fields::kFileSize, static_cast<std::int64_t>(content.GetSize()));

    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> words(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TOperationCancelCheck stop(*this);
    IndexEngine::TDesktopIndexKeywordSources sources;
    std::int32_t code = Readers::arNoExtractor;
    if (!readable) {
        code = Readers::arTooLarge;
    } else if (content.GetSize() > 0) {
        Readers::TPropertyPairs properties;
        Readers::TAttachmentOptions options;
        options.maxContentIndexingFileSize = SkipDocumentsLargerThanXMBSetting();
        options.skipShortAudio = SkipShortAudioSetting();
        options.skipSmallPicture = SkipSmallPictureSetting();
        options.indexAsText = FileIndexingFilter().GetExtensionIndexingModeForTopics(
                                  kFileTopics, extension) == fimAsText;
        const std::int32_t cancelFlag = IsCancelled() ? -1 : 0;
        code = Readers::ExtractAttachmentContent(
            [&sources](std::unique_ptr<Readers::TZemFileInfo> extractor) {
                const bool wide = extractor->ContentIsUnicode();
                Readers::TZemFileInfo* owned = extractor.release();
                if (wide) {
                    sources.Add(std::make_unique<TZemFileInfoKeywordSource>(owned, true));
                } else {
                    sources.Add(std::make_unique<TZemFileInfoKeywordSourceAnsi>(owned, true));
                }
            },
            content, extension, &cancelFlag, false, properties, options,
            Readers::GetFileInfoRepository());
        if (code == Readers::arCancelled || IsCancelled()) {
            return false;
        }
        if (code == Readers::arRejected) {
            return true;  // a filtered-out item leaves no document
        }
        if (code == Readers::arDone) {
            for (const auto& [name, value] : properties) {
                if (name == "Content" && !words->AddText(value, nullptr, &stop)) {
                    return false;
                }
            }
        }
    }
    fields.AddField(Fields::kFileIndexedContent, std::int64_t{code});
    words->AddText(title, nullptr, nullptr);

    const std::int32_t existing = index.FindDocument(uri);
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
    const double date = m_top->LastModificationTime();
    ReleaseResources();
    sources.Add(std::make_unique<IndexEngine::TDesktopIndexStringsAdapterKeywordSource>(
        vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(words.Get())));
    return index.AddDocument(uri, nullptr, date, 0, &fields, &sources, this) != -1;
}

}  // namespace Crawlers
