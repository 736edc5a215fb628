// The library's entry points, called by name: the runner program's (window, instance, command
// line, show command) and the class-server entries (a 32-bit result). No exception leaves them.
#include <cstdint>
#include <cstring>
#include <string>

#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarConfig.h"
#include "integration/BandHostRunner.h"
#include "integration/BandRegistration.h"
#include "integration/CategoryUpdater.h"
#include "integration/ComponentRegistrar.h"
#include "integration/FirefoxExtension.h"
#include "integration/ProgramClient.h"

namespace {

namespace reg = platform::registry;
using Integration::GetToolbarConfig;
using Integration::ToolbarKeys;

using HRESULT = std::int32_t;
constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003u);
constexpr std::uint32_t kInstalledDeskBand = 0x2;

constexpr char kLog[] = "Integration";

struct TDefaultUrl {
    std::int32_t key;
    const char* url;
};

// Placeholder endpoints (until a brand names real ones) written when the settings are empty.
const TDefaultUrl kDefaultUrls[] = {
    {ToolbarKeys::SiteNotFoundURL, "https://search.example.org/notfound?query=%query%"},
    {ToolbarKeys::QuorResultsUrl, "https://search.example.org/results"},
    {ToolbarKeys::QuorSearchUrl, "https://search.example.org/"},
    {ToolbarKeys::QuorMainPageUrl, "https://search.example.org/home"},
    {ToolbarKeys::TalvorenMainPageUrl, "https://www.example.org/"},
};

template <typename TFunction>
void Guarded(const char* entry, TFunction&& function) {
    try {
        function();
    } catch (const std::exception& e) {
        Zem::LogError(kLog, std::string(entry) + ": " + e.what());
    } catch (...) {
        Zem::LogError(kLog, std::string(entry) + ": unexpected failure");
    }
}

void ResetToolbarDefaults() {
    Integration::ResetCategoriesFromUpdateInfo(true);
    auto& config = GetToolbarConfig();
    // XSL and XML exist afterwards, empty when they were.
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    registry.OpenKey("\\" + App::GetQuorRegistryKey(), true);
    for (const char* name : {"XSL", "XML"}) {
        if (!registry.ValueExists(name)) {
            registry.WriteString(name, "");
        }
    }
    for (const TDefaultUrl& row : kDefaultUrls) {
        if (config.GetString(row.key).empty()) {
            config.SetString(row.key, row.url);
        }
    }
}

bool HasWord(const char* commandLine, const std::string& word) {
    const std::string text = commandLine != nullptr ? commandLine : "";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string part = text.substr(start, end - start);
        if (part.size() == word.size() &&
            std::equal(part.begin(), part.end(), word.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void RemoveUserProfile() {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    std::string toolbar = App::GetQuorRegistryKey();
    if (!toolbar.empty() && toolbar.back() == '\\') {
        toolbar.pop_back();
    }
    registry.DeleteKey("\\" + toolbar);
    Integration::FreeToolbarConfig();
    std::string company = App::GetBrandingCompanyRegistryKey();
    if (!company.empty() && company.back() == '\\') {
        company.pop_back();
    }
    registry.CloseKey();
    if (registry.TryOpenKey("\\" + company)) {
        Zem::TRegKeyInfo info;
        registry.GetKeyInfo(info);
        registry.CloseKey();
        if (info.numSubKeys == 0 && info.numValues == 0) {
            registry.DeleteKey("\\" + company);
        }
    }
}

}  // namespace

#define VREL_EXPORT extern "C" __attribute__((visibility("default")))

VREL_EXPORT void UninstallIEToolbar(void*, void*, const char*, std::int32_t);
VREL_EXPORT void UninstallFirefoxToolbar(void*, void*, const char*, std::int32_t);
VREL_EXPORT void UninstallDeskbar(void*, void*, const char*, std::int32_t);

VREL_EXPORT HRESULT DllRegisterServer() {
    // The class keys of this library's bands are the registration records written by the
    // install entries; there is no class server to register besides them.
    return kOk;
}

VREL_EXPORT HRESULT DllUnregisterServer() {
    HRESULT result = kOk;
    try {
        UninstallIEToolbar(nullptr, nullptr, "", 0);
        UninstallFirefoxToolbar(nullptr, nullptr, "", 0);
        UninstallDeskbar(nullptr, nullptr, "", 0);
        Integration::RemoveRunValue("searchbar", true);
    } catch (...) {
        result = kFail;
    }
    return result;
}

// Only the component registrar's class is served here; every other class id is not available.
VREL_EXPORT HRESULT DllGetClassObject(const void* classId, const void* /*interfaceId*/,
                                      void** object) {
    if (object == nullptr) {
        return kPointer;
    }
    *object = nullptr;
    (void)classId;
    return kClassNotAvailable;
}

VREL_EXPORT HRESULT DllCanUnloadNow() {
    return kOk;
}

VREL_EXPORT void InstallDeskbar(void*, void*, const char*, std::int32_t) {
    Guarded("InstallDeskbar", [] {
        bool wanted = false;
        if (!Integration::FixRunOnceExEntries()) {
            wanted = !GetToolbarConfig().GetBoolean(ToolbarKeys::DeskbandActivated);
        }
        Integration::RegisterDeskBand(wanted);
        ResetToolbarDefaults();
    });
}

VREL_EXPORT void UninstallDeskbar(void*, void*, const char*, std::int32_t) {
    Guarded("UninstallDeskbar", [] {
        Integration::UninstallDeskBand();
        Integration::RemoveRunValue("searchbar", true);
    });
}

VREL_EXPORT std::int32_t ActivateDeskBandOnLoad(void*, void*, const char*, std::int32_t) {
    Guarded("ActivateDeskBandOnLoad", [] {
        // The band's own window is never shown in a taskbar here, so only the setting decides.
        if ((static_cast<std::uint32_t>(
                 GetToolbarConfig().GetInteger(ToolbarKeys::InstalledComponents)) &
             kInstalledDeskBand) == 0) {
            return;
        }
        Integration::ActivateDeskBand();
        Integration::AddBandToTaskbarStream(reg::HKEY_LOCAL_MACHINE, "Default Taskbar (Personal)");
    });
    return 0;
}

VREL_EXPORT void InstallIEToolbar(void*, void*, const char*, std::int32_t) {
    Guarded("InstallIEToolbar", [] {
        const std::string caption = App::GetBrandingConfigLine(0, App::kProductName);
        Integration::RegisterBand(Integration::TBandKind::BrowserToolbar,
                                  Integration::BrowserToolbarClassId(), caption, 0,
                                  Integration::LibraryPath());
    });
}

VREL_EXPORT void UninstallIEToolbar(void*, void*, const char*, std::int32_t) {
    Guarded("UninstallIEToolbar",
            [] { Integration::UnregisterBand(Integration::BrowserToolbarClassId()); });
}

VREL_EXPORT void InstallFirefoxToolbar(void*, void*, const char*, std::int32_t) {
    Guarded("InstallFirefoxToolbar", [] { Integration::InstallFirefoxExtension(); });
}

VREL_EXPORT void UninstallFirefoxToolbar(void*, void*, const char*, std::int32_t) {
    Guarded("UninstallFirefoxToolbar", [] { Integration::UninstallFirefoxExtension(false); });
}

VREL_EXPORT void UninstallOldFirefoxToolbar(void*, void*, const char*, std::int32_t) {
    Guarded("UninstallOldFirefoxToolbar", [] { Integration::UninstallFirefoxExtension(true); });
}

VREL_EXPORT HRESULT InstallComponentRegister() {
    try {
        return Integration::UpdateComponentRegistrar(true);
    } catch (...) {
        return kUnexpected;
    }
}

VREL_EXPORT HRESULT UninstallComponentRegister() {
    try {
        return Integration::UpdateComponentRegistrar(false);
    } catch (...) {
        return kUnexpected;
    }
}

VREL_EXPORT void UninstallDll(void*, void*, const char* commandLine, std::int32_t) {
    Guarded("UninstallDll", [commandLine] {
        const bool removeUserProfile = HasWord(commandLine, "/removeuserprofile");
        DllUnregisterServer();
        if (removeUserProfile) {
            RemoveUserProfile();
        }
    });
}

VREL_EXPORT void EventNotify(void*, void*, const char* commandLine, std::int32_t) {
    Guarded("EventNotify", [commandLine] {
        if (commandLine == nullptr || *commandLine == '\0') {
            return;
        }
        Integration::ReportWebSearch("Search", commandLine);
    });
}

// The band host's entry: shows the taskbar search band ("toolbar" on the command line: the
// browser toolbar) in a window of its own and returns when the user closes it.
VREL_EXPORT void RunSearchBand(void*, void*, const char* commandLine, std::int32_t) {
    Guarded("RunSearchBand", [commandLine] {
        const bool toolbar = HasWord(commandLine, "toolbar");
        if (!Integration::RunBandOnHost(toolbar ? Integration::THostedBand::BrowserToolbar
                                                : Integration::THostedBand::SearchBand)) {
            Zem::LogError(kLog, "RunSearchBand: no display to show the band on");
        }
    });
}
