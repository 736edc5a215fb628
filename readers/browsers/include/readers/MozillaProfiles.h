// Where the Mozilla-family browsers keep the user's profiles: the "profiles.ini" of Firefox
// (and of Netscape's later versions), the application registry of the Mozilla suite (its
// "registry.dat", named "appreg" on this system), and which of these browsers and Opera are
// installed here.
// Threading: free functions without state; each call reads the files anew.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Readers {

enum TMozillaBrowserKind : std::uint8_t { mbkMozilla = 0, mbkFirefox = 1, mbkNetscape = 2 };

// Profile name to profile folder, sorted by name, case-sensitive.
using TProfileMap = std::map<std::string, std::string>;

// The folder the browsers keep their data in: the user's home folder. False when unknown.
bool GetAppDataFolder(std::string& folder);
// The profiles of a browser kind; the default profile name comes only from the Mozilla
// suite's registry (for the profiles.ini kinds callers take the first entry).
void GetMozillaProfiles(std::uint8_t kind, TProfileMap& map, std::string& defaultProfile);
bool HasMozillaDefaultProfile(std::uint8_t kind);
// The folder that holds Firefox's "profiles.ini", with a trailing "/": "~/.mozilla/firefox/"
// when its "profiles.ini" is there, else "$XDG_CONFIG_HOME/mozilla/firefox/" (by default
// "~/.config/mozilla/firefox/"), where the browser's later versions keep it; empty without a
// home folder.
std::string GetFirefoxProfilesFolder();
bool IsMozillaInstalled();
bool IsFirefoxInstalled();
// Netscape's programs on the program path: "netscape6", "netscape"; Netscape 8 also needs its
// data folder "~/.netscape".
bool IsNetscape6ExeInstalled();
bool IsNetscapeExeInstalled();
bool IsNetscape8Installed();
// A UTF-8 text of a Mozilla file in the system code page (what the code page cannot write
// becomes "?").
std::string Utf8ToAnsiText(const std::string& text);
bool IsOperaInstalled();
// The folder of the Opera program, empty when it is not installed.
std::string GetOperaFolder();
// The sections of an INI file in file order, each with its name=value lines (comments and
// blank lines left out); none for a file that cannot be read.
using TIniSections = std::vector<std::pair<std::string, std::vector<std::string>>>;
TIniSections ReadIniSections(const std::string& fileName);
// The first two pieces of the line split at every "=".
void SplitNameValue(const std::string& line, std::string& name, std::string& value);

// One node of the suite's registry: a key with its value entries first, then its sub-keys,
// each chain in reverse order; or a value entry.
struct TMozillaConfigSection {
    TMozillaConfigSection* Parent = nullptr;
    bool IsValue = false;
    std::string Name;
    std::string Value;
    std::vector<std::unique_ptr<TMozillaConfigSection>> Children;
};

class TMozillaRegistry {
public:
    // Reads the tree; a missing file leaves it empty. Damaged nodes (offsets that do not
    // match, records or texts past the end, offsets met twice, trees deeper than 64 levels)
    // cut their chain and are never followed.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(const std::string& bytes);
    const TMozillaConfigSection* Root() const { return m_root.get(); }

private:
    std::unique_ptr<TMozillaConfigSection> m_root;
};

}  // namespace Readers
