// The main window's files tab over the files search frame and a real index of fixture files,
// offscreen: the tab lists what the frame finds, through the window and through the automation.
#include "app/CategoryFrames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "CategoryWindowTestSupport.h"
#include "OffscreenWindowTest.h"
#include "app/AutomationKernel.h"
#include "app/MainWindow.h"
#include "appconfig/AppConfig.h"
#include "gui/Control.h"
#include "platform/ShellNotices.h"
#include "queue/ExecutionQueue.h"
#include "services/reports/UsageReporting.h"
#include "uisearchtest/FileIndexFixture.h"
#include "uisearchtest/MediaIndexFixture.h"
#include "vreltest/TempFolder.h"

namespace App {
namespace {

namespace shell = platform::shell;

class CategoryFramesTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        m_scratch = std::make_unique<vreltest::TempFolder>("app-frames");
        m_root = m_scratch->Path();
        m_fixture.Open(m_root);
        m_fixture.Add({"notes/zebra plan.txt", "striped zebra plans", 19, 45000.0});
        m_fixture.Add({"notes/other.txt", "nothing striped here", 20, 45001.0});
        m_fixture.index->Commit();
        testing::StartCategoryWindow(*m_fixture.index, m_frames, m_frm);
    }
    void TearDown() override {
        m_frm.reset();
        m_frames.reset();
        m_fixture.index.reset();
        m_scratch.reset();
        OffscreenWindowTest::TearDown();
    }

    std::unique_ptr<vreltest::TempFolder> m_scratch;
    std::string m_root;
    search::testing::FileIndexFixture m_fixture;
    std::unique_ptr<TCategoryFrames> m_frames;
    std::unique_ptr<TMainFrm> m_frm;
};

TEST_F(CategoryFramesTest, EveryCategoryButTheWebHasAFrameOfItsOwn) {
    for (const char* own :
         {"files", "music", "pictures", "videos", "emails", "contacts", "favorites", "history"}) {
        EXPECT_NE(m_frames->Create(own), nullptr) << own;
    }
    for (const char* other : {"theweb"}) {
        EXPECT_EQ(m_frames->Create(other), nullptr) << other;
    }
}

// The start makes the frame of the tab it shows; another tab's frame is made when the tab first
// shows, or when a call of the automation reaches its category.
TEST_F(CategoryFramesTest, ATabsFrameIsMadeWhenItFirstShowsOrACallReachesIt) {
    const auto frameOf = [this](const char* identifier) {
        return dynamic_cast<ISearchFrame*>(m_frm->FindResultFrame(identifier));
    };
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    ASSERT_NE(frameOf("files"), nullptr);
    EXPECT_TRUE(frameOf("files")->Built());
    for (const char* other :
         {"music", "pictures", "videos", "emails", "contacts", "favorites", "history"}) {
        ASSERT_NE(frameOf(other), nullptr) << other;
        EXPECT_FALSE(frameOf(other)->Built()) << other;
    }
    // Going to the notification area and back makes none.
    m_frm->MinimizeToTray(true);
    m_frm->ShowMainWindow(true);
    EXPECT_FALSE(frameOf("music")->Built());

    // Every category answers the automation: its frame is made for the call.
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    const struct {
        std::int32_t tab;
        const char* identifier;
    } categories[] = {{tabMusic, "music"},       {tabPictures, "pictures"},
                      {tabVideos, "videos"},     {tabEmails, "emails"},
                      {tabContacts, "contacts"}, {tabFavorites, "favorites"}};
    for (const auto& category : categories) {
        std::string xml;
        ASSERT_EQ(kernel.RetrieveXMLResults(category.tab, 10, xml), platform::S_OK)
            << category.identifier;
        EXPECT_TRUE(frameOf(category.identifier)->Built()) << category.identifier;
        EXPECT_EQ(kernel.ExecuteSearch(category.tab, "zebra"), platform::S_OK)
            << category.identifier;
        // Its screen went into its tab as it was made.
        EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->IndexOfCategory(category.identifier)))
            << category.identifier;
    }
    // The history tab's frame is made when its tab shows, with its screen.
    EXPECT_FALSE(frameOf("history")->Built());
    const std::int32_t history = m_frm->IndexOfCategory("history");
    m_frm->CategoryChanged(history);
    EXPECT_EQ(m_frm->ActiveCategory(), "history");
    EXPECT_TRUE(frameOf("history")->Built());
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(history));
    EXPECT_EQ(kernel.ExecuteSearch(tabHistory, "zebra"), platform::S_OK);
}

TEST_F(CategoryFramesTest, ASearchInTheFilesTabListsTheMatchingFixtureFile) {
    // No placeholder search is installed: whatever the tab lists comes from the files frame.
    m_frm->ExecuteCommandLine({"files", "zebra"});
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    IResultFrame* frame = m_frm->FindResultFrame("files");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> locations;
    frame->ForEachResult([&locations](const TResultEntry& entry) {
        if (!entry.group) {
            locations.push_back(entry.location);
        }
        return true;
    });
    EXPECT_EQ(locations, std::vector<std::string>{m_fixture.PathOf("notes/zebra plan.txt")});
    // The window's files tab shows the frame's own drawn screen, and the status bar its count.
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    EXPECT_TRUE(m_frm->Window().Results(m_frm->ActiveCategoryIndex()).empty());
    EXPECT_EQ(m_frm->Window().StatusText(0), "1 item");

    // Both files have the word; the automation reads the same frame.
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabFiles, "striped"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 10, xml), platform::S_OK);
    EXPECT_NE(xml.find("<Title>zebra plan.txt</Title>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Title>other.txt</Title>"), std::string::npos) << xml;
    // The pictures tab's own frame lists no text file.
    ASSERT_EQ(kernel.ExecuteSearch(tabPictures, "zebra"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabPictures, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("zebra plan"), std::string::npos) << xml;
}

// A search in an index tab counts one search of its category in the usage reports, and only
// where the brand asks for the counts and keeps updates on.
TEST_F(CategoryFramesTest, AFilesSearchIsCountedOnceWhereTheBrandAsksForIt) {
    struct TCase {
        const char* brand;
        const char* collected;
    };
    const TCase cases[] = {
        {"EnableReportSearchCount=1\n", "cf=1&"},
        {"", ""},
        {"EnableReportSearchCount=1\nSUDOff=1\n", ""},
    };
    for (const TCase& c : cases) {
        WriteBrandingFile("branding.ini", std::string("[Application]\n") + c.brand);
        SetBrandingFolderForTesting(m_branding);
        Services::Reports::FreeClientSideReporting();
        Services::Reports::TClientSideReporting& reporting =
            Services::Reports::GetClientSideReporting();
        reporting.DeleteReport("Search");
        m_frm->ExecuteCommandLine({"files", "zebra"});
        ASSERT_EQ(m_frm->ActiveCategory(), "files");
        std::string collected = reporting.TReportingManager::CollectReport("Search");
        // The day's stamp is not the count.
        const std::size_t date = collected.find("d=");
        if (date != std::string::npos) {
            collected.erase(date, collected.find('&', date) + 1 - date);
        }
        EXPECT_EQ(collected, c.collected) << c.brand;
    }
    Services::Reports::FreeClientSideReporting();
}

// A query that does not parse: the automation call answers with its error at once (the
// message hook would be asked for any box), and the window's status bar shows the error until
// the next search.
TEST_F(CategoryFramesTest, AnInvalidQueryIsAnsweredAtOnceAndShownInTheStatusBar) {
    std::vector<std::string> boxes;
    shell::SetMessageHookForTesting([&boxes](shell::TMessageRequest& request) {
        boxes.push_back(request.text);
        return 1;
    });
    m_frm->ExecuteCommandLine({"files"});
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    const platform::bus::TReply reply =
        kernel.HandleBusCall("ExecuteSearch", {std::int32_t{tabFiles}, std::string("a AND (")});
    EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_FAIL");
    EXPECT_NE(reply.errorMessage.find("The query is not valid"), std::string::npos)
        << reply.errorMessage;
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(m_frm->Window().StatusText(0).find("The query is not valid"), std::string::npos)
        << m_frm->Window().StatusText(0);
    ASSERT_EQ(kernel.ExecuteSearch(tabFiles, "zebra"), platform::S_OK);
    EXPECT_EQ(m_frm->Window().StatusText(0), "1 item");
    shell::SetMessageHookForTesting(nullptr);
}

std::vector<std::string> Locations(IResultFrame& frame) {
    std::vector<std::string> locations;
    frame.ForEachResult([&locations](const TResultEntry& entry) {
        if (!entry.group) {
            locations.push_back(entry.location);
        }
        return true;
    });
    std::sort(locations.begin(), locations.end());
    return locations;
}

// Runs the event loop until done holds; each round waits for the next event (the frame's own
// search timers), never sleeping.
template <typename Done>
bool RunUntil(Done done) {
    for (int round = 0; round < 2000 && !done(); ++round) {
        platform::shell::WaitForEvents();
    }
    return done();
}

// A query handed over by the automation reaches the frame whole, so a word after a minus sign
// excludes the files that hold it; the command line, which quotes its query, finds the same.
TEST_F(CategoryFramesTest, AnAutomationQueryArrivesWholeAndAMinusSignExcludesItsWord) {
    m_fixture.Add({"notes/alpha zebra.txt", "zebra alpha", 11, 45002.0});
    m_fixture.index->Commit();
    const std::string plan = m_fixture.PathOf("notes/zebra plan.txt");
    const std::string other = m_fixture.PathOf("notes/other.txt");
    const std::string alpha = m_fixture.PathOf("notes/alpha zebra.txt");
    const struct {
        const char* query;
        std::vector<std::string> found;
    } cases[] = {
        {"zebra -alpha", {plan}},    {"zebra alpha", {alpha}},
        {"striped -zebra", {other}}, {"zebra -alpha -plans", {}},
        {"-alpha zebra", {plan}},    {"zebra OR nothing", {alpha, other, plan}},
    };
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    for (const auto& c : cases) {
        ASSERT_EQ(kernel.ExecuteSearch(tabFiles, c.query), platform::S_OK) << c.query;
        IResultFrame* frame = m_frm->FindResultFrame("files");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Locations(*frame), c.found) << c.query;
        std::string xml;
        ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 10, xml), platform::S_OK);
        EXPECT_EQ(xml.find("<Title>alpha zebra.txt</Title>") != std::string::npos,
                  std::find(c.found.begin(), c.found.end(), alpha) != c.found.end())
            << c.query << "\n"
            << xml;
        m_frm->ExecuteCommandLine({"files", c.query});
        EXPECT_EQ(Locations(*frame), c.found) << "command line: " << c.query;
    }
}

TEST_F(CategoryFramesTest, TheFilesTabHostsTheFramesScreenWithItsCriteria) {
    const std::int32_t files = m_frm->ActiveCategoryIndex();
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    ASSERT_TRUE(m_frm->Window().HasCategoryScreen(files));
    EXPECT_EQ(
        m_frm->Window().Criteria(files),
        (std::vector<std::pair<std::string, std::string>>{
            {"Type", "Any type"}, {"Date", "Any date"}, {"Size", "Any size"}, {"Folder", ""}}));
    m_frm->ExecuteCommandLine({"files"});
    IResultFrame* frame = m_frm->FindResultFrame("files");
    ASSERT_NE(frame, nullptr);

    // Typing reaches the frame's own query; Enter runs its search, which the frame schedules.
    m_frm->Window().TypeQuery(files, "striped");
    m_frm->Window().PressEnter(files);
    const std::vector<std::string> both = {m_fixture.PathOf("notes/other.txt"),
                                           m_fixture.PathOf("notes/zebra plan.txt")};
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame) == both; }));
    // The status bar follows the search's end notification.
    ASSERT_TRUE(RunUntil([&] { return m_frm->Window().StatusText(0) == "2 items"; }));

    // A criterion picked in the window narrows the frame's search: no PDF has the word.
    m_frm->Window().ChooseCriterion(files, 0, 2);
    EXPECT_EQ(m_frm->Window().Criteria(files)[0].second, "PDF documents");
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).empty(); }));
    // Text documents: both again.
    m_frm->Window().ChooseCriterion(files, 0, 8);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame) == both; }));
    // Out-of-range picks change nothing.
    m_frm->Window().ChooseCriterion(files, 0, 99);
    m_frm->Window().ChooseCriterion(files, 9, 0);
    EXPECT_EQ(m_frm->Window().Criteria(files)[0].second, "Text documents");
}

// Every date kind of the files tab's criteria row shows the date fields it needs, and the dates
// and the specific size typed there narrow the search.
TEST_F(CategoryFramesTest, TheDateKindsShowTheirDateFieldsAndTheSpecificSizeItsField) {
    const std::int32_t files = m_frm->ActiveCategoryIndex();
    shell::TShellMainWindow& window = m_frm->Window();
    ASSERT_EQ(window.Criteria(files)[1].first, "Date");
    const std::int32_t fields[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
    for (std::int32_t kind = 0; kind < 10; ++kind) {
        window.ChooseCriterion(files, 1, kind);
        EXPECT_EQ(window.CriterionDateFieldsShown(files, 1), fields[kind]) << kind;
        EXPECT_FALSE(window.CriterionNumberShown(files, 1));
    }
    window.ChooseCriterion(files, 1, 0);
    IResultFrame* frame = m_frm->FindResultFrame("files");
    ASSERT_NE(frame, nullptr);
    window.TypeQuery(files, "striped");
    window.PressEnter(files);
    const std::string plan = m_fixture.PathOf("notes/zebra plan.txt");
    const std::string other = m_fixture.PathOf("notes/other.txt");
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).size() == 2; }));
    struct TCase {
        std::int32_t kind;
        double from, to;
        std::vector<std::string> found;
    };
    const TCase cases[] = {
        {6, 45000, 45000, {plan}},
        {7, 45000, 45000, {other}},
        {9, 45000, 45001, {other, plan}},
        // The right date set before the left one: the left follows it.
        {9, 45001, 45000, {plan}},
    };
    for (const TCase& c : cases) {
        window.ChooseCriterion(files, 1, c.kind);
        window.EnterCriterionDates(files, 1, c.from, c.to);
        for (int round = 0; round < 200 && Locations(*frame) != c.found; ++round) {
            platform::shell::WaitForEvents();
        }
        ASSERT_EQ(Locations(*frame), c.found) << c.kind << " " << c.from;
    }
    EXPECT_EQ(window.CriterionDates(files, 1), (std::pair<double, double>{45000, 45000}));
    window.ChooseCriterion(files, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).size() == 2; }));
    // The specific size: at least 1 KB finds neither (19 and 20 bytes), at most 1 KB both.
    window.ChooseCriterion(files, 2, 4);
    EXPECT_TRUE(window.CriterionNumberShown(files, 2));
    window.EnterCriterionNumber(files, 2, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).empty(); }));
    window.EnterCriterionNumber(files, 2, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).size() == 2; }));
    // The arrows beside the size step it in tens: at least 0 KB finds both, at least 10 KB
    // neither, and back down both again.
    window.EnterCriterionNumber(files, 2, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).size() == 2; }));
    window.StepCriterionNumber(files, 2, 1);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).empty(); }));
    window.StepCriterionNumber(files, 2, -1);
    ASSERT_TRUE(RunUntil([&] { return Locations(*frame).size() == 2; }));
    window.ChooseCriterion(files, 2, 0);
    EXPECT_FALSE(window.CriterionNumberShown(files, 2));
}

TEST_F(CategoryFramesTest, MinimisingEmptiesTheFilesFramesQueryCriteriaAndResults) {
    const std::int32_t files = m_frm->ActiveCategoryIndex();
    m_frm->ExecuteCommandLine({"files", "zebra"});
    IResultFrame* frame = m_frm->FindResultFrame("files");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Locations(*frame).size(), 1u);
    m_frm->Window().ChooseCriterion(files, 2, 3);
    ASSERT_EQ(m_frm->Window().Criteria(files)[2].second, "Large (1 MB or more)");
    m_frm->MinimizeToTray(true);
    EXPECT_TRUE(Locations(*frame).empty());
    EXPECT_EQ(m_frm->Window().Query(files), "");
    EXPECT_EQ(m_frm->Window().Criteria(files)[2].second, "Any size");
    auto* searchFrame = dynamic_cast<ISearchFrame*>(frame);
    ASSERT_NE(searchFrame, nullptr);
    EXPECT_EQ(searchFrame->QueryText(), "");
    // With the query and the criteria empty, nothing is searched later either.
    platform::shell::ProcessEvents();
    EXPECT_TRUE(Locations(*frame).empty());
}

// The program's own environment of the files frame: an invalid query shows an error box,
// turning to the files tab moves the files topic to the front of the indexing queue, and
// Ctrl+F5 in the window refreshes the files topic.
TEST_F(CategoryFramesTest, TheFramesEnvironmentShowsErrorsAndReachesTheQueueAndTheRefresh) {
    IndexEngine::TDesktopIndexQueueTarget target(*m_fixture.index);
    IndexEngine::SetExecutionQueueFactory(
        [&target] { return new IndexEngine::TExecutionQueue(target, nullptr); });
    IndexEngine::TExecutionQueue& queue = *IndexEngine::GetExecutionQueue();
    struct TCleanUp {
        std::unique_ptr<TMainFrm>& frm;
        ~TCleanUp() {
            platform::shell::SetMessageHookForTesting(nullptr);
            frm.reset();
            IndexEngine::FreeExecutionQueue();
            IndexEngine::SetExecutionQueueFactory(nullptr);
        }
    } cleanUp{m_frm};
    std::vector<platform::shell::TMessageRequest> boxes;
    platform::shell::SetMessageHookForTesting([&boxes](platform::shell::TMessageRequest& request) {
        boxes.push_back(request);
        return 1;
    });
    std::vector<std::pair<std::int32_t, bool>> refreshed;
    m_frm.reset();
    TMainFrmServices services;
    services.refreshTopic = [&refreshed](std::int32_t topic, bool fullCleanUp) {
        refreshed.emplace_back(topic, fullCleanUp);
    };
    m_frm = std::make_unique<TMainFrm>(services);
    m_frm->RegisterSearchFrames(SearchFramesInOrder());
    m_frm->Start(false);
    ASSERT_EQ(m_frm->ActiveCategory(), "files");

    queue.PrioritizeTopic(IndexEngine::otEMails, true);
    ASSERT_EQ(queue.GetTopicOrder().front(), '6');
    m_frm->ExecuteCommandLine({"music"});
    m_frm->ExecuteCommandLine({"files"});
    EXPECT_EQ(queue.GetTopicOrder().front(), '3') << queue.GetTopicOrder();

    m_frm->Window().PressRefreshKey();
    EXPECT_EQ(refreshed,
              (std::vector<std::pair<std::int32_t, bool>>{{IndexEngine::otFiles, false}}));

    const std::int32_t files = m_frm->ActiveCategoryIndex();
    m_frm->Window().TypeQuery(files, "zebra AND");
    m_frm->Window().PressEnter(files);
    ASSERT_TRUE(RunUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0].kind, platform::shell::TBoxKind::kError);
    EXPECT_NE(boxes[0].text.find("The query is not valid"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(boxes[0].checkCaption.empty());
}

// A stand-in for a preview's widget: any windowed control of the gui layer.
class TBlankControl : public gui::TControlHandler {
public:
    void Paint(gui::TCanvas&, const gui::TRect&) override {}
};

TEST_F(CategoryFramesTest, APreviewTakesItsPlaceBesideTheResultView) {
    const std::int32_t files = m_frm->ActiveCategoryIndex();
    TBlankControl handler;
    gui::TWinControl first(&handler);
    gui::TWinControl second(&handler);
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), nullptr);
    m_frm->Window().SetCategoryPreview(files, first.NativeWidget());
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), first.NativeWidget());
    // A drawn preview states no size of its own and still gets room beside the results.
    EXPECT_TRUE(RunUntil([&first] { return first.ClientWidth() > 0; }));
    // Another preview class's widget replaces it; the first is only hidden.
    m_frm->Window().SetCategoryPreview(files, second.NativeWidget());
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), second.NativeWidget());
    m_frm->Window().SetCategoryPreview(files, first.NativeWidget());
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), first.NativeWidget());
    m_frm->Window().SetCategoryPreview(files, nullptr);
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), nullptr);
}

TEST_F(CategoryFramesTest, TheEmailsTabsFolderCriterionIsTheFolderPicker) {
    m_frm->ExecuteCommandLine({"emails"});
    ASSERT_EQ(m_frm->ActiveCategory(), "emails");
    const std::vector<std::pair<std::string, std::string>> criteria =
        m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    std::vector<std::string> captions;
    for (const auto& [caption, shown] : criteria) {
        captions.push_back(caption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Subject", "From", "To", "Importance", "Folder",
                                                  "Date", "Attachments"}));
    ASSERT_EQ(criteria.size(), 7u);
    EXPECT_EQ(criteria[4].second, "Any folder");
    // The lists after it keep their numbers: the date list is the sixth.
    m_frm->Window().ChooseCriterion(m_frm->ActiveCategoryIndex(), 5, 1);
    EXPECT_EQ(m_frm->Window().Criteria(m_frm->ActiveCategoryIndex())[5].second, "Today");
}

// The tabs' criteria rows together are wider than a small screen; the window still takes the
// width it is given (the rows scroll) and shows every tab's criteria.
TEST_F(CategoryFramesTest, TheWindowFitsASmallScreenWhateverItsCriteriaRows) {
    shell::TShellMainWindow& window = m_frm->Window();
    for (const char* category : {"files", "music", "videos", "emails", "contacts"}) {
        m_frm->ExecuteCommandLine({category});
        EXPECT_FALSE(window.Criteria(m_frm->ActiveCategoryIndex()).empty()) << category;
    }
    shell::TWindowPlacement placement = window.Placement();
    placement.width = 640;
    placement.height = 480;
    placement.state = 0;
    window.SetPlacement(placement);
    window.Show();
    platform::shell::ProcessEvents();
    EXPECT_EQ(window.Placement().width, 640);
}

// The window may outlive the widgets it hosts, and the widgets the window: neither frees the
// other's.
TEST_F(CategoryFramesTest, HostedWidgetsAndTheWindowEndInEitherOrder) {
    const std::int32_t files = m_frm->ActiveCategoryIndex();
    TBlankControl handler;
    auto early = std::make_unique<gui::TWinControl>(&handler);
    auto late = std::make_unique<gui::TWinControl>(&handler);
    m_frm->Window().SetCategoryPreview(files, early->NativeWidget());
    early.reset();
    EXPECT_EQ(m_frm->Window().CategoryPreview(files), nullptr);
    m_frm->Window().SetCategoryPreview(files, late->NativeWidget());
    m_frm.reset();
    late->Invalidate();
    late.reset();
}

}  // namespace
}  // namespace App

namespace App {
namespace {

// The media tabs over an index of real tagged files, through the window and the automation.
class MediaCategoryFramesTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        m_scratch = std::make_unique<vreltest::TempFolder>("app-media");
        m_root = m_scratch->Path();
        m_fixture.Open(m_root);
        m_fixture.AddMedia("id3v23.mp3", "Music/id3v23.mp3", 0, 45000.0);
        m_fixture.AddMedia("tone.ogg", "Music/tone.ogg", 0, 45001.0);
        m_fixture.AddMedia("clip.avi", "Videos/clip.avi", 2, 45002.0);
        m_fixture.AddMedia("../pictures/beach.jpg", "Pictures/beach.jpg", 1, 45003.0);
        m_fixture.index->Commit();
        testing::StartCategoryWindow(*m_fixture.index, m_frames, m_frm);
    }
    void TearDown() override {
        m_frm.reset();
        m_frames.reset();
        m_fixture.index.reset();
        m_scratch.reset();
        OffscreenWindowTest::TearDown();
    }

    void SaveWindow(const std::string& name) { testing::SaveWindowImage(*m_frm, name); }

    std::unique_ptr<vreltest::TempFolder> m_scratch;
    std::string m_root;
    search::testing::MediaIndexFixture m_fixture;
    std::unique_ptr<TCategoryFrames> m_frames;
    std::unique_ptr<TMainFrm> m_frm;
};

TEST_F(MediaCategoryFramesTest, TheMusicTabFindsATrackByItsTagsAndReportsThemThroughTheAutomation) {
    m_frm->ExecuteCommandLine({"music", "ambient"});
    ASSERT_EQ(m_frm->ActiveCategory(), "music");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    IResultFrame* frame = m_frm->FindResultFrame("music");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Locations(*frame), std::vector<std::string>{m_fixture.PathOf("Music/tone.ogg")});
    const std::vector<std::pair<std::string, std::string>> criteria =
        m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    ASSERT_EQ(criteria.size(), 5u);
    EXPECT_EQ(criteria[1].first, "Artist");
    SaveWindow("app-music-tab.png");

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabMusic, "rock"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabMusic, 10, xml), platform::S_OK);
    for (const char* expected :
         {"<Title>Title 23</Title>", "<Type>music</Type>", "<Artist>Artist 23</Artist>",
          "<Album>Album 23</Album>", "<Genre>Rock</Genre>", "<Duration>0:02</Duration>"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
    EXPECT_EQ(xml.find("Ogg"), std::string::npos) << xml;
    // The clip is a video, not music.
    EXPECT_EQ(xml.find("clip.avi"), std::string::npos) << xml;
}

TEST_F(MediaCategoryFramesTest, TheVideosTabFindsAClipAndReportsItsDurationAndDimensions) {
    m_frm->ExecuteCommandLine({"videos", "clip"});
    ASSERT_EQ(m_frm->ActiveCategory(), "videos");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    IResultFrame* frame = m_frm->FindResultFrame("videos");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Locations(*frame), std::vector<std::string>{m_fixture.PathOf("Videos/clip.avi")});
    const auto criteria = m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    EXPECT_EQ(criteria, (std::vector<std::pair<std::string, std::string>>{{"Size", "Any size"},
                                                                          {"Date", "Any date"}}));
    SaveWindow("app-videos-tab.png");

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabVideos, "avi"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabVideos, 10, xml), platform::S_OK);
    for (const char* expected :
         {"<Title>clip.avi</Title>", "<Type>videos</Type>", "<Duration>0:03</Duration>",
          "<Dimensions>64x48</Dimensions>", "<VideoType>"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
}

TEST_F(MediaCategoryFramesTest, ThePicturesTabFindsAPictureAndReportsItsDimensionsAndDateTaken) {
    m_frm->ExecuteCommandLine({"pictures", "beach"});
    ASSERT_EQ(m_frm->ActiveCategory(), "pictures");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    IResultFrame* frame = m_frm->FindResultFrame("pictures");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Locations(*frame), std::vector<std::string>{m_fixture.PathOf("Pictures/beach.jpg")});
    const auto criteria = m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    EXPECT_EQ(criteria, (std::vector<std::pair<std::string, std::string>>{{"Size", "Any size"},
                                                                          {"Date", "Any date"}}));
    SaveWindow("app-pictures-tab.png");

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabPictures, "beach"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabPictures, 10, xml), platform::S_OK);
    for (const std::string& expected :
         {std::string("<Title>beach.jpg</Title>"), std::string("<Type>pictures</Type>"),
          std::string("<PictureFormat>640x480</PictureFormat>"),
          std::string("<DateTaken>8/14/2021</DateTaken>"),
          "<Folder>" + m_fixture.PathOf("Pictures") + "</Folder>", std::string("<PictureType>")}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
    // A clip is no picture.
    ASSERT_EQ(kernel.ExecuteSearch(tabPictures, "avi"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabPictures, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("clip.avi"), std::string::npos) << xml;
}

// A home's media as the window shows them at its default sizes (the first start's 911 x 608 and
// a 1024 x 768 screen), before and after a row is selected: every tab shows its own screen with
// its criteria and lists what its query finds; its picture is saved to the build's artifacts for
// a look (look-<tab>-<width>[-selected].png).
class MediaTabsAtDefaultSizesTest : public MediaCategoryFramesTest {
protected:
    void SetUp() override {
        MediaCategoryFramesTest::SetUp();
        const char* songs[] = {"id3v1.mp3",   "id3v22.mp3", "id3v24.mp3", "utf8.mp3",
                               "utf16be.mp3", "info.mp3",   "long.ogg",   "long.wma"};
        double date = 45010.0;
        for (const char* song : songs) {
            m_fixture.AddMedia(song, std::string("Music/") + song, 0, date++);
        }
        for (const char* picture : {"turned.jpg", "small.jpg", "tall.gif", "square.bmp",
                                    "tower.png", "flags.gif", "poster.jpg"}) {
            m_fixture.AddMedia(std::string("../pictures/") + picture,
                               std::string("Pictures/") + picture, 1, date++);
        }
        for (const char* clip : {"clip.mp4", "clip.mov", "clip.wmv", "sound-first.mp4"}) {
            m_fixture.AddMedia(clip, std::string("Videos/") + clip, 2, date++);
        }
        m_fixture.index->Commit();
    }
};

TEST_F(MediaTabsAtDefaultSizesTest, EachTabAtBothSizes) {
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{911, 608}, {1024, 768}};
    struct TTab {
        const char* tab;
        const char* query;
        std::vector<std::string> criteria;  // the captions shown under the query line
        std::size_t found;
    };
    const std::vector<std::string> none;
    const TTab tabs[] = {
        {"music", "mp3 OR ogg OR wma", {"Title", "Artist", "Album", "Genre", "Date"}, 10},
        {"pictures", "jpg OR gif OR png OR bmp", {"Size", "Date"}, 8},
        {"videos", "mp4 OR mov OR wmv OR avi", {"Size", "Date"}, 5},
        {"files", "zebra", {"Type", "Date", "Size", "Folder"}, 0},
        {"emails",
         "zebra",
         {"Subject", "From", "To", "Importance", "Folder", "Date", "Attachments"},
         0},
        {"contacts", "zebra", {"Name", "Company"}, 0},
        {"favorites", "zebra", none, 0},
        {"history", "zebra", none, 0}};
    m_frm->Window().Show();
    for (const auto& [width, height] : sizes) {
        platform::shell::TWindowPlacement placement = m_frm->Window().Placement();
        placement.width = width;
        placement.height = height;
        placement.state = 0;
        // Set again once shown: showing it normal restores the size it had before.
        m_frm->Window().SetPlacement(placement);
        platform::shell::WaitForEvents();
        m_frm->Window().SetPlacement(placement);
        for (const bool select : {false, true}) {
            GetAppConfig().UserSection().SetBoolean(UserKeys::AutoSelectFirstResultOnSearch,
                                                    select);
            for (const TTab& t : tabs) {
                SCOPED_TRACE(std::string(t.tab) + " at " + std::to_string(width));
                m_frm->ExecuteCommandLine({t.tab, t.query});
                ASSERT_EQ(m_frm->ActiveCategory(), t.tab);
                const std::int32_t index = m_frm->ActiveCategoryIndex();
                EXPECT_TRUE(m_frm->Window().HasCategoryScreen(index));
                std::vector<std::string> captions;
                for (const auto& [caption, shown] : m_frm->Window().Criteria(index)) {
                    captions.push_back(caption);
                }
                EXPECT_EQ(captions, t.criteria);
                IResultFrame* frame = m_frm->FindResultFrame(t.tab);
                ASSERT_NE(frame, nullptr);
                EXPECT_TRUE(RunUntil([&] { return Locations(*frame).size() == t.found; }))
                    << ::testing::PrintToString(Locations(*frame));
                SaveWindow(std::string("look-") + t.tab + "-" + std::to_string(width) +
                           (select ? "-selected" : "") + ".png");
            }
        }
    }
}

}  // namespace
}  // namespace App
