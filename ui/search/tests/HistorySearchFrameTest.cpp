// The history tab over an index the Firefox history crawler filled from the committed Mork
// history file (testdata/browsers/history.dat) and pages it indexed on its own path: what a
// search finds with its visit date, the arrangements, the preview (pages of downloads get the
// page that they cannot be previewed, whatever the extension's case), the details, and that
// opening a page hands only web addresses to the browser.
#include "search/categories/history/HistorySearchFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "WebPageFrameTestBase.h"
#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/browsers/HistoryCrawling.h"
#include "search/SearchControls.h"

namespace search::history {
namespace {

TEST(HistoryVisitDateTest, DaysAreCalendarDays) {
    const double now = 45427 + 10.0 / 24;  // 10:00
    struct TCase {
        double visit;
        const char* text;
    };
    const TCase cases[] = {
        {45427 + 0.5 / 24, "Today"},       // early this morning
        {45427 + 23.0 / 24, "Today"},      // later today (a clock set back)
        {45426 + 23.9 / 24, "Yesterday"},  // late yesterday evening
        {45426 + 0.1 / 24, "Yesterday"},
        {45424 + 23.9 / 24, "3 days ago"},
        {45424 + 0.1 / 24, "3 days ago"},
        {45000, "427 days ago"},
        {0, ""},
        {-1, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FormatVisitDate(c.visit, now), c.text) << c.visit;
    }
}

TEST(HistoryPreviewableTest, DownloadsAreRecognisedWhateverTheirCase) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/report.pdf", false},
        // Upper-case extensions are downloads too (else the preview would start the download).
        {"http://example.org/report.PDF", false},
        {"http://example.org/setup.EXE", false},
        {"http://example.org/Archive.Zip", false},
        {"http://example.org/data.tgz", false},
        {"http://example.org/x.z", false},
        {"http://example.org/dir/", true},
        {"http://example.org", true},
        {"http://example.org/page.html", true},
        {"http://example.org/page", true},
        // Only the last segment of the path counts: not the host, the query or the fragment.
        {"http://files.exe.example.org/", true},
        {"http://example.org/a.zip/view", true},
        {"http://example.org/get?file=a.zip", true},
        {"http://example.org/page#a.pdf", true},
        {"http://example.org/get.php?file=a.zip", true},
        // ".z" is listed, but a longer extension ending in "z" is not it.
        {"http://example.org/x.gz", false},
        {"http://example.org/x.xyz", true},
        {"http://example.org/notes.pd", true},
    };
    for (const auto& [url, previewable] : cases) {
        EXPECT_EQ(IsPreviewableUrl(url), previewable) << url;
    }
}

using HistoryFrameTest = search::testing::WebPageFrameTest<THistorySearchFrm, THistoryViewItem>;

class HistorySearchFrameTest : public HistoryFrameTest {
protected:
    void SetUp() override {
        HistoryFrameTest::SetUp();
        const std::string profile = MakeFirefoxProfile();
        WriteFile(profile + "history.dat", ReadTestData("browsers/history.dat"));
        Queue(new Crawlers::TFirefoxHistoryCrawlingOperation);
        RunQueued();
    }
    // A page indexed as the history crawler indexes each page it finds, visited at the local
    // date-time.
    void AddPage(const std::string& url, const std::string& title, double visitLocal) {
        Queue(new Crawlers::TFirefoxHistoryIndexingOperation(url, Crawlers::UrlHostPart(url), title,
                                                             visitLocal));
        RunQueued();
    }
    // The visit date of an indexed page as the item shows it: the stored date in local time.
    double ShownVisit(const std::string& url) {
        double stored = 0;
        EXPECT_TRUE(m_index->GetDocumentDate(FindDocument(url), stored)) << url;
        // The crawler stored the local time of the visit.
        return stored;
    }
};

// The visit date is the crawler's local time as stored, shown unchanged whatever the time zone
// (converting it again would move every visit by the zone's offset).
TEST_F(HistorySearchFrameTest, TheVisitDateIsShownAsStoredInAnyTimeZone) {
    const double visit = ShownVisit("http://www.example.org/travel/koeln.html");
    const char* before = std::getenv("TZ");
    const std::string saved = before != nullptr ? before : "";
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    MakeFrame();
    SearchNow("travel");
    THistoryViewItem* page = Find("K\xC3\xB6ln travel guide");
    const double shown = page != nullptr ? page->VisitDate() : 0;
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(shown, visit);
}

TEST_F(HistorySearchFrameTest, AVisitedPageIsFoundWithItsAddressAndVisitDate) {
    const double visit = ShownVisit("http://www.example.org/travel/koeln.html");
    // Three calendar days later, whatever the hour.
    environment.localNow = std::floor(visit) + 3 + 0.99;
    MakeFrame();
    // A new user sees the detailed rows, arranged by visit date.
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
    EXPECT_EQ(frame->ArrangeBy(), kArrangeByVisitDate);
    SearchNow("travel");
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "[Visited: " + GetDateGroupCaption(visit, environment.localNow) + "]",
                           "K\xC3\xB6ln travel guide"}))
        << ::testing::PrintToString(Shown());
    THistoryViewItem* page = Find("K\xC3\xB6ln travel guide");
    ASSERT_NE(page, nullptr);
    TItemPropertyList props;
    page->GetProperties(props);
    EXPECT_EQ(Property(props, "Type"), "history");
    EXPECT_EQ(Property(props, "Title"), "K\xC3\xB6ln travel guide");
    EXPECT_EQ(Property(props, "Url"), "http://www.example.org/travel/koeln.html");
    EXPECT_EQ(Property(props, "HistoryName"), "K\xC3\xB6ln travel guide");
    EXPECT_EQ(Property(props, "HistoryURL"), "http://www.example.org/travel/koeln.html");
    EXPECT_EQ(Property(props, "HistoryDate"), "3 days ago");
    EXPECT_EQ(props[0].first, "Type");
    EXPECT_DOUBLE_EQ(page->VisitDate(), visit);
    environment.localNow = std::floor(visit) + 0.01;
    EXPECT_EQ(page->GetHistoryDate(), "Today");
    std::string query;
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@Topic=\"5\""), std::string::npos) << query;
    EXPECT_EQ(environment.prioritized, std::vector<std::int32_t>{kHistoryTopic});
}

TEST_F(HistorySearchFrameTest, TheSelectedPageIsPreviewedAndDetailed) {
    MakeFrame();
    SearchNow("travel");
    environment.browserLog.clear();
    THistoryViewItem* page = Select("K\xC3\xB6ln travel guide");
    ASSERT_NE(page, nullptr);
    // The loading page, then the page itself.
    EXPECT_EQ(
        environment.browserLog,
        (std::vector<std::string>{"page 1", "navigate http://www.example.org/travel/koeln.html"}));
    auto* details = dynamic_cast<THistoryDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->HistoryUrlHL().caption, "http://www.example.org/travel/koeln.html");
    EXPECT_EQ(details->HistoryUrlHL().hint, details->HistoryUrlHL().caption);
    EXPECT_EQ(details->DateEdt().text, page->GetHistoryDate());
    // The link is as wide as its text, never past 10 pixels before the frame's edge.
    EXPECT_GT(details->HistoryUrlHL().bounds.Width(), 0);
    EXPECT_LE(details->HistoryUrlHL().bounds.right,
              details->Width() - THistoryDetailsFrm::kRightPanelWidth);
    THistoryDetailsFrm narrow;
    narrow.SetItem(page);
    const std::int32_t fullWidth = narrow.HistoryUrlHL().bounds.Width();
    EXPECT_GT(fullWidth, 100);
    narrow.SetBounds(0, 0, 120, THistoryDetailsFrm::kFrameHeight);
    EXPECT_LE(narrow.HistoryUrlHL().bounds.right, 110);
    narrow.SetBounds(0, 0, 2000, THistoryDetailsFrm::kFrameHeight);
    EXPECT_EQ(narrow.HistoryUrlHL().bounds.Width(), fullWidth);
    // A click on the link opens the page in the user's browser.
    details->MouseUp(gui::TMouseButton::mbLeft, 0, details->HistoryUrlHL().bounds.left + 2, 5);
    EXPECT_EQ(environment.openedUrls,
              std::vector<std::string>{"http://www.example.org/travel/koeln.html"});
    std::string status;
    frame->GetSelectionStatusText(status);
    EXPECT_EQ(status, "K\xC3\xB6ln travel guide, visited " + page->GetHistoryDate() +
                          ", http://www.example.org/travel/koeln.html");
    SavePicture("history-tab.png");
    // The visit column holds a visit text of five digits whole (its 75 pixels cut "1372 days
    // ago" short).
    std::string definition;
    frame->GetLayoutTableDefinition(definition);
    EXPECT_NE(definition.find("<col width=110 scaled>"), std::string::npos) << definition;
    gui::TBitmap measure(1, 1);
    const std::string longest = FormatVisitDate(1, 45427);
    EXPECT_EQ(longest, "45426 days ago");
    EXPECT_LE(measure.Canvas().TextWidth(longest), 110 - 2 * 4);
}

TEST_F(HistorySearchFrameTest, DownloadsAndOtherAddressesAreNotPreviewed) {
    AddPage("http://downloads.example.org/tools/setup.EXE", "Setup download", 45427);
    AddPage("http://downloads.example.org/report.pdf?\"><script>alert(1)</script>",
            "Report download", 45427);
    AddPage("file:///usr/share/doc/readme.html", "Readme download", 45427);
    MakeFrame();
    SearchNow("download");
    struct TCase {
        const char* title;
        const char* shownAddress;
        bool linked;
    };
    const TCase cases[] = {
        {"Setup download", "http://downloads.example.org/tools/setup.EXE", true},
        {"Report download",
         "http://downloads.example.org/report.pdf?&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
         true},
        {"Readme download", "file:///usr/share/doc/readme.html", false},
    };
    for (const TCase& c : cases) {
        environment.browserLog.clear();
        ASSERT_NE(Select(c.title), nullptr) << c.title;
        // Then the loading page and the page made for the item (after the old one is cleared).
        const std::vector<std::string>& log = environment.browserLog;
        ASSERT_GE(log.size(), 2u) << c.title << ::testing::PrintToString(log);
        EXPECT_EQ(log[log.size() - 2], "page 1");
        const std::string html = log.back();
        ASSERT_EQ(html.rfind("html ", 0), 0u) << html;
        EXPECT_NE(html.find("cannot be previewed"), std::string::npos) << html;
        EXPECT_NE(html.find(c.shownAddress), std::string::npos) << html;
        EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
        EXPECT_EQ(html.find("<a href=\"") != std::string::npos, c.linked) << html;
    }
}

TEST_F(HistorySearchFrameTest, OpeningHandsOnlyWebPagesToTheBrowser) {
    AddPage("file:///usr/bin/xterm", "Local program", 45427);
    AddPage("steam://run/1", "Custom program", 45427);
    MakeFrame();
    SearchNow("program");
    for (const char* title : {"Local program", "Custom program"}) {
        THistoryViewItem* page = Find(title);
        ASSERT_NE(page, nullptr) << title << ::testing::PrintToString(Shown());
        environment.errors.clear();
        EXPECT_TRUE(page->CanOpen());
        page->Open();
        EXPECT_TRUE(environment.openedUrls.empty()) << title;
        ASSERT_EQ(environment.errors.size(), 1u) << title;
        EXPECT_NE(environment.errors[0].find(page->HistoryURL()), std::string::npos)
            << environment.errors[0];
    }
    SearchNow("travel");
    THistoryViewItem* koeln = Find("K\xC3\xB6ln travel guide");
    ASSERT_NE(koeln, nullptr);
    koeln->Open();
    EXPECT_EQ(environment.openedUrls,
              std::vector<std::string>{"http://www.example.org/travel/koeln.html"});
    // Copy needs a location; there is no open-folder action.
    EXPECT_TRUE(koeln->CanExecuteAction(kActionCopy));
    EXPECT_FALSE(koeln->CanExecuteAction(kActionOpenFolder));
    TContextualCommanderOperationList actions;
    koeln->GetActions(actions);
    ASSERT_EQ(actions.Count(), 1);
}

TEST_F(HistorySearchFrameTest, ArrangedBySiteOneHostIsOneGroup) {
    AddPage("https://news.example.com/archive/2006", "Older news", 45427);
    MakeFrame();
    EXPECT_EQ(frame->SetArrangeBy(0), kArrangeByVisitDate);
    EXPECT_EQ(frame->SetArrangeBy(1), kArrangeByVisitDate);
    EXPECT_EQ(frame->SetArrangeBy(kArrangeBySite), kArrangeBySite);
    frame->ChangeArrangeBy(kArrangeBySite);
    SearchNow("news");
    // Two schemes and paths on one host.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Site: news.example.com]", "news.example.com",
                                                 "Older news"}))
        << ::testing::PrintToString(Shown());
}

// The history list selects one page at a time, whatever the keys and clicks.
TEST_F(HistorySearchFrameTest, OnePageIsSelectedAtATime) {
    AddPage("https://news.example.com/archive/2006", "Older news", 45427);
    MakeFrame();
    SearchNow("news");
    std::int32_t first = -1;
    std::int32_t second = -1;
    ASSERT_NE(Find("news.example.com", &first), nullptr) << ::testing::PrintToString(Shown());
    ASSERT_NE(Find("Older news", &second), nullptr);
    toolkit::TCustomView& view = frame->ResultFrm().CustomView();
    EXPECT_FALSE(view.MultiSelect());
    view.SelectItem(first, true);
    view.SelectItem(second, true);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes(), std::vector<std::int32_t>{second});
    // Ctrl with the arrow keys moves the one selection too.
    view.FocusItem(first);
    view.DoKeyDown(gui::VK_DOWN, gui::ssCtrl);
    EXPECT_EQ(frame->ResultFrm().SelectedIndexes().size(), 1u);
}

TEST_F(HistorySearchFrameTest, LayoutsSwitchesAndWording) {
    MakeFrame();
    std::string detailed;
    frame->GetLayoutTableDefinition(detailed);
    EXPECT_NE(detailed.find("<property name=HistoryURL>"), std::string::npos) << detailed;
    frame->SetLayoutType(TLayoutType::ltStandard);
    std::string compact;
    frame->GetLayoutTableDefinition(compact);
    EXPECT_EQ(compact.find("<property name=HistoryURL>"), std::string::npos) << compact;
    EXPECT_NE(compact.find("<property name=HistoryDate>"), std::string::npos) << compact;
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    user.SetBoolean(App::UserKeys::EnableResultGrouping, false);
    std::string ungrouped;
    frame->GetLayoutTableDefinition(ungrouped);
    EXPECT_EQ(ungrouped.find("<col width=14 scaled>"), std::string::npos) << ungrouped;

    EXPECT_FALSE(frame->IsIndexingDisabled());
    for (auto key : {App::UserKeys::IndexHistoryIE, App::UserKeys::IndexHistoryMozilla,
                     App::UserKeys::IndexHistoryFirefox, App::UserKeys::IndexHistoryNetscape,
                     App::UserKeys::IndexHistoryOpera}) {
        user.SetBoolean(key, false);
    }
    EXPECT_TRUE(frame->IsIndexingDisabled());
    user.SetBoolean(App::UserKeys::IndexHistoryOpera, true);
    EXPECT_FALSE(frame->IsIndexingDisabled());
    frame->ShowCategoryOptions();
    EXPECT_EQ(environment.optionsPages, std::vector<std::int32_t>{kHistoryOptionsPage});
    std::string name;
    HistorySearchFrameClass().GetCategoryName(name);
    EXPECT_EQ(name, "history");
}

}  // namespace
}  // namespace search::history
