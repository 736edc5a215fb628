/*
 * Expands paths in which names stand between asterisks. ExpandVarPath takes the leftmost name,
 * asks VarPathValue for its value and puts that value in place of each occurrence, then scans the
 * new text again, so a value may itself hold further names. VarPathValue tries its sources in a
 * fixed order, from the environment down to the registry, and the first value that is not empty
 * wins. An empty value means "not found" throughout; ExpandVarPath turns it into an exception
 * instead of leaving a name in the path.
 */
#include "services/update/VarPath.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <set>

#include "Zem/FileHelpers.h"
#include "Zem/RegistryPaths.h"
#include "Zem/ZemRegistry.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/SoftwareComponent.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace reg = platform::registry;

namespace {

// Bounds on the work one path may cause.
constexpr std::size_t kMaxExpandedLength = 32768;
// Counts distinct names, since one name can be replaced just once per call.
constexpr int kMaxReplacements = 256;

// Checks the shape alone: 32 characters, four dashes and two braces make 38. With the brace at
// index 0, groups of 8, 4, 4, 4 and 12 put the dashes at 9, 14, 19 and 24. The characters between
// them are not tested for being hex digits. The length test comes first and keeps the fixed
// indexes in range.
bool IsGuidName(const std::string& name) {
    if (name.size() != 38 || name[0] != '{' || name[37] != '}') {
        return false;
    }
    for (const std::size_t dash : {9u, 14u, 19u, 24u}) {
        if (name[dash] != '-') {
            return false;
        }
    }
    return true;
}

// The user's shell folders by their registry names, and the all-users ones.
std::string ShellFolder(const std::string& name, bool common) {
    // Paired by position with kUserIndex, so a name added here needs its number at the same place
    // there. The numbers skip 6: "Templates" is at position 6 and maps to 7.
    static const char* const kUser[] = {"Desktop",       "Start Menu",  "Programs",
                                        "Startup",       "AppData",     "Administrative Tools",
                                        "Templates",     "Cache",       "Cookies",
                                        "Favorites",     "History",     "Local Settings",
                                        "Local AppData", "My Pictures", "NetHood",
                                        "Personal",      "PrintHood",   "Recent",
                                        "SendTo",        "Fonts",       "My Music",
                                        "My Video"};
    static const char* const kCommon[] = {"Common Desktop",
                                          "Common Start Menu",
                                          "Common Programs",
                                          "Common Startup",
                                          "Common Documents",
                                          "Common AppData",
                                          "Common Administrative Tools",
                                          "Common Templates",
                                          "Personal"};
    // The folder indexes of GetShellFolderPath for the names above.
    static const int kUserIndex[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    // "Common Documents" and "Personal" share folder 16, so the numbers do not simply follow the
    // order of the names.
    static const int kCommonIndex[] = {0, 1, 2, 3, 16, 4, 5, 7, 16};
    std::string path;
    if (common) {
        for (std::size_t i = 0; i < std::size(kCommon); ++i) {
            if (name == kCommon[i]) {
                Zem::GetShellFolderPath(kCommonIndex[i], 1, path);
            }
        }
    } else {
        for (std::size_t i = 0; i < std::size(kUser); ++i) {
            if (name == kUser[i]) {
                Zem::GetShellFolderPath(kUserIndex[i], 0, path);
            }
        }
    }
    // Still empty for an unknown name, which sends VarPathValue on to its next source. Names are
    // compared with case.
    return path;
}

// Treats the text as root, key and value name, with the last backslash parting key from value. If
// the part after the root is Software\Demo\Dir, the key is Software\Demo and the value name is
// Dir. Without a backslash there is no key to open and the result is empty.
std::string ReadRegistryPathValue(const std::string& text) {
    reg::HKEY root;
    std::string rest;
    Zem::SplitRegistryPath(text, root, rest);
    const std::size_t last = rest.rfind('\\');
    if (last == std::string::npos) {
        return std::string();
    }
    Zem::TZemRegistry registry(root, reg::KEY_READ);
    if (!registry.TryOpenKey(rest.substr(0, last))) {
        return std::string();
    }
    std::string value;
    registry.TryReadString(rest.substr(last + 1), value);
    return value;
}

}  // namespace

// Each later source runs only while value is still empty, so reordering the blocks changes which
// one wins. A variable that is set but empty counts as not set.
std::string VarPathValue(const std::string& name) {
    if (const char* env = ::getenv(name.c_str()); env != nullptr && env[0] != '\0') {
        return env;
    }
    std::string value;
    try {
        if (IsGuidName(name)) {
            value = FindApplicationRootFolder(name, "Software\\Talvoren");
        }
        if (value.empty() &&
            (name.rfind("CommonShell-", 0) == 0 || name.rfind("UserShell-", 0) == 0)) {
            // 12 and 10 are the lengths of the two prefixes: "UserShell-Desktop" becomes "Desktop"
            // and is looked up among the user's folders.
            const bool common = name.rfind("CommonShell-", 0) == 0;
            value = ShellFolder(name.substr(common ? 12 : 10), common);
        }
        if (value.empty()) {
            for (std::int32_t folder = 0; folder < 3; ++folder) {
                if (name == Zem::GlobalFolderValueName(folder)) {
                    Zem::GetGlobalFolderPath(folder, value);
                }
            }
        }
        if (value.empty()) {
            Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
            if (registry.TryOpenKey("Software\\Microsoft\\Windows\\CurrentVersion")) {
                registry.TryReadString(name, value);
            }
        }
        // Last resort: the name itself is read as a registry path. Such a value may point to a
        // file, so anything that is not an existing directory loses its last part: /opt/demo/app
        // becomes /opt/demo when app is a file or is missing. A value without a slash becomes
        // empty.
        if (value.empty()) {
            value = ReadRegistryPathValue(name);
            struct stat st {};
            if (!value.empty() &&
                !(::stat(NativePath(value).c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
                const std::size_t slash = value.find_last_of("/\\");
                value = slash == std::string::npos ? std::string() : value.substr(0, slash);
            }
        }
    } catch (const vcl::Exception&) {
        // A failed lookup is reported as "not found", and a value read before the exception is
        // dropped with it.
        value.clear();
    }
    return value;
}

// With ROOT set to /opt/demo, *ROOT*bin becomes /opt/demo/bin: the value gets its trailing
// delimiter here, so the text after a token needs none of its own. An asterisk without a partner
// throws EInvalidMaskException.
std::string ExpandVarPath(const std::string& path) {
    std::string result = path;
    std::set<std::string> replaced;
    int replacements = 0;
    for (;;) {
        const std::size_t first = result.find('*');
        if (first == std::string::npos) {
            break;
        }
        const std::size_t second = result.find('*', first + 1);
        if (second == std::string::npos) {
            throw EInvalidMaskException("Bad mask");
        }
        const std::string token = result.substr(first, second - first + 1);
        const std::string name = token.substr(1, token.size() - 2);
        // Upper case makes *Root* and *ROOT* one name, both in the replaced set and in the search
        // below. The lookup itself uses the spelling found first.
        const std::string upper = vcl::AnsiUpperCase(name);
        // A value that brings its own token (or one replaced before it) back would never end.
        if (!replaced.insert(upper).second || ++replacements > kMaxReplacements) {
            throw EInvalidPathException("Unable to Replace Var Path " + name);
        }
        const std::string value = VarPathValue(name);
        if (value.empty()) {
            throw EInvalidPathException("Unable to Replace Var Path " + name);
        }
        const std::string withDelimiter = Zem::IncludeTrailingPathDelimiter(NativePath(value));
        const std::string upperToken = vcl::AnsiUpperCase(token);
        std::string next;
        std::size_t from = 0;
        // Positions found in this copy are used to cut result, so the two must line up byte for
        // byte.
        const std::string upperResult = vcl::AnsiUpperCase(result);
        for (;;) {
            const std::size_t at = upperResult.find(upperToken, from);
            if (at == std::string::npos) {
                next += result.substr(from);
                break;
            }
            next += result.substr(from, at - from) + withDelimiter;
            from = at + token.size();
        }
        // Tested after each name, because a value that holds several other tokens can multiply the
        // length from pass to pass.
        if (next.size() > kMaxExpandedLength) {
            throw EInvalidPathException("Unable to Replace Var Path " + name);
        }
        result = std::move(next);
    }
    return NativePath(result);
}

}  // namespace Services::Update
