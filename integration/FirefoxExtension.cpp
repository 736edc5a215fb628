#include "integration/FirefoxExtension.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "Zem/ErrorLog.h"
#include "Zem/IniFile.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "readers/MozillaProfiles.h"

namespace Integration {

namespace {

namespace fs = std::filesystem;

constexpr char kLog[] = "Browser extension";
constexpr char kBuiltInId[] = "{6EBAFF22-799C-4A89-B3DF-020A50B7D348}";
constexpr char kOldId[] = "{AF5A74BE-E958-4241-8787-3ACF1F8371ED}";
constexpr char kRemovalMark[] = "em:toBeUninstalled=\"true\"";
constexpr char kRdfNamespace[] = "\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
// A list file larger than this is no extension list of a browser profile.
constexpr std::uintmax_t kMaxListSize = 4 * 1024 * 1024;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Every occurrence of the built-in id, in any letter case, becomes the id.
std::string WithId(const std::string& text, const std::string& id) {
    std::string result;
    const std::string lower = Lower(text);
    const std::string wanted = Lower(kBuiltInId);
    std::size_t at = 0;
    for (std::size_t found; (found = lower.find(wanted, at)) != std::string::npos;
         at = found + wanted.size()) {
        result += text.substr(at, found - at) + id;
    }
    return result + text.substr(at);
}

struct TLines {
    std::string listEntry;
    std::string description;
    std::string marker;
};

TLines LinesFor(const std::string& id, bool prefixed) {
    TLines lines;
    lines.listEntry = WithId(
        prefixed
            ? "<RDF:li "
              "RDF:resource=\"urn:mozilla:extension:{6EBAFF22-799C-4A89-B3DF-020A50B7D348}\"/>"
            : "<li resource=\"urn:mozilla:extension:{6EBAFF22-799C-4A89-B3DF-020A50B7D348}\"/>",
        id);
    lines.description = WithId(
        prefixed
            ? "<RDF:Description "
              "RDF:about=\"urn:mozilla:extension:{6EBAFF22-799C-4A89-B3DF-020A50B7D348}\" "
              "em:toBeInstalled=\"true\" em:name=\"Talvoren Toolbar\" em:version=\"0.1\" />"
            : "<Description about=\"urn:mozilla:extension:{6EBAFF22-799C-4A89-B3DF-020A50B7D348}\" "
              "em:toBeInstalled=\"true\" em:name=\"Talvoren Toolbar\" em:version=\"0.1\" />",
        id);
    lines.marker = WithId(
        "<rdf:description "
        "rdf:about=\"urn:mozilla:extension:{6EBAFF22-799C-4A89-B3DF-020A50B7D348}\"",
        id);
    return lines;
}

std::string ExtensionId() {
    platform::GUID guid{};
    try {
        App::ReadBrandingGuid("BrandingGUIDIEToolbar", kBuiltInId, guid);
    } catch (const std::exception&) {
        App::TextToGuid(kBuiltInId, guid);
    }
    return App::GuidToText(guid);
}

bool LoadLines(const std::string& file, std::vector<std::string>& lines) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxListSize) {
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return true;
}

bool SaveLines(const std::string& file, const std::vector<std::string>& lines) {
    const std::string temporary = file + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) {
            stream << line << "\r\n";
        }
        if (!stream.flush()) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    return !error;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The profiles to change: the one in use when profiles.ini names it, else every one.
Readers::TProfileMap TargetProfiles() {
    Readers::TProfileMap profiles;
    std::string defaultProfile;
    Readers::GetMozillaProfiles(Readers::mbkFirefox, profiles, defaultProfile);
    const auto chosen = profiles.find(defaultProfile);
    if (chosen != profiles.end()) {
        return {*chosen};
    }
    return profiles;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// A version text's first three numbers ("1.0.7", "115.0_20230101/..." gives 115, 0, 0).
std::vector<int> VersionNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (numbers.size() < 3 && at < text.size() && text[at] >= '0' && text[at] <= '9') {
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000) {
            value = value * 10 + (text[at++] - '0');
        }
        numbers.push_back(value);
        if (at >= text.size() || text[at] != '.') {
            break;
        }
        ++at;
    }
    numbers.resize(3, 0);
    return numbers;
}

}  // namespace

bool BrowserVersionLoadsThePackage(const std::string& lastVersion) {
    const std::vector<int> version = VersionNumbers(lastVersion);
    // The package's target range: Firefox 1.0 to 1.0.7.
    return version[0] == 1 && version[1] == 0 && version[2] <= 7;
}

bool ProfileLoadsThePackage(const std::string& profile) {
    const std::string folder = WithSlash(profile);
    std::error_code error;
    // The extension list of the browsers that install such packages: later ones keep another.
    if (!fs::is_regular_file(folder + "extensions/Extensions.rdf", error)) {
        return false;
    }
    std::vector<std::string> lines;
    if (!LoadLines(folder + "compatibility.ini", lines)) {
        // A profile that no browser has opened yet: the list decides.
        return true;
    }
    bool inSection = false;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (!line.empty() && line[0] == '[') {
            inSection = Lower(line) == "[compatibility]";
        } else if (inSection && StartsWith(Lower(line), "lastversion=")) {
            return BrowserVersionLoadsThePackage(Trim(line.substr(12)));
        }
    }
    return true;
}

void WriteFirefoxCompatibilityFlag(const std::string& profile) {
    const std::string file = WithSlash(profile) + "compatibility.ini";
    // The INI writer's lock file between processes is the program's own: it goes with the
    // write unless it was there before.
    const std::string lock = file + ".lock";
    std::error_code error;
    const bool lockExisted = fs::exists(lock, error);
    {
        Zem::TIniFile ini(file);
        ini.WriteInteger("Compatibility", "ComponentListChanged", 1);
    }
    if (!lockExisted) {
        fs::remove(lock, error);
    }
}

void AddToExtensionList(std::vector<std::string>& lines, const std::string& id) {
    if (lines.size() < 2) {
        return;
    }
    const bool prefixed = StartsWith(Lower(lines[1]), "<rdf:");
    const TLines wanted = LinesFor(id, prefixed);
    const std::string listMarker = prefixed ? "<rdf:seq rdf:about=\"urn:mozilla:extension:root\">"
                                            : "<seq about=\"urn:mozilla:extension:root\"/>";
    const std::string namespaceMarker =
        std::string(prefixed ? "xmlns:rdf=" : "xmlns=") + kRdfNamespace;
    // A pending removal is cancelled.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(Lower(Trim(lines[i])), Lower(wanted.marker))) {
            if (i + 1 < lines.size() && Lower(Trim(lines[i + 1])) == Lower(kRemovalMark)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
            break;
        }
    }
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count && i + 1 < lines.size(); ++i) {
        const std::string line = Lower(Trim(lines[i]));
        const std::string next = Lower(Trim(lines[i + 1]));
        if (StartsWith(line, Lower(listMarker))) {
            if (next == Lower(wanted.listEntry)) {
                continue;
            }
            const auto at = lines.begin() + static_cast<std::ptrdiff_t>(i) + 1;
            if (prefixed) {
                lines.insert(at, wanted.listEntry);
            } else {
                std::string& open = lines[i];
                if (open.size() >= 2) {
                    open.erase(open.size() - 2, 1);
                }
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             {wanted.listEntry, "</seq>"});
            }
        } else if (StartsWith(line, Lower(namespaceMarker))) {
            if (next != Lower(wanted.description)) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             wanted.description);
            }
        }
    }
}

void InstallFirefoxExtension() {
    if (!Readers::IsFirefoxInstalled()) {
        return;
    }
    const std::string id = ExtensionId();
    const bool branded = id != kBuiltInId;
    const std::string package = branded
                                    ? App::GetBrandingFolder() + id + ".xpi"
                                    : App::GetProgramFolder() + "TalvorenDesktopSearchToolbar.xpi";
    for (const auto& [name, folder] : TargetProfiles()) {
        const std::string profile = WithSlash(folder);
        // Nothing goes into a profile whose browser would never load the package.
        if (!ProfileLoadsThePackage(profile)) {
            Zem::LogError(kLog, "Profile " + name +
                                    ": its browser does not load this toolbar; nothing written");
            continue;
        }
        const std::string pending = profile + "extensions/temp/" + id;
        std::error_code error;
        fs::create_directories(pending, error);
        if (!fs::is_directory(pending, error)) {
            Zem::LogError(kLog, "Cannot create " + pending);
            return;
        }
        fs::copy_file(package, pending + "/" + id + ".xpi", fs::copy_options::overwrite_existing,
                      error);
        if (error) {
            Zem::LogError(kLog, "Cannot write the extension package from " + package + ": " +
                                    error.message());
            return;
        }
        WriteFirefoxCompatibilityFlag(profile);
        const std::string listFile = profile + "extensions/Extensions.rdf";
        std::vector<std::string> lines;
        if (!LoadLines(listFile, lines)) {
            Zem::LogError(kLog, "No extension list to change in profile " + name);
            continue;
        }
        AddToExtensionList(lines, id);
        if (!SaveLines(listFile, lines)) {
            Zem::LogError(kLog, "Cannot save " + listFile);
        }
    }
}

void RemoveFromExtensionList(std::vector<std::string>& lines, const std::string& id,
                             bool installed) {
    const TLines wanted = LinesFor(Lower(id), true);
    if (installed) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (StartsWith(Lower(Trim(lines[i])), Lower(wanted.marker)) &&
                !(i + 1 < lines.size() && Lower(Trim(lines[i + 1])) == Lower(kRemovalMark))) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, kRemovalMark);
            }
        }
        return;
    }
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const std::string text = Lower(Trim(line));
        if (!StartsWith(text, Lower(wanted.listEntry)) &&
            !StartsWith(text, Lower(wanted.description))) {
            kept.push_back(line);
        }
    }
    lines.swap(kept);
}

void UninstallFirefoxExtension(bool old) {
    if (!Readers::IsFirefoxInstalled()) {
        return;
    }
    const std::string id = old ? std::string(kOldId) : ExtensionId();
    for (const auto& [name, folder] : TargetProfiles()) {
        const std::string profile = WithSlash(folder);
        const std::string listFile = profile + "extensions/Extensions.rdf";
        std::vector<std::string> lines;
        const bool loaded = LoadLines(listFile, lines);
        std::error_code error;
        const bool installed =
            fs::is_regular_file(profile + "extensions/" + id + "/install.rdf", error);
        if (!installed) {
            fs::remove_all(profile + "extensions/temp/" + id, error);
        }
        if (!loaded) {
            continue;
        }
        RemoveFromExtensionList(lines, id, installed);
        if (installed) {
            WriteFirefoxCompatibilityFlag(profile);
        }
        if (!SaveLines(listFile, lines)) {
            Zem::LogError(kLog, "Cannot save " + listFile);
        }
    }
}

}  // namespace Integration
