// The browser extension of the search toolbar, put into the browser profile in use (the one
// profiles.ini names; without one, every profile) as a pending install: the package in the
// profile's pending-install folder, an entry and a description in its extension list, and the
// compatibility flag that makes the browser read the list again. Removal marks an installed
// extension for removal and takes a pending one back. The extension list is the browser's older
// RDF format.
// Thread-safe: none; one install step of one process.
#pragma once

#include <string>
#include <vector>

namespace Integration {

void InstallFirefoxExtension();
// old: the extension of the older toolbar.
void UninstallFirefoxExtension(bool old);

// The steps on one profile's files, for tests.
void WriteFirefoxCompatibilityFlag(const std::string& profile);
void AddToExtensionList(std::vector<std::string>& lines, const std::string& id);
void RemoveFromExtensionList(std::vector<std::string>& lines, const std::string& id,
                             bool installed);

}  // namespace Integration
