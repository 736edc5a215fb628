/*
 * Answers settings queries through one process-wide provider pointer: a built-in default serves
 * until SetAppConfigProvider stores another, and storing null brings the default back. The pointer
 * is atomic but not owned, so an installed provider must outlive its use here.
 */
#include "Zem/AppConfigProvider.h"

#include <atomic>

#include "platform/ProgramFolders.h"

namespace Zem {

namespace {

// The built-in defaults, until the configuration installs itself.
class TDefaultAppConfigProvider : public IAppConfigProvider {
public:
    std::int32_t LogHistory() override { return 1; }
    std::string UserDataFolder() override { return platform::UserDataFolder(); }
};

TDefaultAppConfigProvider g_default;
std::atomic<IAppConfigProvider*> g_provider{nullptr};

}  // namespace

IAppConfigProvider& GetAppConfigProvider() {
    IAppConfigProvider* provider = g_provider.load();
    return provider != nullptr ? *provider : g_default;
}

void SetAppConfigProvider(IAppConfigProvider* provider) {
    g_provider.store(provider);
}

void GetUserDataFolder(std::string& folder) {
    folder = GetAppConfigProvider().UserDataFolder();
}

}  // namespace Zem
