#include "crawlers/mail/ThunderbirdCrawler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Zem/ClassRepository.h"
#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/ThunderbirdIndexing.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/mail/MboxMessages.h"
#include "readers/mail/MorkReader.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

namespace fs = std::filesystem;

constexpr char kMessagesScope[] = "ns:msg:db:row:scope:msgs:all";
constexpr char kSeparator[] = "From - ";
// Summaries larger than this are not read (the reader takes a 32-bit length).
constexpr std::int64_t kMaxSummarySize = 512LL << 20;
// The X-Mozilla-Status flag of a deleted message.
constexpr std::uint32_t kMozillaStatusExpunged = 0x0008;
constexpr double kUnixEpoch = 25569.0;

// Crawls made by the explicit constructor that have neither finished nor been destroyed.
std::atomic<std::int32_t> g_crawlsInProgress{0};

bool IsFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string WithoutFolderExtension(const std::string& path) {
    for (const char* extension : {".msf", ".sbd"}) {
        const std::size_t size = std::char_traits<char>::length(extension);
        if (path.size() > size && path.compare(path.size() - size, size, extension) == 0) {
            return path.substr(0, path.size() - size);
        }
    }
    return path;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Hexadecimal digits only, into 32 bits.
bool ParseHexOffset(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 8) {
        return false;
    }
    value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool ParseDecimalOffset(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

// The documents' stored EmailDate; false when it cannot be read.
bool ReadEmailDate(TDesktopIndex& index, std::int32_t id, double& date) {
    TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double documentDate = 0;
    std::u16string uri;
    if (!index.GetDocumentFields(id, false, values, {MailFields::kEmailDate}, data, false,
                                 documentDate, uri)) {
        return false;
    }
    date = 0;
    if (!values.empty()) {
        if (const auto* value = std::get_if<TDateValue>(&values[0].value)) {
            date = value->days;
        }
    }
    return true;
}

std::string Term(const std::string& field, const std::string& value) {
    return ComposeQuery("", {{field, value, false, false, false}});
}

}  // namespace

bool IsThunderbirdCrawlInProgress() {
    return g_crawlsInProgress.load() > 0;
}

std::string ThunderbirdFolderLocation(const std::string& displayPath) {
    std::string path = displayPath;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return "thunderbird:" + path;
}

std::string HexOffset(std::uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", offset);
    return text;
}

std::string ThunderbirdMessageURI(const std::string& mboxPath, std::uint32_t offset) {
    return "thunderbird:/" + mboxPath + "/" + HexOffset(offset);
}

// ---------------------------------------------------------------------------------------------
// TThunderbirdMailCrawlingOperation

TThunderbirdMailCrawlingOperation::TThunderbirdMailCrawlingOperation(const std::string& location)
    : m_baseLocation(location), m_holds(true) {
    ++g_crawlsInProgress;
}

TThunderbirdMailCrawlingOperation::~TThunderbirdMailCrawlingOperation() {
    ReleaseHold();
    if (m_tree != nullptr) {
        m_tree->Release();
    }
}

vcl::TClass TThunderbirdMailCrawlingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TThunderbirdMailCrawlingOperation>(
            "BaseLocation", &TThunderbirdMailCrawlingOperation::GetBaseLocation,
            &TThunderbirdMailCrawlingOperation::SetBaseLocation),
    }};
    static const vcl::TClassInfo info{
        "TThunderbirdMailCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TThunderbirdMailCrawlingOperation>,
        &props};
    return &info;
}

void TThunderbirdMailCrawlingOperation::ReleaseHold() {
    if (m_holds) {
        m_holds = false;
        --g_crawlsInProgress;
    }
}

bool TThunderbirdMailCrawlingOperation::CanExecute(std::uint32_t&) {
    return Readers::IsThunderbirdMailAvailable() && IsDirectory(m_baseLocation);
}

bool TThunderbirdMailCrawlingOperation::QueueFolder(Readers::TTBFolder& folder) {
    QueueOperation(new TThunderbirdFolderCrawlingOperation(folder), 0);
    // The documents of sub-folders that are gone; a folder filtered out still exists.
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < folder.GetSubFolderCount(); ++i) {
        names.push_back(folder.GetSubFolder(i)->GetName());
    }
    // An mbox file whose summary is missing (Thunderbird builds it again) is no folder of the
    // tree, yet its documents stay: every name the directory still holds counts as present.
    const std::string directory = folder.Parent == nullptr       ? folder.FilePath
                                  : IsDirectory(folder.FilePath) ? folder.FilePath + "/"
                                                                 : std::string();
    std::error_code error;
    if (!directory.empty()) {
        for (const auto& entry : fs::directory_iterator(directory, error)) {
            names.push_back(WithoutFolderExtension(entry.path().filename().string()));
        }
    }
    QueueOperation(new TFoldersCleanupOperation(ThunderbirdFolderLocation(folder.GetPath()), "",
                                                otEMails, names),
                   0);
    for (std::int32_t i = 0; i < folder.GetSubFolderCount(); ++i) {
        if (IsCancelled()) {
            return false;
        }
        if (!QueueFolder(*folder.GetSubFolder(i))) {
            return false;
        }
    }
    return true;
}

// The documents of accounts that are no longer in the profile. Nothing without any account:
// a profile whose settings cannot be read must not lose its mail.
void QueueVanishedAccountsCleanup(const Readers::TTBFolderTree& tree) {
    if (tree.GetRootFolderCount() == 0) {
        return;
    }
    std::vector<std::string> accounts;
    for (std::int32_t i = 0; i < tree.GetRootFolderCount(); ++i) {
        accounts.push_back(ThunderbirdFolderLocation(tree.GetRootFolder(i)->GetPath()) + "/");
    }
    const std::string prefix = ThunderbirdFolderLocation("");
    std::vector<std::int32_t> gone;
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : FindQueryDocumentsBelow(
             Term(FieldNames::kTopic, "6") + " AND " + Term(FieldNames::kEmailType, "3"), prefix)) {
        std::string location;
        ReadDocumentLocation(index, id, location);
        const bool present = std::any_of(accounts.begin(), accounts.end(), [&](const auto& a) {
            return location.compare(0, a.size(), a) == 0;
        });
        if (!present) {
            gone.push_back(id);
        }
    }
    if (!gone.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(gone, false, otEMails), 0);
    }
}

bool TThunderbirdMailCrawlingOperation::Execute(std::uint32_t&) {
    if (m_tree == nullptr) {
        m_tree = new Readers::TTBFolderTree(m_baseLocation);
        m_tree->AddRef();
    }
    for (std::int32_t i = 0; i < m_tree->GetRootFolderCount(); ++i) {
        if (IsCancelled() || !QueueFolder(*m_tree->GetRootFolder(i))) {
            return false;
        }
    }
    QueueVanishedAccountsCleanup(*m_tree);
    ReleaseHold();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TThunderbirdFolderCrawlingOperation

TThunderbirdFolderCrawlingOperation::TThunderbirdFolderCrawlingOperation(Readers::TTBFolder& folder)
    : m_filePath(folder.FilePath), m_folder(&folder), m_searched(true) {
    if (folder.Tree != nullptr) {
        folder.Tree->AddRef();
    }
}

TThunderbirdFolderCrawlingOperation::~TThunderbirdFolderCrawlingOperation() {
    if (m_folder != nullptr && m_folder->Tree != nullptr) {
        m_folder->Tree->Release();
    }
}

vcl::TClass TThunderbirdFolderCrawlingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TThunderbirdFolderCrawlingOperation>(
            "FilePath", &TThunderbirdFolderCrawlingOperation::GetFilePath,
            &TThunderbirdFolderCrawlingOperation::SetFilePath),
    }};
    static const vcl::TClassInfo info{
        "TThunderbirdFolderCrawlingOperation", TMailCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TThunderbirdFolderCrawlingOperation>, &props};
    return &info;
}

Readers::TTBFolder* TThunderbirdFolderCrawlingOperation::GetFolder() {
    if (m_folder == nullptr && !m_searched) {
        m_searched = true;
        auto* tree = new Readers::TTBFolderTree(Readers::GetThunderbirdDefaultProfileFolder());
        tree->AddRef();
        m_folder = tree->FindFolder(WithoutFolderExtension(WithoutTrailingSlash(m_filePath)));
        if (m_folder != nullptr) {
            tree->AddRef();
        }
        tree->Release();
    }
    return m_folder;
}

void TThunderbirdFolderCrawlingOperation::Cancel() {
    // The operation's state first: a summary read that stops is then always seen as cancelled.
    TMailCrawlingOperation::Cancel();
    m_stop.store(true);
}

bool TThunderbirdFolderCrawlingOperation::CanExecute(std::uint32_t&) {
    if (!Readers::IsThunderbirdMailAvailable() ||
        !IsDirectory(Readers::GetThunderbirdDefaultProfileFolder())) {
        return false;
    }
    Readers::TTBFolder* folder = GetFolder();
    return folder != nullptr && TOptionEmailsFrm::IsThunderbirdFolderIndexed(*folder) &&
           !m_filePath.empty() && m_filePath.back() != '/';
}

std::string TThunderbirdFolderCrawlingOperation::GetStatusText() {
    Readers::TTBFolder* folder = GetFolder();
    return "Scanning the Thunderbird folder " +
           (folder != nullptr ? folder->GetName() : m_filePath);
}

std::string TThunderbirdFolderCrawlingOperation::GetDoneText() {
    return "Thunderbird folder scanned";
}

bool TThunderbirdFolderCrawlingOperation::Execute(std::uint32_t&) {
    // The queue clears the cancellation before each run; the summary reader's stop follows it,
    // or a scan cancelled once would stop at once on every later run.
    m_stop.store(IsCancelled());
    Readers::TTBFolder* folder = GetFolder();
    if (folder == nullptr) {
        return true;
    }
    const std::string criteria = Term(FieldNames::kTopic, "6") + " AND " +
                                 Term(FieldNames::kEmailType, "3") + " AND " +
                                 Term(FieldNames::kEmailIsAttachment, "0");
    const std::vector<std::int32_t> before =
        FindDocumentsInLocationFolder(ThunderbirdFolderLocation(folder->GetPath()), criteria);
    std::vector<std::int32_t> after;
    TScanResult result = TScanResult::kDone;
    if (IsFile(m_filePath)) {
        result = ScanSummary(m_filePath, after);
    } else if (IsDirectory(m_filePath)) {
        result =
            ScanSummary(WithoutFolderExtension(WithoutTrailingSlash(m_filePath)) + ".msf", after);
    }
    if (result == TScanResult::kUnreadable) {
        // Nothing is known of the folder's messages: its documents stay.
        return true;
    }
    if (result == TScanResult::kCancelled) {
        // A partial after-list would delete the messages not reached yet: the next run
        // compares the whole folder.
        return false;
    }
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, true, otEMails, &after), 0);
    }
    return true;
}

TThunderbirdFolderCrawlingOperation::TScanResult TThunderbirdFolderCrawlingOperation::ScanSummary(
    const std::string& summaryPath, std::vector<std::int32_t>& after) {
    const std::string mboxPath = WithoutFolderExtension(summaryPath);
    Readers::TTBFolder* folder = m_folder;
    if (folder->Tree != nullptr) {
        if (Readers::TTBFolder* found = folder->Tree->FindFolder(mboxPath)) {
            folder = found;
        }
    }
    const bool imap = folder->ServerFolder;
    const bool offline = imap && folder->OfflineCopy;
    const bool summaryExists = IsFile(summaryPath);
    const bool mboxExists = IsFile(mboxPath);
    if (!summaryExists && !(offline && mboxExists)) {
        if (mboxExists) {
            Zem::LogError(ClassName(), "The summary of the Thunderbird folder " + mboxPath +
                                           " is missing; the folder is skipped");
            return TScanResult::kUnreadable;
        }
        return TScanResult::kDone;
    }
    bool contentAvailable = !imap || offline;
    double fileTime = 0;
    if (contentAvailable && mboxExists) {
        GetFileDateUTC(mboxPath, fileTime);
    } else {
        GetFileDateUTC(summaryPath, fileTime);
        if (!mboxExists) {
            contentAvailable = false;
        }
    }

    std::string text;
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(summaryPath, error);
        std::ifstream in(summaryPath, std::ios::binary);
        if (error || !in || static_cast<std::int64_t>(size) > kMaxSummarySize) {
            Zem::LogError(ClassName(),
                          "The summary " + summaryPath + " cannot be read; the folder is skipped");
            return TScanResult::kUnreadable;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    if (text.empty()) {
        if (mboxExists) {
            Zem::LogError(ClassName(),
                          "The summary " + summaryPath + " is empty; the folder is skipped");
            return TScanResult::kUnreadable;
        }
        return TScanResult::kDone;
    }
    Readers::TMorkDatabaseReader reader;
    reader.ApplyRowUpdates = true;
    const std::int32_t status =
        reader.Read(text.data(), static_cast<std::int32_t>(text.size()), &m_stop);
    // A stopped read is a cancelled one, never a damaged summary: skipping the folder then
    // would leave its messages out until it changes.
    if (IsCancelled() || status == Zem::kStateMachineStopped) {
        return TScanResult::kCancelled;
    }
    // Every summary Thunderbird writes holds the messages table, an empty folder's too.
    const bool hasMessages =
        std::any_of(reader.Tables.begin(), reader.Tables.end(),
                    [](const auto& table) { return table->Scope == kMessagesScope; });
    if (status != Zem::kStateMachineDone || !hasMessages) {
        Zem::LogError(ClassName(),
                      "The summary " + summaryPath + " is damaged; the folder is skipped");
        return TScanResult::kUnreadable;
    }

    TDesktopIndex& index = CrawlerIndex();
    const std::string displayPath = folder->GetPath();
    std::int64_t greatest = -1;
    for (const auto& table : reader.Tables) {
        if (table->Scope != kMessagesScope) {
            continue;
        }
        for (const auto& row : table->Rows) {
            if (row->Cells.Count() == 0) {
                continue;
            }
            if (IsCancelled()) {
                return TScanResult::kCancelled;
            }
            std::int32_t size = -1;
            std::int32_t offlineSize = -1;
            double summaryDate = 0;
            std::int32_t imapOffset = -1;
            bool hasStoreToken = false;
            std::uint32_t storeToken = 0;
            std::string subject;
            std::string recipients;
            std::string sender;
            bool haveSubject = false;
            bool haveRecipients = false;
            bool haveSender = false;
            for (const Readers::TColumnRecord& cell : row->Cells.Records()) {
                const std::string column = vcl::AsciiLowerCase(reader.GetColumnName(cell.Id));
                std::int32_t number = 0;
                if (column == "size") {
                    if (Zem::TryHexToInt(cell.Text, number)) {
                        size = number;
                    }
                } else if (column == "subject" && !haveSubject) {
                    subject = Readers::DecodeUtf8HeaderValue(cell.Text);
                    haveSubject = true;
                } else if (column == "recipients" && !haveRecipients) {
                    recipients = Readers::DecodeUtf8HeaderValue(cell.Text);
                    haveRecipients = true;
                } else if (column == "sender" && !haveSender) {
                    sender = Readers::DecodeUtf8HeaderValue(cell.Text);
                    haveSender = true;
                } else if (column == "date") {
                    if (Zem::TryHexToInt(cell.Text, number)) {
                        summaryDate = kUnixEpoch + static_cast<double>(number) / 86400.0;
                    }
                } else if (column == "storetoken") {
                    hasStoreToken = ParseDecimalOffset(cell.Text, storeToken);
                } else if (imap && column == "msgoffset") {
                    if (Zem::TryHexToInt(cell.Text, number)) {
                        imapOffset = number;
                    }
                } else if (imap && column == "offlinemsgsize") {
                    if (Zem::TryHexToInt(cell.Text, number)) {
                        offlineSize = number;
                    }
                }
            }
            if (imap && offlineSize >= 0) {
                size = offlineSize;
            }
            if (size < 0) {
                continue;
            }
            std::string id = row->RowId;
            if (!id.empty() && id[0] == '-') {
                id.erase(0, 1);
            }
            std::uint32_t idValue = 0;
            const bool hexId = ParseHexOffset(id, idValue);
            bool rowContent = contentAvailable;
            std::uint32_t offset = 0;
            if (!imap) {
                if (!hexId && !hasStoreToken) {
                    continue;
                }
                // Newer summaries keep the message's place in its own column; the row key
                // is then a plain number.
                offset = hasStoreToken ? storeToken : idValue;
            } else if (imapOffset >= 0) {
                offset = static_cast<std::uint32_t>(imapOffset);
            } else if (hasStoreToken && offline) {
                offset = storeToken;
            } else {
                if (!hexId) {
                    continue;
                }
                offset = idValue;
                rowContent = false;
            }
            greatest = std::max<std::int64_t>(greatest, offset);
            const std::string uri = ThunderbirdMessageURI(mboxPath, offset);
            const std::int32_t documentID = index.FindDocument(platform::Utf8ToUtf16(uri));
            double storedDate = 0;
            const bool needed = documentID < 0 || !ReadEmailDate(index, documentID, storedDate) ||
                                summaryDate > storedDate;
            if (needed) {
                QueueOperation(
                    new TThunderbirdMailIndexingOperation(
                        offset, rowContent, summaryDate, recipients, sender, subject, displayPath,
                        mboxPath, static_cast<std::uint32_t>(size), fileTime),
                    0);
            }
            if (documentID >= 0) {
                after.push_back(documentID);
            }
        }
    }
    if (!imap && mboxExists) {
        Readers::TMBOXFolderMessages scanner(mboxPath);
        scanner.SetSeparator(kSeparator);
        Readers::TMBOXPositions positions;
        std::vector<std::string> subjects;
        // From the last known message on (summaries differ on whether a message's size holds
        // its separator line): that message itself is passed over.
        scanner.ScanMessages(positions, &subjects, greatest < 0 ? 0 : greatest);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (IsCancelled()) {
                return TScanResult::kCancelled;
            }
            // A message deleted but not yet compacted away, as the summary leaves it out.
            if (positions[i].Offset <= greatest ||
                (positions[i].MozillaStatus & kMozillaStatusExpunged) != 0) {
                continue;
            }
            if (positions[i].Offset > std::numeric_limits<std::uint32_t>::max() ||
                positions[i].Length > std::numeric_limits<std::uint32_t>::max()) {
                break;
            }
            const std::string subject = i < subjects.size() ? Zem::Trim(subjects[i]) : "";
            QueueOperation(new TThunderbirdMailIndexingOperation(
                               static_cast<std::uint32_t>(positions[i].Offset), true, 0, "", "",
                               subject, displayPath, mboxPath,
                               static_cast<std::uint32_t>(positions[i].Length), fileTime),
                           0);
        }
    }
    return TScanResult::kDone;
}

void RegisterThunderbirdOperations() {
    Zem::RegisterRepositoryClasses({TThunderbirdMailCrawlingOperation::StaticClass(),
                                    TThunderbirdFolderCrawlingOperation::StaticClass(),
                                    TThunderbirdMailIndexingOperation::StaticClass(),
                                    TThunderbirdMailAttachmentIndexingOperation::StaticClass()});
}

}  // namespace Crawlers
