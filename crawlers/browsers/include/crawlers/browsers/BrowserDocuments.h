// What the browser and contact crawlers share: documents written from their field values alone
// (every value's words as the document's keywords), the queries behind a crawl's before-list,
// the Mozilla-family browsers' options and presence, and their profile folders.
// Threading: on the queue thread (tests install their presence check before running).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordCollector.h"
#include "crawlers/mail/MailFields.h"
#include "index/IndexingOperation.h"

namespace Crawlers {

// Field IDs these crawlers fill: the contact fields, and the history visit date (all from
// index/FieldSchema.h).
namespace Fields {
using namespace ContactFields;
}  // namespace Fields

// A field list whose DisplayFolder value is one keyword, over the crawler index's schema.
TDesktopIndexCustomFieldsListWrapper NewFieldList();
// A keyword collector (8-bit mode) over the crawler index's schema.
vcl::IPtr<TDesktopIndexStringsAdapterWrapper> NewKeywordCollector();
// Adds the words of every value of the list to the collector, in field order.
void AddFieldKeywords(TDesktopIndexStringsAdapterWrapper& keywords,
                      const IndexEngine::TDesktopIndexCustomFieldsList& fields);
// Deletes the document of the URI, if any, and adds it anew with the fields, the collected
// keywords, the date and the data blob (none when empty); false when the index refused it.
bool ReplaceDocumentFromStrings(const std::u16string& uri,
                                const IndexEngine::TDesktopIndexCustomFieldsList& fields,
                                TDesktopIndexStringsAdapterWrapper& keywords, double date,
                                const IndexEngine::IIndexingCancel* operation,
                                const std::string& data = {});

// The documents that a query selects, ascending (none when it does not parse).
std::vector<std::int32_t> SearchDocuments(const std::string& query);
// "@Topic=<topic>" composed exactly.
std::string TopicQuery(IndexEngine::TOperationTopic topic);
// A document's URI ("" when it is gone).
std::u16string DocumentUri(std::int32_t id);

// The three Mozilla-family browsers, numbered as the profile functions number them.
enum class TMozillaBrowser : std::uint8_t { Mozilla = 0, Firefox = 1, Netscape = 2 };

// Whether the browser is installed here (by default the profile module's checks; tests give
// their own, null restores the default).
using TBrowserPresenceCheck = std::function<bool(TMozillaBrowser)>;
void SetBrowserPresenceCheck(TBrowserPresenceCheck check);
bool IsBrowserInstalled(TMozillaBrowser browser);
// The profile kind of the browser (Netscape: its later profiles.ini kind when that version is
// installed, else the suite's registry).
std::uint8_t BrowserProfileKind(TMozillaBrowser browser);
// The folder of the default profile, else of the first one, with a trailing "/"; empty when
// the browser has none.
std::string BrowserProfileFolder(TMozillaBrowser browser);

// The user options.
bool IndexFavoritesSetting(TMozillaBrowser browser);
bool IndexHistorySetting(TMozillaBrowser browser);

bool IsRegularFile(const std::string& path);
// The lines of a text, each without its line end (CR LF, LF or CR).
std::vector<std::string> SplitLines(const std::string& text);
// The text starts with the prefix, compared without ASCII case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
// The whole of a regular file; false (and "") when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace Crawlers
