#include "services/update/UpdateController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "Zem/FileHelpers.h"
#include "Zem/PendingFileActions.h"
#include "Zem/RegistryPaths.h"
#include "Zem/SystemHelpers.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/VersionInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Launch.h"
#include "services/reports/StreamScrambler.h"
#include "services/reports/UsageReporting.h"
#include "services/update/SignatureVerifier.h"
#include "services/update/UpdateInformation.h"

namespace Services::Update {

namespace reg = platform::registry;
using S = TUpdateStatus;

const char kBuiltInPublicKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAp2YepSdsb4Wu9XqRZCZX\n"
    "gqLbFJhX6wOASRl49RJulhwmG+xuGXJMmFmq6BDElgnuQJib15zGhKLRQ6jsz4r8\n"
    "Kf6YTlculbDwSHP9EdeVWQlmGC+fJlhf7xcAbLhBqGGw4aZOggtS4zUBDOUY0eoi\n"
    "DJAjHb83UcwqQ+0rvLQSDW98DgTmpwkv2OzIXf2Wl5Vc43bIAUBvn4G+TMJbSdeO\n"
    "hfIu4xIDElolcCJpCI4pcDSwBf4d1kFt4AzG2oqia9/M4MmaBA6vpfL4CjlmiNb7\n"
    "MS9HeCvAxStRDAcqTZXq+8+GJbDGWOITsMOE/2Ph+w/J1AMN+OGpmwJ4tb+xnKvy\n"
    "gQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

namespace {

constexpr const char kBuiltInUpdateAddress[] = "http://update.talvoren.com/softwareupdates/";

double& TodayOverride() {
    static double today = 0;
    return today;
}

int& UserCanUpdateOverride() {
    static int canUpdate = -1;
    return canUpdate;
}

std::string& ProgramFolderOverride() {
    static std::string folder;
    return folder;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- Settings ----

std::string TUpdaterSettings::Key() const {
    return App::GetBaseRegistryKey() + "\\System";
}

std::string TUpdaterSettings::GetString(const char* name) const {
    Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    std::string value;
    if (r.TryOpenKey(Key())) {
        r.TryReadString(name, value);
    }
    return value;
}

std::int32_t TUpdaterSettings::GetInteger(const char* name, std::int32_t def) const {
    Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    std::int32_t value = def;
    if (!r.TryOpenKey(Key()) || !r.TryReadInteger(name, value)) {
        return def;
    }
    return value;
}

bool TUpdaterSettings::GetBoolean(const char* name, bool def) const {
    return GetInteger(name, def ? 1 : 0) != 0;
}

// Dates are stored as whole day numbers.
double TUpdaterSettings::GetDate(const char* name) const {
    return GetInteger(name, 0);
}

void TUpdaterSettings::SetString(const char* name, const std::string& value) {
    if (!Writable) {
        return;
    }
    try {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(Key(), true);
        r.WriteString(name, value);
    } catch (const vcl::Exception&) {
    }
}

void TUpdaterSettings::SetInteger(const char* name, std::int32_t value) {
    if (!Writable) {
        return;
    }
    try {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(Key(), true);
        r.WriteInteger(name, value);
    } catch (const vcl::Exception&) {
    }
}

void TUpdaterSettings::SetBoolean(const char* name, bool value) {
    SetInteger(name, value ? 1 : 0);
}

void TUpdaterSettings::SetDate(const char* name, double value) {
    SetInteger(name, static_cast<std::int32_t>(std::floor(value)));
}

std::unique_ptr<TSoftwareComponentItem> TUpdaterSettings::LoadUpdateData() const {
    Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    vcl::TMemoryStream stream;
    if (!r.TryOpenKey(Key()) || !r.TryReadBinaryStream("UpdateData", stream)) {
        return nullptr;
    }
    TUpdateInformationStream reader("");
    reader.Text = Reports::TIAEncryption().Decode(std::string(
        static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize())));
    TSoftwareComponentList list(true);
    reader.LoadComponents(list);
    if (list.Count() != 1) {
        return nullptr;
    }
    auto entry = std::unique_ptr<TSoftwareComponentItem>(list.Extract(0));
    entry->Owner = nullptr;
    entry->SoftwareUpdate = true;
    entry->CurrentStatus = S::usNewVersionAvailable;
    return entry;
}

void TUpdaterSettings::SaveUpdateData(const TSoftwareComponentItem& entry) {
    if (!Writable) {
        return;
    }
    // The entry as one component of a description, scrambled.
    TSoftwareComponentList list(false);
    TSoftwareComponentItem copy;
    CopyComponentItem(entry, copy);
    copy.SoftwareUpdate = false;
    copy.NewStatus = S::usInstall;
    list.Add(&copy);
    TUpdateInformationStream writer("");
    writer.SaveComponents(list, true);
    // Attributes the writer leaves out travel in the text too.
    const std::string extra =
        " nouserprompt=\"" + std::string(entry.NoUserPrompt ? "true" : "false") + "\" isonline=\"" +
        (entry.EffectiveUpdateFileType() == TUpdateFileType::ufHttp ? "true" : "false") + "\"";
    std::string text = writer.Text;
    const std::size_t at = text.find("\t<component\r\n");
    if (at != std::string::npos) {
        text.insert(at + 11, extra);
    }
    const std::string scrambled = Reports::TIAEncryption().Encode(text);
    try {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(Key(), true);
        vcl::TMemoryStream stream;
        stream.WriteBuffer(scrambled.data(), static_cast<std::int32_t>(scrambled.size()));
        r.WriteBinaryStream("UpdateData", stream, false);
    } catch (const vcl::Exception&) {
    }
}

// ---- The controller ----

void TDesktopSearchSoftwareUpdaterCtrl::SetTodayForTesting(double today) {
    TodayOverride() = today;
}

void TDesktopSearchSoftwareUpdaterCtrl::SetProgramFolderForTesting(const std::string& folder) {
    ProgramFolderOverride() = folder;
}

double TDesktopSearchSoftwareUpdaterCtrl::Today() const {
    if (TodayOverride() != 0) {
        return TodayOverride();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    const std::time_t noon = ::timegm(&local);
    return std::floor(static_cast<double>(noon) / 86400.0) + 25569.0;
}

void TDesktopSearchSoftwareUpdaterCtrl::SetUserCanUpdateForTesting(int canUpdate) {
    UserCanUpdateOverride() = canUpdate;
}

bool TDesktopSearchSoftwareUpdaterCtrl::UserCanUpdate() {
    if (UserCanUpdateOverride() >= 0) {
        return UserCanUpdateOverride() != 0;
    }
    // The user may update when the program's folder is the user's to change.
    std::string folder;
    Zem::GetGlobalFolderPath(1, folder);
    return ::access(folder.c_str(), W_OK) == 0;
}

TDesktopSearchSoftwareUpdaterCtrl::TDesktopSearchSoftwareUpdaterCtrl(IOwnerThread& owner,
                                                                     std::int32_t dayDelay)
    : m_owner(owner),
      m_dayDelay(dayDelay),
      m_updater(std::make_unique<TSoftwareUpdater>(owner)),
      m_silentDownloader(owner),
      m_settings(UserCanUpdate() || UserIsPowerUser()) {
    try {
        App::TTalvorenVersionInfo info;
        const std::string& version = info.ProductVersion;
        m_versionText = Reports::ProductVersionNumber(version);
        const std::size_t first = version.find(' ');
        const std::size_t last = version.rfind(' ');
        if (first != std::string::npos && last > first) {
            m_languageCode = version.substr(last + 1, 3);
        }
        m_buildNumber = info.BuildNumber;
    } catch (const vcl::Exception&) {
    }
    m_silentDownloader.OnDone = [this] {
        if (!m_silentDownloadFailed && !m_silentDownloader.Files.empty()) {
            // Both the installer and its signature are there: it may start at the next start.
            m_settings.SetBoolean("SoftwareUpdateToInstall", true);
            m_settings.SetString("SoftwareUpdateFile", m_silentDownloader.TargetFolder +
                                                           m_silentDownloader.Files[0].FileName);
            m_silentDownloader.Files.clear();
        }
        m_silentDownloadFailed = false;
    };
    m_silentDownloader.OnError = [this](const std::string&, const std::string&, std::int32_t) {
        m_silentDownloadFailed = true;
    };
    if (m_settings.Writable) {
        m_settings.SetString("AppId", kApplicationGuid);
        m_settings.SetInteger("BuildNumber", std::atoi(m_buildNumber.c_str()));
        const std::string stale = m_settings.GetString("SoftwareUpdateFile");
        if (!stale.empty() && !m_settings.GetBoolean("SoftwareUpdateToInstall")) {
            try {
                Zem::DeleteFileNowOrOnReboot(stale);
                Zem::DeleteFileNowOrOnReboot(stale + ".sig");
            } catch (const vcl::Exception&) {
            }
            m_settings.SetString("SoftwareUpdateFile", std::string());
        }
    }
    m_updater->Initialize(m_languageCode.empty() ? "eng" : m_languageCode, Zem::GetTempFolder(),
                          App::GetBrandingCompanyRegistryKey(), m_settings.Writable);
    m_updater->UseSignedFiles = true;
    m_updater->OnGetPublicKey = [this](std::string& key) { LoadPublicKey(key); };
    if (TApplicationInfo* app = m_updater->FindApplication(kApplicationGuid);
        app != nullptr && App::GetBrandingSUDOff()) {
        SetUpdateSource(app);
    }
    m_sourceLink = Zem::GetNotificationCtrl().NewLink(
        kNotifyApplicationInformationChanged, kNotifyApplicationInformationChanged,
        Zem::MakeNotifyHandler<&TDesktopSearchSoftwareUpdaterCtrl::UpdateSourceChanged>(this),
        nullptr);
    Zem::GetNotificationCtrl().AddLink(m_sourceLink);
}

TDesktopSearchSoftwareUpdaterCtrl::~TDesktopSearchSoftwareUpdaterCtrl() {
    UnregisterCheck();
    Zem::GetNotificationCtrl().RemoveLink(m_sourceLink);
}

void TDesktopSearchSoftwareUpdaterCtrl::LoadPublicKey(std::string& key) const {
    key.clear();
    const std::string file = App::GetBrandingFolder() + "PublicKeyBase.key";
    if (FileExists(file) && platform::ReadWholeFile(file, key)) {
        return;
    }
    // Never a value of the settings: they are the user's to change, and the key decides
    // which code runs.
    key = kBuiltInPublicKey;
}

void TDesktopSearchSoftwareUpdaterCtrl::SetUpdateSource(TApplicationInfo* application) {
    m_updater->ClearSources();
    const bool off = App::GetBrandingSUDOff();
    std::string address =
        application != nullptr ? application->UpdateInformationPath() : std::string();
    if (address.empty()) {
        address = off ? App::GetBrandingConfigLine(11, kBuiltInUpdateAddress)
                      : App::GetSoftwareUpdateAddress();
        if (address.empty()) {
            address = kBuiltInUpdateAddress;
        }
    }
    std::string file =
        application != nullptr ? application->UpdateInformationFile() : std::string();
    if (file.empty()) {
        file = off ? App::GetBrandingConfigLine(12, "desktopsearchupdateinfo.scuf")
                   : Reports::GetClientSideReporting().CollectReport("Search");
    }
    m_updater->AddSource(address, TUpdateFileType::ufHttp, file);
}

bool TDesktopSearchSoftwareUpdaterCtrl::CheckDelayPassed(std::int32_t days, double last) const {
    return (m_settings.GetBoolean("SoftwareUpdateEnabled", true) && last + days <= Today()) ||
           last == 0;
}

void TDesktopSearchSoftwareUpdaterCtrl::Register(std::int32_t id, Zem::TNotifyHandler handler) {
    Zem::TNotifyLink* link = Zem::GetNotificationCtrl().NewLink(id, id, handler, nullptr);
    Zem::GetNotificationCtrl().AddLink(link);
    m_checkLinks.push_back(link);
}

void TDesktopSearchSoftwareUpdaterCtrl::UnregisterCheck() {
    for (Zem::TNotifyLink*& link : m_checkLinks) {
        Zem::GetNotificationCtrl().RemoveLink(link);
    }
    m_checkLinks.clear();
}

void TDesktopSearchSoftwareUpdaterCtrl::CheckForUpdates(bool force, bool userRequested) {
    if (m_checking) {
        // A check that must be made (an activation's, the user's) waits for the running one
        // and starts when it ends, instead of being dropped.
        if (force) {
            m_queuedCheck = true;
            m_queuedUserRequested = m_queuedUserRequested || userRequested;
        }
        return;
    }
    m_userRequested = userRequested;
    // With automatic checks switched off by the user, nothing goes out unless asked for (not
    // even a first check: the request carries the user's identifier).
    if (!force && (!m_settings.GetBoolean("SoftwareUpdateEnabled", true) ||
                   !CheckDelayPassed(App::GetBrandedCheckForUpdateDayDelay(m_dayDelay),
                                     m_settings.GetDate("LastSoftwareUpdate")))) {
        if (Windows.postUpdateAvailable) {
            Windows.postUpdateAvailable(m_userRequested, m_settings.GetBoolean("UpdateAvailable"));
        }
        return;
    }
    m_checking = true;
    // A check that follows the one just ended keeps its handlers: handlers added while the
    // end's notice is being delivered would receive that notice too.
    if (m_checkLinks.empty()) {
        Register(kNotifyAllDone,
                 Zem::MakeNotifyHandler<&TDesktopSearchSoftwareUpdaterCtrl::CheckDone>(this));
        Register(kNotifyAllDoneWithErrors,
                 Zem::MakeNotifyHandler<&TDesktopSearchSoftwareUpdaterCtrl::CheckFailed>(this));
        if (!App::GetBrandingSUDOff()) {
            Register(
                kNotifyRedirected,
                Zem::MakeNotifyHandler<&TDesktopSearchSoftwareUpdaterCtrl::DescriptionRedirected>(
                    this));
        }
    }
    m_lastCheckFailed = false;
    if (m_updater->RebootRequired()) {
        return;
    }
    m_settings.SetDate("LastSoftwareUpdate", Today());
    if (!App::GetBrandingSUDOff()) {
        SetUpdateSource(m_updater->FindApplication(kApplicationGuid));
    }
    m_updater->CheckForUpdates();
}

void TDesktopSearchSoftwareUpdaterCtrl::CheckFailed(std::int32_t, vcl::TObject*,
                                                    const Zem::TNotifyArgs&) {
    m_settings.SetDate("LastSoftwareUpdate", Today() - 2);
    m_lastCheckFailed = true;
}

void TDesktopSearchSoftwareUpdaterCtrl::DescriptionRedirected(std::int32_t, vcl::TObject*,
                                                              const Zem::TNotifyArgs&) {
    Reports::GetClientSideReporting().DeleteReport("Search");
}

void TDesktopSearchSoftwareUpdaterCtrl::CheckDone(std::int32_t, vcl::TObject* sender,
                                                  const Zem::TNotifyArgs&) {
    (void)sender;
    if (!m_queuedCheck) {
        UnregisterCheck();
    }
    TSoftwareComponentList& list = m_updater->GetComponentList();
    bool found = false;
    if (!m_lastCheckFailed && (UserCanUpdate() || UserIsPowerUser())) {
        TSoftwareComponentItem* entry = list.FindByGUID(kApplicationGuid);
        if (entry != nullptr && !entry->SoftwareUpdate) {
            entry = nullptr;  // the installed record of the program is no update
        }
        if (entry != nullptr) {
            m_settings.SaveUpdateData(*entry);
            m_settings.SetBoolean("UpdateAvailable", true);
            found = true;
        } else {
            InstallHiddenComponents(list);
            m_settings.SetBoolean("UpdateAvailable", false);
        }
    }
    if (!m_lastCheckFailed) {
        Reports::GetClientSideReporting().DeleteReport("Search");
    }
    m_checking = false;
    if (Windows.postUpdateAvailable) {
        Windows.postUpdateAvailable(m_userRequested, found);
    }
    if (m_queuedCheck && !m_checking) {
        const bool userRequested = m_queuedUserRequested;
        m_queuedCheck = false;
        m_queuedUserRequested = false;
        CheckForUpdates(true, userRequested);
    }
}

void TDesktopSearchSoftwareUpdaterCtrl::InstallHiddenComponents(TSoftwareComponentList& list) {
    bool any = false;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        TSoftwareComponentItem& e = *list[i];
        if ((e.CurrentStatus == S::usNotInstalled || e.CurrentStatus == S::usNewVersionAvailable) &&
            e.NotShared && e.Hidden && e.ForceUpdate) {
            e.NewStatus = S::usInstall;
            any = true;
        }
    }
    if (any) {
        m_updater->InstallSelected();
    }
}

void TDesktopSearchSoftwareUpdaterCtrl::UpdateSourceChanged(std::int32_t, vcl::TObject*,
                                                            const Zem::TNotifyArgs& args) {
    TApplicationInfo* app = m_updater->FindApplication(kApplicationGuid);
    if (app != nullptr && !args.empty() && reinterpret_cast<TApplicationInfo*>(args[0]) == app) {
        m_settings.SetDate("LastSoftwareUpdate", 0);
        SetUpdateSource(app);
    }
}

void TDesktopSearchSoftwareUpdaterCtrl::ProcessAvailableUpdate() {
    if (!m_settings.GetBoolean("UpdateAvailable") || m_updater->RebootRequired()) {
        return;
    }
    std::unique_ptr<TSoftwareComponentItem> entry = m_settings.LoadUpdateData();
    if (entry == nullptr || entry->CurrentStatus != S::usNewVersionAvailable) {
        m_settings.SetBoolean("UpdateAvailable", false);
        return;
    }
    if (entry->NoUserPrompt) {
        // The signature comes along: the installer is checked before it is started.
        if (m_settings.GetInteger("SoftwareUpdateVersion") != entry->Version &&
            HasPlainDownloadNames(*entry) && !entry->RSASignatureFile.empty()) {
            const std::string exe = Zem::GetExeFileName();
            m_silentDownloader.Files.clear();
            m_silentDownloader.TargetFolder =
                !ProgramFolderOverride().empty()
                    ? Zem::IncludeTrailingPathDelimiter(ProgramFolderOverride())
                    : exe.substr(0, exe.rfind('/') + 1);
            m_silentDownloader.BaseLocation = entry->UpdateLocation;
            AddPackageFiles(m_silentDownloader, *entry);
            m_settings.SetString("SoftwareUpdateSignature",
                                 m_silentDownloader.TargetFolder + entry->RSASignatureFile);
            m_silentDownloadFailed = false;
            m_settings.SetInteger("SoftwareUpdateVersion", entry->Version);
            m_silentDownloader.Retrieve();
        }
        return;
    }
    if (!CheckDelayPassed(App::GetBrandedCheckForUpdateDayDelay(m_dayDelay),
                          m_settings.GetDate("LastSofwareUpdateShown"))) {
        m_settings.SetBoolean("UpdateAvailable", false);
        return;
    }
    m_settings.SetDate("LastSofwareUpdateShown", Today());
    if (std::atoi(m_buildNumber.c_str()) >= entry->Version || !Windows.showUpdatePrompt ||
        !Windows.showUpdatePrompt(m_versionText, m_buildNumber, *entry)) {
        return;
    }
    entry->NewStatus = S::usInstall;
    bool installed = false;
    if (Windows.runUpdateProgress) {
        installed = Windows.runUpdateProgress(*m_updater, *entry);
    } else if (m_updater->InstallComponent(*entry)) {
        m_owner.PumpUntil([&] { return !m_updater->IsBusy(); });
        installed = m_updater->SingleInstallSucceeded();
    }
    // A failed download or installation is a failure: the program keeps running.
    if (installed && entry->RequireApplicationRestart &&
        entry->EffectiveUpdateFileType() == TUpdateFileType::ufHttp) {
        m_settings.SetString("SoftwareUpdateFile",
                             m_updater->DownloadFolder() + entry->UpdateFileName);
        if (Windows.closeProgramForUpdate) {
            Windows.closeProgramForUpdate();
        }
    }
}

void TDesktopSearchSoftwareUpdaterCtrl::ShowNoUpdateWindow() {
    if (Windows.showNoUpdateWindow) {
        Windows.showNoUpdateWindow();
    }
}

bool TDesktopSearchSoftwareUpdaterCtrl::LaunchPendingInstaller() {
    const std::string file = m_settings.GetString("SoftwareUpdateFile");
    if (!m_settings.GetBoolean("SoftwareUpdateToInstall") || file.empty() || !FileExists(file)) {
        return false;
    }
    m_settings.SetBoolean("SoftwareUpdateToInstall", false);
    m_settings.SetInteger("SoftwareUpdateVersion", 0);
    // Downloaded code never runs unchecked: the installer's signature is checked now, just
    // before it starts.
    const std::string signature = m_settings.GetString("SoftwareUpdateSignature");
    std::string key;
    LoadPublicKey(key);
    try {
        TZemCryptVerifier verifier(key);
        if (signature.empty() || !FileExists(signature) || !verifier.VerifyFiles(file, signature)) {
            return false;
        }
    } catch (const vcl::Exception&) {
        return false;
    }
    ::chmod(file.c_str(), 0700);
    return platform::SpawnDetached({file});
}

void TDesktopSearchSoftwareUpdaterCtrl::Cancel() {
    m_updater->Cancel();
}

void TDesktopSearchSoftwareUpdaterCtrl::ResetUpdateState() {
    m_settings.SetBoolean("UpdateAvailable", false);
    m_settings.SetDate("LastSoftwareUpdate", 0);
    m_settings.SetDate("LastSofwareUpdateShown", 0);
    m_settings.SetString("UpdateInformationFile", std::string());
    m_settings.SetString("UpdateInformationPath", std::string());
}

void TDesktopSearchSoftwareUpdaterCtrl::UninstallComponents() {
    const std::string file = m_settings.GetString("SoftwareUpdateFile");
    if (!file.empty() && FileExists(file)) {
        try {
            Zem::DeleteFileNowOrOnReboot(file);
        } catch (const vcl::Exception&) {
        }
        m_settings.SetString("SoftwareUpdateFile", std::string());
    }
    TSoftwareComponentList& list = m_updater->GetComponentList();
    bool any = false;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        TSoftwareComponentItem& e = *list[i];
        bool usedByOther = false;
        if (e.CurrentStatus == S::usInstall) {
            for (const TApplicationVersion& a : e.Applications) {
                usedByOther = usedByOther || a.GUID != kApplicationGuid;
            }
        }
        if (!usedByOther) {
            e.NewStatus = S::usNotInstalled;
            any = true;
        }
    }
    if (any && m_updater->InstallSelected()) {
        m_owner.PumpUntil([&] { return !m_updater->IsBusy(); });
    }
    std::string common;
    Zem::GetGlobalFolderPath(0, common);
    RemoveEmptyFolders(common + "Talvoren/", false);
}

}  // namespace Services::Update
