#include "mapi/MailProfiles.h"

#include <sys/stat.h>

#include "Zem/ZemException.h"
#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "vcl/Strings.h"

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

constexpr char kProfilesKey[] =
    "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
constexpr char kProfileAccountsKey[] = "9375CFF0413111d3B88A00104B2A6676";
constexpr char kAccountManager2000Key[] =
    "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts";
constexpr char kAccountManager97Key[] =
    "Software\\Microsoft\\Office\\8.0\\Outlook\\OMI Account Manager";

// Value names of the account fields: in the account-manager stores, in a profile's store.
const char* const kAccountManagerValues[8] = {"Account Name",
                                              "POP3 Server",
                                              "POP3 User Name",
                                              "SMTP Display Name",
                                              "SMTP Email Address",
                                              "SMTP Organization Name",
                                              "SMTP Reply To Email Address",
                                              "SMTP Server"};
const char* const kProfileValues[8] = {"Account Name", "POP3 Server", "POP3 User",
                                       "SMTP User",    "Email",       "Organization",
                                       "Reply Email",  "SMTP Server"};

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
        if (!registry.TryOpenKey(
                "\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps")) {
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
         {kProfilesKey, "\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles"}) {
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

void ReadAccountRegistryValue(Zem::TZemRegistry& registry, const std::string& name,
                              std::string& text) {
    Zem::TRegistryValueType type = Zem::TRegistryValueType::rtUnknown;
    std::uint32_t size = 0;
    registry.GetDataInfo(name, type, size);
    switch (type) {
        case Zem::TRegistryValueType::rtBinary: {
            std::string bytes(size, '\0');
            size = registry.ReadBinaryData(name, bytes.data(), size);
            std::u16string wide;
            for (std::uint32_t i = 0; i + 1 < size; i += 2) {
                const char16_t unit =
                    static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                          static_cast<std::uint8_t>(bytes[i + 1]) << 8);
                if (unit == 0) {
                    break;
                }
                wide.push_back(unit);
            }
            text = platform::Utf16ToUtf8(wide);
            break;
        }
        case Zem::TRegistryValueType::rtString:
        case Zem::TRegistryValueType::rtExpandString:
            text = registry.ReadString(name);
            break;
        default:
            break;
    }
}

void GetMailAccountValue(std::int32_t field, const std::string& profileName, std::string& text) {
    text.clear();
    if (field < 0 || field > 7) {
        return;
    }
    std::string key;
    const char* const* valueNames = kAccountManagerValues;
    switch (GetInstalledOutlookVersion()) {
        case 0:
            key = kAccountManager97Key;
            break;
        case 1:
            key = kAccountManager2000Key;
            break;
        default: {
            const std::string profile =
                profileName.empty() ? GetDefaultMapiProfileName() : profileName;
            key = std::string(kProfilesKey) + "\\" + profile + "\\" + kProfileAccountsKey;
            valueNames = kProfileValues;
            break;
        }
    }
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER, KEY_READ);
        if (!registry.TryOpenKey(key) || !registry.HasSubKeys()) {
            return;
        }
        vcl::TStringList accounts;
        registry.GetKeyNames(accounts);
        for (std::int32_t i = 0; i < accounts.GetCount(); ++i) {
            Zem::TZemRegistry account(platform::registry::HKEY_CURRENT_USER, KEY_READ);
            if (!account.TryOpenKey(key + "\\" + accounts.Get(i))) {
                continue;
            }
            std::string name;
            ReadAccountRegistryValue(account, "Account Name", name);
            if (account.ValueExists(valueNames[field])) {
                ReadAccountRegistryValue(account, valueNames[field], text);
            }
            return;
        }
    } catch (const Zem::EZemRegistryException&) {
        text.clear();
    }
}

}  // namespace MailReaders
