#include "mapi/MailProfiles.h"

#include <sys/stat.h>

#include "Zem/ZemException.h"
#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"

namespace MailReaders {
namespace {

constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_SET_VALUE = 0x2;
const char* const kVersions[] = {"8.0", "9.0", "10.0", "11.0"};
const char* const kApplications[] = {"Access", "Excel", "Word", "Outlook", "PowerPoint", "Common"};

std::string OfficeKey(std::int32_t application, std::int32_t version) {
    return std::string("\\Software\\Microsoft\\Office\\") + kVersions[version] + "\\" +
           kApplications[application];
}

bool ValidVersion(std::int32_t version) {
    return version >= 0 && version <= 3;
}

}  // namespace

bool IsOfficeAppInstalled(std::int32_t application, std::int32_t version) {
    if (!ValidVersion(version) || application < 0 || application > 5) {
        return false;
    }
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE, KEY_READ);
        return registry.KeyExists(OfficeKey(application, version));
    } catch (const std::exception&) {
        return false;
    }
}

bool IsOutlookConfigured(std::int32_t version) {
    if (!IsOfficeAppInstalled(3, version)) {
        return false;
    }
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER, KEY_READ);
        if (!registry.TryOpenKey(OfficeKey(3, version))) {
            return false;
        }
        std::string value;
        return registry.TryReadString("FirstRunDialog", value) && value == "False";
    } catch (const std::exception&) {
        return false;
    }
}

bool IsOutlookConfiguredAnyVersion() {
    return IsOutlookConfiguredFromVersion(0);
}

bool IsOutlookConfiguredFromVersion(std::int32_t lowestVersion) {
    if (lowestVersion > 3) {
        return false;
    }
    for (std::int32_t version = 3; version >= lowestVersion && version >= 0; --version) {
        if (IsOutlookConfigured(version)) {
            return true;
        }
    }
    return false;
}

std::int32_t GetInstalledOutlookVersion() {
    try {
        for (std::int32_t version = 3; version >= 0; --version) {
            Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE, KEY_READ);
            if (!registry.TryOpenKey(std::string("\\SOFTWARE\\Microsoft\\Office\\") +
                                     kVersions[version] + "\\Outlook\\InstallRoot")) {
                continue;
            }
            // An install root without "Path" ends the search, as a registry error does.
            const std::string path = registry.ReadString("Path");
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                return version;
            }
        }
    } catch (const std::exception&) {
    }
    return 4;
}

bool RegisterMapiApplication(const std::string& fileName) {
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE, KEY_SET_VALUE);
        if (!registry.TryOpenKey("\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps")) {
            return false;
        }
        registry.WriteString(fileName, "Microsoft Outlook");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string GetDefaultMapiProfileName() {
    for (const char* key :
         {"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles",
          "\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles"}) {
        try {
            Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER, KEY_READ);
            if (registry.TryOpenKey(key)) {
                std::string value;
                return registry.TryReadString("DefaultProfile", value) ? value : std::string();
            }
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

}  // namespace MailReaders
