/*
 * Finds the profile folders of the Mozilla-family browsers and tells which browsers are present.
 * GetMozillaProfiles chooses the source by browser kind: Firefox and Netscape lists go through
 * ProfilesFromIni, while the suite's binary registry is turned into a tree by RegistryReader and
 * then searched by ProfileWalk. Both routes fill the caller's map and the name of the default
 * profile. Missing or damaged files are not reported as errors; they leave the results empty or
 * shorter. The installation checks combine a search for the program with, for some browsers, a
 * look at its data.
 */
#include "readers/MozillaProfiles.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Launch.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

// Offsets of a node record (32 bytes, little-endian).
constexpr std::size_t kRecordSize = 32;
constexpr std::size_t kOwnOffset = 0;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameLength = 8;
// 1 marks a key; the reader takes other numbers as a value entry.
constexpr std::size_t kType = 10;
constexpr std::size_t kNextSibling = 12;
constexpr std::size_t kFirstSubKey = 16;
// The meaning depends on the type: for a key the offset of its first value entry, for a value
// entry the offset of its data, whose size stands in the next field.
constexpr std::size_t kFirstValueOrData = 20;
constexpr std::size_t kValueLength = 24;
// Offset of the parent's record, 0 for a root node. ReadChain compares it with the node it came
// from.
constexpr std::size_t kParentOffset = 28;
// Position in the file header, not in a node record.
constexpr std::size_t kRootOffsetAt = 12;
// Bounds the recursion of both ReadChain and ProfileWalk::Visit.
constexpr int kMaxDepth = 64;

// Compares just the start of text, which lets "profile" match sections such as "Profile0". Case is
// folded for ASCII letters alone.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           vcl::AsciiLowerCase(text.substr(0, prefix.size())) == vcl::AsciiLowerCase(prefix);
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// gives false.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty folder stays empty; adding a slash would turn it into the root of the file system.
std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() != '/' ? folder + "/" : folder;
}

// Keeps a reference to the bytes, so they must outlive the reader. The set of offsets already met
// covers the whole tree, which makes a reader good for one load.
class RegistryReader {
public:
    explicit RegistryReader(const std::string& bytes) : m_bytes(bytes) {}

    bool U32(std::size_t at, std::uint32_t& value) const {
        // The first comparison guards the subtraction, which would wrap around for an offset past
        // the end. On failure value stays untouched.
        if (at > m_bytes.size() || m_bytes.size() - at < 4) {
            return false;
        }
        value = 0;
        // Goes from the highest byte down, so the bytes 10 00 00 00 give 16 whatever the byte
        // order of the machine.
        for (int i = 3; i >= 0; --i) {
            value =
                value << 8 | static_cast<std::uint8_t>(m_bytes[at + static_cast<std::size_t>(i)]);
        }
        return true;
    }
    // Has no bounds check of its own: the caller must know that two bytes exist at this place.
    // ReadChain tests the whole record first.
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(m_bytes[at]) |
                                          static_cast<std::uint8_t>(m_bytes[at + 1]) << 8);
    }
    // The bytes at offset with every zero byte removed; false when they pass the end.
    bool Text(std::uint32_t offset, std::uint32_t length, std::string& text) const {
        // Subtracting avoids the sum of offset and length, which could overflow 32 bits with the
        // numbers of a damaged file.
        if (offset > m_bytes.size() || m_bytes.size() - offset < length) {
            return false;
        }
        text.clear();
        for (std::uint32_t i = 0; i < length; ++i) {
            if (m_bytes[offset + i] != 0) {
                text.push_back(m_bytes[offset + i]);
            }
        }
        return true;
    }

    // Reads the chain that starts at offset into parent's children (or the root list), in the
    // order the browsers' readers give: the last node of a chain first.
    void ReadChain(std::uint32_t offset, TMozillaConfigSection* parent, std::uint32_t parentOffset,
                   int depth, std::vector<std::unique_ptr<TMozillaConfigSection>>& into) {
        std::vector<std::unique_ptr<TMozillaConfigSection>> chain;
        // Offset 0 means no further node. The header lies there, so no record can.
        while (offset != 0) {
            // The set is shared with the recursive calls, so a sub-key that points back to an
            // ancestor is caught as well as a loop among siblings.
            if (!m_seen.insert(offset).second || depth > kMaxDepth) {
                break;  // an offset met before: a cycle in a damaged file
            }
            if (offset > m_bytes.size() || m_bytes.size() - offset < kRecordSize) {
                break;  // a short record is damage
            }
            std::uint32_t own = 0;
            std::uint32_t parentField = 0;
            // The results of these reads need no check, since the whole record was just found to
            // lie within the bytes.
            U32(offset + kOwnOffset, own);
            U32(offset + kParentOffset, parentField);
            // A record must state its own offset and the parent it was reached from. Otherwise the
            // chain ends here, and the nodes read before it are kept.
            if (own != offset || parentField != parentOffset) {
                break;
            }
            std::uint32_t nameOffset = 0;
            std::uint32_t next = 0;
            std::uint32_t subKeys = 0;
            std::uint32_t valueOrData = 0;
            std::uint32_t valueLength = 0;
            U32(offset + kNameOffset, nameOffset);
            U32(offset + kNextSibling, next);
            U32(offset + kFirstSubKey, subKeys);
            U32(offset + kFirstValueOrData, valueOrData);
            U32(offset + kValueLength, valueLength);
            auto node = std::make_unique<TMozillaConfigSection>();
            // A plain pointer is enough: the parent lives on the heap and keeps its address while
            // its unique_ptr moves between the vectors.
            node->Parent = parent;
            if (!Text(nameOffset, U16(offset + kNameLength), node->Name)) {
                break;
            }
            if (U16(offset + kType) == 1) {
                // Values are read before sub-keys. ProfileWalk relies on this: it must meet
                // CurrentProfile before the profile keys it is compared with.
                if (valueOrData != 0) {
                    ReadChain(valueOrData, node.get(), offset, depth + 1, node->Children);
                }
                if (subKeys != 0) {
                    ReadChain(subKeys, node.get(), offset, depth + 1, node->Children);
                }
            } else {
                node->IsValue = true;
                if (!Text(valueOrData, valueLength, node->Value)) {
                    break;
                }
            }
            chain.push_back(std::move(node));
            offset = next;
        }
        // A chain A, B is appended as B, A. Reversing it separately keeps the values ahead of the
        // sub-keys in the same list.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            into.push_back(std::move(*it));
        }
    }

private:
    const std::string& m_bytes;
    std::set<std::uint32_t> m_seen;
};

// Joins the names up to the root. The root is itself called "/", so it gets no second slash:
// Profiles below Common gives "/Common/Profiles".
std::string NodePath(const TMozillaConfigSection& node) {
    std::string path = node.Name;
    for (const TMozillaConfigSection* p = node.Parent; p != nullptr; p = p->Parent) {
        path = p->Name == "/" ? p->Name + path : p->Name + "/" + path;
    }
    return path;
}

// Visits parents before children and carries state from node to node: a profile key sets visiting,
// and the directory value found later below that key completes the entry. The order of the tree
// therefore matters.
struct ProfileWalk {
    TProfileMap& map;
    std::string& defaultProfile;
    std::string current;
    std::string visiting;

    void Visit(const TMozillaConfigSection& node, int depth) {
        const std::string path = NodePath(node);
        const std::string profiles = "/Common/Profiles/";
        if (node.IsValue && StartsWithNoCase(path, profiles + "CurrentProfile")) {
            current = node.Value;
        } else if (!node.IsValue && StartsWithNoCase(path, profiles)) {
            const std::string rest = path.substr(profiles.size());
            // No further slash means a direct child of Profiles, that is, a profile. Keys deeper
            // down leave visiting as it is.
            if (rest.find('/') == std::string::npos) {
                visiting = rest;
            }
        } else if (node.IsValue && !visiting.empty() &&
                   StartsWithNoCase(path, profiles + visiting + "/directory")) {
            map.emplace(visiting, node.Value);
            // The registry may spell the two names differently, as in "Default" and "default". The
            // spelling of the key is stored, so the name can be looked up in the map.
            if (vcl::AsciiLowerCase(visiting) == vcl::AsciiLowerCase(current)) {
                defaultProfile = visiting;
            }
            // Later directory values are ignored until the next profile key is met.
            visiting.clear();
        }
        if (depth < kMaxDepth) {
            for (const auto& child : node.Children) {
                Visit(*child, depth + 1);
            }
        }
    }
};

// The profiles of a profiles.ini by section name, and the one in use: the profile that an
// [Install...] section names by its path (current versions), else the one marked Default=1.
void ProfilesFromIni(const std::string& baseFolder, TProfileMap& map, std::string& defaultProfile) {
    const std::string ini = baseFolder + "profiles.ini";
    if (!IsFile(ini)) {
        return;
    }
    std::string installDefault;
    std::string markedDefault;
    // Maps the path as written in the file, before the base folder is added, because an install
    // section repeats that spelling.
    std::map<std::string, std::string> sectionByPath;
    for (const auto& [section, lines] : ReadIniSections(ini)) {
        const bool install = StartsWithNoCase(section, "install");
        if (!install && !StartsWithNoCase(section, "profile")) {
            continue;
        }
        bool relative = false;
        bool isDefault = false;
        std::string path;
        for (const std::string& line : lines) {
            std::string name;
            std::string value;
            SplitNameValue(line, name, value);
            name = vcl::AsciiLowerCase(name);
            if (install) {
                // With several install sections, the first one that gives a default counts.
                if (name == "default" && installDefault.empty()) {
                    installDefault = value;
                }
            } else if (name == "isrelative") {
                // atoi gives 0 for text that is no number, so a missing or odd entry leaves the
                // path absolute.
                relative = std::atoi(value.c_str()) == 1;
            } else if (name == "path") {
                path = value;
            } else if (name == "default") {
                isDefault = std::atoi(value.c_str()) == 1;
            }
        }
        if (install || path.empty()) {
            continue;
        }
        const std::string folder = relative ? baseFolder + path : path;
        // A profile whose folder is gone is left out of both maps, so neither an install section
        // nor Default=1 can select it.
        if (IsFolder(folder)) {
            map.emplace(section, folder);
            sectionByPath.emplace(path, section);
            if (isDefault && markedDefault.empty()) {
                markedDefault = section;
            }
        }
    }
    // Looked up after the loop because an install section may stand before the profiles it refers
    // to.
    const auto installed = sectionByPath.find(installDefault);
    defaultProfile = !installDefault.empty() && installed != sectionByPath.end() ? installed->second
                                                                                 : markedDefault;
}

}  // namespace

void TMozillaRegistry::LoadFromBytes(const std::string& bytes) {
    // Dropping the old tree first means that a failed load leaves an empty registry, not the
    // previous one.
    m_root.reset();
    RegistryReader reader(bytes);
    std::uint32_t rootOffset = 0;
    // Fails for fewer than 16 bytes, as the offset takes the bytes 12 to 15.
    if (!reader.U32(kRootOffsetAt, rootOffset)) {
        return;
    }
    std::vector<std::unique_ptr<TMozillaConfigSection>> roots;
    reader.ReadChain(rootOffset, nullptr, 0, 0, roots);
    if (!roots.empty()) {
        // The root is the first node of its chain read; its siblings, if any, stand beside it
        // in the file but are not part of the tree's walk.
        m_root = std::move(roots.back());
    }
}

void TMozillaRegistry::LoadFromFile(const std::string& fileName) {
    m_root.reset();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LoadFromBytes(bytes.str());
}

bool GetAppDataFolder(std::string& folder) {
    const char* home = std::getenv("HOME");
    // A relative or unset HOME counts as unknown, and folder is then emptied.
    folder = home != nullptr && *home == '/' ? home : "";
    return !folder.empty();
}

TIniSections ReadIniSections(const std::string& fileName) {
    TIniSections sections;
    std::ifstream in(fileName);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        line.erase(0, start);
        if (line.front() == '[') {
            const std::size_t end = line.find(']');
            // For "[Profile0]" the bracket is at 9, so 8 characters are taken from 1. Without a
            // closing bracket the rest of the line is the name.
            sections.emplace_back(
                line.substr(1, end == std::string::npos ? std::string::npos : end - 1),
                std::vector<std::string>());
        } else if (!sections.empty() && line.front() != ';' && line.front() != '#') {
            sections.back().second.push_back(line);
        }
    }
    return sections;
}

// Both outputs are overwritten in every case. The line must be a different string from name, since
// it is read again after name is set.
void SplitNameValue(const std::string& line, std::string& name, std::string& value) {
    const std::size_t first = line.find('=');
    if (first == std::string::npos) {
        name = line;
        value.clear();
        return;
    }
    name = line.substr(0, first);
    const std::size_t second = line.find('=', first + 1);
    // For "Path=a=b" the signs are at 4 and 6, so one character from 5 is taken: "a".
    value = line.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
}

void GetMozillaProfiles(std::uint8_t kind, TProfileMap& map, std::string& defaultProfile) {
    // The default name is cleared but the map is not: entries are added to it, and a caller that
    // wants a fresh list passes an empty map.
    defaultProfile.clear();
    std::string appData;
    if (!GetAppDataFolder(appData) || !IsFolder(appData)) {
        return;
    }
    const std::string base = WithSlash(appData);
    switch (kind) {
        case mbkFirefox:
            ProfilesFromIni(GetFirefoxProfilesFolder(), map, defaultProfile);
            return;
        case mbkNetscape: {
            const std::string nsae = base + ".netscape/NSAE/";
            ProfilesFromIni(IsFile(nsae + "profiles.ini") ? nsae : base + ".netscape/NSB/", map,
                            defaultProfile);
            return;
        }
        case mbkMozilla: {
            std::string file = base + ".mozilla/appreg";
            // The registry.dat name is tried when there is no appreg.
            if (!IsFile(file)) {
                file = base + ".mozilla/registry.dat";
            }
            if (!IsFile(file)) {
                return;
            }
            TMozillaRegistry registry;
            registry.LoadFromFile(file);
            if (registry.Root() != nullptr) {
                ProfileWalk walk{map, defaultProfile, {}, {}};
                walk.Visit(*registry.Root(), 0);
            }
            return;
        }
        default:
            return;
    }
}

bool HasMozillaDefaultProfile(std::uint8_t kind) {
    TProfileMap map;
    std::string defaultProfile;
    GetMozillaProfiles(kind, map, defaultProfile);
    // Without a named default, having some profile is enough; a named one must be in the map.
    return defaultProfile.empty() ? !map.empty() : map.count(defaultProfile) != 0;
}

bool IsMozillaInstalled() {
    return !platform::FindExecutable("seamonkey").empty() ||
           !platform::FindExecutable("mozilla").empty();
}

std::string GetFirefoxProfilesFolder() {
    std::string appData;
    if (!GetAppDataFolder(appData)) {
        return {};
    }
    const std::string legacy = WithSlash(appData) + ".mozilla/firefox/";
    // The file decides, not the folder: an older folder without a profiles.ini is passed over.
    if (IsFile(legacy + "profiles.ini")) {
        return legacy;
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one. The resulting folder is not checked
    // for existence.
    const std::string configHome =
        config != nullptr && *config == '/' ? WithSlash(config) : WithSlash(appData) + ".config/";
    return configHome + "mozilla/firefox/";
}

bool IsFirefoxInstalled() {
    const std::string folder = GetFirefoxProfilesFolder();
    // The program alone is not enough; without a profile list the browser counts as not installed.
    if (folder.empty() || !IsFile(folder + "profiles.ini")) {
        return false;
    }
    return !platform::FindExecutable("firefox").empty() ||
           !platform::FindExecutable("firefox-esr").empty();
}

bool IsNetscape6ExeInstalled() {
    return !platform::FindExecutable("netscape6").empty();
}

bool IsNetscapeExeInstalled() {
    return !platform::FindExecutable("netscape").empty();
}

bool IsNetscape8Installed() {
    std::string appData;
    return GetAppDataFolder(appData) && IsFolder(WithSlash(appData) + ".netscape") &&
           IsNetscapeExeInstalled();
}

std::string Utf8ToAnsiText(const std::string& text) {
    // Goes through UTF-16, as the code page conversion starts from wide text.
    return platform::WideToAnsi(platform::Utf8ToUtf16(text));
}

std::string GetOperaFolder() {
    const std::string program = platform::FindExecutable("opera");
    // "/usr/bin/opera" gives "/usr/bin". An empty search result has no slash and gives an empty
    // folder.
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

bool IsOperaInstalled() {
    return !GetOperaFolder().empty();
}

}  // namespace Readers
