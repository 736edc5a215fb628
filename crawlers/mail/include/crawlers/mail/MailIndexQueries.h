// What the mail crawlers and clean-ups ask of the index: the stored URI and location of a
// document, the documents at or below a location prefix or directly in a location folder
// (found through the location keywords, then each checked against its own stored location
// byte for byte, so that no name can widen the selection).
// Location folders are separated by "/"; the query texts are composed exactly
// (IndexEngine::ComposeQuery), a value's quotation marks included.
// Threading: the queue thread; the index guards itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"

namespace Crawlers {

// False when the document cannot be read (deleted meanwhile).
bool ReadDocumentURI(IndexEngine::TDesktopIndex& index, std::int32_t id, std::u16string& uri);
// The stored DocLocation field as UTF-8; false when absent or unreadable.
bool ReadDocumentLocation(IndexEngine::TDesktopIndex& index, std::int32_t id,
                          std::string& location);

// The text with a trailing "/" (unless it ends with one already).
std::string WithLocationDelimiter(const std::string& location);

// The documents whose stored location begins with prefix, found through the keyword
// prefix + "*" and the further criteria (query text, may be empty). Ascending.
std::vector<std::int32_t> FindDocumentsByLocationPrefix(const std::string& prefix,
                                                        const std::string& criteria);
// The documents lying directly in the location folder (folder + "/" and no further "/"; for a
// folder ending with "\", as Outlook's do, folder and no further "\"), with the further
// criteria. Ascending.
std::vector<std::int32_t> FindDocumentsInLocationFolder(const std::string& folder,
                                                        const std::string& criteria);
// The documents that the query finds and whose stored location begins with prefix.
std::vector<std::int32_t> FindQueryDocumentsBelow(const std::string& query,
                                                  const std::string& prefix);

void DeleteDocuments(const std::vector<std::int32_t>& ids);

// The e-mail search with the messages of the 5.x mail client that were indexed before identities
// were recorded. Empty unless identity is the user setting InitialDefaultIdentity (an empty
// identity equals an empty setting). Otherwise "(" query ") OR (" clause ")", query being the
// free text with the criteria composed (IndexEngine::ComposeQuery), and the clause the same
// free text and criteria but the identity's, narrowed to that client's messages in folder
// that carry none of the identities the store lists. folder is a location folder: "/" is
// added unless it holds "*" or ends with a delimiter; empty: every folder.
std::string BuildDefaultIdentityClause(const std::string& identity, const std::string& folder,
                                       const std::string& freeText,
                                       const std::vector<IndexEngine::TQueryCriterion>& criteria);

}  // namespace Crawlers
