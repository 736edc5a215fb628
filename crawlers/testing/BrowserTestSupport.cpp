/*
 * Prepares crawler tests that index browser favorites, history and contacts. On top of the base
 * fixture it points HOME at an empty folder inside the sandbox, reports each browser as present
 * and switches the browser settings on, so crawling finds just what a test puts there. Profile
 * folders are built from test data, and search results come back as sorted URIs. The environment
 * belongs to the whole process, so tear-down has to restore it for later tests.
 */
#include "crawlerstest/BrowserTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "appconfig/AppConfig.h"
#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/browsers/FavoritesCrawling.h"
#include "crawlers/browsers/HistoryCrawling.h"
#include "index/FieldSchema.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {

using namespace IndexEngine;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> BrowserCrawlerTest::Schema() {
    return IndexEngine::CreateFieldSchema();
}

void BrowserCrawlerTest::SetUp() {
    // Comes first because it sets m_root and frees the application configuration; settings
    // switched on earlier would be lost.
    CrawlerTest::SetUp();
    m_home = m_root + "home/";
    std::filesystem::create_directories(m_home);
    const char* home = std::getenv("HOME");
    // Copied at once, since the pointer from getenv may become invalid when setenv changes the
    // variable.
    m_savedHome = home != nullptr ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Remembers whether the variable existed, as unset and empty are different states to restore.
    m_hadConfig = config != nullptr;
    m_savedConfig = m_hadConfig ? config : "";
    ::setenv("HOME", m_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    SetBrowserPresenceCheck([](TMozillaBrowser) { return true; });
    // Registration outlives a single test, so it is done once per process.
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterFavoritesOperations();
        RegisterHistoryOperations();
    }
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (auto key :
         {App::UserKeys::IndexFavoritesMozilla, App::UserKeys::IndexFavoritesFirefox,
          App::UserKeys::IndexFavoritesNetscape, App::UserKeys::IndexHistoryMozilla,
          App::UserKeys::IndexHistoryFirefox, App::UserKeys::IndexHistoryNetscape,
          App::UserKeys::IndexContactsThunderbird, App::UserKeys::IndexContactsOutlookExpress}) {
        user.SetBoolean(key, true);
    }
}

void BrowserCrawlerTest::TearDown() {
    SetBrowserPresenceCheck(nullptr);
    ::setenv("HOME", m_savedHome.c_str(), 1);
    if (m_hadConfig) {
        ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
    }
    CrawlerTest::TearDown();
}

std::string BrowserCrawlerTest::ReadTestData(const std::string& relative) {
    std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BrowserCrawlerTest::MakeFirefoxProfile() {
    const std::string ini = ReadTestData("browsers/firefox-profiles.ini");
    const std::size_t at = ini.find("Path=");
    EXPECT_NE(at, std::string::npos);
    // Takes the text between "Path=" (5 characters) and the line's end. With the key at 10 and the
    // newline at 18, that is 18 - 10 - 5 = 3 characters from position 15.
    const std::string path = ini.substr(at + 5, ini.find('\n', at) - at - 5);
    const std::string base = m_home + ".config/mozilla/firefox/";
    WriteFile(base + "profiles.ini", ini);
    std::filesystem::create_directories(base + path);
    return base + path + "/";
}

std::vector<std::string> BrowserCrawlerTest::Uris(const std::string& query) {
    std::vector<std::int32_t> ids;
    m_index->Search(platform::Utf8ToUtf16(query), &ids);
    std::vector<std::string> uris;
    for (std::int32_t id : ids) {
        uris.push_back(platform::Utf16ToUtf8(DocumentUri(id)));
    }
    // Sorting lets tests compare with a fixed list whatever order the search returns.
    std::sort(uris.begin(), uris.end());
    return uris;
}

}  // namespace Crawlers::testing
