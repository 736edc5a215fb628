#include "crawlers/FavoritesIndexing.h"

#include <unistd.h>

#include <cerrno>

#include "Zem/FileHelpers.h"
#include "Zem/ZemRegistry.h"
#include "crawlers/FileIndexingQueries.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/extractors/DocumentFileInfo.h"

namespace Crawlers {

using namespace IndexEngine;

std::string GetFavoritesFolder() {
    namespace reg = platform::registry;
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string folder;
    if (!registry.TryOpenKey(kShellFoldersKey) ||
        !registry.TryReadString(kFavoritesValue, folder)) {
        return {};
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string FavoritesDisplayPath(const std::string& path) {
    const std::string favorites = GetFavoritesFolder();
    const std::size_t slash = favorites.rfind('/');
    const std::size_t strip = slash == std::string::npos ? 0 : slash + 1;
    return path.size() >= strip ? path.substr(strip) : path;
}

TIEFavoritesIndexingOperation::TIEFavoritesIndexingOperation()
    : TIndexingOperation(TopicBit(otFavorites), iopNormal) {}

vcl::TClass TIEFavoritesIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TIEFavoritesIndexingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TIEFavoritesIndexingOperation>,
        nullptr};
    return &info;
}

bool TIEFavoritesIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    m_favoritesFolder = GetFavoritesFolder();
    if (!m_favoritesFolder.empty() && Zem::FolderExists(m_favoritesFolder)) {
        return IndexFavoritesIESetting();
    }
    DeleteTopicDocuments(otFavorites);
    return false;
}

bool TIEFavoritesIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    QueueOperation(new TIEFavoritesFolderIndexingOperation(m_favoritesFolder), 0);
    return true;
}

TIEFavoritesFolderIndexingOperation::TIEFavoritesFolderIndexingOperation() {
    SetTopics(TopicBit(otFavorites));
    SetPriority(iopBelowNormal);
}

TIEFavoritesFolderIndexingOperation::TIEFavoritesFolderIndexingOperation(const std::string& folder)
    : TBaseFolderIndexingOperation(folder, TopicBit(otFavorites), iopBelowNormal) {}

vcl::TClass TIEFavoritesFolderIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TIEFavoritesFolderIndexingOperation", TBaseFolderIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TIEFavoritesFolderIndexingOperation>, nullptr};
    return &info;
}

std::string TIEFavoritesFolderIndexingOperation::GetStatusText() {
    return "Indexing favorites in " + FavoritesDisplayPath(GetFolder());
}

bool TIEFavoritesFolderIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    return TBaseFolderIndexingOperation::CanExecute(delayMs) && IndexFavoritesIESetting();
}

bool TIEFavoritesFolderIndexingOperation::AcceptFile(const std::string& path) {
    return path.ends_with(".url");
}

void TIEFavoritesFolderIndexingOperation::QueueFileOperation(const std::string& path,
                                                             double fileDate) {
    QueueOperation(new TIEFavoritesFileIndexingOperation(path, fileDate), 0);
}

void TIEFavoritesFolderIndexingOperation::QueueFolderOperation(const std::string& path) {
    QueueOperation(new TIEFavoritesFolderIndexingOperation(path), 0);
}

TIEFavoritesFileIndexingOperation::TIEFavoritesFileIndexingOperation() {
    SetInternalTopic(otFavorites);
}

TIEFavoritesFileIndexingOperation::TIEFavoritesFileIndexingOperation(const std::string& fileName,
                                                                     double fileDate)
    : TBaseFileIndexingOperation(fileName, otFavorites, fileDate, iopNormal) {}

vcl::TClass TIEFavoritesFileIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TIEFavoritesFileIndexingOperation", TBaseFileIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TIEFavoritesFileIndexingOperation>,
        nullptr};
    return &info;
}

std::string TIEFavoritesFileIndexingOperation::GetStatusText() {
    std::string name = GetFileName().substr(GetFileName().rfind('/') + 1);
    return "Indexing favorite " + name.substr(0, name.rfind('.'));
}

bool TIEFavoritesFileIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    return TBaseFileIndexingOperation::CanExecute(delayMs) && IndexFavoritesIESetting();
}

TFillDocumentResult TIEFavoritesFileIndexingOperation::FillDocument(
    TDesktopIndexStringsAdapterWrapper& keywords, TDesktopIndexKeywordSources&,
    TDesktopIndexCustomFieldsListWrapper& fields) {
    const std::string path = GetFileName();
    const std::string folder = FavoritesDisplayPath(path.substr(0, path.rfind('/') + 1));
    const std::u16string displayFolder =
        platform::Utf8ToUtf16(Zem::ExcludeTrailingPathDelimiter(folder));
    fields.AddField(Fields::kDisplayFolder, displayFolder);
    keywords.AddWideText(displayFolder, nullptr, nullptr);
    // Opened without following a symbolic link (the shortcut may have been swapped for one
    // since it was checked) and read through that descriptor.
    int error = 0;
    const int fd = OpenOrdinaryFile(path, error);
    if (fd < 0) {
        return error == ELOOP || error == ENOENT || error == ENOTDIR ? fdrDrop : fdrLocked;
    }
    struct TCloseAtEnd {
        int fd;
        ~TCloseAtEnd() { ::close(fd); }
    } closeAtEnd{fd};
    Readers::TZemFileInfoURL shortcut;
    shortcut.SetOpenDescriptor(fd);
    try {
        shortcut.LoadFromFile(path, nullptr);
    } catch (const Readers::EZemFileInfoOpenFileError&) {
        return fdrLocked;
    } catch (const Readers::EZemFileInfoBadFormatError&) {
    }
    static const std::pair<const char*, std::int32_t> kRows[] = {
        {"Name", Fields::kFavoriteHistoryPageTitle},
        {"URL", Fields::kFavoriteHistoryURL},
    };
    for (const auto& [property, fieldID] : kRows) {
        std::string value;
        if (shortcut.GetProperties().TryGetValue(property, value) && !value.empty()) {
            fields.AddField(fieldID, platform::AnsiToWide(value));
            keywords.AddText(value, nullptr, nullptr);
        }
    }
    return fdrAdd;
}

}  // namespace Crawlers
