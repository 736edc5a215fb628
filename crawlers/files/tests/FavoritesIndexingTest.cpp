// Favorites: the folder named by the settings key, ".url" shortcuts walked and indexed with
// their title and URL, nothing without the key.
#include <filesystem>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/FavoritesIndexing.h"
#include "crawlers/FileChangeServices.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

// Runs the favorites operations against a small folder of shortcuts and checks the resulting
// documents through the index. Tests that need favorites call MakeFavorites first: it writes the
// files, then stores their folder under the settings key from which GetFavoritesFolder answers.
// Operations are then queued and run with RunQueued, or driven by hand through CanExecute and
// Execute when something must happen between the two. The last test runs no operation and puts its
// questions to TFileChangeServicesCtrl instead.
class FavoritesTest : public CrawlerTest {
protected:
    void NameFavoritesFolder(const std::string& folder) {
        namespace reg = platform::registry;
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(kShellFoldersKey, true);
        registry.WriteString(kFavoritesValue, folder);
    }
    // Four files of which two become documents: News.url with a URL and Recipes.url without one.
    // Shortcut.lnk has another extension, and Capital.URL shows that the extension is compared by
    // case, although its content is a valid shortcut.
    void MakeFavorites() {
        m_favorites = m_root + "home/Ann/Favorites";
        WriteFile(m_favorites + "/Links/News.url",
                  "[InternetShortcut]\r\nURL=http://news.example.com/today\r\n");
        WriteFile(m_favorites + "/Recipes.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
        WriteFile(m_favorites + "/Shortcut.lnk", "not a shortcut of ours");
        WriteFile(m_favorites + "/Capital.URL",
                  "[InternetShortcut]\r\nURL=http://caps.example/\r\n");
        // Stored with a final slash while m_favorites has none, so the comparison with
        // GetFavoritesFolder also proves that the slash is removed.
        NameFavoritesFolder(m_favorites + "/");
    }
    std::string m_favorites;
};

TEST_F(FavoritesTest, ShortcutsBecomeFavoritesDocuments) {
    MakeFavorites();
    EXPECT_EQ(GetFavoritesFolder(), m_favorites);
    EXPECT_EQ(FavoritesDisplayPath(m_favorites + "/Links/News.url"), "Favorites/Links/News.url");
    Queue(new TIEFavoritesIndexingOperation);
    RunQueued();
    EXPECT_EQ(m_index->GetDocumentCount(), 2);
    const std::int32_t news = Find(m_favorites + "/Links/News.url");
    ASSERT_NE(news, -1);
    EXPECT_EQ(FieldText(news, Fields::kDisplayFolder), "Favorites/Links");
    EXPECT_EQ(FieldText(news, Fields::kFavoriteHistoryURL), "http://news.example.com/today");
    // The shortcut holds no title of its own; the title is the file name without its extension, so
    // News.url gives "News".
    EXPECT_EQ(FieldText(news, Fields::kFavoriteHistoryPageTitle), "News");
    EXPECT_EQ(FieldText(news, Fields::kTopic), "4");
    EXPECT_EQ(Count("@FavoriteHistoryURL=news"), 1);
    EXPECT_EQ(Count("@DisplayFolder=\"Favorites/Links\""), 1);
    // A shortcut without a URL keeps its title only.
    const std::int32_t recipes = Find(m_favorites + "/Recipes.url");
    ASSERT_NE(recipes, -1);
    EXPECT_EQ(FieldText(recipes, Fields::kFavoriteHistoryPageTitle), "Recipes");
    EXPECT_EQ(FieldText(recipes, Fields::kFavoriteHistoryURL), "");
    EXPECT_EQ(Find(m_favorites + "/Shortcut.lnk"), -1);
    EXPECT_EQ(Find(m_favorites + "/Capital.URL"), -1);

    // A deleted favorites folder loses its documents at the next walk.
    std::filesystem::remove_all(m_favorites + "/Links");
    Queue(new TIEFavoritesIndexingOperation);
    RunQueued();
    EXPECT_EQ(Find(m_favorites + "/Links/News.url"), -1);
    // Only Recipes.url is left of the two documents.
    EXPECT_EQ(m_index->GetDocumentCount(), 1);
}

// The operation is refused, yet the old favorites document is gone afterwards, so the cleanup does
// not depend on Execute. The otFiles document must survive, which limits that cleanup to the
// favorites topic.
TEST_F(FavoritesTest, WithoutTheKeyNothingIsFoundAndOldFavoritesGo) {
    AddDocument(m_root + "old/Favorites/x.url", otFavorites, 1, 1);
    AddDocument(m_tree + "keep.txt", otFiles, 3, 1);
    EXPECT_EQ(GetFavoritesFolder(), "");
    Queue(new TIEFavoritesIndexingOperation);
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Find(m_root + "old/Favorites/x.url"), -1);
    EXPECT_NE(Find(m_tree + "keep.txt"), -1);
}

// The option must stop the whole walk, a single folder and a single file alike, since an operation
// may already be queued when the user switches favorites off. All three are still taken from the
// queue, hence three runs and no document.
TEST_F(FavoritesTest, SwitchedOffFavoritesAreNotIndexed) {
    MakeFavorites();
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexFavoritesIE, false);
    Queue(new TIEFavoritesIndexingOperation);
    Queue(new TIEFavoritesFolderIndexingOperation(m_favorites));
    Queue(new TIEFavoritesFileIndexingOperation(m_favorites + "/Recipes.url", 0));
    const auto runs = RunQueued();
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(m_index->GetDocumentCount(), 0);
}

// A shortcut swapped for a symbolic link after its check was read through the link.
TEST_F(FavoritesTest, AShortcutSwappedForALinkAfterItsCheckIsNotReadThroughIt) {
    MakeFavorites();
    WriteFile(m_root + "secret.url", "[InternetShortcut]\r\nURL=http://classified.example/\r\n");
    const std::string path = m_favorites + "/Links/News.url";
    TIEFavoritesFileIndexingOperation favorite(path, 0);
    std::uint32_t delay = 0;
    ASSERT_TRUE(favorite.CanExecute(delay));
    // The swap must come after CanExecute, or the check itself would meet the link. The original
    // is moved rather than deleted, so it still exists under another name.
    std::filesystem::rename(path, m_root + "News-moved.url");
    std::filesystem::create_symlink(m_root + "secret.url", path);
    favorite.Execute(delay);
    EXPECT_EQ(Count("@FavoriteHistoryURL=classified"), 0);
    // Stronger than the count above: not even a document with the title alone may be left under
    // this path.
    EXPECT_EQ(Find(path), -1);
}

// The change monitor's questions answered from the stored folder choice and the favorites key.
TEST_F(FavoritesTest, TheChangeMonitorSeesTheStoredChoice) {
    MakeFavorites();
    TOptionFilesFrm::ResetIndexedFolders();
    // Each entry is a folder path followed by three digits after its last slash; "000" marks the
    // folder as excluded.
    TOptionFilesFrm::SaveIndexLocalFolders(
        {m_tree + "015", m_tree + "skip/000", m_root + "other/docs/008"});
    FreeFileIndexingCtrl();
    TFileChangeServicesCtrl ctrl;
    // Folders come back here without a final slash, whereas ListIncludedFoldersBelow returns them
    // with one. The excluded folder is not listed.
    EXPECT_EQ(ctrl.IndexedFolders(), (std::vector<std::string>{m_tree.substr(0, m_tree.size() - 1),
                                                               m_root + "other/docs"}));
    EXPECT_TRUE(ctrl.IsIndexedFolder(m_tree + "a/"));
    EXPECT_FALSE(ctrl.IsIndexedFolder(m_tree + "skip/"));
    // The parent of a chosen folder is not indexed itself, but must report that something below it
    // is, so that other/docs can be reached from it.
    EXPECT_FALSE(ctrl.IsIndexedFolder(m_root + "other/"));
    EXPECT_TRUE(ctrl.HasIncludedFoldersBelow(m_root + "other/"));
    EXPECT_EQ(ctrl.ListIncludedFoldersBelow(m_root + "other/"),
              (std::vector<std::string>{m_root + "other/docs/"}));
    EXPECT_EQ(ctrl.FavoritesFolder(), m_favorites);
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexFavoritesIE, false);
    // The same ctrl object answers differently once the option changes, although the key still
    // names the folder.
    EXPECT_EQ(ctrl.FavoritesFolder(), "");
    FreeFileIndexingCtrl();
}

}  // namespace
}  // namespace Crawlers::testing
