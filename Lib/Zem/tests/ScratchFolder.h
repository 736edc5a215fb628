// A fresh folder per test under the test temporary folder, removed with its content at the end,
// and the registry store pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/RegistryStore.h"
#include "vreltest/TempFolder.h"

namespace Zem::testing {

// The test's private folder; its path ends with "/", as the library's folder settings do.
class ScratchFolder {
public:
    ScratchFolder() : m_path(m_folder.Path() + "/") {}
    const std::string& Path() const { return m_path; }

private:
    vreltest::TempFolder m_folder{"zem"};
    std::string m_path;
};

// A scratch folder that holds the registry store during the test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::registry::SetStoreFolder(m_folder.Path() + "registry"); }
    ScratchFolder m_folder;
};

}  // namespace Zem::testing
