/*
 * Drives the popup blocker as a browser host would, through NewWindow and BeforeNavigate, and
 * checks what it answers, which handlers it calls and what it writes back. The blocker works on
 * the caller's settings object, so exceptions are read from there and the counts and blocked sites
 * appear there. That is why the tests keep the settings alive for longer than the blocker.
 */
#include "services/PopupBlocker.h"

#include <gtest/gtest.h>

namespace Services {
namespace {

TEST(PopupBlockerTest, ExceptionsByPrefixAndDomain) {
    TPopupSettings settings;
    // Pairs of a text and a kind, separated by blanks: kind 0 compares a prefix, kind 1 a domain.
    // The unknown kind 7 is kept in the list, hence three entries.
    settings.Exceptions = "http://intranet/tools 0 example.com 1 odd 7";
    TPopupBlocker blocker(settings);
    ASSERT_EQ(blocker.Exceptions().size(), 3u);
    struct Row {
        std::string url;
        bool exception;
    };
    const Row rows[] = {
        {"HTTP://Intranet/Tools/page.html", true},  // prefix, case ignored
        {"http://intranet/%74ools/x", true},        // percent-decoded first
        {"http://intranet/other", false},
        {"http://example.com/a", true},        // the domain
        {"https://sub.example.com/a", false},  // another domain
        {"example.com", true},                 // the whole text
        {"about:blank", false},
        {"file:///x", false},  // no domain: skipped, not an error
        {"odd", false},        // kind 7 never matches
    };
    for (const Row& row : rows) {
        EXPECT_EQ(blocker.IsException(row.url), row.exception) << row.url;
    }

    TPopupSettings damaged;
    // Three words cannot form pairs, since b has no kind. The whole list is dropped, the good
    // first pair included, and the caller's setting is emptied as well.
    damaged.Exceptions = "a 0 b";
    TPopupBlocker dropped(damaged);
    EXPECT_TRUE(dropped.Exceptions().empty());
    EXPECT_EQ(damaged.Exceptions, "");
}

TEST(PopupBlockerTest, PopupsWithoutAUserActionAreBlockedAndCounted) {
    TPopupSettings settings;
    settings.Exceptions = "trusted.org 1";
    TPopupBlocker blocker(settings);
    blocker.BlockPopups = true;
    std::vector<std::string> opened;
    std::vector<std::string> blocked;
    blocker.OnOpenNewWindow = [&](const std::string& url, bool& handled) {
        opened.push_back(url);
        handled = true;
    };
    blocker.OnPopupBlocked = [&](const std::string& url, std::int32_t) { blocked.push_back(url); };
    // The answer is false in all four calls, blocked or not, as a permitted window is opened by
    // the handler. What tells them apart is which handler ran.
    EXPECT_FALSE(blocker.NewWindow("http://ads/1", "http://page.net/a", false));
    EXPECT_FALSE(blocker.NewWindow("http://ads/2", "http://page.net/a", false));
    EXPECT_FALSE(blocker.NewWindow("http://help/x", "http://page.net/a", true));    // the user's
    EXPECT_FALSE(blocker.NewWindow("http://ok/x", "http://trusted.org/p", false));  // exception
    EXPECT_EQ(opened, (std::vector<std::string>{"http://help/x", "http://ok/x"}));
    // The blocked handler gets the address of the page that asked, not that of the popup.
    EXPECT_EQ(blocked, (std::vector<std::string>{"http://page.net/a", "http://page.net/a"}));
    EXPECT_EQ(settings.BlockedUrls, 2);
    EXPECT_EQ(settings.BlockedSites, "http://page.net/a");  // each site once

    // With blocking off, the same kind of call leaves the count at 2.
    blocker.BlockPopups = false;
    EXPECT_FALSE(blocker.NewWindow("http://ads/3", "http://page.net/b", false));
    EXPECT_EQ(settings.BlockedUrls, 2);
}

TEST(PopupBlockerTest, BlockedSitesKeepTheLast26) {
    TPopupSettings settings;
    {
        TPopupBlocker blocker(settings);
        blocker.BlockPopups = true;
        // Sites 0 to 29 are blocked in turn. Keeping 26 of the 30 drops 0 to 3, so the list starts
        // with site4 and still has site29, while the count goes on to 30.
        for (int i = 0; i < 30; ++i) {
            blocker.NewWindow("http://x/", "http://site" + std::to_string(i) + "/", false);
        }
    }
    EXPECT_EQ(settings.BlockedUrls, 30);
    EXPECT_EQ(settings.BlockedSites.rfind("http://site4/ ", 0), 0u) << settings.BlockedSites;
    EXPECT_NE(settings.BlockedSites.find("http://site29/"), std::string::npos);
}

TEST(PopupBlockerTest, ClickedLinksGoToTheHostAndOtherNavigationsNeedLeave) {
    TPopupSettings settings;
    TPopupBlocker blocker(settings);
    // From here on, a navigation that is neither the first one nor a click is refused and counted
    // as blocked.
    blocker.AllowOtherNavigation = false;
    std::vector<std::string> opened;
    blocker.OnOpenNewWindow = [&](const std::string& url, bool& handled) {
        opened.push_back(url);
        handled = true;
    };
    EXPECT_TRUE(blocker.BeforeNavigate("qvex:00000001|0", false));  // the first: the page
    // False stops the navigation inside the page; the address went to the handler instead.
    EXPECT_FALSE(blocker.BeforeNavigate("http://example.org/x", true));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/x"}));
    EXPECT_FALSE(blocker.BeforeNavigate("http://tracker/refresh", false));  // not the user's
    EXPECT_EQ(settings.BlockedUrls, 1);
    blocker.AllowOtherNavigation = true;
    EXPECT_TRUE(blocker.BeforeNavigate("http://example.org/frame", false));

    // With this answer from the query handler, even a clicked link is not opened: opened stays at
    // one entry and the count goes from 1 to 2.
    std::uint8_t answer = 2;
    blocker.OnQueryNewWindow = [&](const std::string&, std::uint8_t& action) { action = answer; };
    EXPECT_FALSE(blocker.BeforeNavigate("http://example.org/y", true));
    EXPECT_EQ(settings.BlockedUrls, 2);  // treated as a blocked popup
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace Services
