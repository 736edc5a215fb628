#include "crawlers/browsers/BrowserDocuments.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "readers/MozillaProfiles.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

TBrowserPresenceCheck& PresenceCheck() {
    static TBrowserPresenceCheck check;
    return check;
}

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

}  // namespace

TDesktopIndexCustomFieldsListWrapper NewFieldList() {
    return TDesktopIndexCustomFieldsListWrapper(CrawlerIndex().Definitions(),
                                                {Fields::kDisplayFolder});
}

vcl::IPtr<TDesktopIndexStringsAdapterWrapper> NewKeywordCollector() {
    return vcl::IPtr<TDesktopIndexStringsAdapterWrapper>(
        new TDesktopIndexStringsAdapterWrapper(CrawlerIndex().Definitions(), false));
}

void AddFieldKeywords(TDesktopIndexStringsAdapterWrapper& keywords,
                      const TDesktopIndexCustomFieldsList& fields) {
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        keywords.AddCustomField(fields.GetItem(i));
    }
}

bool ReplaceDocumentFromStrings(const std::u16string& uri,
                                const TDesktopIndexCustomFieldsList& fields,
                                TDesktopIndexStringsAdapterWrapper& keywords, double date,
                                const IIndexingCancel* operation, const std::string& data) {
    TDesktopIndex& index = CrawlerIndex();
    const std::int32_t existing = index.FindDocument(uri);
    if (existing != -1) {
        index.DeleteDocument(existing);
    }
    vcl::IPtr<IDesktopIndexStringsAdapter> strings(&keywords);
    return index.AddDocumentFromStrings(uri, data.empty() ? nullptr : data.data(), date,
                                        static_cast<std::int32_t>(data.size()), &fields, strings,
                                        operation) != -1;
}

std::vector<std::int32_t> SearchDocuments(const std::string& query) {
    std::vector<std::int32_t> ids;
    if (!CrawlerIndex().Search(platform::Utf8ToUtf16(query), &ids)) {
        ids.clear();
    }
    return ids;
}

std::string TopicQuery(TOperationTopic topic) {
    return ComposeQuery(
        "", {{FieldNames::kTopic, std::to_string(static_cast<int>(topic)), false, false, false}});
}

std::u16string DocumentUri(std::int32_t id) {
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!CrawlerIndex().GetDocument(id, true, nullptr, data, false, date, uri)) {
        return {};
    }
    return uri;
}

void SetBrowserPresenceCheck(TBrowserPresenceCheck check) {
    PresenceCheck() = std::move(check);
}

bool IsBrowserInstalled(TMozillaBrowser browser) {
    if (PresenceCheck()) {
        return PresenceCheck()(browser);
    }
    switch (browser) {
        case TMozillaBrowser::Mozilla:
            return Readers::IsMozillaInstalled();
        case TMozillaBrowser::Firefox:
            return Readers::IsFirefoxInstalled();
        case TMozillaBrowser::Netscape:
            return Readers::IsNetscape6ExeInstalled() || Readers::IsNetscapeExeInstalled() ||
                   Readers::IsNetscape8Installed();
    }
    return false;
}

std::uint8_t BrowserProfileKind(TMozillaBrowser browser) {
    switch (browser) {
        case TMozillaBrowser::Mozilla:
            return Readers::mbkMozilla;
        case TMozillaBrowser::Firefox:
            return Readers::mbkFirefox;
        case TMozillaBrowser::Netscape:
            return Readers::IsNetscape8Installed() ? Readers::mbkNetscape : Readers::mbkMozilla;
    }
    return Readers::mbkMozilla;
}

std::string BrowserProfileFolder(TMozillaBrowser browser) {
    Readers::TProfileMap map;
    std::string defaultProfile;
    Readers::GetMozillaProfiles(BrowserProfileKind(browser), map, defaultProfile);
    std::string folder;
    const auto named = map.find(defaultProfile);
    if (!defaultProfile.empty() && named != map.end()) {
        folder = named->second;
    } else if (!map.empty()) {
        folder = map.begin()->second;
    }
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool IndexFavoritesSetting(TMozillaBrowser browser) {
    switch (browser) {
        case TMozillaBrowser::Mozilla:
            return User().GetBoolean(App::UserKeys::IndexFavoritesMozilla);
        case TMozillaBrowser::Firefox:
            return User().GetBoolean(App::UserKeys::IndexFavoritesFirefox);
        case TMozillaBrowser::Netscape:
            return User().GetBoolean(App::UserKeys::IndexFavoritesNetscape);
    }
    return false;
}

bool IndexHistorySetting(TMozillaBrowser browser) {
    switch (browser) {
        case TMozillaBrowser::Mozilla:
            return User().GetBoolean(App::UserKeys::IndexHistoryMozilla);
        case TMozillaBrowser::Firefox:
            return User().GetBoolean(App::UserKeys::IndexHistoryFirefox);
        case TMozillaBrowser::Netscape:
            return User().GetBoolean(App::UserKeys::IndexHistoryNetscape);
    }
    return false;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           vcl::AsciiLowerCase(text.substr(0, prefix.size())) == vcl::AsciiLowerCase(prefix);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (!IsRegularFile(path)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    bytes = text.str();
    return true;
}

}  // namespace Crawlers
