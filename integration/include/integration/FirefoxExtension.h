// The browser extension of the search toolbar, put into the browser profile in use (the one
// profiles.ini names; without one, every profile) as a pending install: the package in the
// profile's pending-install folder, an entry and a description in its extension list, and the
// compatibility flag that makes the browser read the list again. Removal marks an installed
// extension for removal and takes a pending one back. The extension list is the browser's older
// RDF format, which only the browser versions of the package's target range (1.0 to 1.0.7)
// read: a profile of another browser version, or one without that list, gets nothing written.
// Nothing else is left in the profile (the writer's lock file goes with the write).
// Thread-safe: none; one install step of one process.
#pragma once

#include <string>
#include <vector>

namespace Integration {

void InstallFirefoxExtension();
// old: the extension of the older toolbar.
void UninstallFirefoxExtension(bool old);

// The steps on one profile's files, for tests.
// Whether the browser version that last used the profile ("LastVersion" of its
// compatibility.ini, "1.0.7", "115.0_2023.../...") installs the package: 1.0 to 1.0.7.
bool BrowserVersionLoadsThePackage(const std::string& lastVersion);
// Whether the profile's browser would load the package: the older extension list is there and
// the version that last used it (when one did) loads it.
bool ProfileLoadsThePackage(const std::string& profile);
void WriteFirefoxCompatibilityFlag(const std::string& profile);
void AddToExtensionList(std::vector<std::string>& lines, const std::string& id);
void RemoveFromExtensionList(std::vector<std::string>& lines, const std::string& id,
                             bool installed);

}  // namespace Integration
