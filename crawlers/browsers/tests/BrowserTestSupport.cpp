#include "BrowserTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "appconfig/AppConfig.h"
#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/browsers/FavoritesCrawling.h"
#include "crawlers/browsers/HistoryCrawling.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {

using namespace IndexEngine;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> BrowserCrawlerTest::Schema() {
    struct Row {
        std::int32_t id;
        const char* name;
        std::uint8_t kind;
        std::uint32_t flags;
        bool fast;
    };
    // As the program's schema has them.
    static const Row rows[] = {
        {5002, "FavoriteHistoryVisitedDate", kDateKind, 0x1, false},
        {6011, "EmailStoreID", kTextKind, 0x1, false},
        {7000, "ContactType", kIntegerKind, 0x1, false},
        {7001, "ContactName", kTextKind, 0xC0001, true},
        {7002, "ContactFullName", kTextKind, 0xC0001, false},
        {7003, "ContactEmail", kTextKind, 0xC0001, true},
        {7004, "ContactHomePhone", kTextKind, 0xC0001, false},
        {7005, "ContactWorkPhone", kTextKind, 0xC0001, false},
        {7006, "ContactCellPhone", kTextKind, 0xC0001, false},
        {7007, "ContactSigninName", kTextKind, 0xC0001, false},
        {7008, "ContactWorkFax", kTextKind, 0xC0001, false},
        {7009, "ContactWorkWebPage", kTextKind, 0xC0001, false},
        {7010, "ContactCompanyName", kTextKind, 0xC0001, false},
        {7011, "ContactWorkCountry", kTextKind, 0xC0001, false},
        {7012, "ContactWorkCity", kTextKind, 0xC0001, false},
        {7013, "ContactOfficeLocation", kTextKind, 0xC0001, false},
        {7014, "ContactWorkPostalCode", kTextKind, 0xC0001, false},
        {7015, "ContactWorkState", kTextKind, 0xC0001, false},
        {7016, "ContactWorkStreetAddress", kTextKind, 0xC0001, false},
        {7017, "ContactJobTitle", kTextKind, 0xC0001, false},
        {7018, "ContactHomeFax", kTextKind, 0xC0001, false},
        {7019, "ContactHomeWebPage", kTextKind, 0xC0001, false},
        {7020, "ContactHomeCountry", kTextKind, 0xC0001, false},
        {7021, "ContactHomeState", kTextKind, 0xC0001, false},
        {7022, "ContactHomePostalCode", kTextKind, 0xC0001, false},
        {7023, "ContactHomeCity", kTextKind, 0xC0001, false},
        {7024, "ContactHomeStreetAddress", kTextKind, 0xC0001, false},
        {7025, "ContactEmail2", kTextKind, 0xC0001, false},
        {7028, "ContactWorkDisplayAddress", kTextKind, 0x1, false},
        {7029, "ContactHomeDisplayAddress", kTextKind, 0x1, false},
    };
    std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> defs = FileFieldsSchema();
    for (const Row& row : rows) {
        defs->AddDefinition(row.id, row.name, row.kind, row.flags, true, true, row.fast);
    }
    return defs;
}

void BrowserCrawlerTest::SetUp() {
    CrawlerTest::SetUp();
    m_home = m_root + "home/";
    std::filesystem::create_directories(m_home);
    const char* home = std::getenv("HOME");
    m_savedHome = home != nullptr ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    m_hadConfig = config != nullptr;
    m_savedConfig = m_hadConfig ? config : "";
    ::setenv("HOME", m_home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    SetBrowserPresenceCheck([](TMozillaBrowser) { return true; });
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterFavoritesOperations();
        RegisterHistoryOperations();
    }
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (auto key : {App::UserKeys::IndexFavoritesMozilla, App::UserKeys::IndexFavoritesFirefox,
                     App::UserKeys::IndexFavoritesNetscape, App::UserKeys::IndexHistoryMozilla,
                     App::UserKeys::IndexHistoryFirefox, App::UserKeys::IndexHistoryNetscape,
                     App::UserKeys::IndexContactsThunderbird,
                     App::UserKeys::IndexContactsOutlookExpress}) {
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
    std::sort(uris.begin(), uris.end());
    return uris;
}

}  // namespace Crawlers::testing
