// The favorites tab over an index the Firefox favorites crawler filled from the browser's own
// bookmarks export (testdata/bookmarks/firefox-bookmarks.html): what a search finds with its
// address and folder, the arrangements by folder and site, the preview that loads the page,
// the details link, the favorites and bookmark wording, and that opening a favorite hands only
// web addresses to the browser.
#include "search/categories/favorites/FavoritesSearchFrame.h"

#include <gtest/gtest.h>

#include "WebPageFrameTestBase.h"
#include "appconfig/AppConfig.h"
#include "crawlers/browsers/FavoritesCrawling.h"

namespace search::favorites {
namespace {

using FavoritesFrameTest =
    search::testing::WebPageFrameTest<TFavoritesSearchFrm, TFavoritesViewItem>;

// The levels of the folder are joined by slashes and the accented letter is given as its UTF-8
// bytes. The escape \xA9 ends before the s because s is no hexadecimal digit; a letter from a to f
// in that place would be read into it.
const char kTravelFolder[] = "Bookmarks Menu/Travel & Caf\xC3\xA9s";

// The tests that search call Crawl before MakeFrame, so that the frame opens over a filled index.
// The frame, the environment and the queue come from the base fixture, and each test runs on a
// fixture object of its own.
class FavoritesSearchFrameTest : public FavoritesFrameTest {
protected:
    // Indexes the browser's export, with the addresses of the named links replaced.
    void Crawl(const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
        std::string html = ReadTestData("bookmarks/firefox-bookmarks.html");
        for (const auto& [from, to] : replaced) {
            // The quotes are part of the searched text, so an address does not match inside a
            // longer one that begins the same way.
            const std::size_t at = html.find("HREF=\"" + from + "\"");
            // A failed ASSERT leaves Crawl, not the test that called it: the failure is recorded
            // and the caller goes on over an index that was not filled.
            ASSERT_NE(at, std::string::npos) << from;
            // HREF=" is six characters long, so the address begins at + 6. One occurrence is
            // replaced for each pair.
            html.replace(at + 6, from.size(), to);
        }
        const std::string profile = MakeFirefoxProfile();
        // The file name is appended without a separator, so the profile path has to end with one.
        // The export has to be written before RunQueued, since the crawler reads it there.
        WriteFile(profile + "bookmarks.html", html);
        Queue(new Crawlers::TFirefoxCrawlingOperation);
        RunQueued();
    }
};

TEST_F(FavoritesSearchFrameTest, AFavoriteIsFoundWithItsAddressAndFolder) {
    Crawl();
    MakeFrame();
    EXPECT_FALSE(frame->FindGroupBox().visible);
    SearchNow("guide");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Folder: " + std::string(kTravelFolder) + "/]",
                                                 "Z\xC3\xBCrich guide"}))
        << ::testing::PrintToString(Shown());
    TFavoritesViewItem* zurich = Find("Z\xC3\xBCrich guide");
    ASSERT_NE(zurich, nullptr);
    TItemPropertyList props;
    zurich->GetProperties(props);
    const TItemPropertyList expected = {
        {"Type", "favorites"},
        {"Title", "Z\xC3\xBCrich guide"},
        // The item's address is the web page's, not the indexed document's location.
        {"Url", "https://example.org/zurich"},
        {"FavoriteName", "Z\xC3\xBCrich guide"},
        {"FavoriteURL", "https://example.org/zurich"},
        {"Folder", kTravelFolder},
    };
    EXPECT_EQ(props, expected);
    std::string details;
    zurich->GetDetails1(details);
    EXPECT_EQ(details, kTravelFolder);
    // Searched by the words of the address as well.
    SearchNow("deep");
    EXPECT_NE(Find("Deep link"), nullptr) << ::testing::PrintToString(Shown());
    std::string query;
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@Topic=\"4\""), std::string::npos) << query;
    // One entry although two searches ran: the topic is put first once, not for each query.
    EXPECT_EQ(environment.prioritized, std::vector<std::int32_t>{kFavoritesTopic});
}

TEST_F(FavoritesSearchFrameTest, TheSelectedFavoriteIsPreviewedAndDetailed) {
    Crawl();
    MakeFrame();
    SearchNow("query");
    // Emptied here so that the log holds what the selection causes and nothing of the search
    // before it.
    environment.browserLog.clear();
    TFavoritesViewItem* query = Select("Query <one>");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(environment.browserLog,
              (std::vector<std::string>{"page 1", "navigate https://example.org/q?a=1&b=2"}));
    auto* details = dynamic_cast<TFavoriteDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Height(), TFavoriteDetailsFrm::kFrameHeight);
    EXPECT_EQ(details->FavoriteUrlHL().caption, "https://example.org/q?a=1&b=2");
    EXPECT_EQ(details->FavoriteUrlHL().hint, "https://example.org/q?a=1&b=2");
    // The point 2, 5 lies on the link. The later click lies 5 to the right of the link's bounds,
    // which is why the count of opened addresses stays at 1.
    details->MouseUp(gui::TMouseButton::mbLeft, 0, 2, 5);
    EXPECT_EQ(environment.openedUrls, std::vector<std::string>{"https://example.org/q?a=1&b=2"});
    // Past the link nothing opens.
    details->MouseUp(gui::TMouseButton::mbLeft, 0, details->FavoriteUrlHL().bounds.right + 5, 5);
    EXPECT_EQ(environment.openedUrls.size(), 1u);
    std::string status;
    frame->GetSelectionStatusText(status);
    EXPECT_EQ(status, "Query <one> in " + std::string(kTravelFolder));
    SavePicture("favorites-tab.png");
    details->SetItem(nullptr);
    EXPECT_EQ(details->FavoriteUrlHL().caption, "");
}

// The replaced addresses are indexed and found like others. The refusal comes later, in two
// places: the preview shows a page of its own instead of navigating, and Open reports an error
// instead of calling the browser.
TEST_F(FavoritesSearchFrameTest, OnlyWebAddressesAreOpenedOrPreviewed) {
    Crawl({{"https://example.org/zurich", "file:///usr/bin/xterm"},
           {"https://example.org/deep", "javascript:alert(document.cookie)"}});
    MakeFrame();
    for (const char* title : {"Z\xC3\xBCrich guide", "Deep link"}) {
        SearchNow(title);
        // Both logs are emptied for each favorite. The list of opened addresses is not, so its
        // being empty in the second round covers the first round too.
        environment.browserLog.clear();
        environment.errors.clear();
        TFavoritesViewItem* favorite = Select(title);
        ASSERT_NE(favorite, nullptr) << title;
        ASSERT_FALSE(environment.browserLog.empty()) << title;
        EXPECT_NE(environment.browserLog.back().find("html "), std::string::npos)
            << environment.browserLog.back();
        EXPECT_NE(environment.browserLog.back().find("This favorite cannot be previewed."),
                  std::string::npos)
            << environment.browserLog.back();
        // CanOpen does not look at the kind of address: it is true here, and Open itself turns the
        // address down with one error.
        EXPECT_TRUE(favorite->CanOpen());
        favorite->Open();
        EXPECT_TRUE(environment.openedUrls.empty()) << title;
        ASSERT_EQ(environment.errors.size(), 1u) << title;
        EXPECT_EQ(environment.errors[0], NotAWebPageText(favorite->FavoriteURL()));
    }
}

TEST_F(FavoritesSearchFrameTest, ActionsAreOpenAndCopyOnly) {
    Crawl();
    MakeFrame();
    SearchNow("start");
    TFavoritesViewItem* start = Find("Start page");
    ASSERT_NE(start, nullptr) << ::testing::PrintToString(Shown());
    const std::pair<std::int32_t, bool> cases[] = {{kActionOpen, true},
                                                   {kActionOpenFolder, false},
                                                   {kActionCopy, true},
                                                   {4, false},
                                                   {1002, false}};
    for (const auto& [action, allowed] : cases) {
        EXPECT_EQ(start->CanExecuteAction(action), allowed) << action;
    }
    TContextualCommanderOperationList actions;
    start->GetActions(actions);
    // One operation is listed although two codes pass CanExecuteAction above, so the two answers
    // cannot stand in for each other.
    EXPECT_EQ(actions.Count(), 1);
    start->Open();
    EXPECT_EQ(environment.openedUrls, std::vector<std::string>{"https://example.org/start"});
    // An item without a document has no address to copy, but may still be asked to open.
    TFavoritesViewItem orphan;
    // No document has this id and the item has no search frame, so whatever it answers comes
    // without an address.
    orphan.SetDocumentId(123456);
    EXPECT_FALSE(orphan.CanExecuteAction(kActionCopy));
    EXPECT_TRUE(orphan.CanExecuteAction(kActionOpen));
}

TEST_F(FavoritesSearchFrameTest, ArrangedByFolderOrSite) {
    Crawl();
    MakeFrame();
    // SetArrangeBy returns the arrangement it really took, which is folder for the codes 1 and 14.
    // A caller has to go by the result, not by what it passed.
    EXPECT_EQ(frame->SetArrangeBy(1), kArrangeByFolder);
    EXPECT_EQ(frame->SetArrangeBy(14), kArrangeByFolder);
    EXPECT_EQ(frame->SetArrangeBy(kArrangeBySite), kArrangeBySite);
    frame->ChangeArrangeBy(kArrangeByFolder);
    SearchNow("example");
    const std::vector<std::string> byFolder = Shown();
    EXPECT_NE(std::find(byFolder.begin(), byFolder.end(), "[Folder: Bookmarks Menu/Duplicates/]"),
              byFolder.end())
        << ::testing::PrintToString(byFolder);
    frame->ChangeArrangeBy(kArrangeBySite);
    SearchNow("guide");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Site: example.org]", "Z\xC3\xBCrich guide"}))
        << ::testing::PrintToString(Shown());
}

// No index is filled: the captions and the disabled state are read from the settings at each call,
// so one frame can serve all the cases.
TEST_F(FavoritesSearchFrameTest, WordingFollowsTheBrowserSetting) {
    MakeFrame();
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    struct TCase {
        std::int32_t browser;
        const char* tab;
        const char* items;
        const char* all;
    };
    // The values 1 and 2 share the bookmark wording. The ampersand, which marks the access key, is
    // in the tab's caption and not in the other two.
    const TCase cases[] = {{0, "F&avorites", "Favorites", "All favorites"},
                           {1, "B&ookmarks", "Bookmarks", "All bookmarks"},
                           {2, "B&ookmarks", "Bookmarks", "All bookmarks"}};
    for (const TCase& c : cases) {
        user.SetInteger(App::UserKeys::IndexBrowser, c.browser);
        std::string text;
        FavoritesSearchFrameClass().GetTabCaption(text);
        EXPECT_EQ(text, c.tab) << c.browser;
        frame->GetItemsCaption(text);
        EXPECT_EQ(text, c.items) << c.browser;
        frame->GetAllItemsCaption(text);
        EXPECT_EQ(text, c.all) << c.browser;
    }
    // All four favorites sources off: disabled, whatever the fifth (Opera) says.
    for (auto key : {App::UserKeys::IndexFavoritesIE, App::UserKeys::IndexFavoritesNetscape,
                     App::UserKeys::IndexFavoritesMozilla, App::UserKeys::IndexFavoritesFirefox}) {
        // Checked before each switch goes off: with none, one, two and three of the sources off,
        // indexing still counts as enabled. Only the fourth one turns the answer.
        EXPECT_FALSE(frame->IsIndexingDisabled());
        user.SetBoolean(key, false);
    }
    user.SetBoolean(App::UserKeys::IndexFavoritesOpera, true);
    EXPECT_TRUE(frame->IsIndexingDisabled());
    std::string layout;
    frame->GetLayoutTableDefinition(layout);
    EXPECT_NE(layout.find("<property name=FavoriteName>"), std::string::npos) << layout;
}

}  // namespace
}  // namespace search::favorites
