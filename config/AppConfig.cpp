#include "appconfig/AppConfig.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include "Zem/AppConfigProvider.h"
#include "Zem/ConfigStorage.h"
#include "Zem/ErrorLog.h"
#include "Zem/EscapeString.h"
#include "Zem/IniConfigStorage.h"
#include "Zem/IniFile.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarConfig.h"
#include "platform/ProgramFolders.h"
#include "platform/RegistryStore.h"
#include "vcl/Exception.h"
#include "vcl/Filer.h"

namespace App {

namespace reg = platform::registry;

namespace {

enum class TKeyType { kString, kInteger, kFloat, kBoolean };

// One key: its name, type and declared default (ordinal types; 0 for the others); a read-only
// key has no setter and is never streamed.
struct TKeyRow {
    const char* name;
    TKeyType type;
    std::int64_t def;
    bool readOnly = false;
};

const TKeyRow kGlobalRows[] = {
    {"RootFolder", TKeyType::kString, 0},
    {"LastVersionInstalled", TKeyType::kInteger, 0},
    {"LastSoftwareUpdate", TKeyType::kFloat, 0},
    {"SoftwareUpdateEnabled", TKeyType::kBoolean, 1},
    {"CheckForUpdateDayDelay", TKeyType::kInteger, 3},
    {"SoftwareUpdateShowDelay", TKeyType::kInteger, 1},
    {"ExcludedExtractorClasses", TKeyType::kString, 0},
    {"DisableOEMailIndexing", TKeyType::kBoolean, 0, true},
};

const TKeyRow kUserRows[] = {
    {"WindowPos", TKeyType::kString, 0},
    {"MusicGenresList", TKeyType::kString, 0},
    {"TheWebSearchList", TKeyType::kString, 0},
    {"TheWebLastCategory", TKeyType::kString, 0},
    {"UserDataFolder", TKeyType::kString, 0},
    {"MusicMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"MyComputerMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"ContactsMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"FilesMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"EmailsMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"VideosMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"PicturesMoreOptionsAvailable", TKeyType::kBoolean, 1},
    {"StartupTab", TKeyType::kString, 0},
    {"ShowTabWeb", TKeyType::kBoolean, 1},
    {"ShowTabComputer", TKeyType::kBoolean, 1},
    {"ShowTabMusic", TKeyType::kBoolean, 1},
    {"ShowTabPictures", TKeyType::kBoolean, 1},
    {"ShowTabVideos", TKeyType::kBoolean, 1},
    {"ShowTabEmails", TKeyType::kBoolean, 1},
    {"ShowTabContacts", TKeyType::kBoolean, 1},
    {"ShowTabFiles", TKeyType::kBoolean, 1},
    {"ShowTabFavorites", TKeyType::kBoolean, 1},
    {"ShowTabHistory", TKeyType::kBoolean, 1},
    {"UseKeywordsHighlightInPreview", TKeyType::kBoolean, 1},
    {"RememberSearchedWords", TKeyType::kBoolean, 1},
    {"GlobalIndexFolder", TKeyType::kString, 0},
    {"NewUserDataFolder", TKeyType::kString, 0},
    {"IndexBrowser", TKeyType::kInteger, 0},
    {"IndexFavoritesIE", TKeyType::kBoolean, 1},
    {"IndexFavoritesNetscape", TKeyType::kBoolean, 0},
    {"IndexFavoritesMozilla", TKeyType::kBoolean, 0},
    {"IndexFavoritesFirefox", TKeyType::kBoolean, 0},
    {"IndexFavoritesOpera", TKeyType::kBoolean, 0},
    {"IndexContactsOutlook", TKeyType::kBoolean, 1},
    {"IndexContactsOutlookExpress", TKeyType::kBoolean, 1},
    {"IndexContactsMSN", TKeyType::kBoolean, 0},
    {"IndexContactsOutlookGAL", TKeyType::kBoolean, 0},
    {"IndexContactsThunderbird", TKeyType::kBoolean, 1},
    {"IndexHistoryIE", TKeyType::kBoolean, 0},
    {"IndexHistoryMozilla", TKeyType::kBoolean, 0},
    {"IndexHistoryFirefox", TKeyType::kBoolean, 0},
    {"IndexHistoryNetscape", TKeyType::kBoolean, 0},
    {"IndexHistoryOpera", TKeyType::kBoolean, 0},
    {"IndexFilesMyDesktop", TKeyType::kInteger, 15},
    {"IndexFilesMyDocuments", TKeyType::kInteger, 15},
    {"IndexFilesMyMusic", TKeyType::kInteger, 7},
    {"IndexFilesMyPictures", TKeyType::kInteger, 7},
    {"IndexFilesMyVideos", TKeyType::kInteger, 7},
    {"IndexFilesMyRecent", TKeyType::kInteger, 0},
    {"VideoFileExtensionList", TKeyType::kString, 0},
    {"ImageFileExtensionList", TKeyType::kString, 0},
    {"AudioFileExtensionList", TKeyType::kString, 0},
    {"OLDExcludedFoldersList", TKeyType::kString, 0},
    {"PendingFileIndexInterval", TKeyType::kInteger, 10000},
    {"PendingOutlookMailMonitoringIndexInterval", TKeyType::kInteger, 10000},
    {"PendingOutlookFolderMonitoringIndexInterval", TKeyType::kInteger, 60000},
    {"AppConfigured", TKeyType::kBoolean, 0},
    {"AppInitialIndexingDone", TKeyType::kBoolean, 0},
    {"SkipDocumentsLargerThanXMB", TKeyType::kInteger, 50},
    {"SkipSmallPicture", TKeyType::kBoolean, 0},
    {"SkipShortAudio", TKeyType::kBoolean, 0},
    {"IndexAsTextFileExtList", TKeyType::kString, 0},
    {"IndexByRefFileExtList", TKeyType::kString, 0},
    {"DontIndexFileExtList", TKeyType::kString, 0},
    {"UseGDSPluginBridge", TKeyType::kBoolean, 0},
    {"HideSmallPictures", TKeyType::kBoolean, 1},
    {"HideSmallMusic", TKeyType::kBoolean, 1},
    {"DailyRefreshTime", TKeyType::kFloat, 0},
    {"BackgroundIndexingOnlyWhenUserInactive", TKeyType::kBoolean, 1},
    {"BackgroundIndexingInactiveDelay", TKeyType::kInteger, 120000},
    {"ForegroundIndexingOnlyWhenUserInactive", TKeyType::kBoolean, 1},
    {"ForegroundIndexingInactiveDelay", TKeyType::kInteger, 5000},
    {"LowResourcesIndexingInactiveDelay", TKeyType::kInteger, 2000},
    {"IndexStartupDelay", TKeyType::kInteger, 5000},
    {"TrayStartupDelay", TKeyType::kInteger, 300000},
    {"EnableFileMonitoring", TKeyType::kBoolean, 1},
    {"EnableOutlookMonitoring", TKeyType::kBoolean, 1},
    {"ForegroundIndexingSleepTimeBetweenItems", TKeyType::kInteger, 0},
    {"BackgroundIndexingSleepTimeBetweenItems", TKeyType::kInteger, 0},
    {"AllEmailFoldersFilteredOut", TKeyType::kBoolean, 0},
    {"EnableResultGrouping", TKeyType::kBoolean, 1},
    {"LogToDisk", TKeyType::kBoolean, 0},
    {"LogHistory", TKeyType::kInteger, 1},
    {"IndexingPausedByUser", TKeyType::kBoolean, 0},
    {"IndexOutlookMails", TKeyType::kBoolean, 1},
    {"IndexOutlookExpressMails", TKeyType::kBoolean, 1},
    {"IndexThunderbirdMails", TKeyType::kBoolean, 1},
    {"IndexEudoraMails", TKeyType::kBoolean, 1},
    {"TopicPriorities", TKeyType::kString, 0},
    {"ShowMinimizedToTrayWarning", TKeyType::kBoolean, 1},
    {"ShowLowDiskSpaceWarning", TKeyType::kBoolean, 1},
    {"ShowRefreshNowWarning", TKeyType::kBoolean, 1},
    {"ShowEncodingAutoSelectWarning", TKeyType::kBoolean, 0},
    {"ShowDeskbandActivationMessage", TKeyType::kBoolean, 0},
    {"RunAtStartup", TKeyType::kBoolean, 1},
    {"LockedFileRetryDelay", TKeyType::kInteger, 300000},
    {"NoMAPISessionRetryDelay", TKeyType::kInteger, 3600000},
    {"CommitThresholdTime", TKeyType::kInteger, 1800000},
    {"CommitThresholdDocCount", TKeyType::kInteger, 1000},
    {"InitialSetupIndexAllFiles", TKeyType::kBoolean, 1},
    {"SearchAsYouType", TKeyType::kBoolean, 1},
    {"EmailsSearchInAttachments", TKeyType::kBoolean, 1},
    {"OutlookToolbarEnabled", TKeyType::kBoolean, 0},
    {"KeepKeywordsInTabs", TKeyType::kBoolean, 1},
    {"AutoScrollToKeywordInPreview", TKeyType::kBoolean, 1},
    {"OutlookFolderTreeViewHeight", TKeyType::kInteger, 300},
    {"OutlookFolderTreeViewWidth", TKeyType::kInteger, 300},
    {"ShowHelpButton", TKeyType::kBoolean, 1},
    {"ThunderbirdProfileToUse", TKeyType::kString, 0},
    {"EudoraProfileToIndex", TKeyType::kString, 0},
    {"AutoSelectFirstResultOnSearch", TKeyType::kBoolean, 0},
    {"BackgroundIndexingOnlyWhenLowCPUUsage", TKeyType::kBoolean, 1},
    {"BackgroundIndexingCPUUsageRefreshDelayWinNT", TKeyType::kInteger, 1000},
    {"BackgroundIndexingCPUUsageMaxWinNT", TKeyType::kInteger, 40},
    {"BackgroundIndexingCPUUsageRefreshDelayWin9X", TKeyType::kInteger, 1000},
    {"BackgroundIndexingCPUUsageMaxWin9X", TKeyType::kInteger, 99},
    {"BackgroundIndexingCPUUsageSleepTimeWin9X", TKeyType::kInteger, 150},
    {"MyIntranetSearchList", TKeyType::kString, 0},
    {"ShowToolbarCaptions", TKeyType::kBoolean, 1},
    {"IndexExistingParentDir", TKeyType::kString, 0},
    {"ShowPreviewPane", TKeyType::kBoolean, 1},
    {"UsePrefixSearch", TKeyType::kBoolean, 1},
    {"SupportedMessageClasses", TKeyType::kString, 0},
    {"HighlightMode", TKeyType::kInteger, 2},
    {"HighlightSingleColor", TKeyType::kInteger, 11599871},
    {"HighlightCustomColors", TKeyType::kString, 0},
    {"ShowResultsWhenNoQuery", TKeyType::kBoolean, 0},
    {"UserTypingRate", TKeyType::kInteger, 1000},
    {"UseWindowsMediaPlayer", TKeyType::kBoolean, 1},
    {"UseQuickTimePlayer", TKeyType::kBoolean, 1},
    {"LastVersionRun", TKeyType::kInteger, 0},
    {"BlockWebPopups", TKeyType::kBoolean, 0},
    {"BlockPreviewPopups", TKeyType::kBoolean, 0},
    {"LoadFramesInMailPreview", TKeyType::kBoolean, 1},
    {"InstallFirefoxToolbar", TKeyType::kBoolean, 1},
    {"InstallIEToolbar", TKeyType::kBoolean, 1},
    {"UseRQMWinkeyShortcuts", TKeyType::kBoolean, 1},
    {"RQMWinKeyShortcut", TKeyType::kInteger, 67},
    {"PauseIndexingWhenRunningOnBatteries", TKeyType::kBoolean, 0},
    {"AppUninstalled", TKeyType::kBoolean, 0},
    {"DisplayWelcomePage", TKeyType::kBoolean, 0},
    {"DoSilentSetup", TKeyType::kBoolean, 0},
    {"InitialDefaultIdentity", TKeyType::kString, 0},
    {"HideSysTrayIcon", TKeyType::kBoolean, 0},
    {"DocumentConversionTimeout", TKeyType::kInteger, 60},
};

const TKeyRow kDisplayRows[] = {
    {"ShowLogoInToolbar", TKeyType::kBoolean, 1},
    {"UseMoreResultBox", TKeyType::kBoolean, 1},
};

const TKeyRow kSearchHistoryRows[] = {
    {"MaximumSearchesPerList", TKeyType::kInteger, 10},
};

// The integrations installed (bit 2: the taskbar band). The program and the library read and
// write this value alike, and a value equal to the writer's default is not stored: both sides
// need the same default, or each reads bits the other never wrote.
constexpr std::int32_t kInstalledComponentsDefault = 159;

const TKeyRow kSystemRows[] = {
    {"SearchHistory", TKeyType::kString, 0},
    {"InstalledComponents", TKeyType::kInteger, kInstalledComponentsDefault},
    {"UseWinkeyShortcuts", TKeyType::kBoolean, 1},
    {"WinKeyShortcut", TKeyType::kInteger, 83},
    {"KeepSearchHistory", TKeyType::kBoolean, 1},
};

// The integration library's toolbar section: every key of the bands, with the library's
// defaults (a key without a listed default reads false, 0 or empty).
const TKeyRow kLibraryToolbarRows[] = {
    {"SearchHistory", TKeyType::kString, 0},
    {"InstalledComponents", TKeyType::kInteger, kInstalledComponentsDefault},
    {"Language", TKeyType::kString, 0},
    {"Country", TKeyType::kString, 0},
    {"ZipCode", TKeyType::kString, 0},
    {"ResultsPerPage", TKeyType::kInteger, 10},
    {"AlwaysOpenSearchInNewWindow", TKeyType::kBoolean, 0},
    {"KeepSearchHistory", TKeyType::kBoolean, 1},
    {"CatVersion", TKeyType::kInteger, 11},
    {"DeskbandActivated", TKeyType::kBoolean, 0},
    {"AutoComplete", TKeyType::kBoolean, 0},
    {"DontShowPopupForm", TKeyType::kBoolean, 0},
    {"UseWinkeyShortcuts", TKeyType::kBoolean, 1},
    {"WinKeyShortcut", TKeyType::kInteger, 83},
    {"LastSelectedToolbarEngine", TKeyType::kString, 0},
    {"LastSelectedToolbarEngineDS", TKeyType::kString, 0},
    {"LastSelectedDeskbandEngine", TKeyType::kString, 0},
    {"LastSelectedPopupEngine", TKeyType::kString, 0},
    {"LastSelectedFlagsPopupEngine", TKeyType::kString, 0},
    {"LastDeskbandQuery", TKeyType::kString, 0},
    {"ClearQueryAfterSearch", TKeyType::kBoolean, 1},
    {"ShowCategorySelectionOnInputChange", TKeyType::kBoolean, 1},
    {"OutlookToolbarPosition", TKeyType::kString, 0},
    {"ShowPopupOnGetFocus", TKeyType::kBoolean, 1},
    {"SearchWebInDesktopIndexer", TKeyType::kBoolean, 1},
    {"HighlightSingleColor", TKeyType::kInteger, 12187647},
    {"HighlightCustomColors", TKeyType::kString, 0},
    {"HighlightModeIE", TKeyType::kInteger, 2},
    {"AutomaticHighlightIE", TKeyType::kBoolean, 1},
    {"AutomaticHighlightConcepts", TKeyType::kBoolean, 0},
    {"XML", TKeyType::kString, 0},
    {"XSL", TKeyType::kString, 0},
    {"XSLVersion", TKeyType::kInteger, 1},
    {"TempXSLVersion", TKeyType::kInteger, 0},
    {"ShowOptionsBtn", TKeyType::kBoolean, 1},
    {"ShowHighlightBtn", TKeyType::kBoolean, 1},
    {"ShowUpBtn", TKeyType::kBoolean, 0},
    {"ShowBrowseBtn", TKeyType::kBoolean, 0},
    {"ShowTrackBtn", TKeyType::kBoolean, 0},
    {"ShowHideShowResultBarBtn", TKeyType::kBoolean, 0},
    {"ShowKeywordsBtn", TKeyType::kBoolean, 1},
    {"ShowAdvancedBtn", TKeyType::kBoolean, 0},
    {"ShowAddEngineBtn", TKeyType::kBoolean, 1},
    {"ShowPopupBlockerBtn", TKeyType::kBoolean, 1},
    {"LiveSearchClickOption", TKeyType::kInteger, 1},
    {"PreviousHomepageURL", TKeyType::kString, 0},
    {"HomepageReplaced", TKeyType::kBoolean, 0},
    {"SiteNotFoundURL", TKeyType::kString, 0},
    {"NewVersionLocation", TKeyType::kString, 0},
    {"NewVersionSilentLocation", TKeyType::kString, 0},
    {"NewVersionSilentDonePage", TKeyType::kString, 0},
    {"NewToolbarVersion", TKeyType::kInteger, 0},
    {"UpdateTriggerTimestamp", TKeyType::kFloat, 0},
    {"SearchBarFormXPos", TKeyType::kInteger, -1000},
    {"SearchBarFormYPos", TKeyType::kInteger, -1000},
    {"ShortCuts", TKeyType::kString, 0},
    {"AlignToolbar", TKeyType::kBoolean, 1},
    {"QuorResultsUrl", TKeyType::kString, 0},
    {"QuorSearchUrl", TKeyType::kString, 0},
    {"QuorMainPageUrl", TKeyType::kString, 0},
    {"TalvorenMainPageUrl", TKeyType::kString, 0},
    {"AutoDetectSearchSites", TKeyType::kBoolean, 1},
    {"AutoDetectSearchSitesInPath", TKeyType::kBoolean, 0},
    {"AutoDetectSearchSitesInPOSTData", TKeyType::kBoolean, 1},
    {"BandActivatedForBuild", TKeyType::kInteger, 0},
    {"AskedToDeactivateScriptErrorNotifs", TKeyType::kBoolean, 0},
};
static_assert(std::size(kLibraryToolbarRows) == Integration::ToolbarKeys::Count);

const TKeyRow kRefreshRows[] = {
    {"Enabled", TKeyType::kBoolean, 1},       {"Interval", TKeyType::kInteger, 0},
    {"IntervalUnit", TKeyType::kInteger, 0},  {"LastRefreshTime", TKeyType::kFloat, 0},
    {"NextRefreshTime", TKeyType::kFloat, 0},
};

template <std::size_t N>
vcl::TPropertyTable MakeProperties(const TKeyRow (&rows)[N]) {
    vcl::TPropertyTable table;
    for (std::size_t i = 0; i < N; ++i) {
        const TKeyRow& row = rows[i];
        const auto index = static_cast<std::int32_t>(i);
        const auto section = [](vcl::TObject& o) -> Zem::TBaseConfigSection& {
            return static_cast<Zem::TBaseConfigSection&>(o);
        };
        vcl::TPropInfo info;
        info.name = row.name;
        switch (row.type) {
            case TKeyType::kString:
                info.kind = vcl::TTypeKind::tkString;
                info.getStr = [=](vcl::TObject& o) { return section(o).GetString(index); };
                info.setStr = [=](vcl::TObject& o, const std::string& v) {
                    section(o).SetString(index, v);
                };
                break;
            case TKeyType::kFloat:
                info.kind = vcl::TTypeKind::tkFloat;
                info.getFloat = [=](vcl::TObject& o) { return section(o).GetFloat(index); };
                info.setFloat = [=](vcl::TObject& o, double v) { section(o).SetFloat(index, v); };
                break;
            case TKeyType::kInteger:
            case TKeyType::kBoolean: {
                const bool boolean = row.type == TKeyType::kBoolean;
                info.kind = boolean ? vcl::TTypeKind::tkBoolean : vcl::TTypeKind::tkInteger;
                info.defaultValue = row.def;
                info.getOrd = [=](vcl::TObject& o) -> std::int64_t {
                    return boolean ? section(o).GetBoolean(index) : section(o).GetInteger(index);
                };
                info.setOrd = [=](vcl::TObject& o, std::int64_t v) {
                    if (boolean) {
                        section(o).SetBoolean(index, v != 0);
                    } else {
                        section(o).SetInteger(index, static_cast<std::int32_t>(v));
                    }
                };
                break;
            }
        }
        if (row.readOnly) {
            info.setStr = nullptr;
            info.setFloat = nullptr;
            info.setOrd = nullptr;
        }
        table.properties.push_back(std::move(info));
    }
    return table;
}

constexpr const char* kRefreshCategoryNames[kRefreshCategoryCount] = {
    "Files", "Outlook", "OutlookExpress", "Thunderbird", "Eudora", "Contacts", "FavoritesHistory"};

// The storage of a section: every operation under a lock of its own, over the registry key
// (created when written), with reads of the global, user, display and search-history sections
// overridden by a "CONFIGOVERRIDE" resource when the build carries one.
Zem::TBaseConfigStorageEx* MakeStorage(reg::HKEY root, const std::string& key, bool overridable) {
    auto* registry = new Zem::TRegistryConfigStorage(root, true, key);
    Zem::TBaseConfigStorage* inner = registry;
    if (overridable) {
        inner = new Zem::TRessourceOverridenRegistryConfigStorage(registry, "CONFIGOVERRIDE");
    }
    return new Zem::TThreadSafeConfigStorage(inner, true);
}

struct ConfigHolder {
    std::mutex mutex;
    std::atomic<TAppConfig*> config{nullptr};
};

ConfigHolder& Holder() {
    static ConfigHolder holder;
    return holder;
}

// What the core library reads of the configuration.
class TConfigProvider : public Zem::IAppConfigProvider {
public:
    std::int32_t LogHistory() override {
        return GetAppConfig().UserSection().GetInteger(UserKeys::LogHistory);
    }
    std::string UserDataFolder() override { return GetUserDataFolder(); }
};

void ReportDamagedSettingsFile(const std::string& fileName, int skippedLines) {
    Zem::LogError("AppConfig", "The settings file \"" + fileName +
                                   "\" is damaged: " + std::to_string(skippedLines) +
                                   " lines were skipped; their values read as defaults");
}

// The configuration is the core library's provider, and hears of damaged settings files, from
// the start of the program.
TConfigProvider g_provider;
[[maybe_unused]] const bool g_providerInstalled = [] {
    Zem::SetAppConfigProvider(&g_provider);
    reg::SetDamagedFileReporter(&ReportDamagedSettingsFile);
    return true;
}();

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// $XDG_DATA_HOME with a trailing "/", in place of the local application-data folder.
std::string LocalAppDataFolder() {
    return platform::DataHomeFolder();
}

// The brand's data folder: absolute as it is, otherwise under the local application-data
// folder (one leading separator dropped); created with its parents. Empty when not branded.
std::string BrandedUserDataFolder() {
    const std::string raw = ReadBrandingIniString("Application", "UserDataFolder");
    if (raw.empty()) {
        return std::string();
    }
    std::string folder = ReadBrandingUserDataFolder();
    if (raw[0] != '/') {
        if (folder[0] == '/') {
            folder.erase(0, 1);
        }
        folder = LocalAppDataFolder() + folder;
    }
    folder = WithSlash(folder);
    if (!platform::CreateFolders(folder)) {
        Zem::LogError("AppConfig", "The data folder \"" + folder + "\" could not be created");
    }
    return folder;
}

// The class of a section over its rows: one property table and class record per table.
template <const auto& Rows>
vcl::TClass SectionClass(const char* name) {
    static const vcl::TPropertyTable props = MakeProperties(Rows);
    static const vcl::TClassInfo info{name, TAppConfigSection::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

}  // namespace

vcl::TClass TAppConfigSection::StaticClass() {
    static const vcl::TClassInfo info{"TAppConfigSection", Zem::TBaseConfigSection::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

vcl::TClass TAppConfigGlobalConfigSection::StaticClass() {
    return SectionClass<kGlobalRows>("TAppConfigGlobalConfigSection");
}

vcl::TClass TAppConfigUserConfigSection::StaticClass() {
    return SectionClass<kUserRows>("TAppConfigUserConfigSection");
}

void TAppConfigUserConfigSection::InitDefaults() {
    std::string category;
    if (!GetBrandedDefaultSearchCategory(category)) {
        category = "TFilesSearchFrm";
    }
    SetStringDefault("StartupTab", Zem::Utf8ToWide(category));
}

vcl::TClass TAppConfigDisplayConfigSection::StaticClass() {
    return SectionClass<kDisplayRows>("TAppConfigDisplayConfigSection");
}

vcl::TClass TAppConfigSearchHistoryConfigSection::StaticClass() {
    return SectionClass<kSearchHistoryRows>("TAppConfigSearchHistoryConfigSection");
}

vcl::TClass TIndexRefreshConfigSection::StaticClass() {
    return SectionClass<kRefreshRows>("TIndexRefreshConfigSection");
}

vcl::TClass TAppConfigGlobalSystemSection::StaticClass() {
    return SectionClass<kSystemRows>("TAppConfigGlobalSystemSection");
}

namespace {

std::mutex g_toolbarMutex;
std::unique_ptr<TAppConfigGlobalSystemSection> g_toolbar;

// Copies the INI file's "Config" values that differ from their keys' defaults; an integer or
// Boolean key whose default is 0 or false is copied whenever the file names it. Keys the file
// does not name keep what is stored.
template <std::size_t N>
void ApplyToolbarIni(Zem::TBaseConfigSection& section, const std::string& file,
                     const TKeyRow (&rows)[N]) {
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    Zem::TMemIniFile ini(file);
    for (std::size_t n = 0; n < N; ++n) {
        const TKeyRow& row = rows[n];
        const auto i = static_cast<std::int32_t>(n);
        if (!ini.ValueExists("Config", row.name)) {
            continue;
        }
        switch (row.type) {
            case TKeyType::kString: {
                const std::string value = ini.ReadString("Config", row.name, "");
                if (!value.empty()) {
                    section.SetString(i, value);
                }
                break;
            }
            case TKeyType::kInteger: {
                const std::int32_t value =
                    ini.ReadInteger("Config", row.name, static_cast<std::int32_t>(row.def));
                if (value != row.def || row.def == 0) {
                    section.SetInteger(i, value);
                }
                break;
            }
            case TKeyType::kBoolean: {
                const bool value = ini.ReadBool("Config", row.name, row.def != 0);
                if (value != (row.def != 0) || row.def == 0) {
                    section.SetBoolean(i, value);
                }
                break;
            }
            case TKeyType::kFloat: {
                const std::string text = ini.ReadString("Config", row.name, "");
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                if (!text.empty() && end != nullptr && *end == '\0' && value != 0) {
                    section.SetFloat(i, value);
                }
                break;
            }
        }
    }
}

std::mutex g_libraryToolbarMutex;
std::unique_ptr<Integration::TAppConfigGlobalSystemSection> g_libraryToolbar;

}  // namespace

TAppConfigGlobalSystemSection& GetToolbarConfig() {
    std::lock_guard<std::mutex> lock(g_toolbarMutex);
    if (!g_toolbar) {
        auto section =
            std::make_unique<TAppConfigGlobalSystemSection>(new Zem::TThreadSafeConfigStorage(
                new Zem::TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, GetQuorRegistryKey()),
                true));
        ApplyToolbarIni(*section, GetBrandingConfigFile(kBrandingToolbarIniFile, ""), kSystemRows);
        g_toolbar = std::move(section);
    }
    return *g_toolbar;
}

void FreeToolbarConfig() {
    std::lock_guard<std::mutex> lock(g_toolbarMutex);
    g_toolbar.reset();
}

}  // namespace App

namespace Integration {

vcl::TClass TAppConfigGlobalSystemSection::StaticClass() {
    return App::SectionClass<App::kLibraryToolbarRows>("TAppConfigGlobalSystemSection");
}

void TAppConfigGlobalSystemSection::InitDefaults() {
    App::TAppConfigSection::InitDefaults();
    const std::string category =
        App::ReadBrandingIniString("Application", "DeskbarDefaultSearchCategory");
    if (category.empty()) {
        SetStringDefault("LastSelectedPopupEngine", u"theweb");
        return;
    }
    SetStringDefault("LastSelectedPopupEngine", Zem::Utf8ToWide(category));
    if (category != "theweb") {
        SetStringDefault("LastSelectedFlagsPopupEngine", u"quordesktopsearch");
    }
}

TAppConfigGlobalSystemSection& GetToolbarConfig() {
    std::lock_guard<std::mutex> lock(App::g_libraryToolbarMutex);
    if (!App::g_libraryToolbar) {
        auto section =
            std::make_unique<TAppConfigGlobalSystemSection>(new Zem::TThreadSafeConfigStorage(
                new Zem::TRegistryConfigStorage(App::reg::HKEY_CURRENT_USER, true,
                                                App::GetQuorRegistryKey()),
                true));
        App::ApplyToolbarIni(*section, App::GetBrandingConfigFile(App::kBrandingToolbarIniFile, ""),
                             App::kLibraryToolbarRows);
        App::g_libraryToolbar = std::move(section);
    }
    return *App::g_libraryToolbar;
}

void FreeToolbarConfig() {
    std::lock_guard<std::mutex> lock(App::g_libraryToolbarMutex);
    App::g_libraryToolbar.reset();
}

}  // namespace Integration

namespace App {

const char* RefreshCategoryName(std::int32_t category) {
    if (category < 0 || category >= kRefreshCategoryCount) {
        return "";
    }
    return kRefreshCategoryNames[category];
}

TAppConfig::TAppConfig() {
    const std::string base = GetBaseRegistryKey();
    m_global = std::make_unique<TAppConfigGlobalConfigSection>(
        MakeStorage(reg::HKEY_LOCAL_MACHINE, base, true));
    m_user = std::make_unique<TAppConfigUserConfigSection>(
        MakeStorage(reg::HKEY_CURRENT_USER, base, true));
    m_display = std::make_unique<TAppConfigDisplayConfigSection>(
        MakeStorage(reg::HKEY_CURRENT_USER, base + "\\Display", true));
    m_history = std::make_unique<TAppConfigSearchHistoryConfigSection>(
        MakeStorage(reg::HKEY_CURRENT_USER, base + "\\SearchHistory", true));
    for (std::int32_t i = 0; i < kRefreshCategoryCount; ++i) {
        m_refresh[static_cast<std::size_t>(i)] = std::make_unique<TIndexRefreshConfigSection>(
            MakeStorage(reg::HKEY_CURRENT_USER, base + "\\Autoupdates\\" + kRefreshCategoryNames[i],
                        false));
    }
}

TAppConfig::~TAppConfig() = default;

TIndexRefreshConfigSection& TAppConfig::GetRefreshSection(std::int32_t category) const {
    if (category < 0 || category >= kRefreshCategoryCount) {
        throw vcl::EListError(vcl::FormatText("List index out of bounds (%d)", category));
    }
    return *m_refresh[static_cast<std::size_t>(category)];
}

TAppConfig& GetAppConfig() {
    ConfigHolder& holder = Holder();
    TAppConfig* config = holder.config.load(std::memory_order_acquire);
    if (config != nullptr) {
        return *config;
    }
    std::lock_guard lock(holder.mutex);
    config = holder.config.load(std::memory_order_relaxed);
    if (config == nullptr) {
        config = new TAppConfig();
        holder.config.store(config, std::memory_order_release);
    }
    return *config;
}

namespace {

enum class TRecentKind { kInteger, kBoolean, kString };

struct TRecentValue {
    std::uint64_t changeCount = 0;
    std::int64_t readMs = 0;
    std::int32_t number = 0;
    std::string text;
};

struct TRecentSettings {
    std::mutex mutex;
    std::map<std::pair<std::int32_t, TRecentKind>, TRecentValue> values;
    std::int64_t (*clock)() = nullptr;
};

TRecentSettings& RecentSettings() {
    static TRecentSettings* settings = new TRecentSettings();
    return *settings;
}

std::int64_t RecentNowMs(const TRecentSettings& settings) {
    if (settings.clock != nullptr) {
        return settings.clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ForgetRecentSettings() {
    TRecentSettings& settings = RecentSettings();
    std::lock_guard lock(settings.mutex);
    settings.values.clear();
}

// The value kept for the key, or read through `read` into it when it is out of date.
template <typename Read>
const TRecentValue RecentValue(std::int32_t index, TRecentKind kind, Read read) {
    TRecentSettings& settings = RecentSettings();
    // The count first: a write that lands while the value is read makes it out of date.
    const std::uint64_t changes = reg::LocalChangeCount();
    {
        std::lock_guard lock(settings.mutex);
        const auto it = settings.values.find({index, kind});
        if (it != settings.values.end() && it->second.changeCount == changes) {
            const std::int64_t age = RecentNowMs(settings) - it->second.readMs;
            if (age >= 0 && age < kRecentSettingMs) {
                return it->second;
            }
        }
    }
    TRecentValue value;
    value.changeCount = changes;
    read(value);
    std::lock_guard lock(settings.mutex);
    value.readMs = RecentNowMs(settings);
    settings.values[{index, kind}] = value;
    return value;
}

}  // namespace

std::int32_t RecentUserInteger(std::int32_t index) {
    return RecentValue(index, TRecentKind::kInteger,
                       [index](TRecentValue& value) {
                           value.number = GetAppConfig().UserSection().GetInteger(index);
                       })
        .number;
}

bool RecentUserBoolean(std::int32_t index) {
    return RecentValue(index, TRecentKind::kBoolean, [index](TRecentValue& value) {
               value.number = GetAppConfig().UserSection().GetBoolean(index) ? 1 : 0;
           }).number != 0;
}

std::string RecentUserString(std::int32_t index) {
    return RecentValue(index, TRecentKind::kString,
                       [index](TRecentValue& value) {
                           value.text = GetAppConfig().UserSection().GetString(index);
                       })
        .text;
}

void SetRecentSettingsClockForTests(std::int64_t (*nowMs)()) {
    TRecentSettings& settings = RecentSettings();
    std::lock_guard lock(settings.mutex);
    settings.clock = nowMs;
    settings.values.clear();
}

void FreeAppConfig() {
    {
        ConfigHolder& holder = Holder();
        std::lock_guard lock(holder.mutex);
        delete holder.config.exchange(nullptr);
    }
    ForgetRecentSettings();
}

std::string GetUserDataFolder() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    std::string folder = user.GetString(UserKeys::UserDataFolder);
    if (folder.empty()) {
        folder = BrandedUserDataFolder();
        if (!folder.empty()) {
            user.SetString(UserKeys::UserDataFolder, folder);
        }
    }
    // Only an absolute folder that exists is kept (a relative one would follow the working
    // folder).
    if (!folder.empty() && folder[0] == '/' && FolderExists(folder)) {
        return WithSlash(folder);
    }
    const std::string stored = folder;
    folder = LocalAppDataFolder() + platform::kProgramFolderName + "/";
    if (stored != folder) {
        user.SetString(UserKeys::UserDataFolder, folder);
    }
    return folder;
}

std::string GetIndexFolder() {
    return GetUserDataFolder() + "Index/";
}

vcl::TClass TPersistentColorArray::StaticClass() {
    static const vcl::TClassInfo info{"TPersistentColorArray", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

void TPersistentColorArray::Assign(vcl::TPersistent* source) {
    if (auto* other = dynamic_cast<TPersistentColorArray*>(source)) {
        Colors = other->Colors;
        return;
    }
    vcl::TPersistent::Assign(source);
}

void TPersistentColorArray::DefineProperties(vcl::TFiler& filer) {
    const auto read = [this](vcl::TStream& stream) {
        std::uint8_t head[4];
        stream.ReadBuffer(head, 4);
        const std::uint32_t count = head[0] | (head[1] << 8) | (head[2] << 16) |
                                    (static_cast<std::uint32_t>(head[3]) << 24);
        // The count is checked against the bytes that are there before anything is allocated.
        if (static_cast<std::uint64_t>(count) * 4 >
            static_cast<std::uint64_t>(stream.GetSize() - stream.GetPosition())) {
            throw vcl::EReadError("Colour array count exceeds its data");
        }
        std::vector<std::uint32_t> colors(count);
        for (std::uint32_t& color : colors) {
            std::uint8_t bytes[4];
            stream.ReadBuffer(bytes, 4);
            color = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                    (static_cast<std::uint32_t>(bytes[3]) << 24);
        }
        Colors = std::move(colors);
    };
    const auto write = [this](vcl::TStream& stream) {
        std::vector<std::uint8_t> bytes;
        const auto put = [&bytes](std::uint32_t v) {
            for (int shift = 0; shift < 32; shift += 8) {
                bytes.push_back(static_cast<std::uint8_t>(v >> shift));
            }
        };
        put(static_cast<std::uint32_t>(Colors.size()));
        for (std::uint32_t color : Colors) {
            put(color);
        }
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    };
    filer.DefineBinaryProperty("Data", read, write, !Colors.empty());
}

bool ReadColorArray(Zem::TBaseConfigSection& section, const std::string& name,
                    TPersistentColorArray& colors) {
    vcl::TMemoryStream stream;
    if (!section.ReadStream(name, stream)) {
        return false;
    }
    stream.SetPosition(0);
    try {
        vcl::TReader reader(stream, 4096);
        while (!reader.EndOfList()) {
            reader.ReadProperty(colors);
        }
        reader.ReadListEnd();
        return true;
    } catch (const vcl::Exception& e) {
        Zem::LogError("AppConfig", "The value \"" + name + "\" is damaged: " + e.Message());
        return false;
    }
}

bool WriteColorArray(Zem::TBaseConfigSection& section, const std::string& name,
                     TPersistentColorArray& colors) {
    vcl::TMemoryStream stream;
    {
        vcl::TWriter writer(stream, 4096);
        writer.WriteProperties(colors);
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    return section.WriteStream(name, &stream);
}

void GetHighlightColors(TAppConfigUserConfigSection& user, std::array<std::uint32_t, 10>& colors) {
    if (user.GetInteger(UserKeys::HighlightMode) == 1) {
        colors.fill(static_cast<std::uint32_t>(user.GetInteger(UserKeys::HighlightSingleColor)));
        return;
    }
    colors = kBuiltInHighlightColors;
    TPersistentColorArray stored;
    if (ReadColorArray(user, "HighlightColors", stored)) {
        std::copy_n(stored.Colors.begin(), std::min<std::size_t>(stored.Colors.size(), 10),
                    colors.begin());
    }
}

}  // namespace App
