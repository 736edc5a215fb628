// What the web-page categories share: which addresses go to the user's browser (and that any
// other is refused with a message, never handed to the desktop's opener), the site of an
// address, the page that an item cannot be previewed, and the loading page that may fail.
#include "search/WebPageActions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "queue/ExecutionQueue.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search {
namespace {

struct TAddressCase {
    const char* url;
    bool web;
};

// A stored address decides nothing about which program runs: only http and https pages open.
const TAddressCase kAddresses[] = {
    {"http://example.org/", true},
    {"https://example.org/q?a=1&b=2", true},
    {"HTTPS://EXAMPLE.ORG/", true},
    {"Http://example.org", true},
    {"http://", false},
    {"https:/example.org", false},
    {"file:///usr/bin/xterm", false},
    {"/usr/bin/xterm", false},
    {"javascript:alert(1)", false},
    {"ftp://example.org/file", false},
    {"mailto:someone@example.org", false},
    {"steam://run/1", false},
    {"-http://example.org", false},
    {"http://example.org/a b", false},
    {"http://example.org/\n--help", false},
    {"http://example.org/\x7F", false},
    {"", false},
};

TEST(WebPageActionsTest, OnlyWebPageAddressesAreOpenedInTheBrowser) {
    for (const TAddressCase& c : kAddresses) {
        EXPECT_EQ(IsWebPageAddress(c.url), c.web) << c.url;
        testing::TFakeClockEnvironment environment;
        EXPECT_EQ(OpenWebPage(environment, c.url), c.web) << c.url;
        if (c.web) {
            EXPECT_EQ(environment.openedUrls, std::vector<std::string>{c.url});
            EXPECT_TRUE(environment.errors.empty()) << c.url;
        } else {
            EXPECT_TRUE(environment.openedUrls.empty()) << c.url;
            ASSERT_EQ(environment.errors.size(), 1u) << c.url;
            EXPECT_EQ(environment.errors[0], NotAWebPageText(c.url));
        }
    }
}

TEST(WebPageActionsTest, TheSiteIsTheTextBetweenSchemeAndPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.org/travel/koeln.html", "example.org"},
        {"http://secure.example.net:8443/login?next=%2Fhome", "secure.example.net:8443"},
        {"http://example.org", "example.org"},
        // A file address with three slashes groups under the text after them.
        {"file:///C:/Users/page.html", "C:"},
        {"file:///home/user/page.html", "home"},
        // Neither "://" nor "/": the whole address.
        {"about:blank", "about:blank"},
        {"//host/share/x", "host"},
        {"", ""},
    };
    for (const auto& [url, site] : cases) {
        EXPECT_EQ(SiteOfAddress(url), site) << url;
    }
}

TEST(WebPageActionsTest, TheCannotPreviewPageEscapesTheAddress) {
    // An address with mark-up in it stays text in the page (and in its link's target).
    const std::string hostile = "http://example.org/a.pdf?x=\"><script>alert(1)</script>";
    const std::string page = CannotPreviewPage("history item", hostile);
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"http://example.org/a.pdf?x=&quot;&gt;&lt;script&gt;"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("This history item cannot be previewed."), std::string::npos) << page;
    EXPECT_NE(page.find("margin: 15px"), std::string::npos) << page;
    // An address that is not a web page's is shown, not linked.
    const std::string local = CannotPreviewPage("favorite", "file:///etc/passwd");
    EXPECT_EQ(local.find("<a "), std::string::npos) << local;
    EXPECT_NE(local.find("file:///etc/passwd"), std::string::npos) << local;
    EXPECT_NE(local.find("This favorite cannot be previewed."), std::string::npos) << local;
}

// A browser whose status page fails as the exception given.
template <typename E>
class TFailingBrowser : public IPreviewBrowser {
public:
    bool IsReady() override { return true; }
    void LoadFromStream(vcl::TStream&, const std::string&, std::int64_t) override {}
    void LoadHtml(const std::string&) override {}
    void Navigate(const std::string&) override {}
    void ShowMessagePage(std::uint8_t) override { throw E("no page"); }
    void Clear() override {}
};

TEST(WebPageActionsTest, AFailingLoadingPageIsIgnoredUnlessAnAssertionFailed) {
    TFailingBrowser<std::runtime_error> failing;
    EXPECT_NO_THROW(ShowLoadingPage(failing));
    TFailingBrowser<IndexEngine::EAssertionFailed> asserting;
    EXPECT_THROW(ShowLoadingPage(asserting), IndexEngine::EAssertionFailed);
}

}  // namespace
}  // namespace search
