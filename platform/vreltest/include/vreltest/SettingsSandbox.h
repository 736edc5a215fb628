// The settings of one test: the registry store, the data home ($XDG_DATA_HOME) and the
// configuration home ($XDG_CONFIG_HOME) in a private temporary folder of its own. The store's
// folder and the two variables as they were come back when it goes. Floors above it add what
// they cache (the application configuration, the branding) in fixtures of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegistryStore.h"
#include "vreltest/TempFolder.h"

namespace vreltest {

class SettingsSandbox {
public:
    explicit SettingsSandbox(std::string_view prefix = "settings")
        : m_folder(prefix),
          m_root(m_folder.Path() + "/"),
          m_previousStore(platform::registry::StoreFolder()),
          m_previousData(Variable("XDG_DATA_HOME")),
          m_previousConfig(Variable("XDG_CONFIG_HOME")) {
        std::filesystem::create_directories(DataHome());
        std::filesystem::create_directories(ConfigHome());
        platform::registry::SetStoreFolder(RegistryFolder());
        ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    }
    ~SettingsSandbox() {
        platform::registry::SetStoreFolder(m_previousStore);
        Restore("XDG_DATA_HOME", m_previousData);
        Restore("XDG_CONFIG_HOME", m_previousConfig);
    }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    // The sandbox's folder, with a trailing "/".
    const std::string& Root() const { return m_root; }
    const TempFolder& Folder() const { return m_folder; }
    std::string RegistryFolder() const { return m_root + "registry"; }
    // The data and configuration homes, with a trailing "/".
    std::string DataHome() const { return m_root + "data/"; }
    std::string ConfigHome() const { return m_root + "config/"; }

private:
    static std::optional<std::string> Variable(const char* name) {
        const char* value = ::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    TempFolder m_folder;
    std::string m_root;
    std::string m_previousStore;
    std::optional<std::string> m_previousData;
    std::optional<std::string> m_previousConfig;
};

}  // namespace vreltest
