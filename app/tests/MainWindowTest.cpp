// The main window offscreen: no notification-area host exists there.
#include "app/MainWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "OffscreenWindowTest.h"
#include "Zem/ConfigStorage.h"
#include "Zem/SystemHelpers.h"
#include "Zem/TempFilesClerk.h"
#include "app/AutomationKernel.h"
#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"

namespace App {
namespace {

// Fixture for a window whose services only record what it asks for: options pages, pauses and
// quits. No pause conditions are attached and no queue stands behind it, so the pause tests see
// just the user's pause. The window is built with its search frames but not started; each test
// calls Start itself.
class MainWindowTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        // The match is exact: "zebra" finds a text file and a picture, any other text finds
        // nothing.
        testing::SetPlaceholderIndexSearch([](const std::string& query, std::size_t) {
            std::vector<std::pair<std::string, std::string>> found;
            if (query == "zebra") {
                found = {{"/d/zebra.txt", "zebra.txt"}, {"/d/zebra.jpg", "zebra.jpg"}};
            }
            return found;
        });
        TMainFrmServices services;
        // False is the answer of a dialog that was cancelled, so only the page number asked for is
        // kept.
        services.openOptions = [this](std::int32_t page) {
            m_options.push_back(page);
            return false;
        };
        services.quit = [this] { ++m_quits; };
        services.applyPause = [this](bool paused) { m_pauses.push_back(paused); };
        m_frm = std::make_unique<TMainFrm>(services);
        m_frm->RegisterSearchFrames(SearchFramesInOrder());
    }
    void TearDown() override {
        // The window has to go here. Members are destroyed in reverse order of declaration, so
        // m_frm would otherwise outlive the vectors its services write to.
        m_frm.reset();
        OffscreenWindowTest::TearDown();
    }
    std::unique_ptr<TMainFrm> m_frm;
    std::vector<std::int32_t> m_options;
    // One entry for each applyPause call, so a repeated request that changes nothing can be told
    // from one that reaches the queue.
    std::vector<bool> m_pauses;
    int m_quits = 0;
};

// The window's creation: what a killed run left in the temporary folder is deleted, the
// integrations are installed again after an uninstallation, and the start queues the whole
// index for an index made anew, else the index's compaction.
class MainWindowCreationTest : public testing::OffscreenWindowTest {
protected:
    // The lambdas hold the fixture, so a window built from these services must not outlive the
    // test. m_reset is read when the window asks, not here, so a test may set it at any time
    // before that.
    TMainFrmServices Services() {
        TMainFrmServices services;
        services.runIntegrationAction = [this](TIntegrationAction action) {
            m_actions.push_back(action);
        };
        services.indexWasReset = [this] { return m_reset; };
        services.refreshResetIndex = [this] { m_calls.push_back("refresh"); };
        services.queueIndexShrink = [this] { m_calls.push_back("shrink"); };
        // Whatever the window puts off is dropped and never runs in these tests.
        services.postLater = [](std::function<void()>, std::int32_t) {};
        return services;
    }
    std::vector<TIntegrationAction> m_actions;
    std::vector<std::string> m_calls;
    bool m_reset = false;
};

TEST_F(MainWindowCreationTest, FilesLeftByAKilledRunAreDeleted) {
    if (Zem::GetTempFilesClerk().IsInitialized()) {
        // The clerk starts once a process: CTest runs each test in a process of its own.
        GTEST_SKIP() << "an earlier test of this process started the clerk";
    }
    const std::string temp = Zem::GetTempFolder();
    ASSERT_FALSE(temp.empty());
    // Folder and name are joined as they are, so the folder's text has to end in a separator.
    const std::string left = temp + "left-by-a-killed-run.tmp";
    // The stream is a temporary: the file is written and closed by the end of this statement,
    // before the window looks for it.
    std::ofstream(left) << "x";
    {
        // The inner block ends the storage object before the window is made. The record is what
        // ties the file to an earlier run; it holds the name without the folder.
        Zem::TRegistryConfigStorage record(platform::registry::HKEY_CURRENT_USER, true,
                                           GetBaseRegistryKey() + "\\TempFiles");
        record.WriteString("ActiveFiles", "left-by-a-killed-run.tmp");
    }
    // Creating the window is enough to start the clerk and delete the file: Start is not called.
    TMainFrm frm(Services());
    EXPECT_TRUE(Zem::GetTempFilesClerk().IsInitialized());
    EXPECT_FALSE(std::filesystem::exists(left));
}

TEST_F(MainWindowCreationTest, IntegrationsAreInstalledAgainAfterAnUninstallation) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    const struct {
        bool uninstalled;
        bool ieToolbar;
        std::vector<TIntegrationAction> actions;
    } rows[] = {
        {false, true, {}},
        {true, false, {iaInstallDeskbar}},
        {true, true, {iaInstallDeskbar, iaInstallIEToolbar}},
    };
    // Creation clears AppUninstalled, so each row sets it afresh. With both flags set, the deskbar
    // comes before the toolbar, and the comparison checks that order. Firefox is switched off so
    // that the expected lists depend on the two row flags only.
    for (const auto& row : rows) {
        m_actions.clear();
        user.SetBoolean(UserKeys::AppUninstalled, row.uninstalled);
        user.SetBoolean(UserKeys::InstallIEToolbar, row.ieToolbar);
        user.SetBoolean(UserKeys::InstallFirefoxToolbar, false);
        TMainFrm frm(Services());
        EXPECT_EQ(m_actions, row.actions) << row.uninstalled << row.ieToolbar;
        // Cleared by the creation itself, so the next start does not install everything again.
        EXPECT_FALSE(user.GetBoolean(UserKeys::AppUninstalled));
    }
}

TEST_F(MainWindowCreationTest, TheTrayMenuShowsTheSearchBand) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppUninstalled, false);
    TMainFrm frm(Services());
    // Drops anything the creation asked for, so that the list shows the tray command's action
    // alone.
    m_actions.clear();
    frm.TrayCommand(kTraySearchBand);
    EXPECT_EQ(m_actions, std::vector<TIntegrationAction>{iaShowSearchBand});
    EXPECT_STREQ(IntegrationActionExport(iaShowSearchBand), "RunSearchBand");
}

TEST_F(MainWindowCreationTest, AResetIndexIsRefreshedWholeAKeptOneCompacted) {
    for (const bool reset : {false, true}) {
        m_calls.clear();
        m_reset = reset;
        TMainFrm frm(Services());
        frm.RegisterSearchFrames(SearchFramesInOrder());
        EXPECT_TRUE(m_calls.empty());  // nothing before the start
        frm.Start(true);
        // Comparing the whole list shows that exactly one of the two was queued: a refresh already
        // covers the index, and a kept index gets only the compaction.
        EXPECT_EQ(m_calls, std::vector<std::string>{reset ? "refresh" : "shrink"}) << reset;
    }
}

TEST_F(MainWindowTest, TabsInTheDefaultOrderAndTheFilesTabFirstActive) {
    ASSERT_EQ(m_frm->Window().CategoryCount(), 9);
    m_frm->Start(false);
    // The files tab is active although the web's button stands first in the order.
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    EXPECT_TRUE(m_frm->IsFormVisible());
    EXPECT_EQ(m_frm->Window().Title(), "Talvoren Desktop Search");
}

TEST_F(MainWindowTest, ACategoryWordWithAQueryActivatesItAndSearches) {
    m_frm->Start(false);
    // A full command line: its first word is the program and is not taken for a category. The
    // query keeps its quotes in the edit box.
    m_frm->ExecuteCommandLineText("\"/prog\" \"music\" \"zebra\"");
    EXPECT_EQ(m_frm->ActiveCategory(), "music");
    const std::int32_t music = m_frm->ActiveCategoryIndex();
    EXPECT_EQ(m_frm->Window().Query(music), "\"zebra\"");
    // Here the words are already split and there is no program name in front.
    m_frm->ExecuteCommandLine({"files", "zebra"});
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
    // The start-up category is remembered.
    EXPECT_EQ(GetAppConfig().UserSection().GetString(UserKeys::StartupTab), "TFilesSearchFrm");
}

// Only the files tab lists what the index finds without a frame of its own: the pictures tab
// has its own frame in the program, and without it lists nothing (no extension filter).
TEST_F(MainWindowTest, XmlResultsOfAPlaceholderFrameComeFromTheFilesTabOnly) {
    m_frm->Start(false);
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    // The search succeeds even on a tab that lists nothing; only the XML shows the difference.
    ASSERT_EQ(kernel.ExecuteSearch(tabPictures, "zebra"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabPictures, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("zebra.jpg"), std::string::npos);
    EXPECT_EQ(xml.find("zebra.txt"), std::string::npos);
    ASSERT_EQ(kernel.ExecuteSearch(tabFiles, "zebra"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 10, xml), platform::S_OK);
    // The fake search gives two files, so the id 2 shows that both are listed, numbered from 1.
    EXPECT_NE(xml.find("<ItemId>2</ItemId>"), std::string::npos);
    // The web tab fails outright, whereas the pictures tab returned S_OK with no entries.
    EXPECT_EQ(kernel.RetrieveXMLResults(tabWeb, 10, xml), platform::E_FAIL);
}

TEST_F(MainWindowTest, WithoutANotificationAreaMinimisingKeepsTheWindowReachable) {
    // The rest holds only without a host: with one, the window could be hidden in the notification
    // area instead.
    ASSERT_FALSE(platform::shell::TTrayIcon::HostAvailable());
    m_frm->Start(true);
    EXPECT_FALSE(m_frm->TrayShown());
    // Not hidden: minimised, so that the task list still shows it.
    EXPECT_TRUE(m_frm->Window().IsShown());
    EXPECT_TRUE(m_frm->Window().IsMinimized());
    m_frm->ShowMainWindow(false);
    EXPECT_TRUE(m_frm->IsFormVisible());
    // A close request is not an exit: the window stays shown and quit is not called.
    m_frm->CloseRequested();
    EXPECT_TRUE(m_frm->Window().IsShown());
    EXPECT_EQ(m_quits, 0);
}

TEST_F(MainWindowTest, MinimisingEmptiesTheQueriesAndResultsOfThePlaceholderTabs) {
    m_frm->Start(false);
    // Stays -1 until the first round stores the index of the files tab; the loop leaves pictures
    // active.
    std::int32_t files = -1;
    for (const char* identifier : {"files", "pictures"}) {
        m_frm->ExecuteCommandLine({identifier});
        if (files < 0) {
            files = m_frm->ActiveCategoryIndex();
        }
        m_frm->Window().TypeQuery(m_frm->ActiveCategoryIndex(), "zebra");
        m_frm->Window().PressEnter(m_frm->ActiveCategoryIndex());
    }
    const std::int32_t pictures = m_frm->ActiveCategoryIndex();
    ASSERT_EQ(m_frm->Window().Query(pictures), "zebra");
    ASSERT_EQ(m_frm->Window().Results(files).size(), 2u);
    // Also where no notification area exists (the window is only minimised).
    m_frm->MinimizeToTray(false);
    // The frames are asked as well as the window's lists, since clearing what is shown would not
    // prove that the frames let go of their results.
    for (const char* identifier : {"files", "pictures"}) {
        IResultFrame* frame = m_frm->FindResultFrame(identifier);
        ASSERT_NE(frame, nullptr);
        int results = 0;
        // The comma expression counts the entry, then returns true.
        frame->ForEachResult([&results](const TResultEntry&) { return ++results, true; });
        EXPECT_EQ(results, 0) << identifier;
    }
    EXPECT_EQ(m_frm->Window().Query(pictures), "");
    EXPECT_TRUE(m_frm->Window().Results(pictures).empty());
    EXPECT_TRUE(m_frm->Window().Results(files).empty());
    EXPECT_EQ(m_frm->Window().StatusText(0), "0 items");
}

// The status bar said "0 result(s)" beside the list's own plural forms.
TEST(MainWindowCountsTest, CountsTakeTheFramesPluralForms) {
    EXPECT_EQ(ResultCountText(0), "0 items");
    // Only 1 takes the singular; 0 is plural, and thousands are grouped.
    EXPECT_EQ(ResultCountText(1), "1 item");
    EXPECT_EQ(ResultCountText(2), "2 items");
    EXPECT_EQ(ResultCountText(1200), "1,200 items");
}

// F1 asks the help controller for the page of the active category, or of the category button
// that has the focus; Help contents and the tray's Help ask for the contents.
TEST_F(MainWindowTest, HelpAsksForTheCategorysPageOrTheContents) {
    // The brand's on-line help address (branding.cfg line 14).
    WriteBrandingFile("branding.cfg",
                      std::string(14, '\n') + "https://help.example/?context=@CONTEXTID@\n");
    SetBrandingFolderForTesting(m_branding);  // read again
    std::vector<std::string> opened;
    std::uint32_t tick = 0;
    // Each reading of the clock is 1000 further on, so that no two requests fall on the same tick.
    SetHelpCtrlForTesting([&opened](const std::string& target) { opened.push_back(target); },
                          [&tick] { return tick += 1000; });
    // Reads the context number from the last address opened: "context=140" gives 140. It is -1 if
    // nothing was opened or the address has no such part.
    const auto asked = [&opened]() -> std::int32_t {
        const std::string prefix = "context=";
        if (opened.empty() || opened.back().rfind(prefix) == std::string::npos) {
            return -1;
        }
        return std::stoi(opened.back().substr(opened.back().rfind(prefix) + prefix.size()));
    };
    m_frm->Start(false);
    const struct {
        const char* identifier;
        std::int32_t context;
    } rows[] = {
        {"theweb", 0},   {"emails", 160},   {"files", 180},     {"music", 140},   {"pictures", 260},
        {"videos", 270}, {"contacts", 150}, {"favorites", 170}, {"history", 190},
    };
    const std::vector<platform::shell::TShownCategoryButton> buttons =
        m_frm->Window().CategoryButtons();
    // Stops the test here if the counts differ, as the loop indexes the buttons by row.
    ASSERT_EQ(buttons.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        EXPECT_EQ(buttons[i].helpContext, row.context) << row.identifier;
        if (row.context == 0) {
            continue;  // the web is never the active category
        }
        m_frm->ExecuteCommandLine({row.identifier});
        ASSERT_EQ(m_frm->ActiveCategory(), row.identifier);
        m_frm->Window().PressHelpKey();
        EXPECT_EQ(asked(), row.context) << row.identifier;
    }
    // On a category button, that category's page, whichever is active; the web's button has
    // none of its own.
    m_frm->ExecuteCommandLine({"files"});
    // The argument is the button's place in the order above: 3 is music, so its page 140 opens
    // while files is active.
    m_frm->Window().PressHelpKey(3);
    EXPECT_EQ(asked(), 140);
    // The web's context is 0, so the active category decides: files, 180.
    m_frm->Window().PressHelpKey(0);
    EXPECT_EQ(asked(), 180);
    ASSERT_TRUE(m_frm->Window().TriggerMenuItem(kMenuHelp));
    EXPECT_EQ(asked(), kHelpContents);
    // Without this the contents page opened by the menu would still be the last address, and the
    // tray's check would pass even if nothing was opened.
    opened.clear();
    m_frm->TrayCommand(kTrayHelp);
    EXPECT_EQ(asked(), kHelpContents);
    // The functions set above refer to this test's locals, so they are taken out before those go.
    SetHelpCtrlForTesting(nullptr, nullptr);
}

TEST_F(MainWindowTest, CommandWordsReachOptionsPauseAndExit) {
    m_frm->Start(false);
    m_frm->ExecuteCommandLine({"/option", "integrations"});
    m_frm->ExecuteCommandLine({"/STOP_INDEXING"});
    // The second stop finds indexing already paused and must not reach the queue: m_pauses ends as
    // one true and one false.
    m_frm->ExecuteCommandLine({"/STOP_INDEXING"});
    EXPECT_TRUE(m_frm->IsIndexingPaused());
    EXPECT_EQ(m_frm->Window().StatusText(1), "Indexing paused");
    m_frm->ExecuteCommandLine({"/START_INDEXING"});
    EXPECT_FALSE(m_frm->IsIndexingPaused());
    EXPECT_EQ(m_pauses, (std::vector<bool>{true, false}));
    // The options open a moment later, from the event loop.
    while (m_options.empty()) {
        // Handles one round of events at a time, as the first ones may have nothing to do with the
        // options.
        platform::shell::WaitForEvents();
    }
    // The word "integrations" stands for page 4, and the dialog was asked for once.
    EXPECT_EQ(m_options, std::vector<std::int32_t>{4});
    m_frm->ExecuteCommandLine({"/exit"});
    // Unlike a close request, this command quits and hides the window.
    EXPECT_EQ(m_quits, 1);
    EXPECT_FALSE(m_frm->Window().IsShown());
}

TEST_F(MainWindowTest, TheTrayTipIsTheProductAndTheMessageCut) {
    // Otherwise the message would be that indexing has not started yet.
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppInitialIndexingDone, true);
    m_frm->Start(false);
    EXPECT_EQ(m_frm->Tray().Tip(), "Talvoren Desktop Search\nThe index is up to date");
    // An overlong tip is shortened, not refused: of 300 characters 127 remain.
    m_frm->Tray().SetTip(std::string(300, 'x'));
    EXPECT_EQ(m_frm->Tray().Tip().size(), 127u);
}

}  // namespace
}  // namespace App
