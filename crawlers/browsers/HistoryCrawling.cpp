#include "crawlers/browsers/HistoryCrawling.h"

#include <cstdlib>
#include <limits>

#include "Zem/ClassRepository.h"
#include "Zem/DateTimeHelpers.h"
#include "Zem/ErrorLog.h"
#include "Zem/UrlParser.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/browsers/IEHistory.h"
#include "crawlers/mail/CleanupOperations.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/MozillaProfiles.h"
#include "readers/mail/MorkReader.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

constexpr const char* kCrawlNames[] = {"TMozillaHistoryCrawlingOperation",
                                       "TFirefoxHistoryCrawlingOperation",
                                       "TNetscapeHistoryCrawlingOperation"};
constexpr const char* kPageNames[] = {"TMozillaHistoryIndexingOperation",
                                      "TFirefoxHistoryIndexingOperation",
                                      "TNetscapeHistoryIndexingOperation"};
constexpr const char* kCaptions[] = {"Mozilla History/", "Firefox History/", "Netscape History/"};
// The Unix epoch as a date-time.
constexpr double kUnixEpoch = 25569.0;

constexpr std::size_t Ordinal(TMozillaBrowser browser) {
    return static_cast<std::size_t>(browser);
}

bool CanIndexHistory(TMozillaBrowser browser) {
    return IndexHistorySetting(browser) && IsBrowserInstalled(browser) &&
           Readers::HasMozillaDefaultProfile(BrowserProfileKind(browser));
}

}  // namespace

std::vector<std::int32_t> HistoryDocumentsUnder(const std::string& captionText) {
    const std::u16string caption = platform::Utf8ToUtf16(captionText);
    std::vector<std::int32_t> own;
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : SearchDocuments(TopicQuery(otHistory))) {
        TDesktopIndexCustomFieldInfoDynArray values;
        std::string data;
        double date = 0;
        std::u16string uri;
        std::u16string folder;
        if (index.GetDocumentFields(id, false, values, {Fields::kDisplayFolder}, data, false, date,
                                    uri) &&
            !values.empty() && GetStoredText(values[0].value, folder) && folder == caption) {
            own.push_back(id);
        }
    }
    return own;
}

namespace {

bool ParseDecimal(const std::string& text, std::int64_t& value) {
    if (text.empty() || text.size() > 19) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string UrlHostPart(const std::string& url) {
    Zem::TUrlParserEx parser(url);
    std::string location = parser.GetNetLocation();
    // The parser knows the hierarchical schemes of its table only; for the others (https among
    // them) the network location is the whole rest of the URL, "//host/path".
    if (location.starts_with("//")) {
        location = location.substr(2, location.find('/', 2) - 2);
    }
    return location;
}

bool WriteHistoryDocument(const std::string& url, std::u16string title, double date,
                          const std::string& captionText, std::int64_t size,
                          const IIndexingCancel& operation) {
    if (title.empty()) {
        title = platform::Utf8ToUtf16(UrlHostPart(url));
    }
    const std::u16string caption = platform::Utf8ToUtf16(captionText);
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    fields.AddField(Fields::kFavoriteHistoryPageTitle, title);
    fields.AddField(Fields::kFileDate, TDateValue{date});
    fields.AddField(Fields::kFavoriteHistoryVisitedDate, TDateValue{date});
    fields.AddField(Fields::kTopic, std::int64_t{otHistory});
    fields.AddField(Fields::kDisplayFolder, caption);
    fields.AddField(Fields::kDocLocation, caption, kDocLocationKeywordExtractor);
    fields.AddField(Fields::kFileExtension, std::u16string(u".url"));
    fields.AddField(Fields::kFavoriteHistoryURL, platform::Utf8ToUtf16(url));
    fields.AddField(Fields::kFileSize, size);
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    return ReplaceDocumentFromStrings(platform::Utf8ToUtf16(url), fields, *keywords, date,
                                      &operation);
}

std::string HistoryCaption(TMozillaBrowser browser) {
    return kCaptions[Ordinal(browser)];
}

double MozillaVisitDate(std::int64_t microseconds) {
    return Zem::UTCToLocalDateTime(kUnixEpoch +
                                   static_cast<double>(microseconds) / 1000000.0 / 86400.0);
}

// ---------------------------------------------------------------------------------------------

THistoryCrawlingOperation::THistoryCrawlingOperation()
    : TIndexingOperation(TopicBit(otHistory), iopNormal) {}

vcl::TClass THistoryCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{"THistoryCrawlingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

bool THistoryCrawlingOperation::NeedsIndexing(const std::u16string& url, std::int32_t& documentId,
                                              double date) {
    TDesktopIndex& index = CrawlerIndex();
    documentId = index.FindDocument(url);
    if (documentId == -1) {
        return true;
    }
    double stored = 0;
    return !index.GetDocumentDate(documentId, stored) || date > stored;
}

THistoryIndexingOperation::THistoryIndexingOperation()
    : TIndexingOperation(TopicBit(otHistory), iopNormal) {}

THistoryIndexingOperation::THistoryIndexingOperation(const std::string& url, double date)
    : TIndexingOperation(TopicBit(otHistory), iopNormal), m_url(url), m_date(date) {}

vcl::TClass THistoryIndexingOperation::StaticClass() {
    using C = THistoryIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("CacheItemUrl", &C::GetCacheItemUrl, &C::SetCacheItemUrl),
        vcl::FloatProperty<C>("HistoryItemDate", &C::GetHistoryItemDate, &C::SetHistoryItemDate),
    }};
    static const vcl::TClassInfo info{"THistoryIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

std::int32_t THistoryIndexingOperation::Compare(TIndexingOperation& other) {
    auto* page = dynamic_cast<THistoryIndexingOperation*>(&other);
    if (page == nullptr) {
        return TIndexingOperation::Compare(other);
    }
    const double difference = page->m_date - m_date;
    return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

// ---------------------------------------------------------------------------------------------

TBaseMozillaHistoryIndexingOperation::TBaseMozillaHistoryIndexingOperation(const std::string& url,
                                                                           const std::string& host,
                                                                           const std::string& title,
                                                                           double date)
    : THistoryIndexingOperation(url, date), m_name(title), m_domain(host) {}

vcl::TClass TBaseMozillaHistoryIndexingOperation::StaticClass() {
    using C = TBaseMozillaHistoryIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("Name", &C::GetName, &C::SetName),
        vcl::StringProperty<C>("DomainName", &C::GetDomainName, &C::SetDomainName),
    }};
    static const vcl::TClassInfo info{"TBaseMozillaHistoryIndexingOperation",
                                      THistoryIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

bool TBaseMozillaHistoryIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexHistory(GetBrowser());
}

bool TBaseMozillaHistoryIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string url = GetCacheItemUrl();
    std::u16string title = platform::AnsiToWide(m_name);
    if (title.empty()) {
        title = platform::Utf8ToUtf16(m_domain);
    }
    return WriteHistoryDocument(url, title, GetHistoryItemDate(), HistoryCaption(GetBrowser()), 0,
                                *this);
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TBaseMozillaHistoryCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TBaseMozillaHistoryCrawlingOperation",
                                      THistoryCrawlingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

bool TBaseMozillaHistoryCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexHistory(GetBrowser());
}

bool TBaseMozillaHistoryCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string profile = BrowserProfileFolder(GetBrowser());
    std::string bytes;
    // Without a profile or a readable history there is nothing to compare with: the pages
    // indexed so far stay.
    if (profile.empty() || !ReadWholeFile(profile + "history.dat", bytes) || bytes.empty()) {
        return true;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Zem::LogError(ClassName(), "The history file " + profile + "history.dat is too large");
        return true;
    }
    Readers::TBrowserMorkDatabaseReader reader;
    const std::int32_t status = reader.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (status != Zem::kStateMachineDone) {
        Zem::LogError(ClassName(), "The history file " + profile + "history.dat is damaged");
        return true;
    }
    const std::vector<std::int32_t> before = HistoryDocumentsUnder(HistoryCaption(GetBrowser()));
    std::vector<std::int32_t> after;
    for (const auto& table : reader.Tables) {
        if (!vcl::AsciiLowerCase(table->Scope).ends_with("history:all")) {
            continue;
        }
        for (const auto& row : table->Rows) {
            if (IsCancelled()) {
                return false;
            }
            std::string url;
            std::string title;
            std::string host;
            double date = 0;
            for (const Readers::TColumnRecord& cell : row->Cells.Records()) {
                const std::string column = vcl::AsciiLowerCase(reader.GetColumnName(cell.Id));
                if (column == "url") {
                    url = cell.Text;
                } else if (column == "name") {
                    title = cell.Text;
                } else if (column == "hostname") {
                    host = cell.Text;
                } else if (column == "lastvisitdate") {
                    std::int64_t value = 0;
                    date = MozillaVisitDate(ParseDecimal(cell.Text, value) ? value : 0);
                }
            }
            if (url.empty()) {
                continue;
            }
            std::int32_t id = -1;
            const bool needed = NeedsIndexing(platform::Utf8ToUtf16(url), id, date);
            if (id != -1) {
                after.push_back(id);
            }
            if (needed) {
                TBaseMozillaHistoryIndexingOperation* page = NewIndexingOperation();
                page->SetCacheItemUrl(url);
                page->SetDomainName(host);
                page->SetName(title);
                page->SetHistoryItemDate(date);
                QueueOperation(page, 0);
            }
        }
    }
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, false, otHistory, &after), 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

template <TMozillaBrowser B>
vcl::TClass TMozillaFamilyHistoryIndexing<B>::StaticClass() {
    static const vcl::TClassInfo info{
        kPageNames[Ordinal(B)], TBaseMozillaHistoryIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMozillaFamilyHistoryIndexing<B>>,
        nullptr};
    return &info;
}

template <TMozillaBrowser B>
vcl::TClass TMozillaFamilyHistoryCrawl<B>::StaticClass() {
    static const vcl::TClassInfo info{
        kCrawlNames[Ordinal(B)], TBaseMozillaHistoryCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMozillaFamilyHistoryCrawl<B>>,
        nullptr};
    return &info;
}

template class TMozillaFamilyHistoryIndexing<TMozillaBrowser::Mozilla>;
template class TMozillaFamilyHistoryIndexing<TMozillaBrowser::Firefox>;
template class TMozillaFamilyHistoryIndexing<TMozillaBrowser::Netscape>;
template class TMozillaFamilyHistoryCrawl<TMozillaBrowser::Mozilla>;
template class TMozillaFamilyHistoryCrawl<TMozillaBrowser::Firefox>;
template class TMozillaFamilyHistoryCrawl<TMozillaBrowser::Netscape>;

void RegisterHistoryOperations() {
    RegisterIEHistoryOperations();
    Zem::RegisterRepositoryClasses({
        TMozillaHistoryCrawlingOperation::StaticClass(),
        TFirefoxHistoryCrawlingOperation::StaticClass(),
        TNetscapeHistoryCrawlingOperation::StaticClass(),
        TMozillaHistoryIndexingOperation::StaticClass(),
        TFirefoxHistoryIndexingOperation::StaticClass(),
        TNetscapeHistoryIndexingOperation::StaticClass(),
    });
}

}  // namespace Crawlers
