// What the change monitor of the index asks of the options, answered by the program's file
// indexing filter, its stored folder choice and the favorites folder; with the crawler's
// operation factory it is what the program installs with SetFileChangeServices.
// Thread-safe as the filter is.
#pragma once

#include <string>
#include <vector>

#include "queue/FileChangeMonitor.h"

namespace Crawlers {

class TFileChangeServicesCtrl : public IndexEngine::IFileIndexingCtrl {
public:
    // The folders indexed for any file type, without their trailing "/".
    std::vector<std::string> IndexedFolders() override;
    // The favorites folder while favorites are indexed.
    std::string FavoritesFolder() override;
    bool IsIndexedFolder(const std::string& folderForm) override;
    bool HasIncludedFoldersBelow(const std::string& folderForm) override;
    std::vector<std::string> ListIncludedFoldersBelow(const std::string& folderForm) override;
};

}  // namespace Crawlers
