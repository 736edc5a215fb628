// The scratch index of the crawler tests with the history, mail-store and contact fields as
// well, a home folder of its own (the browsers' and mail programs' profiles are found there),
// every Mozilla-family browser taken as installed and its options on.
#pragma once

#include <string>

#include "crawlerstest/CrawlerTestSupport.h"

namespace Crawlers::testing {

class BrowserCrawlerTest : public CrawlerTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> Schema() override;

    // Makes a Firefox profile folder under the home folder from the list that the browser
    // wrote itself (testdata/browsers/firefox-profiles.ini); returns it with a trailing "/".
    std::string MakeFirefoxProfile();
    static std::string ReadTestData(const std::string& relative);
    // The URIs of the documents that the query finds, sorted.
    std::vector<std::string> Uris(const std::string& query);

    std::string m_home;  // with a trailing "/"

private:
    std::string m_savedHome;
    std::string m_savedConfig;
    bool m_hadConfig = false;
};

}  // namespace Crawlers::testing
