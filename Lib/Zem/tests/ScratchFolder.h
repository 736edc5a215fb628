// A fresh folder per test under the test temporary folder, removed with its content at the end,
// and the registry store pointed at it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/RegistryStore.h"

namespace Zem::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = ::testing::TempDir() + "zem-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_path = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A scratch folder that holds the registry store during the test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::registry::SetStoreFolder(m_folder.Path() + "registry"); }
    ScratchFolder m_folder;
};

}  // namespace Zem::testing
