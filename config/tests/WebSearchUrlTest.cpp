#include "appconfig/WebSearchUrl.h"

#include <gtest/gtest.h>

#include "appconfig/Branding.h"
#include "platform/Locale.h"

namespace App {
namespace {

class WebSearchUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetAnsiCodePageOverride(1252);
        SetLocalAddressLookupForTesting([] { return std::string("10.1.2.3"); });
    }
    void TearDown() override {
        SetLocalAddressLookupForTesting(nullptr);
        platform::SetAnsiCodePageOverride(std::nullopt);
    }
};

TEST_F(WebSearchUrlTest, TheEscapeWritesTwoLowerCaseHexDigitsAndEscapesAmpersandCommaSlash) {
    TEscapeStringToolbarURL escaper;
    // A tab below 16 keeps its leading zero ("%09", not "%9").
    EXPECT_EQ(escaper.Escape("a\tb\x01&,/+ ~\xE9"), "a%09b%01%26%2c%2f+%20%7e%e9");
}

TEST_F(WebSearchUrlTest, QueryPlaceholdersInAnyCase) {
    const TWebSearchSettings settings;
    const struct {
        const char* query;
        const char* url;
        const char* expected;
    } rows[] = {
        {"a+b c", "http://s/?q=%QUERY%", "http://s/?q=a%2Bb%20c"},
        {"a+b c", "http://s/?q=%query_dblescape%", "http://s/?q=a%252Bb%2520c"},
        {"&,/", "%Query%", "%26%2c%2f"},
        {"caf\xE9", "%QUERY%|%ENCODED_UTF8_QUERY%", "caf%e9|caf%c3%a9"},
        {"x", "%RESULTS_PER_PAGE%", "10"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(BuildWebSearchRequest(row.query, row.url, "", std::nullopt, false, settings).url,
                  row.expected)
            << row.url;
    }
}

TEST_F(WebSearchUrlTest, PersonalPlaceholders) {
    TWebSearchSettings settings;
    settings.country = "fr";
    settings.zipCode = "75001";
    settings.resultsPerPage = 20;
    settings.localAddress = "10.1.2.3";
    const std::string url = "%COUNTRY%/%ZIPCODE%/%IP%/%BROWSERHANDLE%/%RESULTS_PER_PAGE%";
    EXPECT_EQ(BuildWebSearchRequest("q", url, "", 77, false, settings).url,
              "fr/75001/10.1.2.3/77/20");
    EXPECT_EQ(BuildWebSearchRequest("q", url, "", std::nullopt, false, settings).url,
              "fr/75001/10.1.2.3//20");
    // A custom category keeps them.
    EXPECT_EQ(BuildWebSearchRequest("q", url, "", 77, true, settings).url,
              "%COUNTRY%/%ZIPCODE%/%IP%/%BROWSERHANDLE%/20");
}

TEST_F(WebSearchUrlTest, PostDataIsExpandedLikeTheUrlAndEmptyTemplatesStayEmpty) {
    const TWebSearchSettings settings;
    TWebSearchRequest request =
        BuildWebSearchRequest("a b", "", "q=%QUERY%", std::nullopt, false, settings);
    EXPECT_EQ(request.url, "");
    EXPECT_EQ(request.postData, "q=a%20b");
    request = BuildWebSearchRequest("a b", "u", "", std::nullopt, false, settings);
    EXPECT_EQ(request.postData, "");
}

TEST_F(WebSearchUrlTest, TheProgramsVariant) {
    EXPECT_EQ(ExpandWebSearchURL("a+b", "", "en", "pro"), "");
    EXPECT_EQ(ExpandWebSearchURL("a+b",
                                 "%QUERY%|%QUERY_DBLESCAPE%|%QueryTripleEncoded%|%LANGUAGE%|"
                                 "%EDITION%|%RESULTS_PER_PAGE%|%COUNTRY%|%IP%|%LOCALIP%",
                                 "en", "pro"),
              "a%2Bb|a%252Bb|a%25252Bb|en|pro|10|%COUNTRY%|%IP%|%LOCALIP%");
}

}  // namespace
}  // namespace App
