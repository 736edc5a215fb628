// Favorites of the Mozilla-family browsers: the bookmarks file that Firefox exported itself,
// read from the profile that Firefox's own profile list names, indexed as one document per
// favorite; a second crawl after a bookmark went away removes exactly that document.
#include "crawlers/browsers/FavoritesCrawling.h"

#include <algorithm>
#include <filesystem>

#include "appconfig/AppConfig.h"
#include "crawlerstest/BrowserTestSupport.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class FavoritesCrawlingTest : public BrowserCrawlerTest {
protected:
    // The browser's export with the bookmark of that name's line taken out.
    static std::string WithoutLink(std::string html, const std::string& name) {
        const std::size_t at = html.find(">" + name + "</A>");
        EXPECT_NE(at, std::string::npos) << name;
        const std::size_t begin = html.rfind("<DT>", at);
        const std::size_t end = html.find('\n', at);
        html.erase(begin, end - begin + 1);
        return html;
    }
    std::vector<std::string> Classes(const std::vector<TRun>& runs) {
        std::vector<std::string> names;
        for (const TRun& run : runs) {
            names.push_back(run.className);
        }
        return names;
    }
    std::int32_t CountClass(const std::vector<TRun>& runs, const std::string& name) {
        std::int32_t n = 0;
        for (const TRun& run : runs) {
            n += run.className == name ? 1 : 0;
        }
        return n;
    }
};

// Of two links whose names differ only in case the folder keeps the later (a folder's links
// are name=URL lines).
const std::vector<std::string> kExportUris = {
    "Bookmarks Menu/Duplicates/same NAME.url",
    "Bookmarks Menu/Start page.url",
    "Bookmarks Menu/Travel & Caf\xC3\xA9s/Deeper/Deep link.url",
    "Bookmarks Menu/Travel & Caf\xC3\xA9s/Query <one>.url",
    "Bookmarks Menu/Travel & Caf\xC3\xA9s/Z\xC3\xBCrich guide.url",
};

TEST_F(FavoritesCrawlingTest, FirefoxsOwnExportIsIndexed) {
    const std::string profile = MakeFirefoxProfile();
    WriteFile(profile + "bookmarks.html", ReadTestData("bookmarks/firefox-bookmarks.html"));
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    // The export's links: names and folders decoded, one document each.
    EXPECT_EQ(Uris(TopicQuery(otFavorites)), kExportUris);

    const std::int32_t query = Find("Bookmarks Menu/Travel & Caf\xC3\xA9s/Query <one>.url");
    ASSERT_NE(query, -1);
    EXPECT_EQ(FieldText(query, Fields::kFavoriteHistoryPageTitle), "Query <one>");
    EXPECT_EQ(FieldText(query, Fields::kDisplayFolder), "Bookmarks Menu/Travel & Caf\xC3\xA9s");
    // The address as the browser opens it.
    EXPECT_EQ(FieldText(query, Fields::kFavoriteHistoryURL), "https://example.org/q?a=1&b=2");
    EXPECT_EQ(FieldText(query, Fields::kFileExtension), ".url");
    EXPECT_EQ(FieldText(query, Fields::kTopic), "4");
    // Searches find them by title, address and folder.
    EXPECT_EQ(Count("@FavoriteHistoryPageTitle=z\xC3\xBCrich"), 1);
    EXPECT_EQ(Count("@FavoriteHistoryURL=deep"), 1);
    EXPECT_EQ(Uris("@DocLocation=\"Bookmarks Menu/Travel & Caf\xC3\xA9s/*\"").size(), 3u);
}

// Removing a bookmark and crawling again removes exactly its document, and nothing is
// indexed twice: every name is looked up as the documents store it (decoded), at every depth.
TEST_F(FavoritesCrawlingTest, RemovingABookmarkRemovesExactlyItsDocument) {
    const std::string profile = MakeFirefoxProfile();
    const std::string html = ReadTestData("bookmarks/firefox-bookmarks.html");
    WriteFile(profile + "bookmarks.html", html);
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    ASSERT_EQ(Uris(TopicQuery(otFavorites)), kExportUris);
    std::vector<std::int32_t> ids;
    for (const std::string& uri : kExportUris) {
        ids.push_back(Find(uri));
    }

    // Unchanged file: no favorite is indexed again, none removed.
    Queue(new TFirefoxCrawlingOperation);
    auto runs = RunQueued();
    EXPECT_EQ(CountClass(runs, "TFirefoxFavoritesFileIndexingOperation"), 0);
    EXPECT_EQ(Uris(TopicQuery(otFavorites)), kExportUris);

    WriteFile(profile + "bookmarks.html", WithoutLink(html, "Z\xC3\xBCrich guide"));
    Queue(new TFirefoxCrawlingOperation);
    runs = RunQueued();
    EXPECT_EQ(CountClass(runs, "TFirefoxFavoritesFileIndexingOperation"), 0);
    std::vector<std::string> expected = kExportUris;
    expected.erase(expected.begin() + 4);
    EXPECT_EQ(Uris(TopicQuery(otFavorites)), expected);
    // The others are the very documents of the first crawl.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Find(kExportUris[i]), ids[i]) << kExportUris[i];
    }
}

// The clean-up considers the bookmarks files' favorites only: shortcut files of a favorites
// folder (file paths) stay.
TEST_F(FavoritesCrawlingTest, CleanUpSparesShortcutFavorites) {
    const std::string profile = MakeFirefoxProfile();
    const std::int32_t shortcut = AddDocument(m_home + "Favorites/News.url", otFavorites, 1, 0);
    const std::int32_t file = AddDocument(m_tree + "notes.txt", otFiles, 3, 10);
    WriteFile(profile + "bookmarks.html",
              "<DL><p><DT><H3>Bookmarks</H3><DL><p>\n"
              "<DT><A HREF=\"http://a.example/\">Alpha</A>\n</DL><p></DL>\n");
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    // A folder path reading "Bookmarks" is stored under the bookmarks caption.
    EXPECT_EQ(Uris(TopicQuery(otFavorites)),
              (std::vector<std::string>{m_home + "Favorites/News.url",
                                        std::string(kBookmarksCaption) + "/Alpha.url"}));
    EXPECT_EQ(Find(m_home + "Favorites/News.url"), shortcut);
    EXPECT_EQ(Find(m_tree + "notes.txt"), file);
}

// A file that cannot be read or parsed removes nothing and is not read again and again.
TEST_F(FavoritesCrawlingTest, UnreadableFileKeepsTheFavorites) {
    const std::string profile = MakeFirefoxProfile();
    WriteFile(profile + "bookmarks.html", ReadTestData("bookmarks/firefox-bookmarks.html"));
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    ASSERT_EQ(Uris(TopicQuery(otFavorites)).size(), 5u);
    // An empty file does not parse.
    WriteFile(profile + "bookmarks.html", "");
    Queue(new TFirefoxCrawlingOperation);
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(Uris(TopicQuery(otFavorites)).size(), 5u);
    std::filesystem::remove(profile + "bookmarks.html");
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otFavorites)).size(), 5u);
}

// A hostile file nesting folders thousands deep is crawled in bounded depth: its links land in
// the deepest folder kept, nothing recurses without bound.
TEST_F(FavoritesCrawlingTest, DeeplyNestedFoldersAreBounded) {
    const std::string profile = MakeFirefoxProfile();
    std::string html = "<H1>Top</H1>";
    for (int i = 0; i < 5000; ++i) {
        html += "<DL><p><DT><H3>f</H3>";
    }
    html += "<DL><p><DT><A HREF=\"http://deep/\">deep</A>";
    for (int i = 0; i < 5001; ++i) {
        html += "</DL>";
    }
    WriteFile(profile + "bookmarks.html", html + "\n");
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    const auto uris = Uris(TopicQuery(otFavorites));
    ASSERT_EQ(uris.size(), 1u);
    EXPECT_TRUE(uris[0].ends_with("/f/deep.url")) << uris[0].substr(0, 80);
    EXPECT_LE(std::count(uris[0].begin(), uris[0].end(), '/'), 130);
    // A second crawl finds it again, and keeps it.
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otFavorites)), uris);
}

TEST_F(FavoritesCrawlingTest, SubFoldersQueueLastFirstAndTheOptionGates) {
    const std::string profile = MakeFirefoxProfile();
    WriteFile(profile + "bookmarks.html",
              "<H1>Top</H1><DL><p><DT><H3>A</H3><DL><p><DT><A HREF=\"http://a/\">a</A></DL><p>"
              "<DT><H3>B</H3><DL><p><DT><A HREF=\"http://b/\">b</A></DL><p></DL>\n");
    Queue(new TFirefoxCrawlingOperation);
    const auto runs = RunQueued();
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(Uris(TopicQuery(otFavorites)),
              (std::vector<std::string>{"Top/A/a.url", "Top/B/b.url"}));
    // B's favorite is indexed before A's.
    const std::int32_t a = Find("Top/A/a.url");
    const std::int32_t b = Find("Top/B/b.url");
    EXPECT_LT(b, a);

    // With the option off nothing runs and nothing is removed.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexFavoritesFirefox, false);
    std::filesystem::remove(profile + "bookmarks.html");
    Queue(new TFirefoxCrawlingOperation);
    const auto off = RunQueued();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_FALSE(off[0].executed);
    EXPECT_EQ(Uris(TopicQuery(otFavorites)).size(), 2u);
}

TEST_F(FavoritesCrawlingTest, PrefsNameAnotherBookmarksFolder) {
    const std::string profile = MakeFirefoxProfile();
    const std::string elsewhere = m_home + "saved/";
    WriteFile(profile + "prefs.js",
              "// Mozilla User Preferences\n"
              "user_pref(\"browser.startup.page\", 3);\n"
              "user_pref(\"browser.bookmarks.file\", \"" +
                  elsewhere + "exported.html\");\n");
    WriteFile(elsewhere + "bookmarks.html",
              "<H1>Saved</H1><DL><p><DT><A HREF=\"http://s/\">s</A></DL>\n");
    WriteFile(profile + "bookmarks.html",
              "<H1>Profile</H1><DL><p><DT><A HREF=\"http://p/\">p</A></DL>\n");
    EXPECT_EQ(FirefoxBookmarksFolder(profile), elsewhere);
    EXPECT_EQ(FirefoxBookmarksFolder(m_home + "none/"), m_home + "none/");
    Queue(new TFirefoxCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otFavorites)), (std::vector<std::string>{"Saved/s.url"}));
}

TEST_F(FavoritesCrawlingTest, OperationsComeBackFromTheQueueFile) {
    auto* folder = new TFirefoxFavoritesFolderIndexingOperation;
    Readers::TBookmarkItem item;
    item.SetCaption("News &amp; more");
    item.Add("Daily=http://d.example/");
    auto sub = std::make_unique<Readers::TBookmarkItem>();
    sub->SetCaption("Sub");
    sub->Add("Deep=http://deep.example/");
    item.AddSubFolder(std::move(sub));
    folder->SetBookmarkItem(&item);
    folder->SetRootFolder("Bookmarks Menu");
    auto* file = new TNetscapeFavoritesFileIndexingOperation;
    file->SetFavoriteName("Caf&eacute;");
    file->SetFavoriteAddress("http://c.example/");
    file->SetFavoriteLocation("Menu");

    TActiveExecutionList active;
    TPendingExecutionList pending;
    active.AddEntry({folder, 1});
    pending.AddEntry({file, 46000.5});
    pending.AddEntry({new TMozillaFavoritesPostIndexingOperationLegacy, 46000.75});
    vcl::TMemoryStream stream;
    WriteQueueStream(stream, active, pending);
    stream.SetPosition(0);
    TActiveExecutionList readActive;
    TPendingExecutionList readPending;
    std::string error;
    std::int32_t skipped = 0;
    ASSERT_TRUE(ReadQueueStream(stream, readActive, readPending, error, skipped)) << error;
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(readActive.Count(), 1);
    ASSERT_EQ(readPending.Count(), 2);
    auto* readFolder =
        dynamic_cast<TFirefoxFavoritesFolderIndexingOperation*>(readActive.Entry(0).operation);
    ASSERT_NE(readFolder, nullptr);
    EXPECT_EQ(readFolder->GetRootFolder(), "Bookmarks Menu");
    EXPECT_EQ(readFolder->GetBookmarkItem()->GetCaption(), "News &amp; more");
    EXPECT_EQ(readFolder->GetBookmarkItem()->GetLinkURL(0), "http://d.example/");
    ASSERT_EQ(readFolder->GetBookmarkItem()->GetSubFolderCount(), 1);
    EXPECT_EQ(readFolder->GetBookmarkItem()->GetSubFolder(0)->GetLinkName(0), "Deep");
    EXPECT_EQ(readFolder->GetStatusText(), "Indexing favorites in News & more");
    auto* readFile =
        dynamic_cast<TNetscapeFavoritesFileIndexingOperation*>(readPending.Entry(0).operation);
    ASSERT_NE(readFile, nullptr);
    EXPECT_EQ(readFile->GetFavoriteName(), "Caf&eacute;");
    EXPECT_EQ(readFile->GetFavoriteAddress(), "http://c.example/");
    EXPECT_EQ(readFile->GetFavoriteLocation(), "Menu");
    EXPECT_EQ(readFile->GetStatusText(),
              "Indexing favorite Caf\xC9");  // entity names looked up without case
    // The old post-indexing entry loads under its old name and never runs.
    TIndexingOperation* legacy = readPending.Entry(1).operation;
    EXPECT_EQ(legacy->ClassName(), std::string("TMozillaFavoritesPostIndexingOperation"));
    std::uint32_t delay = 7;
    EXPECT_FALSE(legacy->CanExecute(delay));
    EXPECT_EQ(delay, 0u);

    // The restored folder operation indexes its favorites under the decoded path.
    Queue(readActive.Extract(0));
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otFavorites)),
              (std::vector<std::string>{"Bookmarks Menu/News & more/Daily.url",
                                        "Bookmarks Menu/News & more/Sub/Deep.url"}));
}

}  // namespace
}  // namespace Crawlers::testing
