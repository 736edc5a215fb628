#include "app/setup/FirstTimeSetup.h"

#include <vector>

#include "Zem/ClassRepository.h"
#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/ZemRegistry.h"
#include "app/IndexingSources.h"
#include "app/InstallActions.h"
#include "app/IntegrationInstaller.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/RefreshRequests.h"
#include "queue/ExecutionQueue.h"
#include "queue/IndexRefresh.h"
#include "readers/MozillaProfiles.h"
#include "readers/extractors/ExtensionsClassifier.h"
#include "readers/mail/MailFolderTrees.h"
#include "services/ExternalBrowsers.h"
#include "vcl/Exception.h"

namespace App {

namespace reg = platform::registry;

namespace {

constexpr char kUserIDValue[] = "UserID";

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// A brand's [InitialIndexing] value: true and the choice when it is 0 or 1.
bool BrandChoice(const char* name, bool& choice) {
    std::int32_t value = -1;
    if (!ReadInitialIndexingChoice(name, value)) {
        return false;
    }
    choice = value == 1;
    return true;
}

bool AnyOf(std::initializer_list<std::int32_t> keys) {
    for (std::int32_t key : keys) {
        if (User().GetBoolean(key)) {
            return true;
        }
    }
    return false;
}

void SetAll(std::initializer_list<std::int32_t> keys, bool value) {
    for (std::int32_t key : keys) {
        User().SetBoolean(key, value);
    }
}

// The browsers of the favorites and history sources, in the order of IndexBrowser's values.
struct TBrowserSource {
    std::int32_t indexBrowser;
    std::int32_t favoritesKey;
    std::int32_t historyKey;
    bool (*installed)();
    bool (*isKind)(Services::TExternalWebBrowser&);
};

template <class TBrowser>
bool IsKind(Services::TExternalWebBrowser& browser) {
    return dynamic_cast<TBrowser*>(&browser) != nullptr;
}

bool NetscapeInstalled() {
    return Readers::IsNetscape6ExeInstalled() || Readers::IsNetscapeExeInstalled();
}

const TBrowserSource kBrowserSources[] = {
    {1, UserKeys::IndexFavoritesMozilla, UserKeys::IndexHistoryMozilla, Readers::IsMozillaInstalled,
     IsKind<Services::TWebBrowserMozilla>},
    {2, UserKeys::IndexFavoritesFirefox, UserKeys::IndexHistoryFirefox, Readers::IsFirefoxInstalled,
     IsKind<Services::TWebBrowserFirefox>},
    {3, UserKeys::IndexFavoritesNetscape, UserKeys::IndexHistoryNetscape, NetscapeInstalled,
     IsKind<Services::TWebBrowserNetscape>},
};

}  // namespace

TFirstTimeSetupOperation::TFirstTimeSetupOperation()
    : TIndexingOperation(IndexEngine::TopicBit(IndexEngine::otSpecial), IndexEngine::iopHigh) {}

vcl::TClass TFirstTimeSetupOperation::StaticClass() {
    static const vcl::TClassInfo info{"TFirstTimeSetupOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFirstTimeSetupOperation>, nullptr};
    return &info;
}

void RegisterFirstTimeSetupOperation() {
    Zem::RegisterRepositoryClass(TFirstTimeSetupOperation::StaticClass());
}

void TFirstTimeSetupOperation::Progress(std::int32_t step) {
    if (OnProgress) {
        OnProgress(step, kStepCount);
    }
}

bool TFirstTimeSetupOperation::Execute(std::uint32_t& /*delayMs*/) {
    if (User().GetBoolean(UserKeys::AppConfigured) ||
        User().GetInteger(UserKeys::LastVersionRun) != 0) {
        return true;
    }
    bool finished = true;
    // Each step on its own: one that fails leaves the others their defaults.
    const auto step = [this, &finished](std::int32_t number, const std::function<void()>& work) {
        try {
            work();
        } catch (const IndexEngine::EAssertionFailed&) {
            throw;
        } catch (const std::exception& error) {
            Zem::LogError(ClassName(),
                          "Setup step " + std::to_string(number) + " failed: " + error.what());
            finished = false;
        }
        Progress(number);
    };
    // The integration library is no component server here and no mail client registers the
    // program: the first step only resets the schedules.
    step(1, [this] {
        if (Refresh != nullptr) {
            Refresh->SetDefaultSchedule();
        }
    });
    // Outlook's stores are reached through no session here: it keeps its defaults.
    step(2, [] {});
    step(3, [] {
        if (Crawlers::IsOutlookExpressAvailable()) {
            Crawlers::SetDefaultOutlookExpressExcludeFolders();
        }
    });
    step(4, [] { ApplyDefaultEudoraFolderChoices(); });
    step(5, [] { ApplyDefaultMailFolderChoices(); });
    step(6, [] { Crawlers::DisableUnavailableContactSources(); });
    step(7, [] { Crawlers::TOptionFilesFrm::BuildDefaultIndexedFolders(false, false, 15); });
    step(8, [] { Readers::GetExtensionsClassifier().ResetToDefaults(); });
    step(9, [] {
        Crawlers::GetFileIndexingCtrl().ResetExtensionLists();
        SetDefaultBrowserSources();
    });
    return finished;
}

void SetDefaultBrowserSources() {
    // A list of its own: the browsers are looked for now, not as they were at the first use.
    Services::TWebBrowserList browsers;
    Services::TExternalWebBrowser* chosen = browsers.GetDefaultBrowser();
    const bool ieDefault =
        chosen != nullptr && IsKind<Services::TWebBrowserInternetExplorer>(*chosen);
    User().SetBoolean(UserKeys::IndexFavoritesIE, ieDefault);
    User().SetBoolean(UserKeys::IndexHistoryIE, ieDefault);
    std::int32_t indexBrowser = 0;
    bool chosenSet = false;
    for (const TBrowserSource& source : kBrowserSources) {
        const bool installed = source.installed();
        const bool isDefault = chosen != nullptr && source.isKind(*chosen);
        const bool on = installed && (isDefault || chosen == nullptr);
        User().SetBoolean(source.favoritesKey, on);
        User().SetBoolean(source.historyKey, on);
        if (on && !chosenSet) {
            indexBrowser = source.indexBrowser;
            chosenSet = isDefault;
        }
    }
    User().SetInteger(UserKeys::IndexBrowser, indexBrowser);
}

bool IsAnyMailSourceAvailable() {
    return Crawlers::IsOutlookAvailable() || Crawlers::IsOutlookExpressAvailable() ||
           Readers::IsThunderbirdMailAvailable() || Readers::IsEudoraAvailable();
}

bool GetInitialIndexEmails() {
    bool choice = AnyOf({UserKeys::IndexOutlookMails, UserKeys::IndexOutlookExpressMails,
                         UserKeys::IndexThunderbirdMails, UserKeys::IndexContactsOutlookExpress,
                         UserKeys::IndexContactsOutlook, UserKeys::IndexEudoraMails});
    BrandChoice("emails", choice);
    return choice && IsAnyMailSourceAvailable();
}

bool GetInitialIndexFavorites() {
    bool choice = AnyOf({UserKeys::IndexFavoritesIE, UserKeys::IndexFavoritesNetscape,
                         UserKeys::IndexFavoritesMozilla, UserKeys::IndexFavoritesFirefox});
    BrandChoice("favorites", choice);
    return choice;
}

bool GetInitialIndexHistory() {
    bool choice = AnyOf({UserKeys::IndexHistoryIE, UserKeys::IndexHistoryNetscape,
                         UserKeys::IndexHistoryMozilla, UserKeys::IndexHistoryFirefox});
    BrandChoice("history", choice);
    return choice;
}

bool GetInitialIndexFiles() {
    bool choice = User().GetBoolean(UserKeys::InitialSetupIndexAllFiles);
    BrandChoice("files", choice);
    return choice;
}

bool GetInitialInstallFirefoxToolbar() {
    if (IsFirefoxToolbarDisabledByBrand()) {
        return false;
    }
    bool choice = User().GetBoolean(UserKeys::InstallFirefoxToolbar);
    BrandChoice("FirefoxToolbar", choice);
    return choice && Readers::IsFirefoxInstalled();
}

bool GetInitialInstallIEToolbar() {
    if (IsIEToolbarDisabledByBrand()) {
        return false;
    }
    bool choice = User().GetBoolean(UserKeys::InstallIEToolbar);
    BrandChoice("IEToolbar", choice);
    return choice;
}

void ApplyIndexEmailsChoice(bool index) {
    if (!index) {
        SetAll({UserKeys::IndexOutlookMails, UserKeys::IndexOutlookExpressMails,
                UserKeys::IndexThunderbirdMails, UserKeys::IndexEudoraMails,
                UserKeys::IndexContactsOutlookExpress, UserKeys::IndexContactsOutlook,
                UserKeys::IndexContactsThunderbird},
               false);
    }
}

void ApplyIndexFavoritesChoice(bool index) {
    User().SetBoolean(UserKeys::ShowTabFavorites, IsCategoryVisibleByBrand("favorites"));
    if (!index) {
        SetAll({UserKeys::IndexFavoritesIE, UserKeys::IndexFavoritesMozilla,
                UserKeys::IndexFavoritesFirefox, UserKeys::IndexFavoritesNetscape},
               false);
        return;
    }
    switch (User().GetInteger(UserKeys::IndexBrowser)) {
        case 0:
            User().SetBoolean(UserKeys::IndexFavoritesIE, true);
            break;
        case 1:
            User().SetBoolean(UserKeys::IndexFavoritesMozilla, true);
            break;
        case 2:
            User().SetBoolean(UserKeys::IndexFavoritesFirefox, true);
            break;
        case 3:
            User().SetBoolean(UserKeys::IndexFavoritesNetscape, true);
            break;
        default:
            break;
    }
    User().SetBoolean(UserKeys::ShowTabFavorites, true);
}

void ApplyIndexHistoryChoice(bool index) {
    User().SetBoolean(UserKeys::ShowTabHistory, IsCategoryVisibleByBrand("history"));
    if (!index) {
        SetAll(
            {UserKeys::IndexHistoryIE, UserKeys::IndexHistoryMozilla, UserKeys::IndexHistoryFirefox,
             UserKeys::IndexHistoryNetscape, UserKeys::IndexHistoryOpera},
            false);
        return;
    }
    switch (User().GetInteger(UserKeys::IndexBrowser)) {
        case 0:
            User().SetBoolean(UserKeys::IndexHistoryIE, true);
            break;
        case 1:
            User().SetBoolean(UserKeys::IndexHistoryMozilla, true);
            break;
        case 2:
            User().SetBoolean(UserKeys::IndexHistoryFirefox, true);
            break;
        case 3:
            User().SetBoolean(UserKeys::IndexHistoryNetscape, true);
            break;
        case 4:
            User().SetBoolean(UserKeys::IndexHistoryOpera, true);
            break;
        default:
            break;
    }
    User().SetBoolean(UserKeys::ShowTabHistory, true);
}

void ApplyIndexFilesChoice(bool index) {
    if (!index) {
        Crawlers::TOptionFilesFrm::ResetIndexedFolders();
        Crawlers::TOptionFilesFrm::BuildDefaultIndexedFolders(true, true, 0);
    }
}

void ApplySetupChoices(bool showWelcomePage) {
    GetUserID(false);
    if (IsIEToolbarDisabledByBrand() || !User().GetBoolean(UserKeys::InstallIEToolbar)) {
        RunIntegrationAction(iaUninstallIEToolbar);
    } else {
        RunIntegrationAction(iaInstallIEToolbar);
    }
    if (!Readers::IsFirefoxInstalled() || IsFirefoxToolbarDisabledByBrand() ||
        !User().GetBoolean(UserKeys::InstallFirefoxToolbar)) {
        RunIntegrationAction(iaUninstallFirefoxToolbar);
    } else {
        RunIntegrationAction(iaInstallFirefoxToolbar);
    }
    RunIntegrationAction(iaInstallDeskbar);
    User().SetBoolean(UserKeys::AppConfigured, true);
    User().SetBoolean(UserKeys::DisplayWelcomePage, showWelcomePage);
    const std::pair<std::int32_t, const char*> tabs[] = {
        {UserKeys::ShowTabContacts, "contacts"}, {UserKeys::ShowTabEmails, "emails"},
        {UserKeys::ShowTabFiles, "files"},       {UserKeys::ShowTabMusic, "music"},
        {UserKeys::ShowTabPictures, "pictures"}, {UserKeys::ShowTabVideos, "videos"},
    };
    for (const auto& [key, name] : tabs) {
        User().SetBoolean(key, IsCategoryVisibleByBrand(name));
    }
    if (IsRememberSearchTermsDisabled()) {
        User().SetBoolean(UserKeys::RememberSearchedWords, false);
    }
    // "Start when I log on" as the set-up leaves it is what happens at the next log-on.
    ApplyAutostartChoice(Zem::GetCurrentModuleFileName());
}

void RunSilentSetup(IndexEngine::TIndexRefreshCtrl* refresh) {
    TFirstTimeSetupOperation setup;
    setup.Refresh = refresh;
    std::uint32_t delay = 0;
    setup.Execute(delay);
    const bool files = GetInitialIndexFiles();
    User().SetBoolean(UserKeys::InitialSetupIndexAllFiles, files);
    ApplyIndexFilesChoice(files);
    ApplyIndexEmailsChoice(GetInitialIndexEmails());
    ApplyIndexFavoritesChoice(GetInitialIndexFavorites());
    ApplyIndexHistoryChoice(GetInitialIndexHistory());
    User().SetBoolean(UserKeys::InstallFirefoxToolbar, GetInitialInstallFirefoxToolbar());
    User().SetBoolean(UserKeys::InstallIEToolbar, GetInitialInstallIEToolbar());
    User().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    ApplySetupChoices(false);
}

bool RepairEmptyDefaultLists() {
    if (!User().GetBoolean(UserKeys::AppConfigured)) {
        return false;
    }
    for (std::int32_t key : {UserKeys::IndexAsTextFileExtList, UserKeys::IndexByRefFileExtList,
                             UserKeys::VideoFileExtensionList, UserKeys::ImageFileExtensionList,
                             UserKeys::AudioFileExtensionList}) {
        if (!User().GetString(key).empty()) {
            return false;
        }
    }
    Crawlers::TFolderLines folders;
    Crawlers::TOptionFilesFrm::LoadIndexLocalFolders(folders);
    if (!folders.empty()) {
        return false;
    }
    Crawlers::TOptionFilesFrm::BuildDefaultIndexedFolders(false, false, 15);
    Readers::GetExtensionsClassifier().ResetToDefaults();
    Crawlers::GetFileIndexingCtrl().ResetExtensionLists();
    SetDefaultBrowserSources();
    User().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    return true;
}

std::string GetUserID(bool forceNew) {
    std::string id;
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ | reg::KEY_WRITE);
        if (!registry.TryOpenKey(GetBaseRegistryKey())) {
            return id;
        }
        platform::GUID guid{};
        if (forceNew || !registry.ValueExists(kUserIDValue) ||
            !TextToGuid(id = registry.ReadStringDef(kUserIDValue, std::string()), guid)) {
            id = CreateUserID();
        }
    } catch (const Zem::EZemRegistryException&) {
    }
    return id;
}

std::string CreateUserID() {
    platform::GUID guid{};
    if (!NewGuid(guid)) {
        return {};
    }
    const std::string id = GuidToText(guid);
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ | reg::KEY_WRITE);
        registry.OpenKey(GetBaseRegistryKey(), true);
        registry.WriteString(kUserIDValue, id);
    } catch (const Zem::EZemRegistryException&) {
        // Ignored: the identifier is made again next time.
    }
    return id;
}

}  // namespace App
