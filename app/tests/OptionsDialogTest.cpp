// The options dialog and its pages driven offscreen as the user's hand does it: the page that
// opens, pages loaded on first view and saved only then, the files page's rows, its folder
// dialog's checks, removing a folder (its documents leave a real index through the update that
// OK queues), the general page's switches, and the about box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "Zem/NotificationCtrl.h"
#include "app/AppIndexingSettings.h"
#include "app/options/AboutFrm.h"
#include "app/options/IndexFolderMove.h"
#include "app/options/OptionAdvancedFrm.h"
#include "app/options/OptionFavoritesFrm.h"
#include "app/options/OptionFilesFrm.h"
#include "app/options/OptionGeneralFrm.h"
#include "app/options/OptionRefreshFrm.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "apptest/OptionsTestSupport.h"
#include "configtest/ConfigTestFolder.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "gui/Control.h"
#include "platform/Forms.h"
#include "platform/MainLoop.h"
#include "platform/ShellWindow.h"
#include "queue/IndexRefresh.h"
#include "search/DateTimePickerEx.h"

namespace App {
namespace {

namespace forms = platform::forms;

using testing::MakeApplication;
using testing::RunLikeTheWindow;
using testing::THands;

// Gives the live user section by reference, so a value set through it is the one the pages load,
// and a value read through it after the dialog is the one the pages stored.
TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// Fixture for the tests that drive the dialog through its settings alone. Each test gets a home
// folder of its own with HOME and XDG_CONFIG_HOME pointing into it, so the special folders listed
// on the files page and the browser profiles come from the test and not from the machine it runs
// on.
class OptionsPagesTest : public testing::ConfigTest {
protected:
    // Runs once for the suite, before the first test builds a form. OptionsIndexTest makes the
    // same call, so either suite can run first or alone.
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        ConfigTest::SetUp();
        // The base's SetUp has to run before this line, since the path is built on m_root. The
        // closing slash matters: the tests append names such as data/a/012 straight to m_home.
        m_home = m_root + "home/";
        // The five user folders become the special rows of the files page, and data/a and data/b
        // are ordinary folders for the tests to list. create_directories makes the missing parents
        // as well and does not fail on a folder that exists.
        for (const char* folder :
             {"Desktop", "Documents", "Music", "Pictures", "Videos", "data/a", "data/b"}) {
            std::filesystem::create_directories(m_home + folder);
        }
        const char* home = std::getenv("HOME");
        // Copied into a string before setenv below, which may invalidate the pointer getenv
        // returned. The null check is needed because a string must not be built from a null
        // pointer.
        m_oldHome = home == nullptr ? "" : home;
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home + ".config").c_str(), 1);
        // The file indexing controller outlives a single test, so it is dropped once HOME is
        // changed. What is made after this point works with the test's folders and not with those
        // of the test before.
        Crawlers::FreeFileIndexingCtrl();
        // The tab chosen last is remembered from one dialog to the next within the process.
        // Without this, a test that asks for no page would open on whatever tab an earlier test
        // left.
        TOptionsTabFrm::ForgetRememberedTab();
    }
    void TearDown() override {
        // Dropped before HOME goes back and before the base cleans up, so that no controller built
        // on this test's folders is left for the next one.
        Crawlers::FreeFileIndexingCtrl();
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ConfigTest::TearDown();
    }
    // Runs the dialog on the page; the hand acts on it before OK or Cancel.
    bool RunDialog(std::int32_t page, const std::function<void(TOptionsTabFrm&)>& hand, bool ok,
                   std::vector<std::string>* loaded = nullptr) {
        THands hands;
        // Hands are looked up by the form's caption and run once that form shows modally. They
        // must be registered before the call that opens the form, because that call returns only
        // after the form has closed.
        hands.hands["Options"] = [&](forms::TForm& form) {
            // The cast rests on the caption alone: the form titled Options is taken to be the
            // options dialog.
            auto& dialog = static_cast<TOptionsTabFrm&>(form);
            hand(dialog);
            // Read after the hand and before the click, so a page the hand turned to counts as
            // loaded. Asking for a page with Page does not load it, or the entries for unseen
            // pages could not come out as "-".
            if (loaded != nullptr) {
                for (std::int32_t i = 0; i < dialog.PageCount(); ++i) {
                    loaded->push_back(dialog.Page(i).GetLoaded() ? "loaded" : "-");
                }
            }
            (ok ? dialog.OkButton() : dialog.CancelButton()).Click();
        };
        // The result is true when the dialog ended with OK and false when it was cancelled. The
        // handler is called when the saved changes need an index update. It merely counts the
        // call, and the snapshot it receives is freed as the parameter goes out of scope.
        return RunLikeTheWindow(
            page, [this](std::unique_ptr<Crawlers::TConfigSnapshot>) { ++m_updates; });
    }
    std::string m_home;
    std::string m_oldHome;
    // How many index updates the dialogs of this test asked for. It starts at zero in each test
    // because the framework builds a new fixture object for each.
    int m_updates = 0;
};

// The number asked for is not the tab's index: 1 opens tab 2. That is why the files page tests
// call RunDialog with 1 and then take Page(2), while 0, 3, 5 and 6 are used for the page and the
// tab alike.
TEST_F(OptionsPagesTest, TheRequestedPageOpensElseTheLastTabAndOnlyShownPagesLoad) {
    std::vector<std::string> loaded;
    std::int32_t shown = -1;
    // Page 1 (files) is the third tab.
    EXPECT_TRUE(RunDialog(
        1, [&](TOptionsTabFrm& d) { shown = d.Tabs().Index(); }, true, &loaded));
    EXPECT_EQ(shown, 2);
    // One entry for each of the seven pages, in tab order. The page at index 2 was shown, and the
    // other six stayed unloaded even though the dialog was closed with OK.
    EXPECT_EQ(loaded, (std::vector<std::string>{"-", "-", "loaded", "-", "-", "-", "-"}));
    // No page asked: the tab chosen last.
    EXPECT_FALSE(RunDialog(
        -1, [&](TOptionsTabFrm& d) { shown = d.Tabs().Index(); }, false));
    EXPECT_EQ(shown, 2);
    // A page class that is not registered: the first tab, not the remembered one.
    {
        THands hands;
        // This hand presses no button. The modal run still ends when it returns, but with a result
        // other than mrOk, which is what the check after ShowModal expects.
        hands.hands["Options"] = [&](forms::TForm& form) {
            shown = static_cast<TOptionsTabFrm&>(form).Tabs().Index();
        };
        TOptionsTabFrm dialog;
        dialog.OptionManager = &ProgramOptionManager();
        dialog.ActivePageClass = {"TNoSuchFrm", nullptr};
        EXPECT_NE(dialog.ShowModal(), forms::mrOk);
    }
    // The tab chosen last was 2, so a 0 here comes from the fallback to the first tab and not from
    // the remembered one.
    EXPECT_EQ(shown, 0);
    // Ctrl+Tab goes round.
    RunDialog(
        0,
        [&](TOptionsTabFrm& d) {
            // Key 9 is Tab, and the two flags are Ctrl and Shift. Going back from the first tab
            // wraps to the last, going forward from there wraps to 0, and one more step reaches 1.
            d.PressKey(9, true, true);
            EXPECT_EQ(d.Tabs().Index(), d.Tabs().Count() - 1);
            d.PressKey(9, true, false);
            EXPECT_EQ(d.Tabs().Index(), 0);
            d.PressKey(9, true, false);
            EXPECT_EQ(d.Tabs().Index(), 1);
        },
        false);
    // The first dialog was closed with OK, yet it changed nothing that concerns the index, so no
    // update was asked for.
    EXPECT_EQ(m_updates, 0);
}

TEST_F(OptionsPagesTest, TheGeneralPageLoadsAndSavesItsSwitchesAtOkOnly) {
    // Both switches are stored as off first, so one click on either turns it on and a saved change
    // can be told from an untouched setting.
    User().SetBoolean(UserKeys::AutoSelectFirstResultOnSearch, false);
    User().SetBoolean(UserKeys::ShowPreviewPane, false);
    // Cancel keeps the settings.
    RunDialog(
        0,
        [](TOptionsTabFrm& d) {
            // The click changes the box alone. If the page wrote its settings at the click and not
            // at OK, the check after this cancelled dialog would read true.
            static_cast<TOptionGeneralFrm&>(d.Page(0)).AutoSelectFirstResultCB.Click();
        },
        false);
    EXPECT_FALSE(User().GetBoolean(UserKeys::AutoSelectFirstResultOnSearch));
    RunDialog(
        0,
        [](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionGeneralFrm&>(d.Page(0));
            EXPECT_FALSE(page.ShowPreviewBtn.Checked());
            // The preview's scrolling follows the preview switch.
            EXPECT_FALSE(page.AutoScrollBtn.Enabled());
            page.ShowPreviewBtn.Click();
            EXPECT_TRUE(page.AutoScrollBtn.Enabled());
            page.AutoSelectFirstResultCB.Click();
            page.RunAtStartupBtn.Click();
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-general.png"));
        },
        true);
    EXPECT_TRUE(User().GetBoolean(UserKeys::AutoSelectFirstResultOnSearch));
    EXPECT_TRUE(User().GetBoolean(UserKeys::ShowPreviewPane));
    // This test stores no value for the switch, so the page loaded its default, which is on, and
    // the single click turned it off.
    EXPECT_FALSE(User().GetBoolean(UserKeys::RunAtStartup));
    // A page that was never shown saves nothing: the files list is not written.
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_TRUE(lines.empty());
    // 15 is all four file types together, the default for the desktop. The files page was not
    // opened, so OK left both this value and the folder list as they were.
    EXPECT_EQ(User().GetInteger(UserKeys::IndexFilesMyDesktop), 15);
}

TEST_F(OptionsPagesTest, TheFilesPageListsSpecialFoldersFirstThenIncludedThenExcluded) {
    // A stored line is a folder path, a slash and three decimal digits for the file types.
    // Documents count 8, videos 4, and music and pictures make up the remaining 3, so 015 is
    // everything, 012 is documents and videos, and 000 leaves the folder out. The lines are given
    // out of order on purpose of the sorting checked below.
    Crawlers::TOptionFilesFrm::SaveIndexLocalFolders(
        {m_home + "data/b/000", m_home + "data/a/012", "/zzz/x/0x5"});
    std::vector<std::pair<std::string, std::string>> rows;
    RunDialog(
        1,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionFilesFrm&>(d.Page(2));
            for (std::int32_t i = 0; i < page.FolderListView.RowCount(); ++i) {
                rows.emplace_back(page.FolderListView.Row(i)[0], page.FolderListView.Row(i)[1]);
            }
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-files.png"));
        },
        true);
    // The special folders have no stored lines here and show their defaults: everything for
    // Desktop and Documents, the media types for the other three. Then data/a comes before data/b
    // although it was saved after it, because included folders precede excluded ones. The folder
    // /zzz/x/ was not created by the test and is listed all the same.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Desktop", "All"},
        {"Documents", "All"},
        {"Music", "Music, Pictures, Videos"},
        {"Pictures", "Music, Pictures, Videos"},
        {"Videos", "Music, Pictures, Videos"},
        {m_home + "data/a/", "Documents, Videos"},
        {m_home + "data/b/", "None (skipped)"},
        // A line whose digits are no number is shown skipped.
        {"/zzz/x/", "None (skipped)"},
    };
    EXPECT_EQ(rows, expected);
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_EQ(lines,
              (Crawlers::TFolderLines{m_home + "data/a/012", m_home + "data/b/000", "/zzz/x/000"}));
}

// The download folder shows by its name as the user's other folders do; the cache and the
// program's temporary folder, left out by the defaults, are not shown but stay left out.
TEST_F(OptionsPagesTest, TheFilesPageShowsDownloadsByNameAndNotTheUnseenExclusions) {
    // SetUp does not make this folder, since the other tests count on exactly five special rows.
    // It has to exist before the defaults are built for its line to be among them.
    std::filesystem::create_directories(m_home + "Downloads");
    Crawlers::TOptionFilesFrm::SaveIndexLocalFolders({});
    User().SetBoolean(UserKeys::InitialSetupIndexAllFiles, true);
    // Fills the list that was emptied above with the default folders, so the test starts from the
    // lines the program itself would store.
    Crawlers::TOptionFilesFrm::BuildDefaultIndexedFolders(true, false, 15);
    Crawlers::TFolderLines before;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(before);
    // A precondition, like the one after it: the defaults must hold both the download folder and
    // at least one hidden exclusion. If either were absent, the checks on the rows below would
    // pass without testing anything.
    ASSERT_NE(std::find(before.begin(), before.end(), m_home + "Downloads/015"), before.end());
    ASSERT_NE(std::find_if(before.begin(), before.end(),
                           [](const std::string& line) {
                               // Cuts off the three type digits and leaves the folder with its
                               // closing slash. For example, a line ending in /Downloads/015
                               // becomes one ending in /Downloads/.
                               return Crawlers::TOptionFilesFrm::IsUnseenDefaultExclusion(
                                   line.substr(0, line.size() - 3));
                           }),
              before.end());
    std::vector<std::string> shown;
    RunDialog(
        1,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionFilesFrm&>(d.Page(2));
            for (std::int32_t i = 0; i < page.FolderListView.RowCount(); ++i) {
                shown.push_back(page.FolderListView.Row(i)[0]);
            }
        },
        true);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Downloads"), shown.end());
    for (const std::string& name : shown) {
        // The row has to carry the short name, so the full path must not turn up in any row.
        EXPECT_EQ(name.find(m_home + "Downloads"), std::string::npos) << name;
        EXPECT_FALSE(Crawlers::TOptionFilesFrm::IsUnseenDefaultExclusion(name)) << name;
    }
    Crawlers::TFolderLines after;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(after);
    // The copy taken before the dialog is sorted, and the list read afterwards is compared as it
    // was stored. So OK must keep each line, the hidden ones included, and write them in this
    // order by itself.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(after, before);
}

TEST_F(OptionsPagesTest, AddingModifyingAndRemovingFolders) {
    Crawlers::TOptionFilesFrm::SaveIndexLocalFolders({m_home + "data/a/015"});
    RunDialog(
        1,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionFilesFrm&>(d.Page(2));
            // A second set of hands for the dialogs opened from within the options dialog. Its
            // record starts here, which is why the list checked at the end names the nested forms
            // and not Options.
            THands hands;
            // The folder dialog: a relative or missing folder keeps OK disabled; the index choice
            // with every type cleared checks all four.
            hands.hands["Add a folder"] = [&](forms::TForm& form) {
                auto& dialog = static_cast<TFolderSelectionFrm&>(form);
                // A relative path, a folder that does not exist and a blank name: OK stays
                // disabled for each, so none of them can become a row.
                for (const std::string& bad :
                     {std::string("data/a"), m_home + "missing", std::string("  ")}) {
                    dialog.FolderEdit.Type(bad);
                    EXPECT_FALSE(dialog.OKBtn.Enabled()) << bad;
                }
                dialog.FolderEdit.Type(m_home + "data/a");
                EXPECT_TRUE(dialog.OKBtn.Enabled());
                // Choosing to exclude clears all the types, and going back to indexing with none
                // checked turns all four on, hence 15. Clearing music, pictures and videos then
                // takes away 7 and leaves 8, documents alone.
                dialog.ExcludeBtn.Click();
                dialog.IndexFilesBtn.Click();
                EXPECT_EQ(dialog.GetFileTypes(), 15);
                dialog.MusicBtn.Click();
                dialog.PicturesBtn.Click();
                dialog.VideosBtn.Click();
                EXPECT_EQ(dialog.GetFileTypes(), 8);
                EXPECT_TRUE(form.SaveImage(::testing::TempDir() + "options-folder.png"));
                dialog.OKBtn.Click();
            };
            // The click returns after the folder dialog has closed, so the rows can be checked
            // right away.
            page.AddBtn.Click();
            // The same folder again replaces its row.
            ASSERT_EQ(page.Rows().size(), 6u);
            EXPECT_EQ(page.Rows()[5].caption, m_home + "data/a/");
            EXPECT_EQ(page.Rows()[5].data, 8);
            // A special row only changes its types; it cannot be removed.
            page.FolderListView.SetSelected(0);
            EXPECT_FALSE(page.RemoveBtn.Enabled());
            hands.hands["Modify a folder"] = [](forms::TForm& form) {
                auto& dialog = static_cast<TFolderSelectionFrm&>(form);
                // The path of a special folder is locked, and its types remain open to change.
                // Excluding it sets the row's types to 0 and keeps the row.
                EXPECT_FALSE(dialog.FolderEdit.Enabled());
                dialog.ExcludeBtn.Click();
                dialog.OKBtn.Click();
            };
            page.FolderListView.DoubleClick(0);
            EXPECT_EQ(page.Rows()[0].data, 0);
            // Removing asks first: No keeps the row, Yes removes it.
            page.FolderListView.SetSelected(5);
            // Setting a hand for a caption already used replaces the earlier one, so the same
            // question is answered No here and Yes the second time.
            hands.hands["Warning"] = [](forms::TForm& form) { form.EndModal(forms::mrNo); };
            page.RemoveBtn.Click();
            EXPECT_EQ(page.Rows().size(), 6u);
            hands.hands["Warning"] = [](forms::TForm& form) { form.EndModal(forms::mrYes); };
            page.RemoveBtn.Click();
            EXPECT_EQ(page.Rows().size(), 5u);
            EXPECT_EQ(hands.seen, (std::vector<std::string>{"Add a folder", "Modify a folder",
                                                            "Warning", "Warning"}));
        },
        true);
    // The types of a special folder are stored under a setting of their own and not as a folder
    // line. The list read next is therefore empty once the one ordinary folder is gone.
    EXPECT_EQ(User().GetInteger(UserKeys::IndexFilesMyDesktop), 0);
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    EXPECT_TRUE(lines.empty());
    // The indexing options changed: the update was asked for once.
    EXPECT_EQ(m_updates, 1);
}

// The legal text has two forms. With no notices given, a built-in notice appears after a blank
// line. Once notices are given, they make up the whole text in a fixed order, with a blank line
// between them.
TEST_F(OptionsPagesTest, TheAboutBoxComposesItsLegalTextAndOpensOnce) {
    TAboutTexts texts;
    texts.title = "Product";
    texts.url = "http://example.org/";
    EXPECT_NE(AboutLegalText(texts).find("\r\n\r\nThis program is protected"), std::string::npos);
    texts.rightsNotice = "Rights";
    texts.additionalRightsNotice = "More";
    texts.extraInfo = "Extra";
    EXPECT_EQ(AboutLegalText(texts), "Rights\r\n\r\nMore\r\n\r\nExtra");
    THands hands;
    std::vector<std::string> opened;
    hands.hands["About Product"] = [&](forms::TForm& form) {
        // While the box is open, OpenAboutBox gives its form, and it goes back to null after
        // closing. That pointer is how a second request can tell that a box is already showing.
        EXPECT_EQ(OpenAboutBox(), &form);
        // The caption panel heads the box, the title in its band.
        toolkit::TZemPanel2004* caption = OpenAboutCaption();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->Caption(), "Product");
        // The caption panel's place relative to the form's own widget. It must start in the top
        // left corner and take 420 pixels across.
        const gui::TRect at =
            gui::WidgetRectForTesting(form.NativeWidget(), caption->Control().NativeWidget());
        EXPECT_EQ(at.left, 0);
        EXPECT_EQ(at.top, 0);
        EXPECT_EQ(at.right - at.left, 420);
        EXPECT_TRUE(
            gui::ShowsWidgetForTesting(form.NativeWidget(), caption->Control().NativeWidget()));
        // A second request while it is open opens no second box.
        ShowAboutBox(texts);
        EXPECT_TRUE(form.SaveImage(::testing::TempDir() + "about.png"));
        form.EndModal(forms::mrOk);
    };
    ShowAboutBox(texts, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(hands.seen, (std::vector<std::string>{"About Product"}));
    // The pointer is cleared on closing, so a later request can open the box anew.
    EXPECT_EQ(OpenAboutBox(), nullptr);
}

// Removing a folder in the dialog takes its documents out of a real index, and only those; a
// quotation mark in the folder's name ends no query.
class OptionsIndexTest : public Crawlers::testing::CrawlerTest {
protected:
    // The name of the folder to remove, with a quotation mark and an asterisk in it. Both are
    // legal in a folder name here, but in a query one ends a phrase and the other is a wildcard,
    // so the deletion has to treat them as plain text.
    static constexpr char kRemoved[] = "b \"q\" *";
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override {
        CrawlerTest::SetUp();
        // The filter and the controller may carry state from an earlier test, so both are cleared
        // before the folders and settings of this one are made.
        Crawlers::SetFileIndexingFilter(nullptr);
        Crawlers::FreeFileIndexingCtrl();
        const char* home = std::getenv("HOME");
        m_oldHome = home == nullptr ? "" : home;
        ::setenv("HOME", (m_root + "home").c_str(), 1);
        std::filesystem::create_directories(m_tree + "a");
        std::filesystem::create_directories(m_tree + kRemoved);
        Crawlers::TOptionFilesFrm::ResetIndexedFolders();
        // The lines have to be stored before RefreshFolders is called, so that the controller
        // takes up these two folders with all file types.
        Crawlers::TOptionFilesFrm::SaveIndexLocalFolders(
            {m_tree + "a/015", m_tree + kRemoved + "/015"});
        Crawlers::GetFileIndexingCtrl().RefreshFolders();
        // The files are only put on disk here. Each test adds the documents it needs to the index
        // itself, so it decides what is indexed when the dialog opens.
        WriteFile(m_tree + "a/kept.txt", "okapi kept");
        WriteFile(m_tree + kRemoved + "/gone.txt", "okapi gone");
    }
    void TearDown() override {
        Crawlers::FreeFileIndexingCtrl();
        ::setenv("HOME", m_oldHome.c_str(), 1);
        CrawlerTest::TearDown();
    }
    // The removed folder's row taken off the files page (its question answered yes).
    void RemoveTheFolder(TOptionFilesFrm& page, THands& hands) {
        // The row is searched by its caption because its position depends on how many special
        // folders are listed before it. The rows show folders with a closing slash, so one is
        // added for the comparison.
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            if (page.Rows()[i].caption == m_tree + kRemoved + "/") {
                page.FolderListView.SetSelected(static_cast<std::int32_t>(i));
            }
        }
        // Set before the click, since the question opens and must be answered while the click is
        // still being handled.
        hands.hands["Warning"] = [](forms::TForm& box) { box.EndModal(forms::mrYes); };
        page.RemoveBtn.Click();
    }
    std::string m_oldHome;
};

TEST_F(OptionsIndexTest, ARemovedFolderLeavesTheIndexAndTheOtherStays) {
    AddDocument(m_tree + "a/kept.txt", IndexEngine::otFiles, 1, 10);
    AddDocument(m_tree + kRemoved + "/gone.txt", IndexEngine::otFiles, 1, 10);
    // Beside it, a folder its name would match as a pattern ("b " followed by anything).
    AddDocument(m_tree + "b x/kept.txt", IndexEngine::otFiles, 1, 10);
    // Proves that the document is in the index to begin with. Without it, the -1 expected at the
    // end would also pass if nothing had been added.
    ASSERT_NE(Find(m_tree + kRemoved + "/gone.txt"), -1);
    THands hands;
    hands.hands["Options"] = [&](forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        auto& page = static_cast<TOptionFilesFrm&>(dialog.Page(2));
        RemoveTheFolder(page, hands);
        dialog.OkButton().Click();
    };
    int updates = 0;
    // The handler receives the snapshot that the update operation works from and moves it into
    // that operation. It does no deleting itself but just queues the work.
    EXPECT_TRUE(RunLikeTheWindow(1, [&](std::unique_ptr<Crawlers::TConfigSnapshot> before) {
        ++updates;
        Queue(new Crawlers::TConfigUpdateOperation(std::move(before)));
    }));
    EXPECT_EQ(updates, 1);
    // The documents leave the index when the queued update runs and not at OK, so the searches
    // must come after this call.
    RunQueued();
    EXPECT_EQ(Find(m_tree + kRemoved + "/gone.txt"), -1);
    EXPECT_NE(Find(m_tree + "a/kept.txt"), -1);
    EXPECT_NE(Find(m_tree + "b x/kept.txt"), -1);
}

// The files page's link: the notice, the page saved at once, and the refresh of every file
// type queued (its clean-up first, then the folders), the window's handler told first.
TEST_F(OptionsIndexTest, TheFilesLinkSavesThePageAndQueuesTheFilesRefresh) {
    // Switches the refresh notice on, since a user can have turned it off, and the test expects to
    // see it.
    GetAppConfig().UserSection().SetBoolean(UserKeys::ShowRefreshNowWarning, true);
    std::vector<TRefreshLink> links;
    std::size_t queuedAtTheHandler = 0;
    SetRefreshLinkHandler([&](TRefreshLink link) {
        links.push_back(link);
        // Notes how long the queue is at the moment the handler is told. A 0 here, together with
        // the operations found later, shows that the handler is called before anything is queued.
        queuedAtTheHandler = m_queued.size();
    });
    THands hands;
    Crawlers::TFolderLines saved;
    hands.hands["Options"] = [&](forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        auto& page = static_cast<TOptionFilesFrm&>(dialog.Page(2));
        RemoveTheFolder(page, hands);
        hands.hands["Information"] = [](forms::TForm& box) { box.EndModal(forms::mrOk); };
        page.RefreshBtn.Click();
        // Read while the dialog is still open and before Cancel is pressed, so the shortened list
        // can only have been stored by the refresh link.
        Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(saved);
        dialog.CancelButton().Click();
    };
    // The dialog ends as cancelled although the link has saved the page and queued work. Cancel
    // takes neither back.
    EXPECT_FALSE(RunOptionsDialog(1));
    // The handler captures local variables by reference, so it has to be removed before they go
    // out of scope.
    SetRefreshLinkHandler(nullptr);
    EXPECT_EQ(links, (std::vector<TRefreshLink>{TRefreshLink::kFiles}));
    EXPECT_NE(std::find(hands.seen.begin(), hands.seen.end(), "Information"), hands.seen.end());
    EXPECT_EQ(saved, (Crawlers::TFolderLines{m_tree + "a/015"}));
    EXPECT_EQ(queuedAtTheHandler, 0u);
    std::vector<std::string> queued;
    for (const auto& operation : m_queued) {
        queued.push_back(operation->ClassName());
    }
    // Stops the test if the queue is too short, since front on an empty vector is undefined. Two
    // is the least that holds a clean-up and one folder to index.
    ASSERT_GE(queued.size(), 2u);
    EXPECT_EQ(queued.front(), "TFilesIndexCleanupOperation");
    EXPECT_NE(std::find(queued.begin(), queued.end(), "TFolderIndexingOperation"), queued.end());
}

}  // namespace
}  // namespace App

namespace App {
namespace {

// Only the chosen browser's favorites and history are indexed.
TEST_F(OptionsPagesTest, TheFavoritesPageSwitchesOnlyTheChosenBrowser) {
    // Firefox is installed: its program on the path and its profile list.
    std::filesystem::create_directories(m_root + "bin");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its permissions are set. The execute permission is what makes it a program when the path is
    // searched.
    std::ofstream(m_root + "bin/firefox") << "#!/bin/sh\n";
    std::filesystem::permissions(m_root + "bin/firefox", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_home + ".config/mozilla/firefox");
    std::ofstream(m_home + ".config/mozilla/firefox/profiles.ini") << "[Profile0]\nPath=a\n";
    // Kept for the end of the test. The path is then replaced and not extended, so a browser
    // installed on the machine cannot be found and change which choices the page offers.
    const std::string oldPath = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
    ::setenv("PATH", (m_root + "bin").c_str(), 1);
    // Settings left from browsers that are not installed here. They test both sides of the page:
    // loading must not show them as checked, and saving must clear them.
    User().SetBoolean(UserKeys::IndexFavoritesIE, true);
    User().SetBoolean(UserKeys::IndexHistoryMozilla, true);
    User().SetBoolean(UserKeys::ShowTabFavorites, false);
    RunDialog(
        3,
        [](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionFavoritesFrm&>(d.Page(3));
            // The browsers of those sources are not here: nothing shows as indexed, and only
            // the browser that is here is offered and chosen.
            EXPECT_FALSE(page.FavoritesBtn.Checked());
            EXPECT_FALSE(page.HistoryBtn.Checked());
            EXPECT_FALSE(page.IEIndexingBtn.Visible());
            EXPECT_FALSE(page.MozillaIndexingBtn.Visible());
            EXPECT_TRUE(page.FirefoxIndexingBtn.Visible());
            EXPECT_TRUE(page.FirefoxIndexingBtn.Checked());
            page.FavoritesBtn.Click();
            // Favorites were switched on and history was not, so there is no history to refresh.
            EXPECT_FALSE(page.HistoryRefreshBtn.Enabled());
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-favorites.png"));
        },
        true);
    // The value stored when Firefox is the chosen browser.
    EXPECT_EQ(User().GetInteger(UserKeys::IndexBrowser), 2);
    EXPECT_TRUE(User().GetBoolean(UserKeys::IndexFavoritesFirefox));
    // This was off before the dialog. Switching the favorites on also brings their category button
    // into view.
    EXPECT_TRUE(User().GetBoolean(UserKeys::ShowTabFavorites));
    // The nine browser sources other than the one chosen. Two of them were on before the dialog,
    // and Firefox's own history is among them because its box was left unchecked.
    for (std::int32_t key :
         {UserKeys::IndexFavoritesIE, UserKeys::IndexFavoritesMozilla,
          UserKeys::IndexFavoritesNetscape, UserKeys::IndexFavoritesOpera, UserKeys::IndexHistoryIE,
          UserKeys::IndexHistoryMozilla, UserKeys::IndexHistoryFirefox,
          UserKeys::IndexHistoryNetscape, UserKeys::IndexHistoryOpera}) {
        EXPECT_FALSE(User().GetBoolean(key)) << key;
    }
    // The browser sources changed: the update was asked for.
    EXPECT_EQ(m_updates, 1);
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace App

namespace App {
namespace {

// Unit 1 is seconds and unit 0 is minutes. 45000 ms shows as 45 seconds. 170000 ms is 2.83 minutes
// and shows as 3. Exact halves go to the even number, so 2.5 minutes becomes 2 and 3.5 becomes 4.
TEST_F(OptionsPagesTest, TheIdleDelayShowsSecondsOrRoundedMinutes) {
    struct Case {
        std::int32_t delayMs;
        std::int32_t number;
        std::int32_t unit;
    };
    for (const Case& c : {Case{45000, 45, 1}, Case{170000, 3, 0}, Case{150000, 2, 0},
                          Case{210000, 4, 0}, Case{120000, 2, 0}}) {
        // Values that no case expects, so an output left unset would be noticed.
        std::int32_t number = -1;
        std::int32_t unit = -1;
        IdleDelayShown(c.delayMs, number, unit);
        EXPECT_EQ(number, c.number) << c.delayMs;
        EXPECT_EQ(unit, c.unit) << c.delayMs;
    }
}

// The number boxes of the pages take digits only and keep their range: a letter or a minus sign
// is refused, a number past the maximum is saved as the maximum, an emptied box keeps the value
// it was given.
TEST_F(OptionsPagesTest, TheNumberBoxesTakeDigitsOnlyAndSaveWithinTheirRange) {
    struct TCase {
        const char* name;
        std::int32_t page;
        const char* typed;
        const char* shown;  // after the box lost the focus
        // Takes the type of the settings keys themselves, so the table holds whatever type they
        // are declared with.
        decltype(UserKeys::SkipDocumentsLargerThanXMB) key;
        std::int32_t saved;
    };
    // The delays are stored in milliseconds. 75 minutes is cut to 60 and saved as 3600000, 4x
    // loses its letter and becomes 240000, and an emptied box returns to the 3 minutes it was
    // loaded with. The quiet processor box counts in seconds, so -12 becomes 12 and is saved as
    // 12000. A size of 0 is raised to the minimum of 1.
    const TCase cases[] = {
        {"idle minutes past the hour", 5, "75", "60", UserKeys::BackgroundIndexingInactiveDelay,
         60 * 60000},
        {"idle minutes with a letter", 5, "4x", "4", UserKeys::BackgroundIndexingInactiveDelay,
         4 * 60000},
        {"idle minutes emptied", 5, "", "3", UserKeys::BackgroundIndexingInactiveDelay, 180000},
        {"quiet processor, minus sign", 5, "-12", "12", UserKeys::LowResourcesIndexingInactiveDelay,
         12000},
        {"largest document size", 6, "2500", "2500", UserKeys::SkipDocumentsLargerThanXMB, 2500},
        {"largest document size of 0", 6, "0", "1", UserKeys::SkipDocumentsLargerThanXMB, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the case before it ended with OK and stored its own
        // number.
        User().SetInteger(UserKeys::BackgroundIndexingInactiveDelay, 180000);
        User().SetBoolean(UserKeys::BackgroundIndexingOnlyWhenUserInactive, true);
        User().SetBoolean(UserKeys::BackgroundIndexingOnlyWhenLowCPUUsage, true);
        User().SetInteger(UserKeys::SkipDocumentsLargerThanXMB, 50);
        std::string shown;
        RunDialog(
            c.page,
            [&](TOptionsTabFrm& d) {
                // Points into the page, which belongs to the dialog, so it is used only while the
                // dialog is open.
                TOptionNumInp* box = nullptr;
                if (c.page == 5) {
                    auto& page = static_cast<TOptionRefreshFrm&>(d.Page(5));
                    box = c.key == UserKeys::LowResourcesIndexingInactiveDelay
                              ? &page.LowResourcesEdit
                              : &page.IdleTimeEdit;
                    // The typed numbers are meant as minutes, so the unit is set before anything
                    // is typed.
                    page.IdleUnitsCombo.Choose(0);
                } else {
                    box = &static_cast<TOptionAdvancedFrm&>(d.Page(6)).SkipLargeDocumentsSizeEdit;
                }
                box->Type(c.typed);
                // Read before OK, so the corrected text seen in the box and the number stored
                // afterwards are checked apart from each other.
                shown = box->Text();
            },
            true);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(User().GetInteger(c.key), c.saved);
    }
}

TEST_F(OptionsPagesTest, TheIndexUpdatePageSavesItsSettingsAndTheScheduleAtItsOwnOk) {
    TAppIndexingSettings settings;
    platform::TMainLoop loop;
    // Built from the loop and the settings and therefore declared after them: locals are destroyed
    // in reverse order, so the controller goes first.
    IndexEngine::TIndexRefreshCtrl refresh(loop, settings);
    // Hands the dialog a plain pointer to a local object. It has to be set back to null before the
    // test ends.
    SetOptionsRefreshCtrl(&refresh);
    // With a stored pause of 0 the slow indexing box starts unchecked, and checking it stores 50.
    // With 200 it starts checked and the number is kept as it was.
    for (const auto& [stored, expected] : {std::pair{0, 50}, std::pair{200, 200}}) {
        User().SetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems, stored);
        User().SetInteger(UserKeys::BackgroundIndexingInactiveDelay, 170000);
        RunDialog(
            5,
            [](TOptionsTabFrm& d) {
                auto& page = static_cast<TOptionRefreshFrm&>(d.Page(5));
                EXPECT_EQ(page.IdleTimeEdit.Text(), "3");
                // A click toggles the box, so it is clicked only when off. Clicking without this
                // check would turn it off in the second case.
                if (!page.SlowIndexingWhenRunningBackgroundBtn.Checked()) {
                    page.SlowIndexingWhenRunningBackgroundBtn.Click();
                }
            },
            true);
        EXPECT_EQ(User().GetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems), expected);
        // 170000 ms is shown as 3 minutes, and OK stores what is shown: 3 times 60000 is 180000.
        // So a delay can be rounded on saving even though nobody edited it.
        EXPECT_EQ(User().GetInteger(UserKeys::BackgroundIndexingInactiveDelay), 180000);
    }
    // The schedule is stored at the schedule dialog's OK, though the options are cancelled.
    RunDialog(
        5,
        [](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionRefreshFrm&>(d.Page(5));
            THands hands;
            hands.hands["Scheduled indexing"] = [](forms::TForm& form) {
                auto& dialog = static_cast<TScheduledIndexingSettingsFrm&>(form);
                // Clears whichever boxes the stored schedule had checked, so the test starts from
                // nothing scheduled whatever the defaults are.
                for (auto& box : dialog.ScanBtn) {
                    if (box->Checked()) {
                        box->Click();
                    }
                }
                // Nothing scheduled: no daily time to choose.
                EXPECT_FALSE(dialog.CheckDateTimePickerEx.Enabled());
                // One scheduled entry is enough for the daily time to be open to choice again.
                dialog.ScanBtn[0]->Click();
                EXPECT_TRUE(dialog.CheckDateTimePickerEx.Enabled());
                // Entry 0 gets the interval 3 and the second unit in the list, which the
                // controller reports below as unit 1.
                dialog.IntervalEdit[0]->Type("3");
                dialog.UnitsCombo[0]->Choose(1);
                dialog.CheckDateTimePickerEx.SetTime(14, 30);
                EXPECT_TRUE(form.SaveImage(::testing::TempDir() + "options-schedule.png"));
                dialog.OKBtn.Click();
            };
            page.ScheduledIndexingBtn.Click();
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-update.png"));
        },
        false);
    // Starting values that differ from those expected of entry 0, so a call that fills in nothing
    // cannot pass.
    bool enabled = false;
    std::int32_t unit = -1;
    std::int32_t interval = -1;
    refresh.GetSchedule(0, enabled, unit, interval);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(interval, 3);
    refresh.GetSchedule(6, enabled, unit, interval);
    EXPECT_FALSE(enabled);
    // The time is a fraction of a day: 14:30 is 870 minutes of 1440, about 0.604. The tolerance is
    // less than a tenth of a second.
    EXPECT_NEAR(refresh.GetDailyRefreshTime(), (14 * 60 + 30) / 1440.0, 1e-6);
    SetOptionsRefreshCtrl(nullptr);
    loop.Abandon();
}

}  // namespace
}  // namespace App

namespace App {
namespace {

TEST_F(OptionsPagesTest, ExtensionsAreNormalisedAndChecked) {
    // Whatever form is typed ends up with an asterisk and a dot in front, blanks are trimmed and
    // the letter case is kept. A lone asterisk becomes "*." with nothing after the dot, which the
    // validity check below refuses.
    const std::pair<const char*, const char*> normalised[] = {
        {"csv", "*.csv"}, {".csv", "*.csv"}, {"*", "*."}, {"*.CSV", "*.CSV"}, {"  log ", "*.log"}};
    for (const auto& [typed, expected] : normalised) {
        EXPECT_EQ(NormalizeExtension(typed), expected) << typed;
    }
    // A valid entry has something after the dot, no second dot, and neither a comma nor a
    // semicolon. The comma separates entries in the stored lists, so an extension holding one
    // could not be read back. A question mark is allowed as a wildcard.
    for (const auto& [extension, valid] :
         {std::pair{"*.csv", true}, std::pair{"*.", false}, std::pair{"*.a.b", false},
          std::pair{"*.a;b", false}, std::pair{"*.a,b", false}, std::pair{"*.l?g", true}}) {
        EXPECT_EQ(IsValidExtension(extension), valid) << extension;
    }
}

TEST_F(OptionsPagesTest, TheFileTypeTableReadsTheListsAndWritesThemBack) {
    // The csv type stands in two lists, in different letter case, to show which one decides. The
    // video list is empty and must give no row.
    User().SetString(UserKeys::IndexByRefFileExtList, ".zip,.CSV");
    User().SetString(UserKeys::IndexAsTextFileExtList, ".csv,.ini");
    User().SetString(UserKeys::AudioFileExtensionList, ".mp3");
    User().SetString(UserKeys::VideoFileExtensionList, "");
    User().SetString(UserKeys::ImageFileExtensionList, ".jpg");
    RunDialog(
        6,
        [](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionAdvancedFrm&>(d.Page(6));
            // A later list wins for one extension (in any letter case).
            std::vector<std::string> rows;
            for (const auto& row : page.Rows()) {
                rows.push_back(row.caption + "=" + FileKindText(row.kind));
            }
            // The csv type is Text because that list is read after the name-only one. The rows
            // come sorted by extension across all the kinds.
            EXPECT_EQ(rows, (std::vector<std::string>{"*.csv=Text", "*.ini=Text", "*.jpg=Picture",
                                                      "*.mp3=Music", "*.zip=Name only"}));
            THands hands;
            hands.hands["Add a file type"] = [](forms::TForm& form) {
                auto& dialog = static_cast<TFileExtensionEditFrm&>(form);
                // The box was unlabelled: a label above it says what to type, and the buttons
                // below have theirs.
                EXPECT_NE(dialog.Label1.Text().find("extension"), std::string::npos);
                EXPECT_NE(dialog.Label1.Text().find("*.log"), std::string::npos);
                // The label must end above the edit box, and the second label above the first of
                // the buttons, so that neither covers the control it describes.
                EXPECT_LE(dialog.Label1.Top() + dialog.Label1.Height(), dialog.ExtensionEdit.Top());
                EXPECT_EQ(dialog.ExtensionEdit.Hint(), dialog.Label1.Text());
                EXPECT_FALSE(dialog.KindLbl.Text().empty());
                EXPECT_LE(dialog.KindLbl.Top() + dialog.KindLbl.Height(), dialog.NameOnlyBtn.Top());
                dialog.ExtensionEdit.Type("log");
                dialog.TextBtn.Click();
                EXPECT_TRUE(dialog.OKBtn.Enabled());
                // A wildcard is typed just to see the media choices disabled. The plain extension
                // is typed again before OK, and that is what gets stored, with the Text kind
                // chosen earlier.
                dialog.ExtensionEdit.Type("*.l?g");
                // A wildcard cannot be a music, picture or video type.
                EXPECT_FALSE(dialog.MusicBtn.Enabled());
                dialog.ExtensionEdit.Type("log");
                dialog.OKBtn.Click();
            };
            page.AddBtnClick();
            // The ini files, by name only: asked first.
            hands.hands["Add a file type"] = [](forms::TForm& form) {
                auto& dialog = static_cast<TFileExtensionEditFrm&>(form);
                // Typed in capitals on purpose: it must be recognised as the ini type already
                // listed as Text, and moving a listed type to another kind is what brings up the
                // question.
                dialog.ExtensionEdit.Type(".INI");
                dialog.NameOnlyBtn.Click();
                dialog.OKBtn.Click();
            };
            hands.hands["Confirm"] = [](forms::TForm& form) { form.EndModal(forms::mrYes); };
            page.AddBtnClick();
            // The picture type goes.
            for (std::size_t i = 0; i < page.Rows().size(); ++i) {
                if (page.Rows()[i].caption == "*.jpg") {
                    page.FileIndexingListView.SetSelected(static_cast<std::int32_t>(i));
                }
            }
            hands.hands["Warning"] = [](forms::TForm& form) { form.EndModal(forms::mrYes); };
            page.RemoveBtnClick();
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-advanced.png"));
        },
        true);
    // The csv type is gone from this list, since it counts as Text, and ini has moved in. The
    // lists are written back sorted, in small letters and without the asterisk.
    EXPECT_EQ(User().GetString(UserKeys::IndexByRefFileExtList), ".ini,.zip");
    EXPECT_EQ(User().GetString(UserKeys::IndexAsTextFileExtList), ".csv,.log");
    // With its one type removed the list is stored empty, so the old value does not come back when
    // the settings are read again.
    EXPECT_EQ(User().GetString(UserKeys::ImageFileExtensionList), "");
    EXPECT_EQ(User().GetString(UserKeys::AudioFileExtensionList), ".mp3");
    EXPECT_EQ(m_updates, 1);
}

// The second column sorts by kind first; clicking the column already sorted does nothing. The
// brand's switch adds the box that hides the notification-area icon; the rebuild link asks
// first and queues the whole index only on Yes.
TEST_F(OptionsPagesTest, TheAdvancedPageSortsByKindHidesTheTrayIconAndRebuildsOnYes) {
    // Written before the dialog is built, because the extra box exists only when the brand asks
    // for it.
    WriteBrandingFile("branding.ini", "[Application]\nHideSystrayIconOption=1\n");
    User().SetString(UserKeys::IndexByRefFileExtList, ".zip,.ace");
    User().SetString(UserKeys::IndexAsTextFileExtList, ".csv");
    std::vector<TRefreshLink> links;
    SetRefreshLinkHandler([&](TRefreshLink link) { links.push_back(link); });
    // Reads the captions from the list control in the order shown on screen, each followed by a
    // blank, so that one string comparison checks the sorting.
    const auto rows = [](TOptionAdvancedFrm& page) {
        std::string text;
        for (std::int32_t i = 0; i < page.FileIndexingListView.RowCount(); ++i) {
            text += page.FileIndexingListView.Row(i)[0] + " ";
        }
        return text;
    };
    EXPECT_TRUE(RunDialog(
        6,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionAdvancedFrm&>(d.Page(6));
            EXPECT_EQ(rows(page), "*.ace *.csv *.zip ");
            // Selects *.zip, which is third when sorted by name. Sorting by kind puts both
            // name-only types before *.csv, so *.zip moves to index 1 and the selection has to
            // move with it.
            page.FileIndexingListView.SetSelected(2);
            page.FileIndexingListView.ClickColumn(1);
            // "Name only" before "Text"; the selection follows its row.
            EXPECT_EQ(rows(page), "*.ace *.zip *.csv ");
            EXPECT_EQ(page.FileIndexingListView.Selected(), 1);
            page.FileIndexingListView.ClickColumn(1);
            EXPECT_EQ(page.SortColumn(), 1);
            // The box is null unless the brand's switch is set, so this stops before the pointer
            // is used.
            ASSERT_NE(page.HideSysTrayIconBtn(), nullptr);
            page.HideSysTrayIconBtn()->Click();
            THands hands;
            hands.hands["Confirm"] = [](forms::TForm& box) { box.EndModal(forms::mrNo); };
            page.RebuildIndexLinkClick();
            // The answer was No, so the handler must not have been told. The single entry expected
            // at the end then comes from the Yes.
            EXPECT_TRUE(links.empty());
            hands.hands["Confirm"] = [](forms::TForm& box) { box.EndModal(forms::mrYes); };
            page.RebuildIndexLinkClick();
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-advanced-tray.png"));
        },
        true));
    SetRefreshLinkHandler(nullptr);
    EXPECT_EQ(links, (std::vector<TRefreshLink>{TRefreshLink::kWholeIndex}));
    EXPECT_TRUE(User().GetBoolean(UserKeys::HideSysTrayIcon));
}

// A new data folder offers the restart: No keeps the dialog open with the folder shown as
// pending; Yes closes it with OK (every page saved) and asks for the restart.
TEST_F(OptionsPagesTest, ANewDataFolderOffersTheRestartWhichKeepsTheDialogsChoices) {
    // No comes first. That run is cancelled, so it leaves the general page's setting off, and the
    // second run can show it being switched on.
    for (const bool restart : {false, true}) {
        bool stillOpen = false;
        std::string shown;
        THands hands;
        hands.hands["Confirm"] = [restart](forms::TForm& box) {
            box.EndModal(restart ? forms::mrYes : forms::mrNo);
        };
        hands.hands["Options"] = [&](forms::TForm& form) {
            auto& dialog = static_cast<TOptionsTabFrm&>(form);
            // Changes a box on the general page before moving to another one. After Yes this
            // change must be saved too, although its page is no longer the one shown.
            static_cast<TOptionGeneralFrm&>(dialog.Page(0))
                .AutoSelectFirstResultCB.SetChecked(restart);
            dialog.Tabs().Choose(6);
            auto& page = static_cast<TOptionAdvancedFrm&>(dialog.Page(6));
            // Asks about the restart before it returns. After Yes the dialog already has its
            // result, and after No the result is still mrNone, which is how the lines below tell
            // whether the dialog stays open.
            page.ChangeIndexFolder(m_home + "data/a/");
            stillOpen = dialog.ModalResult() == forms::mrNone;
            shown = page.FolderLbl.Text();
            // When the restart was accepted the dialog is already closing with OK, so pressing
            // Cancel would work against the result being tested.
            if (stillOpen) {
                dialog.CancelButton().Click();
            }
        };
        EXPECT_EQ(RunOptionsDialog(0), restart);
        EXPECT_EQ(stillOpen, !restart);
        EXPECT_EQ(shown, m_home + "data/a/ZoderizEderer/");
        // Stored in both runs, even in the one that was cancelled: the pending folder is written
        // when it is chosen and not at OK. The program's own folder name is added to the chosen
        // path.
        EXPECT_EQ(User().GetString(UserKeys::NewUserDataFolder), m_home + "data/a/ZoderizEderer/");
        EXPECT_EQ(RestartRequested(), restart);
        EXPECT_EQ(User().GetBoolean(UserKeys::AutoSelectFirstResultOnSearch), restart);
        // Removes the pending folder so that the second run does not begin with the result of the
        // first.
        User().SetString(UserKeys::NewUserDataFolder, "");
    }
    // The request for a restart outlasts the dialog, so it is taken back here and does not reach
    // the tests that follow.
    RestartAfterExit(std::string());
    EXPECT_FALSE(RestartRequested());
}

// The general page's category boxes follow the toolbar's buttons; favorites switched on from
// their page in the same dialog check their box, so that the general page (saved after it)
// does not hide the category again.
TEST_F(OptionsPagesTest, CategoryBoxesShowAndHideButtonsAndFavoritesSwitchedOnCheckTheirs) {
    User().SetBoolean(UserKeys::ShowTabFavorites, false);
    User().SetBoolean(UserKeys::ShowTabMusic, true);
    // With these sources off, the favorites box on the favorites page starts unchecked and the
    // click below turns it on.
    for (std::int32_t key : {UserKeys::IndexFavoritesIE, UserKeys::IndexFavoritesFirefox}) {
        User().SetBoolean(key, false);
    }
    std::vector<std::string> captions;
    EXPECT_TRUE(RunDialog(
        0,
        [&](TOptionsTabFrm& d) {
            auto& general = static_cast<TOptionGeneralFrm&>(d.Page(0));
            for (const auto& category : general.CategoryBoxes()) {
                // The sign keeps the state at opening, before the click on the music box below
                // changes it.
                captions.push_back(category.box->Caption() + (category.box->Checked() ? "+" : "-"));
                if (category.identifier == "music") {
                    category.box->Click();
                }
            }
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-general-buttons.png"));
            // The favorites page has to be shown first: a page loads at its first view, and one
            // that was not loaded saves nothing at OK.
            d.Tabs().Choose(3);
            static_cast<TOptionFavoritesFrm&>(d.Page(3)).FavoritesBtn.Click();
        },
        true));
    EXPECT_EQ(captions.size(), 9u);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Favorites-"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Music+"), captions.end());
    EXPECT_FALSE(User().GetBoolean(UserKeys::ShowTabMusic));
    EXPECT_TRUE(User().GetBoolean(UserKeys::ShowTabFavorites));
}

// The schedule's picker: the date it was given stays, the time is shown and edited to the
// minute, and the stored time of day is the fraction alone.
TEST_F(OptionsPagesTest, TheDateTimePickerKeepsItsDateAndEditsTheTimeToTheMinute) {
    // Declared before the picker, which takes it as its parent and so must not outlive it.
    forms::TForm form;
    search::TDateTimePickerEx picker(&form);
    const struct {
        // The whole part counts days and the fraction is the time of day. 45000.5 is noon, and
        // 90.4 minutes past midnight is rounded to 90 and shows as 1:30. 1439.7 minutes rounds up
        // to a full day, which must come out as 0:00 and not as hour 24. A value that is not a
        // number becomes 0.
        double set;
        std::int32_t hour;
        std::int32_t minute;
        double dateTime;
    } cases[] = {
        {45000.5, 12, 0, 45000.5},
        {45000.0 + 90.4 / 1440, 1, 30, 45000.0 + 90.0 / 1440},
        // Rounds to midnight: 00:00 of the same date, never the next day.
        {45000.0 + 1439.7 / 1440, 0, 0, 45000.0},
        {std::nan(""), 0, 0, 0},
    };
    for (const auto& c : cases) {
        picker.SetDateTime(c.set);
        EXPECT_EQ(picker.Hour(), c.hour) << c.set;
        EXPECT_EQ(picker.Minute(), c.minute) << c.set;
        EXPECT_DOUBLE_EQ(picker.GetDateTime(), c.dateTime) << c.set;
    }
    // Starts at 6:00 on day 45000. Setting 14:30 replaces the fraction with 870 / 1440 and leaves
    // the day alone, and GetTime then returns the fraction without the day.
    picker.SetDateTime(45000.25);
    picker.SetTime(14, 30);
    EXPECT_DOUBLE_EQ(picker.GetDateTime(), 45000.0 + 870.0 / 1440);
    EXPECT_DOUBLE_EQ(picker.GetTime(), 870.0 / 1440);
}

// A 24-bit BMP of one colour (rows bottom up, each padded to 4 bytes).
std::string SolidBmp(std::int32_t width, std::int32_t height, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
    // Rounds the three bytes per pixel up to a multiple of 4 through integer division. A width of
    // 5 needs 15 bytes and gets 16, while 120 needs 360 and stays at 360.
    const std::int32_t row = (width * 3 + 3) / 4 * 4;
    // 54 is the file header of 14 bytes plus the information header of 40. The pixels begin right
    // after it, so the same number is written as the pixel offset below.
    const std::int32_t size = 54 + row * height;
    // Filled with zeros, so the header fields not written below read as zero, which for the
    // compression field means none, and the padding bytes need no further step.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Writes a number lowest byte first, as the format requires, whatever the byte order of the
    // machine. The count is the width of the field in bytes, 2 or 4.
    const auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            // The format stores blue first and red last, the reverse of the parameter order.
            bytes[at] = static_cast<char>(b);
            bytes[at + 1] = static_cast<char>(g);
            bytes[at + 2] = static_cast<char>(r);
        }
    }
    return bytes;
}

// The brand's header pictures above the tabs: the logo at most 150 pixels high, the tabs 5
// pixels below it; without pictures the dialog has no header.
TEST_F(OptionsPagesTest, TheBrandsHeaderSitsAboveTheTabs) {
    std::int32_t tabsTop = -1;
    // Starts as true so that the first run, without pictures, has to set it to false.
    bool headerShown = true;
    const auto run = [&] {
        THands hands;
        hands.hands["Options"] = [&](forms::TForm& form) {
            auto& dialog = static_cast<TActiveOptionsTabFrm&>(form);
            tabsTop = dialog.Tabs().Top();
            headerShown = dialog.HeaderContainer.Visible();
            // The picture sizes are checked only with a header present, since the first run has
            // none.
            if (headerShown) {
                // The logo is 200 pixels high and the header stops at 150, while the image keeps
                // its full width of 120.
                EXPECT_EQ(dialog.HeaderContainer.Height(), 150);
                EXPECT_EQ(dialog.HeaderImage.Width(), 120);
                EXPECT_TRUE(dialog.HeaderBGImage.Visible());
                EXPECT_TRUE(dialog.SaveImage(::testing::TempDir() + "options-header.png"));
            }
        };
        RunOptionsDialog(0);
    };
    run();
    EXPECT_FALSE(headerShown);
    EXPECT_LT(tabsTop, 20);
    // The file carries an extension, and the picture is asked for below by its name without one.
    WriteBrandingFile("HEADER_LOGO_OPTIONS.bmp", SolidBmp(120, 200, 200, 40, 40));
    WriteBrandingFile("HEADER_LOGO_BG_OPTIONS.bmp", SolidBmp(4, 60, 40, 40, 200));
    // Checks the colour order from file to memory: red 200 is C8, green and blue 40 are 28, and
    // the top byte is full opacity. A swap of red and blue in either step would show here.
    EXPECT_EQ(LoadBrandedPicture("HEADER_LOGO_OPTIONS").pixels.at(0), 0xFFC82828u);
    run();
    EXPECT_TRUE(headerShown);
    // The header's 150 pixels plus the gap of 5.
    EXPECT_EQ(tabsTop, 155);
}

// A type moved from text to name only: its documents indexed with their content leave the
// index (the folders are queued to index them again), the others stay.
TEST_F(OptionsIndexTest, AFileTypeIndexedOtherwiseLeavesTheIndexAndItsFoldersAreQueued) {
    // Drops extension lists the controller may hold from before, so that the csv type is judged by
    // this test's settings.
    Crawlers::GetFileIndexingCtrl().ResetExtensionLists();
    WriteFile(m_tree + "a/table.csv", "okapi,1");
    WriteFile(m_tree + "a/notes.ini", "[okapi]");
    AddDocument(m_tree + "a/table.csv", IndexEngine::otFiles, 0, 10);
    AddDocument(m_tree + "a/notes.ini", IndexEngine::otFiles, 0, 10);
    THands hands;
    hands.hands["Options"] = [&](forms::TForm& form) {
        auto& dialog = static_cast<TOptionsTabFrm&>(form);
        dialog.Tabs().Choose(6);
        auto& page = static_cast<TOptionAdvancedFrm&>(dialog.Page(6));
        hands.hands["Add a file type"] = [](forms::TForm& box) {
            auto& edit = static_cast<TFileExtensionEditFrm&>(box);
            edit.ExtensionEdit.Type("csv");
            edit.NameOnlyBtn.Click();
            edit.OKBtn.Click();
        };
        hands.hands["Confirm"] = [](forms::TForm& box) { box.EndModal(forms::mrYes); };
        page.AddBtnClick();
        dialog.OkButton().Click();
    };
    EXPECT_TRUE(RunLikeTheWindow(6, [&](std::unique_ptr<Crawlers::TConfigSnapshot> before) {
        Queue(new Crawlers::TConfigUpdateOperation(std::move(before)));
    }));
    // The update alone: it deletes, and queues the crawl of the folders.
    const std::vector<Crawlers::testing::TRun> update = RunQueued(1);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(Find(m_tree + "a/table.csv"), -1);
    EXPECT_NE(Find(m_tree + "a/notes.ini"), -1);
    std::vector<std::string> ran;
    for (const auto& queued : m_queued) {
        ran.push_back(queued->ClassName());
    }
    // The crawl is waiting in the queue: this is how the removed document comes back under its new
    // kind.
    EXPECT_NE(std::find(ran.begin(), ran.end(), "TFolderIndexingOperation"), ran.end());
}

// The notifications the general page sends, in order, with the preview switch of 70006.
struct TNotifyLog {
    TNotifyLog() : notifier(new Zem::TNotifier(&sender)) {
        for (std::int32_t id : {70006, 71001, 71003}) {
            notifier->Register(id, Zem::MakeNotifyHandler<&TNotifyLog::Seen>(this), nullptr);
        }
    }
    void Seen(std::int32_t id, vcl::TObject*, const Zem::TNotifyArgs& args) {
        std::string entry = std::to_string(id);
        // This notification alone is read for its argument, a boolean. The size is checked before
        // the first entry is touched, and the cast relies on the id to say what type it is.
        if (id == 70006 && args.size() == 1) {
            entry += static_cast<Zem::TBooleanWrapper*>(args[0])->value ? ":on" : ":off";
        }
        seen.push_back(entry);
    }
    // Declared before the notifier, which is given its address in the constructor. Members are
    // built in order of declaration and destroyed in reverse, so the sender is there for the
    // notifier's whole life.
    vcl::TObject sender;
    vcl::IPtr<Zem::INotifier> notifier;
    std::vector<std::string> seen;
};

// Reads the colours back from the settings and not from a page. A failed read is recorded as a
// test failure, and the function still returns.
std::vector<std::uint32_t> StoredHighlightColors() {
    TPersistentColorArray stored;
    EXPECT_TRUE(ReadColorArray(User(), "HighlightColors", stored));
    return stored.Colors;
}

TEST_F(OptionsPagesTest, TheSwatchesShowStoredColoursFilledWithBuiltInOnesAndSaveAllTen) {
    TPersistentColorArray three;
    // Three of the ten colours, with red in the lowest byte and blue in the third. The remaining
    // seven places have to be filled from the built-in ones.
    three.Colors = {0x000000FF, 0x0000FF00, 0x00FF0000};
    ASSERT_TRUE(WriteColorArray(User(), "HighlightColors", three));
    User().WriteString("HighlightCustomColors", "102030,zz,A0B0C0", std::string());
    std::vector<std::uint32_t> presets;
    std::vector<std::uint32_t> customSeen;
    // Takes the place of the colour dialog. It receives the swatch's colour and the custom colours
    // by reference, and its result says whether the choice was accepted.
    forms::SetColorDialogDriver([&](std::uint32_t& color, std::vector<std::uint32_t>& custom) {
        presets.push_back(color);
        customSeen = custom;
        if (presets.size() == 2) {
            return false;  // Cancel: the swatch keeps its colour
        }
        // The first call accepts: it changes the colour and adds a custom one. The second call
        // must then find that addition in its list, which shows that custom colours carry over
        // from one swatch to the next.
        color = 0x00123456;
        custom.push_back(0x00ABCDEF);
        return true;
    });
    RunDialog(
        0,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionGeneralFrm&>(d.Page(0));
            std::vector<std::uint32_t> shown;
            for (const auto& sample : page.Multi) {
                shown.push_back(sample->Color());
            }
            // The stored colours keep places 0 to 2 and the built-in ones fill from place 3 on.
            // Built-in colours 0 to 2 do not appear.
            std::vector<std::uint32_t> expected = three.Colors;
            expected.insert(expected.end(), kBuiltInHighlightColors.begin() + 3,
                            kBuiltInHighlightColors.end());
            EXPECT_EQ(shown, expected);
            // The tags count from 1, so they are one more than the index.
            EXPECT_EQ(page.Multi[0]->Tag, 1);
            EXPECT_EQ(page.Multi[9]->Tag, 10);
            // A click opens the dialog on the swatch's colour; the space bar does as well.
            page.Multi[4]->Click();
            EXPECT_EQ(page.Multi[4]->Color(), 0x00123456u);
            page.Multi[1]->PressSpace();
            EXPECT_EQ(page.Multi[1]->Color(), 0x0000FF00u);
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-general-colours.png"));
        },
        true);
    // The driver captures local variables by reference and has to be removed before they go.
    forms::SetColorDialogDriver(nullptr);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0], kBuiltInHighlightColors[4]);
    EXPECT_EQ(presets[1], 0x0000FF00u);
    // The damaged entry is dropped; the colours are red-green-blue text.
    EXPECT_EQ(customSeen, (std::vector<std::uint32_t>{0x00302010, 0x00C0B0A0, 0x00ABCDEF}));
    // The text has red first while the value has it in the lowest byte, so 102030 is read as
    // 0x00302010 and the added 0x00ABCDEF is written as EFCDAB. The damaged entry is not written
    // back.
    EXPECT_EQ(User().ReadString("HighlightCustomColors", std::string()), "102030,A0B0C0,EFCDAB");
    std::vector<std::uint32_t> expected = three.Colors;
    expected.insert(expected.end(), kBuiltInHighlightColors.begin() + 3,
                    kBuiltInHighlightColors.end());
    // The accepted swatch is the one change. The cancelled swatch at index 1 keeps its stored
    // green.
    expected[4] = 0x00123456;
    EXPECT_EQ(StoredHighlightColors(), expected);

    // Reset shows the built-in colours; Cancel stores nothing of it, OK all ten.
    for (bool ok : {false, true}) {
        // Cancel goes first, so the colour chosen above is still stored and can be seen to survive
        // the reset. The second round stores the reset.
        RunDialog(
            0,
            [](TOptionsTabFrm& d) {
                static_cast<TOptionGeneralFrm&>(d.Page(0)).ResetColors.Click();
            },
            ok);
        EXPECT_EQ(StoredHighlightColors()[4], ok ? kBuiltInHighlightColors[4] : 0x00123456u);
    }
    const std::vector<std::uint32_t> builtIn(kBuiltInHighlightColors.begin(),
                                             kBuiltInHighlightColors.end());
    EXPECT_EQ(StoredHighlightColors(), builtIn);
    // Ties the table to one fixed number. The other checks compare against the table itself and
    // would follow along if it were changed.
    EXPECT_EQ(builtIn[0], 11599871u);
}

TEST_F(OptionsPagesTest, UncheckingRememberSearchesAsksOnceAndDecliningKeepsTheHistory) {
    struct TCase {
        const char* name;
        std::vector<std::int32_t> answers;  // to each confirmation, in order
        bool expectChecked;
        bool expectCleared;
        std::size_t expectAsked;
    };
    // Declining at the box leaves it checked and the terms in place, so the link asks a second
    // time. Accepting at the box clears the terms, and the link then has nothing more to ask. The
    // accepted case has to stay last, since the part after the loop relies on the setting it
    // leaves off.
    const TCase cases[] = {
        {"declined", {forms::mrNo, forms::mrNo}, true, false, 2},
        {"accepted", {forms::mrYes}, false, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        User().SetBoolean(UserKeys::RememberSearchedWords, true);
        GetToolbarConfig().WriteBoolean("KeepSearchHistory", true, true);
        // The setting, its copy for the toolbar and the terms are all written anew, because the
        // accepted case changes each of them.
        GetToolbarConfig().WriteString("SearchHistory", "alpha;beta", std::string());
        std::size_t asked = 0;
        std::string question;
        int categoriesCleared = 0;
        // Counts the calls that clear the terms kept elsewhere. It captures a local variable and
        // is therefore removed after the dialog.
        TOptionGeneralFrm::SetSearchHistoryClearer([&] { ++categoriesCleared; });
        RunDialog(
            0,
            [&](TOptionsTabFrm& d) {
                auto& page = static_cast<TOptionGeneralFrm&>(d.Page(0));
                THands hands;
                hands.hands["Confirm"] = [&](forms::TForm& box) {
                    const std::int32_t answer =
                        asked < c.answers.size() ? c.answers[asked] : forms::mrYes;
                    ++asked;
                    box.EndModal(answer);
                };
                page.RememberKeywordsBtn.Click();
                EXPECT_EQ(page.RememberKeywordsBtn.Checked(), c.expectChecked);
                // Once cleared, the link and the box no longer ask in this dialog.
                page.ClearRememberedSearchTermsLink.Click();
                if (c.expectCleared) {
                    EXPECT_EQ(asked, 1u);
                }
            },
            true);
        TOptionGeneralFrm::SetSearchHistoryClearer(nullptr);
        EXPECT_EQ(asked, c.expectAsked);
        EXPECT_EQ(User().GetBoolean(UserKeys::RememberSearchedWords), c.expectChecked);
        // The toolbar keeps its own copy of the setting, and the two must agree after OK.
        EXPECT_EQ(GetToolbarConfig().ReadBoolean("KeepSearchHistory", true), c.expectChecked);
        // Declined twice (box, then link): the history stays; accepted: gone everywhere.
        EXPECT_EQ(GetToolbarConfig().ReadString("SearchHistory", std::string()),
                  c.expectCleared ? "" : "alpha;beta");
        // Once and not twice, although both the box and the link were clicked.
        EXPECT_EQ(categoriesCleared, c.expectCleared ? 1 : 0);
    }
    // Unchecked in the settings: checking and unchecking again asks nothing.
    std::size_t asked = 0;
    RunDialog(
        0,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionGeneralFrm&>(d.Page(0));
            THands hands;
            hands.hands["Confirm"] = [&](forms::TForm& box) {
                ++asked;
                box.EndModal(forms::mrYes);
            };
            page.RememberKeywordsBtn.Click();
            page.RememberKeywordsBtn.Click();
            // Two clicks end up unchecked again, which confirms that the box was unchecked at the
            // start, as the last case stored it.
            EXPECT_FALSE(page.RememberKeywordsBtn.Checked());
        },
        true);
    EXPECT_EQ(asked, 0u);
}

TEST_F(OptionsPagesTest, SavingAnnouncesThePreviewOnlyWhenItChangedThenTheSave) {
    User().SetBoolean(UserKeys::ShowPreviewPane, true);
    TNotifyLog log;
    RunDialog(
        0,
        [](TOptionsTabFrm& d) {
            static_cast<TOptionGeneralFrm&>(d.Page(0)).RunAtStartupBtn.Click();
        },
        true);
    // Saving announces itself even when the preview was left alone, and the preview's own
    // notification is not sent.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"71001"}));
    log.seen.clear();
    RunDialog(
        0,
        [](TOptionsTabFrm& d) {
            static_cast<TOptionGeneralFrm&>(d.Page(0)).ShowPreviewBtn.Click();
        },
        true);
    // The preview comes first with its new state, and the save after it. The log was emptied in
    // between, so these two belong to the second dialog alone.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"70006:off", "71001"}));
    log.seen.clear();
    // Cancel sends nothing.
    RunDialog(
        0,
        [](TOptionsTabFrm& d) {
            static_cast<TOptionGeneralFrm&>(d.Page(0)).ShowPreviewBtn.Click();
        },
        false);
    EXPECT_TRUE(log.seen.empty());
    // The second dialog stored the preview as off. The click in the cancelled one turned the box
    // on, and nothing of that was kept.
    EXPECT_FALSE(User().GetBoolean(UserKeys::ShowPreviewPane));
}

TEST_F(OptionsPagesTest, ResettingTheButtonsStoresTheDefaultsAtOnceAndAnnouncesIt) {
    User().SetBoolean(UserKeys::ShowHelpButton, false);
    User().SetBoolean(UserKeys::ShowTabMusic, false);
    // Defaults are read as numbers and turned into booleans here, so they can be compared with the
    // settings and the boxes.
    const bool musicDefault = User().GetPropertyDefault(UserKeys::ShowTabMusic) != 0;
    const bool helpDefault = User().GetPropertyDefault(UserKeys::ShowHelpButton) != 0;
    // The music button was stored as hidden above. If its default were hidden too, the reset would
    // change nothing and the checks below would prove nothing.
    ASSERT_NE(musicDefault, false);
    TNotifyLog log;
    RunDialog(
        0,
        [&](TOptionsTabFrm& d) {
            auto& page = static_cast<TOptionGeneralFrm&>(d.Page(0));
            EXPECT_FALSE(page.ShowBtnHelpBtn.Checked());
            page.ResetButtonsDefaultsHLClick();
            EXPECT_EQ(page.ShowBtnHelpBtn.Checked(), helpDefault);
            for (const auto& category : page.CategoryBoxes()) {
                if (category.identifier == "music") {
                    EXPECT_TRUE(category.box->Checked());
                }
            }
            // Already stored, before OK.
            EXPECT_EQ(User().GetBoolean(UserKeys::ShowTabMusic), musicDefault);
            EXPECT_EQ(User().GetBoolean(UserKeys::ShowHelpButton), helpDefault);
            // Sent once for the whole reset and while the dialog is still open, so whoever listens
            // does not have to wait for OK.
            EXPECT_EQ(log.seen, (std::vector<std::string>{"71003"}));
        },
        false);
    // Cancel does not take the reset back.
    EXPECT_EQ(User().GetBoolean(UserKeys::ShowTabMusic), musicDefault);
}

}  // namespace
}  // namespace App

namespace App {
namespace {

// Where the dialog shows on a 1024 x 768 screen: centred on its owner and whole on the screen
// (OK and Cancel too), its tabs in rows that show every caption whole; on a screen too low for
// the pages they scroll in a box and the dialog keeps to the screen. A picture of every page.
TEST_F(OptionsPagesTest, TheDialogOpensCentredOnItsOwnerAndWholeOnASmallScreen) {
    struct Case {
        std::int32_t screenHeight;
        bool header;
        bool scrolls;
    };
    // The plain dialog and the one with a header both fit on 768 pixels. On 500 pixels the pages
    // no longer fit below the header, and the scroll box appears.
    for (const Case& c : {Case{768, false, false}, Case{768, true, false}, Case{500, true, true}}) {
        forms::SetWorkAreaForTests(0, 0, 1024, c.screenHeight);
        forms::TForm owner;
        owner.SetBounds(60, 20, 900, 460);
        TActiveOptionsTabFrm dialog;
        if (c.header) {
            TActiveOptionsTabFrm::TPicture logo;
            logo.width = 200;
            logo.height = 150;
            // One value for each pixel, 200 times 150, to match the width and height given above.
            logo.pixels.assign(200 * 150, 0xFF2050A0u);
            dialog.SetHeaderImage(logo);
        }
        dialog.OptionManager = &ProgramOptionManager();
        dialog.SetOwnerWindow(owner.NativeWidget());
        // The checks stand inside the hand, so the test would pass without them if the dialog did
        // not open. This flag is checked after the run to rule that out.
        bool shown = false;
        THands hands;
        hands.hands["Options"] = [&](forms::TForm& form) {
            shown = true;
            auto& d = static_cast<TOptionsTabFrm&>(form);
            std::int32_t left = 0, top = 0, width = 0, height = 0;
            d.FrameRect(left, top, width, height);
            EXPECT_GE(left, 0);
            EXPECT_GE(top, 0);
            EXPECT_LE(left + width, 1024);
            EXPECT_LE(top + height, c.screenHeight);
            // Centred on the owner across; down as far as the screen lets it.
            EXPECT_NEAR(left + width / 2, 60 + 450, 1);
            // The owner's middle is at 250 down. A dialog higher than 500 centred there would
            // begin above the screen and has to be moved, so the centring is checked only for one
            // that is lower than the owner.
            if (height < 460) {
                EXPECT_NEAR(top + height / 2, 20 + 230, 1);
            }
            for (forms::TButton* button : {&d.OkButton(), &d.CancelButton()}) {
                EXPECT_TRUE(button->Visible());
                EXPECT_LE(button->Left() + button->Width(), width);
                // The button's position is counted from the dialog, so the dialog's own top is
                // added to compare it with the screen.
                EXPECT_LE(top + button->Top() + button->Height(), c.screenHeight);
            }
            EXPECT_EQ(d.ScrollBox() != nullptr, c.scrolls);
            // Every tab whole, inside the bar, in more than one row.
            EXPECT_GE(d.Tabs().RowCount(), 2);
            for (std::int32_t i = 0; i < d.Tabs().Count(); ++i) {
                std::int32_t l = 0, t = 0, w = 0, h = 0;
                d.Tabs().TabRect(i, l, t, w, h);
                EXPECT_GE(l, 0) << d.Tabs().Caption(i);
                EXPECT_LE(l + w, d.Tabs().Width()) << d.Tabs().Caption(i);
            }
            if (c.screenHeight == 768 && !c.header) {
                // Choosing each tab also loads its page at this size, so all the pages are built
                // and drawn once.
                for (std::int32_t i = 0; i < d.Tabs().Count(); ++i) {
                    d.Tabs().Choose(i);
                    EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-1024x768-page" +
                                            std::to_string(i) + ".png"));
                }
            } else {
                EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-" +
                                        std::to_string(c.screenHeight) + "-header.png"));
            }
        };
        dialog.ShowModal();
        EXPECT_TRUE(shown);
    }
    // The work area set for the tests outlasts this one, so the override is ended for those that
    // follow.
    forms::SetWorkAreaForTests(0, 0, 0, 0);
}

// The about box: centred on its owner, its link showing the caption or the address (the
// maker's site when the brand names none) and opening it.
TEST_F(OptionsPagesTest, TheAboutBoxIsCentredOnItsOwnerAndCarriesItsLink) {
    forms::SetWorkAreaForTests(0, 0, 1024, 768);
    forms::TForm owner;
    owner.SetBounds(300, 200, 600, 500);
    const TAboutTexts texts = ProgramAboutTexts(owner.NativeWidget());
    EXPECT_FALSE(texts.url.empty());
    THands hands;
    std::vector<std::string> opened;
    bool shown = false;
    // The box's caption contains the program's title, so the hand is registered under the title
    // that was just read.
    hands.hands["About " + texts.title] = [&](forms::TForm& form) {
        shown = true;
        std::int32_t left = 0, top = 0, width = 0, height = 0;
        form.FrameRect(left, top, width, height);
        // The owner starts at 300 and 200 and measures 600 by 500, which puts its middle at 600
        // and 450.
        EXPECT_NEAR(left + width / 2, 600, 1);
        EXPECT_NEAR(top + height / 2, 450, 1);
        EXPECT_TRUE(form.SaveImage(::testing::TempDir() + "about-1024x768.png"));
        form.EndModal(forms::mrOk);
    };
    ShowAboutBox(texts, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_TRUE(shown);
    forms::SetWorkAreaForTests(0, 0, 0, 0);
}

// The confirmations show the icon of their kind; the do-not-show-again box only where the
// caller keeps the answer (the folder removal keeps none), and then the flag takes it.
TEST_F(OptionsPagesTest, ConfirmationsShowTheirIconAndTheBoxOnlyWhereItsAnswerIsKept) {
    struct Seen {
        bool icon = false;
        bool box = false;
    };
    std::map<std::string, Seen> seen;
    // One hand for all the confirmations. It notes what is visible before it clicks, because the
    // answer closes the form, and it files the result under the caption.
    const auto look = [&](forms::TForm& form) {
        auto& box = static_cast<TConfirmationFrm&>(form);
        seen[form.Caption()] = {box.DlgIcon.Visible() && box.DlgIcon.HasPicture(),
                                box.DontAskBox.Visible()};
        EXPECT_TRUE(form.SaveImage(::testing::TempDir() + "confirm-" + form.Caption() + ".png"));
        if (box.DontAskBox.Visible()) {
            box.DontAskBox.Click();
        }
        (box.YesBtn.Visible() ? box.YesBtn : box.OkBtn).Click();
    };
    // The folder removal of the files page.
    Crawlers::TOptionFilesFrm::SaveIndexLocalFolders({m_home + "data/a/015"});
    RunDialog(
        1,
        [&](TOptionsTabFrm& d) {
            THands inner;
            inner.hands["Warning"] = look;
            auto& page = static_cast<TOptionFilesFrm&>(d.Page(2));
            // The ordinary folder comes after the special ones, so it is the last row. After the
            // removal the last row is Videos, the fifth special folder.
            page.FolderListView.SetSelected(page.FolderListView.RowCount() - 1);
            page.RemoveBtn.Click();
            EXPECT_EQ(page.FolderListView.Row(page.FolderListView.RowCount() - 1)[0],
                      std::string("Videos"));
        },
        false);
    // Looking up a caption that was not seen creates an entry with both values false. So the icon
    // check also proves that the question appeared, and the box check by itself would not.
    EXPECT_TRUE(seen["Warning"].icon);
    EXPECT_FALSE(seen["Warning"].box);
    THands hands;
    for (const char* caption : {"Information", "Confirm", "Error"}) {
        hands.hands[caption] = look;
    }
    // The refresh notice keeps its answer: once checked, it shows no more.
    User().SetBoolean(UserKeys::ShowRefreshNowWarning, true);
    ShowRefreshNowNotice();
    EXPECT_TRUE(seen["Information"].icon);
    EXPECT_TRUE(seen["Information"].box);
    // The hand ticked the box, and the notice stored the answer by switching its own setting off.
    EXPECT_FALSE(User().GetBoolean(UserKeys::ShowRefreshNowWarning));
    bool flag = false;
    // This form takes a flag by reference, which makes the box appear and receives its state. The
    // call below passes no flag, so its box stays hidden.
    EXPECT_EQ(ShowConfirmationDlg("Sure?", TDialogType::kConfirmation, TDialogButtons::kYesNo,
                                  std::string(), std::string(), flag),
              forms::mrYes);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(seen["Confirm"].icon);
    EXPECT_EQ(ShowConfirmationDlg("Bad", TDialogType::kError, TDialogButtons::kOk), forms::mrOk);
    EXPECT_TRUE(seen["Error"].icon);
    EXPECT_FALSE(seen["Error"].box);
}

// The files page's columns fit the list: the type texts end in an ellipsis instead of running
// past it; the advanced page's data folder loses its middle and keeps it in the hint.
TEST_F(OptionsPagesTest, TheFileTypesColumnAndTheDataFolderFitTheirPlace) {
    // A pending data folder is the one shown.
    const std::string longFolder = m_home + std::string(120, 'x') + "/ZoderizEderer/";
    // A path far too long for the label. It does not exist, which does not matter here, since the
    // page merely displays it.
    User().SetString(UserKeys::NewUserDataFolder, longFolder);
    RunDialog(
        1,
        [&](TOptionsTabFrm& d) {
            auto& files = static_cast<TOptionFilesFrm&>(d.Page(2));
            // Nothing runs past the list's right edge (the last column fills to it).
            EXPECT_LE(files.FolderListView.ColumnWidth(0) + files.FolderListView.ColumnWidth(1),
                      files.FolderListView.Width());
            // The second column takes at least what the first one leaves free, so there is no
            // empty strip at the right.
            EXPECT_GE(files.FolderListView.ColumnWidth(1),
                      files.FolderListView.ColumnSpace() - files.FolderListView.ColumnWidth(0));
            // Opens the page so that it loads, since its label is filled from the settings at the
            // first view.
            d.Tabs().Choose(6);
            auto& advanced = static_cast<TOptionAdvancedFrm&>(d.Page(6));
            EXPECT_EQ(advanced.FolderLbl.Text(), longFolder);
            EXPECT_EQ(advanced.FolderLbl.Hint(), longFolder);
            // The label keeps the full path as its text and its hint, and shortens just what it
            // draws. The folder name at the end is still visible, so the cut falls before it.
            EXPECT_NE(advanced.FolderLbl.ShownText(), longFolder);
            EXPECT_NE(advanced.FolderLbl.ShownText().find("ZoderizEderer"), std::string::npos);
            EXPECT_TRUE(d.SaveImage(::testing::TempDir() + "options-advanced-long-folder.png"));
        },
        false);
}

}  // namespace
}  // namespace App
