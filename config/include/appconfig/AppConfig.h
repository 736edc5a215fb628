// The application configuration: the one process-wide object through which every part of the
// program reads and writes its settings, as typed sections over the registry store (the global
// section on the machine root, the others on the user root, all under the brand's base key).
// Keys are addressed by their index in their section; the index, name, type and default of
// every key are part of the interface (the tables in AppConfig.cpp). A value equal to its
// default is not stored: writing it deletes the stored value. Also the rules of the user data
// folder and the index folder, and the keyword highlight colours.
// Thread-safe: GetAppConfig creates the object once under a lock; every section's storage
// serialises its own operations; nothing is cached.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ConfigSection.h"
#include "vcl/Persistent.h"

namespace App {

// Key indexes of the sections.
struct GlobalKeys {
    enum : std::int32_t {
        RootFolder = 0,
        LastVersionInstalled = 1,
        LastSoftwareUpdate = 2,
        SoftwareUpdateEnabled = 3,
        CheckForUpdateDayDelay = 4,
        SoftwareUpdateShowDelay = 5,
        ExcludedExtractorClasses = 6,
        DisableOEMailIndexing = 7,
        Count = 8
    };
};

struct UserKeys {
    enum : std::int32_t {
        WindowPos = 0,
        MusicGenresList = 1,
        TheWebSearchList = 2,
        TheWebLastCategory = 3,
        UserDataFolder = 4,
        MusicMoreOptionsAvailable = 5,
        MyComputerMoreOptionsAvailable = 6,
        ContactsMoreOptionsAvailable = 7,
        FilesMoreOptionsAvailable = 8,
        EmailsMoreOptionsAvailable = 9,
        VideosMoreOptionsAvailable = 10,
        PicturesMoreOptionsAvailable = 11,
        StartupTab = 12,
        ShowTabWeb = 13,
        ShowTabComputer = 14,
        ShowTabMusic = 15,
        ShowTabPictures = 16,
        ShowTabVideos = 17,
        ShowTabEmails = 18,
        ShowTabContacts = 19,
        ShowTabFiles = 20,
        ShowTabFavorites = 21,
        ShowTabHistory = 22,
        UseKeywordsHighlightInPreview = 23,
        RememberSearchedWords = 24,
        GlobalIndexFolder = 25,
        NewUserDataFolder = 26,
        IndexBrowser = 27,
        IndexFavoritesIE = 28,
        IndexFavoritesNetscape = 29,
        IndexFavoritesMozilla = 30,
        IndexFavoritesFirefox = 31,
        IndexFavoritesOpera = 32,
        IndexContactsOutlook = 33,
        IndexContactsOutlookExpress = 34,
        IndexContactsMSN = 35,
        IndexContactsOutlookGAL = 36,
        IndexContactsThunderbird = 37,
        IndexHistoryIE = 38,
        IndexHistoryMozilla = 39,
        IndexHistoryFirefox = 40,
        IndexHistoryNetscape = 41,
        IndexHistoryOpera = 42,
        IndexFilesMyDesktop = 43,
        IndexFilesMyDocuments = 44,
        IndexFilesMyMusic = 45,
        IndexFilesMyPictures = 46,
        IndexFilesMyVideos = 47,
        IndexFilesMyRecent = 48,
        VideoFileExtensionList = 49,
        ImageFileExtensionList = 50,
        AudioFileExtensionList = 51,
        OLDExcludedFoldersList = 52,
        PendingFileIndexInterval = 53,
        PendingOutlookMailMonitoringIndexInterval = 54,
        PendingOutlookFolderMonitoringIndexInterval = 55,
        AppConfigured = 56,
        AppInitialIndexingDone = 57,
        SkipDocumentsLargerThanXMB = 58,
        SkipSmallPicture = 59,
        SkipShortAudio = 60,
        IndexAsTextFileExtList = 61,
        IndexByRefFileExtList = 62,
        DontIndexFileExtList = 63,
        UseGDSPluginBridge = 64,
        HideSmallPictures = 65,
        HideSmallMusic = 66,
        DailyRefreshTime = 67,
        BackgroundIndexingOnlyWhenUserInactive = 68,
        BackgroundIndexingInactiveDelay = 69,
        ForegroundIndexingOnlyWhenUserInactive = 70,
        ForegroundIndexingInactiveDelay = 71,
        LowResourcesIndexingInactiveDelay = 72,
        IndexStartupDelay = 73,
        TrayStartupDelay = 74,
        EnableFileMonitoring = 75,
        EnableOutlookMonitoring = 76,
        ForegroundIndexingSleepTimeBetweenItems = 77,
        BackgroundIndexingSleepTimeBetweenItems = 78,
        AllEmailFoldersFilteredOut = 79,
        EnableResultGrouping = 80,
        LogToDisk = 81,
        LogHistory = 82,
        IndexingPausedByUser = 83,
        IndexOutlookMails = 84,
        IndexOutlookExpressMails = 85,
        IndexThunderbirdMails = 86,
        IndexEudoraMails = 87,
        TopicPriorities = 88,
        ShowMinimizedToTrayWarning = 89,
        ShowLowDiskSpaceWarning = 90,
        ShowRefreshNowWarning = 91,
        ShowEncodingAutoSelectWarning = 92,
        ShowDeskbandActivationMessage = 93,
        RunAtStartup = 94,
        LockedFileRetryDelay = 95,
        NoMAPISessionRetryDelay = 96,
        CommitThresholdTime = 97,
        CommitThresholdDocCount = 98,
        InitialSetupIndexAllFiles = 99,
        SearchAsYouType = 100,
        EmailsSearchInAttachments = 101,
        OutlookToolbarEnabled = 102,
        KeepKeywordsInTabs = 103,
        AutoScrollToKeywordInPreview = 104,
        OutlookFolderTreeViewHeight = 105,
        OutlookFolderTreeViewWidth = 106,
        ShowHelpButton = 107,
        ThunderbirdProfileToUse = 108,
        EudoraProfileToIndex = 109,
        AutoSelectFirstResultOnSearch = 110,
        BackgroundIndexingOnlyWhenLowCPUUsage = 111,
        BackgroundIndexingCPUUsageRefreshDelayWinNT = 112,
        BackgroundIndexingCPUUsageMaxWinNT = 113,
        BackgroundIndexingCPUUsageRefreshDelayWin9X = 114,
        BackgroundIndexingCPUUsageMaxWin9X = 115,
        BackgroundIndexingCPUUsageSleepTimeWin9X = 116,
        MyIntranetSearchList = 117,
        ShowToolbarCaptions = 118,
        IndexExistingParentDir = 119,
        ShowPreviewPane = 120,
        UsePrefixSearch = 121,
        SupportedMessageClasses = 122,
        HighlightMode = 123,
        HighlightSingleColor = 124,
        HighlightCustomColors = 125,
        ShowResultsWhenNoQuery = 126,
        UserTypingRate = 127,
        UseWindowsMediaPlayer = 128,
        UseQuickTimePlayer = 129,
        LastVersionRun = 130,
        BlockWebPopups = 131,
        BlockPreviewPopups = 132,
        LoadFramesInMailPreview = 133,
        InstallFirefoxToolbar = 134,
        InstallIEToolbar = 135,
        UseRQMWinkeyShortcuts = 136,
        RQMWinKeyShortcut = 137,
        PauseIndexingWhenRunningOnBatteries = 138,
        AppUninstalled = 139,
        DisplayWelcomePage = 140,
        DoSilentSetup = 141,
        InitialDefaultIdentity = 142,
        HideSysTrayIcon = 143,
        // Seconds a document's conversion may take while it is indexed; 0 = no limit.
        DocumentConversionTimeout = 144,
        Count = 145
    };
};

struct DisplayKeys {
    enum : std::int32_t { ShowLogoInToolbar = 0, UseMoreResultBox = 1, Count = 2 };
};

struct SearchHistoryKeys {
    enum : std::int32_t { MaximumSearchesPerList = 0, Count = 1 };
};

struct RefreshKeys {
    enum : std::int32_t {
        Enabled = 0,
        Interval = 1,
        IntervalUnit = 2,
        LastRefreshTime = 3,
        NextRefreshTime = 4,
        Count = 5
    };
};

// A section whose keys come from a table of rows (name, type, default), in index order.
class TAppConfigSection : public Zem::TBaseConfigSection {
public:
    using TBaseConfigSection::TBaseConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

class TAppConfigGlobalConfigSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

class TAppConfigUserConfigSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

protected:
    // StartupTab: branding.ini [Application] MainToolbarDefaultSearchCategory, else
    // "TFilesSearchFrm".
    void InitDefaults() override;
};

class TAppConfigDisplayConfigSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

class TAppConfigSearchHistoryConfigSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

// IntervalUnit: 0 days, 1 hours, 2 minutes; the times are date-time values.
class TIndexRefreshConfigSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

// The toolbar settings the program shares with the integration library's bands (HKCU, the
// brand's base key followed by "\\Quor\\"); the program knows five of the keys, with the same
// defaults as the library (a value equal to the writer's default is not stored).
struct SystemKeys {
    enum : std::int32_t {
        SearchHistory = 0,
        InstalledComponents = 1,
        UseWinkeyShortcuts = 2,
        WinKeyShortcut = 3,
        KeepSearchHistory = 4,
        Count = 5
    };
};

class TAppConfigGlobalSystemSection : public TAppConfigSection {
public:
    using TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

// The process-wide toolbar settings section, made on the first call. The brand's toolbar INI
// file (branding line 21), when it exists, presets the keys of its "Config" section: a value
// that differs from the key's default is copied into the registry on every first creation.
TAppConfigGlobalSystemSection& GetToolbarConfig();
// Frees it (tests, after pointing the registry store elsewhere).
void FreeToolbarConfig();

// The refresh categories, by index.
enum TRefreshCategory : std::int32_t {
    kRefreshFiles = 0,
    kRefreshOutlook = 1,
    kRefreshOutlookExpress = 2,
    kRefreshThunderbird = 3,
    kRefreshEudora = 4,
    kRefreshContacts = 5,
    kRefreshFavoritesHistory = 6,
    kRefreshCategoryCount = 7
};
// "Files", "Outlook", "OutlookExpress", "Thunderbird", "Eudora", "Contacts", "FavoritesHistory".
const char* RefreshCategoryName(std::int32_t category);

class TAppConfig {
public:
    // The sections over the registry store under the brand's base key.
    TAppConfig();
    ~TAppConfig();
    TAppConfig(const TAppConfig&) = delete;
    TAppConfig& operator=(const TAppConfig&) = delete;

    TAppConfigGlobalConfigSection& GlobalSection() const { return *m_global; }
    TAppConfigUserConfigSection& UserSection() const { return *m_user; }
    TAppConfigDisplayConfigSection& DisplaySection() const { return *m_display; }
    TAppConfigSearchHistoryConfigSection& SearchHistorySection() const { return *m_history; }
    // Category 0 to 6; vcl::EListError for another.
    TIndexRefreshConfigSection& GetRefreshSection(std::int32_t category) const;

private:
    std::unique_ptr<TAppConfigGlobalConfigSection> m_global;
    std::unique_ptr<TAppConfigUserConfigSection> m_user;
    std::unique_ptr<TAppConfigDisplayConfigSection> m_display;
    std::unique_ptr<TAppConfigSearchHistoryConfigSection> m_history;
    std::array<std::unique_ptr<TIndexRefreshConfigSection>, kRefreshCategoryCount> m_refresh;
};

// The process-wide configuration, created on the first call. It is also the core library's
// configuration provider (the daily log's LogHistory, the user data folder).
TAppConfig& GetAppConfig();
// Frees it (the end of the program; tests, after pointing the registry store elsewhere); the
// next GetAppConfig makes a new one.
void FreeAppConfig();

// User settings asked for per document (the crawler's limits and lists, the conversion's
// timeout): the value read last is given again while this process has written no setting
// since and it is younger than kRecentSettingMs; a change made by another process shows
// within that time. Index: a UserKeys value. Thread-safe.
constexpr std::int64_t kRecentSettingMs = 1000;
std::int32_t RecentUserInteger(std::int32_t index);
bool RecentUserBoolean(std::int32_t index);
std::string RecentUserString(std::int32_t index);
// For tests: the clock of the values' age, in milliseconds (null: the monotonic clock).
void SetRecentSettingsClockForTests(std::int64_t (*nowMs)());

// The user data folder, ending with "/": the user key UserDataFolder; when that is empty, the
// brand's folder (absolute, or relative to $XDG_DATA_HOME), created and stored in the key; when
// the result is empty, not absolute or no longer exists, $XDG_DATA_HOME/TalvorenDesktopSearch/,
// stored in the key. Created where the rules say so; the default folder is created by its users.
std::string GetUserDataFolder();
// The user data folder followed by "Index/".
std::string GetIndexFolder();

// A dynamic array of Windows colours (0x00BBGGRR), streamed as the one binary property "Data"
// (a 32-bit count, then the colours, little-endian), written only when the array is not empty.
class TPersistentColorArray : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    void DefineProperties(vcl::TFiler& filer) override;
    void Assign(vcl::TPersistent* source) override;

    std::vector<std::uint32_t> Colors;
};

// Reads and writes such an object as a user-section value (its persisted properties); false
// when the value is absent or damaged.
bool ReadColorArray(Zem::TBaseConfigSection& section, const std::string& name,
                    TPersistentColorArray& colors);
bool WriteColorArray(Zem::TBaseConfigSection& section, const std::string& name,
                     TPersistentColorArray& colors);

constexpr std::array<std::uint32_t, 10> kBuiltInHighlightColors = {
    0x00B0FFFF, 0x00BFBFFF, 0x00FFE6B8, 0x00E9BDFF, 0x00E8FFB7,
    0x00B4E7FF, 0x00FFBBE9, 0x00B7FFB6, 0x00FFB9BA, 0x00B5FFE5};

// The ten keyword highlight colours: HighlightMode 1 gives HighlightSingleColor ten times;
// otherwise the colours of the user value "HighlightColors" (at most ten), the remaining places
// filled with the built-in colours of the same places.
void GetHighlightColors(TAppConfigUserConfigSection& user, std::array<std::uint32_t, 10>& colors);

}  // namespace App
