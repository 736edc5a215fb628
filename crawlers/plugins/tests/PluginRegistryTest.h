// The fixture base of the plug-in tests: a fresh folder per test holding the registry store,
// removed with its content at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vreltest/SettingsSandbox.h"

namespace crawlers::plugins::testing {

class PluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("plugins");
        m_folder = m_settings->Root();
    }
    void TearDown() override { m_settings.reset(); }

    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_folder;  // with its trailing "/"
};

}  // namespace crawlers::plugins::testing
