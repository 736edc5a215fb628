// The clean-ups of the index by category, queued by the refresh of a category before its
// crawls: a rebuild deletes every document of the category, a refresh those that the current
// options no longer allow. With the upkeep of the Outlook Express folder filters per identity
// and the query of the Outlook Express documents written before identities were recorded.
// Threading: the operations run on the queue thread; the filter upkeep on the thread that
// calls it (the settings are thread-safe).
#pragma once

#include <cstdint>
#include <string>

#include "index/IndexingOperation.h"

namespace Crawlers {

// Mail client numbers (EmailType) and contact types (ContactType) of the documents.
constexpr std::int32_t kEmailTypeOutlook = 0;
constexpr std::int32_t kEmailTypeOutlookExpress = 1;
constexpr std::int32_t kEmailTypeThunderbird = 3;
constexpr std::int32_t kEmailTypeEudora = 4;
constexpr std::int32_t kContactTypeOutlookExpress = 1;
constexpr std::int32_t kContactTypeOutlook = 2;
constexpr std::int32_t kContactTypeThunderbird = 3;

// Empty unless identity is the user setting InitialDefaultIdentity. Otherwise the query of the
// Outlook Express documents at pattern (a location; "/" is added unless it ends with "*") that
// carry no identity of the machine; with an extra query, "(" extra ") OR (" query ")".
std::string GetLegacyIdentityQuery(const std::string& identity, const std::string& pattern,
                                   const std::string& extraQuery);

}  // namespace Crawlers
