#include "crawlers/browsers/IEHistory.h"

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/CleanupOperations.h"
#include "platform/Utf16.h"
#include "vcl/Filer.h"

namespace Crawlers {

using namespace IndexEngine;

const char kIEHistoryCaption[] = "Internet Explorer History/";

namespace {

class TNotInstalledUrlCache : public IUrlCacheProvider {
public:
    std::vector<TUrlCacheEntry> FindEntries(const std::string&) override {
        throw EIECacheWindowsError(kErrorFileNotFound);
    }
    bool GetEntry(const std::string&, TUrlCacheEntry&) override { return false; }
    bool QueryUrl(const std::string&, double&, std::u16string&) override { return false; }
};

std::shared_ptr<IUrlCacheProvider>& ProviderSlot() {
    static std::shared_ptr<IUrlCacheProvider> provider;
    return provider;
}

IUrlCacheProvider& Provider() {
    if (!ProviderSlot()) {
        ProviderSlot() = std::make_shared<TNotInstalledUrlCache>();
    }
    return *ProviderSlot();
}

double CacheTime(std::uint64_t fileTime) {
    return fileTime == 0 ? 0 : Zem::FileTimeToDateTimeDef(fileTime, 0);
}

bool IndexIEHistorySetting() {
    return App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexHistoryIE);
}

}  // namespace

TIECacheItem MakeCacheItem(const TUrlCacheEntry& entry) {
    TIECacheItem item;
    item.SourceUrl = entry.sourceUrl;
    if ((entry.entryType & kUrlHistoryCacheEntry) != 0) {
        std::size_t cut = entry.sourceUrl.find('@');
        if (cut == std::string::npos) {
            cut = entry.sourceUrl.find(' ');
        }
        if (cut != std::string::npos) {
            item.SourceUrl = entry.sourceUrl.substr(cut + 1);
        }
    }
    item.LocalFileName = entry.localFileName;
    item.EntryType = entry.entryType;
    item.UseCount = entry.useCount;
    item.HitRate = entry.hitRate;
    item.Size = static_cast<std::int64_t>(entry.sizeLow) + entry.sizeHigh;
    item.LastModified = CacheTime(entry.lastModified);
    item.Expire = CacheTime(entry.expire);
    item.LastAccess = CacheTime(entry.lastAccess);
    item.LastSync = CacheTime(entry.lastSync);
    item.HeaderInfo = entry.headerInfo.substr(0, entry.headerInfo.find('\0'));
    item.FileExtension = entry.fileExtension;
    for (const std::string& line : SplitLines(item.HeaderInfo)) {
        if (line.starts_with("Content-Type: ")) {
            item.ContentType = line.substr(14);
            break;
        }
    }
    return item;
}

void SetUrlCacheProvider(std::shared_ptr<IUrlCacheProvider> provider) {
    ProviderSlot() = std::move(provider);
}

void TIECache::FindEntries(std::vector<TIECacheItem>& list, std::int32_t kind) {
    static const char* const kPatterns[] = {"", "", "Cookie:", "Visited:"};
    const std::string pattern = kind >= 0 && kind < 4 ? kPatterns[kind] : "";
    for (const TUrlCacheEntry& entry : Provider().FindEntries(pattern)) {
        list.push_back(MakeCacheItem(entry));
    }
}

std::unique_ptr<TIECacheItem> TIECache::GetEntry(const std::string& url) {
    TUrlCacheEntry entry;
    if (!Provider().GetEntry(url, entry)) {
        return nullptr;
    }
    return std::make_unique<TIECacheItem>(MakeCacheItem(entry));
}

bool TIECache::QueryUrl(const std::string& url, double& lastVisited, std::u16string& title) {
    return Provider().QueryUrl(url, lastVisited, title);
}

TIECache& GetIECache() {
    static TIECache cache;
    return cache;
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TIEHistoryCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TIEHistoryCrawlingOperation",
                                      THistoryCrawlingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TIEHistoryCrawlingOperation>, nullptr};
    return &info;
}

bool TIEHistoryCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexIEHistorySetting();
}

bool TIEHistoryCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    std::vector<TIECacheItem> entries;
    try {
        GetIECache().FindEntries(entries, 3);
    } catch (const EIECacheWindowsError&) {
        // No cache to compare with: the pages indexed so far stay.
        return true;
    }
    const std::vector<std::int32_t> before = HistoryDocumentsUnder(kIEHistoryCaption);
    std::vector<std::int32_t> after;
    const double now = Zem::NowLocal();
    for (const TIECacheItem& entry : entries) {
        if (IsCancelled()) {
            return false;
        }
        if (!entry.SourceUrl.starts_with("http://") || (entry.Expire != 0 && now > entry.Expire)) {
            continue;
        }
        std::int32_t id = -1;
        if (NeedsIndexing(platform::Utf8ToUtf16(entry.SourceUrl), id, entry.LastAccess)) {
            QueueOperation(
                new TIEHistoryIndexingOperation(
                    entry.SourceUrl, static_cast<std::int32_t>(entry.Size), entry.LastAccess),
                0);
        }
        if (id != -1) {
            after.push_back(id);
        }
    }
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, false, otHistory, &after), 0);
    }
    return true;
}

vcl::TClass TIEHistoryIndexingOperation::StaticClass() {
    using C = TIEHistoryIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::IntegerProperty<C, std::int32_t>("Size", &C::GetSize, &C::SetSize),
    }};
    static const vcl::TClassInfo info{
        "TIEHistoryIndexingOperation", THistoryIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<C>, &props};
    return &info;
}

bool TIEHistoryIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexIEHistorySetting();
}

bool TIEHistoryIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string url = GetCacheItemUrl();
    double date = GetHistoryItemDate();
    std::int64_t size = m_size;
    std::u16string title;
    std::unique_ptr<TIECacheItem> entry;
    try {
        entry = GetIECache().GetEntry(url);
    } catch (const EIECacheWindowsError&) {
    }
    if (entry && entry->ContentType == "text/html") {
        size = entry->Size;
        double visited = 0;
        std::u16string pageTitle;
        if (GetIECache().QueryUrl(url, visited, pageTitle)) {
            date = std::max(date, visited);
            title = pageTitle;
        }
    }
    return WriteHistoryDocument(url, title, date, kIEHistoryCaption, size, *this);
}

void RegisterIEHistoryOperations() {
    vcl::RegisterClasses(
        {TIEHistoryCrawlingOperation::StaticClass(), TIEHistoryIndexingOperation::StaticClass()});
}

}  // namespace Crawlers
