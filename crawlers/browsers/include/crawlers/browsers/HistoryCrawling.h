// The pages visited with the Mozilla-family browsers: a crawl reads the Mork file "history.dat"
// of the browser's profile and queues one page operation per page that is new or visited again
// since it was indexed; a page operation writes one document whose URI is the page's URL.
//
// Each browser's pages stand under a history caption of its own (DisplayFolder and
// DocLocation), and a crawl's clean-up considers only the pages under its browser's caption:
// a page that another browser indexed is never removed by this one. A history file that is
// missing or cannot be read removes nothing.
// Threading: on the queue thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crawlers/browsers/BrowserDocuments.h"
#include "index/IndexingOperation.h"

namespace Crawlers {

class THistoryCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    THistoryCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning the browser history"; }
    std::string GetDoneText() override { return "Browser history scanned"; }

    // True when the index has no document of the URL, cannot give its date, or holds an older
    // visit; documentId is the document found (-1 for none).
    static bool NeedsIndexing(const std::u16string& url, std::int32_t& documentId, double date);
};

class THistoryIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    THistoryIndexingOperation();
    THistoryIndexingOperation(const std::string& url, double date);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Indexing " + m_url; }
    std::string GetDoneText() override { return "Page indexed"; }
    // The more recently visited page first.
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override;

    // Published properties: the page URL (UTF-8, the document URI) and the visit date.
    std::string GetCacheItemUrl() const { return m_url; }
    void SetCacheItemUrl(const std::string& url) { m_url = url; }
    double GetHistoryItemDate() const { return m_date; }
    void SetHistoryItemDate(double date) { m_date = date; }

private:
    std::string m_url;
    double m_date = 0;
};

class TBaseMozillaHistoryIndexingOperation : public THistoryIndexingOperation {
public:
    TBaseMozillaHistoryIndexingOperation() = default;
    TBaseMozillaHistoryIndexingOperation(const std::string& url, const std::string& host,
                                         const std::string& title, double date);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    virtual TMozillaBrowser GetBrowser() const = 0;

    // Published properties: the page title (8-bit) and the host name (UTF-8).
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    std::string GetDomainName() const { return m_domain; }
    void SetDomainName(const std::string& domain) { m_domain = domain; }

private:
    std::string m_name;
    std::string m_domain;
};

class TBaseMozillaHistoryCrawlingOperation : public THistoryCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    virtual TMozillaBrowser GetBrowser() const = 0;
    virtual TBaseMozillaHistoryIndexingOperation* NewIndexingOperation() const = 0;
};

template <TMozillaBrowser B>
class TMozillaFamilyHistoryIndexing : public TBaseMozillaHistoryIndexingOperation {
public:
    using TBaseMozillaHistoryIndexingOperation::TBaseMozillaHistoryIndexingOperation;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    TMozillaBrowser GetBrowser() const override { return B; }
};

template <TMozillaBrowser B>
class TMozillaFamilyHistoryCrawl : public TBaseMozillaHistoryCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    TMozillaBrowser GetBrowser() const override { return B; }
    TBaseMozillaHistoryIndexingOperation* NewIndexingOperation() const override {
        return new TMozillaFamilyHistoryIndexing<B>;
    }
};

using TMozillaHistoryCrawlingOperation = TMozillaFamilyHistoryCrawl<TMozillaBrowser::Mozilla>;
using TFirefoxHistoryCrawlingOperation = TMozillaFamilyHistoryCrawl<TMozillaBrowser::Firefox>;
using TNetscapeHistoryCrawlingOperation = TMozillaFamilyHistoryCrawl<TMozillaBrowser::Netscape>;
using TMozillaHistoryIndexingOperation = TMozillaFamilyHistoryIndexing<TMozillaBrowser::Mozilla>;
using TFirefoxHistoryIndexingOperation = TMozillaFamilyHistoryIndexing<TMozillaBrowser::Firefox>;
using TNetscapeHistoryIndexingOperation = TMozillaFamilyHistoryIndexing<TMozillaBrowser::Netscape>;

// The caption under which the browser's pages are shown, with a trailing "/".
std::string HistoryCaption(TMozillaBrowser browser);
// The network location of a URL (the host, with a port when it has one), also for schemes
// outside the URL parser's table of hierarchical schemes.
std::string UrlHostPart(const std::string& url);
// Microseconds since 1970-01-01 UTC as a local date-time.
double MozillaVisitDate(std::int64_t microseconds);

// The history documents whose DisplayFolder is the caption.
std::vector<std::int32_t> HistoryDocumentsUnder(const std::string& caption);
// Writes (or replaces) the document of a visited page: the title (the URL's network location
// when empty), the visit date as the document's date, the caption as its folder; false when the
// index refused it.
bool WriteHistoryDocument(const std::string& url, std::u16string title, double date,
                          const std::string& caption, std::int64_t size,
                          const IndexEngine::IIndexingCancel& operation);

// Registers the history classes for the queue file; once at start-up.
void RegisterHistoryOperations();

}  // namespace Crawlers
