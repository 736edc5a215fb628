#include "crawlers/mail/OutlookSources.h"

#include <fnmatch.h>

#include <algorithm>

#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "mapi/MailProfiles.h"
#include "mapi/MapiFolder.h"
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

// The stored text of one field of a document, false when the document or the field is absent.
bool StoredText(TDesktopIndex& index, std::int32_t id, std::int32_t fieldID, std::u16string& text) {
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index.GetDocumentFields(id, false, values, {fieldID}, data, false, date, uri)) {
        return false;
    }
    for (const auto& value : values) {
        if (value.fieldID == fieldID) {
            return IndexEngine::GetStoredText(value.value, text);
        }
    }
    return false;
}

std::u16string StoredURI(TDesktopIndex& index, std::int32_t id) {
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index.GetDocument(id, true, nullptr, data, false, date, uri)) {
        return {};
    }
    return uri;
}

// The folder part of a stored location: up to and including its last backslash.
std::u16string LocationFolder(const std::u16string& location) {
    const std::size_t cut = location.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : location.substr(0, cut + 1);
}

std::vector<std::int32_t> SearchLocation(const std::string& value) {
    const std::string query =
        IndexEngine::ComposeQuery("", {{"DocLocation", value, false, false, false}});
    std::vector<std::int32_t> ids;
    CrawlerIndex().Search(platform::Utf8ToUtf16(query), &ids);
    return ids;
}

}  // namespace

std::u16string MapiWide(const std::string& text) {
    return platform::AnsiToWide(text);
}

std::string MapiUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(platform::AnsiToWide(text));
}

bool IsOutlookAvailable() {
    return MailReaders::IsOutlookConfiguredFromVersion(1);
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
    TDesktopIndex& index = CrawlerIndex();
    const std::u16string wanted = MapiWide(folderPath);
    std::vector<std::int32_t> ids;
    for (std::int32_t id : SearchLocation(MapiUtf8(folderPath))) {
        std::u16string location;
        if (StoredText(index, id, Fields::kDocLocation, location) &&
            LocationFolder(location) == wanted) {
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
    for (std::int32_t id : SearchLocation(itemHex + "|*")) {
        const std::u16string found = StoredURI(index, id);
        if (found == uri || found.starts_with(attachments)) {
            ids.push_back(id);
        }
    }
    return ids;
}

void DeleteOutlookItemDocuments(const std::string& itemHex) {
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : FindOutlookItemDocuments(itemHex)) {
        index.DeleteDocument(id);
    }
}

void QueueDocumentsCleanup(const std::vector<std::int32_t>& before, bool checkForAttachments,
                           IndexEngine::TOperationTopic, const std::vector<std::int32_t>& after) {
    TDesktopIndex& index = CrawlerIndex();
    std::vector<std::int32_t> gone;
    std::vector<std::int32_t> attachments;
    for (std::int32_t id : before) {
        if (std::find(after.begin(), after.end(), id) != after.end()) {
            continue;
        }
        if (checkForAttachments && StoredURI(index, id).find(u'|') != std::u16string::npos) {
            attachments.push_back(id);
        } else {
            gone.push_back(id);
        }
    }
    for (std::int32_t id : gone) {
        index.DeleteDocument(id);
    }
    for (std::int32_t id : attachments) {
        const std::u16string uri = StoredURI(index, id);
        if (index.FindDocument(uri.substr(0, uri.find(u'|'))) == -1) {
            index.DeleteDocument(id);
        }
    }
}

void RunFoldersCleanup(const std::string& folderPath, IndexEngine::TOperationTopic,
                       const std::vector<std::string>& names) {
    TDesktopIndex& index = CrawlerIndex();
    const std::string base = IncludeTrailingBackslash(folderPath);
    const std::u16string wideBase = MapiWide(base);
    for (std::int32_t id : SearchLocation(MapiUtf8(base) + "*")) {
        std::u16string location;
        if (!StoredText(index, id, Fields::kDocLocation, location)) {
            continue;
        }
        const std::u16string folder = LocationFolder(location);
        if (folder.size() <= wideBase.size() || !folder.starts_with(wideBase)) {
            continue;  // directly in the base folder, or elsewhere
        }
        const std::u16string rest = folder.substr(wideBase.size());
        const std::string name = platform::WideToAnsi(rest.substr(0, rest.find(u'\\')));
        const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return vcl::AnsiCompareText(StripTrailingBackslash(n), name) == 0;
        });
        if (!listed) {
            index.DeleteDocument(id);
        }
    }
}

}  // namespace Crawlers
