#include "crawlers/filter/DownloadFolders.h"

#include <sys/stat.h>

#include <cstdio>

#include "Zem/FileHelpers.h"
#include "Zem/IniFile.h"
#include "Zem/RegistryPaths.h"
#include "Zem/StringHelpers.h"
#include "Zem/ZemRegistry.h"
#include "crawlers/filter/Drives.h"
#include "platform/ProgramFolders.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

namespace {

namespace reg = platform::registry;
using Zem::HKEY;
constexpr std::uint32_t kKeyRead = 0x20019;
// The mIRC extension keys are counted until the first gap; a settings file holds far fewer.
constexpr int kMaxMircEntries = 10000;

bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Normalises, tests and adds one folder.
void AddFolder(const std::string& path, TFolderList& folders) {
    if (path.empty()) {
        return;
    }
    std::string folder;
    NormalizeFolderPath(path, folder);
    if (IsValidDownloadFolder(folder) && Zem::FolderExists(folder)) {
        folders.push_back(WithSlash(folder));
    }
}

// The string value of a key under a root; empty when the key or value is absent.
std::string ReadValue(HKEY root, const std::string& key, const std::string& name) {
    try {
        Zem::TZemRegistry registry(root, kKeyRead);
        if (!registry.TryOpenKey(key)) {
            return std::string();
        }
        std::string value;
        return registry.TryReadString(name, value) ? value : std::string();
    } catch (const Zem::EZemRegistryException&) {
        return std::string();
    }
}

void AddValues(HKEY root, const std::string& key, std::initializer_list<const char*> names,
               TFolderList& folders) {
    for (const char* name : names) {
        AddFolder(ReadValue(root, key, name), folders);
    }
}

std::vector<std::string> SubKeys(HKEY root, const std::string& key) {
    try {
        Zem::TZemRegistry registry(root, kKeyRead);
        if (!registry.TryOpenKey(key)) {
            return {};
        }
        vcl::TStringList names;
        registry.GetKeyNames(names);
        std::vector<std::string> keys;
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            keys.push_back(names.Get(i));
        }
        return keys;
    } catch (const Zem::EZemRegistryException&) {
        return {};
    }
}

// The program of a "shell\open\command" default value: the text between its first quotes, or
// up to its first blank.
std::string CommandProgram(const std::string& command) {
    if (command.empty()) {
        return std::string();
    }
    if (command[0] == '"') {
        const std::size_t end = command.find('"', 1);
        return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    const std::size_t blank = command.find(' ');
    return blank != std::string::npos && blank > 1 ? command.substr(0, blank) : command;
}

}  // namespace

void NormalizeFolderPath(const std::string& path, std::string& normalized) {
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Whole "." and ".." segments only; each pass removes one.
    for (;;) {
        std::size_t found = std::string::npos;
        bool parent = false;
        for (std::size_t i = text.find("/."); i != std::string::npos; i = text.find("/.", i + 1)) {
            const std::size_t after = i + 2;
            if (after == text.size() || text[after] == '/') {
                found = i;
                break;
            }
            if (text[after] == '.' && (after + 1 == text.size() || text[after + 1] == '/')) {
                found = i;
                parent = true;
                break;
            }
        }
        if (found == std::string::npos) {
            break;
        }
        std::string head = text.substr(0, found);
        const std::string rest = text.substr(found + (parent ? 3 : 2));
        if (parent) {
            const std::size_t slash = head.find_last_of('/');
            head = slash == std::string::npos ? std::string() : head.substr(0, slash);
        }
        text = head + rest;
        if (text.empty() || text[0] != '/') {
            text = "/" + text;
        }
    }
    normalized = text;
}

bool IsLocalFixedDrivePath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    TMountPoint mount;
    return FindMountPoint(path, mount) && mount.driveType == TDriveType::dtFixed;
}

bool IsDriveRootPath(const std::string& path) {
    TMountPoint mount;
    return FindMountPoint(path, mount) && mount.root == WithSlash(path);
}

bool IsValidDownloadFolder(const std::string& path) {
    return IsLocalFixedDrivePath(path) && !IsDriveRootPath(path);
}

void GetKazaaDownloadFolders(TFolderList& folders) {
    AddValues(reg::HKEY_CURRENT_USER, "\\Software\\Kazaa\\LocalContent", {"DownloadDir"}, folders);
}

void GetEMuleIncomingFolders(TFolderList& folders) {
    const std::string program =
        CommandProgram(ReadValue(reg::HKEY_CLASSES_ROOT, "\\ed2k\\shell\\open\\command", ""));
    if (program.empty()) {
        return;
    }
    const std::string ini = FolderPart(program) + "config/preferences.ini";
    if (IsFile(ini)) {
        Zem::TMemIniFile preferences(ini);
        AddFolder(preferences.ReadString("eMule", "IncomingDir", ""), folders);
    }
}

void GetMovieMakerFolders(TFolderList& folders) {
    AddValues(reg::HKEY_CURRENT_USER, "\\Software\\Microsoft\\MovieMaker",
              {"Import Directory", "Record Path"}, folders);
}

void GetGoZillaDownloadFolders(TFolderList& folders) {
    AddValues(reg::HKEY_CURRENT_USER, "\\Software\\Radiate\\Go!Zilla\\options",
              {"default_directory"}, folders);
}

void GetMsnMessengerReceiveFolders(TFolderList& folders) {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, kKeyRead);
        if (!registry.TryOpenKey("\\Software\\Microsoft\\MSNMessenger")) {
            return;
        }
        Zem::TRegistryValueType type = Zem::TRegistryValueType::rtUnknown;
        std::uint32_t size = 0;
        if (!registry.TryGetDataInfo("FtReceiveFolder", type, size) || size == 0 || size > 65536) {
            return;
        }
        std::string bytes(size, '\0');
        if (!registry.TryGetData("FtReceiveFolder", bytes.data(), type, size)) {
            return;
        }
        bytes.resize(size);
        std::string text;
        for (char c : bytes) {
            if (c != '\0') {
                text.push_back(c);  // a UTF-16 text read as its low bytes
            }
        }
        AddFolder(text, folders);
    } catch (const Zem::EZemRegistryException&) {
    }
}

void GetAimUserFolders(TFolderList& folders) {
    const std::string users =
        "\\Software\\America Online\\AOL Instant Messenger (TM)\\CurrentVersion\\Users";
    for (const std::string& user : SubKeys(reg::HKEY_CURRENT_USER, users)) {
        AddValues(reg::HKEY_CURRENT_USER, users + "\\" + user + "\\XFer",
                  {"DirDownload", "DirFileLib"}, folders);
    }
}

void GetIcqLiteFolders(TFolderList& folders) {
    const std::string owners = "\\Software\\Mirabilis\\ICQ\\NewOwners";
    for (const std::string& owner : SubKeys(reg::HKEY_CURRENT_USER, owners)) {
        AddValues(reg::HKEY_CURRENT_USER, owners + "\\" + owner + "\\ICQLite", {"SaveFilePath"},
                  folders);
    }
}

void GetAimTalkFolders(TFolderList& folders) {
    const std::string folder =
        FolderPart(ReadValue(reg::HKEY_CLASSES_ROOT, "\\AIM\\shell\\open\\command", ""));
    if (folder.empty()) {
        return;
    }
    const std::string ini = folder + "users/default/talk.ini";
    if (!IsFile(ini)) {
        return;
    }
    Zem::TMemIniFile talk(ini);
    AddFolder(talk.ReadString("File Transfers", "Directory", ""), folders);
    AddFolder(folder + "users/default/downloads", folders);
}

void GetYahooMessengerFolders(TFolderList& folders) {
    const std::string profiles = "\\Software\\Yahoo\\Pager\\profiles";
    std::string appData;
    Zem::GetShellFolderPath(26, 0, appData);
    for (const std::string& profile : SubKeys(reg::HKEY_CURRENT_USER, profiles)) {
        const std::string lower = vcl::AnsiLowerCase(profile);
        if (lower == "alerts" || lower == "archive") {
            continue;
        }
        if (!appData.empty()) {
            const std::string base = WithSlash(appData) + "Yahoo! Messenger/" + profile;
            AddFolder(base + "/receive", folders);
            AddFolder(base + "/shared", folders);
        }
        for (const char* name : {"Receive Dir", "Public Dir"}) {
            std::string value = ReadValue(reg::HKEY_CURRENT_USER,
                                          profiles + "\\" + profile + "\\FileTransfer", name);
            if (value.empty()) {
                continue;
            }
            if (IsValidDownloadFolder(value) && IsFile(value)) {
                value = FolderPart(value);
            }
            AddFolder(value, folders);
        }
    }
}

void GetDivXMovieFolders(TFolderList& folders) {
    AddValues(reg::HKEY_CURRENT_USER, "\\Software\\DivXNetworks\\DivX", {"MoviesDirectory"},
              folders);
}

void GetIEDownloadFolders(TFolderList& folders) {
    AddValues(reg::HKEY_CURRENT_USER, "\\SOFTWARE\\Microsoft\\Internet Explorer",
              {"Download Directory"}, folders);
}

void GetMircDownloadFolders(TFolderList& folders) {
    std::string program =
        CommandProgram(ReadValue(reg::HKEY_CLASSES_ROOT, "\\ChatFile\\shell\\open\\command", ""));
    if (program.empty()) {
        return;
    }
    const std::string folder = IsFile(program) ? FolderPart(program) : WithSlash(program);
    const std::string ini = folder + "mirc.ini";
    if (!IsFile(ini)) {
        return;
    }
    Zem::TMemIniFile mirc(ini);
    for (int n = 0; n < kMaxMircEntries; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "n%.1d", n);
        if (!mirc.ValueExists("extensions", key)) {
            break;
        }
        std::string value = mirc.ReadString("extensions", key, "");
        const std::size_t mark = value.find("EXTDIR:");
        if (mark == std::string::npos) {
            continue;
        }
        value = value.substr(mark + 7);
        if (!value.empty() && value[0] != '/') {
            value = folder + value;  // relative to the program's folder
        }
        AddFolder(value, folders);
    }
}

void GetUserDownloadFolders(TFolderList& folders) {
    AddFolder(platform::XdgUserFolder("DOWNLOAD"), folders);
}

}  // namespace Crawlers
