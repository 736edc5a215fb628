#include "crawlers/mail/MailIndexQueries.h"

#include <algorithm>

#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Strings.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::int32_t> SearchIDs(const std::string& query) {
    std::vector<std::int32_t> ids;
    CrawlerIndex().Search(platform::Utf8ToUtf16(query), &ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string WithCriteria(const std::string& clause, const std::string& criteria) {
    return criteria.empty() ? clause : criteria + " AND " + clause;
}

}  // namespace

bool ReadDocumentURI(TDesktopIndex& index, std::int32_t id, std::u16string& uri) {
    std::string data;
    double date = 0;
    uri.clear();
    return index.GetDocument(id, true, nullptr, data, false, date, uri);
}

bool ReadDocumentLocation(TDesktopIndex& index, std::int32_t id, std::string& location) {
    TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index.GetDocumentFields(id, false, values, {Fields::kDocLocation}, data, false, date,
                                 uri) ||
        values.empty()) {
        return false;
    }
    std::u16string text;
    if (!GetStoredText(values[0].value, text)) {
        return false;
    }
    location = platform::Utf16ToUtf8(text);
    return true;
}

std::string WithLocationDelimiter(const std::string& location) {
    return !location.empty() && location.back() == '/' ? location : location + "/";
}

std::vector<std::int32_t> FindQueryDocumentsBelow(const std::string& query,
                                                  const std::string& prefix) {
    TDesktopIndex& index = CrawlerIndex();
    std::vector<std::int32_t> kept;
    for (std::int32_t id : SearchIDs(query)) {
        std::string location;
        if (ReadDocumentLocation(index, id, location) && StartsWith(location, prefix)) {
            kept.push_back(id);
        }
    }
    return kept;
}

std::vector<std::int32_t> FindDocumentsByLocationPrefix(const std::string& prefix,
                                                        const std::string& criteria) {
    const std::string clause =
        ComposeQuery("", {{FieldNames::kDocLocation, prefix + "*", false, false, false}});
    return FindQueryDocumentsBelow(WithCriteria(clause, criteria), prefix);
}

std::vector<std::int32_t> FindDocumentsInLocationFolder(const std::string& folder,
                                                        const std::string& criteria) {
    // A folder ending with "\" (Outlook's folder paths) has "\" between its folders.
    const char delimiter = !folder.empty() && folder.back() == '\\' ? '\\' : '/';
    const std::string form = delimiter == '/' ? WithLocationDelimiter(folder) : folder;
    const std::string clause =
        ComposeQuery("", {{FieldNames::kDocLocation, form, false, false, false}});
    std::vector<std::int32_t> kept;
    for (std::int32_t id : FindQueryDocumentsBelow(WithCriteria(clause, criteria), form)) {
        std::string location;
        ReadDocumentLocation(CrawlerIndex(), id, location);
        if (location.find(delimiter, form.size()) == std::string::npos) {
            kept.push_back(id);
        }
    }
    return kept;
}

void DeleteDocuments(const std::vector<std::int32_t>& ids) {
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : ids) {
        index.DeleteDocument(id);
    }
}

std::string BuildDefaultIdentityClause(const std::string& identity, const std::string& folder,
                                       const std::string& freeText,
                                       const std::vector<TQueryCriterion>& criteria) {
    const std::string initial =
        App::GetAppConfig().UserSection().GetString(App::UserKeys::InitialDefaultIdentity);
    if (identity != initial) {
        return {};
    }
    // The same search without the identity: the older messages carry none.
    std::vector<TQueryCriterion> legacy;
    for (const TQueryCriterion& criterion : criteria) {
        if (criterion.fieldName != FieldNames::kEmailOEIdentity) {
            legacy.push_back(criterion);
        }
    }
    legacy.push_back({FieldNames::kEmailType, "1", false, true, false});
    if (!folder.empty()) {
        const bool delimited =
            folder.find('*') != std::string::npos || folder.back() == '/' || folder.back() == '\\';
        legacy.push_back(
            {FieldNames::kDocLocation, delimited ? folder : folder + "/", false, true, false});
    }
    Readers::TDBXFileReader reader;
    vcl::TStringList ids;
    reader.GetIdentities(ids);
    // Messages record their identity by its user name.
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        legacy.push_back({FieldNames::kEmailOEIdentity, reader.GetIdentityUserName(ids.Get(i)),
                          false, true, true});
    }
    const std::string clause = ComposeQuery(freeText, legacy);
    const std::string query = ComposeQuery(freeText, criteria);
    return query.empty() ? clause : "(" + query + ") OR (" + clause + ")";
}

}  // namespace Crawlers
