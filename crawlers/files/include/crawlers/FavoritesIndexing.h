// Favorites kept as Internet-shortcut files (".url") in a favorites folder, one sub-folder per
// favorites folder: a root operation finds the folder, a folder operation walks it (".url"
// files only) and a file operation turns each shortcut into a favorites document with the
// page's title and URL. There is no such shell folder here: the folder is the one that the
// user's "Favorites" value of the Explorer "Shell Folders" settings key names, and without it
// nothing is found.
// Threading: run on the queue thread.
#pragma once

#include <string>

#include "crawlers/FileIndexingOperation.h"

namespace Crawlers {

// The settings key and value that name the favorites folder.
constexpr char kShellFoldersKey[] =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kFavoritesValue[] = "Favorites";

// The favorites folder without a trailing "/", or empty when none is named.
std::string GetFavoritesFolder();
// The path as shown: without the part of the favorites folder's path up to its last "/"
// (".../Ann/Favorites/News/x.url" shows as "Favorites/News/x.url").
std::string FavoritesDisplayPath(const std::string& path);

class TIEFavoritesIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TIEFavoritesIndexingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override { return "Looking for favorites"; }
    std::string GetDoneText() override { return "Favorites found"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    const std::string& FavoritesFolder() const { return m_favoritesFolder; }

private:
    std::string m_favoritesFolder;
};

class TIEFavoritesFolderIndexingOperation : public TBaseFolderIndexingOperation {
public:
    TIEFavoritesFolderIndexingOperation();
    explicit TIEFavoritesFolderIndexingOperation(const std::string& folder);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Favorites folder indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;

protected:
    // The name ends with ".url", compared byte by byte.
    bool AcceptFile(const std::string& path) override;
    void QueueFileOperation(const std::string& path, double fileDate) override;
    void QueueFolderOperation(const std::string& path) override;
};

class TIEFavoritesFileIndexingOperation : public TBaseFileIndexingOperation {
public:
    TIEFavoritesFileIndexingOperation();
    TIEFavoritesFileIndexingOperation(const std::string& fileName, double fileDate);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Favorite indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;

protected:
    TFillDocumentResult FillDocument(TDesktopIndexStringsAdapterWrapper& keywords,
                                     IndexEngine::TDesktopIndexKeywordSources& sources,
                                     TDesktopIndexCustomFieldsListWrapper& fields) override;
};

}  // namespace Crawlers
