// The pages visited with the system browser, read from its URL cache: a crawl lists the
// cache's history entries and queues one page operation per page that is new or visited again;
// a page operation writes the page's document under the system browser's history caption.
// There is no such cache here: the cache service sits behind a provider whose default answers
// "not installed" (the crawl then ends quietly and removes nothing); tests install their own.
// Threading: on the queue thread; the provider is installed before the queue runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ZemException.h"
#include "crawlers/browsers/HistoryCrawling.h"

namespace Crawlers {

class EIECacheWindowsError
    : public Zem::ZemExceptionT<EIECacheWindowsError, Zem::EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EIECacheWindowsError";
    using ExceptionT::ExceptionT;
};

// Error codes of the cache service.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorNoMoreItems = 259;
// The entry type flag of URL-history entries.
constexpr std::uint32_t kUrlHistoryCacheEntry = 0x00200000;

// One entry as the cache service gives it.
struct TUrlCacheEntry {
    std::string sourceUrl;
    std::string localFileName;
    std::uint32_t entryType = 0;
    std::uint32_t useCount = 0;
    std::uint32_t hitRate = 0;
    std::uint32_t sizeLow = 0;
    std::uint32_t sizeHigh = 0;
    std::uint64_t lastModified = 0;  // file times; 0 for none
    std::uint64_t expire = 0;
    std::uint64_t lastAccess = 0;
    std::uint64_t lastSync = 0;
    std::string headerInfo;  // the entry's header bytes
    std::string fileExtension;
};

// An entry as the crawler uses it (times as date-times, 0 for none).
struct TIECacheItem {
    std::string SourceUrl;
    std::string LocalFileName;
    std::uint32_t EntryType = 0;
    std::uint32_t UseCount = 0;
    std::uint32_t HitRate = 0;
    std::int64_t Size = 0;
    double LastModified = 0;
    double Expire = 0;
    double LastAccess = 0;
    double LastSync = 0;
    std::string HeaderInfo;
    std::string FileExtension;
    std::string ContentType;
};

// The item of an entry: a URL-history entry's URL without its "Visited: user@" prefix (the
// part after the first "@", else after the first blank), the header up to its first zero
// byte, the content type from its "Content-Type: " line.
TIECacheItem MakeCacheItem(const TUrlCacheEntry& entry);

class IUrlCacheProvider {
public:
    virtual ~IUrlCacheProvider() = default;
    // The entries matching the search pattern (empty: the normal entries); raises
    // EIECacheWindowsError.
    virtual std::vector<TUrlCacheEntry> FindEntries(const std::string& pattern) = 0;
    // False when the cache holds no entry of the URL; raises EIECacheWindowsError.
    virtual bool GetEntry(const std::string& url, TUrlCacheEntry& entry) = 0;
    // The browser's own record of a visit: the last visit (a date-time, UTC) and the page's
    // title; false when it has none.
    virtual bool QueryUrl(const std::string& url, double& lastVisited, std::u16string& title) = 0;
};

// Null restores the default ("not installed").
void SetUrlCacheProvider(std::shared_ptr<IUrlCacheProvider> provider);

// The process-wide cache.
class TIECache {
public:
    // Appends the entries of a kind: 0 the normal entries, 1 an empty pattern, 2 "Cookie:",
    // 3 "Visited:" (the history).
    void FindEntries(std::vector<TIECacheItem>& list, std::int32_t kind);
    // Null when the cache has no such entry.
    std::unique_ptr<TIECacheItem> GetEntry(const std::string& url);
    bool QueryUrl(const std::string& url, double& lastVisited, std::u16string& title);
};
TIECache& GetIECache();

// The caption of the system browser's pages, with a trailing "/".
extern const char kIEHistoryCaption[];

class TIEHistoryCrawlingOperation : public THistoryCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
};

class TIEHistoryIndexingOperation : public THistoryIndexingOperation {
public:
    TIEHistoryIndexingOperation() = default;
    TIEHistoryIndexingOperation(const std::string& url, std::int32_t size, double date)
        : THistoryIndexingOperation(url, date), m_size(size) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::int32_t GetSize() const { return m_size; }
    void SetSize(std::int32_t size) { m_size = size; }

private:
    std::int32_t m_size = 0;
};

void RegisterIEHistoryOperations();

}  // namespace Crawlers
