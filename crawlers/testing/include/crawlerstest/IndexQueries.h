// What the crawler tests ask of a scratch index: the number of documents a query matches, the
// document of a URI, and a stored field of a document as text.
#pragma once

#include <cstdint>
#include <string>

#include "index/DesktopIndex.h"

namespace Crawlers::testing {

// -1 when the query is refused.
std::int32_t CountMatches(IndexEngine::TDesktopIndex& index, const std::string& query);
// The document id, or a negative value when the index has none for the URI (a path's bytes
// are taken as they are, as the crawler maps them).
std::int32_t FindURI(IndexEngine::TDesktopIndex& index, const std::string& uri);
// The first stored value of the field, as text: numbers in decimal, dates as their day number;
// "" when the document has no such value, `absent` when there is no such document.
std::string StoredFieldText(IndexEngine::TDesktopIndex& index, std::int32_t id,
                            std::int32_t fieldID, const char* absent = "");

}  // namespace Crawlers::testing
