#include "crawlers/mail/OutlookExpressIndexing.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Zem/ClassRepository.h"
#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/MailIndexingSupport.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "index/QueryComposer.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/media/FileInfoRegistration.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Exception.h"

namespace Crawlers {

using namespace IndexEngine;
using Readers::TOutlookExpressBinaryBodyPart;
using Readers::TOutlookExpressBodyPart;
using Readers::TOutlookExpressFolder;
using Readers::TOutlookExpressHTMLBodyPart;
using Readers::TOutlookExpressMessageBodyPart;
using Readers::TOutlookExpressPartList;
using Readers::TOutlookExpressSMMessage;
using Readers::TOutlookExpressTextBodyPart;

const char kOutlookExpressURIPrefix[] = "zeruvuvodever:outlookexpress/";

class TDBXFileReaderWrapper {
public:
    std::int32_t refCount = 1;
    Readers::TDBXFileReader reader;
    std::vector<std::unique_ptr<TOutlookExpressSMMessage>> messages;
    // The messages by key (the first of a key wins, as a walk of the list would find it).
    std::unordered_map<std::string, TOutlookExpressSMMessage*> byKey;
    std::set<std::string> messageFilesRead;
    std::set<std::string> folderFilesLoaded;
};

namespace {

constexpr std::uint32_t kBodyRetryDelayMs = 10000;
// The sender is one of the default identity's own addresses.

std::recursive_mutex& ModuleLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<TDBXFileReaderWrapper>& SharedWrapper() {
    static std::unique_ptr<TDBXFileReaderWrapper> wrapper;
    return wrapper;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A message file that does not carry the message-file signature cannot be told from an empty
// one by the reader (it reads nothing from either): such a file is damaged, not empty.
bool HasMessageFileSignature(const std::string& path) {
    static const unsigned char kSignature[8] = {0xCF, 0xAD, 0x12, 0xFE, 0xC5, 0xFD, 0x74, 0x6F};
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    return in.read(head, sizeof head) &&
           std::equal(head, head + 8, kSignature,
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

bool OutlookExpressIndexingAllowed() {
    return IsOutlookExpressAvailable() && IndexOutlookExpressMailsSetting();
}

std::u16string Wide(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8);
}

// The last element of a location (a Message-ID): a "/" inside it would read as a folder
// delimiter and is written "\".
std::string LocationElement(std::string name) {
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    return name;
}

// An address as a keyword text: "<" and ">" removed, trimmed.
std::u16string CleanAddress(const std::u16string& address) {
    std::u16string clean;
    for (char16_t c : address) {
        if (c != u'<' && c != u'>') {
            clean += c;
        }
    }
    return TrimWideText(clean);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return Zem::StartsWith(text, prefix, true);
}

// The documents of a folder of one identity's store: found through the folder's location
// and the identity (with the documents of the initial default identity that carry no identity,
// when the identity is that one), each then checked against its own URI, which names the
// folder and its message file exactly.
std::vector<std::int32_t> FolderDocuments(const std::string& folderPath, const std::string& idName,
                                          const std::string& messageFile) {
    const std::string location = OutlookExpressLocationFolder(folderPath) + "/";
    const std::string criteria =
        ComposeQuery("", {{FieldNames::kEmailOEIdentity, idName, false, false, false}});
    std::vector<std::int32_t> found = FindDocumentsByLocationPrefix(location, criteria);
    if (!idName.empty() && idName == InitialDefaultIdentitySetting()) {
        const std::string legacy = GetLegacyIdentityQuery(idName, location, "");
        if (!legacy.empty()) {
            for (std::int32_t id : FindQueryDocumentsBelow(legacy, location)) {
                found.push_back(id);
            }
        }
    }
    const std::u16string prefix =
        Wide(OutlookExpressMailURI(folderPath, "OE:" + messageFile + "^"));
    std::set<std::int32_t> kept;
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : found) {
        std::u16string uri;
        if (ReadDocumentURI(index, id, uri) && uri.compare(0, prefix.size(), prefix) == 0) {
            kept.insert(id);
        }
    }
    return {kept.begin(), kept.end()};
}

// Adds the messages from position first on to the wrapper's keys.
void IndexMessages(TDBXFileReaderWrapper& wrapper, std::size_t first) {
    for (std::size_t i = first; i < wrapper.messages.size(); ++i) {
        wrapper.byKey.emplace(wrapper.messages[i]->GetUniqueKey(), wrapper.messages[i].get());
    }
}

TOutlookExpressFolder* FindFolder(const std::vector<std::unique_ptr<TOutlookExpressFolder>>& roots,
                                  const std::string& path, const std::string& messageFile) {
    std::vector<TOutlookExpressFolder*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        TOutlookExpressFolder* folder = stack.back();
        stack.pop_back();
        if (folder->FileName == messageFile &&
            Readers::GetOutlookExpressFolderPath(*folder) == path) {
            return folder;
        }
        for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return nullptr;
}

// Frees a loaded body; a later LoadBody reads it again.
void UnloadBody(TOutlookExpressSMMessage& message) {
    message.Parts.clear();
    std::string().swap(message.Source);
    message.BodyLoaded = false;
}

bool IsAttachedMessage(const TOutlookExpressBodyPart& part) {
    return dynamic_cast<const TOutlookExpressMessageBodyPart*>(&part) != nullptr;
}

bool IsHTML(const TOutlookExpressBodyPart& part) {
    return dynamic_cast<const TOutlookExpressHTMLBodyPart*>(&part) != nullptr;
}

bool IsPlainText(const TOutlookExpressBodyPart& part) {
    return dynamic_cast<const TOutlookExpressTextBodyPart*>(&part) != nullptr && !IsHTML(part) &&
           !IsAttachedMessage(part);
}

// The text a document shows: the first HTML part's source cut after its first "</html>"
// (".html"), else the first plain-text part's text (".txt").
std::u16string BodyText(const TOutlookExpressPartList& parts, std::string& extension) {
    for (const auto& part : parts) {
        if (IsHTML(*part)) {
            extension = ".html";
            std::u16string html = part->GetText();
            std::u16string lower = html;
            for (char16_t& c : lower) {
                if (c >= u'A' && c <= u'Z') {
                    c = static_cast<char16_t>(c + 32);
                }
            }
            const std::size_t end = lower.find(u"</html>");
            return end == std::u16string::npos ? html : html.substr(0, end + 7);
        }
    }
    extension = ".txt";
    for (const auto& part : parts) {
        if (IsPlainText(*part)) {
            return part->GetText();
        }
    }
    return {};
}

// The subject of an attached message: its first header line beginning "subject:", from the
// ninth character, trimmed; fallback when it has none.
std::u16string AttachedMessageSubject(const TOutlookExpressBodyPart& part,
                                      const std::u16string& fallback) {
    for (const std::string& line : part.Headers) {
        if (StartsWithNoCase(line, "subject:")) {
            return TrimWideText(platform::AnsiToWide(line.substr(8)));
        }
    }
    return fallback;
}

bool HasDispositionHeader(const TOutlookExpressBodyPart& part) {
    for (const std::string& line : part.Headers) {
        if (StartsWithNoCase(Zem::Trim(line), "content-disposition:")) {
            return true;
        }
    }
    return false;
}

// "%s|%d|%s|%s|%s": extension, body length, body, message file, key (all as UTF-8; the length
// counts the body's bytes).
std::string DataBlob(const std::string& extension, const std::u16string& body,
                     const std::string& messageFile, const std::string& key) {
    const std::string text = platform::Utf16ToUtf8(body);
    return extension + "|" + std::to_string(text.size()) + "|" + text + "|" + messageFile + "|" +
           key;
}

void DeleteDocumentAt(TDesktopIndex& index, const std::string& uri) {
    const std::int32_t existing = index.FindDocument(Wide(uri));
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
}

// Whether the sender is one of the default identity's own account addresses.
bool SentFromProfile(Readers::TDBXFileReader& reader, const std::u16string& sender) {
    vcl::TStringList own;
    const std::string id = reader.GetDefaultIdentityID();
    if (id.empty() || !reader.GetIdentityEmailAddresses(id, own)) {
        return false;
    }
    const std::string address = platform::WideToAnsi(CleanAddress(sender));
    for (std::int32_t i = 0; i < own.GetCount(); ++i) {
        if (!address.empty() && vcl::CompareText(own.Get(i), address) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string OutlookExpressMailURI(const std::string& folderPath, const std::string& messageKey) {
    return kOutlookExpressURIPrefix + folderPath + "\\" + messageKey;
}

std::string OutlookExpressLocationFolder(const std::string& folderPath) {
    return MailLocationFolder(folderPath);
}

TDBXFileReaderWrapper& AcquireSharedReader() {
    std::lock_guard<std::recursive_mutex> hold(ModuleLock());
    std::unique_ptr<TDBXFileReaderWrapper>& wrapper = SharedWrapper();
    if (wrapper == nullptr) {
        wrapper = std::make_unique<TDBXFileReaderWrapper>();
    } else {
        ++wrapper->refCount;
    }
    return *wrapper;
}

void ReleaseSharedReader() {
    std::lock_guard<std::recursive_mutex> hold(ModuleLock());
    std::unique_ptr<TDBXFileReaderWrapper>& wrapper = SharedWrapper();
    if (wrapper != nullptr && --wrapper->refCount <= 0) {
        wrapper.reset();
    }
}

namespace {

// The shared reader of an operation that holds a use of it.
TDBXFileReaderWrapper& HeldSharedReader() {
    std::lock_guard<std::recursive_mutex> hold(ModuleLock());
    return *SharedWrapper();
}

}  // namespace

bool SharedReaderExists() {
    std::lock_guard<std::recursive_mutex> hold(ModuleLock());
    return SharedWrapper() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The crawl

TOutlookExpressMailCrawlingOperation::TOutlookExpressMailCrawlingOperation() = default;

vcl::TClass TOutlookExpressMailCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TOutlookExpressMailCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TOutlookExpressMailCrawlingOperation>, nullptr};
    return &info;
}

std::string TOutlookExpressMailCrawlingOperation::GetStatusText() {
    return "Scanning Outlook Express mail";
}

std::string TOutlookExpressMailCrawlingOperation::GetDoneText() {
    return "Outlook Express mail scan finished";
}

bool TOutlookExpressMailCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return OutlookExpressIndexingAllowed();
}

bool TOutlookExpressMailCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    TDBXFileReaderWrapper& wrapper = AcquireSharedReader();
    Readers::TDBXFileReader& reader = wrapper.reader;
    const std::string defaultID = reader.GetDefaultIdentityID();
    vcl::TStringList ids;
    reader.GetIdentities(ids);
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        const std::string id = ids.Get(i);
        const std::string userName = reader.GetIdentityUserName(id);
        if (reader.IdentityHasPassword(id) && id != defaultID) {
            continue;
        }
        const std::string root = reader.GetStoreRoot(id);
        if (root.empty()) {
            continue;
        }
        const std::string foldersFile = Readers::TDBXFileReader::GetFoldersFileName(root);
        const std::size_t before = reader.RootFolders.size();
        bool loaded = false;
        if (IsFile(foldersFile)) {
            std::lock_guard<std::recursive_mutex> hold(ModuleLock());
            try {
                loaded = reader.LoadFolders(foldersFile, true);
                wrapper.folderFilesLoaded.insert(foldersFile);
            } catch (const vcl::Exception& e) {
                // A damaged folder database: its identity is left as indexed until it reads.
                Zem::LogError(ClassName(),
                              "The folder database " + foldersFile +
                                  " cannot be read; its mail is kept as indexed: " + e.what());
                loaded = false;
            }
        }
        if (!loaded) {
            continue;
        }
        const std::size_t after = reader.RootFolders.size();
        for (std::size_t f = before; f < after; ++f) {
            if (!CrawlFolderTree(wrapper, *reader.RootFolders[f], userName, foldersFile)) {
                ReleaseSharedReader();
                return false;
            }
        }
    }
    ReleaseSharedReader();
    return true;
}

bool TOutlookExpressMailCrawlingOperation::CrawlFolderTree(TDBXFileReaderWrapper& wrapper,
                                                           TOutlookExpressFolder& folder,
                                                           const std::string& userName,
                                                           const std::string& foldersFile) {
    if (IsCancelled()) {
        return false;
    }
    const std::string path = Readers::GetOutlookExpressFolderPath(folder);
    std::vector<std::string> subFolders;
    if (OutlookExpressIndexingAllowed() && !DisableOEMailIndexingSetting()) {
        for (const auto& sub : folder.SubFolders) {
            subFolders.push_back(MailLocationFolder(sub->Name));
        }
    }
    std::uint32_t ignored = 0;
    TFoldersCleanupOperation(OutlookExpressLocationFolder(path), userName, otEMails, subFolders)
        .Execute(ignored);
    if (TOptionEmailsFrm::IsOutlookExpressFolderIndexed(folder, userName)) {
        QueueOperation(
            new TOutlookExpressMailFolderCrawlingOperation(&folder, userName, foldersFile), 0);
    } else {
        const std::vector<std::int32_t> ids = FolderDocuments(path, userName, folder.FileName);
        if (!ids.empty()) {
            QueueOperation(new TDocumentsCleanupOperation(ids, true, otEMails), 0);
        }
    }
    for (const auto& sub : folder.SubFolders) {
        if (!CrawlFolderTree(wrapper, *sub, userName, foldersFile)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The folder crawl

TOutlookExpressMailFolderCrawlingOperation::TOutlookExpressMailFolderCrawlingOperation() {
    AcquireSharedReader();
}

TOutlookExpressMailFolderCrawlingOperation::TOutlookExpressMailFolderCrawlingOperation(
    TOutlookExpressFolder* folder, const std::string& idName, const std::string& foldersFile)
    : m_folderDBXFile(foldersFile),
      m_folderFullPath(folder != nullptr ? Readers::GetOutlookExpressFolderPath(*folder) : ""),
      m_idName(idName),
      m_folder(folder) {
    AcquireSharedReader();
}

TOutlookExpressMailFolderCrawlingOperation::~TOutlookExpressMailFolderCrawlingOperation() {
    ReleaseSharedReader();
}

vcl::TClass TOutlookExpressMailFolderCrawlingOperation::StaticClass() {
    using Self = TOutlookExpressMailFolderCrawlingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<Self>("FolderDBXFile", &Self::GetFolderDBXFile,
                                  &Self::SetFolderDBXFile),
        vcl::StringProperty<Self>("FolderFullPath", &Self::GetFolderFullPath,
                                  &Self::SetFolderFullPath),
        vcl::StringProperty<Self>("IDName", &Self::GetIDName, nullptr),
    }};
    static const vcl::TClassInfo info{
        "TOutlookExpressMailFolderCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TOutlookExpressMailFolderCrawlingOperation::GetStatusText() {
    return m_folder == nullptr ? std::string()
                               : "Scanning the Outlook Express folder " + m_folderFullPath;
}

std::string TOutlookExpressMailFolderCrawlingOperation::GetDoneText() {
    return "Outlook Express folder scan finished";
}

bool TOutlookExpressMailFolderCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return OutlookExpressIndexingAllowed() && m_folder != nullptr;
}

bool TOutlookExpressMailFolderCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string file = m_folder->FileName;
    std::vector<std::unique_ptr<TOutlookExpressSMMessage>> messages;
    if (!file.empty() && IsFile(file)) {
        try {
            if (!HasMessageFileSignature(file)) {
                throw Readers::EDBXFileDamaged("not a message file");
            }
            HeldSharedReader().reader.ReadMessages(file, messages, false, false);
        } catch (const vcl::Exception& e) {
            Zem::LogError(ClassName(),
                          "The message file " + file +
                              " cannot be read; its mail is kept as indexed: " + e.what());
            return true;
        }
    }
    const std::vector<std::int32_t> existing = FolderDocuments(m_folderFullPath, m_idName, file);
    const std::set<std::int32_t> existingSet(existing.begin(), existing.end());
    std::vector<std::int32_t> kept;
    TDesktopIndex& index = CrawlerIndex();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (IsCancelled()) {
            return false;
        }
        const TOutlookExpressSMMessage& message = **it;
        const std::string uri = OutlookExpressMailURI(m_folderFullPath, message.GetUniqueKey());
        const std::int32_t id = index.FindDocument(Wide(uri));
        double stored = 0;
        const bool needed =
            id == -1 || !index.GetDocumentDate(id, stored) || message.DateReceived > stored;
        if (id != -1 && existingSet.count(id) != 0) {
            kept.push_back(id);
        }
        if (needed) {
            QueueOperation(
                new TOutlookExpressMailIndexingOperation(message, m_idName, message.DateReceived,
                                                         m_folderDBXFile, m_folderFullPath),
                0);
        }
    }
    if (!existing.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(existing, true, otEMails, &kept), 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The indexing base

TOutlookExpressIndexingOperation::TOutlookExpressIndexingOperation()
    : m_wrapper(AcquireSharedReader()) {}

TOutlookExpressIndexingOperation::TOutlookExpressIndexingOperation(
    TIndexingOperationPriority priority)
    : TMailIndexingOperation(priority), m_wrapper(AcquireSharedReader()) {}

TOutlookExpressIndexingOperation::~TOutlookExpressIndexingOperation() {
    ReleaseSharedReader();
}

vcl::TClass TOutlookExpressIndexingOperation::StaticClass() {
    using Self = TOutlookExpressIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<Self>("MessageID", &Self::GetMessageID, &Self::SetMessageID),
        vcl::StringProperty<Self>("DBXMessageFile", &Self::GetDBXMessageFile,
                                  &Self::SetDBXMessageFile),
        vcl::StringProperty<Self>("FolderFullPath", &Self::GetFolderFullPath,
                                  &Self::SetFolderFullPath),
        vcl::StringProperty<Self>("DBXFolderFile", &Self::GetDBXFolderFile,
                                  &Self::SetDBXFolderFile),
        vcl::StringProperty<Self>("IDName", &Self::GetIDName, &Self::SetIDName),
    }};
    static const vcl::TClassInfo info{"TOutlookExpressIndexingOperation",
                                      TMailIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TOutlookExpressIndexingOperation::Init(const TOutlookExpressSMMessage& message,
                                            const std::string& idName,
                                            const std::string& foldersFile,
                                            const std::string& folderPath) {
    m_messageID = message.GetUniqueKey();
    m_dbxMessageFile = message.DBXFile;
    m_folderFullPath = folderPath;
    m_dbxFolderFile = foldersFile;
    m_idName = idName;
}

bool TOutlookExpressIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (!OutlookExpressIndexingAllowed() || DisableOEMailIndexingSetting()) {
        return false;
    }
    if ((m_message == nullptr || m_folder == nullptr) && !FindMessage()) {
        return false;
    }
    return TOptionEmailsFrm::IsOutlookExpressFolderIndexed(*m_folder, m_idName);
}

bool TOutlookExpressIndexingOperation::FindMessage() {
    TDBXFileReaderWrapper& wrapper = m_wrapper;
    try {
        if (wrapper.messageFilesRead.count(m_dbxMessageFile) == 0) {
            wrapper.messageFilesRead.insert(m_dbxMessageFile);
            const std::size_t first = wrapper.messages.size();
            if (IsFile(m_dbxMessageFile) && HasMessageFileSignature(m_dbxMessageFile)) {
                try {
                    wrapper.reader.ReadMessages(m_dbxMessageFile, wrapper.messages, false, false);
                } catch (const vcl::Exception&) {
                    IndexMessages(wrapper, first);
                    throw;
                }
            }
            IndexMessages(wrapper, first);
        }
        if (wrapper.folderFilesLoaded.count(m_dbxFolderFile) == 0) {
            std::lock_guard<std::recursive_mutex> hold(ModuleLock());
            wrapper.folderFilesLoaded.insert(m_dbxFolderFile);
            // Forced: the reader loads once unless forced, and a second identity's database
            // must load into a reader that holds the first one's already.
            if (IsFile(m_dbxFolderFile)) {
                wrapper.reader.LoadFolders(m_dbxFolderFile, true);
            }
        }
    } catch (const vcl::Exception& e) {
        Zem::LogError(ClassName(),
                      "The store of " + m_dbxMessageFile + " cannot be read: " + e.what());
        return false;
    }
    m_folder = FindFolder(wrapper.reader.RootFolders, m_folderFullPath, m_dbxMessageFile);
    m_message = nullptr;
    if (m_folder == nullptr) {
        return false;
    }
    const std::string byID = "messageid:";
    const std::string byIndex = "messageindex:";
    if (!Zem::StartsWith(m_messageID, byID, false) &&
        !Zem::StartsWith(m_messageID, byIndex, false)) {
        const auto found = wrapper.byKey.find(m_messageID.substr(0, m_messageID.find('|')));
        m_message = found != wrapper.byKey.end() && found->second->DBXFile == m_dbxMessageFile
                        ? found->second
                        : nullptr;
        return m_message != nullptr;
    }
    for (const auto& message : wrapper.messages) {
        if (message->DBXFile != m_dbxMessageFile) {
            continue;
        }
        bool match = false;
        if (Zem::StartsWith(m_messageID, byID, false)) {
            const std::string wanted = m_messageID.substr(byID.size());
            match = !message->MessageIDText.empty() &&
                    Zem::StartsWith(wanted, message->MessageIDText, false);
        } else {
            match = m_messageID.substr(byIndex.size()) == std::to_string(message->MessageIndex);
        }
        if (match) {
            m_message = message.get();
            break;
        }
    }
    return m_message != nullptr;
}

std::string TOutlookExpressIndexingOperation::MailURI() const {
    return OutlookExpressMailURI(
        m_folderFullPath, m_message != nullptr ? m_message->GetUniqueKey()
                                               : m_messageID.substr(0, m_messageID.find('|')));
}

bool TOutlookExpressIndexingOperation::LoadBody(std::uint32_t& delayMs) {
    bool loaded = false;
    try {
        loaded = m_message->LoadBody(true);
    } catch (const vcl::Exception& e) {
        Zem::LogError(ClassName(), "The body of " + m_messageID + " cannot be read: " + e.what());
    }
    if (!loaded) {
        delayMs = kBodyRetryDelayMs;
        m_message = nullptr;
    }
    return loaded;
}

namespace {

// The fields every mail and attachment document of the store carries.
void AddCommonFields(TDesktopIndexCustomFieldsListWrapper& fields,
                     const TOutlookExpressSMMessage& message, Readers::TDBXFileReader& reader,
                     const std::string& idName, const std::string& folderPath, IStopCheck& stop) {
    fields.AddField(Fields::kTopic, static_cast<std::int64_t>(otEMails));
    fields.AddField(MailFields::kEmailType, static_cast<std::int64_t>(kEmailTypeOutlookExpress));
    fields.AddField(MailFields::kEmailDateSent, TDateValue{message.DateSent});
    fields.AddField(MailFields::kEmailDateReceived, TDateValue{message.DateReceived});
    fields.AddField(Fields::kFileDate, TDateValue{message.DateReceived});
    fields.AddField(MailFields::kEmailOffline, static_cast<std::int64_t>(!message.BodyInFile));
    const std::u16string sender = CleanAddress(message.SenderAddress);
    fields.AddField(MailFields::kEmailFrom,
                    message.SenderName.empty() ? sender : message.SenderName,
                    kEmailMiniKeywordExtractor, false, &stop,
                    message.SenderName.empty() ? std::u16string() : sender);
    fields.AddField(MailFields::kEmailTo, message.ReceiverNames, kEmailMiniKeywordExtractor, false,
                    &stop, CleanAddress(message.ReceiverAddresses));
    fields.AddField(Fields::kDisplayFolder, Wide(idName + "\\" + folderPath));
    fields.AddField(MailFields::kEmailSentFromProfile,
                    static_cast<std::int64_t>(SentFromProfile(reader, message.SenderAddress)));
    fields.AddField(MailFields::kEmailOEIdentity, Wide(idName), kOEIdentityKeywordExtractor);
    const std::string element = message.MessageIDText.empty() ? std::to_string(message.MessageIndex)
                                                              : message.MessageIDText;
    fields.AddField(Fields::kDocLocation,
                    Wide(OutlookExpressLocationFolder(folderPath) + "/" + LocationElement(element)),
                    kDocLocationKeywordExtractor, false, &stop);
    fields.AddField(MailFields::kEmailImportance, static_cast<std::int64_t>(message.Priority));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mail operation

TOutlookExpressMailIndexingOperation::TOutlookExpressMailIndexingOperation() = default;

TOutlookExpressMailIndexingOperation::TOutlookExpressMailIndexingOperation(
    const TOutlookExpressSMMessage& message, const std::string& idName, double timeReceived,
    const std::string& foldersFile, const std::string& folderPath)
    : TPublishedMailAge(timeReceived) {
    Init(message, idName, foldersFile, folderPath);
}

vcl::TClass TOutlookExpressMailIndexingOperation::StaticClass() {
    using Self = TOutlookExpressMailIndexingOperation;
    static const vcl::TPropertyTable props{{
        MailAgeProperty<Self>(),
    }};
    static const vcl::TClassInfo info{
        "TOutlookExpressMailIndexingOperation", TOutlookExpressIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>, &props};
    return &info;
}

std::string TOutlookExpressMailIndexingOperation::GetStatusText() {
    return "Indexing the Outlook Express message " +
           (m_message != nullptr ? platform::WideToAnsi(m_message->Subject) : std::string());
}

std::string TOutlookExpressMailIndexingOperation::GetDoneText() {
    return "Outlook Express message indexed";
}

std::int32_t TOutlookExpressMailIndexingOperation::Compare(TIndexingOperation& other) {
    if (dynamic_cast<IDatedMailOperation*>(&other) != nullptr) {
        return CompareMailAge(*this, other);
    }
    return TOutlookExpressIndexingOperation::Compare(other);
}

bool TOutlookExpressMailIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    if ((m_message == nullptr || m_folder == nullptr) && !FindMessage()) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    TMailOperationStopCheck stop(*this);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    AddCommonFields(fields, *m_message, m_wrapper.reader, GetIDName(), GetFolderFullPath(), stop);
    if (!LoadBody(delayMs)) {
        return false;
    }
    TOutlookExpressSMMessage& message = *m_message;
    fields.AddField(MailFields::kEmailSubject, message.Subject);
    std::string extension;
    const std::u16string body = BodyText(message.Parts, extension);
    std::u16string mailText;
    bool hasAttachments = false;
    const std::int32_t count = static_cast<std::int32_t>(message.Parts.size());
    bool queuedAttachments = false;
    for (std::int32_t i = 0; i < count; ++i) {
        TOutlookExpressBodyPart& part = *message.Parts[i];
        if (auto* binary = dynamic_cast<TOutlookExpressBinaryBodyPart*>(&part)) {
            hasAttachments = hasAttachments || HasDispositionHeader(part);
            queuedAttachments = true;
            QueueOperation(new TOutlookExpressAttachmentIndexingOperation(
                               message, *m_folder, GetIDName(), GetDBXFolderFile(), body, i, count,
                               binary->GetText()),
                           0);
        } else if (IsAttachedMessage(part)) {
            hasAttachments = hasAttachments || HasDispositionHeader(part);
            queuedAttachments = true;
            QueueOperation(new TOutlookExpressAttachmentIndexingOperation(
                               message, *m_folder, GetIDName(), GetDBXFolderFile(), body, i, count,
                               AttachedMessageSubject(part, message.Subject)),
                           0);
        } else if (auto* html = dynamic_cast<TOutlookExpressHTMLBodyPart*>(&part)) {
            mailText += u' ' + html->GetPlainText();
        } else {
            mailText += u' ' + part.GetText();
        }
    }
    fields.AddField(MailFields::kEmailHasAttachments, static_cast<std::int64_t>(hasAttachments));
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{0});
    fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});
    const std::string uri = MailURI();
    const std::string blob = DataBlob(extension, body, message.DBXFile, message.GetUniqueKey());
    DeleteDocumentAt(index, uri);
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    keywords->AddWideText(message.SenderAddress, nullptr, nullptr);
    keywords->AddWideText(message.ReceiverAddresses, nullptr, nullptr);
    if (!keywords->AddWideText(mailText, nullptr, &stop)) {
        return false;
    }
    AddFieldKeywords(*keywords, fields);
    keywords->AddText(GetIDName() + "\\" + GetFolderFullPath(), nullptr, nullptr);
    const std::int32_t id = index.AddDocumentFromStrings(
        Wide(uri), blob.data(), message.DateReceived, static_cast<std::int32_t>(blob.size()),
        &fields, vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get()), this);
    if (id != -1 && !queuedAttachments) {
        // No attachment operation needs the body: the shared reader does not keep it.
        UnloadBody(message);
    }
    return id != -1;
}

// ---------------------------------------------------------------------------------------------
// The attachment operation

TOutlookExpressAttachmentIndexingOperation::TOutlookExpressAttachmentIndexingOperation()
    : TOutlookExpressIndexingOperation(iopBelowNormal) {}

TOutlookExpressAttachmentIndexingOperation::TOutlookExpressAttachmentIndexingOperation(
    TOutlookExpressSMMessage& message, TOutlookExpressFolder& folder, const std::string& idName,
    const std::string& foldersFile, const std::u16string& htmlBody, std::int32_t attachmentIndex,
    std::int32_t attachmentCount, const std::u16string& attachmentName)
    : TOutlookExpressIndexingOperation(iopBelowNormal),
      m_attachmentIndex(attachmentIndex),
      m_attachmentCount(attachmentCount),
      m_htmlBody(htmlBody),
      m_attachmentName(attachmentName) {
    Init(message, idName, foldersFile, Readers::GetOutlookExpressFolderPath(folder));
    m_message = &message;
    m_folder = &folder;
}

vcl::TClass TOutlookExpressAttachmentIndexingOperation::StaticClass() {
    using Self = TOutlookExpressAttachmentIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::IntegerProperty<Self, std::int32_t>("AttachmentIndex", &Self::GetAttachmentIndex,
                                                 &Self::SetAttachmentIndex),
        vcl::IntegerProperty<Self, std::int32_t>("AttachmentCount", &Self::GetAttachmentCount,
                                                 &Self::SetAttachmentCount),
        vcl::WideStringProperty<Self>("HTMLBody", &Self::GetHTMLBody, &Self::SetHTMLBody),
        vcl::WideStringProperty<Self>("AttachmentName", &Self::GetAttachmentName,
                                      &Self::SetAttachmentName),
    }};
    static const vcl::TClassInfo info{"TOutlookExpressAttachmentIndexingOperation",
                                      TOutlookExpressIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<Self>,
                                      &props};
    return &info;
}

std::string TOutlookExpressAttachmentIndexingOperation::GetStatusText() {
    return "Indexing the Outlook Express attachment " + platform::WideToAnsi(m_attachmentName);
}

std::string TOutlookExpressAttachmentIndexingOperation::GetDoneText() {
    return "Outlook Express attachment indexed";
}

bool TOutlookExpressAttachmentIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    if ((m_message == nullptr || m_folder == nullptr) && !FindMessage()) {
        return true;
    }
    if (!LoadBody(delayMs)) {
        return false;
    }
    TOutlookExpressSMMessage& message = *m_message;
    if (static_cast<std::int32_t>(message.Parts.size()) != m_attachmentCount) {
        QueueOperation(
            new TOutlookExpressMailIndexingOperation(message, GetIDName(), message.DateReceived,
                                                     GetDBXFolderFile(), GetFolderFullPath()),
            0);
        return true;
    }
    if (m_attachmentIndex < 0 || m_attachmentIndex >= m_attachmentCount) {
        return true;
    }
    TOutlookExpressBodyPart& part = *message.Parts[m_attachmentIndex];
    auto* binary = dynamic_cast<TOutlookExpressBinaryBodyPart*>(&part);
    auto* attached = dynamic_cast<TOutlookExpressMessageBodyPart*>(&part);
    if (binary == nullptr && attached == nullptr) {
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    TMailOperationStopCheck stop(*this);
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TDesktopIndexKeywordSources sources;
    fields.AddField(MailFields::kEmailIsAttachment, std::int64_t{1});
    const std::string name = platform::WideToAnsi(m_attachmentName);
    std::string extension;
    std::u16string body;
    if (binary != nullptr) {
        fields.AddField(MailFields::kEmailAttachExt, Wide(NameExtension(name)));
    }
    AddCommonFields(fields, message, m_wrapper.reader, GetIDName(), GetFolderFullPath(), stop);
    if (binary != nullptr) {
        fields.AddField(Fields::kFileSize, static_cast<std::int64_t>(binary->Content.GetSize()));
        std::string title;
        const std::int32_t result = ExtractMailAttachment(binary->Content, NameExtension(name),
                                                          *this, sources, *keywords, fields, title);
        if (result == Readers::arCancelled) {
            return false;
        }
        if (result == Readers::arRejected) {
            return true;
        }
        fields.AddField(Fields::kFileIndexedContent, static_cast<std::int64_t>(result));
        keywords->AddWideText(m_attachmentName, nullptr, nullptr);
        fields.AddField(MailFields::kEmailSubject,
                        Zem::Trim(title).empty() ? m_attachmentName : platform::AnsiToWide(title));
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{0});
    } else {
        body = BodyText(attached->Parts, extension);
        std::u16string text;
        for (const auto& inner : attached->Parts) {
            if (auto* html = dynamic_cast<TOutlookExpressHTMLBodyPart*>(inner.get())) {
                text += u' ' + html->GetPlainText();
            } else if (IsPlainText(*inner)) {
                text += u' ' + inner->GetText();
            }
        }
        // The attached message's own words: it is found by what it says, as its mail is.
        if (!keywords->AddWideText(text, nullptr, &stop)) {
            return false;
        }
        fields.AddField(MailFields::kEmailIsMessage, std::int64_t{1});
        fields.AddField(MailFields::kEmailSubject, AttachedMessageSubject(part, message.Subject));
    }
    const std::string uri = MailURI() + "|" + std::to_string(m_attachmentIndex);
    const std::string blob =
        DataBlob(extension, body, message.DBXFile,
                 message.GetUniqueKey() + "|" + std::to_string(m_attachmentIndex));
    DeleteDocumentAt(index, uri);
    keywords->AddWideText(CleanAddress(message.SenderAddress), kEmailMiniKeywordExtractor, nullptr);
    keywords->AddWideText(CleanAddress(message.ReceiverAddresses), kEmailMiniKeywordExtractor,
                          nullptr);
    AddFieldKeywords(*keywords, fields);
    keywords->AddText(GetIDName() + "\\" + GetFolderFullPath(), nullptr, nullptr);
    sources.Add(std::make_unique<TDesktopIndexStringsAdapterKeywordSource>(
        vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get())));
    const std::int32_t id =
        index.AddDocument(Wide(uri), blob.data(), message.DateReceived,
                          static_cast<std::int32_t>(blob.size()), &fields, &sources, this);
    return id != -1;
}

void RegisterOutlookExpressOperations() {
    Zem::RegisterRepositoryClasses({TOutlookExpressMailCrawlingOperation::StaticClass(),
                                    TOutlookExpressMailFolderCrawlingOperation::StaticClass(),
                                    TOutlookExpressMailIndexingOperation::StaticClass(),
                                    TOutlookExpressAttachmentIndexingOperation::StaticClass()});
}

}  // namespace Crawlers
