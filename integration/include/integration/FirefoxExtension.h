// The browser extension of the search toolbar, put into the browser's default profile as a
// pending install and marked for removal again.
// Thread-safe: none; one install step of one process.
#pragma once

namespace Integration {

void InstallFirefoxExtension();
// old: the extension of the older toolbar.
void UninstallFirefoxExtension(bool old);

}  // namespace Integration
