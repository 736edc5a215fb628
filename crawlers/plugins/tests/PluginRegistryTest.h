// The fixture base of the plug-in tests: a fresh folder per test holding the registry store,
// removed with its content at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/RegistryStore.h"

namespace crawlers::plugins::testing {

class PluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "plugins-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        platform::registry::SetStoreFolder(m_folder + "registry");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string m_folder;  // with its trailing "/"
};

}  // namespace crawlers::plugins::testing
