// A fresh folder per test that holds the registry store, the data home ($XDG_DATA_HOME) and a
// branding folder; the configuration and the branding cache start anew in each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"

namespace App::testing {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "appconfig-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        m_branding = m_root + "bin/Branding/";
        m_dataHome = m_root + "data/";
        std::filesystem::create_directories(m_branding);
        std::filesystem::create_directories(m_dataHome);
        platform::registry::SetStoreFolder(m_root + "registry");
        ::setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
        SetBrandingFolderForTesting(m_branding);
        FreeAppConfig();
    }
    void TearDown() override {
        FreeAppConfig();
        SetBrandingFolderForTesting(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    void WriteBrandingFile(const std::string& name, const std::string& text) {
        std::ofstream(m_branding + name, std::ios::binary) << text;
    }
    std::string m_root;
    std::string m_branding;
    std::string m_dataHome;
};

}  // namespace App::testing
