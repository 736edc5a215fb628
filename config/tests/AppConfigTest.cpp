/*
 * Checks the program's configuration against a registry store and branding folder made afresh by
 * the fixture. Fixed tables give the expected keys, and one helper walks them through a section by
 * index, comparing metadata and default and then writing a value and the default back while it
 * watches the store. Further tests cover branded keys, the choice of data folder, the highlight
 * colours with their byte format, damaged input and first creation from several threads. The last
 * fixture replaces the clock and forks a child process, to separate writes of this process, seen
 * at once, from foreign ones, seen after a delay. Tests that depend on branding write branding.ini
 * before the configuration call that needs it.
 */
#include "appconfig/AppConfig.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "Zem/AppConfigProvider.h"
#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "configtest/ConfigTestFolder.h"

namespace App {
namespace {

namespace reg = platform::registry;

// Every key of every section: index, name, type and default, as other modules and the
// automation interface address them.
struct ExpectedKey {
    // The number handed to the section's getters and setters. The helper goes by this field and
    // not by the row's position, so a row with a wrong index shows up as a name mismatch.
    std::int32_t index;
    const char* name;
    // Selects the branch of CheckSection: "Boolean", "integer" or "double"; anything else has to
    // be "string".
    const char* type;
    // The default as text: compared with "true" for a Boolean, parsed with std::stoi for an
    // integer, taken as it is for a string. The "double" branch does not parse it and expects 0.0.
    const char* def;
    // True when the key's property information must report no setter. The helper still writes such
    // a key by its index and expects the value to reach the store.
    bool readOnly = false;
};

// Expected under the machine root, while the other tables are checked under the user root.
// DisableOEMailIndexing is the one row in these tables marked read-only.
const ExpectedKey kGlobal[] = {
    {0, "RootFolder", "string", ""},
    {1, "LastVersionInstalled", "integer", "0"},
    {2, "LastSoftwareUpdate", "double", "0"},
    {3, "SoftwareUpdateEnabled", "Boolean", "true"},
    {4, "CheckForUpdateDayDelay", "integer", "3"},
    {5, "SoftwareUpdateShowDelay", "integer", "1"},
    {6, "ExcludedExtractorClasses", "string", ""},
    {7, "DisableOEMailIndexing", "Boolean", "false", true},
};

// 145 rows, indexes 0 to 144, matching UserKeys::Count. The defaults hold for a branding folder
// without files; a brand can change that of StartupTab, for instance. A key added to the section
// needs a row here, or the count check in CheckSection stops the comparison.
const ExpectedKey kUser[] = {
    {0, "WindowPos", "string", ""},
    {1, "MusicGenresList", "string", ""},
    {2, "TheWebSearchList", "string", ""},
    {3, "TheWebLastCategory", "string", ""},
    {4, "UserDataFolder", "string", ""},
    {5, "MusicMoreOptionsAvailable", "Boolean", "true"},
    {6, "MyComputerMoreOptionsAvailable", "Boolean", "true"},
    {7, "ContactsMoreOptionsAvailable", "Boolean", "true"},
    {8, "FilesMoreOptionsAvailable", "Boolean", "true"},
    {9, "EmailsMoreOptionsAvailable", "Boolean", "true"},
    {10, "VideosMoreOptionsAvailable", "Boolean", "true"},
    {11, "PicturesMoreOptionsAvailable", "Boolean", "true"},
    {12, "StartupTab", "string", "TFilesSearchFrm"},
    {13, "ShowTabWeb", "Boolean", "true"},
    {14, "ShowTabComputer", "Boolean", "true"},
    {15, "ShowTabMusic", "Boolean", "true"},
    {16, "ShowTabPictures", "Boolean", "true"},
    {17, "ShowTabVideos", "Boolean", "true"},
    {18, "ShowTabEmails", "Boolean", "true"},
    {19, "ShowTabContacts", "Boolean", "true"},
    {20, "ShowTabFiles", "Boolean", "true"},
    {21, "ShowTabFavorites", "Boolean", "true"},
    {22, "ShowTabHistory", "Boolean", "true"},
    {23, "UseKeywordsHighlightInPreview", "Boolean", "true"},
    {24, "RememberSearchedWords", "Boolean", "true"},
    {25, "GlobalIndexFolder", "string", ""},
    {26, "NewUserDataFolder", "string", ""},
    {27, "IndexBrowser", "integer", "0"},
    {28, "IndexFavoritesIE", "Boolean", "true"},
    {29, "IndexFavoritesNetscape", "Boolean", "false"},
    {30, "IndexFavoritesMozilla", "Boolean", "false"},
    {31, "IndexFavoritesFirefox", "Boolean", "false"},
    {32, "IndexFavoritesOpera", "Boolean", "false"},
    {33, "IndexContactsOutlook", "Boolean", "true"},
    {34, "IndexContactsOutlookExpress", "Boolean", "true"},
    {35, "IndexContactsMSN", "Boolean", "false"},
    {36, "IndexContactsOutlookGAL", "Boolean", "false"},
    {37, "IndexContactsThunderbird", "Boolean", "true"},
    {38, "IndexHistoryIE", "Boolean", "false"},
    {39, "IndexHistoryMozilla", "Boolean", "false"},
    {40, "IndexHistoryFirefox", "Boolean", "false"},
    {41, "IndexHistoryNetscape", "Boolean", "false"},
    {42, "IndexHistoryOpera", "Boolean", "false"},
    {43, "IndexFilesMyDesktop", "integer", "15"},
    {44, "IndexFilesMyDocuments", "integer", "15"},
    {45, "IndexFilesMyMusic", "integer", "7"},
    {46, "IndexFilesMyPictures", "integer", "7"},
    {47, "IndexFilesMyVideos", "integer", "7"},
    {48, "IndexFilesMyRecent", "integer", "0"},
    {49, "VideoFileExtensionList", "string", ""},
    {50, "ImageFileExtensionList", "string", ""},
    {51, "AudioFileExtensionList", "string", ""},
    {52, "OLDExcludedFoldersList", "string", ""},
    {53, "PendingFileIndexInterval", "integer", "10000"},
    {54, "PendingOutlookMailMonitoringIndexInterval", "integer", "10000"},
    {55, "PendingOutlookFolderMonitoringIndexInterval", "integer", "60000"},
    {56, "AppConfigured", "Boolean", "false"},
    {57, "AppInitialIndexingDone", "Boolean", "false"},
    {58, "SkipDocumentsLargerThanXMB", "integer", "50"},
    {59, "SkipSmallPicture", "Boolean", "false"},
    {60, "SkipShortAudio", "Boolean", "false"},
    {61, "IndexAsTextFileExtList", "string", ""},
    {62, "IndexByRefFileExtList", "string", ""},
    {63, "DontIndexFileExtList", "string", ""},
    {64, "UseGDSPluginBridge", "Boolean", "false"},
    {65, "HideSmallPictures", "Boolean", "true"},
    {66, "HideSmallMusic", "Boolean", "true"},
    {67, "DailyRefreshTime", "double", "0"},
    {68, "BackgroundIndexingOnlyWhenUserInactive", "Boolean", "true"},
    {69, "BackgroundIndexingInactiveDelay", "integer", "120000"},
    {70, "ForegroundIndexingOnlyWhenUserInactive", "Boolean", "true"},
    {71, "ForegroundIndexingInactiveDelay", "integer", "5000"},
    {72, "LowResourcesIndexingInactiveDelay", "integer", "2000"},
    {73, "IndexStartupDelay", "integer", "5000"},
    {74, "TrayStartupDelay", "integer", "300000"},
    {75, "EnableFileMonitoring", "Boolean", "true"},
    {76, "EnableOutlookMonitoring", "Boolean", "true"},
    {77, "ForegroundIndexingSleepTimeBetweenItems", "integer", "0"},
    {78, "BackgroundIndexingSleepTimeBetweenItems", "integer", "0"},
    {79, "AllEmailFoldersFilteredOut", "Boolean", "false"},
    {80, "EnableResultGrouping", "Boolean", "true"},
    {81, "LogToDisk", "Boolean", "false"},
    {82, "LogHistory", "integer", "1"},
    {83, "IndexingPausedByUser", "Boolean", "false"},
    {84, "IndexOutlookMails", "Boolean", "true"},
    {85, "IndexOutlookExpressMails", "Boolean", "true"},
    {86, "IndexThunderbirdMails", "Boolean", "true"},
    {87, "IndexEudoraMails", "Boolean", "true"},
    {88, "TopicPriorities", "string", ""},
    {89, "ShowMinimizedToTrayWarning", "Boolean", "true"},
    {90, "ShowLowDiskSpaceWarning", "Boolean", "true"},
    {91, "ShowRefreshNowWarning", "Boolean", "true"},
    {92, "ShowEncodingAutoSelectWarning", "Boolean", "false"},
    {93, "ShowDeskbandActivationMessage", "Boolean", "false"},
    {94, "RunAtStartup", "Boolean", "true"},
    {95, "LockedFileRetryDelay", "integer", "300000"},
    {96, "NoMAPISessionRetryDelay", "integer", "3600000"},
    {97, "CommitThresholdTime", "integer", "1800000"},
    {98, "CommitThresholdDocCount", "integer", "1000"},
    {99, "InitialSetupIndexAllFiles", "Boolean", "true"},
    {100, "SearchAsYouType", "Boolean", "true"},
    {101, "EmailsSearchInAttachments", "Boolean", "true"},
    {102, "OutlookToolbarEnabled", "Boolean", "false"},
    {103, "KeepKeywordsInTabs", "Boolean", "true"},
    {104, "AutoScrollToKeywordInPreview", "Boolean", "true"},
    {105, "OutlookFolderTreeViewHeight", "integer", "300"},
    {106, "OutlookFolderTreeViewWidth", "integer", "300"},
    {107, "ShowHelpButton", "Boolean", "true"},
    {108, "ThunderbirdProfileToUse", "string", ""},
    {109, "EudoraProfileToIndex", "string", ""},
    {110, "AutoSelectFirstResultOnSearch", "Boolean", "false"},
    {111, "BackgroundIndexingOnlyWhenLowCPUUsage", "Boolean", "true"},
    {112, "BackgroundIndexingCPUUsageRefreshDelayWinNT", "integer", "1000"},
    {113, "BackgroundIndexingCPUUsageMaxWinNT", "integer", "40"},
    {114, "BackgroundIndexingCPUUsageRefreshDelayWin9X", "integer", "1000"},
    {115, "BackgroundIndexingCPUUsageMaxWin9X", "integer", "99"},
    {116, "BackgroundIndexingCPUUsageSleepTimeWin9X", "integer", "150"},
    {117, "MyIntranetSearchList", "string", ""},
    {118, "ShowToolbarCaptions", "Boolean", "true"},
    {119, "IndexExistingParentDir", "string", ""},
    {120, "ShowPreviewPane", "Boolean", "true"},
    {121, "UsePrefixSearch", "Boolean", "true"},
    {122, "SupportedMessageClasses", "string", ""},
    {123, "HighlightMode", "integer", "2"},
    {124, "HighlightSingleColor", "integer", "11599871"},
    {125, "HighlightCustomColors", "string", ""},
    {126, "ShowResultsWhenNoQuery", "Boolean", "false"},
    {127, "UserTypingRate", "integer", "1000"},
    {128, "UseWindowsMediaPlayer", "Boolean", "true"},
    {129, "UseQuickTimePlayer", "Boolean", "true"},
    {130, "LastVersionRun", "integer", "0"},
    {131, "BlockWebPopups", "Boolean", "false"},
    {132, "BlockPreviewPopups", "Boolean", "false"},
    {133, "LoadFramesInMailPreview", "Boolean", "true"},
    {134, "InstallFirefoxToolbar", "Boolean", "true"},
    {135, "InstallIEToolbar", "Boolean", "true"},
    {136, "UseRQMWinkeyShortcuts", "Boolean", "true"},
    {137, "RQMWinKeyShortcut", "integer", "67"},
    {138, "PauseIndexingWhenRunningOnBatteries", "Boolean", "false"},
    {139, "AppUninstalled", "Boolean", "false"},
    {140, "DisplayWelcomePage", "Boolean", "false"},
    {141, "DoSilentSetup", "Boolean", "false"},
    {142, "InitialDefaultIdentity", "string", ""},
    {143, "HideSysTrayIcon", "Boolean", "false"},
    {144, "DocumentConversionTimeout", "integer", "60"},
};

// Checked under the "Display" subkey of the base key. Indexes start again at 0 in each table, so
// an index means nothing without its section.
const ExpectedKey kDisplay[] = {
    {0, "ShowLogoInToolbar", "Boolean", "true"},
    {1, "UseMoreResultBox", "Boolean", "true"},
};

const ExpectedKey kSearchHistory[] = {
    {0, "MaximumSearchesPerList", "integer", "10"},
};

// One table for the seven refresh categories: their sections share keys and defaults and differ in
// the registry subkey alone.
const ExpectedKey kRefresh[] = {
    {0, "Enabled", "Boolean", "true"},     {1, "Interval", "integer", "0"},
    {2, "IntervalUnit", "integer", "0"},   {3, "LastRefreshTime", "double", "0"},
    {4, "NextRefreshTime", "double", "0"},
};
// Adds two helpers to the fixture. The configuration is freed before and after each test, so the
// first GetAppConfig() in a test body makes a new one over an empty store.
class AppConfigTest : public testing::ConfigTest {
protected:
    // Looks at the store through an accessor of its own, so the answer does not depend on what a
    // section reports: a getter gives the default for a missing value and could not show the
    // difference. A key that cannot be opened counts as "not stored", and ValueExists is asked
    // only after the key was opened.
    static bool Stored(reg::HKEY root, const std::string& key, const std::string& name) {
        Zem::TZemRegistry registry(root, reg::KEY_READ);
        return registry.TryOpenKey(key) && registry.ValueExists(name);
    }

    // N is deduced from the table, so the row count cannot drift from the array. The root and key
    // say where the section is expected to write; a section that writes elsewhere fails the Stored
    // checks even when its own read-back is right.
    template <std::size_t N>
    void CheckSection(Zem::TBaseConfigSection& section, const ExpectedKey (&keys)[N],
                      reg::HKEY root, const std::string& key) {
        // Comes before the loop, so that no row asks for an index beyond the section's keys. A
        // failed ASSERT leaves this helper alone: the calling test goes on with its next section.
        ASSERT_EQ(section.KeyCount(), static_cast<std::int32_t>(N));
        for (const ExpectedKey& expected : keys) {
            // Adds the key's name to a failure message; without it a failure inside the loop would
            // not tell which of up to 145 rows was being checked.
            SCOPED_TRACE(expected.name);
            const std::int32_t i = expected.index;
            const vcl::TPropInfo& info = section.Key(i);
            EXPECT_EQ(info.name, expected.name);
            EXPECT_EQ(info.HasSetter(), !expected.readOnly);
            const std::string type = expected.type;
            if (type == "Boolean") {
                EXPECT_EQ(info.kind, vcl::TTypeKind::tkBoolean);
                const bool def = std::string(expected.def) == "true";
                // The default has to be read before the first write. The opposite value is then
                // certain to differ from it and must be stored: ShowTabWeb defaults to true, so
                // false is written and found in the store, and writing true again must remove it.
                EXPECT_EQ(section.GetBoolean(i), def);
                section.SetBoolean(i, !def);
                EXPECT_EQ(section.GetBoolean(i), !def);
                EXPECT_TRUE(Stored(root, key, expected.name));
                section.SetBoolean(i, def);
            } else if (type == "integer") {
                EXPECT_EQ(info.kind, vcl::TTypeKind::tkInteger);
                const std::int32_t def = std::stoi(expected.def);
                EXPECT_EQ(section.GetInteger(i), def);
                // Adding 17 gives a value different from the default whatever the default is:
                // CheckForUpdateDayDelay goes from 3 to 20 and must appear in the store. A fixed
                // test number could equal some key's default and would then be deleted instead of
                // stored.
                section.SetInteger(i, def + 17);
                EXPECT_EQ(section.GetInteger(i), def + 17);
                EXPECT_TRUE(Stored(root, key, expected.name));
                section.SetInteger(i, def);
            } else if (type == "double") {
                EXPECT_EQ(info.kind, vcl::TTypeKind::tkFloat);
                EXPECT_EQ(section.GetFloat(i), 0.0);
                // A quarter has an exact binary form, so the value can be compared with plain
                // equality after its way through the store.
                section.SetFloat(i, 38001.25);
                EXPECT_EQ(section.GetFloat(i), 38001.25);
                EXPECT_TRUE(Stored(root, key, expected.name));
                section.SetFloat(i, 0);
            } else {
                // A misspelt type name in a table ends here instead of being checked as a string.
                ASSERT_EQ(type, "string");
                EXPECT_EQ(info.kind, vcl::TTypeKind::tkString);
                EXPECT_EQ(section.GetString(i), expected.def);
                // The last character takes two bytes in UTF-8, so this also shows that text beyond
                // ASCII comes back unchanged.
                section.SetString(i, "value \xC3\xA9");
                EXPECT_EQ(section.GetString(i), "value \xC3\xA9");
                EXPECT_TRUE(Stored(root, key, expected.name));
                section.SetString(i, expected.def);
            }
            // The default written deletes the stored value.
            EXPECT_FALSE(Stored(root, key, expected.name));
        }
    }
};

// Runs the tables over the sections. It needs the built-in defaults, so it writes no branding
// file.
TEST_F(AppConfigTest, EveryKeyHasItsIndexNameTypeAndDefault) {
    TAppConfig& config = GetAppConfig();
    const std::string base = "SOFTWARE\\Talvoren\\ZoderizEderer";
    CheckSection(config.GlobalSection(), kGlobal, reg::HKEY_LOCAL_MACHINE, base);
    CheckSection(config.UserSection(), kUser, reg::HKEY_CURRENT_USER, base);
    CheckSection(config.DisplaySection(), kDisplay, reg::HKEY_CURRENT_USER, base + "\\Display");
    CheckSection(config.SearchHistorySection(), kSearchHistory, reg::HKEY_CURRENT_USER,
                 base + "\\SearchHistory");
    // Listed in the order of the category indexes, since the loop uses c both for this array and
    // for GetRefreshSection. The names are also the last part of the registry keys: category 4
    // lives under "Autoupdates\Eudora". The array needs an entry for each index below
    // kRefreshCategoryCount.
    const char* kCategories[] = {"Files",  "Outlook",  "OutlookExpress",  "Thunderbird",
                                 "Eudora", "Contacts", "FavoritesHistory"};
    for (std::int32_t c = 0; c < kRefreshCategoryCount; ++c) {
        SCOPED_TRACE(kCategories[c]);
        EXPECT_STREQ(RefreshCategoryName(c), kCategories[c]);
        CheckSection(config.GetRefreshSection(c), kRefresh, reg::HKEY_CURRENT_USER,
                     base + "\\Autoupdates\\" + kCategories[c]);
    }
    // The valid categories are 0 to 6; the indexes just outside at either end must raise instead
    // of giving some section.
    EXPECT_THROW(config.GetRefreshSection(7), vcl::EListError);
    EXPECT_THROW(config.GetRefreshSection(-1), vcl::EListError);
    // The names callers use for the indexes.
    EXPECT_EQ(UserKeys::UsePrefixSearch, 121);
    // These numbers tie the enumerators to the rows above. An enumerator inserted in the middle
    // would shift the later ones and make callers address another key without a compile error.
    EXPECT_EQ(UserKeys::LogHistory, 82);
    EXPECT_EQ(UserKeys::HideSysTrayIcon, 143);
    EXPECT_EQ(UserKeys::DocumentConversionTimeout, 144);
    // One past the last index (144 + 1), which is also the number of rows in kUser.
    EXPECT_EQ(UserKeys::Count, 145);
    EXPECT_EQ(GlobalKeys::DisableOEMailIndexing, 7);
    EXPECT_EQ(RefreshKeys::NextRefreshTime, 4);
}

TEST_F(AppConfigTest, SectionsLiveUnderTheBrandsBaseKey) {
    // Written before this test's first GetAppConfig(), so the configuration made there finds the
    // brand's values. The base key is given with a trailing "\" and without "SOFTWARE":
    // "Acme\Finder\" must lead to "SOFTWARE\Acme\Finder", with no doubled separator in front of
    // "Autoupdates".
    WriteBrandingFile("branding.ini",
                      "[Application]\nBaseRegistryKey=Acme\\Finder\\\n"
                      "MainToolbarDefaultSearchCategory=TMusicSearchFrm\n");
    TAppConfig& config = GetAppConfig();
    // One value for the user root, one for the machine root and one for a subkey. None equals its
    // default (true, 3 and 0), because a default would leave nothing in the store to look for.
    config.UserSection().SetBoolean(UserKeys::ShowTabWeb, false);
    config.GlobalSection().SetInteger(GlobalKeys::CheckForUpdateDayDelay, 5);
    config.GetRefreshSection(kRefreshEudora).SetInteger(RefreshKeys::Interval, 2);
    EXPECT_TRUE(Stored(reg::HKEY_CURRENT_USER, "SOFTWARE\\Acme\\Finder", "ShowTabWeb"));
    EXPECT_TRUE(
        Stored(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Acme\\Finder", "CheckForUpdateDayDelay"));
    EXPECT_TRUE(
        Stored(reg::HKEY_CURRENT_USER, "SOFTWARE\\Acme\\Finder\\Autoupdates\\Eudora", "Interval"));
    // The branded default of StartupTab; writing it stores nothing.
    EXPECT_EQ(config.UserSection().GetString(UserKeys::StartupTab), "TMusicSearchFrm");
    config.UserSection().SetString(UserKeys::StartupTab, "TMusicSearchFrm");
    EXPECT_FALSE(Stored(reg::HKEY_CURRENT_USER, "SOFTWARE\\Acme\\Finder", "StartupTab"));
    // Every read goes to the store: a value written by another process is seen at once.
    Zem::TZemRegistry other(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    // A separate accessor plays the other writer, so the section object takes no part in the
    // change. The 4 written next differs from the default 1, so the section's answer can come from
    // the store alone.
    other.OpenKey("SOFTWARE\\Acme\\Finder", true);
    other.WriteInteger("LogHistory", 4);
    EXPECT_EQ(config.UserSection().GetInteger(UserKeys::LogHistory), 4);
}

TEST_F(AppConfigTest, WritingShowTabWebTrueRemovesTheValue) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::ShowTabWeb, false);
    // Makes sure that there is something to remove: without a stored value the later check for its
    // absence would hold without showing a deletion.
    ASSERT_TRUE(Stored(reg::HKEY_CURRENT_USER, kDefaultBaseRegistryKey, "ShowTabWeb"));
    user.SetBoolean(UserKeys::ShowTabWeb, true);
    EXPECT_FALSE(Stored(reg::HKEY_CURRENT_USER, kDefaultBaseRegistryKey, "ShowTabWeb"));
    EXPECT_TRUE(user.GetBoolean(UserKeys::ShowTabWeb));
}

// Kept on purpose: a value written equal to its default is deleted, so a second reader of the
// same value with another default (the integration library reads some of the program's values)
// sees its own default afterwards, not what the user chose.
TEST_F(AppConfigTest, AValueSharedWithAnotherDefaultFollowsTheReadersDefault) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    // The value equals the default passed with it, so nothing is kept. The read below brings false
    // as its own default and gets false, although true was written.
    user.WriteBoolean("Shared", true, true);
    EXPECT_FALSE(user.ReadBoolean("Shared", false));
}

// The fixture has freed the configuration, so the eight threads compete to make it. They must all
// get the same object.
TEST_F(AppConfigTest, OneConfigurationForAllThreads) {
    // Sized before the threads start: each one writes its own element, so the elements need no
    // lock and the vector must not grow meanwhile.
    std::vector<TAppConfig*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The index is captured by value because the loop changes t while threads are still
        // starting; by reference, two threads could write the same element.
        threads.emplace_back([&seen, t] {
            seen[t] = &GetAppConfig();
            seen[t]->UserSection().SetInteger(UserKeys::UserTypingRate, static_cast<int>(t) + 1);
        });
    }
    for (std::thread& thread : threads) {
        // Joining comes before the results are read, and a std::thread destroyed while still
        // joinable would end the process.
        thread.join();
    }
    for (TAppConfig* config : seen) {
        EXPECT_EQ(config, &GetAppConfig());
    }
    const std::int32_t rate = GetAppConfig().UserSection().GetInteger(UserKeys::UserTypingRate);
    // The threads wrote 1 to 8 in no fixed order, so any of these may remain. The default 1000
    // lies outside the range and would mean that no write was kept.
    EXPECT_GE(rate, 1);
    EXPECT_LE(rate, 8);
}

TEST_F(AppConfigTest, IsTheCoreLibrarysProvider) {
    // 6 differs from the default 1, so the provider can give it only by reading the program's own
    // setting.
    GetAppConfig().UserSection().SetInteger(UserKeys::LogHistory, 6);
    EXPECT_EQ(Zem::GetAppConfigProvider().LogHistory(), 6);
    EXPECT_EQ(Zem::GetAppConfigProvider().UserDataFolder(), GetUserDataFolder());
    std::string folder;
    // The core library's way to the same folder, filled into an out parameter. It has to agree
    // with App::GetUserDataFolder().
    Zem::GetUserDataFolder(folder);
    EXPECT_EQ(folder, m_dataHome + "TalvorenDesktopSearch/");
}

TEST_F(AppConfigTest, TheDefaultDataFolderIsStoredInTheUserKey) {
    const std::string expected = m_dataHome + "TalvorenDesktopSearch/";
    // The order matters: this call chooses the default folder and stores it. The key has no such
    // value before, so reading the section first would not find the path.
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_EQ(GetAppConfig().UserSection().GetString(UserKeys::UserDataFolder), expected);
    EXPECT_EQ(GetIndexFolder(), expected + "Index/");
}

TEST_F(AppConfigTest, AStoredFolderIsUsedWhileItExists) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    const std::string mine = m_root + "mine";
    std::filesystem::create_directory(mine);
    // Stored without a trailing "/"; GetUserDataFolder() adds it, so callers can append names such
    // as "Index/" directly.
    user.SetString(UserKeys::UserDataFolder, mine);
    EXPECT_EQ(GetUserDataFolder(), mine + "/");
    EXPECT_EQ(GetIndexFolder(), mine + "/Index/");
    // std::filesystem::remove takes a directory only when it is empty, so this step also needs
    // GetIndexFolder() to have made no "Index" folder inside. With the folder gone, the stored
    // path is given up for the default one.
    std::filesystem::remove(mine);
    EXPECT_EQ(GetUserDataFolder(), m_dataHome + "TalvorenDesktopSearch/");
    // A relative folder would follow the working folder: replaced too.
    const std::filesystem::path working = std::filesystem::current_path();
    // The folder exists as seen from the new working folder, so a check for existence alone would
    // accept "rel". The default in its place shows that a relative path is refused for being
    // relative.
    std::filesystem::create_directory(m_root + "rel");
    std::filesystem::current_path(m_root);
    user.SetString(UserKeys::UserDataFolder, "rel");
    EXPECT_EQ(GetUserDataFolder(), m_dataHome + "TalvorenDesktopSearch/");
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(working);
    // The replacement is also written back, so the refused path does not stay in the store.
    EXPECT_EQ(user.GetString(UserKeys::UserDataFolder), m_dataHome + "TalvorenDesktopSearch/");
}

TEST_F(AppConfigTest, BrandedDataFolders) {
    // Pairs of the branding.ini setting and the resulting folder. A leading "\" does not make a
    // path absolute: "\Acme\Lead" ends under the data home as "Acme/Lead/". A trailing "/" already
    // present, as in "Acme/Slash/", is not doubled.
    const struct {
        std::string setting;
        std::string folder;
    } kCases[] = {
        // Relative, written with the other separator: under the data home.
        {"Acme\\Finder Data", m_dataHome + "Acme/Finder Data/"},
        {"\\Acme\\Lead", m_dataHome + "Acme/Lead/"},
        {"Acme/Slash/", m_dataHome + "Acme/Slash/"},
        // Absolute: as it is, with a trailing separator.
        {m_root + "abs/data", m_root + "abs/data/"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.setting);
        WriteBrandingFile("branding.ini", "[Application]\nUserDataFolder=" + c.setting + "\n");
        // Drops the folder stored by the previous case. That folder still exists on disk, so it
        // would be used again and the new branding setting would have no effect. The rewritten
        // branding.ini needs no reset, as it is read afresh for each value.
        GetAppConfig().UserSection().SetString(UserKeys::UserDataFolder, "");
        EXPECT_EQ(GetUserDataFolder(), c.folder);
        // The test makes none of these folders, so the call above must have created them,
        // including missing parents such as "abs" in "abs/data".
        EXPECT_TRUE(std::filesystem::is_directory(c.folder));
        EXPECT_EQ(GetAppConfig().UserSection().GetString(UserKeys::UserDataFolder), c.folder);
    }
}

TEST_F(AppConfigTest, HighlightColours) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    // Starts as zeros, so the built-in colours found afterwards must have been filled in by the
    // call.
    std::array<std::uint32_t, 10> colors{};
    GetHighlightColors(user, colors);
    EXPECT_EQ(colors, kBuiltInHighlightColors);

    TPersistentColorArray stored;
    // Fewer than ten stored colours replace the first entries; the others keep the built-in colour
    // of their own position, so the fourth result is the fourth built-in colour and not the first.
    stored.Colors = {1, 2, 3};
    ASSERT_TRUE(WriteColorArray(user, "HighlightColors", stored));
    GetHighlightColors(user, colors);
    EXPECT_EQ(colors,
              (std::array<std::uint32_t, 10>{1, 2, 3, 0x00E9BDFF, 0x00E8FFB7, 0x00B4E7FF,
                                             0x00FFBBE9, 0x00B7FFB6, 0x00FFB9BA, 0x00B5FFE5}));
    // More than ten are accepted too: the first ten are used, and 11 and 12 are left out.
    stored.Colors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(WriteColorArray(user, "HighlightColors", stored));
    GetHighlightColors(user, colors);
    EXPECT_EQ(colors, (std::array<std::uint32_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // With mode 1 the single colour fills the ten entries, although the twelve stored colours are
    // still there. The earlier steps ran with the default mode 2.
    user.SetInteger(UserKeys::HighlightMode, 1);
    user.SetInteger(UserKeys::HighlightSingleColor, 0x123456);
    GetHighlightColors(user, colors);
    EXPECT_EQ(colors,
              (std::array<std::uint32_t, 10>{0x123456, 0x123456, 0x123456, 0x123456, 0x123456,
                                             0x123456, 0x123456, 0x123456, 0x123456, 0x123456}));
}

// Pins the stored bytes, so that values already in a user's registry stay readable when the writer
// changes.
TEST_F(AppConfigTest, ColourArrayStreamFormat) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    TPersistentColorArray colors;
    // Two values whose bytes differ enough to show the order: 0x01020304 must be stored low byte
    // first, as 04 03 02 01.
    colors.Colors = {0x00B0FFFF, 0x01020304};
    ASSERT_TRUE(WriteColorArray(user, "HighlightColors", colors));
    vcl::TMemoryStream stream;
    ASSERT_TRUE(user.ReadStream("HighlightColors", stream));
    // The length 23 has to be given because the text contains zero bytes, at the first of which a
    // plain C string would end. The block length is 12: 4 bytes for the count and 2 * 4 for the
    // colours. The literal is split after "\x04" because a hex escape would otherwise take the
    // "Da" of "Data" as further digits.
    const std::string expected(
        "\x04"
        "Data\x0A\x0C\x00\x00\x00"          // binary, 12 bytes
        "\x02\x00\x00\x00"                  // count
        "\xFF\xFF\xB0\x00\x04\x03\x02\x01"  // colours
        "\x00",                             // end of the properties
        23);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()),
                          static_cast<std::size_t>(stream.GetSize())),
              expected);
    // An empty array writes no property.
    colors.Colors.clear();
    ASSERT_TRUE(WriteColorArray(user, "HighlightColors", colors));
    vcl::TMemoryStream empty;
    ASSERT_TRUE(user.ReadStream("HighlightColors", empty));
    // The value still exists, but holds nothing except the closing byte.
    EXPECT_EQ(empty.GetSize(), 1);
}

TEST_F(AppConfigTest, DamagedColourValuesGiveTheBuiltInColoursAndALogLine) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    // Variations of the format pinned above. The first claims 0x7FFFFFFF colours in a block of 8
    // bytes, which has room for one after the count; the second claims a block of that length with
    // no data behind it; the third has another property name; the fourth breaks off inside the
    // name. A reader that trusted the lengths would try to allocate or read gigabytes.
    const std::string kDamaged[] = {
        std::string("\x04"
                    "Data\x0A\x08\x00\x00\x00"
                    "\xFF\xFF\xFF\x7F\x01\x00\x00\x00\x00",
                    19),
        std::string("\x04"
                    "Data\x0A\xFF\xFF\xFF\x7F",
                    10),
        std::string("\x04"
                    "Nope\x0A\x00\x00\x00\x00\x00",
                    11),
        std::string("\x04"
                    "Da",
                    3),
        std::string(),
    };
    for (const std::string& bytes : kDamaged) {
        vcl::TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        // Writing has left the position behind the last byte; it goes back to the start so that
        // the whole sample is stored.
        stream.SetPosition(0);
        ASSERT_TRUE(user.WriteStream("HighlightColors", &stream));
        // Taken after the damaged value is written and just before it is read, so the difference
        // counts the lines of the read alone: exactly one for each sample.
        const std::int32_t logged = Zem::GetErrorLogCount();
        std::array<std::uint32_t, 10> colors{};
        GetHighlightColors(user, colors);
        EXPECT_EQ(colors, kBuiltInHighlightColors);
        EXPECT_EQ(Zem::GetErrorLogCount(), logged + 1);
    }
}

TEST_F(AppConfigTest, ADamagedSettingsFileGivesTheDefaults) {
    // Makes sure that the store has a file to damage. 5 is not the default, so a value that
    // survived the damage would be told apart from the fallback 1.
    GetAppConfig().UserSection().SetInteger(UserKeys::LogHistory, 5);
    // The next GetAppConfig() makes a new configuration, so the checks do not run on one made
    // while the files were intact.
    FreeAppConfig();
    // Overwrites each file of the store folder, so the test need not know how the store names
    // them.
    for (const auto& entry : std::filesystem::directory_iterator(m_root + "registry")) {
        // The content resembles a registry file but has a zero byte near the start, a key line
        // without its closing bracket and a number, "zz", that is not hexadecimal. The explicit
        // length keeps the text from ending at the zero byte.
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            << std::string("\xFF\xFE\0[HKEY_CURRENT_USER\\SOFTWARE\n\"LogHistory\"=dword:zz\n", 52);
    }
    const std::int32_t logged = Zem::GetErrorLogCount();
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    EXPECT_EQ(user.GetInteger(UserKeys::LogHistory), 1);
    // At least one line is required but no exact number, unlike for a damaged colour value.
    EXPECT_GT(Zem::GetErrorLogCount(), logged);
    EXPECT_TRUE(user.GetBoolean(UserKeys::UsePrefixSearch));
    // The data folder can still be determined when its stored path cannot be read.
    EXPECT_EQ(GetUserDataFolder(), m_dataHome + "TalvorenDesktopSearch/");
}

// The per-document settings: a write of this process shows at once, through the sections or
// the store itself; one of another process once the value read last is a second old.
std::atomic<std::int64_t> g_recentNowMs{0};

// Runs the cached reads on a clock set by the test, so the age of a kept value is exact and no
// test has to sleep.
class RecentSettingsTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        testing::ConfigTest::SetUp();
        // The variable outlives a test, so it is reset before the clock that reads it is
        // installed.
        g_recentNowMs = 0;
        SetRecentSettingsClockForTests([] { return g_recentNowMs.load(); });
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the replaced clock goes first, then the base
        // fixture frees the configuration and its folders.
        SetRecentSettingsClockForTests(nullptr);
        testing::ConfigTest::TearDown();
    }
    // Runs the change in a child process, as another program would.
    static void InAnotherProcess(const std::function<void()>& change) {
        // The child starts with a copy of this process's memory, and what it changes there stays
        // in the child. Its writes can reach the parent through the store's files alone, which is
        // what makes it a foreign writer.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process must end right after the change with _exit, which runs no destructors or
            // exit handlers. Otherwise the child would return into the test, repeat its remaining
            // steps and remove the folder that the parent still uses.
            change();
            ::_exit(0);
        }
        int status = 0;
        // Waiting guarantees that the change is complete before the parent reads, and the status
        // check turns a crashed child into a failure. As the ASSERTs sit in a helper, they leave
        // the helper and not the test.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(RecentSettingsTest, OwnWritesShowAtOnceOthersWithinASecond) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    // These reads give the defaults and also fill the kept values at time 0. The clock stays at 0
    // until after the child process has run, so a newer value seen before then cannot be due to
    // age.
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 50);
    EXPECT_FALSE(RecentUserBoolean(UserKeys::SkipSmallPicture));
    EXPECT_EQ(RecentUserString(UserKeys::ImageFileExtensionList), "");

    user.SetInteger(UserKeys::SkipDocumentsLargerThanXMB, 7);
    user.SetBoolean(UserKeys::SkipSmallPicture, true);
    user.SetString(UserKeys::ImageFileExtensionList, ".jpg");
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 7);
    EXPECT_TRUE(RecentUserBoolean(UserKeys::SkipSmallPicture));
    EXPECT_EQ(RecentUserString(UserKeys::ImageFileExtensionList), ".jpg");

    // Straight through the store, under the section's key.
    reg::HKEY key = nullptr;
    // Goes around the sections, so a cache that was told of changes by the section setters alone
    // would still answer 7 here instead of 9.
    ASSERT_EQ(reg::CreateKey(reg::HKEY_CURRENT_USER, "SOFTWARE\\Talvoren\\ZoderizEderer",
                             reg::KEY_WRITE, &key, nullptr),
              0u);
    const std::uint32_t nine = 9;
    ASSERT_EQ(reg::SetValue(key, "SkipDocumentsLargerThanXMB", reg::REG_DWORD, &nine, 4), 0u);
    reg::CloseKey(key);
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 9);
    // A change of one value in the key must not disturb the answer for another.
    EXPECT_EQ(RecentUserString(UserKeys::ImageFileExtensionList), ".jpg");

    // Another process: the kept value until it is a second old.
    InAnotherProcess([] {
        // The configuration is looked up inside the child, so the writes run through the child's
        // own copy.
        TAppConfigUserConfigSection& other = GetAppConfig().UserSection();
        other.SetInteger(UserKeys::SkipDocumentsLargerThanXMB, 11);
        other.SetString(UserKeys::ImageFileExtensionList, ".png");
    });
    // The values were last read at time 0, so the clock's value is their age. One millisecond
    // short of the limit, the old 9 and ".jpg" must still be given, although the store already
    // holds 11 and ".png".
    g_recentNowMs = kRecentSettingMs - 1;
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 9);
    EXPECT_EQ(RecentUserString(UserKeys::ImageFileExtensionList), ".jpg");
    // The limit itself counts as old: at exactly kRecentSettingMs both values are read anew.
    g_recentNowMs = kRecentSettingMs;
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 11);
    EXPECT_EQ(RecentUserString(UserKeys::ImageFileExtensionList), ".png");
    // A read through the section gives the same number, so the cached and the direct path agree
    // again.
    EXPECT_EQ(user.GetInteger(UserKeys::SkipDocumentsLargerThanXMB), 11);

    // A store in another folder, and a new configuration, forget every kept value.
    FreeAppConfig();
    // The new folder holds no settings. The clock has not moved since 11 was read, so the default
    // 50 below cannot come from ageing: the kept value must have been dropped by the two calls.
    reg::SetStoreFolder(m_root + "registry-elsewhere");
    EXPECT_EQ(RecentUserInteger(UserKeys::SkipDocumentsLargerThanXMB), 50);
}

}  // namespace
}  // namespace App
