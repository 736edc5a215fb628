#include "readers/mail/MailFolderTrees.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Zem/FileVersionInfo.h"
#include "Zem/StringHelpers.h"
#include "Zem/ZemRegistry.h"
#include "platform/Launch.h"
#include "platform/RegistryStore.h"
#include "readers/MozillaProfiles.h"
#include "readers/mail/MorkReader.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

constexpr char kFoldersScope[] = "ns:msg:db:row:scope:folders:all";
constexpr std::uint32_t kOfflineFlag = 0x8000000;
constexpr std::uint32_t kServerFlag = 0x80000;
// Entries of one folder that are looked at.
constexpr std::size_t kMaxEntries = 100000;
// A folder cache larger than this is not read.
constexpr std::int64_t kMaxFolderCacheSize = 64 << 20;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() != '/' ? folder + "/" : folder;
}

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return vcl::AsciiLowerCase(name.substr(dot));
}

std::string WithoutExtension(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    return extension.empty() ? name : name.substr(0, name.size() - extension.size());
}

bool HasFolderExtension(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    return extension == ".msf" || extension == ".sbd";
}

// The entry names of a folder, sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
        if (names.size() >= kMaxEntries) {
            break;
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ThunderbirdFolder() {
    std::string home;
    return GetAppDataFolder(home) ? WithSlash(home) + ".thunderbird/" : std::string();
}

// Every ".." part goes with the part before it; "." parts go.
std::string NormalizeDotDot(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    for (const std::string& p : parts) {
        out += p + "/";
    }
    return out;
}

// The text between the first pair of double quotes from `from` on, backslash escapes taken.
std::string QuotedValue(const std::string& line, std::size_t from) {
    const std::size_t open = line.find('"', from);
    if (open == std::string::npos) {
        return {};
    }
    std::string value;
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (line[i] == '"') {
            break;
        } else {
            value += line[i];
        }
    }
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thunderbird detection

void ReadThunderbirdProfiles(TThunderbirdProfiles& profiles, std::string& defaultName) {
    profiles.clear();
    defaultName.clear();
    const std::string base = ThunderbirdFolder();
    const std::string ini = base + "profiles.ini";
    if (base.empty() || !IsFile(ini)) {
        return;
    }
    // Current versions name the profile in use in an [Install...] section (by its Path); the
    // profile marked Default=1 may then be an old one.
    std::string installDefault;
    std::map<std::string, std::string> nameByPath;
    for (const auto& [section, lines] : ReadIniSections(ini)) {
        const bool install = Zem::StartsWith(section, "install", true);
        if (!install && !Zem::StartsWith(section, "profile", true)) {
            continue;
        }
        bool relative = false;
        bool isDefault = false;
        std::string path;
        std::string name;
        bool hasName = false;
        for (const std::string& line : lines) {
            std::string key;
            std::string value;
            SplitNameValue(line, key, value);
            key = vcl::AsciiLowerCase(Zem::Trim(key));
            if (install) {
                if (key == "default" && installDefault.empty()) {
                    installDefault = Zem::Trim(value);
                }
            } else if (key == "isrelative") {
                relative = Zem::Trim(value) == "1";
            } else if (key == "path") {
                path = value;
            } else if (key == "name") {
                name = value;
                hasName = true;
            } else if (key == "default") {
                isDefault = Zem::Trim(value) == "1";
            }
        }
        if (install) {
            continue;
        }
        if (isDefault) {
            defaultName = hasName ? name : std::string();
        }
        if (!hasName) {
            name = section;
        }
        const std::string folder = relative ? base + path : path;
        if (!path.empty() && IsFolder(folder)) {
            profiles.emplace(name, folder);
            nameByPath.emplace(Zem::Trim(path), name);
        }
    }
    const auto installed = nameByPath.find(installDefault);
    if (!installDefault.empty() && installed != nameByPath.end()) {
        defaultName = installed->second;
    }
    if (defaultName.empty() && profiles.size() == 1) {
        defaultName = profiles.begin()->first;
    }
}

std::string GetThunderbirdDefaultProfileFolder() {
    TThunderbirdProfiles profiles;
    std::string defaultName;
    ReadThunderbirdProfiles(profiles, defaultName);
    const auto it = profiles.find(defaultName);
    return it == profiles.end() ? std::string() : WithSlash(it->second);
}

bool IsThunderbirdInstalled() {
    return !platform::FindExecutable("thunderbird").empty() ||
           !platform::FindExecutable("icedove").empty() ||
           IsFile(ThunderbirdFolder() + "profiles.ini");
}

bool IsThunderbirdMailAvailable() {
    return IsThunderbirdInstalled() && IsFolder(GetThunderbirdDefaultProfileFolder());
}

bool IsThunderbirdContactsAvailable() {
    return IsThunderbirdMailAvailable();
}

// ---------------------------------------------------------------------------------------------
// Thunderbird folders

std::string TTBFolder::GetName() const {
    return HasFolderExtension(Name) ? WithoutExtension(Name) : Name;
}

std::string TTBFolder::GetPath() const {
    return Parent == nullptr ? GetName() : Parent->GetPath() + "\\" + GetName();
}

TTBFolderTree::TTBFolderTree() {
    Build(GetThunderbirdDefaultProfileFolder());
}

TTBFolderTree::TTBFolderTree(const std::string& profileFolder) {
    Build(WithSlash(profileFolder));
}

std::int32_t TTBFolderTree::AddRef() {
    return ++m_refCount;
}

std::int32_t TTBFolderTree::Release() {
    const std::int32_t count = --m_refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

void TTBFolderTree::Build(const std::string& profileFolder) {
    if (profileFolder.empty() || !IsFolder(profileFolder)) {
        return;
    }
    ReadAccountPrefs(profileFolder + "prefs.js", profileFolder);
    const std::string cache = profileFolder + "panacea.dat";
    const bool hasCache = IsFile(cache);
    if (hasCache) {
        ReadFolderCache(cache);
    }
    std::vector<std::string> rooted;
    const auto addRoot = [&](const std::string& directory, const std::string& name, bool offline,
                             bool server) {
        if (!IsFolder(directory) ||
            std::find(rooted.begin(), rooted.end(), directory) != rooted.end()) {
            return;
        }
        rooted.push_back(directory);
        auto root = std::make_unique<TTBFolder>();
        root->FilePath = directory;
        root->Name = name;
        root->ServerFolder = server;
        root->OfflineCopy = server && offline;
        root->Tree = this;
        TTBFolder* made = root.get();
        Roots.push_back(std::move(root));
        ScanFolderDirectory(directory, made, 0);
    };
    for (const TFolderObjectWrapper* entry : AccountRoots) {
        addRoot(entry->AccountDirectory, entry->DisplayName, entry->OfflineFlag, entry->ServerFlag);
    }
    if (!hasCache) {
        // Without a folder cache every account that is not deferred to another is a root.
        for (const auto& account : Accounts) {
            if (!account->Deferred) {
                const std::string name =
                    account->Name.empty()
                        ? WithoutSlash(account->Directory)
                              .substr(WithoutSlash(account->Directory).rfind('/') + 1)
                        : account->Name;
                addRoot(account->Directory, name, false, false);
            }
        }
    }
}

void TTBFolderTree::ReadAccountPrefs(const std::string& prefsFile,
                                     const std::string& profileFolder) {
    std::ifstream in(prefsFile);
    std::unique_ptr<TServerAccount> current;
    std::string currentKey;
    const auto finish = [&]() {
        if (current != nullptr && !current->Directory.empty()) {
            Accounts.push_back(std::move(current));
        }
        current.reset();
    };
    const auto start = [&]() {
        finish();
        current = std::make_unique<TServerAccount>();
    };
    const std::string prefix = "user_pref(\"mail.server.";
    std::string line;
    while (std::getline(in, line)) {
        if (!Zem::StartsWith(line, prefix, true)) {
            continue;
        }
        const std::string rest = line.substr(prefix.size());
        const std::string lower = vcl::AsciiLowerCase(rest);
        const std::string key = rest.substr(0, rest.find('.'));
        const auto property = [&](const char* name) {
            const std::size_t at = lower.find(std::string(name) + "\",");
            return at == std::string::npos ? std::string::npos : at + std::strlen(name) + 2;
        };
        std::size_t at;
        if ((at = property(".directory")) != std::string::npos) {
            if (current == nullptr || !current->Directory.empty()) {
                start();
            }
            currentKey = key;
            current->Directory = WithSlash(QuotedValue(rest, at));
        } else if ((at = property(".directory-rel")) != std::string::npos) {
            if (current == nullptr) {
                start();
                currentKey = key;
            }
            std::string value = QuotedValue(rest, at);
            const std::string marker = "[ProfD]";
            if (Zem::StartsWith(value, marker, true)) {
                value = profileFolder + value.substr(marker.size());
            }
            current->Directory = NormalizeDotDot(value);
        } else if ((at = property(".name")) != std::string::npos) {
            const std::string value = QuotedValue(rest, at);
            if (current != nullptr && key == currentKey) {
                current->Name = value;
            } else if (current != nullptr && !current->Directory.empty()) {
                start();
                currentKey = key;
                current->Name = value;
            } else if (current == nullptr) {
                start();
                currentKey = key;
                current->Name = value;
            }
        } else if ((at = property(".deferred_to_account")) != std::string::npos) {
            if (current == nullptr || (key != currentKey && !current->Directory.empty())) {
                start();
                currentKey = key;
            }
            current->Deferred = true;
        }
    }
    finish();
}

const TServerAccount* TTBFolderTree::FindAccountByPath(const std::string& path,
                                                       std::int32_t& index) const {
    for (std::size_t i = 0; i < Accounts.size(); ++i) {
        if (path.compare(0, Accounts[i]->Directory.size(), Accounts[i]->Directory) == 0) {
            index = static_cast<std::int32_t>(i);
            return Accounts[i].get();
        }
    }
    return nullptr;
}

void TTBFolderTree::ReadFolderCache(const std::string& cacheFile) {
    std::ifstream in(cacheFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (static_cast<std::int64_t>(text.size()) > kMaxFolderCacheSize) {
        return;
    }
    TMorkDatabaseReader reader;
    reader.Read(text.data(), static_cast<std::int32_t>(text.size()));

    struct WorkItem {
        std::string key;
        TFolderObjectWrapper* entry;
    };
    std::vector<WorkItem> work;
    for (const auto& table : reader.Tables) {
        if (table->Scope != kFoldersScope) {
            continue;
        }
        for (const auto& row : table->Rows) {
            if (row->NumericId < 0) {
                continue;
            }
            std::string path;
            std::uint32_t flags = 0;
            for (const TColumnRecord& cell : row->Cells.Records()) {
                const std::string column = vcl::AsciiLowerCase(reader.GetColumnName(cell.Id));
                if (column == "key") {
                    path = cell.Text;
                } else if (column == "flags") {
                    std::int32_t value = 0;
                    if (Zem::TryHexToInt(cell.Text, value)) {
                        flags = static_cast<std::uint32_t>(value);
                    }
                }
            }
            if (path.empty()) {
                continue;
            }
            const bool hasExtension = HasFolderExtension(path);
            const std::string bare = hasExtension ? WithoutExtension(path) : path;
            std::int32_t accountIndex = 0;
            const TServerAccount* account = FindAccountByPath(WithSlash(bare), accountIndex);
            if (account == nullptr ||
                std::any_of(CacheEntries.begin(), CacheEntries.end(),
                            [&](const auto& e) { return e->FolderPath == path; })) {
                continue;
            }
            auto entry = std::make_unique<TFolderObjectWrapper>();
            entry->Deferred = account->Deferred;
            entry->AccountIndex = accountIndex;
            entry->OfflineFlag = (flags & kOfflineFlag) != 0;
            entry->ServerFlag = (flags & kServerFlag) != 0;
            entry->AccountDirectory = account->Directory;
            const std::string fileName = bare.substr(bare.rfind('/') + 1);
            entry->DisplayName = account->Name.empty() ? fileName : account->Name;
            entry->FolderPath = path;
            work.push_back({hasExtension ? bare : WithSlash(path), entry.get()});
            CacheEntries.push_back(std::move(entry));
        }
    }
    std::sort(work.begin(), work.end(),
              [](const WorkItem& a, const WorkItem& b) { return a.key < b.key; });
    std::size_t i = 0;
    while (i < work.size()) {
        if (i + 1 < work.size() &&
            work[i + 1].key.compare(0, work[i].key.size(), work[i].key) == 0) {
            if (work[i + 1].entry->ServerFlag) {
                work[i].entry->ServerFlag = true;
                work[i].entry->OfflineFlag = work[i + 1].entry->OfflineFlag;
            }
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else if (work[i].entry->Deferred) {
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const WorkItem& item : work) {
        AccountRoots.push_back(item.entry);
    }
    std::sort(CacheEntries.begin(), CacheEntries.end(),
              [](const auto& a, const auto& b) { return a->FolderPath < b->FolderPath; });
    for (std::size_t k = 1; k < CacheEntries.size(); ++k) {
        const auto& previous = CacheEntries[k - 1];
        if (CacheEntries[k]->AccountDirectory.compare(0, previous->AccountDirectory.size(),
                                                      previous->AccountDirectory) == 0 &&
            previous->ServerFlag) {
            CacheEntries[k]->ServerFlag = true;
        }
    }
}

const TFolderObjectWrapper* TTBFolderTree::GetFolderCacheFlags(const std::string& path) const {
    for (const auto& entry : CacheEntries) {
        if (entry->FolderPath == path) {
            return entry.get();
        }
    }
    return nullptr;
}

void TTBFolderTree::ScanFolderDirectory(const std::string& directory, TTBFolder* parent,
                                        int depth) {
    if (depth >= kMaxDepth) {
        return;
    }
    const std::vector<std::string> names = ListFolder(directory);
    for (const std::string& name : names) {
        const std::string extension = ExtensionOf(name);
        if (extension == ".msf") {
            const std::string subFolders = WithoutExtension(name) + ".sbd";
            if (std::binary_search(names.begin(), names.end(), subFolders) &&
                IsFolder(directory + subFolders)) {
                continue;
            }
        } else if (extension != ".sbd") {
            continue;
        }
        auto folder = std::make_unique<TTBFolder>();
        folder->Name = name;
        folder->FilePath = directory + name;
        folder->Parent = parent;
        folder->Tree = this;
        const TFolderObjectWrapper* cached = GetFolderCacheFlags(folder->FilePath);
        if (cached == nullptr) {
            cached = GetFolderCacheFlags(WithoutExtension(folder->FilePath) + ".msf");
        }
        if (cached != nullptr) {
            folder->ServerFolder = cached->ServerFlag;
            folder->OfflineCopy = cached->ServerFlag && cached->OfflineFlag;
        }
        if (IsFolder(folder->FilePath)) {
            ScanFolderDirectory(folder->FilePath + "/", folder.get(), depth + 1);
        }
        (parent != nullptr ? parent->SubFolders : Roots).push_back(std::move(folder));
    }
}

TTBFolder* TTBFolderTree::FindFolder(const std::string& pathWithoutExtension) const {
    std::vector<TTBFolder*> stack;
    for (auto it = Roots.rbegin(); it != Roots.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        TTBFolder* folder = stack.back();
        stack.pop_back();
        if (WithoutSlash(HasFolderExtension(folder->FilePath)
                             ? WithoutExtension(folder->FilePath)
                             : folder->FilePath) == WithoutSlash(pathWithoutExtension)) {
            return folder;
        }
        for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Eudora

std::string TEudoraFolder::GetName() const {
    return WithoutExtension(Name);
}

std::string TEudoraFolder::GetPath() const {
    return Parent == nullptr ? GetName() : Parent->GetPath() + "\\" + GetName();
}

TEudoraFolderTree::TEudoraFolderTree(const std::string& mailFolder) {
    if (!IsFolder(mailFolder)) {
        return;
    }
    auto root = std::make_unique<TEudoraFolder>();
    root->FilePath = mailFolder;
    const std::string bare = WithoutSlash(mailFolder);
    root->Name = bare.substr(bare.rfind('/') + 1);
    root->Tree = this;
    TEudoraFolder* made = root.get();
    Roots.push_back(std::move(root));
    Scan(bare, made, 0);
}

std::int32_t TEudoraFolderTree::AddRef() {
    return ++m_refCount;
}

std::int32_t TEudoraFolderTree::Release() {
    const std::int32_t count = --m_refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

void TEudoraFolderTree::Scan(const std::string& directory, TEudoraFolder* parent, int depth) {
    if (depth >= kMaxDepth) {
        return;
    }
    for (const std::string& name : ListFolder(directory)) {
        const std::string path = directory + "/" + name;
        const std::string extension = ExtensionOf(name);
        const bool folder = IsFolder(path);
        if (!(extension == ".mbx" || (extension == ".fol" && folder))) {
            continue;
        }
        auto made = std::make_unique<TEudoraFolder>();
        made->Name = name;
        made->FilePath = path;
        made->Parent = parent;
        made->Tree = this;
        if (folder) {
            Scan(path, made.get(), depth + 1);
        }
        parent->SubFolders.push_back(std::move(made));
    }
}

TEudoraFolder* TEudoraFolderTree::FindFolder(const std::string& path) const {
    std::vector<TEudoraFolder*> stack;
    for (auto it = Roots.rbegin(); it != Roots.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        TEudoraFolder* folder = stack.back();
        stack.pop_back();
        if (folder->FilePath == path) {
            return folder;
        }
        for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return nullptr;
}

std::string GetEudoraCommandLine() {
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_READ);
        if (!registry.TryOpenKey(
                vcl::FormatText("%s\\%s", "\\Software\\Qualcomm\\Eudora", "CommandLine"))) {
            return {};
        }
        std::string value;
        return registry.TryReadString("current", value) ? value : std::string();
    } catch (const Zem::EZemException&) {
        return {};
    }
}

std::string GetEudoraProgramPath() {
    return Zem::CommandLineParamStr(GetEudoraCommandLine(), 0);
}

std::string GetEudoraDetectedMailFolder() {
    const std::string folder = Zem::CommandLineParamStr(GetEudoraCommandLine(), 1);
    return folder.empty() ? folder : WithSlash(folder);
}

bool IsEudoraInstalled() {
    return IsFile(GetEudoraProgramPath()) && IsFolder(GetEudoraDetectedMailFolder());
}

std::string RequireEudoraProgramPath() {
    const std::string program = GetEudoraProgramPath();
    if (program.empty() || !IsFile(program)) {
        throw EEudoraNotFound();
    }
    return program;
}

bool IsEudoraVersionAtLeast(std::int32_t major) {
    const std::string program = RequireEudoraProgramPath();
    try {
        const Zem::TFileVersionInfo info(program);
        return static_cast<std::int64_t>(Zem::VersionMajor(info.FixedInfo().fileVersionMS)) >=
               major;
    } catch (const Zem::EFileVersionInfoNotFound&) {
        return false;
    }
}

bool IsEudoraAvailable() {
    return IsEudoraInstalled() && IsEudoraVersionAtLeast(5);
}

std::string RequireEudoraMailFolder() {
    const std::string folder = GetEudoraDetectedMailFolder();
    if (!IsFolder(folder)) {
        throw EEudoraNotFound();
    }
    return folder;
}

std::string GetEudoraMailFolder(const std::string& configuredFolder) {
    if (IsFolder(configuredFolder)) {
        return WithSlash(configuredFolder);
    }
    return RequireEudoraMailFolder();
}

std::string GetEudoraAttachmentFolder(const std::string& mailFolder) {
    return WithSlash(mailFolder) + "Attach/";
}

}  // namespace Readers
