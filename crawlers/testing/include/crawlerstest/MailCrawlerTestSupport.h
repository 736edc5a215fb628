// The crawler test fixture over an index with the mail fields of the program's schema, and
// documents added as the mail crawlers write them (without a source behind them).
#pragma once

#include <cstdint>
#include <string>

#include "crawlerstest/CrawlerTestSupport.h"

namespace Crawlers::testing {

class MailCrawlerTest : public CrawlerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A Thunderbird profile folder (with a trailing "/") under the test's HOME, named the
    // default one in profiles.ini.
    std::string MakeThunderbirdProfile();

    // A mail document: its URI, its DocLocation (with the mail location keywords), topic 6,
    // the mail type, EmailIsAttachment from whether the URI holds "|"; an identity when given;
    // the words as its text when given.
    std::int32_t AddMail(const std::string& uri, const std::string& location,
                         std::int32_t emailType = 3, const std::string& identity = {},
                         double emailDate = 0, const std::string& words = {});

    // The index still holds the document.
    bool Exists(std::int32_t id);

    std::string m_home;  // HOME during the test, with a trailing "/"

private:
    std::string m_oldHome;
    bool m_hadHome = false;
};

}  // namespace Crawlers::testing
