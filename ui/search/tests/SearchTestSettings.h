// A fresh registry store and data home per test, so that the settings the frames read start
// from their defaults.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"

namespace search::testing {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "ui-search-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        std::filesystem::create_directories(m_root + "data");
        platform::registry::SetStoreFolder(m_root + "registry");
        ::setenv("XDG_DATA_HOME", (m_root + "data").c_str(), 1);
        App::FreeAppConfig();
    }
    void TearDown() override {
        App::FreeAppConfig();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    static App::TAppConfigUserConfigSection& User() { return App::GetAppConfig().UserSection(); }
    std::string m_root;
};

}  // namespace search::testing
