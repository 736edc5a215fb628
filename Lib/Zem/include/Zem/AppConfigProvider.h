// What the core class library reads of the application's configuration: the number of days
// of daily logs to keep and the user data folder. The application's configuration installs
// itself as the provider when the program starts; without it (the core library on its own, its
// tests) the built-in defaults answer: LogHistory 1 and the platform's user data folder.
// Thread-safe: the provider is installed once at start-up and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace Zem {

class IAppConfigProvider {
public:
    virtual ~IAppConfigProvider() = default;
    // The user key LogHistory (position 82, default 1).
    virtual std::int32_t LogHistory() = 0;
    // The user data folder with a trailing "/".
    virtual std::string UserDataFolder() = 0;
};

IAppConfigProvider& GetAppConfigProvider();
// Installs a provider (not owned); null restores the default.
void SetAppConfigProvider(IAppConfigProvider* provider);

// The user data folder with a trailing "/" (no failure reported).
void GetUserDataFolder(std::string& folder);

}  // namespace Zem
