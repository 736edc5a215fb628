#include "crawlers/browsers/FavoritesCrawling.h"

#include "Zem/ErrorLog.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/mail/CleanupOperations.h"
#include "platform/Locale.h"
#include "readers/NetscapeBookmarks.h"
#include "vcl/Filer.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;
using Readers::TBookmarkItem;

const char kBookmarksCaption[] = "Bookmarks";

namespace {

constexpr const char* kCrawlNames[] = {"TMozillaCrawlingOperation", "TFirefoxCrawlingOperation",
                                       "TNetscapeCrawlingOperation"};
constexpr const char* kFolderNames[] = {"TMozillaFavoritesFolderIndexingOperation",
                                        "TFirefoxFavoritesFolderIndexingOperation",
                                        "TNetscapeFavoritesFolderIndexingOperation"};
constexpr const char* kFileNames[] = {"TMozillaFavoritesFileIndexingOperation",
                                      "TFirefoxFavoritesFileIndexingOperation",
                                      "TNetscapeFavoritesFileIndexingOperation"};

constexpr std::size_t Ordinal(TMozillaBrowser browser) {
    return static_cast<std::size_t>(browser);
}

template <TMozillaBrowser B>
class TTraits : public TBaseMozillaFavoritesIndexingTraits {
public:
    TMozillaBrowser Browser() const override { return B; }
    TBaseMozillaFavoritesFolderIndexingOperation* NewFolderOperation() const override {
        return new TMozillaFamilyFavoritesFolder<B>;
    }
    TBaseMozillaFavoritesFileIndexingOperation* NewFileOperation() const override {
        return new TMozillaFamilyFavoritesFile<B>;
    }
};

template <TMozillaBrowser B>
const TBaseMozillaFavoritesIndexingTraits& TraitsOf() {
    static const TTraits<B> traits;
    return traits;
}

std::string JoinPath(const std::string& parent, const std::string& caption) {
    if (parent.empty()) {
        return caption;
    }
    return parent.back() == '/' ? parent + caption : parent + "/" + caption;
}

// The path as a new operation stores it.
std::string StoredPath(const std::string& path) {
    return vcl::AsciiLowerCase(path) == "bookmarks" ? std::string(kBookmarksCaption) : path;
}

// Queues the favorites of the folder that the index does not hold and, last sub-folder first,
// one folder operation per sub-folder, which takes the sub-folder over.
void QueueFolder(TBookmarkItem& item, const std::string& parentPath,
                 const TBaseMozillaFavoritesIndexingTraits& traits) {
    const std::string path = StoredPath(JoinPath(parentPath, item.GetCaption()));
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t i = 0; i < item.GetCount(); ++i) {
        const std::string name = item.GetLinkName(i);
        if (index.FindDocument(FavoriteUri(path, name)) != -1) {
            continue;
        }
        TBaseMozillaFavoritesFileIndexingOperation* operation = traits.NewFileOperation();
        operation->SetFavoriteName(name);
        operation->SetFavoriteLocation(path);
        operation->SetFavoriteAddress(item.GetLinkURL(i));
        QueueOperation(operation, 0);
    }
    while (item.GetSubFolderCount() > 0) {
        std::unique_ptr<TBookmarkItem> sub = item.ExtractSubFolder(item.GetSubFolderCount() - 1);
        TBaseMozillaFavoritesFolderIndexingOperation* operation = traits.NewFolderOperation();
        operation->TakeBookmarkItem(std::move(sub));
        operation->SetRootFolder(path);
        QueueOperation(operation, 0);
    }
}

// The documents of every favorite of the tree, at any depth (the parser bounds the depth).
void CollectIndexedFavorites(const TBookmarkItem& item, const std::string& parentPath,
                             std::vector<std::int32_t>& ids) {
    const std::string path = StoredPath(JoinPath(parentPath, item.GetCaption()));
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t i = 0; i < item.GetCount(); ++i) {
        const std::int32_t id = index.FindDocument(FavoriteUri(path, item.GetLinkName(i)));
        if (id != -1) {
            ids.push_back(id);
        }
    }
    for (std::int32_t i = 0; i < item.GetSubFolderCount(); ++i) {
        CollectIndexedFavorites(*item.GetSubFolder(i), path, ids);
    }
}

// The favorites of bookmarks files: favorites documents whose URI is not a file path.
std::vector<std::int32_t> BookmarkFavoriteDocuments() {
    std::vector<std::int32_t> own;
    for (std::int32_t id : SearchDocuments(TopicQuery(otFavorites))) {
        const std::u16string uri = DocumentUri(id);
        if (!uri.empty() && uri.front() != u'/') {
            own.push_back(id);
        }
    }
    return own;
}

}  // namespace

std::string DecodeBookmarkText(const std::string& text) {
    return Zem::TEscapeString::Convert<Readers::TEscapeStringHtmlToIso>(text);
}

std::u16string FavoriteUri(const std::string& location, const std::string& name) {
    return platform::AnsiToWide(JoinPath(DecodeBookmarkText(location), DecodeBookmarkText(name)) +
                                ".url");
}

bool TBaseMozillaFavoritesIndexingTraits::CanIndex() const {
    return IndexFavoritesSetting(Browser()) && IsBrowserInstalled(Browser());
}

std::string FirefoxBookmarksFolder(const std::string& profileFolder) {
    static const std::string kPrefix = "user_pref(\"browser.bookmarks.file\", \"";
    std::string prefs;
    if (profileFolder.empty() || !ReadWholeFile(profileFolder + "prefs.js", prefs)) {
        return profileFolder;
    }
    for (const std::string& line : SplitLines(prefs)) {
        if (!StartsWithNoCase(line, kPrefix) || line.size() < kPrefix.size() + 3) {
            continue;
        }
        std::string file = line.substr(kPrefix.size(), line.size() - kPrefix.size() - 3);
        std::string unescaped;
        for (std::size_t i = 0; i < file.size(); ++i) {
            unescaped += file[i];
            if (file[i] == '\\' && i + 1 < file.size() && file[i + 1] == '\\') {
                ++i;
            }
        }
        const std::size_t slash = unescaped.rfind('/');
        return slash == std::string::npos ? profileFolder : unescaped.substr(0, slash + 1);
    }
    return profileFolder;
}

// ---------------------------------------------------------------------------------------------
// The crawl

TBaseMozillaCrawlingOperation::TBaseMozillaCrawlingOperation()
    : TIndexingOperation(TopicBit(otFavorites), iopNormal) {}

vcl::TClass TBaseMozillaCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TBaseMozillaCrawlingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

bool TBaseMozillaCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return GetTraits().CanIndex();
}

std::string TBaseMozillaCrawlingOperation::GetBookmarksFolder() {
    return BrowserProfileFolder(GetTraits().Browser());
}

bool TBaseMozillaCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string folder = GetBookmarksFolder();
    std::string bytes;
    if (folder.empty() || !ReadWholeFile(folder + "bookmarks.html", bytes)) {
        return true;
    }
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (const std::string& line : SplitLines(bytes)) {
        text += line + "\r\n";
    }
    Readers::TNetscapeBookmarkStateMachine machine;
    const std::int32_t status = machine.Run(text);
    std::unique_ptr<TBookmarkItem> root = machine.ExtractRoot();
    if (status < 0 || root == nullptr) {
        // A file that does not parse is left until it changes: nothing is queued and nothing
        // removed (the crawl finishes, so it is not read again and again).
        Zem::LogError(ClassName(),
                      "The favorites file " + folder + "bookmarks.html could not be read");
        return true;
    }
    const TBaseMozillaFavoritesIndexingTraits& traits = GetTraits();
    std::vector<std::int32_t> after;
    CollectIndexedFavorites(*root, "", after);
    const std::vector<std::int32_t> before = BookmarkFavoriteDocuments();
    QueueFolder(*root, "", traits);
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, false, otFavorites, &after), 0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// A folder

TBaseMozillaFavoritesFolderIndexingOperation::TBaseMozillaFavoritesFolderIndexingOperation()
    : TIndexingOperation(TopicBit(otFavorites), iopNormal), m_item(new TBookmarkItem) {}

TBaseMozillaFavoritesFolderIndexingOperation::~TBaseMozillaFavoritesFolderIndexingOperation() =
    default;

vcl::TClass TBaseMozillaFavoritesFolderIndexingOperation::StaticClass() {
    using C = TBaseMozillaFavoritesFolderIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::ObjectProperty<C, TBookmarkItem>("BookmarkItem", &C::GetBookmarkItem,
                                              &C::SetBookmarkItem),
        vcl::StringProperty<C>("RootFolder", &C::GetRootFolder, &C::SetRootFolder),
    }};
    static const vcl::TClassInfo info{"TBaseMozillaFavoritesFolderIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TBaseMozillaFavoritesFolderIndexingOperation::SetBookmarkItem(TBookmarkItem* item) {
    if (item != nullptr && item != m_item.get()) {
        m_item->Assign(item);
    }
}

void TBaseMozillaFavoritesFolderIndexingOperation::TakeBookmarkItem(
    std::unique_ptr<TBookmarkItem> item) {
    if (item) {
        m_item = std::move(item);
    }
}

std::string TBaseMozillaFavoritesFolderIndexingOperation::GetStatusText() {
    return "Indexing favorites in " + DecodeBookmarkText(m_item->GetCaption());
}

bool TBaseMozillaFavoritesFolderIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return GetTraits().CanIndex();
}

bool TBaseMozillaFavoritesFolderIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    QueueFolder(*m_item, m_rootFolder, GetTraits());
    return true;
}

// ---------------------------------------------------------------------------------------------
// A favorite

TBaseMozillaFavoritesFileIndexingOperation::TBaseMozillaFavoritesFileIndexingOperation()
    : TIndexingOperation(TopicBit(otFavorites), iopNormal) {}

vcl::TClass TBaseMozillaFavoritesFileIndexingOperation::StaticClass() {
    using C = TBaseMozillaFavoritesFileIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("FavoriteName", &C::GetFavoriteName, &C::SetFavoriteName),
        vcl::StringProperty<C>("FavoriteAddress", &C::GetFavoriteAddress, &C::SetFavoriteAddress),
        vcl::StringProperty<C>("FavoriteLocation", &C::GetFavoriteLocation,
                               &C::SetFavoriteLocation),
    }};
    static const vcl::TClassInfo info{"TBaseMozillaFavoritesFileIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

std::string TBaseMozillaFavoritesFileIndexingOperation::GetStatusText() {
    return "Indexing favorite " + DecodeBookmarkText(m_name);
}

bool TBaseMozillaFavoritesFileIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return GetTraits().CanIndex();
}

bool TBaseMozillaFavoritesFileIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::u16string location = platform::AnsiToWide(DecodeBookmarkText(m_location));
    const std::u16string name = platform::AnsiToWide(DecodeBookmarkText(m_name));
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    fields.AddField(Fields::kFavoriteHistoryPageTitle, name);
    fields.AddField(Fields::kTopic, std::int64_t{otFavorites});
    fields.AddField(Fields::kDisplayFolder, location);
    if (!location.empty()) {
        fields.AddField(Fields::kDocLocation, location + u"/", kDocLocationKeywordExtractor);
    }
    fields.AddField(Fields::kFileExtension, std::u16string(u".url"));
    // The address as the browser opens it: its entities decoded ("&amp;" is "&").
    fields.AddField(Fields::kFavoriteHistoryURL,
                    platform::AnsiToWide(DecodeBookmarkText(m_address)));
    fields.AddField(Fields::kFileSize, std::int64_t{0});
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    return ReplaceDocumentFromStrings(FavoriteUri(m_location, m_name), fields, *keywords, 0, this);
}

// ---------------------------------------------------------------------------------------------
// The browsers

template <TMozillaBrowser B>
vcl::TClass TMozillaFamilyFavoritesCrawl<B>::StaticClass() {
    static const vcl::TClassInfo info{
        kCrawlNames[Ordinal(B)], TBaseMozillaCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMozillaFamilyFavoritesCrawl<B>>,
        nullptr};
    return &info;
}

template <TMozillaBrowser B>
const TBaseMozillaFavoritesIndexingTraits& TMozillaFamilyFavoritesCrawl<B>::GetTraits() const {
    return TraitsOf<B>();
}

template <TMozillaBrowser B>
std::string TMozillaFamilyFavoritesCrawl<B>::GetBookmarksFolder() {
    const std::string profile = BrowserProfileFolder(B);
    return B == TMozillaBrowser::Firefox ? FirefoxBookmarksFolder(profile) : profile;
}

template <TMozillaBrowser B>
vcl::TClass TMozillaFamilyFavoritesFolder<B>::StaticClass() {
    static const vcl::TClassInfo info{
        kFolderNames[Ordinal(B)], TBaseMozillaFavoritesFolderIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMozillaFamilyFavoritesFolder<B>>,
        nullptr};
    return &info;
}

template <TMozillaBrowser B>
const TBaseMozillaFavoritesIndexingTraits& TMozillaFamilyFavoritesFolder<B>::GetTraits() const {
    return TraitsOf<B>();
}

template <TMozillaBrowser B>
vcl::TClass TMozillaFamilyFavoritesFile<B>::StaticClass() {
    static const vcl::TClassInfo info{
        kFileNames[Ordinal(B)], TBaseMozillaFavoritesFileIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMozillaFamilyFavoritesFile<B>>,
        nullptr};
    return &info;
}

template <TMozillaBrowser B>
const TBaseMozillaFavoritesIndexingTraits& TMozillaFamilyFavoritesFile<B>::GetTraits() const {
    return TraitsOf<B>();
}

template class TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Mozilla>;
template class TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Firefox>;
template class TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Netscape>;
template class TMozillaFamilyFavoritesFolder<TMozillaBrowser::Mozilla>;
template class TMozillaFamilyFavoritesFolder<TMozillaBrowser::Firefox>;
template class TMozillaFamilyFavoritesFolder<TMozillaBrowser::Netscape>;
template class TMozillaFamilyFavoritesFile<TMozillaBrowser::Mozilla>;
template class TMozillaFamilyFavoritesFile<TMozillaBrowser::Firefox>;
template class TMozillaFamilyFavoritesFile<TMozillaBrowser::Netscape>;

vcl::TClass TMozillaFavoritesPostIndexingOperationLegacy::StaticClass() {
    static const vcl::TClassInfo info{
        "TMozillaFavoritesPostIndexingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TMozillaFavoritesPostIndexingOperationLegacy>, nullptr};
    return &info;
}

void RegisterFavoritesOperations() {
    vcl::RegisterClasses({
        TMozillaCrawlingOperation::StaticClass(),
        TFirefoxCrawlingOperation::StaticClass(),
        TNetscapeCrawlingOperation::StaticClass(),
        TMozillaFavoritesFolderIndexingOperation::StaticClass(),
        TFirefoxFavoritesFolderIndexingOperation::StaticClass(),
        TNetscapeFavoritesFolderIndexingOperation::StaticClass(),
        TMozillaFavoritesFileIndexingOperation::StaticClass(),
        TFirefoxFavoritesFileIndexingOperation::StaticClass(),
        TNetscapeFavoritesFileIndexingOperation::StaticClass(),
        TMozillaFavoritesPostIndexingOperationLegacy::StaticClass(),
    });
    Readers::RegisterBookmarkClasses();
}

}  // namespace Crawlers
