// A fresh folder per test that holds the registry store, the data home ($XDG_DATA_HOME) and a
// branding folder; the configuration and the branding cache start anew in each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "vreltest/SettingsSandbox.h"

namespace App::testing {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("appconfig");
        m_root = m_settings->Root();
        m_branding = m_root + "bin/Branding/";
        m_dataHome = m_settings->DataHome();
        std::filesystem::create_directories(m_branding);
        SetBrandingFolderForTesting(m_branding);
        FreeAppConfig();
    }
    void TearDown() override {
        FreeAppConfig();
        SetBrandingFolderForTesting(std::string());
        m_settings.reset();
    }
    void WriteBrandingFile(const std::string& name, const std::string& text) {
        std::ofstream(m_branding + name, std::ios::binary) << text;
    }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_root;
    std::string m_branding;
    std::string m_dataHome;
};

}  // namespace App::testing
