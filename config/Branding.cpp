#include "appconfig/Branding.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>

#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/IniFile.h"
#include "Zem/StringHelpers.h"
#include "Zem/SystemHelpers.h"
#include "appconfig/GuidText.h"
#include "appconfig/VersionInfo.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace App {

namespace {

// A branding.cfg larger than this is not a list of values: it is refused as a whole.
constexpr std::size_t kMaxBrandingConfigBytes = 1 << 20;

struct BrandingConfig {
    std::mutex mutex;
    std::string folderOverride;
    bool loaded = false;
    std::int32_t loadCount = 0;
    std::vector<std::string> lines;
};

BrandingConfig& Config() {
    static BrandingConfig config;
    return config;
}

std::string BrandingFolderLocked(const BrandingConfig& config) {
    return config.folderOverride.empty() ? GetProgramFolder() + "Branding/" : config.folderOverride;
}

std::vector<std::string> LoadLines(const std::string& fileName) {
    std::vector<std::string> lines;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        return lines;
    }
    std::string text;
    char buffer[8192];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kMaxBrandingConfigBytes) {
            Zem::LogError("Branding", "\"" + fileName + "\" is larger than 1 MB and was ignored");
            return lines;
        }
    }
    if (file.bad()) {
        Zem::LogError("Branding", "\"" + fileName + "\" could not be read");
        return lines;
    }
    // Lines end at CR LF, LF or CR, as a string list reads them.
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string IniFileName() {
    return GetBrandingFolder() + "branding.ini";
}

// Opens branding.ini for one read; nothing when it is missing.
template <typename F>
auto WithBrandingIni(F&& read, decltype(read(std::declval<Zem::TMemIniFile&>())) def) {
    const std::string fileName = IniFileName();
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return def;
    }
    try {
        Zem::TMemIniFile ini(fileName);
        return read(ini);
    } catch (const std::exception& e) {
        Zem::LogError("Branding", "\"" + fileName + "\" could not be read: " + e.what());
        return def;
    }
}

bool BrandSwitch(const char* key) {
    return ReadBrandingIniInteger("Application", key) == 1;
}

bool NonEmpty(const char* key, std::string& value) {
    value = ReadBrandingIniString("Application", key);
    return !value.empty();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::atomic<std::string (*)()> g_addressLookup{nullptr};

bool ContainsIgnoreCase(const std::string& text, const char* pattern) {
    const std::size_t length = std::char_traits<char>::length(pattern);
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::search(text.begin(), text.end(), pattern, pattern + length,
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

std::string BaseKeySetting() {
    std::string key = ReadBrandingIniString("Application", "BaseRegistryKey");
    if (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    return key;
}

}  // namespace

std::string GetProgramFolder() {
    const std::string file = Zem::GetCurrentModuleFileName();
    return file.substr(0, file.find_last_of('/') + 1);
}

std::string GetBrandingFolder() {
    BrandingConfig& config = Config();
    std::lock_guard lock(config.mutex);
    return BrandingFolderLocked(config);
}

void SetBrandingFolderForTesting(const std::string& folder) {
    BrandingConfig& config = Config();
    std::lock_guard lock(config.mutex);
    config.folderOverride = folder;
    config.loaded = false;
    config.loadCount = 0;
    config.lines.clear();
}

std::int32_t BrandingConfigLoadCount() {
    BrandingConfig& config = Config();
    std::lock_guard lock(config.mutex);
    return config.loadCount;
}

std::string GetBrandingConfigLine(std::int32_t line, const std::string& def) {
    BrandingConfig& config = Config();
    std::string text;
    {
        std::lock_guard lock(config.mutex);
        if (!config.loaded) {
            config.lines = LoadLines(BrandingFolderLocked(config) + "branding.cfg");
            config.loaded = true;
            ++config.loadCount;
        }
        if (line < 0 || static_cast<std::size_t>(line) >= config.lines.size()) {
            return def;
        }
        text = config.lines[static_cast<std::size_t>(line)];
    }
    if (text.empty()) {
        return def;
    }
    return Replaced(Replaced(text, "\\n", "\n"), "\\r", "\r");
}

std::string GetBrandingConfigFile(std::int32_t line, const std::string& def) {
    const std::string name = GetBrandingConfigLine(line, std::string());
    return name.empty() ? def : GetBrandingFolder() + name;
}

std::string ReadBrandingIniString(const std::string& section, const std::string& key) {
    return WithBrandingIni(
        [&](Zem::TMemIniFile& ini) { return ini.ReadString(section, key, std::string()); },
        std::string());
}

std::int32_t ReadBrandingIniInteger(const std::string& section, const std::string& key) {
    return WithBrandingIni([&](Zem::TMemIniFile& ini) { return ini.ReadInteger(section, key, -1); },
                           -1);
}

bool ReadBrandingIniSection(const std::string& section, std::vector<std::string>& lines) {
    lines = WithBrandingIni(
        [&](Zem::TMemIniFile& ini) {
            vcl::TStringList keys;
            ini.ReadSection(section, keys);
            std::vector<std::string> result;
            for (std::int32_t i = 0; i < keys.GetCount(); ++i) {
                const std::string key = keys.Get(i);
                result.push_back(key + "=" + ini.ReadString(section, key, std::string()));
            }
            return result;
        },
        std::vector<std::string>());
    return !lines.empty();
}

std::string ReadBrandingIniSectionLine(const std::string& section, std::int32_t n) {
    std::vector<std::string> lines;
    ReadBrandingIniSection(section, lines);
    return n >= 0 && static_cast<std::size_t>(n) < lines.size() ? lines[static_cast<std::size_t>(n)]
                                                                : std::string();
}

bool BrandingIniSectionExists(const std::string& section) {
    return WithBrandingIni([&](Zem::TMemIniFile& ini) { return ini.SectionExists(section); },
                           false);
}

bool GetBrandingButtonsResetDefaultsVisible() {
    return BrandSwitch("ButtonsResetDefaultsVisible");
}
bool IsIEToolbarDisabledByBrand() {
    return BrandSwitch("DisableIEToolbar");
}
bool IsFirefoxToolbarDisabledByBrand() {
    return BrandSwitch("DisableFireFoxToolbar");
}
bool IsReportSearchCountEnabled() {
    return BrandSwitch("EnableReportSearchCount");
}
bool IsReportActivationEnabled() {
    return BrandSwitch("EnableReportActivation");
}
bool GetBrandingSUDOff() {
    return BrandSwitch("SUDOff");
}
bool GetBrandingUseLastQueryForWebSearch() {
    return BrandSwitch("UseLastQueryForWebSearch");
}
bool IsErrorReportingDisabled() {
    return BrandSwitch("DisableErrorReporting");
}
bool IsRememberSearchTermsDisabled() {
    return BrandSwitch("DisableRememberSearchTerms");
}
bool IsHideSystrayIconOptionEnabled() {
    return BrandSwitch("HideSystrayIconOption");
}
bool IsWelcomePageEnabled() {
    return !BrandSwitch("DisableWelcomePage");
}

std::string GetSoftwareUpdateAddress() {
    std::string address;
    if (!NonEmpty("SUDAddress", address)) {
        return kDefaultUpdateServer;
    }
    if (!Zem::StartsWith(address, "http://", true)) {
        address = "http://" + address;
    }
    return address;
}

std::string GetSoftwareUpdatePage() {
    std::string page;
    return NonEmpty("SUDPage", page) ? page : kDefaultUpdatePage;
}

std::string ReadBrandingUserDataFolder() {
    std::string folder = ReadBrandingIniString("Application", "UserDataFolder");
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

bool GetBrandingBuildNumber(std::string& value) {
    return NonEmpty("BuildNumber", value);
}

bool GetBrandingVersionNumber(std::string& value) {
    return NonEmpty("VersionNumber", value);
}

bool GetBrandedDefaultSearchCategory(std::string& value) {
    return NonEmpty("MainToolbarDefaultSearchCategory", value);
}

std::int32_t GetBrandedCheckForUpdateDayDelay(std::int32_t configured) {
    if (configured != 3) {
        return configured;
    }
    const std::int32_t branded =
        ReadBrandingIniInteger("Application", "UpdaterCheckForUpdateDayDelay");
    return branded > 0 ? branded : configured;
}

bool ReadInitialIndexingChoice(const std::string& name, std::int32_t& value) {
    const std::int32_t choice = ReadBrandingIniInteger("InitialIndexing", name);
    if (choice != 0 && choice != 1) {
        return false;
    }
    value = choice;
    return true;
}

void GetDefaultCategoriesOrder(std::vector<std::string>& list) {
    list = {"theweb",    "music",   "pictures", "videos",  "files",
            "favorites", "history", "emails",   "contacts"};
}

bool ReadCategoriesOrder(std::vector<std::string>& lines) {
    if (!ReadBrandingIniSection("CategoriesOrder", lines) || lines.size() != 9) {
        return false;
    }
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        std::string name = line.substr(0, line.find('='));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> expected;
    GetDefaultCategoriesOrder(expected);
    std::sort(expected.begin(), expected.end());
    return names == expected;
}

bool IsHelpMenuItemVisible(const std::string& name) {
    return ReadBrandingIniInteger("HelpMenu", name) == 1;
}

bool HasBrandingHelpSection() {
    return BrandingIniSectionExists("Help");
}

std::string GetBrandedHelpFile(std::int32_t context) {
    std::string file = ReadBrandingIniString("Help", std::to_string(context));
    if (file.empty()) {
        file = ReadBrandingIniString("Help", "0");
    }
    return ResolveBrandingPath(file);
}

std::string ResolveBrandingPath(const std::string& text) {
    if ((!text.empty() && text[0] == '/') || Zem::StartsWith(text, "http://", false)) {
        return text;
    }
    return GetProgramFolder() + text;
}

bool IsCategoryVisibleByBrand(const std::string& identifier) {
    return ReadBrandingIniInteger("CategoryVisibility", identifier) != 0;
}

bool ReadBrandingColor(const std::string& name, std::uint32_t& color) {
    const std::string value = ReadBrandingIniString("ApplicationColors", name);
    if (value.empty()) {
        return false;
    }
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(',', start), value.size());
        const std::string piece = Zem::Trim(value.substr(start, end - start));
        if (count == 3 || piece.empty() || piece.size() > 9 ||
            piece.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        parts[count++] = std::stoll(piece);
        start = end + 1;
    }
    if (count != 3) {
        return false;
    }
    color = static_cast<std::uint32_t>(parts[0] + parts[1] * 256 + parts[2] * 65536);
    return true;
}

void ReadBrandingGuid(const std::string& key, const std::string& def, platform::GUID& guid) {
    std::string text = ReadBrandingIniString("ApplicationCore", key);
    if (text.empty()) {
        text = def;
    }
    if (!TextToGuid(text, guid)) {
        throw vcl::EConvertError("'" + text + "' is not a valid GUID value");
    }
}

std::string GetBaseRegistryKey() {
    const std::string key = BaseKeySetting();
    return key.empty() ? std::string(kDefaultBaseRegistryKey) : "SOFTWARE\\" + key;
}

std::string GetBrandingCompanyRegistryKey() {
    const std::string key = BaseKeySetting();
    if (key.empty()) {
        return kDefaultCompanyRegistryKey;
    }
    const std::size_t slash = key.find('\\');
    std::string company = slash == std::string::npos ? key : key.substr(0, slash + 1);
    if (company.back() != '\\') {
        company += '\\';
    }
    return "SOFTWARE\\" + company;
}

std::string GetDisplayRegistryKey() {
    return GetBaseRegistryKey() + "\\Display";
}
std::string GetSearchHistoryRegistryKey() {
    return GetBaseRegistryKey() + "\\SearchHistory";
}
std::string GetPopupBlockerRegistryKey() {
    return GetBaseRegistryKey() + "\\PopupBlocker";
}
std::string GetCustomExtractorsRegistryKey() {
    return GetBaseRegistryKey() + "\\CustomExtractors";
}
std::string GetQuorRegistryKey() {
    return GetBaseRegistryKey() + "\\Quor\\";
}
std::string GetGooglePluginBridgeRegistryKey() {
    return GetBaseRegistryKey() + "\\PluginBridge\\Google";
}
std::string GetInstallIDRegistryKey() {
    return "SOFTWARE\\ZoderizEderer\\" + GetBrandShortName();
}

std::string GetBrandShortName() {
    return GetBrandingConfigLine(kBrandingShortName, kBrandShortName);
}

std::string GetStartupEventName() {
    const std::string name = GetBrandShortName();
    return name == kBrandShortName ? std::string("QuorDesktopSearchStartupEvent")
                                   : name + "_DTS_StartupEvent";
}

std::string GetExeNameWithoutExtension() {
    const std::string file = Zem::GetCurrentModuleFileName();
    std::string name = file.substr(file.find_last_of('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

void SetLocalAddressLookupForTesting(std::string (*lookup)()) {
    g_addressLookup.store(lookup);
}

std::string ExpandBrandingPlaceholders(const std::string& text) {
    const std::string edition = GetBrandingConfigLine(kBrandingShortName, std::string());
    std::string result = Zem::ReplaceAllIgnoreCase(text, "%EDITION%", edition);
    // The version and the host's address are looked up only for a text that names them: the
    // address asks the resolver, which may wait on the network.
    if (ContainsIgnoreCase(result, "%LANGUAGE%")) {
        std::string language;
        try {
            language = TTalvorenVersionInfo().Language;
        } catch (const std::exception&) {
            language.clear();
        }
        result = Zem::ReplaceAllIgnoreCase(result, "%LANGUAGE%", language);
    }
    if (!ContainsIgnoreCase(result, "%LOCALIP%") && !ContainsIgnoreCase(result, "%ESCAPEDIP%")) {
        return result;
    }
    const auto lookup = g_addressLookup.load();
    const std::string address = lookup != nullptr ? lookup() : Zem::GetLocalIPAddress();
    const std::string escaped = Replaced(address, ".", "%2E");
    result = Zem::ReplaceAllIgnoreCase(result, "%LOCALIP%", address);
    return Zem::ReplaceAllIgnoreCase(result, "%ESCAPEDIP%", escaped);
}

}  // namespace App
