// The favorites of the Mozilla-family browsers: a crawl reads "bookmarks.html" of the
// browser's profile into a folder tree and queues one folder operation per top folder; each
// folder operation queues one favorite operation per link not yet indexed and one folder
// operation per sub-folder; a favorite operation writes one document shaped like a shortcut
// file: "<folder path>/<name>.url", the folder path being the folders' captions from the top
// folder down joined by "/".
//
// The crawl also ends with the clean-up of the browser's favorites that the file no longer
// holds: its after-list is collected over the whole tree (every depth) with the names and
// captions decoded as the documents store them, and only the favorites of the bookmarks files
// are considered (shortcut files of a favorites folder, whose URIs are file paths, are not).
// A file that cannot be read or parsed removes nothing.
// Threading: on the queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/browsers/BrowserDocuments.h"
#include "index/IndexingOperation.h"
#include "readers/BookmarkItem.h"

namespace Crawlers {

// The caption stored for a folder path that reads "Bookmarks" (compared without case).
extern const char kBookmarksCaption[];

class TBaseMozillaFavoritesIndexingTraits;

class TBaseMozillaCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    TBaseMozillaCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override { return "Scanning browser favorites"; }
    std::string GetDoneText() override { return "Browser favorites scanned"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    // The profile folder that holds "bookmarks.html", with a trailing "/"; empty for none.
    virtual std::string GetBookmarksFolder();
    virtual const TBaseMozillaFavoritesIndexingTraits& GetTraits() const = 0;
};

class TBaseMozillaFavoritesFolderIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TBaseMozillaFavoritesFolderIndexingOperation();
    ~TBaseMozillaFavoritesFolderIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Favorites folder indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    virtual const TBaseMozillaFavoritesIndexingTraits& GetTraits() const = 0;

    // Published properties. The setter copies the folder (Assign).
    Readers::TBookmarkItem* GetBookmarkItem() const { return m_item.get(); }
    void SetBookmarkItem(Readers::TBookmarkItem* item);
    std::string GetRootFolder() const { return m_rootFolder; }
    void SetRootFolder(const std::string& folder) { m_rootFolder = folder; }
    // Takes the folder over.
    void TakeBookmarkItem(std::unique_ptr<Readers::TBookmarkItem> item);

private:
    std::unique_ptr<Readers::TBookmarkItem> m_item;
    std::string m_rootFolder;
};

class TBaseMozillaFavoritesFileIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TBaseMozillaFavoritesFileIndexingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Favorite indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    virtual const TBaseMozillaFavoritesIndexingTraits& GetTraits() const = 0;

    // Published properties: the name and folder path as parsed (entities undecoded), the URL.
    std::string GetFavoriteName() const { return m_name; }
    void SetFavoriteName(const std::string& name) { m_name = name; }
    std::string GetFavoriteAddress() const { return m_address; }
    void SetFavoriteAddress(const std::string& address) { m_address = address; }
    std::string GetFavoriteLocation() const { return m_location; }
    void SetFavoriteLocation(const std::string& location) { m_location = location; }

private:
    std::string m_name;
    std::string m_address;
    std::string m_location;
};

// One browser's classes and option.
class TBaseMozillaFavoritesIndexingTraits {
public:
    virtual ~TBaseMozillaFavoritesIndexingTraits() = default;
    virtual TMozillaBrowser Browser() const = 0;
    virtual TBaseMozillaFavoritesFolderIndexingOperation* NewFolderOperation() const = 0;
    virtual TBaseMozillaFavoritesFileIndexingOperation* NewFileOperation() const = 0;
    // The option is on and the browser installed.
    bool CanIndex() const;
};

// The favorite's URI: the decoded folder path, "/", the decoded name and ".url" (the name alone
// for a link outside every folder).
std::u16string FavoriteUri(const std::string& location, const std::string& name);
// Entities of a bookmarks file decoded to 8-bit text.
std::string DecodeBookmarkText(const std::string& text);

// One browser's three classes (instantiated for the three browsers in the module).
template <TMozillaBrowser B>
class TMozillaFamilyFavoritesCrawl : public TBaseMozillaCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    const TBaseMozillaFavoritesIndexingTraits& GetTraits() const override;
    std::string GetBookmarksFolder() override;
};

template <TMozillaBrowser B>
class TMozillaFamilyFavoritesFolder : public TBaseMozillaFavoritesFolderIndexingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    const TBaseMozillaFavoritesIndexingTraits& GetTraits() const override;
};

template <TMozillaBrowser B>
class TMozillaFamilyFavoritesFile : public TBaseMozillaFavoritesFileIndexingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    const TBaseMozillaFavoritesIndexingTraits& GetTraits() const override;
};

using TMozillaCrawlingOperation = TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Mozilla>;
using TFirefoxCrawlingOperation = TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Firefox>;
using TNetscapeCrawlingOperation = TMozillaFamilyFavoritesCrawl<TMozillaBrowser::Netscape>;
using TMozillaFavoritesFolderIndexingOperation =
    TMozillaFamilyFavoritesFolder<TMozillaBrowser::Mozilla>;
using TFirefoxFavoritesFolderIndexingOperation =
    TMozillaFamilyFavoritesFolder<TMozillaBrowser::Firefox>;
using TNetscapeFavoritesFolderIndexingOperation =
    TMozillaFamilyFavoritesFolder<TMozillaBrowser::Netscape>;
using TMozillaFavoritesFileIndexingOperation =
    TMozillaFamilyFavoritesFile<TMozillaBrowser::Mozilla>;
using TFirefoxFavoritesFileIndexingOperation =
    TMozillaFamilyFavoritesFile<TMozillaBrowser::Firefox>;
using TNetscapeFavoritesFileIndexingOperation =
    TMozillaFamilyFavoritesFile<TMozillaBrowser::Netscape>;

// An operation of an older queue file, loaded under its old class name and dropped unrun.
class TMozillaFavoritesPostIndexingOperationLegacy : public IndexEngine::TIndexingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning browser favorites"; }
    std::string GetDoneText() override { return "Browser favorites scanned"; }
    bool CanExecute(std::uint32_t& delayMs) override {
        delayMs = 0;
        return false;
    }
    bool Execute(std::uint32_t& delayMs) override {
        delayMs = 0;
        return true;
    }
};

// The folder "bookmarks.html" lies in for Firefox: the folder of the file that the profile's
// "prefs.js" names in "browser.bookmarks.file", else the profile folder.
std::string FirefoxBookmarksFolder(const std::string& profileFolder);

// Registers the favorites classes (and the old class name) for the queue file; once at
// start-up.
void RegisterFavoritesOperations();

}  // namespace Crawlers
