// A fresh registry store and data home per test, so that the settings the frames read start
// from their defaults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appconfig/AppConfig.h"
#include "vreltest/SettingsSandbox.h"

namespace search::testing {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("ui-search");
        m_root = m_settings->Root();
        App::FreeAppConfig();
    }
    void TearDown() override {
        App::FreeAppConfig();
        m_settings.reset();
    }
    static App::TAppConfigUserConfigSection& User() { return App::GetAppConfig().UserSection(); }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_root;
};

}  // namespace search::testing
