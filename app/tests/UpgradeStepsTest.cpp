// The upgrade steps chosen by the last build number that ran: which run, in what order of
// effects, and the old refresh values turned into schedules.
#include "app/UpgradeSteps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Zem/ZemRegistry.h"
#include "app/AppIndexingSettings.h"
#include "app/InstallActions.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/VersionInfo.h"
#include "configtest/ConfigTestFolder.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "platform/MainLoop.h"
#include "queue/IndexRefresh.h"

namespace App {
namespace {

namespace reg = platform::registry;

// Drives the upgrade steps with chosen values of the last build that ran and checks what each run
// leaves behind. Effects show in the user's settings, in the schedules of a real refresh
// controller, and in two lists that the service hooks append to in place of acting on toolbars or
// mail folders. A test stores the last build and the settings a step may change, runs the steps,
// then compares. Since the hooks only append, tests that compare the lists after several runs
// clear them in between. The last test removes the mail hooks to reach the crawlers' own code.
class UpgradeStepsTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_refresh = std::make_unique<IndexEngine::TIndexRefreshCtrl>(m_loop, m_settings);
        // The services borrow the controller through a plain pointer; the fixture keeps ownership,
        // so no step may run after TearDown has released it.
        m_services.refresh = m_refresh.get();
        m_services.runIntegrationAction = [this](TIntegrationAction action) {
            m_actions.push_back(action);
        };
        // The hook reads m_firefox when it is called, so a test can change the answer after SetUp,
        // even between two runs.
        m_services.isFirefoxInstalled = [this] { return m_firefox; };
        m_services.setDefaultOutlookExpressExcludeFolders = [this] {
            m_steps.push_back("oe-default");
        };
        m_services.migrateOutlookExpressFolderFilters = [this] { m_steps.push_back("oe-migrate"); };
    }
    void TearDown() override {
        // The controller was built on the loop and the settings, so it goes before the loop is
        // abandoned and before the base class tears down the configuration.
        m_refresh.reset();
        m_loop.Abandon();
        ConfigTest::TearDown();
    }
    void Schedule(int category, bool& enabled, std::int32_t& unit, std::int32_t& interval) {
        m_refresh->GetSchedule(category, enabled, unit, interval);
    }
    // Puts the old refresh values into the user's base key.
    void WriteOldRefreshValues(bool dailyAt, bool everyX, std::int32_t delay) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("\\" + GetBaseRegistryKey(), true);
        registry.WriteBool("RefreshEveryDayAt", dailyAt);
        registry.WriteBool("RefreshEveryXMinutes", everyX);
        registry.WriteInteger("AutomaticRefreshDelay", delay);
        // The text is no time on purpose: no schedule is expected from it, and the migration only
        // has to remove the value.
        registry.WriteString("LastAutoIndexationStartupTime", "x");
    }
    void ExpectEverySchedule(bool enabled, std::int32_t unit, std::int32_t interval) {
        for (int category = 0; category < IndexEngine::kRefreshCategoryCount; ++category) {
            // Each output starts at a value that cannot match: the opposite flag and -1 twice. A
            // GetSchedule that left one of them unwritten would therefore fail here instead of
            // passing by chance.
            bool isEnabled = !enabled;
            std::int32_t isUnit = -1;
            std::int32_t isInterval = -1;
            Schedule(category, isEnabled, isUnit, isInterval);
            EXPECT_EQ(isEnabled, enabled) << category;
            EXPECT_EQ(isUnit, unit) << category;
            EXPECT_EQ(isInterval, interval) << category;
        }
    }
    // A base key that cannot be opened also counts as no value left, so the answer false does not
    // prove that the key exists.
    bool OldValueLeft(const char* name) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        return registry.TryOpenKey("\\" + GetBaseRegistryKey()) && registry.ValueExists(name);
    }

    platform::TMainLoop m_loop;
    TAppIndexingSettings m_settings;
    std::unique_ptr<IndexEngine::TIndexRefreshCtrl> m_refresh;
    TUpgradeServices m_services;
    std::vector<TIntegrationAction> m_actions;
    std::vector<std::string> m_steps;
    bool m_firefox = false;
};

// The builds come in pairs on both sides of each limit: 607/608 for step 5, 629/630 for step 6,
// 711/712 for step 7, 760/761 for step 8 and 774/775 for step 9. Build 630, for instance, is past
// steps 5 and 6 but still takes 7, 8 and 9. Step 8 has a lower bound too, because it is left out
// wherever step 6 has run.
TEST_F(UpgradeStepsTest, StepsByTheLastBuild) {
    struct Row {
        std::int32_t last;
        bool schedules;          // step 5
        bool outlookDefaults;    // step 6
        bool startupTabReset;    // step 7
        bool outlookMigration;   // step 8
        bool oldToolbarRemoved;  // step 9
    };
    const Row rows[] = {
        {369, true, true, true, false, true},  // step 8 not: step 6 ran
        {607, true, true, true, false, true},    {608, false, true, true, false, true},
        {629, false, true, true, false, true},   {630, false, false, true, true, true},
        {711, false, false, true, true, true},   {712, false, false, false, true, true},
        {760, false, false, false, true, true},  {761, false, false, false, false, true},
        {774, false, false, false, false, true}, {775, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.last);
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        // Everything a step may change is set again for each row, as the row before may have
        // changed it.
        user.SetInteger(UserKeys::LastVersionRun, row.last);
        user.SetString(UserKeys::StartupTab, "TMusicSearchFrm");
        // An unconfigured program has no integrations installed again, so the one action counted
        // below can only be the removal of the old toolbar.
        user.SetBoolean(UserKeys::AppConfigured, false);
        // Off, unit 1 and interval 7 differ in all three parts from what step 5 sets (on, unit 0,
        // interval 1), so an untouched schedule can be told from a rewritten one.
        m_refresh->SetSchedule(3, false, 1, 7);
        m_refresh->SetSchedule(4, false, 1, 7);
        m_actions.clear();
        m_steps.clear();
        RunUpgradeSteps(row.last, m_services);
        bool enabled = false;
        std::int32_t unit = -1;
        std::int32_t interval = -1;
        for (int category : {3, 4}) {
            Schedule(category, enabled, unit, interval);
            EXPECT_EQ(enabled, row.schedules) << category;
            EXPECT_EQ(interval, row.schedules ? 1 : 7) << category;
            EXPECT_EQ(unit, row.schedules ? 0 : 1) << category;
        }
        // No row expects both Outlook Express steps, so this list holds one entry at most;
        // comparing whole lists also catches a step that ran twice.
        std::vector<std::string> steps;
        if (row.outlookDefaults) {
            steps.push_back("oe-default");
        }
        if (row.outlookMigration) {
            steps.push_back("oe-migrate");
        }
        EXPECT_EQ(m_steps, steps);
        EXPECT_EQ(user.GetString(UserKeys::StartupTab),
                  row.startupTabReset ? "TFilesSearchFrm" : "TMusicSearchFrm");
        EXPECT_EQ(m_actions.size(), row.oldToolbarRemoved ? 1u : 0u);
    }
}

// A build number below the old builds' steps made every start of the same build take them:
// the configured program was marked unconfigured and its integrations re-run at each start.
TEST_F(UpgradeStepsTest, TheProgramsOwnBuildRunAgainTakesNoStep) {
    // atoi gives 0 for a text that does not start with a number, which the next check then
    // rejects. The build must lie above 774, the last one that still takes a step in the table
    // above, or the test would expect nothing where steps are due.
    const std::int32_t current = std::atoi(TTalvorenVersionInfo().BuildNumber.c_str());
    ASSERT_GT(current, 774);
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetInteger(UserKeys::LastVersionRun, current);
    // Configured, with another start tab and a schedule that is off: each is a state that a
    // wrongly taken step would visibly change.
    user.SetBoolean(UserKeys::AppConfigured, true);
    user.SetString(UserKeys::StartupTab, "TMusicSearchFrm");
    m_refresh->SetSchedule(3, false, 1, 7);
    RunUpgradeSteps(current, m_services);
    EXPECT_TRUE(user.GetBoolean(UserKeys::AppConfigured));
    EXPECT_EQ(user.GetString(UserKeys::StartupTab), "TMusicSearchFrm");
    EXPECT_TRUE(m_actions.empty());
    EXPECT_TRUE(m_steps.empty());
    bool enabled = true;
    std::int32_t unit = -1;
    std::int32_t interval = -1;
    Schedule(3, enabled, unit, interval);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(interval, 7);
}

TEST_F(UpgradeStepsTest, AUserWhoNeverRanThisBuildRunsEveryFirstRunStep) {
    // Only the installed build is stored, not one that this user ran. The steps must then treat
    // the user as older than every limit, although the installed build equals the current one.
    GetAppConfig().GlobalSection().SetInteger(GlobalKeys::LastVersionInstalled, 900);
    RunUpgradeSteps(900, m_services);
    bool enabled = false;
    std::int32_t unit = -1;
    std::int32_t interval = -1;
    Schedule(4, enabled, unit, interval);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(interval, 1);
    // Step 6 ran, so step 8 does not.
    EXPECT_EQ(m_steps, std::vector<std::string>{"oe-default"});
    // The program was not marked as configured here, so no integration is installed again and the
    // removal stands alone.
    EXPECT_EQ(m_actions, std::vector<TIntegrationAction>{iaUninstallOldFirefoxToolbar});
}

// Each row gives the exact actions in order, the deskbar first. A toolbar is installed only if the
// user chose it, and the Firefox one only if Firefox is present. A brand that disables a toolbar
// turns its install into an uninstall, but without Firefox there is no action for its toolbar at
// all, as the last row shows.
TEST_F(UpgradeStepsTest, AConfiguredProgramReinstallsItsIntegrationsAfterAnUpgrade) {
    struct Row {
        bool firefox;
        bool installFirefox;
        bool installIE;
        const char* branding;
        std::vector<TIntegrationAction> actions;
    };
    const Row rows[] = {
        {true, true, true, "", {iaInstallDeskbar, iaInstallIEToolbar, iaInstallFirefoxToolbar}},
        {false, true, true, "", {iaInstallDeskbar, iaInstallIEToolbar}},
        {true, false, false, "", {iaInstallDeskbar}},
        {true,
         true,
         true,
         "[Application]\nDisableIEToolbar=1\nDisableFireFoxToolbar=1\n",
         {iaInstallDeskbar, iaUninstallIEToolbar, iaUninstallFirefoxToolbar}},
        {false,
         true,
         true,
         "[Application]\nDisableFireFoxToolbar=1\n",
         {iaInstallDeskbar, iaInstallIEToolbar}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.branding);
        // The file is written for every row, even with empty text, so that the brand of the row
        // before does not carry over.
        WriteBrandingFile("branding.ini", row.branding);
        SetBrandingFolderForTesting(m_branding);
        TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
        // Build 900 is past all the limits of the old steps, so going to 901 adds no toolbar
        // removal to the list compared below.
        user.SetInteger(UserKeys::LastVersionRun, 900);
        user.SetBoolean(UserKeys::AppConfigured, true);
        user.SetBoolean(UserKeys::InstallFirefoxToolbar, row.installFirefox);
        user.SetBoolean(UserKeys::InstallIEToolbar, row.installIE);
        m_firefox = row.firefox;
        m_actions.clear();
        RunUpgradeSteps(901, m_services);
        EXPECT_EQ(m_actions, row.actions);
        m_actions.clear();
        // The same build again: nothing to re-install.
        RunUpgradeSteps(900, m_services);
        EXPECT_TRUE(m_actions.empty());
    }
}

TEST_F(UpgradeStepsTest, OldRefreshValuesBecomeSchedules) {
    // Every day at: a daily refresh of every category.
    WriteOldRefreshValues(true, false, 5);
    GetAppConfig().UserSection().SetInteger(UserKeys::LastVersionRun, 478);
    GetAppConfig().UserSection().SetBoolean(UserKeys::AppConfigured, false);
    RunUpgradeSteps(900, m_services);
    ExpectEverySchedule(true, 0, 1);
    for (const char* name : {"RefreshEveryDayAt", "RefreshEveryXMinutes", "AutomaticRefreshDelay",
                             "LastAutoIndexationStartupTime"}) {
        EXPECT_FALSE(OldValueLeft(name)) << name;
    }
    // Every few hours, switched off: every category off with that interval in hours.
    WriteOldRefreshValues(false, false, 5);
    // Called directly, so that no other step can touch the schedules. The daily ones from the
    // first half are still set and must all be replaced: both flags off and a delay of 5 give off,
    // unit 1, interval 5.
    MigrateOldRefreshSettings(*m_refresh);
    ExpectEverySchedule(false, 1, 5);
}

TEST_F(UpgradeStepsTest, WithoutOldValuesEveryCategoryRefreshesHourly) {
    // The base key holds the settings, but none of the old values: their defaults apply.
    m_refresh->SetSchedule(0, false, 2, 30);
    MigrateOldRefreshSettings(*m_refresh);
    ExpectEverySchedule(true, 1, 1);
}

// Without hooks, steps 6 and 8 are the mail crawlers' own: the folder filters of the default
// Outlook Express identity, or its mail switched off when no store of it can be read.
TEST_F(UpgradeStepsTest, TheOutlookExpressStepsSetOrPrefixTheFiltersOfTheDefaultIdentity) {
    m_services.setDefaultOutlookExpressExcludeFolders = nullptr;
    m_services.migrateOutlookExpressFolderFilters = nullptr;
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    Crawlers::TFolderList included;
    Crawlers::TFolderList excluded;

    // No identity at all: step 6 switches the mail off.
    user.SetBoolean(UserKeys::IndexOutlookExpressMails, true);
    // Build 600 is within the limit of step 6 (629), so step 6 runs and step 8 does not.
    user.SetInteger(UserKeys::LastVersionRun, 600);
    RunUpgradeSteps(900, m_services);
    EXPECT_FALSE(user.GetBoolean(UserKeys::IndexOutlookExpressMails));

    // An identity whose store holds folders: step 8 puts its name before the old entries.
    const auto write = [](const std::string& key, const std::string& name,
                          const std::string& value) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    };
    // The default identity is found in two hops: the value names {A}, and the key of that name
    // gives the user name and the store folder.
    write("Identities", "Default User ID", "{A}");
    write("Identities\\{A}", "Username", "Main Identity");
    write("Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
          m_root + "store");
    std::filesystem::create_directories(m_root + "store");
    // This overload throws when the file cannot be copied, so missing test data stops the test
    // here and not at a puzzling filter comparison.
    std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/oe/Folders.dbx",
                               m_root + "store/Folders.dbx");
    // The first part left the mail switched off; it is turned on again so that the check after
    // step 8 means something.
    user.SetBoolean(UserKeys::IndexOutlookExpressMails, true);
    Crawlers::TOptionEmailsFrm::SaveOutlookExpressFoldersFilters({"Inbox"}, {"Junk"});
    // Build 700 lies between the limits 629 and 760, so step 8 runs without step 6 and turns Inbox
    // into Main Identity\Inbox.
    user.SetInteger(UserKeys::LastVersionRun, 700);
    RunUpgradeSteps(900, m_services);
    Crawlers::TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
    EXPECT_EQ(included, Crawlers::TFolderList{"Main Identity\\Inbox"});
    EXPECT_EQ(excluded, Crawlers::TFolderList{"Main Identity\\Junk"});
    EXPECT_TRUE(user.GetBoolean(UserKeys::IndexOutlookExpressMails));

    // Step 6 lists every folder of the identity's store.
    user.SetInteger(UserKeys::LastVersionRun, 600);
    RunUpgradeSteps(900, m_services);
    Crawlers::TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
    ASSERT_FALSE(included.empty());
    // The first entry is the bare identity with its separator, the root of its folders. It
    // replaces the Main Identity\Inbox that step 8 had left in front.
    EXPECT_EQ(included.front(), "Main Identity\\");
    EXPECT_TRUE(user.GetBoolean(UserKeys::IndexOutlookExpressMails));
}

}  // namespace
}  // namespace App
