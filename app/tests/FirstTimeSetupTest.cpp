// The first run's defaults without pages: what the preparations write on a fresh installation
// (lists, schedules, download folder, browser sources), that they do nothing on a configured
// one, the repair of an installation left with empty lists, the brand's initial choices and the
// user's identifier.
#include "app/setup/FirstTimeSetup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Zem/ZemRegistry.h"
#include "app/AppIndexingSettings.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "configtest/ConfigTestFolder.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "platform/MainLoop.h"
#include "queue/IndexRefresh.h"
#include "readers/extractors/ExtensionsClassifier.h"

namespace App {
namespace {

namespace reg = platform::registry;

// Gives each test a home folder, a program path and a settings store of its own, so the setup sees
// only the browsers and folders the test has made.
class FirstTimeSetupTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The path ends in a slash, and the tests append folder names to it directly.
        m_home = m_root + "home/";
        std::filesystem::create_directories(m_home + "Downloads");
        std::filesystem::create_directories(m_root + "bin");
        SaveEnv("HOME", m_home);
        SaveEnv("XDG_CONFIG_HOME", m_home + ".config");
        // The path holds nothing but the test's bin folder, so a browser installed on the machine
        // is not found through it.
        SaveEnv("PATH", m_root + "bin");
        ::unsetenv("BROWSER");
        // Names a file that the fixture does not create, so the machine's own MIME table has no
        // say in how extensions are classified.
        Readers::SetMimeTypesFile(m_root + "no-mime.types");
        // The filter controller is shared by the process. Freeing it makes the next use build it
        // anew from this test's settings, not from those of an earlier test.
        Crawlers::FreeFileIndexingCtrl();
    }
    void TearDown() override {
        Crawlers::FreeFileIndexingCtrl();
        Readers::SetMimeTypesFile("/etc/mime.types");
        // A variable that was unset before is unset again rather than left as an empty string,
        // which programs may treat differently.
        for (const auto& [name, value] : m_saved) {
            if (value.second) {
                ::setenv(name.c_str(), value.first.c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ConfigTest::TearDown();
    }
    void SaveEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv can invalidate the pointer. The flag beside it
        // tells an empty variable from a missing one, and emplace keeps the first record, so
        // setting the same name twice still restores the original.
        m_saved.emplace(name, std::make_pair(old == nullptr ? std::string() : old, old != nullptr));
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // A browser's program on the path; Firefox also gets its profile list.
    void InstallBrowser(const std::string& program) {
        // The program is a small script made executable; a search of the path can find it, and
        // running it does nothing.
        const std::string file = m_root + "bin/" + program;
        std::ofstream(file) << "#!/bin/sh\nexit 0\n";
        ::chmod(file.c_str(), 0755);
        if (program == "firefox") {
            std::filesystem::create_directories(m_home + ".config/mozilla/firefox");
            std::ofstream(m_home + ".config/mozilla/firefox/profiles.ini")
                << "[Profile0]\nName=a\nIsRelative=1\nPath=a.default\n";
        }
    }
    static TAppConfigUserConfigSection& User() { return GetAppConfig().UserSection(); }
    // Runs the whole setup with objects made for this one call and returns its result. The step
    // numbers are collected if the caller passes a vector; the step count is checked on every
    // report either way.
    bool Execute(std::vector<std::int32_t>* steps = nullptr) {
        TAppIndexingSettings settings;
        platform::TMainLoop loop;
        IndexEngine::TIndexRefreshCtrl refresh(loop, settings);
        TFirstTimeSetupOperation setup;
        setup.Refresh = &refresh;
        setup.OnProgress = [steps](std::int32_t step, std::int32_t count) {
            EXPECT_EQ(count, 9);
            if (steps != nullptr) {
                steps->push_back(step);
            }
        };
        std::uint32_t delay = 0;
        const bool done = setup.Execute(delay);
        // The loop is never run here, so it is abandoned before it and the refresh controller go
        // out of scope.
        loop.Abandon();
        return done;
    }
    // Asks a new controller, not the one the setup used, so the answer has to come from the stored
    // settings. The unit and interval are fetched because the call requires them, and are then
    // ignored.
    static bool ScheduleEnabled(int category) {
        TAppIndexingSettings settings;
        platform::TMainLoop loop;
        IndexEngine::TIndexRefreshCtrl refresh(loop, settings);
        bool enabled = false;
        std::int32_t unit = -1;
        std::int32_t interval = -1;
        refresh.GetSchedule(category, enabled, unit, interval);
        loop.Abandon();
        return enabled;
    }
    std::string m_home;
    std::map<std::string, std::pair<std::string, bool>> m_saved;
};

TEST_F(FirstTimeSetupTest, AFreshInstallationGetsEveryDefault) {
    InstallBrowser("firefox");
    std::vector<std::int32_t> steps;
    EXPECT_TRUE(Execute(&steps));
    // Each step is reported once and in order, up to the count that Execute checks.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(User().GetString(UserKeys::IndexAsTextFileExtList),
              ".asp,.c,.cpp,.cs,.csv,.h,.inc,.ini,.java,.pas,.xml,.xsl");
    EXPECT_EQ(User().GetString(UserKeys::IndexByRefFileExtList),
              ".gz,.hlp,.mht,.rar,.swf,.tar,.vsd,.zip");
    for (const auto& [key, extension] : {std::pair{UserKeys::ImageFileExtensionList, ".jpg"},
                                         std::pair{UserKeys::AudioFileExtensionList, ".mp3"},
                                         std::pair{UserKeys::VideoFileExtensionList, ".avi"}}) {
        // Commas are put around both the list and the extension so that only a whole entry
        // matches. A plain search for ".mp3" would also accept ".mp3x", and the first and last
        // entries would lack a comma on one side.
        EXPECT_NE(("," + User().GetString(key) + ",").find(std::string(",") + extension + ","),
                  std::string::npos)
            << extension;
    }
    // The filter takes the lists at once: a table is read as text, an archive by reference.
    EXPECT_EQ(Crawlers::GetFileIndexingCtrl().GetExtensionIndexingMode(".csv"),
              Crawlers::fimAsText);
    EXPECT_EQ(Crawlers::GetFileIndexingCtrl().GetExtensionIndexingMode(".zip"),
              Crawlers::fimByReference);
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    // A folder line is the path with its closing slash, followed at once by three characters of
    // options. The whole line is compared, so a Downloads folder with other options would not
    // count.
    EXPECT_NE(std::find(lines.begin(), lines.end(), m_home + "Downloads/015"), lines.end());
    for (int category = 0; category < IndexEngine::kRefreshCategoryCount; ++category) {
        EXPECT_TRUE(ScheduleEnabled(category)) << category;
    }
    EXPECT_TRUE(User().GetBoolean(UserKeys::IndexFavoritesFirefox));
    EXPECT_TRUE(User().GetBoolean(UserKeys::IndexHistoryFirefox));
    // Only the installed browser's sources are switched on; the source of a browser that was not
    // set up stays off.
    EXPECT_FALSE(User().GetBoolean(UserKeys::IndexFavoritesIE));
    EXPECT_EQ(User().GetInteger(UserKeys::IndexBrowser), 2);
}

TEST_F(FirstTimeSetupTest, AConfiguredOrUpgradedInstallationKeepsItsSettings) {
    // Either sign is enough to skip the setup: the configured flag with no last version, or a last
    // version without the flag. All three settings are written for each case, so the case before
    // has no influence.
    const std::pair<bool, std::int32_t> cases[] = {{true, 0}, {false, 700}};
    for (const auto& [configured, lastVersion] : cases) {
        FreeAppConfig();
        User().SetBoolean(UserKeys::AppConfigured, configured);
        User().SetInteger(UserKeys::LastVersionRun, lastVersion);
        User().SetString(UserKeys::IndexAsTextFileExtList, ".mine");
        std::vector<std::int32_t> steps;
        // Execute reports success although it did nothing; the empty step list and the untouched
        // ".mine" are what prove that it was skipped.
        EXPECT_TRUE(Execute(&steps));
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(User().GetString(UserKeys::IndexAsTextFileExtList), ".mine");
    }
}

TEST_F(FirstTimeSetupTest, BrowserSourcesFollowTheInstalledAndDefaultBrowsers) {
    struct Case {
        std::vector<std::string> installed;
        const char* defaultBrowser;  // $BROWSER, empty: none
        bool firefox;
        bool mozilla;
        std::int32_t indexBrowser;
    };
    // One installed browser is taken without being named as the default. With two installed, the
    // default decides, and only its sources are switched on.
    const Case cases[] = {
        {{}, "", false, false, 0},
        {{"firefox"}, "", true, false, 2},
        {{"firefox", "seamonkey"}, "seamonkey", false, true, 1},
        {{"firefox", "seamonkey"}, "firefox", true, false, 2},
    };
    for (const Case& c : cases) {
        // The folder is built again for each case, because a browser left over from the previous
        // row would count as installed.
        std::filesystem::remove_all(m_root + "bin");
        std::filesystem::create_directories(m_root + "bin");
        for (const std::string& program : c.installed) {
            InstallBrowser(program);
        }
        if (*c.defaultBrowser != 0) {
            ::setenv("BROWSER", c.defaultBrowser, 1);
        } else {
            ::unsetenv("BROWSER");
        }
        // The settings carry over from row to row, so the sources not chosen must be switched off
        // as well: the second row turns Firefox on and the third expects it off.
        SetDefaultBrowserSources();
        EXPECT_EQ(User().GetBoolean(UserKeys::IndexFavoritesFirefox), c.firefox)
            << c.defaultBrowser;
        EXPECT_EQ(User().GetBoolean(UserKeys::IndexHistoryMozilla), c.mozilla) << c.defaultBrowser;
        EXPECT_EQ(User().GetInteger(UserKeys::IndexBrowser), c.indexBrowser) << c.defaultBrowser;
    }
    ::unsetenv("BROWSER");
}

TEST_F(FirstTimeSetupTest, OnlyAnInstallationLeftWithEmptyListsIsRepaired) {
    EXPECT_FALSE(RepairEmptyDefaultLists());  // not configured: the first run does it
    EXPECT_TRUE(User().GetString(UserKeys::IndexAsTextFileExtList).empty());
    User().SetBoolean(UserKeys::AppConfigured, true);
    User().SetBoolean(UserKeys::AppInitialIndexingDone, true);
    // Configured with empty lists is the state that gets repaired. The lists are filled and the
    // initial-indexing flag is cleared, so that the first indexing no longer counts as done.
    EXPECT_TRUE(RepairEmptyDefaultLists());
    EXPECT_FALSE(User().GetString(UserKeys::IndexAsTextFileExtList).empty());
    EXPECT_FALSE(User().GetBoolean(UserKeys::AppInitialIndexingDone));
    // The user's own lists stay.
    User().SetString(UserKeys::IndexAsTextFileExtList, ".mine");
    // One empty list beside a filled one is a choice the user may have made, so it does not call
    // for a repair.
    User().SetString(UserKeys::IndexByRefFileExtList, "");
    EXPECT_FALSE(RepairEmptyDefaultLists());
    EXPECT_EQ(User().GetString(UserKeys::IndexAsTextFileExtList), ".mine");
}

TEST_F(FirstTimeSetupTest, TheBrandsInitialChoiceOfFilesOverridesTheSetting) {
    WriteBrandingFile("branding.ini", "[InitialIndexing]\nfiles=0\n");
    // The setting itself says yes before the setup runs, so the refusal that follows can come only
    // from the brand's file.
    ASSERT_TRUE(User().GetBoolean(UserKeys::InitialSetupIndexAllFiles));
    EXPECT_FALSE(GetInitialIndexFiles());
    // The silent setup writes the brand's choice into the user's settings and marks the program as
    // configured, so the choice holds for later starts too.
    RunSilentSetup(nullptr);
    EXPECT_FALSE(User().GetBoolean(UserKeys::InitialSetupIndexAllFiles));
    EXPECT_TRUE(User().GetBoolean(UserKeys::AppConfigured));
    EXPECT_EQ(User().GetInteger(UserKeys::IndexFilesMyDocuments), 0);
    Crawlers::TFolderLines lines;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(lines);
    for (const std::string& line : lines) {
        // The last three characters are the folder's options. With files refused, the folders
        // remain in the list but each has its options at "000".
        EXPECT_EQ(line.substr(line.size() - 3), "000") << line;
    }
}

TEST_F(FirstTimeSetupTest, TheUserIdentifierIsKeptAndAMissingOrDamagedOneReplaced) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    // The key is created if it is missing; the test writes to the same value that GetUserID reads.
    registry.OpenKey("\\" + GetBaseRegistryKey(), true);
    const std::string first = GetUserID(false);
    // A GUID in its braced text form has 36 characters and two braces, 38 in all.
    ASSERT_EQ(first.size(), 38u);
    EXPECT_EQ(GetUserID(false), first);
    // The argument true asks for a new identifier even though a good one is stored.
    const std::string renewed = GetUserID(true);
    EXPECT_NE(renewed, first);
    registry.WriteString("UserID", "{not-a-guid}");
    const std::string repaired = GetUserID(false);
    EXPECT_EQ(repaired.size(), 38u);
    EXPECT_NE(repaired, "{not-a-guid}");
    // The replacement is also written back; otherwise each call would produce yet another
    // identifier.
    EXPECT_EQ(registry.ReadStringDef("UserID", ""), repaired);
}

}  // namespace
}  // namespace App
