// The setup wizard driven offscreen: its pages in order with Back and Next, Finish storing the
// modified pages last to first, the cancel question, the button counts, and the first-run
// wizard's pages over a fresh configuration (the preparations on their thread, the choices,
// the files page when the defaults are not taken).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/options/OptionEmailsFrm.h"
#include "app/options/OptionFilesFrm.h"
#include "app/setup/FirstRunWizard.h"
#include "app/setup/FirstTimeSetup.h"
#include "app/setup/SetupWizard.h"
#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "gui/Control.h"
#include "platform/AutostartEntry.h"
#include "platform/Forms.h"
#include "platform/ShellWindow.h"
#include "readers/extractors/ExtensionsClassifier.h"
#include "toolkit/images/Labels.h"

namespace App {
namespace {

namespace forms = platform::forms;

// The pages are built by the wizard's factories, so they report their calls through this shared
// list. SetUp empties it, which keeps the entries of one test out of the next.
std::vector<std::string> g_log;

// A page with one label that logs its load, apply and cancel calls under its own name. The order
// of the entries shows which pages the wizard called and when.
class TLoggingPage : public TSetupBasePageFrm {
public:
    TLoggingPage(TSetupManager& manager, const std::string& name)
        : TSetupBasePageFrm(manager, name) {
        m_label = std::make_unique<forms::TLabel>(&m_panel, "Page " + name);
        m_label->SetBounds(10, 10, 200, 20);
    }
    std::string GetTitle() override { return "Title " + ClassName(); }
    std::string GetDescription() override { return "About " + ClassName(); }
    void LoadSettings() override { g_log.push_back("load " + ClassName()); }
    void ApplySettings() override { g_log.push_back("apply " + ClassName()); }
    void CancelSettings() override { g_log.push_back("cancel " + ClassName()); }
    bool CanLeave() override { return canLeave; }
    // Public so that a test can change it while the wizard is open; CanLeave reads it again at
    // each call.
    bool canLeave = true;

private:
    // Sits on the base class's panel. As a member of the derived class it is destroyed before the
    // base, so the label goes before the panel it lies on.
    std::unique_ptr<forms::TLabel> m_label;
};

// The name serves both as the key that FindPage and SetPageActive take and as the page's
// ClassName. The factory copies it, because it runs later, when the reference passed in here may
// no longer be valid.
TSetupPageClass Logging(const std::string& name) {
    return {name, [name](TSetupManager& m) -> std::unique_ptr<TSetupBasePageFrm> {
                return std::make_unique<TLoggingPage>(m, name);
            }};
}

// Runs a wizard without a user: a modal driver receives each modal form and clicks its buttons
// from code. ShowModal returns once the driver's clicks have closed the wizard, so a test can
// check the result and the log straight afterwards.
class SetupWizardTest : public testing::ConfigTest {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static, because Qt's application object keeps referring to argc and argv after this
        // function has returned. The platform variable is set before the application is
        // initialised, since Qt chooses its platform plug-in at that point.
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        platform::shell::InitApplication(argc, argv);
    }
    void SetUp() override {
        ConfigTest::SetUp();
        g_log.clear();
    }
    void TearDown() override {
        // The driver refers to locals of a test that has ended, so it is dropped before the rest
        // of the tear-down.
        forms::SetModalDriver(nullptr);
        ConfigTest::TearDown();
    }
    // Runs a wizard of the manager; the hand acts on it (and answers its cancel question).
    std::int32_t Run(TSetupManager& manager, const std::function<void(TSetupWizardFrm&)>& hand,
                     std::int32_t cancelAnswer = forms::mrNo) {
        forms::SetModalDriver([&](forms::TForm& form) {
            // The cancel question is a modal form too and reaches the same driver while the hand
            // is still working on the wizard. It is told apart by its caption; without this branch
            // the unchecked cast below would treat it as a wizard.
            if (form.Caption() == "Leave the setup") {
                form.EndModal(cancelAnswer);
                return;
            }
            hand(static_cast<TSetupWizardFrm&>(form));
        });
        // The wizard lives for this call only, while the manager belongs to the test. One manager
        // can therefore go through several wizards, as the cancel test does.
        TSetupWizardFrm wizard;
        wizard.SetManager(&manager);
        return wizard.ShowModal();
    }
};

TEST_F(SetupWizardTest, PagesInOrderWithBackAndNextAndFinishAppliesLastToFirst) {
    TSetupManager manager;
    manager.AddPage(Logging("A"));
    manager.AddPage(Logging("B"));
    manager.AddPage(Logging("C"));
    std::vector<std::string> shown;
    const std::int32_t result = Run(manager, [&](TSetupWizardFrm& w) {
        // Notes three things at once: the title in the header, the caption of the Next button and
        // whether Back is enabled. The first page gives "Title A|&Next >|-".
        const auto look = [&] {
            shown.push_back(w.HeaderPanel.Panel().Caption() + "|" + w.NextBtn.Caption() + "|" +
                            (w.BackBtn.Enabled() ? "back" : "-"));
        };
        look();
        w.NextBtn.Click();
        look();
        w.BackBtn.Click();
        look();
        // Two clicks without a look between them: the wizard passes B and stops at C. That is why
        // the expected list has four entries, A, B, A and C, although five pages were shown.
        w.NextBtn.Click();
        w.NextBtn.Click();
        look();
        // On the last page the same button is Finish; this click ends the modal loop with mrOk.
        w.NextBtn.Click();
    });
    EXPECT_EQ(result, forms::mrOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"Title A|&Next >|-", "Title B|&Next >|back",
                                               "Title A|&Next >|-", "Title C|&Finish|back"}));
    // Loaded before the first page shows (last to first); applied at Finish, last to first,
    // only the pages marked modified (none here).
    EXPECT_EQ(g_log, (std::vector<std::string>{"load C", "load B", "load A"}));
}

// The header is the caption panel across the top: the page's title as its caption, the
// page's description inside it, the page area below; both follow the page.
TEST_F(SetupWizardTest, TheHeaderIsTheCaptionPanelWithThePagesTitle) {
    TSetupManager manager;
    manager.AddPage(Logging("A"));
    manager.AddPage(Logging("B"));
    std::vector<std::string> shown;
    EXPECT_EQ(Run(manager,
                  [&](TSetupWizardFrm& w) {
                      const auto look = [&] {
                          toolkit::TZemPanel2004& panel = w.HeaderPanel.Panel();
                          shown.push_back(panel.Caption() + "|" + w.DescriptionLbl.Text());
                          // The header's rectangle is measured in the wizard's own coordinates, so
                          // left and top must be 0 and the width must equal the client width.
                          const gui::TRect header = gui::WidgetRectForTesting(
                              w.NativeWidget(), w.HeaderPanel.NativeWidget());
                          EXPECT_EQ(header.left, 0);
                          EXPECT_EQ(header.top, 0);
                          EXPECT_EQ(header.Width(), w.ClientWidth());
                          // The page area may start at the header's lower edge or further down,
                          // but may not overlap it.
                          EXPECT_GE(w.MainPanel.Top(), header.bottom);
                          EXPECT_TRUE(panel.Control().HostsChild(w.DescriptionLbl.NativeWidget()));
                          // The part of the panel left for its content. The description starts at
                          // its upper left corner and takes its full width; its height is not
                          // checked.
                          const gui::TRect area = panel.AdjustClientRect();
                          EXPECT_EQ(w.DescriptionLbl.Left(), area.left);
                          EXPECT_EQ(w.DescriptionLbl.Top(), area.top);
                          EXPECT_EQ(w.DescriptionLbl.Width(), area.Width());
                      };
                      look();
                      EXPECT_TRUE(w.SaveImage(::testing::TempDir() + "setup-header.png"));
                      w.NextBtn.Click();
                      look();
                      w.NextBtn.Click();
                  }),
              forms::mrOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"Title A|About A", "Title B|About B"}));
}

TEST_F(SetupWizardTest, ModifiedPagesApplyAndAnInactivePageIsSkipped) {
    TSetupManager manager;
    manager.AddPage(Logging("A"));
    manager.AddPage(Logging("B"));
    manager.AddPage(Logging("C"));
    // Switched off before the wizard opens, so a single Next leads from A to C and the only title
    // noted is C's.
    manager.SetPageActive("B", false);
    std::vector<std::string> titles;
    EXPECT_EQ(Run(manager,
                  [&](TSetupWizardFrm& w) {
                      // Marks two pages by hand, since Finish applies modified pages only. B is
                      // neither active nor marked and must not appear among the applied pages.
                      w.Instances()->FindPage("A")->MarkModified();
                      w.Instances()->FindPage("C")->MarkModified();
                      w.NextBtn.Click();
                      titles.push_back(w.HeaderPanel.Panel().Caption());
                      // Switching the last page off makes the current one the last.
                      EXPECT_TRUE(w.Instances()->FindPage("C")->SetPageActive("C", false));
                      // Refreshes the buttons explicitly after the change, so that the caption
                      // read next reflects the new set of active pages.
                      w.Instances()->FindPage("C")->RefreshButtons();
                      EXPECT_EQ(w.NextBtn.Caption(), "&Finish");
                      // C is active again before Finish, and both marked pages are then expected
                      // to apply, C before A.
                      w.Instances()->FindPage("C")->SetPageActive("C", true);
                      w.NextBtn.Click();
                  }),
              forms::mrOk);
    EXPECT_EQ(titles, (std::vector<std::string>{"Title C"}));
    // The load entries come earlier in the log, so only the last two are compared.
    EXPECT_EQ(std::vector<std::string>(g_log.end() - 2, g_log.end()),
              (std::vector<std::string>{"apply C", "apply A"}));
}

TEST_F(SetupWizardTest, CancelAsksFirstAndNextCountsItsHolds) {
    TSetupManager manager;
    manager.AddPage(Logging("A"));
    manager.AddPage(Logging("B"));
    // Continue keeps the wizard open.
    bool stillOpen = false;
    EXPECT_EQ(Run(
                  manager,
                  [&](TSetupWizardFrm& w) {
                      // The driver answers the question with mrNo during this click. The modal
                      // result is still mrNone afterwards, which means that the wizard has not
                      // been told to close.
                      w.CancelBtn.Click();
                      stillOpen = w.ModalResult() == forms::mrNone;
                      // Two holds need two releases.
                      manager.DisableNext(true);
                      manager.DisableNext(true);
                      // The holds go from 0 to 1 to 2 and here back to 1, so Next is still off.
                      // The next release brings them to 0 and enables it. A plain on/off flag
                      // would fail the first of the two checks.
                      manager.DisableNext(false);
                      EXPECT_FALSE(w.NextBtn.Enabled());
                      manager.DisableNext(false);
                      EXPECT_TRUE(w.NextBtn.Enabled());
                      // One click to B and one to finish. This also shows that the wizard works
                      // normally after a cancel that was taken back.
                      w.NextBtn.Click();
                      w.NextBtn.Click();
                  },
                  forms::mrNo),
              forms::mrOk);
    EXPECT_TRUE(stillOpen);
    // The second wizard uses the same manager, so the entries of the first are removed before it
    // runs.
    g_log.clear();
    // Exit cancels every active page, last to first.
    EXPECT_EQ(Run(
                  manager, [](TSetupWizardFrm& w) { w.CancelBtn.Click(); }, forms::mrYes),
              forms::mrCancel);
    // The pages log their loading in this run as well; the cancel calls are the last two entries,
    // B before A.
    EXPECT_EQ(std::vector<std::string>(g_log.end() - 2, g_log.end()),
              (std::vector<std::string>{"cancel B", "cancel A"}));
}

TEST_F(SetupWizardTest, APageThatRefusesToBeLeftKeepsTheWizardThere) {
    TSetupManager manager;
    manager.AddPage(Logging("A"));
    manager.AddPage(Logging("B"));
    EXPECT_EQ(Run(manager,
                  [](TSetupWizardFrm& w) {
                      // FindPage gives the base type. The cast is valid because each page of this
                      // manager was made by Logging.
                      static_cast<TLoggingPage*>(w.Instances()->FindPage("A"))->canLeave = false;
                      w.NextBtn.Click();
                      // The refused click must leave the title as it was. Once the flag is back to
                      // true, the same click moves on to B, so the refusal has no lasting effect.
                      EXPECT_EQ(w.HeaderPanel.Panel().Caption(), "Title A");
                      static_cast<TLoggingPage*>(w.Instances()->FindPage("A"))->canLeave = true;
                      w.NextBtn.Click();
                      EXPECT_EQ(w.HeaderPanel.Panel().Caption(), "Title B");
                      w.NextBtn.Click();
                  }),
              forms::mrOk);
}

// The first-run wizard over a fresh configuration.
class FirstRunWizardTest : public SetupWizardTest {
protected:
    void SetUp() override {
        SetupWizardTest::SetUp();
        // Ends with a slash because the names below are appended to it directly.
        m_home = m_root + "home/";
        std::filesystem::create_directories(m_home + "Documents");
        std::filesystem::create_directories(m_home + "Downloads");
        // The old value is read before HOME is changed, and a null result is replaced by an empty
        // string, since a std::string must not be built from a null pointer.
        const char* home = std::getenv("HOME");
        m_oldHome = home == nullptr ? "" : home;
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home + ".config").c_str(), 1);
        // Points to a path that the set-up does not create, so the machine's own MIME table does
        // not influence the extension lists.
        Readers::SetMimeTypesFile(m_root + "none");
        // Frees the file indexing controller after HOME has moved, so that one made under another
        // home folder is not carried into the test. TearDown frees it again before HOME goes back.
        Crawlers::FreeFileIndexingCtrl();
    }
    void TearDown() override {
        Crawlers::FreeFileIndexingCtrl();
        Readers::SetMimeTypesFile("/etc/mime.types");
        ::setenv("HOME", m_oldHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        SetupWizardTest::TearDown();
    }
    // Runs the program's wizard; the hand gets the window.
    bool RunFirstRun(const std::function<void(TSetupWizardFrm&)>& hand) {
        forms::SetModalDriver([&](forms::TForm& form) {
            // Here the cancel question is answered with yes, so a click on Cancel in a hand leaves
            // the set-up. Run of the base fixture answers no unless told otherwise.
            if (form.Caption() == "Leave the setup") {
                form.EndModal(forms::mrYes);
                return;
            }
            auto& wizard = static_cast<TSetupWizardFrm&>(form);
            // The welcome page moves on by itself once its preparations are done.
            while (wizard.HeaderPanel.Panel().Caption().rfind("Welcome", 0) == 0) {
                // Lets events through until the title changes. The hand therefore starts on the
                // page after the welcome page, with the preparations finished.
                forms::WaitForEvents();
            }
            hand(wizard);
        });
        return RunSetupWizard();
    }
    std::string m_home;
    std::string m_oldHome;
};

TEST_F(FirstRunWizardTest, TheDefaultChoicesFinishOnTheChoicesPage) {
    std::vector<std::string> titles;
    EXPECT_TRUE(RunFirstRun([&](TSetupWizardFrm& w) {
        titles.push_back(w.HeaderPanel.Panel().Caption());
        // Back stays off on the choices page: the preparations are done once.
        EXPECT_FALSE(w.BackBtn.Enabled());
        EXPECT_EQ(w.NextBtn.Caption(), "&Finish");
        // The pages of this wizard are found by their class names, and the cast relies on that
        // name.
        auto& choices =
            static_cast<TSetupInitialFrm&>(*w.Instances()->FindPage("TSetupInitialFrm"));
        EXPECT_TRUE(choices.IndexMyFilesCB.Checked());
        EXPECT_TRUE(choices.UseDefaultSettingsCB.Checked());
        // Changed away from what the page offers, so that the stored value further down shows that
        // the choice itself was saved.
        choices.IndexMyHistoryCB.SetChecked(false);
        EXPECT_TRUE(w.SaveImage(::testing::TempDir() + "setup-choices.png"));
        w.NextBtn.Click();
    }));
    EXPECT_EQ(titles, (std::vector<std::string>{"Customize Talvoren Desktop Search"}));
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    EXPECT_TRUE(user.GetBoolean(UserKeys::AppConfigured));
    // Finishing marks the program as configured, but the first indexing is still to be done.
    EXPECT_FALSE(user.GetBoolean(UserKeys::AppInitialIndexingDone));
    // The preparations wrote the lists; the choices were stored.
    EXPECT_FALSE(user.GetString(UserKeys::IndexAsTextFileExtList).empty());
    EXPECT_FALSE(user.GetBoolean(UserKeys::IndexHistoryFirefox));
    EXPECT_TRUE(user.GetBoolean(UserKeys::InitialSetupIndexAllFiles));
    // "Start when I log on" is on after the set-up: its autostart entry is written.
    ASSERT_TRUE(user.GetBoolean(UserKeys::RunAtStartup));
    EXPECT_TRUE(std::filesystem::exists(platform::AutostartFolder(false) +
                                        "Talvoren Desktop Search.desktop"));
}

// The wizard offers the choices that a start without a display takes: with the browser here,
// its favorites and its history.
TEST_F(FirstRunWizardTest, TheChoicesPageOffersWhatTheStartWithoutADisplayTakes) {
    std::filesystem::create_directories(m_root + "bin");
    // The temporary stream closes the file at the end of the statement, before its permissions are
    // changed.
    std::ofstream(m_root + "bin/firefox") << "#!/bin/sh\nexit 0\n";
    // A new file has no execute permission; with it the script can pass for an installed browser.
    std::filesystem::permissions(m_root + "bin/firefox", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_home + ".config/mozilla/firefox");
    // A minimal profile list. IsRelative=1 makes the path relative to the folder of profiles.ini;
    // the profile folder itself is not created.
    std::ofstream(m_home + ".config/mozilla/firefox/profiles.ini")
        << "[Profile0]\nName=a\nIsRelative=1\nPath=a.default\n";
    // Copied into a string before PATH is replaced, because setenv may invalidate the pointer from
    // getenv. The new PATH holds the script's folder only, so a browser installed on the machine
    // is not found through it.
    const std::string oldPath = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
    ::setenv("PATH", (m_root + "bin").c_str(), 1);
    ::unsetenv("BROWSER");
    bool favorites = false;
    bool history = false;
    EXPECT_TRUE(RunFirstRun([&](TSetupWizardFrm& w) {
        auto& choices =
            static_cast<TSetupInitialFrm&>(*w.Instances()->FindPage("TSetupInitialFrm"));
        // The boxes are only read and stay as offered, so the settings checked after the wizard
        // come from its own proposals.
        favorites = choices.IndexMyFavoritesCB.Checked();
        history = choices.IndexMyHistoryCB.Checked();
        w.NextBtn.Click();
    }));
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(favorites);
    EXPECT_TRUE(history);
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexHistoryFirefox));
    EXPECT_EQ(GetInitialIndexHistory(), history);
}

TEST_F(FirstRunWizardTest, WithoutTheDefaultSettingsTheFilesPageFollowsAndItsChoiceIsStored) {
    std::vector<std::string> titles;
    EXPECT_TRUE(RunFirstRun([&](TSetupWizardFrm& w) {
        auto& choices =
            static_cast<TSetupInitialFrm&>(*w.Instances()->FindPage("TSetupInitialFrm"));
        // The box starts checked, so the click clears it. The files page then follows, and the
        // button changes from Finish to Next.
        choices.UseDefaultSettingsCB.Click();
        EXPECT_EQ(w.NextBtn.Caption(), "&Next >");
        w.NextBtn.Click();
        titles.push_back(w.HeaderPanel.Panel().Caption());
        auto& files =
            static_cast<TSetupFilesOptionsFrm&>(*w.Instances()->FindPage("TSetupFilesOptionsFrm"));
        auto& page = static_cast<TOptionFilesFrm&>(files.OptionPage());
        // In the wizard the refresh link is hidden.
        EXPECT_FALSE(page.RefreshBtn.Visible());
        // Documents: skipped.
        page.FolderListView.SetSelected(1);
        // The folder dialog is modal too, and the wizard's driver would cast it to a wizard. A
        // driver for this dialog takes over before ModifyBtn opens it; it excludes the folder and
        // confirms.
        forms::SetModalDriver([](forms::TForm& form) {
            auto& dialog = static_cast<TFolderSelectionFrm&>(form);
            dialog.ExcludeBtn.Click();
            dialog.OKBtn.Click();
        });
        page.ModifyBtn.Click();
        EXPECT_TRUE(w.SaveImage(::testing::TempDir() + "setup-files.png"));
        // Goes back to the choices page after the folder was changed, to show that the change
        // survives leaving the files page.
        w.BackBtn.Click();
        titles.push_back(w.HeaderPanel.Panel().Caption());
        // The first click returns to the files page, the second finishes. The stored value is 0
        // because Documents was excluded before the detour.
        w.NextBtn.Click();
        w.NextBtn.Click();
    }));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Files to index", "Customize Talvoren Desktop Search"}));
    EXPECT_EQ(GetAppConfig().UserSection().GetInteger(UserKeys::IndexFilesMyDocuments), 0);
}

// At 1024 x 768 the wizard shows at its final size centred on the screen (it has no owner), with
// its buttons on the screen; the files page gets the room its folder list and group box need.
TEST_F(FirstRunWizardTest, TheWizardIsCentredWholeOnASmallScreenAndHoldsTheFilesPage) {
    forms::SetWorkAreaForTests(0, 0, 1024, 768);
    bool shown = false;
    RunFirstRun([&](TSetupWizardFrm& w) {
        shown = true;
        std::int32_t left = 0, top = 0, width = 0, height = 0;
        w.FrameRect(left, top, width, height);
        // The middle of a 1024 by 768 area is 512, 384. The tolerance of 1 allows for integer
        // halves: a width of 801 gives left 111, and 111 + 400 is 511.
        EXPECT_NEAR(left + width / 2, 512, 1);
        EXPECT_NEAR(top + height / 2, 384, 1);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        // The button's position is added to the top of the frame to get its lower edge on the
        // screen, which may be at most 768.
        EXPECT_LE(top + w.CancelBtn.Top() + w.CancelBtn.Height(), 768);
        auto& files =
            static_cast<TSetupFilesOptionsFrm&>(*w.Instances()->FindPage("TSetupFilesOptionsFrm"));
        auto& page = static_cast<TOptionFilesFrm&>(files.OptionPage());
        // The height has to pass through each level: the wizard page must be at least as high as
        // the options page in it, and the main panel must hold that height too.
        EXPECT_GE(files.DesignHeight(), page.DesignHeight());
        EXPECT_GE(w.MainPanel.Height(), page.DesignHeight());
        EXPECT_LE(page.FolderListView.Top() + page.FolderListView.Height(), page.Panel().Height());
        w.CancelBtn.Click();
    });
    // Without this the test would pass even if the wizard had never opened, since the other checks
    // are inside the hand.
    EXPECT_TRUE(shown);
    forms::SetWorkAreaForTests(0, 0, 0, 0);
}

// With mail to index and without the default settings, the e-mail page follows the files page;
// what it chooses is stored at Finish.
TEST_F(FirstRunWizardTest, WithMailAndWithoutTheDefaultSettingsTheEmailPageFollowsTheFilesPage) {
    // Copied before the wizard runs, so that its preparations find mail and the choices page
    // offers it already checked.
    std::filesystem::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird", m_home + ".thunderbird",
                          std::filesystem::copy_options::recursive);
    std::vector<std::string> titles;
    EXPECT_TRUE(RunFirstRun([&](TSetupWizardFrm& w) {
        auto& choices =
            static_cast<TSetupInitialFrm&>(*w.Instances()->FindPage("TSetupInitialFrm"));
        // A failed ASSERT returns from this lambda only, not from the test function.
        ASSERT_TRUE(choices.IndexMyEmailsAndContactsCB.Checked());
        choices.UseDefaultSettingsCB.Click();
        w.NextBtn.Click();
        titles.push_back(w.HeaderPanel.Panel().Caption());
        // Leaves the files page unchanged; the e-mail page after it is the last, so its button
        // reads Finish.
        w.NextBtn.Click();
        titles.push_back(w.HeaderPanel.Panel().Caption());
        EXPECT_EQ(w.NextBtn.Caption(), "&Finish");
        auto& emails = static_cast<TSetupEmailsOptionsFrm&>(
            *w.Instances()->FindPage("TSetupEmailsOptionsFrm"));
        auto& page = static_cast<TOptionEmailsFrm&>(emails.OptionPage());
        EXPECT_FALSE(page.EmailsRefreshBtn.Visible());
        // Wizard pages lie on a bevelled frame.
        EXPECT_TRUE(emails.Frame().Bevel());
        // Fires the timer by hand instead of waiting for it. The folder tree is filled by this,
        // and it must be there before the nodes are searched.
        page.LoadTimer.Fire();
        ASSERT_TRUE(page.FolderLoaded());
        toolkit::TTreeNode* account = nullptr;
        // Keeps the last child of the Thunderbird root. If the root has no children the pointer
        // stays null, and the assertion below stops before it is used.
        for (auto& node : page.FindRoot(TOptionEmailsFrm::kThunderbirdRoot)->children) {
            account = node.get();
        }
        ASSERT_NE(account, nullptr);
        for (auto& folder : account->children) {
            if (folder->text == "Work") {
                // A click on the state image switches the folder's choice, here from included to
                // excluded. The other folders are left as loaded.
                page.FolderTreeViewStateImageClick(*folder);
            }
        }
        EXPECT_TRUE(w.SaveImage(::testing::TempDir() + "setup-emails.png"));
        w.NextBtn.Click();
    }));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Files to index", "E-mails and contacts to index"}));
    Crawlers::TFolderList included;
    Crawlers::TFolderList excluded;
    // Reads the filters back from the configuration after the wizard has closed, so the checks
    // cover what was stored and not what the page showed.
    Crawlers::TOptionEmailsFrm::LoadThunderbirdFoldersFilters(included, excluded);
    EXPECT_NE(std::find(included.begin(), included.end(), "thunderbird:Local Folders\\Inbox"),
              included.end());
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), "thunderbird:Local Folders\\Work"),
              excluded.end());
    // Work must not stand in both lists: being excluded is not enough if it is still included as
    // well.
    EXPECT_EQ(std::find(included.begin(), included.end(), "thunderbird:Local Folders\\Work"),
              included.end());
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::IndexThunderbirdMails));
}

TEST_F(FirstRunWizardTest, CancelledTheProgramStaysUnconfigured) {
    // By the time of this click the welcome page has finished its preparations. Cancelling must
    // still give false and leave AppConfigured unset.
    EXPECT_FALSE(RunFirstRun([](TSetupWizardFrm& w) { w.CancelBtn.Click(); }));
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::AppConfigured));
}

}  // namespace
}  // namespace App
