#include "crawlers/FileChangeServices.h"

#include "Zem/FileHelpers.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FavoritesIndexing.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"

namespace Crawlers {

std::vector<std::string> TFileChangeServicesCtrl::IndexedFolders() {
    TFolderLines folders;
    TOptionFilesFrm::GetIndexedFolders(folders, kAllFileTypes);
    std::vector<std::string> roots;
    for (const std::string& folder : folders) {
        if (!folder.empty()) {
            roots.push_back(folder.size() > 1 ? Zem::ExcludeTrailingPathDelimiter(folder) : folder);
        }
    }
    return roots;
}

std::string TFileChangeServicesCtrl::FavoritesFolder() {
    return IndexFavoritesIESetting() ? GetFavoritesFolder() : std::string();
}

bool TFileChangeServicesCtrl::IsIndexedFolder(const std::string& folderForm) {
    return GetFileIndexingCtrl().IsIndexedFolder(folderForm);
}

bool TFileChangeServicesCtrl::HasIncludedFoldersBelow(const std::string& folderForm) {
    return GetFileIndexingCtrl().HasIncludedFolderBelow(folderForm);
}

std::vector<std::string> TFileChangeServicesCtrl::ListIncludedFoldersBelow(
    const std::string& folderForm) {
    std::vector<std::string> folders;
    GetFileIndexingCtrl().GetIncludedFoldersBelow(folderForm, folders);
    return folders;
}

}  // namespace Crawlers
