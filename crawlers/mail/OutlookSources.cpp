#include "crawlers/mail/OutlookSources.h"

#include <fnmatch.h>

#include <algorithm>

#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using IndexEngine::TDesktopIndex;
using MailReaders::EZemMapiError;
using MailReaders::TZemMapiFolder;
using MailReaders::TZemMsgStore;

namespace {

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

std::uint32_t NonNegative(std::int32_t value) {
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

std::string StripTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

bool ContainsText(const TFolderList& list, const std::string& path) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) {
        return vcl::AnsiCompareText(entry, path) == 0;
    });
}

// The folder part of a stored location: up to and including its last backslash.
std::string LocationFolder(const std::string& location) {
    const std::size_t cut = location.rfind('\\');
    return cut == std::string::npos ? std::string() : location.substr(0, cut + 1);
}

}  // namespace

TOutlookStoreFinder::TOutlookStoreFinder() = default;
TOutlookStoreFinder::~TOutlookStoreFinder() = default;

TZemMsgStore* TOutlookStoreFinder::Find(const std::string& storeHex) {
    MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
    if (TZemMsgStore* store = session.GetMsgStores().FindStoreByHex(storeHex)) {
        return store;
    }
    if (!session.LoggedOn()) {
        return nullptr;
    }
    m_fresh = session.NewMsgStores();
    return m_fresh->FindStoreByHex(storeHex);
}

void TOutlookStoreFinder::Reset() {
    m_fresh.reset();
}

std::u16string MapiWide(const std::string& text) {
    return platform::AnsiToWide(text);
}

std::string MapiUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(platform::AnsiToWide(text));
}

std::string GetOutlookFolderRelativePath(TZemMapiFolder& folder) {
    try {
        std::string path = folder.GetPath();
        TZemMsgStore* store = folder.GetMsgStore();
        if (store != nullptr && store->IsDefault()) {
            if (TZemMapiFolder* top = store->GetIPMSubtree()) {
                const std::string topPath = top->GetPath();
                if (path != topPath && !topPath.empty() && path.starts_with(topPath)) {
                    path = path.substr(topPath.size());
                }
            }
        }
        return StripTrailingBackslash(path);
    } catch (const EZemMapiError&) {
        return {};
    }
}

bool IsOutlookFolderPathIndexed(const std::string& folderPath) {
    TFolderList included;
    TFolderList excluded;
    TOptionEmailsFrm::LoadOutlookFoldersFilters(included, excluded);
    std::string path = folderPath;
    while (!path.empty()) {
        if (ContainsText(included, path)) {
            return true;
        }
        if (ContainsText(excluded, path)) {
            return false;
        }
        const std::string bare = StripTrailingBackslash(path);
        const std::size_t last = bare.rfind('\\');
        if (IsExcludedMailFolder(last == std::string::npos ? bare : bare.substr(last + 1))) {
            return false;
        }
        if (last == std::string::npos) {
            break;
        }
        path = bare.substr(0, last + 1);
    }
    return false;
}

bool IsOutlookFolderIndexed(TZemMapiFolder& folder) {
    try {
        const MailReaders::TMapiFolderType kind = folder.GetFolderKind();
        if (kind != MailReaders::mftMail && kind != MailReaders::mftNotSpecified) {
            return false;
        }
        const std::string path = folder.GetPath();
        if (!path.starts_with("\\\\") || folder.GetSpecialFolderKind() == 3) {
            return false;
        }
        return IsOutlookFolderPathIndexed(path);
    } catch (const EZemMapiError&) {
        return false;
    }
}

bool IndexOutlookMailsSetting() {
    return User().GetBoolean(App::UserKeys::IndexOutlookMails);
}
bool IndexContactsOutlookSetting() {
    return User().GetBoolean(App::UserKeys::IndexContactsOutlook);
}
bool IndexContactsOutlookGALSetting() {
    return User().GetBoolean(App::UserKeys::IndexContactsOutlookGAL);
}
bool EnableOutlookMonitoringSetting() {
    return User().GetBoolean(App::UserKeys::EnableOutlookMonitoring);
}
std::string SupportedMessageClassesSetting() {
    return User().GetString(App::UserKeys::SupportedMessageClasses);
}
std::uint32_t NoMAPISessionRetryDelaySetting() {
    return NonNegative(User().GetInteger(App::UserKeys::NoMAPISessionRetryDelay));
}
std::uint32_t OutlookMailMonitoringDelaySetting() {
    return NonNegative(User().GetInteger(App::UserKeys::PendingOutlookMailMonitoringIndexInterval));
}
std::uint32_t OutlookFolderMonitoringDelaySetting() {
    return NonNegative(
        User().GetInteger(App::UserKeys::PendingOutlookFolderMonitoringIndexInterval));
}

bool IsSupportedMessageClass(const std::string& messageClass) {
    const std::string masks = SupportedMessageClassesSetting();
    std::size_t start = 0;
    while (start <= masks.size()) {
        std::size_t end = masks.find(';', start);
        if (end == std::string::npos) {
            end = masks.size();
        }
        const std::string mask = masks.substr(start, end - start);
        if (!mask.empty() && ::fnmatch(mask.c_str(), messageClass.c_str(), FNM_CASEFOLD) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string IncludeTrailingBackslash(const std::string& path) {
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

std::vector<std::int32_t> FindOutlookFolderDocuments(const std::string& folderPath) {
    const std::string folder = MapiUtf8(folderPath);
    const std::string query =
        IndexEngine::ComposeQuery("", {{FieldNames::kDocLocation, folder, false, false, false}});
    std::vector<std::int32_t> ids;
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : FindQueryDocumentsBelow(query, folder)) {
        std::string location;
        if (ReadDocumentLocation(index, id, location) && LocationFolder(location) == folder) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<std::int32_t> FindOutlookItemDocuments(const std::string& itemHex) {
    std::vector<std::int32_t> ids;
    if (itemHex.empty()) {
        return ids;
    }
    TDesktopIndex& index = CrawlerIndex();
    const std::u16string uri = platform::Utf8ToUtf16("outlook:" + itemHex);
    const std::u16string attachments = uri + u"|";
    const std::string query = IndexEngine::ComposeQuery(
        "", {{FieldNames::kDocLocation, itemHex + "|*", false, false, false}});
    std::vector<std::int32_t> found;
    index.Search(platform::Utf8ToUtf16(query), &found);
    for (std::int32_t id : found) {
        std::u16string stored;
        if (ReadDocumentURI(index, id, stored) &&
            (stored == uri || stored.starts_with(attachments))) {
            ids.push_back(id);
        }
    }
    return ids;
}

void DeleteOutlookItemDocuments(const std::string& itemHex) {
    DeleteDocuments(FindOutlookItemDocuments(itemHex));
}

void QueueDocumentsCleanup(const std::vector<std::int32_t>& before, bool checkForAttachments,
                           IndexEngine::TOperationTopic topic,
                           const std::vector<std::int32_t>& after) {
    QueueOperation(new TDocumentsCleanupOperation(before, checkForAttachments, topic, &after), 0);
}

void RunFoldersCleanup(const std::string& folderPath, IndexEngine::TOperationTopic topic,
                       const std::vector<std::string>& names) {
    // Outlook folders end with a backslash, so the sub-folders are found here rather than by
    // the clean-up of "/"-separated locations.
    const std::string base = MapiUtf8(IncludeTrailingBackslash(folderPath));
    const std::vector<std::int32_t> below = FindDocumentsByLocationPrefix(base, "");
    TDesktopIndex& index = CrawlerIndex();
    std::vector<std::int32_t> gone;
    for (std::int32_t id : below) {
        std::string location;
        if (!ReadDocumentLocation(index, id, location)) {
            continue;
        }
        const std::string folder = LocationFolder(location);
        if (folder.size() <= base.size()) {
            continue;  // directly in the base folder
        }
        const std::string rest = folder.substr(base.size());
        const std::string name =
            platform::WideToAnsi(platform::Utf8ToUtf16(rest.substr(0, rest.find('\\'))));
        const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return vcl::AnsiCompareText(StripTrailingBackslash(n), name) == 0;
        });
        if (!listed) {
            gone.push_back(id);
        }
    }
    if (!gone.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(gone, true, topic, nullptr), 0);
    }
}

}  // namespace Crawlers
