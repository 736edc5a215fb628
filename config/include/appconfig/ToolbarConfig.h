// The integration library's view of the toolbar settings that its search bands keep (HKCU, the
// brand's base key followed by "\\Quor\\"): all 66 keys with the library's defaults, the
// brand's INI presets and the default popup engine of the brand. The program's smaller view of
// the same key is App::GetToolbarConfig.
// Thread-safe: creation is serialised, and every storage operation takes the storage's lock.
#pragma once

#include <cstdint>

#include "appconfig/AppConfig.h"

namespace Integration {

struct ToolbarKeys {
    enum : std::int32_t {
        SearchHistory = 0,
        InstalledComponents = 1,
        Language = 2,
        Country = 3,
        ZipCode = 4,
        ResultsPerPage = 5,
        AlwaysOpenSearchInNewWindow = 6,
        KeepSearchHistory = 7,
        CatVersion = 8,
        DeskbandActivated = 9,
        AutoComplete = 10,
        DontShowPopupForm = 11,
        UseWinkeyShortcuts = 12,
        WinKeyShortcut = 13,
        LastSelectedToolbarEngine = 14,
        LastSelectedToolbarEngineDS = 15,
        LastSelectedDeskbandEngine = 16,
        LastSelectedPopupEngine = 17,
        LastSelectedFlagsPopupEngine = 18,
        LastDeskbandQuery = 19,
        ClearQueryAfterSearch = 20,
        ShowCategorySelectionOnInputChange = 21,
        OutlookToolbarPosition = 22,
        ShowPopupOnGetFocus = 23,
        SearchWebInDesktopIndexer = 24,
        HighlightSingleColor = 25,
        HighlightCustomColors = 26,
        HighlightModeIE = 27,
        AutomaticHighlightIE = 28,
        AutomaticHighlightConcepts = 29,
        XML = 30,
        XSL = 31,
        XSLVersion = 32,
        TempXSLVersion = 33,
        ShowOptionsBtn = 34,
        ShowHighlightBtn = 35,
        ShowUpBtn = 36,
        ShowBrowseBtn = 37,
        ShowTrackBtn = 38,
        ShowHideShowResultBarBtn = 39,
        ShowKeywordsBtn = 40,
        ShowAdvancedBtn = 41,
        ShowAddEngineBtn = 42,
        ShowPopupBlockerBtn = 43,
        LiveSearchClickOption = 44,
        PreviousHomepageURL = 45,
        HomepageReplaced = 46,
        SiteNotFoundURL = 47,
        NewVersionLocation = 48,
        NewVersionSilentLocation = 49,
        NewVersionSilentDonePage = 50,
        NewToolbarVersion = 51,
        UpdateTriggerTimestamp = 52,
        SearchBarFormXPos = 53,
        SearchBarFormYPos = 54,
        ShortCuts = 55,
        AlignToolbar = 56,
        QuorResultsUrl = 57,
        QuorSearchUrl = 58,
        QuorMainPageUrl = 59,
        TalvorenMainPageUrl = 60,
        AutoDetectSearchSites = 61,
        AutoDetectSearchSitesInPath = 62,
        AutoDetectSearchSitesInPOSTData = 63,
        BandActivatedForBuild = 64,
        AskedToDeactivateScriptErrorNotifs = 65,
        Count = 66
    };
};

class TAppConfigGlobalSystemSection : public App::TAppConfigSection {
public:
    using App::TAppConfigSection::TAppConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

protected:
    // The brand's [Application] DeskbarDefaultSearchCategory becomes the default of
    // LastSelectedPopupEngine (and, unless it is "theweb", "quordesktopsearch" that of
    // LastSelectedFlagsPopupEngine); without it the popup engine defaults to "theweb".
    void InitDefaults() override;
};

// The process-wide section, made on the first call. The brand's toolbar INI file (branding line
// 21), when it exists, presets keys from its "Config" section on every first creation: a key
// the file names is copied when it differs from the key's default, and an integer or Boolean
// key whose default is 0 or false always; keys the file does not name are left as stored.
TAppConfigGlobalSystemSection& GetToolbarConfig();
// Frees it (tests, after pointing the registry store elsewhere).
void FreeToolbarConfig();

}  // namespace Integration
