#include "integration/FirefoxExtension.h"

#include "Zem/ErrorLog.h"

namespace Integration {

void InstallFirefoxExtension() {
    Zem::LogError("Integration", "The browser extension is not carried by this build");
}

void UninstallFirefoxExtension(bool /*old*/) {}

}  // namespace Integration
