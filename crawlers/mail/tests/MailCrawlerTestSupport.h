// The crawler test fixture over an index with the mail fields of the program's schema, and
// documents added as the mail crawlers write them (without a source behind them).
#pragma once

#include <cstdint>
#include <string>

#include "CrawlerTestSupport.h"

namespace Crawlers::testing {

class MailCrawlerTest : public CrawlerTest {
protected:
    void SetUp() override;

    // A mail document: its URI, its DocLocation (with the mail location keywords), topic 6,
    // the mail type, EmailIsAttachment from whether the URI holds "|"; an identity when given.
    std::int32_t AddMail(const std::string& uri, const std::string& location,
                         std::int32_t emailType = 3, const std::string& identity = {},
                         double emailDate = 0);
};

}  // namespace Crawlers::testing
