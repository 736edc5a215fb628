// Favorites: the folder named by the settings key, ".url" shortcuts walked and indexed with
// their title and URL, nothing without the key.
#include <filesystem>

#include "CrawlerTestSupport.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/FavoritesIndexing.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class FavoritesTest : public CrawlerTest {
protected:
    void NameFavoritesFolder(const std::string& folder) {
        namespace reg = platform::registry;
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(kShellFoldersKey, true);
        registry.WriteString(kFavoritesValue, folder);
    }
    void MakeFavorites() {
        m_favorites = m_root + "home/Ann/Favorites";
        WriteFile(m_favorites + "/Links/News.url",
                  "[InternetShortcut]\r\nURL=http://news.example.com/today\r\n");
        WriteFile(m_favorites + "/Recipes.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
        WriteFile(m_favorites + "/Shortcut.lnk", "not a shortcut of ours");
        WriteFile(m_favorites + "/Capital.URL", "[InternetShortcut]\r\nURL=http://caps.example/\r\n");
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
    EXPECT_EQ(m_index->GetDocumentCount(), 1);
}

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

}  // namespace
}  // namespace Crawlers::testing
