#include "Zem/AppConfigProvider.h"

#include <atomic>

#include "Zem/ZemRegistry.h"
#include "platform/ProgramFolders.h"

namespace Zem {

namespace {

class TDefaultAppConfigProvider : public IAppConfigProvider {
public:
    std::int32_t LogHistory() override {
        constexpr std::int32_t kDefault = 1;
        try {
            TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                  platform::registry::KEY_QUERY_VALUE);
            if (!registry.TryOpenKey(kUserSettingsKey)) {
                return kDefault;
            }
            return registry.ReadIntegerSafe("LogHistory", kDefault);
        } catch (const EZemRegistryException&) {
            return kDefault;
        }
    }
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
