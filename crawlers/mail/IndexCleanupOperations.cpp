#include "crawlers/mail/IndexCleanupOperations.h"

#include "appconfig/AppConfig.h"
#include "index/QueryComposer.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Strings.h"

namespace Crawlers {

using namespace IndexEngine;

std::string GetLegacyIdentityQuery(const std::string& identity, const std::string& pattern,
                                   const std::string& extraQuery) {
    const std::string initial =
        App::GetAppConfig().UserSection().GetString(App::UserKeys::InitialDefaultIdentity);
    if (identity.empty() || identity != initial) {
        return {};
    }
    const std::string location =
        !pattern.empty() && (pattern.back() == '*' || pattern.back() == '/') ? pattern
                                                                              : pattern + "/";
    std::string query = ComposeQuery(
        "", {{"Topic", "6", false, false, false},
             {"EmailType", std::to_string(kEmailTypeOutlookExpress), false, false, false},
             {"DocLocation", location, false, false, false}});
    Readers::TDBXFileReader reader;
    vcl::TStringList ids;
    reader.GetIdentities(ids);
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        query += " AND (NOT(@EmailOEIdentity=" +
                 QuoteClauseValue(reader.GetIdentityUserName(ids.Get(i))) + "))";
    }
    return extraQuery.empty() ? query : "(" + extraQuery + ") OR (" + query + ")";
}

}  // namespace Crawlers
